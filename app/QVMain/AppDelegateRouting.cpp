// The two routing objects, kept apart from the delegate's callbacks so that the lower
// libraries that only present on the root stack do not pull in the whole start-up.

#include "QVMain/AppDelegate.h"

namespace {
struct RoutingObjects {
    std::shared_ptr<QVNavigationController> root;
    std::shared_ptr<QVMainViewController> main;
};

RoutingObjects& routing() {
    static RoutingObjects objects;
    return objects;
}
}  // namespace

std::shared_ptr<QVNavigationController> AppDelegate::rootNavigationCotroller() {
    return routing().root;
}

std::shared_ptr<QVMainViewController> AppDelegate::mainViewController() { return routing().main; }

void AppDelegate::setRootNavigationCotroller(std::shared_ptr<QVNavigationController> controller) {
    routing().root = std::move(controller);
}

void AppDelegate::setMainViewController(std::shared_ptr<QVMainViewController> controller) {
    routing().main = std::move(controller);
}
