// What a person reads while typing the salary amount (the slider's title, the amount, the
// ruler's scale and the minimum or limit line under it) stays between the bar and the keyboard
// on every phone size: the page scrolls it into sight, and the Next button with it wherever
// the screen holds both.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingAmountViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/SliderReadTexts.h"

namespace {

using platform::ui::ViewController;

class QVSalaryAmountKeyboardTest : public QVPaymentTest {};

// The texts the person reads while typing: the slider's title, amount and shown scale, and the
// prompt line when it is shown.
std::vector<qvtest::ReadText> salaryAmountReadTexts(QVSalaryPlanSettingAmountViewController& page) {
    auto out = qvtest::sliderReadTexts(*page.amountSlider());
    if (!page.promptBgView()->isHidden())
        out.push_back(
            {"line " + page.promptLabel()->text(), qvtest::rectInWindow(*page.promptLabel())});
    return out;
}

struct SalaryAmountKeyboardCase {
    const char* typed;  // nullptr: the keyboard is up, nothing typed yet
    bool lineShown;
    double scrolledBefore;  // how far the person scrolled the page before tapping the field
};

TEST_F(QVSalaryAmountKeyboardTest, WhatIsReadWhileTypingIsBetweenTheBarAndTheKeyboard) {
    makeUser();
    patchUser({{"salaryPlan", {{"status", 0}, {"bankCardStatus", 2}}}});
    const SalaryAmountKeyboardCase cases[] = {
        {nullptr, false, 0}, {"50", true, 0},      {"2000", false, 0},
        {"60000", true, 0},  {"60000", true, 400}, {"50", true, 400},
    };
    for (int sizeClass = 1; sizeClass <= 5; ++sizeClass) {
        SCOPED_TRACE("class " + std::to_string(sizeClass));
        // 320 x 480 holds the slider and its line above the keyboard, not the button too.
        const bool nextInSight = sizeClass != 1;
        onScreenClass(sizeClass);
        auto page = ViewController::make<QVSalaryPlanSettingViewController>();
        page->setPlanId("salary-1");
        page->setSalaryPlanSettingType(1);
        push(page);
        ASSERT_TRUE(waitFor([&] { return page->settingItem() != nullptr; }));
        settle(1);
        auto amount = page->amountViewController();
        auto field = amount->amountSlider()->textField();
        auto table = page->tableView();
        ASSERT_TRUE(table);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed ? c.typed : "(nothing)") + " after scrolling " +
                         std::to_string(static_cast<int>(c.scrolledBefore)));
            if (c.scrolledBefore > 0) {
                const double most = table->maxContentOffset().y;
                table->setContentOffset({0, std::min(c.scrolledBefore, most)}, false);
                settle(1);
            }
            ASSERT_TRUE(field->becomeFirstResponder());
            settle(1);
            if (c.typed) {
                field->setText(c.typed);
                field->sendActionsForControlEvents(platform::ui::ControlEventEditingChanged);
                settle(1);
            }
            ASSERT_EQ(!amount->promptBgView()->isHidden(), c.lineShown);
            const auto keyboard =
                platform::ui::Application::sharedApplication().coveringKeyboardFrame(*window_);
            ASSERT_GT(keyboard.size.height, 0) << "the keyboard is up";
            const auto bar =
                page->navigationBar()->convertRectToView(page->navigationBar()->bounds(), nullptr);
            for (const auto& read : salaryAmountReadTexts(*amount)) {
                EXPECT_GE(read.frame.minY(), bar.maxY()) << read.what << " under the bar";
                EXPECT_LE(read.frame.maxY(), keyboard.minY()) << read.what << " under the keys";
            }
            if (nextInSight) {
                auto next = amount->nextButton();
                EXPECT_LE(next->convertRectToView(next->bounds(), nullptr).maxY(), keyboard.minY())
                    << "the Next button under the keys";
            }
            field->resignFirstResponder();
            settle(1);
        }
        root_->popToRootViewControllerAnimated(false);
        settle(1);
    }
}

}  // namespace
