#pragma once
// The encrypted cache of the last replies of the first screens, kept in one property
// list "localCache.plist" in Documents: entry name -> encrypted bytes. An entry is
// named by a cache key alone (one per device) or "<key>_<userId>" (one per user).
//
// Threading and ordering:
//  - Saves and clears return at once; their work runs on the shared background queue
//    under the table's lock, and each rewrites the whole file atomically.
//  - Reads come from the main thread under the same lock; a read right after a save
//    may still see the previous value (the store is queued, not done).
//  - A file that is damaged or not a dictionary reads as an empty cache (never a
//    crash); the next store replaces it. An entry that cannot be decrypted reads as
//    nothing. Values are decrypted only when read.
//  - Bytes are opaque byte strings (std::string holding any bytes).

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The cache keys in use; each text equals its own name.
inline constexpr const char KQVLocalCacheHomeLogin[] = "KQVLocalCacheHomeLogin";
inline constexpr const char KQVLocalCacheHomeUnLogin[] = "KQVLocalCacheHomeUnLogin";
inline constexpr const char KQVLocalCacheAccount[] = "KQVLocalCacheAccount";
inline constexpr const char KQVLocalCacheKeyPlanListLogin[] = "KQVLocalCacheKeyPlanListLogin";
inline constexpr const char KQVLocalCacheKeyPlanListUnLogin[] = "KQVLocalCacheKeyPlanListUnLogin";
inline constexpr const char KQVLocalCacheDetailLogin[] = "KQVLocalCacheDetailLogin";
inline constexpr const char KQVLocalCacheDetailUnLogin[] = "KQVLocalCacheDetailUnLogin";
inline constexpr const char KQVLocalCacheEvents[] = "KQVLocalCacheEvents";

class QVLocalCache {
  public:
    static QVLocalCache& sharedLocalCache();

    // Marks the path excluded from device backups (removing an old "com.apple.MobileBackup"
    // attribute first). False when the item does not exist or the mark cannot be set.
    static bool addSkipBackupAttributeToItemAtPath(const std::string& path);

    void loadLocalFileCache();

    // The stored bytes, or nullopt (empty key/user id, no entry, undecryptable entry).
    std::optional<std::string> cacheFromLocalFile(const std::string& cacheKey);
    std::optional<std::string> cacheFromLocalFile(const std::string& cacheKey,
                                                  const std::string& userId);

    // Queue the store; serverTime is accepted and not used.
    void saveToLocalFile(const std::string& data, const std::string& cacheKey, double serverTime);
    void saveToLocalFile(const std::string& data, const std::string& cacheKey, double serverTime,
                         const std::string& userId);

    // Queue the removal of every entry whose name begins with one of the texts.
    void clearUserCache(const std::vector<std::string>& prefixes);

    std::string fileFullPath() const;
    // A copy of the table: entry name -> encrypted bytes.
    std::map<std::string, std::string> cacheDictionary() const;

  private:
    QVLocalCache();
    void setUp();
    void storeEntry(const std::string& name, const std::string& data);
    std::optional<std::string> readEntry(const std::string& name);
    void writeTableLocked();

    mutable std::mutex mutex_;
    std::string fileFullPath_;
    std::map<std::string, std::string> table_;  // entry name -> encrypted bytes
};
