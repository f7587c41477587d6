#pragma once
// The app as qv-sim runs it: its main, web pages opened in its container, analytics sent to
// the simulator's collector, and pages pushed by class name on the root stack. For qv-sim's
// main and for tests that drive the whole app through the simulator.

#include <string>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVMain/QVAppMain.h"
#include "platform/ui/NavigationController.h"
#include "sim/Simulator.h"

namespace qvsim {

inline Simulator::App theApp() {
    return {
        QVAppMain,
        [](const std::string& url) { QVBaseUICommon::showWebViewControllerWithUrl(url); },
        [](const std::string& collector) { QVAppInfo::setBuriedPointSDKURLOverride(collector); },
        [](const std::string& className) {
            auto root = QVAppRoutes::shared().rootNavigationCotroller();
            auto page = QVAppRoutes::makeScreen(className);
            if (!root || !page) return false;
            root->pushViewController(page, true);
            return true;
        }};
}

}  // namespace qvsim
