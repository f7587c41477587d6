// The pay-way sheet: what each caller hears (the chosen pay way, 0 on close), greyed rows
// that take no taps, the rows' looks and heights, the one-time bank-card badge default,
// and the slide-out on the manual clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVAddRate/Controller/QVAddRateTurnInWayViewController.h"
#include "QVAddRate/View/QVAddRateTurnInWayCells.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::ViewController;

// Opens the pay-way sheet inside a container controller and follows a tap from a row's button to
// the block the caller installed, which records the reported number in a shared list. Rows are
// built as plain items, a head item first and pay ways after it, and the sheet turns the pay ways
// into the cells that the tests read and tap. Layout must have settled before a tap can land, so
// opening does both. Closing is run on a hand-advanced clock, and the head cell is also tested
// alone, without a sheet.
std::shared_ptr<QVAddRateTurnInWayItem> ardataWay(std::uint64_t style, std::uint64_t status,
                                                  std::string title, std::string description = "",
                                                  std::uint64_t from = KQVTurnInWayFromAddRate,
                                                  std::int64_t line = 1, std::int64_t showNew = 0) {
    auto item = std::make_shared<QVAddRateTurnInWayItem>();
    item->paymentStyle = style;
    item->paymentStatus = status;
    // One string carries two labels, parted by "##": "余额##100元" shows 余额 as the title and 100元 as
    // the subtitle.
    item->paymentTitle = std::move(title);
    item->paymentDescription = std::move(description);
    item->fromeStyle = from;
    item->lineShowType = line;
    item->showNewIcon = showNew;
    return item;
}

class QVAddRateTurnInWaySheetTest : public QVPaymentTest {
  protected:
    void SetUp() override {
        QVPaymentTest::SetUp();
        // Choosing a bank card stores this flag in the shared defaults, where it would outlive the
        // test. Removing it first lets the badge test start from "never clicked" whatever ran
        // before.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            KQVAddRateBankCardClickedKey);
        container_ = push(ViewController::make<QVBaseViewController>());
    }

    // Opens the sheet over the container as a caller does.
    std::shared_ptr<QVAddRateTurnInWayViewController> open(std::vector<QVAddRateTurnInWayRow> rows,
                                                           bool sevenDays = false) {
        auto sheet = ViewController::make<QVAddRateTurnInWayViewController>();
        // The rows are handed over before the first call to view(), so they are already there when
        // the view is first asked for.
        sheet->setTurnInWayList(std::make_shared<QVAddRateTurnInWayRowList>(std::move(rows)));
        sheet->view()->setFrame(container_->view()->frame());
        auto record = [this](std::uint64_t style) { heard_.push_back(style); };
        // Exactly one of the two blocks is set, so a choice reported through the wrong one leaves
        // the list empty and fails the test.
        if (sevenDays)
            sheet->setPurchaseTurnInBlock(record);
        else
            sheet->setTurnInBlock(record);
        // Follows the containment order for a child controller: it joins the parent, its view is
        // added between the begin and end of the appearance transition, and it is then told that
        // it has moved.
        container_->addChildViewController(sheet);
        sheet->beginAppearanceTransition(true, false);
        container_->view()->addSubview(sheet->view());
        sheet->didMoveToParentViewController(container_.get());
        sheet->endAppearanceTransition();
        // Lets pending work finish and lays the window out, so that the rows have their final
        // frames before a test taps or measures them.
        settle();
        window_->layoutIfNeeded();
        return sheet;
    }
    // The announcement does more than supply text: the seven-days constant passed here switches
    // the head row to its other form. The amount is fixed at 1000.
    static std::shared_ptr<QVAddRateTurnInWayTopItem> head(const std::string& announcement) {
        auto top = std::make_shared<QVAddRateTurnInWayTopItem>();
        top->announcement = announcement;
        top->selectedMoneyString = "1000";
        return top;
    }

    std::shared_ptr<QVBaseViewController> container_;
    std::vector<std::uint64_t> heard_;
};

