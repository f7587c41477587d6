#pragma once
// The app's Library/Caches folder and files written into named folders below it.
//
// Threading: safe from any thread. libCachePath() is computed once (once-only guard)
// and then only read; file writes are atomic (a temporary file replaces the target).

#include <mutex>
#include <string>

// The Caches folder of the dream plans' blurred background pictures (each file named by
// the upper-case MD5 of its picture URL).
inline constexpr const char KQVBlurImagesFolderName[] = "blurImages";

class QVSandBoxHelper {
  public:
    static QVSandBoxHelper& sharedInstance();

    // Library/Caches of the sandbox; the folder is created on the first call.
    static std::string libCachePath();
    // Makes sure a folder exists at the path (nothing happens when anything is there).
    static void createDirectoryAtPath(const std::string& path);
    // Writes the bytes atomically to libCachePath/folder/fileName. YES when written.
    static bool createFileAtCacheDirectory(const std::string& folderName,
                                           const std::string& fileName, const std::string& data);

    // YES when something exists at the path, else whether a folder could be made there.
    bool touch(const std::string& path);

  private:
    QVSandBoxHelper() = default;
    std::once_flag once_;
    std::string libCachePath_;
};
