/*
 * Keeps the app's home folder, resources folder and bundle identifier in one process-wide state
 * behind a mutex, and builds the standard paths from the home. The home is either set through
 * setHome() or made in the temp folder when first asked for, and both routes try to create the
 * standard subfolders. Resource lookup copies the resources folder out under the lock, then checks
 * the name and the disk without it.
 */
#include "platform/foundation/Sandbox.h"

#include <QVBuildSettings.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/foundation/FileUtil.h"

namespace platform {

namespace {

// An empty home or resources means not set. Every field is read and written with the mutex held.
struct SandboxState {
    std::mutex mutex;
    std::string home;
    std::string resources;
    // The app's one identifier, from the build settings (preferences file, package name).
    std::string bundleIdentifier = KQVBundleIdentifier;
};

SandboxState& sandboxState() {
    static SandboxState state;
    return state;
}

bool sandboxCreateFolders(const std::string& home) {
    bool ok = true;
    for (const char* sub :
         {"Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"}) {
        // The call stands left of && so that every folder is attempted even after one has failed.
        ok = FileUtil::createDirectories(FileUtil::join(home, sub)) && ok;
    }
    return ok;
}

std::string sandboxMakeTemporaryFolder() {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "qv-home-XXXXXX").string();
    // mkdtemp() writes the unique name over the X characters in tmpl itself and creates the
    // folder, so tmpl is the result.
    if (::mkdtemp(tmpl.data()) == nullptr) return (base / "qv-home").string();
    return tmpl;
}

// The home, creating a temporary one on first use. Caller holds the lock.
const std::string& sandboxHomeLocked(SandboxState& s) {
    if (s.home.empty()) {
        s.home = sandboxMakeTemporaryFolder();
        sandboxCreateFolders(s.home);
    }
    return s.home;
}

std::string sandboxSub(const char* sub) {
    auto& s = sandboxState();
    std::lock_guard lock(s.mutex);
    return FileUtil::join(sandboxHomeLocked(s), sub);
}

}  // namespace

bool Sandbox::setHome(const std::string& path) {
    std::error_code ec;
    // Made absolute once, so a later change of working directory does not move the home. From
    // /srv, "a/../b/" becomes "/srv/b/", and the loop below strips the last slash.
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec || path.empty()) absolute = path;
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    auto& s = sandboxState();
    std::lock_guard lock(s.mutex);
    s.home = absolute;
    return sandboxCreateFolders(s.home);
}

std::string Sandbox::useTemporaryHome() {
    std::string home = sandboxMakeTemporaryFolder();
    // setHome() takes the mutex itself, and std::mutex is not recursive, so the lock must not be
    // held here.
    setHome(home);
    return home;
}

std::string Sandbox::home() {
    auto& s = sandboxState();
    std::lock_guard lock(s.mutex);
    return sandboxHomeLocked(s);
}

std::string Sandbox::documentsPath() { return sandboxSub("Documents"); }
std::string Sandbox::libraryPath() { return sandboxSub("Library"); }
std::string Sandbox::cachesPath() { return sandboxSub("Library/Caches"); }
std::string Sandbox::preferencesPath() { return sandboxSub("Library/Preferences"); }
std::string Sandbox::tmpPath() { return sandboxSub("tmp"); }

void Sandbox::setResourcesPath(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto& s = sandboxState();
    std::lock_guard lock(s.mutex);
    s.resources = p;
}

std::string Sandbox::resourcesPath() {
    auto& s = sandboxState();
    std::lock_guard lock(s.mutex);
    return s.resources;
}

std::optional<std::string> Sandbox::pathForResource(const std::string& name,
                                                    const std::string& type) {
    std::string folder = resourcesPath();
    if (folder.empty() || name.empty()) return std::nullopt;
    std::string file = type.empty() ? name : name + "." + type;
    // A resource name is a name in the bundle, never a way out of it.
    auto relative = std::filesystem::path(file).lexically_normal();
    // Checked after normalising, when any ".." left over stands at the front: "a/../b" passes as
    // "b", while "a/../../b" becomes "../b" and is refused. The empty test must come before
    // begin() is dereferenced.
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") {
        return std::nullopt;
    }
    std::string path = FileUtil::join(folder, relative.string());
    if (!FileUtil::exists(path) || FileUtil::isDirectory(path)) return std::nullopt;
    return path;
}

void Sandbox::setBundleIdentifier(const std::string& identifier) {
    auto& s = sandboxState();
    std::lock_guard lock(s.mutex);
    s.bundleIdentifier = identifier;
}

std::string Sandbox::bundleIdentifier() {
    auto& s = sandboxState();
    std::lock_guard lock(s.mutex);
    return s.bundleIdentifier;
}

}  // namespace platform
