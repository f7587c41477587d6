/*
 * Works on an in-memory table of encrypted entries that is loaded once from the property list when
 * the shared instance is made. Reads look only at the table and decrypt what they find; saves and
 * clears change the table on a background queue and then hand a full copy of it to the file
 * writer. The public methods take the mutex themselves or through a helper, and it is not
 * recursive, so code that already holds it must not call them.
 */
#include "QVBaseLib/QVCache/QVLocalCache.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBuildSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"

namespace {

constexpr const char kCacheFileName[] = "localCache.plist";
constexpr const char kOldBackupAttribute[] = "com.apple.MobileBackup";

// Key "KQVLocalCacheAccount" with user "42" gives "KQVLocalCacheAccount_42". Because the key comes
// first, clearUserCache given the bare key removes the per-device entry and those of all users.
std::string perUserName(const std::string& cacheKey, const std::string& userId) {
    return cacheKey + "_" + userId;
}

}  // namespace

QVLocalCache& QVLocalCache::sharedLocalCache() {
    return *platform::sharedInstance<QVLocalCache>("QVLocalCache", [] {
        std::shared_ptr<QVLocalCache> cache(new QVLocalCache());
        // Runs inside the factory, so the path is set and the file is loaded before the instance
        // is handed out.
        cache->setUp();
        return cache;
    });
}

QVLocalCache::QVLocalCache() = default;

void QVLocalCache::setUp() {
    std::string path = platform::FileUtil::join(platform::Sandbox::documentsPath(), kCacheFileName);
    {
        // The lock covers only the path, since loadLocalFileCache takes the same mutex and would
        // deadlock if it were still held here.
        std::lock_guard<std::mutex> lock(mutex_);
        fileFullPath_ = path;
    }
    // On a first start the file does not exist yet; the mark then follows at the next start.
    addSkipBackupAttributeToItemAtPath(path);
    loadLocalFileCache();
}

bool QVLocalCache::addSkipBackupAttributeToItemAtPath(const std::string& path) {
    if (!platform::FileUtil::exists(path)) return false;
    platform::FileUtil::removeExtendedAttribute(path, kOldBackupAttribute);
    return platform::FileUtil::setExcludedFromBackup(path, true);
}

void QVLocalCache::loadLocalFileCache() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before the file is checked, so a reload from a missing or damaged file leaves no
    // earlier entries behind.
    table_.clear();
    if (!platform::FileUtil::exists(fileFullPath_)) return;
    // A damaged file reads as an empty cache; the next store rewrites it.
    auto plist = platform::Plist::readFile(fileFullPath_);
    if (!plist || !plist->is_object()) return;
    for (const auto& [name, value] : plist->items()) {
        // A value of another type is skipped, and it also disappears from the file at the next
        // write, which is built from the table alone.
        if (!value.is_binary()) continue;
        const auto& bytes = value.get_binary();
        table_[name] = std::string(bytes.begin(), bytes.end());
    }
}

std::optional<std::string> QVLocalCache::cacheFromLocalFile(const std::string& cacheKey) {
    if (cacheKey.empty()) return std::nullopt;
    return readEntry(cacheKey);
}

std::optional<std::string> QVLocalCache::cacheFromLocalFile(const std::string& cacheKey,
                                                            const std::string& userId) {
    if (cacheKey.empty() || userId.empty()) return std::nullopt;
    return readEntry(perUserName(cacheKey, userId));
}

std::optional<std::string> QVLocalCache::readEntry(const std::string& name) {
    std::string encrypted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = table_.find(name);
        if (it == table_.end()) return std::nullopt;
        // The bytes are copied out so that decryption runs without the lock and does not hold up
        // other users of the table.
        encrypted = it->second;
    }
    auto plain = QVAppSign::decryptedAES256Data(encrypted, KQVLocalCacheFileKey);
    // An empty result counts as no entry, which matches the saves: they refuse empty data.
    if (!plain || plain->empty()) return std::nullopt;
    return plain;
}

void QVLocalCache::saveToLocalFile(const std::string& data, const std::string& cacheKey,
                                   double serverTime) {
    (void)serverTime;
    // The lambda captures copies of the texts because it runs after the caller's own may be gone.
    platform::DispatchQueue::globalQueue()->async([this, data, cacheKey] {
        if (data.empty() || cacheKey.empty()) return;
        storeEntry(cacheKey, data);
    });
}

void QVLocalCache::saveToLocalFile(const std::string& data, const std::string& cacheKey,
                                   double serverTime, const std::string& userId) {
    (void)serverTime;
    platform::DispatchQueue::globalQueue()->async([this, data, cacheKey, userId] {
        // Without the user id check, an empty id would store under the key followed by a bare
        // underscore, a name the per-user read refuses to look up.
        if (data.empty() || cacheKey.empty() || userId.empty()) return;
        storeEntry(perUserName(cacheKey, userId), data);
    });
}

void QVLocalCache::storeEntry(const std::string& name, const std::string& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto encrypted = QVAppSign::encryptedAES256Data(data, KQVLocalCacheFileKey);
    // If encryption fails, the earlier entry under this name stays in the table and no write is
    // queued.
    if (!encrypted || encrypted->empty()) return;
    table_[name] = std::move(*encrypted);
    writeTableLocked();
}

void QVLocalCache::clearUserCache(const std::vector<std::string>& prefixes) {
    platform::DispatchQueue::globalQueue()->async([this, prefixes] {
        std::lock_guard<std::mutex> lock(mutex_);
        bool removed = false;
        for (auto it = table_.begin(); it != table_.end();) {
            bool matches = false;
            for (const auto& prefix : prefixes) {
                // An empty text is no prefix of anything (as the platform's prefix test).
                if (!prefix.empty() && it->first.compare(0, prefix.size(), prefix) == 0) {
                    matches = true;
                    break;
                }
            }
            if (matches) {
                // erase returns the following entry, so the iterator is advanced by hand only when
                // the entry is kept.
                it = table_.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        if (removed) writeTableLocked();
    });
}

// The caller must hold mutex_, because the path and the table are read here directly. Nothing is
// written while the path is empty or does not end in the cache's file name.
void QVLocalCache::writeTableLocked() {
    if (fileFullPath_.empty() || !fileFullPath_.ends_with(kCacheFileName)) return;
    nlohmann::json plist = nlohmann::json::object();
    for (const auto& [name, bytes] : table_) {
        // The values must be stored as binary: loadLocalFileCache ignores every other type, so a
        // plain string would be lost at the next start.
        plist[name] = nlohmann::json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    // Off the main loop: the file writer coalesces a burst of cache writes into one.
    platform::Plist::writeFileLater(fileFullPath_, plist, 0600);
}

std::map<std::string, std::string> QVLocalCache::cacheDictionary() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return table_;
}

std::string QVLocalCache::fileFullPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileFullPath_;
}
