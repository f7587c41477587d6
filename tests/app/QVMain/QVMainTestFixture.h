#pragma once
// A fresh phone for the shell's frame: the base screen fixture (temporary home, resources,
// manual clock, fresh application, screen and analytics) plus empty start-up steps, fresh
// shell managers, a logged-out user, background queues in test mode and no network.
// Tests install recording start-up steps and launch the app through AppDelegate.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointMgr.h"
#include "QVMain/AppDelegate.h"
#include "QVMain/Controller/QVMyExperienceGoldRedTipMgr.h"
#include "QVMain/Controller/QVTabbarImageMgr.h"
#include "QVMain/QVMainViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UUID.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/WebView.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

class QVMainTest : public QVBaseScreenTest {
  protected:
    void SetUp() override {
        QVBaseScreenTest::SetUp();
        platform::BackgroundQueues::setTestMode(true);
        platform::HttpClient::setOffline(true);
        platform::services::Services::shared().reset();
        platform::DeviceIdentifiers::reset();
        platform::ui::WebsiteDataStore::defaultDataStore().reset();
        platform::ui::NavigationBar::appearance() = {};
        resetShell();
    }

    void TearDown() override {
        if (auto delegate = AppDelegate::sharedAppDelegate()) {
            if (auto window = delegate->window()) window->removeFromScreen();
        }
        platform::BackgroundQueues::drain();
        resetShell();
        platform::HttpClient::setOffline(false);
        platform::BackgroundQueues::setTestMode(false);
        QVBaseScreenTest::TearDown();
    }

    static void resetShell() {
        AppDelegate::setRootNavigationCotroller(nullptr);
        AppDelegate::setMainViewController(nullptr);
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        QVUserAccount::sharedUserAccount().clearUserAccount();
        QVNetworkConfig::sharedInstance().setBaseUrl(std::nullopt);
        QVNetworkConfig::sharedInstance().setStatistics(std::nullopt);
        QVNavigationController::setNavigationTransitionAnimationDisable(false);
    }

    // Launches the app as the phone does: didFinishLaunching, then didBecomeActive.
    std::shared_ptr<AppDelegate> launchApp(
        const nlohmann::json& options = nlohmann::json::object()) {
        auto delegate = std::make_shared<AppDelegate>();
        app().setDelegate(delegate);
        app().launch(options);
        return delegate;
    }

    static platform::ui::Application& app() {
        return platform::ui::Application::sharedApplication();
    }

    // Runs the deferred start-up work and what it hands back to the main queue.
    static void settle() {
        // A launch waiting for its fonts runs once they are in.
        platform::ui::runUntilLaunched();
        platform::BackgroundQueues::drain();
        platform::RunLoop::main().runUntilIdle();
    }

    static void logIn(const std::string& userId = "10001") {
        QVUserAccount::sharedUserAccount().saveUserAccount(userId, "token-" + userId,
                                                           "13800001234");
    }

    std::vector<std::string> log_;
    // Installs a step that only writes its name into log_.
    std::function<void()> record(const std::string& name) {
        return [this, name] { log_.push_back(name); };
    }
};
