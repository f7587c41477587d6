// The home feed's cells on their own: heights by screen class, the visitor's rolling
// yield and the scroll hint on the manual clock, and the trade panel under the feed.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVHome/Controller/QVHomeTradeViewController.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/View/QVHomeBannerCell.h"
#include "QVHome/View/QVHomeEarningsCell.h"
#include "QVHome/View/QVHomeFeedCells.h"
#include "QVHome/View/QVHomeSevenDayYieldCells.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Image.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using platform::ui::Screen;
using platform::ui::View;

// Common base for the cell and panel tests. Those that depend on the screen set its class
// themselves, and the teardown puts it back.
class QVHomeFeedCellsTest : public QVCoreTest {
  protected:
    void TearDown() override {
        // The main screen is shared by the whole process, so a size class left set here would
        // change the layout in later tests.
        Screen::mainScreen().reset();
        QVCoreTest::TearDown();
    }
    // Moves the main loop's manual clock forward, so timers that come due fire at once and without
    // real waiting.
    void advance(double seconds) { platform::RunLoop::main().advance(seconds); }
};

TEST_F(QVHomeFeedCellsTest, HeightsFollowTheScreenClass) {
    struct Row {
        const char* cell;
        // A plain function pointer, so a height is asked for without building a cell, as a table
        // does before it has one.
        double (*height)();
        double byClass[5];  // classes 1 to 5
    };
    // H = height / 667 and W = width / 375 of each class.
    const double h1 = 480.0 / 667, h2 = 568.0 / 667, h4 = 736.0 / 667, w2 = 320.0 / 375,
                 w4 = 414.0 / 375;
    // Class 3 is the base, with both factors equal to 1. Scaled cell heights are rounded up: the
    // banner on class 4 is 198 * 414 / 375 = 218.59, so 219, and the yield on class 1 is 100 * 480
    // / 667 = 71.96, so 72. The trade panel on class 4 stays unrounded at about 110.34. The
    // security cell on classes 2 to 5 is the screen height less two fixed parts, for example 667 -
    // 64 - 55 = 548.
    const Row rows[] = {
        {"earnings", &QVHomeEarningsCell::cellHeight, {170, 202, 242, 268, 242}},
        {"yield",
         &QVHomeSevenDayYieldCell::cellHeight,
         {std::ceil(100 * h1), 74, 96, std::ceil(96 * h4), 108}},
        {"visitor yield",
         &QVHomeSevenDayYieldUnloginCell::cellHeight,
         {std::ceil(102 * h1), std::ceil(96 * h2), 96, std::ceil(96 * h4), 134}},
        {"banner",
         &QVHomeBannerCell::cellHeight,
         {152, std::ceil(198 * w2), 198, std::ceil(198 * w4), 198}},
        {"award", &QVHomeSignInCell::cellHeight, {135, 135, 165, std::ceil(165 * h4), 175}},
        {"add rate",
         &QVHomeAddRateCell::cellHeight,
         {34, std::ceil(50 * h2), 50, std::ceil(50 * h4), 62}},
        {"notice", &QVHomeNoticeCell::cellHeight, {0, 20, 20, 20, 20}},
        {"detail",
         &QVHomeDetailCell::cellHeight,
         {15, std::ceil(48 * h2), 48, std::ceil(48 * h4), 70}},
        {"visitor detail", &QVHomeDetailUnLoginCell::cellHeight, {30, 30, 30, 30, 30}},
        {"scroll hint", &QVHomeScrollTipCell::cellHeight, {30, 25, 45, 60, 80}},
        {"security",
         &QVHomeSecurityCell::cellHeight,
         {460, 568 - 64 - 55, 667 - 64 - 55, 736 - 64 - 55, 812 - 88 - 55}},
        {"trade panel", &QVHomeTradeViewController::viewHeight, {68, 80, 100, 100 * h4, 140}},
    };
    for (int sizeClass = 1; sizeClass <= 5; ++sizeClass) {
        // The height functions read the current screen class when called, so it must be set before
        // the row loop. Classes count from 1, hence the index sizeClass - 1.
        Screen::mainScreen().setSizeClass(sizeClass);
        for (const auto& row : rows)
            EXPECT_DOUBLE_EQ(row.height(), row.byClass[sizeClass - 1])
                << row.cell << " on class " << sizeClass;
    }
}

// ---- The visitor's rolling yield

