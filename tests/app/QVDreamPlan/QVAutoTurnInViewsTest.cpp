// The turn-in's views on their own: the pay-way sheet's row heights, picks and closing, the
// pay-way row's title split and greyed state, the next turn-in card's highlighted pieces and
// restriction notice, and the records card's empty view.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVDreamPlanTurnInWayViewController.h"
#include "QVDreamPlan/View/QVAutoTurnInCells.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using platform::ui::IndexPath;
using platform::ui::TableViewCellStyle;
using platform::ui::View;
using platform::ui::ViewController;

// Drives the turn-in's views directly, with records built by hand instead of replies from a
// server. This helper makes the pay ways that go into the sheet and the way row; a title may carry
// \"##\" between bank name and card tail, and the reason is the subtitle. The sheet tests go
// through the fixture, which shows the sheet in a host and collects its picks. The cell tests set
// records on one cell several times, so they also check that an earlier record leaves nothing
// behind. Time moves only when a test advances the run loop.
std::shared_ptr<QVAutoTurnInPaymentInfo> turnInWay(std::uint64_t type, const std::string& title,
                                                   std::uint64_t available,
                                                   const std::string& reason = "") {
    auto way = std::make_shared<QVAutoTurnInPaymentInfo>();
    way->paymentType = type;
    way->paymentTitle = title;
    way->paymentAvailable = available;
    way->paymentSubTitle = reason;
    return way;
}

// The sheet's block captures the fixture and writes to picks_, so a test that opens several sheets
// collects their picks in one list and clears it where it needs a fresh start.
class QVAutoTurnInViewsTest : public ::testing::Test {
  protected:
    // The ways and the block are set before the sheet is shown. Nothing here presents it through a
    // window, so viewDidAppear is called by hand, and the clock then runs one second to let the
    // slide-in end before a test touches the sheet.
    std::shared_ptr<QVDreamPlanTurnInWayViewController> sheet(
        std::vector<std::shared_ptr<QVAutoTurnInPaymentInfo>> ways) {
        auto s = ViewController::make<QVDreamPlanTurnInWayViewController>();
        s->setTurnInWayList(std::move(ways));
        s->setChooseRowBlock([this](long row, const std::string& title) {
            // Row and title are joined in one string, so a single comparison checks the row, the
            // title and the number of picks.
            picks_.push_back(std::to_string(row) + ":" + title);
        });
        s->showInViewController(host_);
        s->viewDidAppear(false);
        platform::RunLoop::main().advance(1);
        return s;
    }
    qvtest::QVTestEnvironment env_;
    std::shared_ptr<ViewController> host_ = ViewController::make<ViewController>();
    std::vector<std::string> picks_;
};

// The height is a head of 50 plus one row height for each way, and one unavailable way makes the
// rows taller: two available ways give 50 + 2 * 72 = 194, and one of them unavailable gives 50 + 2
// * 77 = 204.
TEST_F(QVAutoTurnInViewsTest, SheetRowsAreTallerWhenAWayIsUnavailable) {
    auto all = sheet({turnInWay(1, "余额", 1), turnInWay(2, "招商银行##尾号1234", 1)});
    EXPECT_TRUE(all->isAvailable());
    EXPECT_EQ(all->tableViewHeight(), 50 + 2 * 72);
    EXPECT_EQ(all->tableView()->frame().size.height, all->tableViewHeight());

    auto one = sheet({turnInWay(1, "余额", 1), turnInWay(2, "招商银行##尾号1234", 2, "超出限额")});
    EXPECT_FALSE(one->isAvailable());
    EXPECT_EQ(one->tableViewHeight(), 50 + 2 * 77);
    // Row 0 is the head, so way n of the list sits in row n + 1 and row 2 is the second way.
    EXPECT_EQ(one->tableView_heightForRowAtIndexPath(*one->tableView(), IndexPath{0, 2}), 77);

    auto none = sheet({});
    EXPECT_FALSE(none->isAvailable()) << "an empty list counts as not available";
    EXPECT_EQ(none->tableViewHeight(), 50);
}

// A pick counts only on an available way, and only the first one counts. The sheet stays in its
// host after a tap that doesn't count and leaves it when the slide-out ends.
TEST_F(QVAutoTurnInViewsTest, SheetPicksAnAvailableWayOnceAndCloses) {
    auto s = sheet({turnInWay(1, "余额", 1), turnInWay(2, "招商银行##尾号1234", 2, "超出限额")});
    auto table = s->tableView();
    s->tableView_didSelectRowAtIndexPath(*table, IndexPath{0, 0});
    s->tableView_didSelectRowAtIndexPath(*table, IndexPath{0, 2});
    EXPECT_TRUE(picks_.empty()) << "the head row and an unavailable way do not count";
    EXPECT_EQ(s->parentViewController(), host_);

    s = sheet({turnInWay(1, "余额", 1), turnInWay(2, "招商银行##尾号1234", 1)});
    s->tableView_didSelectRowAtIndexPath(*s->tableView(), IndexPath{0, 2});
    // Tapped before the clock moves, so the sheet is still in its host and sliding out; without a
    // guard this second tap would add \"1:余额\" to the picks.
    s->tableView_didSelectRowAtIndexPath(*s->tableView(), IndexPath{0, 1});
    // The row handed back is the table's row with the head counted, so the second way gives 2, not
    // 1. The title is cut at \"##\", which drops the card tail.
    EXPECT_EQ(picks_, (std::vector<std::string>{"2:招商银行"})) << "only the bank, once";
    // Reads 0 before the clock is advanced, whereas the sheet leaves its parent only after the
    // slide's duration.
    EXPECT_EQ(s->backgroundButton()->alpha(), 0);
    platform::RunLoop::main().advance(QVDreamPlanTurnInWayViewController::kSlideDuration + 0.1);
    EXPECT_EQ(s->parentViewController(), nullptr);

    // The dimmed background closes without a pick.
    picks_.clear();
    s = sheet({turnInWay(1, "余额", 1)});
    s->hideActionSheetView(nullptr);
    platform::RunLoop::main().advance(1);
    EXPECT_TRUE(picks_.empty());
    EXPECT_EQ(s->parentViewController(), nullptr);
}

