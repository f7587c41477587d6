// The detail page's cards on their own: the save-in slider's reports and usage events, the
// manual button's state and events, the tip types, the banner's link and the row heights.

#include <gtest/gtest.h>

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "QVDreamPlan/View/QVDreamPlanDetailCells.h"
#include "platform/services/Services.h"
#include "platform/ui/Screen.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using platform::ui::TableViewCellStyle;
using platform::ui::View;

// Tests the detail page's cells one at a time, without the page around them: a cell is built at
// its own row height, and its handlers are called directly in place of touches. Results are read
// from the cell's parts, from the block the test gives it and from the event ids the analytics
// service has accepted. That list grows during a test, so the tests note its size first and
// compare only what follows. A cell type needs a static kIdentifier and cellHeight() to be built
// here.
template <class T>
std::shared_ptr<T> makeCell() {
    auto cell = View::make<T>(TableViewCellStyle::Default, std::string(T::kIdentifier));
    // The frame comes before the layout pass, so the parts are placed within the real row size and
    // not an empty one.
    cell->setFrame({0, 0, QVDeviceInfo::screenWidth(), T::cellHeight()});
    cell->layoutIfNeeded();
    return cell;
}

class QVDreamDetailCardsTest : public ::testing::Test {
  protected:
    void SetUp() override { QVAppAnalyticsMgr::appAnalyticsSettings(); }
    static std::vector<std::string> events() {
        return platform::services::Services::shared().appAnalytics().acceptedEventIds();
    }
    // As a member it is built before SetUp() runs and outlives the test body, so the analytics
    // call and the cells all work inside it.
    qvtest::QVTestEnvironment env_;
};

TEST_F(QVDreamDetailCardsTest, SliderReportsSettledValuesInWholeHundreds) {
    auto cell = makeCell<QVDreamPlanDetailSavingMoneyCell>();
    std::vector<double> reported;
    // Without a block nothing is reported and nothing recorded.
    cell->setSavingMoneyAmount("500");
    // The block is set after the first amount, so the single 300 expected below also shows that
    // "500" is not reported late, once a block is there.
    cell->setAccelerateBlock([&](double amount) { reported.push_back(amount); });
    // An amount given as text goes down to its hundred, 350 to 300, whereas a settled slider value
    // of 150 goes up to 200 below.
    cell->setSavingMoneyAmount("350");
    EXPECT_EQ(reported, (std::vector<double>{300}));
    EXPECT_DOUBLE_EQ(cell->sliderValue(), 300);

    // A settled value goes to the nearest hundred, a half going up, but not below 100: 49 would
    // round to 0 and is lifted to 100, 149 goes down and 150 up.
    const std::pair<double, double> settled[] = {
        {0, 100}, {49, 100}, {149, 100}, {150, 200}, {200000, 200000}};
    for (const auto& [value, expected] : settled) {
        reported.clear();
        // Exactly one report is expected for each value, so moving the slider to the settled
        // amount must not report a second time.
        cell->handleSliderSettledValue(value);
        EXPECT_EQ(reported, (std::vector<double>{expected})) << value;
        EXPECT_DOUBLE_EQ(cell->sliderValue(), expected) << value;
    }
    // Values while scrolling or typing go out as they are.
    reported.clear();
    // These are the stages of typing 1234. Settling them would report 100 for the 12, in the
    // middle of the number; likewise 150 stays 150 while the ruler is still moving.
    for (double typed : {1.0, 12.0, 123.0, 1234.0}) cell->handleSliderTypedValue(typed);
    cell->handleSliderScrollingValue(150);
    EXPECT_EQ(reported, (std::vector<double>{1, 12, 123, 1234, 150}));
}

