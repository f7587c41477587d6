// Start-up's app-wide touch and keyboard settings: exclusive-touch buttons, no keyboard
// toolbar, and the screens that handle the keyboard themselves left alone by avoidance.

#include <set>
#include <string>

#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/TextField.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

using platform::ui::KeyboardAvoidance;

class QVApplicationKeyboardTest : public QVMainTest {
  protected:
    // Pushes `screen` with a field near its bottom, taps the field and answers how far the
    // root stack moved up.
    double liftFor(const std::shared_ptr<QVBaseViewController>& screen) {
        auto nav = AppDelegate::rootNavigationCotroller();
        nav->pushViewController(screen, false);
        auto field =
            platform::ui::View::make<platform::ui::TextField>(platform::ui::Rect{20, 540, 200, 30});
        screen->view()->addSubview(field);
        platform::ui::Driver driver;
        EXPECT_FALSE(driver.tap(field));
        EXPECT_TRUE(field->isFirstResponder());
        const double lift = -nav->view()->frame().y();
        driver.window()->endEditing(true);
        driver.wait(1);
        EXPECT_DOUBLE_EQ(nav->view()->frame().y(), 0);
        nav->popViewControllerAnimated(false);
        return lift;
    }
};

TEST_F(QVApplicationKeyboardTest, StartUpMakesButtonsExclusiveTouchAndConfiguresAvoidance) {
    auto earlier = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    launchApp();
    EXPECT_TRUE(platform::ui::Button::appearance().exclusiveTouch);
    EXPECT_TRUE(
        platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom)->isExclusiveTouch());
    EXPECT_FALSE(earlier->isExclusiveTouch());

    // The deferred stage runs on the background queue and hands this to the main thread.
    settle();
    const auto& manager = KeyboardAvoidance::sharedManager();
    EXPECT_TRUE(manager.enable());
    EXPECT_FALSE(manager.enableAutoToolbar());
    EXPECT_DOUBLE_EQ(manager.keyboardDistanceFromTextField(), 10);
    const std::set<std::string> expected = {
        "platform::services::CustomerServiceChatViewController",
        "QVFirstRegistViewController",
        "QVSecondRegistViewController",
        "QVPayPasswordViewController",
        "QVDreamPlanSettingViewController",
        "QVDreamPlanSettingTitleViewController",
        "QVDreamPlanSettingAmountViewController",
        "QVSalaryPlanSettingViewController",
        "QVSalaryPlanSettingAmountViewController",
        "QVRentOrMortgagePlanSettingViewController",
        "QVRentOrMortgagePlanAmountSettingViewController",
        "QVTradeResultSuccessViewController",
        "QVTradeResultRemarkViewController",
    };
    EXPECT_EQ(manager.disabledDistanceHandlingClasses(), expected);
}

TEST_F(QVApplicationKeyboardTest, NamedScreensKeepTheirPlaceWhileOthersMoveUp) {
    launchApp();
    settle();
    // The names are the screens' own class names: the login screen stays put.
    auto login = platform::ui::ViewController::make<QVFirstRegistViewController>();
    ASSERT_EQ(login->className(), "QVFirstRegistViewController");
    EXPECT_DOUBLE_EQ(liftFor(login), 0);
    EXPECT_GT(liftFor(platform::ui::ViewController::make<QVTestScreenA>()), 0);
}
