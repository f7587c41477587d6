/*
 * Exercises the alert manager and the camera permission check that shows its alert. The tests show
 * alerts through static calls, read the result back from a page's presented controller and press
 * buttons by title. The button blocks append to one log, so its content and order show which
 * blocks ran. The manager's state is shared by the whole process, so the fixture dismisses
 * whatever is showing before and after a test. The camera fixture builds on this one and adds a
 * root controller and permission state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVNavigationController.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "tests/app/QVBaseLib/QVStandInRoutes.h"

using platform::ui::AlertController;
using platform::ui::ViewController;

namespace {

class QVAlertViewMgrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QVAlertViewMgr::dismissAlertView();
        page = ViewController::make();
    }
    // Runs while the fixture's members still exist. The blocks capture this and write to log, so
    // an alert left open would hold callbacks into a destroyed object.
    void TearDown() override { QVAlertViewMgr::dismissAlertView(); }

    // Gives null both when the page presents nothing and when it presents something other than an
    // alert; tap() turns that null into a test failure.
    std::shared_ptr<AlertController> shown() {
        return std::dynamic_pointer_cast<AlertController>(page->presentedViewController());
    }
    // What a tap on the button with that title does.
    void tap(const std::shared_ptr<AlertController>& alert, const std::string& title) {
        // A failed assertion leaves just this helper, so the calling test carries on and may
        // report more failures after it.
        ASSERT_TRUE(alert) << "no alert for " << title;
        for (const auto& action : alert->actions()) {
            if (action->title() == title) {
                ASSERT_TRUE(alert->tapAction(action));
                return;
            }
        }
        FAIL() << "no button " << title;
    }

    std::shared_ptr<ViewController> page;
    std::vector<std::string> log;
};

TEST_F(QVAlertViewMgrTest, TwoButtonAlertRunsOnlyTheTappedBlock) {
    QVAlertViewMgr::showAlertView(
        page, "提示", "确定要退出吗？", "确定", [this] { log.push_back("ok"); }, "取消",
        [this] { log.push_back("cancel"); });
    auto alert = shown();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(QVAlertViewMgr::isShowAlertView());
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "确定要退出吗？");
    auto buttons = alert->actionButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->action()->title(), "取消");  // cancel on the left
    EXPECT_EQ(buttons[1]->action()->title(), "确定");

    // One tap has to run the OK block, clear the showing state and take the alert off the page.
    // Comparing the whole log also catches a cancel block that ran as well.
    tap(alert, "确定");
    EXPECT_EQ(log, (std::vector<std::string>{"ok"}));
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
    EXPECT_EQ(page->presentedViewController(), nullptr);
}

TEST_F(QVAlertViewMgrTest, SecondAlertReplacesTheFirstWithoutItsBlocks) {
    QVAlertViewMgr::showAlertView(
        page, "A", "first", "OK-A", [this] { log.push_back("ok A"); }, "Cancel-A",
        [this] { log.push_back("cancel A"); });
    // Holding this pointer keeps the replaced alert alive, so its action can still be fired after
    // the second alert is up.
    auto first = shown();
    QVAlertViewMgr::showAlertView(page, "B", "second", "Cancel-B",
                                  [this] { log.push_back("cancel B"); });
    auto second = shown();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // Being replaced does not count as a cancel: neither block of alert A may run.
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(second->actions().size(), 1u);

    // The first alert's buttons are dead now.
    first->actions()[0]->perform();
    EXPECT_TRUE(log.empty());
    tap(second, "Cancel-B");
    EXPECT_EQ(log, (std::vector<std::string>{"cancel B"}));
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
}

TEST_F(QVAlertViewMgrTest, ButtonWithoutBlockAndDismissWithoutAlert) {
    QVAlertViewMgr::dismissAlertView();  // nothing to close: no change
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());

    // A null block is allowed: the tap must still close the alert and must not call an empty
    // function.
    QVAlertViewMgr::showAlertView(page, "", "no block", "知道了", nullptr);
    tap(shown(), "知道了");
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());

    QVAlertViewMgr::showAlertView(
        page, "", "closed", "OK", [this] { log.push_back("ok"); }, "取消",
        [this] { log.push_back("cancel"); });
    // Closing from code differs from a tap, as it takes the alert away without running the OK or
    // the cancel block.
    QVAlertViewMgr::dismissAlertView();
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(QVAlertViewMgrTest, NoScreenToPresentFromShowsNothing) {
    QVAlertViewMgr::showAlertView(nullptr, "", "lost", "OK", [this] { log.push_back("ok"); });
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
    // The block has to be dropped together with the alert; a kept one would still point at this
    // fixture after the test.
    EXPECT_FALSE(QVAlertViewMgr::sharedAlertViewMgr().cancelEventBlock());
}

TEST_F(QVAlertViewMgrTest, BlockMayShowTheNextAlert) {
    // The block runs while the first alert is being closed. The manager must forget the first
    // alert before it calls the block, because cleaning up afterwards would wipe out the second
    // one.
    QVAlertViewMgr::showAlertView(page, "", "first", "next", [this] {
        QVAlertViewMgr::showAlertView(page, "", "second", "done",
                                      [this] { log.push_back("done"); });
    });
    tap(shown(), "next");
    ASSERT_TRUE(QVAlertViewMgr::isShowAlertView());
    EXPECT_EQ(shown()->message(), "second");
    tap(shown(), "done");
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

class QVCameraAuthorityMgrTest : public QVAlertViewMgrTest {
  protected:
    void SetUp() override {
        QVAlertViewMgrTest::SetUp();
        platform::media::ImagePickerController::resetForTesting();
        // The permission check takes no controller argument, so the page is placed under a root
        // navigation controller where it can be found. The alert is then expected on that same
        // page.
        nav = ViewController::make<QVNavigationController>(page);
        QVSetStandInRoot(nav);
        platform::ui::Application::sharedApplication().clearOpenedURLs();
    }
    void TearDown() override {
        QVAlertViewMgrTest::TearDown();
        QVSetStandInRoot(nullptr);
        platform::media::ImagePickerController::resetForTesting();
    }
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(QVCameraAuthorityMgrTest, RefusedStatesShowTheSettingsAlert) {
    using platform::media::AuthorizationStatus;
    struct Case {
        AuthorizationStatus status;
        bool answer;
    };
    // An undecided permission counts as allowed and shows no alert; the two refused states answer
    // false and show one.
    const Case cases[] = {{AuthorizationStatus::NotDetermined, true},
                          {AuthorizationStatus::Restricted, false},
                          {AuthorizationStatus::Denied, false},
                          {AuthorizationStatus::Authorized, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // An alert left from the Denied row would make the Authorized row look as if it had shown
        // one.
        QVAlertViewMgr::dismissAlertView();
        platform::media::ImagePickerController::setCameraAuthorizationStatus(c.status);
        EXPECT_EQ(QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus(), c.answer);
        EXPECT_EQ(QVAlertViewMgr::isShowAlertView(), !c.answer);
        if (!c.answer) {
            auto alert = shown();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), "");
            EXPECT_EQ(alert->message(), "尚未开启摄像头权限");
            auto buttons = alert->actionButtons();
            ASSERT_EQ(buttons.size(), 2u);
            EXPECT_EQ(buttons[0]->action()->title(), "取消");
            EXPECT_EQ(buttons[1]->action()->title(), "设置");
        }
    }
    // The loop ends in the Authorized state with no alert open, so a refused state is set again to
    // get a button to tap.
    platform::media::ImagePickerController::setCameraAuthorizationStatus(
        AuthorizationStatus::Denied);
    EXPECT_FALSE(QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus());
    tap(shown(), "设置");
    // Comparing the full list proves that the settings address was opened once and nothing else
    // was; this relies on the list having been cleared in SetUp().
    EXPECT_EQ(platform::ui::Application::sharedApplication().openedURLs(),
              (std::vector<std::string>{platform::ui::ApplicationOpenSettingsURLString}));
}

}  // namespace
