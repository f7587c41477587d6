/*
 * Keeps one installed routes object, returned by shared(), and a separate registry that makeScreen
 * uses to build screens by class name. Both are local statics created on first use, so screens can
 * be registered during static initialisation in any order.
 */
#include "QVBaseLib/QVCommon/QVAppRoutes.h"

#include <map>
#include <utility>

#include "platform/ui/ViewController.h"

namespace {

std::shared_ptr<QVAppRoutes>& installed() {
    static std::shared_ptr<QVAppRoutes> routes = std::make_shared<QVAppRoutes>();
    return routes;
}

std::map<std::string, QVAppRoutes::ScreenFactory>& factories() {
    static std::map<std::string, QVAppRoutes::ScreenFactory> registry;
    return registry;
}

}  // namespace

QVAppRoutes& QVAppRoutes::shared() { return *installed(); }

void QVAppRoutes::install(std::shared_ptr<QVAppRoutes> routes) {
    // Null installs a plain QVAppRoutes, so shared() can always dereference the pointer. A
    // reference taken earlier from shared() does not keep the replaced object alive.
    installed() = routes ? std::move(routes) : std::make_shared<QVAppRoutes>();
}

void QVAppRoutes::registerScreen(const std::string& className, ScreenFactory factory) {
    factories()[className] = std::move(factory);
}

std::shared_ptr<platform::ui::ViewController> QVAppRoutes::makeScreen(const std::string& className,
                                                                      const std::any& params) {
    auto it = factories().find(className);
    if (it == factories().end() || !it->second) return nullptr;
    // The copy keeps the running function intact even if it registers its own name again.
    auto factory = it->second;  // a factory may register further screens
    return factory(params);
}

void QVAppRoutes::reset() {
    install(nullptr);
    factories().clear();
}

bool QVAppRoutes::isMainViewController(
    const std::shared_ptr<platform::ui::ViewController>& screen) {
    return screen && screen->className() == "QVMainViewController";
}
