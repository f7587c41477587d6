// The holding-period and amount picker: the amount wheel is every exact multiple of the
// minimum up to the maximum; the preset amount and months pick the first rows that equal
// them as numbers; every choice goes out through the block; a fill with NO changes nothing;
// an activity period shows the gold rate line with the ordinary rate in brackets.

#include <gtest/gtest.h>

#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/View/QVAddRateInfoPickerCell.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::View;

// Feeds one picker cell with built periods and checks what comes out in three places: the wheels'
// selected rows, the labels of the rate line, and the strings that the select block appends to a
// shared list. A fill goes through setPickerItem, a turn through selectRowByUser, and both are
// expected to end in a report of the amount and period now chosen. The list keeps growing within a
// test, so tests clear it before the step they want to isolate.
std::shared_ptr<QVAddRateInfoPickerInfo> pickerPeriod(const std::string& id,
                                                      const std::string& months,
                                                      const std::string& rate,
                                                      std::int64_t activity = 0,
                                                      const std::string& activityRate = "") {
    auto info = std::make_shared<QVAddRateInfoPickerInfo>();
    info->holdingPeriodId = id;
    info->holdingPeriodMonth = months;
    info->rate = rate;
    // The month is pasted behind a literal zero, so this suits one-digit months: "3" gives
    // 2027-03-17, while "12" would give 2027-012-17.
    info->expirationDate = "到期日 2027-0" + months + "-17";
    info->isActivity = activity;
    // Without an activity rate the field stays as the record was made, instead of being set to an
    // empty string.
    if (!activityRate.empty()) info->activityAddRate = activityRate;
    return info;
}

class QVAddRatePickerTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        cell_ = View::make<QVAddRateInfoPickerCell>(platform::ui::TableViewCellStyle::Default,
                                                    QVAddRateInfoPickerCell::kIdentifier);
        // Filled before its first layout, as a table does.
        cell_->setFrame(platform::ui::Rect{0, 0, 375, QVAddRateInfoPickerCell::cellHeight()});
        // Installed before any fill, because the fill itself reports its preselected rows and
        // those reports are checked too.
        cell_->setPickerSelectBlock(
            [this](const std::string& amount, std::shared_ptr<QVAddRateInfoPickerInfo> info) {
                // A report reads amount, slash, period id, such as "3000/p3". A period without an
                // id shows as "?", but the period pointer itself must not be null.
                reports_.push_back(amount + "/" + info->holdingPeriodId.value_or("?"));
            });
    }
    // Builds an item whose periods sit at fixed rows that the tests address by index: p1 at 0, p3
    // at 1, p6 at 2. Just p6 is an activity period, with an ordinary rate of 1.2 and an activity
    // rate of 2.0. The preset amount and months are left for the test to set.
    std::shared_ptr<QVAddRateInfoPickerItem> item(const std::string& min, const std::string& max) {
        auto item = std::make_shared<QVAddRateInfoPickerItem>();
        item->minAmount = min;
        item->maxAmount = max;
        item->annualYieldText = "6.5%";
        item->itemList = {pickerPeriod("p1", "1", "0.5"), pickerPeriod("p3", "3", "1.0"),
                          pickerPeriod("p6", "6", "1.2", 1, "2.0")};
        return item;
    }
    std::shared_ptr<QVAddRateInfoPickerCell> cell_;
    std::vector<std::string> reports_;
};

