#pragma once
// A stand-in for the shell's routes in tests of the base libraries: it answers only the root
// navigation stack the test sets; every other upward call does nothing.

#include <memory>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "platform/ui/NavigationController.h"

struct QVStandInRoutes : QVAppRoutes {
    std::shared_ptr<platform::ui::NavigationController> root;
    std::shared_ptr<platform::ui::NavigationController> rootNavigationCotroller() override {
        return root;
    }
};

// Installs a stand-in whose root stack is `root`; nullptr puts the do-nothing routes back.
inline void QVSetStandInRoot(std::shared_ptr<platform::ui::NavigationController> root) {
    if (!root) return QVAppRoutes::install(nullptr);
    auto routes = std::make_shared<QVStandInRoutes>();
    routes->root = std::move(root);
    QVAppRoutes::install(routes);
}