class QVHomeRollingYieldTest : public QVHomeFeedCellsTest {
  protected:
    // The shared account's animated flag must be set beforehand if the cell is to roll. With the
    // flag cleared, a new cell shows its figure at once.
    std::shared_ptr<QVHomeSevenDayYieldUnloginCell> makeCell() {
        return View::make<QVHomeSevenDayYieldUnloginCell>();
    }
    // Joins the labels in list order, with the point and the percent sign included, so a whole
    // figure can be compared as one string.
    static std::string digits(const QVHomeSevenDayYieldUnloginCell& cell) {
        std::string shown;
        for (const auto& label : cell.sevenDayYieldLabelList) shown += label->text();
        return shown;
    }
    // The roll begins on this notification, not when the figure is set, so a test can check the
    // state in between.
    void startRoll() {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            "KQVSevenDayYieldAnimationNotification");
    }
    // Taken from the cell itself, so one advance(kTick) stays one tick if the interval is changed.
    static constexpr double kTick = QVHomeSevenDayYieldUnloginCell::kRollInterval;
};

// At tick t a digit shows t % 10 until t reaches 10 plus its own value, and then it stands still.
// For 4.56% the 4 stops at tick 14, the 5 at 15 and the 6 at 16, so tick 15 reads 4.55%. In 9.19%
// the 1 stops at tick 11 while both nines run on, which gives 2.12% at tick 12.
TEST_F(QVHomeRollingYieldTest, EachDigitRunsOnceRoundAndStopsOnItself) {
    struct Case {
        const char* yield;
        int lastTick;  // 10 + the largest digit
        // The ticks must rise within a case, since the loop below can only move the clock forward.
        std::vector<std::pair<int, const char*>> shownAfterTick;
    };
    const Case cases[] = {
        {"4.56%",
         16,
         {{1, "1.11%"}, {9, "9.99%"}, {10, "0.00%"}, {14, "4.44%"}, {15, "4.55%"}, {16, "4.56%"}}},
        {"0.00%", 10, {{5, "5.55%"}, {10, "0.00%"}}},
        {"9.19%", 19, {{11, "1.11%"}, {12, "2.12%"}, {19, "9.19%"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yield);
        // Set again for each case because a finished roll clears it, as checked below. Otherwise
        // the second case would show its figure without rolling.
        QVUserAccount::sharedUserAccount().setIsSevenDayYieldAnimated(true);
        auto cell = makeCell();
        cell->setSevenDayYield(c.yield);
        EXPECT_EQ(digits(*cell), "0.00%") << "the roll shows the digits";
        startRoll();
        int tick = 0;
        for (const auto& [until, shown] : c.shownAfterTick) {
            // Advances one tick at a time from where the previous check stopped. Going from the
            // check at tick 1 to the one at tick 9 takes eight steps.
            for (; tick < until; ++tick) advance(kTick);
            EXPECT_EQ(digits(*cell), shown) << "after tick " << until;
        }
        EXPECT_EQ(cell->count, c.lastTick);
        EXPECT_EQ(cell->countTimeTimer(), nullptr) << "the roll ends after its last tick";
        EXPECT_FALSE(QVUserAccount::sharedUserAccount().isSevenDayYieldAnimated());
        // Another second of clock time shows that the timer is really gone, and that neither the
        // count nor the digits move after the last tick.
        advance(1);
        EXPECT_EQ(cell->count, c.lastTick);
        EXPECT_EQ(digits(*cell), c.yield);
    }
}

TEST_F(QVHomeRollingYieldTest, AfterTheRollNewFiguresShowAtOnceAndTheRollNeverRestarts) {
    QVUserAccount::sharedUserAccount().setIsSevenDayYieldAnimated(true);
    auto cell = makeCell();
    cell->setSevenDayYield("4.56%");
    // A figure that arrives before the roll replaces the waiting one without touching the labels.
    // The roll then ends on 3.21%, not on the figure set first.
    cell->setSevenDayYield("3.21%");
    EXPECT_EQ(digits(*cell), "0.00%") << "while the roll is to come it will show the figure";
    startRoll();
    // The largest digit of 3.21% is 3, so the roll needs 13 ticks, and two seconds are enough for
    // them.
    advance(2);
    EXPECT_EQ(digits(*cell), "3.21%");

    cell->setSevenDayYield("5.67%");
    EXPECT_EQ(digits(*cell), "5.67%");
    // The marker makes a rewrite visible. Setting equal text again would otherwise look the same
    // as leaving the label alone.
    cell->sevenDayYieldLabelList[0]->setText("x");
    cell->setSevenDayYield("5.67%");
    EXPECT_EQ(cell->sevenDayYieldLabelList[0]->text(), "x") << "the same figure is not rewritten";

    startRoll();
    // The count is taken after the second notification and compared after two seconds, so a timer
    // started by that notification would be noticed.
    const long ticks = cell->count;
    advance(2);
    EXPECT_EQ(cell->count, ticks) << "a cell rolls once";

    // A later cell of the same run shows its figure without a roll.
    auto later = makeCell();
    later->setSevenDayYield("2.34%");
    EXPECT_EQ(digits(*later), "2.34%");
}

TEST_F(QVHomeRollingYieldTest, AnotherFormShowsDashes) {
    // The accepted form is one digit, a point, two digits and a percent sign. These fail by an
    // extra leading digit, a missing decimal, no text at all, and a comma for the point. The last
    // has the right length, so a check of length alone would let it through.
    for (const char* yield : {"10.25%", "4.5%", "", "4,56%"}) {
        SCOPED_TRACE(yield);
        auto cell = makeCell();
        cell->setSevenDayYield(yield);
        EXPECT_TRUE(cell->sevenDayYieldView->isHidden());
        EXPECT_FALSE(cell->sevenDayYieldLabel->isHidden());
        EXPECT_EQ(cell->sevenDayYieldLabel->text(), "--");
        // The digits and the dashes exclude each other. A good figure set on the same cell must
        // switch both views back, or one cell could show both or neither.
        cell->setSevenDayYield("4.56%");
        EXPECT_FALSE(cell->sevenDayYieldView->isHidden());
        EXPECT_TRUE(cell->sevenDayYieldLabel->isHidden());
    }
}

TEST_F(QVHomeRollingYieldTest, TheLoggedInYieldIsOneStyledText) {
    Screen::mainScreen().setSizeClass(2);
    auto cell = View::make<QVHomeSevenDayYieldCell>();
    cell->setSevenDayYield("4.56%");
    const auto styled = cell->sevenDayYieldLabel->attributedText();
    EXPECT_EQ(styled.string(), "4.56%");
    // The font factor on class 2 is the height ratio less 0.04, so about 0.8116. The figure is
    // then drawn at 65 * f, about 52.75 points, and the percent sign at index 4 at 30 * f, about
    // 24.35.
    const double f = 568.0 / 667 - 0.04;
    ASSERT_TRUE(styled.attributesAt(0).font);
    EXPECT_NEAR(styled.attributesAt(0).font->pointSize, 65 * f, 1e-9);
    ASSERT_TRUE(styled.attributesAt(4).font);
    EXPECT_NEAR(styled.attributesAt(4).font->pointSize, 30 * f, 1e-9);
    cell->setSevenDayYield("--");
    EXPECT_EQ(cell->sevenDayYieldLabel->text(), "--");
}

// ---- Scroll hint

TEST_F(QVHomeFeedCellsTest, TheScrollHintAlternatesItsArrowsEveryThreeTenths) {
    const auto first = platform::media::Image::named("home_up_arrow01");
    const auto second = platform::media::Image::named("home_up_arrow02");
    // Both pictures must exist. If they were missing, the null images would compare equal to an
    // empty image view and the checks below would prove nothing.
    ASSERT_TRUE(first && second);
    auto cell = View::make<QVHomeScrollTipCell>();
    EXPECT_EQ(cell->upArrowImageView->image(), nullptr);
    // The view is empty until the first interval has passed, and the second arrow is the first to
    // appear.
    const platform::media::ImagePtr expected[] = {second, first, second, first};
    for (const auto& picture : expected) {
        advance(QVHomeScrollTipCell::kFrameInterval);
        EXPECT_EQ(cell->upArrowImageView->image(), picture);
    }
    // The cell is dropped while its timer is still running. The weak pointer shows that the timer
    // holds no strong reference, and the last advance lets a pending tick come due with the cell
    // already gone.
    std::weak_ptr<QVHomeScrollTipCell> gone = cell;
    cell.reset();
    EXPECT_TRUE(gone.expired()) << "the running hint does not keep its cell";
    advance(1);
}

// ---- Security tiles

TEST_F(QVHomeFeedCellsTest, OnlyTilesTheReplyFillsAreShown) {
    // Covers an empty, a partly filled and a full reply. With 2 entries, tiles 0 and 1 show and
    // tiles 2 to 5 are hidden.
    for (std::size_t entries : {0u, 2u, 6u}) {
        SCOPED_TRACE(std::to_string(entries) + " entries");
        auto cell = View::make<QVHomeSecurityCell>(platform::ui::TableViewCellStyle::Default,
                                                   "QVHomeSecurityCell");
        auto item = std::make_shared<QVHomeSecurityItem>();
        for (std::size_t i = 0; i < entries; ++i) {
            auto info = std::make_shared<QVHomeSecurityInfo>();
            info->linkH5Url = "https://m.qvwealth.test/security" + std::to_string(i);
            item->securityInfoList.push_back(info);
        }
        cell->setSecurityItem(item);
        // ASSERT, because the loop below indexes the lists up to 5.
        ASSERT_EQ(cell->securityButtonList.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            // A tile without an entry does nothing when tapped: no blank plate stands there.
            EXPECT_EQ(cell->securityButtonList[i]->isHidden(), i >= entries) << i;
            EXPECT_EQ(cell->securityImageViewList[i]->isHidden(), i >= entries) << i;
        }
    }
}

// ---- Trade panel

class QVHomeTradePanelTest : public QVHomeFeedCellsTest {
  protected:
    std::shared_ptr<QVHomeTradeViewController> makePanel() {
        auto panel = platform::ui::ViewController::make<QVHomeTradeViewController>();
        // Asking for the view makes the panel build it, so its buttons and constraints are there
        // before a test uses them.
        panel->view();
        // The blocks write to the fixture's list, which outlives the panel because each test holds
        // its panel in a local variable.
        panel->homeBuyBlock = [this](bool immediately) {
            taps.push_back(immediately ? "buy now" : "buy");
        };
        panel->homeWithdrawBlock = [this] { taps.push_back("withdraw"); };
        return panel;
    }
    // The payload's type matters as well as its value: the test below sends an unsigned 64-bit
    // number, a string and an empty object.
    void quickAction(std::any object) {
        platform::NotificationCenter::defaultCenter().postNotificationName("3dtouchType",
                                                                           std::move(object));
    }
    std::vector<std::string> taps;
};

TEST_F(QVHomeTradePanelTest, QuickActionsFireTheButtonsAsTaps) {
    auto panel = makePanel();
    panel->buyButton->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    panel->immediatelyBuyButton->sendActionsForControlEvents(
        platform::ui::ControlEventTouchUpInside);
    panel->withdrawButton->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    // Of these five actions, 1 acts as the buy button and 2 as the withdraw button. The number 3,
    // the text "1" and the empty object are ignored, so with the three direct taps the list ends
    // at five entries.
    quickAction(std::uint64_t{1});
    quickAction(std::uint64_t{2});
    quickAction(std::uint64_t{3});
    quickAction(std::string("1"));
    quickAction({});
    EXPECT_EQ(taps, (std::vector<std::string>{"buy", "buy now", "withdraw", "buy", "withdraw"}));

    panel->homeBuyBlock = nullptr;
    panel->homeWithdrawBlock = nullptr;
    quickAction(std::uint64_t{1});
    panel->withdrawButton->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps.size(), 5u) << "a button without its block does nothing";

    // The panel listens for the notification but must not be kept alive by it. The action posted
    // after its release must find no listener that still uses the panel.
    std::weak_ptr<QVHomeTradeViewController> gone = panel;
    panel.reset();
    EXPECT_TRUE(gone.expired());
    quickAction(std::uint64_t{1});
}

TEST_F(QVHomeTradePanelTest, AwardPictureAndBottomLine) {
    auto panel = makePanel();
    EXPECT_TRUE(panel->experienceGlodImageView->isHidden());
    // Nothing is expected to answer at this address, so what can be checked is the placeholder
    // that stands in right after the call.
    panel->setAwardImageUrl("http://127.0.0.1:1/award.png");
    EXPECT_FALSE(panel->experienceGlodImageView->isHidden());
    EXPECT_EQ(panel->experienceGlodImageView->image(),
              platform::media::Image::named("home_sendmoney_placeholder"));
    panel->setAwardImageUrl("");
    EXPECT_TRUE(panel->experienceGlodImageView->isHidden());

    panel->setDemandBottomDescription("资金由银行存管");
    // Empty input is treated differently by the two setters: an empty address hides the award
    // picture, while an empty description leaves the previous text in place.
    panel->setDemandBottomDescription("");
    EXPECT_EQ(panel->bottomDescriptionLabel->text(), "资金由银行存管");
}

TEST_F(QVHomeTradePanelTest, LayoutConstantsByScreenClass) {
    struct Case {
        int sizeClass;
        double award, distance, bottomLine;
    };
    const Case cases[] = {
        {1, -16, 4, 0}, {2, -16, 8, 6.5}, {3, -21, 13, 13}, {4, -24, 16, 13}, {5, -23, 18, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        // The class is set before the panel is made, and each case builds a new panel, so its
        // constraints are worked out for that class. One distance value serves two constraints,
        // and the button styles are the same on all five classes.
        Screen::mainScreen().setSizeClass(c.sizeClass);
        auto panel = makePanel();
        EXPECT_EQ(panel->experienceGlodImageViewLayoutConstraint->constant(), c.award);
        EXPECT_EQ(panel->yDistBetweenImmediatelyBuyButtonAndDescriptionImageView->constant(),
                  c.distance);
        EXPECT_EQ(panel->topContainerViewLayoutConstraint->constant(), c.distance);
        EXPECT_EQ(panel->bottomDescriptionLabelTopMarginConstraint->constant(), c.bottomLine);
        EXPECT_EQ(panel->buyButton->commonButtonStyle(), 1);
        EXPECT_EQ(panel->withdrawButton->commonButtonStyle(), 2);
    }
}

}  // namespace
