/*
 * Checks how alerts and action sheets are laid out, tapped and taken down, and how a full-screen
 * presentation differs from them. Each test presents a controller from a page already in a window,
 * acts through Driver as a user would, then compares the shared log with the exact lines expected.
 * Action handlers and screen callbacks write to that same log, so one comparison covers both what
 * ran and in which order.
 */
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;
using screens_test::Log;

namespace {

class AlertTest : public screens_test::ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        page = screen("Page");
        window = showInWindow(page);
        // Putting the page in a window logs its own appearance. The tests compare the whole log,
        // so those lines must go first.
        log->clear();
    }
    std::shared_ptr<AlertController> makeAlert(
        AlertControllerStyle style = AlertControllerStyle::Alert) {
        auto alert = AlertController::alertControllerWithTitle("提示", "确定要退出吗？", style);
        alert->addAction(
            AlertAction::actionWithTitle("确定", AlertActionStyle::Default, [this](AlertAction& a) {
                // The suffix is added only if the page still presents something when the handler
                // runs. A log line without it therefore proves that the alert was dismissed before
                // its handler was called.
                log->push_back("handler " + a.title() +
                               (page->presentedViewController() ? " (still up)" : ""));
            }));
        alert->addAction(AlertAction::actionWithTitle(
            "取消", AlertActionStyle::Cancel,
            [this](AlertAction& a) { log->push_back("handler " + a.title()); }));
        return alert;
    }
    std::shared_ptr<screens_test::LoggingScreen> page;
    std::shared_ptr<Window> window;
};

TEST_F(AlertTest, TappingAButtonDismissesThenRunsItsHandler) {
    auto alert = makeAlert();
    page->presentViewController(alert, true);
    EXPECT_TRUE(log->empty());  // the page stays on screen beneath an alert
    Driver driver;
    EXPECT_EQ(driver.frontAlert(), alert);
    EXPECT_TRUE(driver.exists(Query::text("确定要退出吗？")));
    // Two actions stand side by side, cancel on the left.
    auto buttons = alert->actionButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // Cancel was added second but is expected first, so the button order differs from the order of
    // actions().
    EXPECT_EQ(buttons[0]->action()->title(), "取消");
    EXPECT_LT(buttons[0]->frame().x(), buttons[1]->frame().x());

    // tapAlertButton returns an error when it fails, so a false result means the tap worked.
    ASSERT_FALSE(driver.tapAlertButton("确定"));
    EXPECT_EQ(*log, (Log{"handler 确定"}));
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_EQ(driver.frontAlert(), nullptr);
    EXPECT_FALSE(driver.exists(Query::text("提示")));
}

TEST_F(AlertTest, DisabledActionsIgnoreTapsAndUnknownTitlesAreReported) {
    auto alert = makeAlert();
    // Index 0 is 确定, because actions() keeps the order of adding, unlike the buttons on screen.
    alert->actions()[0]->setEnabled(false);
    page->presentViewController(alert, false);
    Driver driver;
    driver.tapAlertButton("确定");
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(page->presentedViewController(), alert);
    auto err = driver.tapAlertButton("好的");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, DriverErrorNotFound);
    // The message names the buttons that do exist, so a failed tap shows which titles could have
    // been used.
    EXPECT_NE(err->message.find("\"取消\""), std::string::npos) << err->message;
}

TEST_F(AlertTest, TextFieldsTakeTypingAndThePreferredActionIsMarked) {
    auto alert =
        AlertController::alertControllerWithTitle("输入密码", "", AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([](TextField& f) {
        f.setPlaceholder("交易密码");
        f.setSecureTextEntry(true);
    });
    // The alert is captured by reference: the handler reads its field later, and a captured shared
    // pointer would make the alert own itself through its action.
    auto ok = AlertAction::actionWithTitle("确认", AlertActionStyle::Default, [&](AlertAction&) {
        log->push_back("entered " + alert->textFields()[0]->text());
    });
    alert->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel));
    alert->addAction(ok);
    alert->setPreferredAction(ok);
    page->presentViewController(alert, false);
    Driver driver;
    ASSERT_FALSE(driver.typeText("123456", Query::text("交易密码")));
    EXPECT_NE(driver.dump().find("[preferred]"), std::string::npos);
    // The dump must hide the typed digits while the handler still receives them in full.
    EXPECT_EQ(driver.dump().find("123456"), std::string::npos);  // secure entry shows bullets
    driver.tapAlertButton("确认");
    EXPECT_EQ(*log, (Log{"entered 123456"}));
}

TEST_F(AlertTest, ActionSheetPutsCancelLastAndATapOutsideCancels) {
    auto sheet =
        AlertController::alertControllerWithTitle("", "", AlertControllerStyle::ActionSheet);
    for (auto t : {"拍照", "从相册选择"})
        sheet->addAction(AlertAction::actionWithTitle(
            t, AlertActionStyle::Default, [this](AlertAction& a) { log->push_back(a.title()); }));
    sheet->addAction(AlertAction::actionWithTitle(
        "取消", AlertActionStyle::Cancel, [this](AlertAction& a) { log->push_back(a.title()); }));
    // A second cancel action is refused.
    sheet->addAction(AlertAction::actionWithTitle("关闭", AlertActionStyle::Cancel));
    // Two choices and the first cancel make three; the refused 关闭 is not counted.
    EXPECT_EQ(sheet->actions().size(), 3u);
    page->presentViewController(sheet, false);
    auto buttons = sheet->actionButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons.back()->action()->title(), "取消");
    Driver driver;
    // No button is hit here, yet the cancel handler runs and the sheet goes away, just as if 取消
    // had been tapped.
    driver.tapAt(Point{100, 100});  // the dimmed area above the sheet
    EXPECT_EQ(*log, (Log{"取消"}));
    EXPECT_EQ(page->presentedViewController(), nullptr);
}

TEST_F(AlertTest, AFullScreenPresentationCoversThePresenter) {
    auto modal = screen("Modal");
    page->presentViewController(modal, false);
    // Unlike an alert, a full-screen modal sends the page its disappear calls. Each will call
    // comes before the did calls, and the screen that is leaving is told first.
    EXPECT_EQ(*log, (Log{"Modal.load", "Page.willDisappear", "Modal.willAppear",
                         "Page.didDisappear", "Modal.didAppear"}));
    // The page's view leaves the window while covered and is put back under it on dismissal, so
    // its superview is null in between.
    EXPECT_EQ(page->view()->superview(), nullptr);
    log->clear();
    modal->dismissViewControllerAnimated(false);
    EXPECT_EQ(*log, (Log{"Modal.willDisappear", "Page.willAppear", "Modal.didDisappear",
                         "Page.didAppear"}));
    EXPECT_EQ(page->view()->superview(), window);
}

}  // namespace