// The same cell takes an unavailable bank way and then an available balance, as a reused row
// would. The second record must clear the card tail and the reason and bring back touch and arrow.
TEST_F(QVAutoTurnInViewsTest, WayRowSplitsTheTitleAndGreysAnUnavailableWay) {
    auto cell = View::make<QVTurnInWayCell>(TableViewCellStyle::Default,
                                            std::string(QVTurnInWayCell::kIdentifier));
    cell->setPaymentInfo(turnInWay(2, "招商银行##尾号1234", 2, "超出单笔限额"));
    EXPECT_EQ(cell->paymentTitleLabel()->text(), "招商银行");
    EXPECT_EQ(cell->bankcardNumLabel()->text(), "尾号1234");
    EXPECT_EQ(cell->paymentSubTitleLabel()->text(), "超出单笔限额");
    EXPECT_FALSE(cell->isUserInteractionEnabled());
    EXPECT_TRUE(cell->arrowImageView()->isHidden());
    EXPECT_EQ(cell->paymentTitleLabel()->textColor(), QVColor::colorWithValue(0xFFC7C7C7));

    // This title has no \"##\", so the whole text is the title and the card tail is empty.
    cell->setPaymentInfo(turnInWay(1, "余额", 1));
    EXPECT_EQ(cell->paymentTitleLabel()->text(), "余额");
    EXPECT_EQ(cell->bankcardNumLabel()->text(), "");
    EXPECT_EQ(cell->paymentSubTitleLabel()->text(), "");
    EXPECT_TRUE(cell->isUserInteractionEnabled());
    EXPECT_FALSE(cell->arrowImageView()->isHidden());
}

// The marks \"##\" are stripped from the shown text in every case, but only a text with two of
// them gets attributed text; none or three leave it plain.
TEST_F(QVAutoTurnInViewsTest, NextTurnInCardColoursItsPiecesAndShowsTheNotice) {
    auto cell = View::make<QVManageTurnInDetailCell>(
        TableViewCellStyle::Default, std::string(QVManageTurnInDetailCell::kIdentifier));
    struct Case {
        std::string tips;
        std::string shown;
        bool styled;
    };
    const Case cases[] = {
        {"12月15日将转入500.00元", "12月15日将转入500.00元", false},
        {"12月15日将转入##500.00##元", "12月15日将转入500.00元", true},
        {"从##余额##每月转入", "从余额每月转入", true},
        {"##a##b##c", "abc", false},  // three pieces: no colours
    };
    // One cell goes through the cases in order, so the last, plain one follows a styled one and
    // shows that the old styling is dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tips);
        auto info = std::make_shared<QVAutoTurnInNextTurnInInfo>();
        info->descriptionTips = c.tips;
        cell->setNextTurnInInfo(info);
        EXPECT_EQ(cell->descriptionLabel()->text(), c.shown);
        EXPECT_EQ(cell->descriptionLabel()->hasAttributedText(), c.styled);
    }

    auto notice = std::make_shared<QVDreamPlanForRestrictionItem>();
    // Status 1 alone brings up the icon; the message is left empty here, and the label then shows
    // an empty text.
    notice->restrictionStatus = 1;
    cell->setRestrictionInfo(notice);
    EXPECT_FALSE(cell->iconTipsImageView()->isHidden()) << "the icon even without a text";
    EXPECT_EQ(cell->tipsLabel()->text(), "");
    notice->restrictionStatus = 2;
    // Status 2 hides icon and label. The notice is the same object with a changed status, so it is
    // handed to the cell again to make it take the change.
    cell->setRestrictionInfo(notice);
    EXPECT_TRUE(cell->iconTipsImageView()->isHidden());
    EXPECT_TRUE(cell->tipsLabel()->isHidden());
    EXPECT_EQ(cell->riLiImageViewTopConstraint(), 28);

    auto records = View::make<QVManageAutoTurnInListCell>(
        TableViewCellStyle::Default, std::string(QVManageAutoTurnInListCell::kIdentifier));
    auto info = std::make_shared<QVAutoTurnInRecordInfo>();
    // A record without rows shows the empty view rather than a bare table.
    records->setRecordInfo(info);
    EXPECT_FALSE(records->noRecordView()->isHidden());
    auto row = std::make_shared<QVAutoTurnInRecordListInfo>();
    row->amount = "500.00";
    info->recordList.push_back(row);
    // Set again after the row was added to the same record: the empty view goes and the table
    // reports one row, in step with the list.
    records->setRecordInfo(info);
    EXPECT_TRUE(records->noRecordView()->isHidden());
    EXPECT_EQ(records->tableView_numberOfRowsInSection(*records->tableView(), 0), 1);
}

}  // namespace
