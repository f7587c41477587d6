#pragma once
// A launched phone for the session manager: the main frame on the root stack in a key
// window (QVEntriesTest), the session manager fresh with its lifecycle steps installed, no
// alert showing, and helpers for a login record, the state keys and the stand-ins.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "QVBaseLib/QVApplication/QVApplication.h"
#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVGestureView/Controller/GestureViewController.h"
#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVMain/QVAppMain.h"
#include "QVTouchID/Controller/QVTouchIDViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

class QVUserLoginMgrTestBase : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        platform::ui::Screen::mainScreen().setSizeClass(3);  // a Touch ID phone
        QVAlertViewMgr::dismissAlertView();
        QVApplicationSteps::shared().reset();
        QVInstallSessionSteps();
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        mgr().handleDismissGestureOrTouchIDViewControllerAnimated(false);
        if (main_ && main_->presentedViewController()) main_->dismissViewControllerAnimated(false);
        if (root_ && root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        QVLoginBgAnimationMgr::sharedLoginBgMgr().dismissAction();
        // A departure without its return leaves navigation animations off.
        QVNavigationController::setNavigationTransitionAnimationDisable(false);
        settle();
        QVApplicationSteps::shared().reset();
        QVEntriesTest::TearDown();
    }

    static QVUserLoginMgr& mgr() { return QVUserLoginMgr::sharedUserLoginMgr(); }

    static QVLoginInfo record(const std::string& userId = "10001") {
        QVLoginInfo info;
        info.userId = userId;
        info.token = "token-" + userId;
        info.phoneNumber = "13800001234";
        // The lock screens fetch it: a loopback address nothing answers on.
        info.headImageUrl = "http://127.0.0.1:9/head/" + userId + ".png";
        return info;
    }

    static void setState(const char* key, bool value) {
        QVBaseLibCommon::saveStateValue(value, key);
    }
    static std::optional<nlohmann::json> state(const char* key) {
        return QVBaseLibCommon::stateObjectForKey(key);
    }

    static platform::services::PushServiceStandIn& push() {
        return platform::services::Services::shared().push();
    }
    static std::size_t analyticsCalls(const char* name, const std::string& accountId) {
        std::size_t n = 0;
        for (const auto& call : platform::services::Services::shared().appAnalytics().calls(name)) {
            if (call.args.value("accountId", "") == accountId) ++n;
        }
        return n;
    }
    static std::size_t trackedEvents(const std::string& eventId) {
        std::size_t n = 0;
        for (const auto& call :
             platform::services::Services::shared().appAnalytics().calls("trackEvent")) {
            if (call.args.value("eventId", "") == eventId) ++n;
        }
        return n;
    }

    // The alert the manager shows over a screen, if any.
    static std::shared_ptr<platform::ui::AlertController> alertOver(
        const std::shared_ptr<platform::ui::ViewController>& screen) {
        return screen ? std::dynamic_pointer_cast<platform::ui::AlertController>(
                            screen->presentedViewController())
                      : nullptr;
    }
    static void tapAlertButton(const std::shared_ptr<platform::ui::AlertController>& alert,
                               const std::string& title) {
        ASSERT_TRUE(alert);
        for (const auto& action : alert->actions()) {
            if (action->title() == title) {
                alert->tapAction(action);
                return;
            }
        }
        FAIL() << "no button " << title;
    }
};
