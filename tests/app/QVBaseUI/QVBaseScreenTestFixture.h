#pragma once
// Fixtures for the base screen tests: the widget fixture's fresh phone plus fresh
// analytics, the network reachable, the navigation switches at their start values and
// the shared toast and network-error view hidden.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointConfig.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVNewToastView.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "tests/app/QVBaseUI/QVWidgetTestFixture.h"

// Screens with names of their own (page names are class names).
class QVTestScreenA : public QVBaseViewController {};
class QVTestScreenB : public QVBaseViewController {};
class QVTestScreenC : public QVBaseViewController {};

class QVBaseScreenTest : public QVWidgetTest {
  protected:
    void SetUp() override {
        QVWidgetTest::SetUp();
        platform::UserDefaults::resetStandardUserDefaults();
        platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
        resetShared();
    }
    void TearDown() override {
        resetShared();
        platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
        QVWidgetTest::TearDown();
    }
    static void resetShared() {
        QVNavigationController::setNavigationTransitionAnimationDisable(false);
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
        QVToastView::sharedToastView()->hide();
        QVToastView::sharedToastView()->setCompletionBlock(nullptr);
        QVNetWorkBadView::sharedNetWorkBadView()->hide();
        QVNewToastView::sharedNewToastView()->hide();
    }

    // A root navigation stack on screen whose first screen is `first`.
    std::shared_ptr<QVNavigationController> showStack(
        std::shared_ptr<platform::ui::ViewController> first) {
        nav_ = platform::ui::ViewController::make<QVNavigationController>(std::move(first));
        window_ = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        window_->setRootViewController(nav_);
        window_->makeKeyAndVisible();
        nav_->view()->layoutIfNeeded();
        return nav_;
    }

    // The page rows recorded so far, as "open:Name" / "close:Name".
    static std::vector<std::string> pageRows() {
        std::vector<std::string> rows;
        for (const auto& r : QVBuriedPoint::sharedInstance()->handleGetViewDataArray()) {
            const bool open = !r.value("openTime", "").empty();
            rows.push_back(std::string(open ? "open:" : "close:") + r.value("pageName", ""));
        }
        return rows;
    }

    platform::ui::Driver driver() { return platform::ui::Driver(window_); }
    // A finger taps the view (after a layout pass, as before a frame on the phone); not
    // reaching it fails the test.
    void tap(const std::shared_ptr<platform::ui::View>& view) {
        if (window_) window_->layoutIfNeeded();
        auto error = driver().tap(view);
        EXPECT_FALSE(error) << (error ? error->message : "");
    }
    void swipeBack() {
        auto error = driver().swipeBack();
        EXPECT_FALSE(error) << (error ? error->message : "");
    }

    std::shared_ptr<QVNavigationController> nav_;
};