// Generated rows are written without trailing zeros, so 100.50 up to 301.50 gives 100.5, 201 and
// 301.5. With a maximum of 5500 the sixth multiple, 6000, is too large and the list ends at 5000.
// The fallback row is different: it is the minimum's own text, so "1000.00" keeps its decimals
// there.
TEST_F(QVAddRatePickerTest, AmountWheelHoldsExactMultiplesUpToTheMaximum) {
    struct Case {
        const char* min;
        const char* max;
        std::vector<std::string> amounts;
    };
    const Case cases[] = {
        {"1000", "5000", {"1000", "2000", "3000", "4000", "5000"}},
        {"1000", "5500", {"1000", "2000", "3000", "4000", "5000"}},
        {"1000.00", "3000.00", {"1000", "2000", "3000"}},
        // Multiples a binary double would push a hair past the maximum stay below it.
        {"0.1", "0.3", {"0.1", "0.2", "0.3"}},
        {"100.50", "301.50", {"100.5", "201", "301.5"}},
        // No usable range: the minimum alone, exactly as the reply gave it.
        {"1000.00", "1000.00", {"1000.00"}},
        {"0", "5000", {"0"}},
        {"1000", "", {"1000"}},
        {"", "", {""}},
        {"abc", "5000", {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.min) + ".." + c.max);
        EXPECT_EQ(QVAddRateInfoPickerCell::amountListFor(c.min, c.max), c.amounts);
    }
}

TEST_F(QVAddRatePickerTest, FillPreselectsTheCouponsAmountAndMonthsAndReportsIt) {
    struct Case {
        std::optional<std::string> amount;
        std::optional<std::string> months;
        long amountIndex;
        long monthIndex;
        const char* report;
    };
    const Case cases[] = {
        {"3000.00", "3", 2, 1, "3000/p3"},  // decimals match as numbers
        {"3500", "6", 0, 2, "1000/p6"},     // not a row: the minimum
        {std::nullopt, std::nullopt, 0, 0, "1000/p1"},
        {"5000", "12", 4, 0, "5000/p1"},  // no such period: the first
    };
    // The same cell is filled again for each case, so a choice left by one case would show in the
    // next: the third must come back to rows 0 and 0 after the second chose period row 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        reports_.clear();
        auto filled = item("1000", "5000");
        filled->buyExperienceAmount = c.amount;
        filled->buyExperienceMonth = c.months;
        cell_->setPickerItem(filled, true);
        EXPECT_EQ(cell_->selectAmountIndex(), c.amountIndex);
        EXPECT_EQ(cell_->selectMonthIndex(), c.monthIndex);
        // The cell's stored indexes and the wheels' own rows are checked separately, since a fill
        // has to move both.
        EXPECT_EQ(cell_->pickerView->selectedRowInComponent(0), c.amountIndex);
        EXPECT_EQ(cell_->pickerView->selectedRowInComponent(1), c.monthIndex);
        // Comparing the whole list also proves that a fill reports once, although it sets two
        // wheels.
        EXPECT_EQ(reports_, std::vector<std::string>{c.report});
    }
}

TEST_F(QVAddRatePickerTest, TurningAWheelReportsAndRedrawsTheRateLine) {
    cell_->setPickerItem(item("1000", "5000"), true);
    EXPECT_EQ(cell_->rateLabel->text(), "6.5%+0.5%");
    EXPECT_EQ(cell_->expirationDateLabel->text(), "到期日 2027-01-17");
    EXPECT_TRUE(cell_->disAddRateLabel->isHidden());

    // The arguments are row, then component: component 0 is the amount wheel and 1 the period
    // wheel. The amount was not touched, so the report still carries 1000.
    ASSERT_TRUE(cell_->pickerView->selectRowByUser(2, 1));
    EXPECT_EQ(reports_.back(), "1000/p6");
    // The activity period: the activity rate in gold, the ordinary one in brackets.
    EXPECT_EQ(cell_->rateLabel->text(), "6.5%+2.0%");
    EXPECT_FALSE(cell_->disAddRateLabel->isHidden());
    EXPECT_FALSE(cell_->activityImageView->isHidden());
    EXPECT_FALSE(cell_->disAddRateLineView->isHidden());
    EXPECT_EQ(cell_->disAddRateLabel->text(), "（1.2%）");
    const auto styled = cell_->rateLabel->attributedText();
    // Asked while row 2 is the chosen one, because a promoted row that is not chosen is drawn in a
    // paler gold and would fail the comparison below.
    const auto gold =
        cell_->pickerView_attributedTitleForRow_forComponent(*cell_->pickerView, 2, 1);
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->attributesAt(0).foregroundColor, QVColor::colorWithValue(0xFF976A01));
    // In "6.5%+2.0%" the first five characters, 0 to 4, are the base yield and the plus sign, so
    // index 5 is the first character of the activity rate.
    EXPECT_EQ(styled.attributesAt(5).foregroundColor, QVColor::colorWithValue(0xFF976A01));

    // Turning the amount wheel keeps the period chosen before, and the next turn keeps this
    // amount: 4000/p6, then 4000/p3.
    ASSERT_TRUE(cell_->pickerView->selectRowByUser(3, 0));
    EXPECT_EQ(reports_.back(), "4000/p6");
    ASSERT_TRUE(cell_->pickerView->selectRowByUser(1, 1));
    EXPECT_EQ(reports_.back(), "4000/p3");
    EXPECT_TRUE(cell_->disAddRateLabel->isHidden());
    EXPECT_TRUE(cell_->activityImageView->isHidden());
    // One text object behind the rate line, rebuilt in place.
    EXPECT_EQ(cell_->rateLabelAttributedString(std::string("a+1%"), "1", false),
              cell_->attributedString());
    // Without a rate text the call gives an empty result, not the shared text object.
    EXPECT_FALSE(cell_->rateLabelAttributedString(std::nullopt, "1", false));
}

