/*
 * Finds the Library/Caches folder once and writes files into named folders below it. The path
 * lives in the shared helper, which the static methods reach through sharedInstance. A write asks
 * for that path, makes the named folder and then hands the bytes to the file utility.
 */
#include "QVBaseLib/QVUtils/QVSandBoxHelper.h"

#include <cstdio>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"

QVSandBoxHelper& QVSandBoxHelper::sharedInstance() {
    return *platform::sharedInstance<QVSandBoxHelper>(
        "QVSandBoxHelper", [] { return std::shared_ptr<QVSandBoxHelper>(new QVSandBoxHelper()); });
}

std::string QVSandBoxHelper::libCachePath() {
    QVSandBoxHelper& helper = sharedInstance();
    // Callers arriving during the first call wait for it to finish, so none reads a half-written
    // path.
    std::call_once(helper.once_, [&helper] {
        helper.libCachePath_ = platform::FileUtil::join(platform::Sandbox::libraryPath(), "Caches");
        helper.touch(helper.libCachePath_);
    });
    return helper.libCachePath_;
}

void QVSandBoxHelper::createDirectoryAtPath(const std::string& path) {
    if (platform::FileUtil::exists(path)) return;
    // A failure is only logged, as the method has no result to report it by.
    if (!platform::FileUtil::createDirectories(path)) {
        std::fprintf(stderr, "%s, create %s failed\n", __func__, path.c_str());
    }
}

bool QVSandBoxHelper::createFileAtCacheDirectory(const std::string& folderName,
                                                 const std::string& fileName,
                                                 const std::string& data) {
    std::string folder = libCachePath() + "/" + folderName;
    createDirectoryAtPath(folder);
    // The answer is that of the write alone; how the folder step went is not passed on.
    return platform::FileUtil::writeAtomically(folder + "/" + fileName, data);
}

bool QVSandBoxHelper::touch(const std::string& path) {
    if (platform::FileUtil::exists(path)) return true;
    return platform::FileUtil::createDirectories(path);
}