TEST_F(QVDreamDetailCardsTest, SliderRecordsItsSaveInEvents) {
    auto cell = makeCell<QVDreamPlanDetailSavingMoneyCell>();
    ASSERT_TRUE(cell->slider());
    EXPECT_EQ(cell->slider()->title(), KQVDreamPlanSavingSliderTitle);
    EXPECT_EQ(cell->slider()->maximumValue(), 200000);
    EXPECT_EQ(cell->slider()->step(), 100);
    const auto before = events().size();
    cell->slider()->dragBySteps(3);  // a drag of the ruler
    cell->scrollSliderWillBeginEditing(*cell->slider());
    // events() returns a copy, so it is kept in a variable: begin() and end() taken from two calls
    // would belong to different vectors.
    const auto all = events();
    const std::vector<std::string> recorded(all.begin() + static_cast<long>(before), all.end());
    // A drag over three steps does not record an event per step. No accelerate block is set here,
    // so these events do not depend on one.
    EXPECT_EQ(recorded, (std::vector<std::string>{"dream02034", "dream02007"}));
}

TEST_F(QVDreamDetailCardsTest, ManualButtonFollowsTheLastCallAndRecordsByTitle) {
    auto cell = makeCell<QVDreamPlanDetailAccelerateCell>();
    auto processing = std::make_shared<QVDreamPlanAutoTurnInItem>();
    // This value marks the last turn-in as still being processed and locks the button until
    // another item is set.
    processing->lastDealingType = 1;
    cell->setAutoTurnInItem(processing);
    EXPECT_FALSE(cell->manualButton()->isEnabled());
    // While the last turn-in is processed no amount or call turns the button on.
    cell->setSavingMoney("100");
    EXPECT_FALSE(cell->manualButton()->isEnabled());
    cell->changeButtonEnabled(true);
    EXPECT_FALSE(cell->manualButton()->isEnabled());
    // A default item lifts the lock, and from here the amount decides. It is judged by its value:
    // "0.00" is not empty text, yet it turns the button off.
    cell->setAutoTurnInItem(std::make_shared<QVDreamPlanAutoTurnInItem>());
    cell->setSavingMoney("100");
    EXPECT_TRUE(cell->manualButton()->isEnabled());
    cell->setSavingMoney("0.00");
    EXPECT_FALSE(cell->manualButton()->isEnabled());
    EXPECT_EQ(cell->manualButton()->titleColorForState(platform::ui::ControlStateDisabled),
              QVColor::colorWithValue(0xFF666666));
    // Turning the button on also rewrites the colour stored for its disabled state, from
    // 0xFF666666 to 0xFF5C430B, so that colour is not a fixed style.
    cell->changeButtonEnabled(true);
    EXPECT_EQ(cell->manualButton()->titleColorForState(platform::ui::ControlStateDisabled),
              QVColor::colorWithValue(0xFF5C430B));

    std::vector<long> taps;
    const auto before = events().size();
    cell->handleManualTurnInEvent(nullptr);  // no block: no event either
    EXPECT_EQ(events().size(), before);
    cell->setAutoTurnInBlock([&](long type) { taps.push_back(type); });
    auto plain = std::make_shared<QVDreamPlanAutoTurnInItem>();
    cell->setAutoTurnInItem(plain);
    cell->handleManualTurnInEvent(nullptr);
    auto accelerate = std::make_shared<QVDreamPlanAutoTurnInItem>();
    accelerate->manualTurnInType = 1;
    accelerate->autoTurnInType = 1;
    cell->setAutoTurnInItem(accelerate);
    EXPECT_EQ(cell->autoButton()->titleForState(0).value_or(""), KQVDreamPlanAutoTurnInViewTitle);
    cell->handleManualTurnInEvent(nullptr);
    cell->handleAutoTurnInEvent(nullptr);
    // The block receives 1 for the manual button and 2 for the automatic one. Three taps arrive
    // but only two events are recorded below, so a tap reaching the block does not imply an event.
    EXPECT_EQ(taps, (std::vector<long>{1, 1, 2}));
    const auto all = events();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              (std::vector<std::string>{"dream01024", "dream01025"}));
}