TEST_F(QVAddRatePickerTest, FillWithNoKeepsItemAmountsAndChoice) {
    auto first = item("1000", "5000");
    cell_->setPickerItem(first, true);
    // Moves off the first row beforehand, so that a fill that wrongly reset the choice would be
    // seen as index 0 instead of 3.
    ASSERT_TRUE(cell_->pickerView->selectRowByUser(3, 0));
    reports_.clear();
    // This item would make a two-row wheel, 10 and 20, so the five rows found afterwards can only
    // be those of the first item.
    cell_->setPickerItem(item("10", "20"), false);
    EXPECT_EQ(cell_->pickerItem(), first);
    EXPECT_EQ(cell_->amountList().size(), 5u);
    EXPECT_EQ(cell_->selectAmountIndex(), 3);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(QVAddRatePickerTest, OnePeriodIsReportedAtOnceAndNoBlockStillMovesTheWheels) {
    auto single = item("500", "1000");
    // Keeps p1 alone. The amounts from 500 to 1000 still make two rows, which leaves the amount
    // wheel something to turn below.
    single->itemList.resize(1);
    cell_->setPickerItem(single, true);
    EXPECT_EQ(reports_, std::vector<std::string>{"500/p1"});
    EXPECT_EQ(cell_->rateLabel->text(), "6.5%+0.5%");

    // With the block cleared, a turn has nobody to report to but must still update the cell's
    // index.
    cell_->setPickerSelectBlock(nullptr);
    ASSERT_TRUE(cell_->pickerView->selectRowByUser(1, 0));
    EXPECT_EQ(cell_->selectAmountIndex(), 1);
}

TEST_F(QVAddRatePickerTest, HeightAndColumnsFollowTheScreenClass) {
    struct Case {
        int sizeClass;
        double height;
        double firstColumn;  // of a 300-point picker
    };
    // Of 300 points the amount column takes 40 percent (120) in classes 1 and 2, 45 percent (135)
    // in 3 and 5, and half (150) in 4. The period column stays at half, so the two need not fill
    // the picker.
    const Case cases[] = {
        {1, 293, 120}, {2, 310, 120}, {3, 310, 135}, {4, 310, 150}, {5, 310, 135}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        EXPECT_EQ(QVAddRateInfoPickerCell::cellHeight(), c.height);
        // A separate picker of known width is passed in, which shows that the columns are computed
        // from the argument and not from the cell's own wheel.
        auto picker = View::make<platform::ui::PickerView>(platform::ui::Rect{0, 0, 300, 100});
        EXPECT_DOUBLE_EQ(cell_->pickerView_widthForComponent(*picker, 0), c.firstColumn);
        EXPECT_DOUBLE_EQ(cell_->pickerView_widthForComponent(*picker, 1), 150);
    }
    // The screen object is shared beyond this test, so the class is set back to 3 and not left at
    // the loop's last value, 5.
    platform::ui::Screen::mainScreen().setSizeClass(3);
}

}  // namespace