TEST_F(QVAddRateTurnInWaySheetTest, ChoiceAndCloseReportToTheCaller) {
    auto sheet = open({head("加入1000元"), ardataWay(1, 1, "活期宝余额##可用2000元"),
                       ardataWay(2, 0, "招商银行(5678)##单笔限额5万", "银行维护中")});
    // The head row is not counted among these cells, so index 0 is the first pay way.
    ASSERT_EQ(sheet->cellArray().size(), 2u);
    const auto balance = sheet->cellArray()[0];
    const auto card = sheet->cellArray()[1];

    // The greyed row takes no taps, from the finger or from its button's block.
    EXPECT_FALSE(card->nextButton->isEnabled());
    EXPECT_TRUE(card->nextImageView->isHidden());
    driver().tap(card->nextButton);
    // Calls the sheet's handler directly, past the disabled button, to prove that the sheet itself
    // also refuses a row whose status is 0.
    sheet->turnInWayCellClick(card->addRateTurnInWayItem());
    EXPECT_TRUE(heard_.empty());

    EXPECT_FALSE(driver().tap(balance->nextButton));
    EXPECT_EQ(heard_, (std::vector<std::uint64_t>{KQVTurnInWayBalance}));

    EXPECT_FALSE(driver().tapAt(platform::ui::Point{20, 150}));
    tap("turnInWayClose");
    // The choice gives 1, then the tap beside the rows and the close button give 0 each. All three
    // come from the same open sheet, so making a choice does not by itself take it away.
    EXPECT_EQ(heard_, (std::vector<std::uint64_t>{1, 0, 0}));
}

TEST_F(QVAddRateTurnInWaySheetTest, RowsShowTitlesWarningsAndHeights) {
    auto sheet = open({head("加入1000元"),
                       ardataWay(1, 1, "活期宝余额##可用##多余", "", KQVTurnInWayFromAddRate, 2),
                       ardataWay(2, 0, "只有标题", "当日限额已满，请明日再试")});
    const auto balance = sheet->cellArray()[0];
    const auto card = sheet->cellArray()[1];
    EXPECT_EQ(balance->titleLabel->text(), "活期宝余额");
    // The title had three parts, and the third, 多余, is dropped.
    EXPECT_EQ(balance->subTitleLabel->text(), "可用");
    EXPECT_TRUE(balance->lineImageView->isHidden());  // line type 2
    EXPECT_TRUE(balance->warningLabel->isHidden());
    EXPECT_EQ(card->titleLabel->text(), "");  // no "##": labels left as made
    EXPECT_FALSE(card->warningLabel->isHidden());
    EXPECT_EQ(card->warningLabel->text(), "当日限额已满，请明日再试");
    EXPECT_DOUBLE_EQ(card->titleImageView->alpha(), 0.3);
    // The title moves up by 10 to make room for the warning text beneath it.
    EXPECT_EQ(card->titleLabelCenterYConstraint, -10);
    const double cardHeight =
        QVAddRateTurnInWayCell::cellHeightWithWarningLabelHeight("当日限额已满，请明日再试");
    EXPECT_GT(cardHeight, 70);
    // The table is the sum of its rows: the head cell's height, 80 for the row without a warning,
    // and for the greyed row the height worked out from its warning text.
    EXPECT_DOUBLE_EQ(sheet->tableViewHeight(), QVAddRateTopCell::cellHeight() + 80 + cardHeight);

    // A seven-days head row is 140 high whatever the head cell says.
    heard_.clear();
    auto seven = open({head(KQVTurnInWaySevenDaysAnnouncement),
                       ardataWay(1, 1, "余额##100元", "", KQVTurnInWayFromSevenDays)},
                      true);
    EXPECT_DOUBLE_EQ(seven->tableViewHeight(), 140 + 80);
    // This sheet was opened with the purchase block alone, so the 1 heard here must have come
    // through it.
    driver().tap(seven->cellArray()[0]->nextButton);
    EXPECT_EQ(heard_, (std::vector<std::uint64_t>{1}));
}