TEST_F(QVDreamDetailCardsTest, TipTypesShowTheirParts) {
    auto cell = makeCell<QVDreamPlanDetailSavingMoneyTipsCell>();
    auto item = std::make_shared<QVDreamPlanDeatilSavingMoneyTipsItem>();
    item->tipsDescription = "只需再攒500.00元就可以达成梦想了哦！";
    cell->setItem(item);
    struct Case {
        QVDreamPlanDetailTipShowType type;
        bool icon, text, buy;
        // Null where the label is hidden, so its text is not compared.
        const char* shown;
    };
    // The 7 lies outside the named types and must hide everything, just as the None type does.
    const Case cases[] = {
        {QVDreamPlanDetailTipShowTypeDescription, true, true, false,
         "只需再攒500.00元就可以达成梦想了哦！"},
        {QVDreamPlanDetailTipShowTypeBuy, true, false, true, nullptr},
        {QVDreamPlanDetailTipShowTypeHundred, true, true, false, KQVDreamPlanHundredTip},
        {QVDreamPlanDetailTipShowTypeNone, false, false, false, nullptr},
        {static_cast<QVDreamPlanDetailTipShowType>(7), false, false, false, nullptr},
    };
    // One cell goes through all the types, so each case must also undo the one before: after Buy,
    // the Hundred type has to bring the label back and take the buy button away.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        cell->setDreamPlanDetailTipShowType(c.type);
        EXPECT_EQ(!cell->iconImageView()->isHidden(), c.icon);
        EXPECT_EQ(!cell->tipsLabel()->isHidden(), c.text);
        EXPECT_EQ(!cell->buyButton()->isHidden(), c.buy);
        if (c.shown) {
            EXPECT_EQ(cell->tipsLabel()->text(), c.shown);
        }
    }
    // An empty text leaves what the line said.
    item->tipsDescription.clear();
    cell->setItem(item);
    cell->setDreamPlanDetailTipShowType(QVDreamPlanDetailTipShowTypeDescription);
    // The text is still that of the Hundred case, because the two cases after it only hid the
    // label and the now empty description does not overwrite it.
    EXPECT_EQ(cell->tipsLabel()->text(), KQVDreamPlanHundredTip);
}

TEST_F(QVDreamDetailCardsTest, BannerOpensOnlyWithALink) {
    auto cell = makeCell<QVDreamPlanDetailOperationCell>();
    int taps = 0;
    cell->setOperationBlock([&] { ++taps; });
    auto item = std::make_shared<QVDreamPlanDetailOpreationItem>();
    cell->setOperationItem(item);
    EXPECT_FALSE(cell->detailButton()->isEnabled());
    item->operationLinkUrl = "https://m.qvwealth.test/dream.html";
    // It is the same item with its link filled in, handed over again so that the cell decides anew
    // whether the button is on.
    cell->setOperationItem(item);
    EXPECT_TRUE(cell->detailButton()->isEnabled());
    cell->handleOperationButtonClick(nullptr);
    EXPECT_EQ(taps, 1);
}

TEST_F(QVDreamDetailCardsTest, RowHeightsFollowTheScreenClass) {
    // The heights are static and follow the shared main screen, so the class is set before they
    // are read. After the switch to class 2 the same calls must give new values, 149 becoming 114,
    // so a height remembered from class 5 would fail.
    platform::ui::Screen::mainScreen().setSizeClass(5);
    const double slider = QVDreamPlanDetailSavingMoneyCell::sliderHeight();
    // The row is the slider plus a margin, 30 here and 15 in class 2, rounded up so that a
    // fractional slider height still gives a whole row height that holds it.
    EXPECT_DOUBLE_EQ(QVDreamPlanDetailSavingMoneyCell::cellHeight(), std::ceil(slider + 30));
    EXPECT_DOUBLE_EQ(QVDreamPlanDetailSavingMoneyTipsCell::cellHeight(), 36);
    EXPECT_DOUBLE_EQ(QVDreamPlanDetailAccelerateCell::cellHeight(), 149);
    EXPECT_DOUBLE_EQ(QVDreamPlanDetailFinishedCell::cellHeight(), 306);
    platform::ui::Screen::mainScreen().setSizeClass(2);
    EXPECT_DOUBLE_EQ(QVDreamPlanDetailSavingMoneyCell::cellHeight(),
                     std::ceil(QVDreamPlanDetailSavingMoneyCell::sliderHeight() + 15));
    EXPECT_DOUBLE_EQ(QVDreamPlanDetailAccelerateCell::cellHeight(), 114);
    EXPECT_DOUBLE_EQ(QVDreamPlanDetailStopCell::cellHeight(), 250);
    EXPECT_DOUBLE_EQ(QVDreamPlanDetailFinishedCell::cellHeight(), 253);
}

}  // namespace
