// What a person reads while typing the rent amount (the amount, the ruler's scale and the limit
// line under it, the slider's title wherever the screen holds it whole) stays between the bar
// and the keyboard on every phone size, and the Next button with it wherever the screen holds
// both; the page goes back to its top when the keyboard hides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanAmountSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "platform/ui/ScrollView.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/SliderReadTexts.h"

namespace {

using nlohmann::json;

class QVRentAmountKeyboardTest : public QVPaymentTest {};

TEST_F(QVRentAmountKeyboardTest, WhatIsReadWhileTypingIsBetweenTheBarAndTheKeyboard) {
    makeUser();
    const json card = {{"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012341234"}}}};
    std::string error;
    ASSERT_TRUE(server_->core().seedAccount(session_.userId, card, &error)) << error;
    // nullptr: the keyboard is up, nothing typed yet; "3" and "90000" bring the limit line.
    const char* const cases[] = {nullptr, "3", "3000", "90000"};
    for (int sizeClass = 1; sizeClass <= 5; ++sizeClass) {
        SCOPED_TRACE("class " + std::to_string(sizeClass));
        // 320 x 480 holds the amount, its scale and the line above the keyboard, but neither the
        // slider's title with them nor the button.
        const bool roomy = sizeClass != 1;
        onScreenClass(sizeClass);
        auto setting =
            platform::ui::ViewController::make<QVRentOrMortgagePlanSettingViewController>();
        setting->setPlanSettingType(1);
        setting->setPlanId("rent-1");
        push(setting);
        auto amount = setting->rentOrMortgagePlanAmountSettingViewController();
        ASSERT_TRUE(waitFor([&] { return amount->bankInfoItem() != nullptr; }));
        settle(1);
        auto field = amount->amountSlider()->textField();
        auto scroll = setting->mainScrollView();
        const platform::ui::View& bar = *setting->navigationBar();
        for (const char* typed : cases) {
            SCOPED_TRACE(typed ? typed : "(nothing)");
            ASSERT_TRUE(field->becomeFirstResponder());
            settle(1);
            if (typed) {
                field->setText(typed);
                field->sendActionsForControlEvents(platform::ui::ControlEventEditingChanged);
                settle(1);
            }
            const bool lineShown = !amount->promptBgView()->isHidden();
            if (typed && typed != std::string("3000")) {
                EXPECT_TRUE(lineShown);
            }
            std::vector<qvtest::ReadText> read;
            for (auto& text : qvtest::sliderReadTexts(*amount->amountSlider()))
                if (roomy || text.what != "title") read.push_back(text);
            if (lineShown)
                read.push_back({"line " + amount->promptLabel()->text(),
                                qvtest::rectInWindow(*amount->promptLabel())});
            if (roomy) read.push_back({"Next", qvtest::rectInWindow(*amount->nextButton())});
            qvtest::expectBetweenBarAndKeyboard(read, bar, *window_);
            if (!roomy) {
                // The title is wholly under the bar or wholly below it, never cut at its edge.
                const auto title = qvtest::rectInWindow(*amount->amountSlider()->titleLabel());
                const double barBottom = qvtest::rectInWindow(bar).maxY();
                EXPECT_TRUE(title.maxY() <= barBottom || title.minY() >= barBottom)
                    << "the title is cut at the bar: " << title.minY();
            }
            field->resignFirstResponder();
            settle(1);
            EXPECT_EQ(scroll->contentOffset().y, 0) << "back at the top";
        }
        root_->popToRootViewControllerAnimated(false);
        settle(1);
    }
}

}  // namespace