TEST_F(QVAddRateTurnInWaySheetTest, BankCardChoiceHidesTheNewBadgeFromThenOn) {
    // True when the first pay-way row shows its badge; the tests put the bank card there.
    auto badge = [](const std::shared_ptr<QVAddRateTurnInWayViewController>& sheet) {
        return !sheet->cellArray()[0]->bankCardNewImageView->isHidden();
    };
    auto first =
        open({head("a"), ardataWay(2, 1, "银行卡##快捷", "", KQVTurnInWayFromAddRate, 1, 1)});
    EXPECT_TRUE(badge(first));
    // The tap stores the clicked flag, which is what the next sheet reads.
    driver().tap(first->cellArray()[0]->nextButton);
    EXPECT_TRUE(
        platform::UserDefaults::standardUserDefaults().boolForKey(KQVAddRateBankCardClickedKey));
    // A new sheet with an identical row that still asks for the badge, so its absence can only
    // come from the stored flag.
    auto later =
        open({head("a"), ardataWay(2, 1, "银行卡##快捷", "", KQVTurnInWayFromAddRate, 1, 1)});
    EXPECT_FALSE(badge(later));
    // Seven-days rows keep their badge.
    auto seven = open({head(KQVTurnInWaySevenDaysAnnouncement),
                       ardataWay(2, 1, "银行卡##快捷", "", KQVTurnInWayFromSevenDays, 0, 1)},
                      true);
    // The flag from the first tap is still set at this point, which shows that seven-days rows
    // ignore it.
    EXPECT_TRUE(badge(seven));
}

TEST_F(QVAddRateTurnInWaySheetTest, HidingSlidesOutThenRunsTheBlockAndLeaves) {
    auto sheet = open({head("a"), ardataWay(1, 1, "余额##100元")});
    const double shownY = sheet->actionSheetView->frame().origin.y;
    EXPECT_LT(shownY, sheet->view()->bounds().size.height);
    bool ran = false;
    sheet->hideTurnInWayViewController([&] { ran = true; });
    // The background is already at zero before the clock has moved, while the panel still has its
    // slide to run.
    EXPECT_DOUBLE_EQ(sheet->backgroundButton->alpha(), 0);
    // After 0.2 seconds the slide is still under way, and by 0.4 it has ended. The block and the
    // removal wait for that end, so the sheet keeps its parent until then.
    platform::RunLoop::main().advance(0.2);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(sheet->parentViewController());
    platform::RunLoop::main().advance(0.2);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(sheet->parentViewController());
    EXPECT_FALSE(sheet->view()->superview());
    // The panel's top edge has reached or passed the bottom of the view, so it is fully out of
    // sight and not just detached.
    EXPECT_GE(sheet->actionSheetView->frame().origin.y, sheet->view()->bounds().size.height);
}

// The head row: an empty announcement or amount keeps what was shown; the amount is grouped
// with two decimals; the seven-days sheet has no announcement line, its own title and the
// amount raised.
TEST_F(QVAddRateTurnInWaySheetTest, TheHeadRowKeepsEarlierTextsAndDrawsTheSevenDaysSheet) {
    auto cell = platform::ui::View::make<QVAddRateTopCell>(
        platform::ui::TableViewCellStyle::Default, QVAddRateTopCell::kIdentifier);
    // A local builder, because the fixture's own fixes the amount at 1000 and this test needs
    // other amounts and an empty one.
    auto item = [](std::string announcement, std::string money) {
        auto top = std::make_shared<QVAddRateTurnInWayTopItem>();
        top->announcement = std::move(announcement);
        top->selectedMoneyString = std::move(money);
        return top;
    };
    cell->setTopItem(item("加入加息计划", "12345.6"));
    EXPECT_EQ(cell->moneyLabel->text(), "12,345.60");
    EXPECT_EQ(cell->announcementLabel->text(), "加入加息计划");

    // Fills the same cell again, as happens with a reused row: the empty strings must neither
    // blank the labels nor hide the announcement.
    cell->setTopItem(item("", ""));
    EXPECT_EQ(cell->moneyLabel->text(), "12,345.60");
    EXPECT_EQ(cell->announcementLabel->text(), "加入加息计划");
    EXPECT_FALSE(cell->announcementLabel->isHidden());
    EXPECT_EQ(cell->selectedMoneyLabelConstraint, 0);

    // The announcement is not empty here, yet its label is hidden: this value selects the
    // seven-days form, and the amount moves from offset 0 to -10.
    cell->setTopItem(item(KQVTurnInWaySevenDaysAnnouncement, "2000"));
    EXPECT_EQ(cell->moneyLabel->text(), "2,000.00");
    EXPECT_TRUE(cell->announcementLabel->isHidden());
    EXPECT_EQ(cell->titleLabel->text(), "加入7天计划");
    EXPECT_EQ(cell->selectedMoneyLabelConstraint, -10);
}

}  // namespace
