// The salary amount's minimum and limit lines stay above the keyboard while the person types,
// on the small phones too: the page scrolls the field and the line under it into sight.

#include <gtest/gtest.h>

#include "QVSalaryPlan/Controller/QVSalaryPlanSettingAmountViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "platform/ui/Application.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::ViewController;

class QVSalaryAmountKeyboardTest : public QVPaymentTest {};

TEST_F(QVSalaryAmountKeyboardTest, TheAmountsLineIsAboveTheKeyboardOnEveryClass) {
    makeUser();
    patchUser({{"salaryPlan", {{"status", 0}, {"bankCardStatus", 2}}}});
    for (int sizeClass = 1; sizeClass <= 5; ++sizeClass) {
        SCOPED_TRACE(sizeClass);
        onScreenClass(sizeClass);
        auto page = ViewController::make<QVSalaryPlanSettingViewController>();
        page->setPlanId("salary-1");
        page->setSalaryPlanSettingType(1);
        push(page);
        ASSERT_TRUE(waitFor([&] { return page->settingItem() != nullptr; }));
        settle(1);
        auto amount = page->amountViewController();
        auto field = amount->amountSlider()->textField();
        ASSERT_TRUE(field->becomeFirstResponder());
        settle(1);
        for (const char* typed : {"50", "60000"}) {
            SCOPED_TRACE(typed);
            field->setText(typed);
            field->sendActionsForControlEvents(platform::ui::ControlEventEditingChanged);
            settle(1);
            ASSERT_FALSE(amount->promptBgView()->isHidden());
            const auto keyboard =
                platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
            ASSERT_GT(keyboard.size.height, 0) << "the keyboard is up";
            const auto line =
                amount->promptLabel()->convertRectToView(amount->promptLabel()->bounds(), nullptr);
            const auto box = field->convertRectToView(field->bounds(), nullptr);
            EXPECT_LE(line.origin.y + line.size.height, keyboard.origin.y)
                << amount->promptLabel()->text();
            EXPECT_GE(box.origin.y, 64) << "the field stays below the bar";
        }
        field->resignFirstResponder();
        settle(1);
        root_->popToRootViewControllerAnimated(false);
        settle(1);
    }
}

}  // namespace
