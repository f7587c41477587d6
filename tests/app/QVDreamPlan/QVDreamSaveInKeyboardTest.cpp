// What a person reads while typing a dream plan's save-in amount (the slider's title, the
// amount, the ruler's scale, the tip line under it and the saved total) stays between the bar
// and the keyboard on every phone size; the keyboard's hide puts the page back where the
// person left it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVDreamPlan/View/QVDreamPlanDetailCells.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/TableView.h"
#include "tests/app/QVDreamPlan/QVDreamSaveInTestFixture.h"
#include "tests/support/SliderReadTexts.h"

namespace {

using nlohmann::json;

class QVDreamSaveInKeyboardTest : public QVDreamSaveInTestBase {};

std::vector<qvtest::ReadText> dreamSaveInReadTexts(QVDreamPlanDetailViewController& page) {
    auto out = qvtest::sliderReadTexts(*page.savingMoneyCell()->slider());
    auto tips = page.savingMoneyTipCell()->tipsLabel();
    if (!tips->isHidden() && !tips->text().empty())
        out.push_back({"tip " + tips->text(), qvtest::rectInWindow(*tips)});
    auto total = page.detailAccelerateCell()->savedMoneyLabel();
    out.push_back({"total " + total->text(), qvtest::rectInWindow(*total)});
    return out;
}

struct DreamSaveInKeyboardCase {
    const char* typed;   // nullptr: the keyboard is up, nothing typed yet
    bool scrolledToEnd;  // the person scrolled the page to its end before tapping the field
};

TEST_F(QVDreamSaveInKeyboardTest, WhatIsReadWhileTypingIsBetweenTheBarAndTheKeyboard) {
    // The app's keyboard avoidance listens from launch, before any page.
    platform::ui::KeyboardAvoidance::sharedManager().setEnable(true);
    makeUser();
    seedPlans(json::array({{{"id", "dp1"}, {"goal", "8000.00"}, {"saved", "1000.00"}}}), 100000);
    const DreamSaveInKeyboardCase cases[] = {
        {nullptr, false}, {"250", false}, {"250", true}, {"200", true}, {"9000", false},
    };
    for (int sizeClass = 1; sizeClass <= 5; ++sizeClass) {
        SCOPED_TRACE("class " + std::to_string(sizeClass));
        onScreenClass(sizeClass);
        auto page = openDetail("dp1");
        window_->layoutIfNeeded();
        ASSERT_EQ(page->rowKinds().size(), 3u);
        ASSERT_TRUE(page->savingMoneyCell());
        auto field = page->savingMoneyCell()->slider()->textField();
        auto table = page->tableView();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed ? c.typed : "(nothing)") +
                         (c.scrolledToEnd ? " at the end" : " at the top"));
            table->setContentOffset(
                {0, c.scrolledToEnd ? table->maxContentOffset().y : table->minContentOffset().y},
                false);
            settle(1);
            const double before = table->contentOffset().y;
            ASSERT_TRUE(field->becomeFirstResponder());
            settle(1);
            if (c.typed) {
                field->setText(c.typed);
                field->sendActionsForControlEvents(platform::ui::ControlEventEditingChanged);
                settle(1);
            }
            // The cards under the slider are made once they come into sight.
            window_->layoutIfNeeded();
            ASSERT_TRUE(page->savingMoneyTipCell() && page->detailAccelerateCell());
            qvtest::expectBetweenBarAndKeyboard(dreamSaveInReadTexts(*page), *page->navigationBar(),
                                                *window_);
            field->resignFirstResponder();
            settle(1);
            EXPECT_DOUBLE_EQ(table->contentOffset().y, before) << "back where it was";
        }
        root_->popToRootViewControllerAnimated(false);
        settle(1);
    }
}

}  // namespace
