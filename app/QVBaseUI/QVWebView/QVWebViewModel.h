#pragma once
// What a web page is opened with: the record the in-app web screen reads.
// A plain record made with its defaults (every text empty, numbers 0, flags off).
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/NavigationController.h"

// Posted after a login a web page asked for: every open web container reopens its page.
inline constexpr const char KQVH5LoginSuccessNotification[] = "KQVH5LoginSuccessNotification";

struct QVWebViewModel {
    std::string requestUrl;          // the address to load
    std::string titleName;           // the bar title
    long navigationUIType = 0;       // bar look 0 or 1
    long webViewControllerType = 0;  // 1: a container reopened after a web-page login
    bool isChangeStatusBarStyle = false;
    bool forbiddenNavigationGesture = false;
    bool isLoadJs = false;  // page script armed
    // The stack to push on; nullptr means the root stack.
    std::shared_ptr<platform::ui::NavigationController> navigationController;
};
