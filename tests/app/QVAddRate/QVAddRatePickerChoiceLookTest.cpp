// The period wheel shows which row is chosen: the chosen row is bold and at full strength,
// every other row light, and a promoted (activity) period that is not chosen is a pale gold
// that never outweighs the choice; the look follows the wheel as it turns.

#include <gtest/gtest.h>

#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/View/QVAddRateInfoPickerCell.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/ui/Label.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::View;

std::shared_ptr<QVAddRateInfoPickerInfo> choiceLookPeriod(const std::string& months,
                                                          std::int64_t activity) {
    auto info = std::make_shared<QVAddRateInfoPickerInfo>();
    info->holdingPeriodId = "p" + months;
    info->holdingPeriodMonth = months;
    info->rate = "0.5";
    info->expirationDate = "2027-03-17";
    info->isActivity = activity;
    if (activity) info->activityAddRate = "1.0";
    return info;
}

class QVAddRatePickerChoiceLookTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        cell_ = View::make<QVAddRateInfoPickerCell>(platform::ui::TableViewCellStyle::Default,
                                                    QVAddRateInfoPickerCell::kIdentifier);
        cell_->setFrame(platform::ui::Rect{0, 0, 320, QVAddRateInfoPickerCell::cellHeight()});
        auto item = std::make_shared<QVAddRateInfoPickerItem>();
        item->minAmount = "1000";
        item->maxAmount = "3000";
        item->annualYieldText = "6.5%";
        // The promoted three months follow the first (chosen) row.
        item->itemList = {choiceLookPeriod("1", 0), choiceLookPeriod("3", 1),
                          choiceLookPeriod("6", 0)};
        cell_->setPickerItem(item, true);
        cell_->layoutIfNeeded();
    }
    platform::ui::TextAttributes shown(long row, long component) {
        auto view = std::dynamic_pointer_cast<platform::ui::Label>(
            cell_->pickerView->viewForRow(row, component));
        EXPECT_TRUE(view) << row;
        if (!view || !view->attributedText().length()) return {};
        return view->attributedText().attributesAt(0);
    }
    static bool bold(const platform::ui::TextAttributes& a) {
        return a.font && a.font->weight == platform::ui::FontWeight::Bold;
    }
    // A row not chosen is drawn light: pale grey, or its gold faded.
    static bool light(const platform::ui::TextAttributes& a) {
        const auto c = a.foregroundColor.value_or(platform::ui::Color::black());
        return c.alpha < 1 || (c.red + c.green + c.blue) / 3 > 0.5;
    }
    std::shared_ptr<QVAddRateInfoPickerCell> cell_;
};

TEST_F(QVAddRatePickerChoiceLookTest, TheChosenRowOutweighsThePromotedOne) {
    ASSERT_EQ(cell_->pickerView->selectedRowInComponent(1), 0);
    EXPECT_TRUE(bold(shown(0, 1)) && !light(shown(0, 1))) << "the chosen 1";
    for (long row : {1, 2}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(bold(shown(row, 1)));
        EXPECT_TRUE(light(shown(row, 1))) << "the promoted 3 too";
    }
    EXPECT_TRUE(bold(shown(0, 0)) && !bold(shown(1, 0)) && light(shown(1, 0))) << "amounts";

    // Turned to the promoted period: it is now the one that reads as chosen, in full gold.
    ASSERT_TRUE(cell_->pickerView->selectRowByUser(1, 1));
    cell_->layoutIfNeeded();
    EXPECT_TRUE(bold(shown(1, 1)));
    EXPECT_EQ(shown(1, 1).foregroundColor, QVColor::colorWithValue(0xFF976A01));
    EXPECT_FALSE(bold(shown(0, 1)));
    EXPECT_TRUE(light(shown(0, 1)));
}

}  // namespace
