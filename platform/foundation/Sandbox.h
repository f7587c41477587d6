#pragma once
// The app's sandbox: one app-home folder chosen at start, holding the standard folders
// (Documents, Library, Library/Caches, Library/Preferences, tmp), plus the app bundle's
// read-only resources folder and its bundle identifier.
//
// Guarantees:
//  - The home is never the user's real home: until setHome() is called, the first use
//    creates a fresh private folder under the system temp folder.
//  - setHome() creates the standard folders; the path getters return absolute paths
//    without a trailing slash. Folders removed later are not recreated automatically.
//  - Thread-safe: every getter returns a copy of the current value.
//  - Changing the home does not move files. Stores that cache sandbox files (user
//    defaults, device identifiers) notice the new home on their next use.

#include <optional>
#include <string>

namespace platform {

class Sandbox {
  public:
    // Uses path as the app home (created with the standard folders if missing).
    // Returns false when the folders cannot be created; the home is set either way.
    static bool setHome(const std::string& path);
    // Creates a fresh private folder under the system temp folder and uses it as home.
    static std::string useTemporaryHome();
    static std::string home();

    static std::string documentsPath();
    static std::string libraryPath();
    static std::string cachesPath();
    static std::string preferencesPath();
    static std::string tmpPath();

    // The bundle's resources folder (e.g. the repository's app/Resources). Empty when unset.
    static void setResourcesPath(const std::string& path);
    static std::string resourcesPath();
    // The resource file "<name>.<type>" (or "<name>" when type is empty) in the resources
    // folder, when it exists there. Names that climb out of the folder are refused.
    static std::optional<std::string> pathForResource(const std::string& name,
                                                      const std::string& type);

    static void setBundleIdentifier(const std::string& identifier);
    static std::string bundleIdentifier();
};

}  // namespace platform
