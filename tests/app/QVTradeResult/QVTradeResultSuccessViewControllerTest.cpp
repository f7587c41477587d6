// The success page: its rows per trade type, the rows it asks the server for, the done
// button's way back through a table of navigation stacks, the remark offer, and goldens.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVSourcePaths.h"
#include "QVTradeResult/Controller/QVTradeResultRemarkViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVTradeResult/View/QVTradeResultCells.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "server/Ledger.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;
using Kind = QVTradeResultRowKind;

// Opens trade success pages on a navigation stack and checks which rows they show, how tall the
// rows are, what some cells draw and where the done button leads. Free helpers build description
// rows; the fixture makes a page of a given type, and a second call pushes it and lays out its
// table. A test sets rows, offers or an order number between those two calls, so the page has them
// when it appears. Loops over cases pop to the root and settle at the end of a pass, so the next
// page starts from the same stack.
std::shared_ptr<QVAddRateHandleResultItem> resultRow(std::string title, std::string subTitle,
                                                     std::int64_t iconType = 1) {
    auto row = std::make_shared<QVAddRateHandleResultItem>();
    row->title = std::move(title);
    row->subTitle = std::move(subTitle);
    row->iconType = iconType;
    return row;
}

// Builds new items on each call, so a test can change a row without affecting another page. Cell
// types are set only once the list is complete. The second row carries a "#" in its detail and
// icon type 2, which the drawing test relies on.
QVAddRateHandleResultItemList twoRows() {
    QVAddRateHandleResultItemList rows{resultRow("买入成功", "100.00元"),
                                       resultRow("开始计息", "明日#到账", 2)};
    QVSetResultItemCellTypes(rows);
    return rows;
}

// Creation and showing are kept apart on purpose: whatever a page is to display must be set
// between page() and show().
class QVTradeResultSuccessTest : public QVPaymentTest {
  protected:
    // Sets nothing but the type and does not push, so the caller can still hand in rows, offers or
    // an order number.
    std::shared_ptr<QVTradeResultSuccessViewController> page(QVTradeResultType type) {
        auto result = ViewController::make<QVTradeResultSuccessViewController>();
        result->setTradeResultType(type);
        return result;
    }
    // Lays the table out at once, so handed-in rows and their cells can be read as soon as this
    // returns. A page that asks the server for its rows still has none at this point; the caller
    // has to wait for them.
    std::shared_ptr<QVTradeResultSuccessViewController> show(
        std::shared_ptr<QVTradeResultSuccessViewController> result) {
        push(result);
        result->tableView()->layoutIfNeeded();
        return result;
    }
    // Asks the page's own height method rather than measuring a cell, so the answer does not
    // depend on the row being on screen. The row counts from 0 in section 0.
    static double rowHeight(QVTradeResultSuccessViewController& result, long row) {
        return result.tableView_heightForRowAtIndexPath(
            *result.tableView(), platform::ui::IndexPath::indexPathForRow(row, 0));
    }
};

// Which rows the handed-in layouts show, by type and by the purchase's offers.
TEST_F(QVTradeResultSuccessTest, HandedInRowsFollowTypeAndOffers) {
    // The share and seven-days offers are separate inputs, because either of them can bring up the
    // same ShareButton row.
    struct Case {
        const char* name;
        QVTradeResultType type;
        std::uint64_t showShare;
        std::int64_t btnStatus;
        std::vector<Kind> tail;  // after the two description rows
        const char* title;
    };
    // A purchase has a BuySuccess row before the done button; the other types here have none and
    // end in Operation. A share offer puts ShareButton between DoneButton and Follow, while a
    // seven-days button status of 1 adds ShareButton and drops Follow.
    const std::vector<Case> cases{
        {"buy",
         QVTradeResultTypeBuy,
         0,
         0,
         {Kind::Spacer, Kind::BuySuccess, Kind::DoneButton, Kind::Follow},
         KQVTradeDetail},
        {"buy with share",
         QVTradeResultTypeBuy,
         1,
         0,
         {Kind::Spacer, Kind::BuySuccess, Kind::DoneButton, Kind::ShareButton, Kind::Follow},
         KQVTradeDetail},
        {"buy with seven days",
         QVTradeResultTypeBuy,
         0,
         1,
         {Kind::Spacer, Kind::BuySuccess, Kind::DoneButton, Kind::ShareButton},
         KQVTradeDetail},
        {"withdrawal",
         QVTradeResultTypeWithdrawal,
         0,
         0,
         {Kind::Spacer, Kind::DoneButton, Kind::Operation},
         KQVTradeDetail},
        {"reserved repayment",
         QVTradeResultTypeRepaymentReserved,
         0,
         0,
         {Kind::Spacer, Kind::DoneButton, Kind::Operation},
         KQVCreditCardPaymentResultTitle},
        {"repayment now",
         QVTradeResultTypeRepaymentNow,
         0,
         0,
         {Kind::Spacer, Kind::DoneButton, Kind::Operation},
         KQVTradeDetail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = page(c.type);
        // Rows and both offers go in before show(), which is where the table is first laid out.
        result->setCompleteArray(twoRows());
        auto share = std::make_shared<QVBuySubmitBuyResultShareInfo>();
        share->showShare = c.showShare;
        // Both offer records are set for the withdrawal and repayment types too, with zeros, so
        // their rows also show that a record without an offer adds nothing.
        result->setBuySubmitBuyResultShareInfo(share);
        auto button = std::make_shared<QVSevenDayBtnInfo>();
        button->btnStatus = c.btnStatus;
        // The text is given even when the status is 0: the plain purchase must then have no button
        // row, so the status decides and not the text.
        button->btnText = "去七天计划";
        result->setSevenDayBtnInfo(button);
        show(result);
        // The two description rows come from twoRows(), so the tail starts at index 2.
        std::vector<Kind> expected{Kind::Description, Kind::Description};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(result->rowKinds(), expected);
        EXPECT_EQ(result->navigationBar()->barTitle(), c.title);
        // Row 2 is the spacer in each case, as it directly follows the two descriptions.
        EXPECT_EQ(rowHeight(*result, 2), QVTradeResultSuccessViewController::kSpacerHeight);
        // No remark offer: the done row is 39 shorter.
        const long done =
            std::find(expected.begin(), expected.end(), Kind::DoneButton) - expected.begin();
        EXPECT_DOUBLE_EQ(rowHeight(*result, done), QVTradeResultCompleteBtnCell::cellHeight() - 39);
        // With the seven-days offer the kinds are two descriptions, spacer, BuySuccess, done,
        // share, so done is 4 and the button is row 5. That ShareButton row is drawn by the
        // add-rate cell, carries the text handed in and takes the follow row's height.
        if (c.btnStatus == 1) {
            auto cell = std::dynamic_pointer_cast<QVTradeResultAddRateBtnCell>(
                result->tableView()->cellForRowAtIndexPath(
                    platform::ui::IndexPath::indexPathForRow(done + 1, 0)));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->handelAddRateBtn()->titleForState(0).value_or(""), "去七天计划");
            EXPECT_DOUBLE_EQ(rowHeight(*result, done + 1),
                             QVTradeResultSuccessViewController::kFollowHeight);
        }
        // Popping without animation and settling removes this page before the next case is pushed.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// A row's detail turns "#" into line breaks; its icon comes from the icon list, none past it.
TEST_F(QVTradeResultSuccessTest, DescriptionRowsDrawDetailAndIcon) {
    auto result = page(QVTradeResultTypeWithdrawal);
    auto rows = twoRows();
    // An icon type of 9 lies past the end of the icon list, so the first row must have no image,
    // while the second keeps type 2 and has one. It is changed before the rows are handed to the
    // page.
    rows[0]->iconType = 9;
    result->setCompleteArray(rows);
    show(result);
    auto first = std::dynamic_pointer_cast<QVTradeResultCell>(
        result->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::indexPathForRow(0, 0)));
    auto second = std::dynamic_pointer_cast<QVTradeResultCell>(
        result->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->markImageView()->image());
    EXPECT_EQ(second->detailLabel()->text(), "明日\n到账");
    EXPECT_TRUE(second->markImageView()->image());
    // The height is measured on the text as received.
    EXPECT_DOUBLE_EQ(rowHeight(*result, 1),
                     QVTradeResultCell::cellHeight(std::string("明日#到账")));
    EXPECT_EQ(QVTradeResultCell::cellHeight(std::nullopt), 60);
}

// A detail of two lines ("#" between them) gets a row tall enough for both, on every width.
TEST_F(QVTradeResultSuccessTest, TwoLineDetailIsNotCutShort) {
    // The height is measured on text that still contains the "#", so the measure itself has to
    // leave room for the second line.
    EXPECT_GT(QVTradeResultCell::cellHeight(std::string("1200.00元#订单号 QV17672256250000")),
              QVTradeResultCell::cellHeight(std::string("1200.00元")));
    auto result = page(QVTradeResultTypeWithdrawal);
    QVAddRateHandleResultItemList rows{
        resultRow("提现申请成功", "1200.00元#订单号 QV17672256250000"),
        resultRow("预计到账", "明日")};
    QVSetResultItemCellTypes(rows);
    result->setCompleteArray(rows);
    show(result);
    auto first = std::dynamic_pointer_cast<QVTradeResultCell>(
        result->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(first);
    // The label needs its final frame before it can tell whether its text is cut off.
    first->layoutIfNeeded();
    EXPECT_EQ(first->detailLabel()->text(), "1200.00元\n订单号 QV17672256250000");
    EXPECT_FALSE(first->detailLabel()->isTruncated());
}

// Types 2, 4 and 5 ask the server for the rows of the trade by its order number.
TEST_F(QVTradeResultSuccessTest, ServerRowsOfTheTradeThenTheThreeMarkers) {
    // The trade is stored under this user's id, since the page finds only trades of the user who
    // is logged in.
    auto session = makeUser();
    qvserver::TradeRecord trade;
    trade.userId = session.userId;
    trade.kind = "planBuy";
    trade.product = "sevenDays";
    trade.amountFen = 10000;
    trade.holdingDeltaFen = 10000;
    // The server's list has three entries against the two handed in, so the row count alone shows
    // which list won.
    trade.extra["descriptionList"] = {
        {{"title", "加入成功"}, {"subTitle", "100.00元"}, {"iconType", 1}},
        {{"title", "开始计息"}, {"subTitle", "明日"}, {"iconType", 2}},
        {{"title", "到期退出"}, {"subTitle", "7天后"}, {"iconType", 7}}};
    // The trade must be in the ledger before a page asks for it. The test sets no order number
    // itself and reads it from the record after this call.
    ASSERT_EQ(server_->ledger().post(trade), qvserver::Ledger::PostResult::Posted);
    for (auto type : {QVTradeResultTypeSevenDaysJoin, QVTradeResultTypeSevenDaysExit,
                      QVTradeResultTypeAddRate}) {
        SCOPED_TRACE(type);
        auto result = page(type);
        result->setBusinessId(trade.orderNo);
        result->setCompleteArray(twoRows());  // replaced by the server's
        show(result);
        // The page keeps its row kinds empty until the reply is in, even though rows were handed
        // in. If it showed those first, this wait would end too early and the check below would
        // see two descriptions.
        ASSERT_TRUE(waitFor([&] { return !result->rowKinds().empty(); }));
        EXPECT_EQ(result->rowKinds(),
                  (std::vector<Kind>{Kind::Description, Kind::Description, Kind::Description,
                                     Kind::Spacer, Kind::DoneButton, Kind::Operation}));
        ASSERT_EQ(result->completeArray().size(), 3u);
        // The cell type follows the place in the list counted from 0, so the second row has 1.
        EXPECT_EQ(result->completeArray()[1]->cellType, 1);
        // Three descriptions and the spacer take rows 0 to 3, which makes the done button row 4.
        // This layout takes 59 off its height, where handed-in rows without a remark offer take
        // off 39.
        EXPECT_DOUBLE_EQ(rowHeight(*result, 4), QVTradeResultCompleteBtnCell::cellHeight() - 59);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
    // Another user's order, or none: a toast, and still a way out.
    auto result = page(QVTradeResultTypeSevenDaysJoin);
    // No trade is posted under this number, so the request fails to find one.
    result->setBusinessId("QV000000000000000000");
    show(result);
    // The wait ends on a failed lookup too, because the page then still builds its spacer, done
    // and operation rows.
    ASSERT_TRUE(waitFor([&] { return !result->rowKinds().empty(); }));
    EXPECT_EQ(toastText(), "未找到该笔交易");
    EXPECT_EQ(result->rowKinds(),
              (std::vector<Kind>{Kind::Spacer, Kind::DoneButton, Kind::Operation}));
}

// The done button stays whole inside its row on every phone: the server's layout gives its
// row 59 points less, shorter than the button's top distance and height on classes 1 and 2.
TEST_F(QVTradeResultSuccessTest, DoneButtonStaysInsideItsRowOnEveryScreenClass) {
    // The page comes from a function because each screen class needs a new one, made after the
    // window has been resized.
    struct Case {
        const char* layout;
        std::function<std::shared_ptr<QVTradeResultSuccessViewController>()> make;
    };
    // The two layouts shorten the done row by different amounts, 59 and 39. The first uses an
    // unknown order number: the failed lookup still gives the server layout, so no trade has to be
    // posted.
    const Case cases[] = {
        {"server rows",
         [&] {
             auto result = page(QVTradeResultTypeSevenDaysJoin);
             result->setBusinessId("QV000000000000000000");
             return result;
         }},
        {"handed-in rows",
         [&] {
             auto result = page(QVTradeResultTypeBuy);
             result->setCompleteArray(twoRows());
             return result;
         }},
    };
    // The table above holds only functions, so no page exists yet and the user is in place before
    // the first one asks the server.
    makeUser();
    for (const auto& c : cases) {
        for (int sizeClass : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << c.layout << " class " << sizeClass);
            // The size is changed before the page is made, so the page is laid out for this class
            // from the start.
            qvtest::useScreenClass(sizeClass, *window_, *root_->view());
            auto result = show(c.make());
            ASSERT_TRUE(waitFor([&] { return !result->rowKinds().empty(); }));
            const auto& kinds = result->rowKinds();
            const auto at = std::find(kinds.begin(), kinds.end(), Kind::DoneButton);
            ASSERT_NE(at, kinds.end());
            // The table is reloaded and the window laid out again so that the cell examined below
            // has the row height now in force.
            result->tableView()->reloadData();
            window_->layoutIfNeeded();
            auto cell = std::dynamic_pointer_cast<QVTradeResultCompleteBtnCell>(
                result->tableView()->cellForRowAtIndexPath(
                    platform::ui::IndexPath::indexPathForRow(long(at - kinds.begin()), 0)));
            ASSERT_TRUE(cell);
            cell->layoutIfNeeded();
            const auto button = cell->btn()->frame();
            EXPECT_GE(button.y(), 0);
            // The small tolerance lets a button that ends exactly on the row's edge pass despite
            // floating-point rounding.
            EXPECT_LE(button.y() + button.height(), cell->bounds().height() + 1e-9);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
    }
}

// The done button returns to the first known page from the stack's bottom, else to the
// root with the home tab.
TEST_F(QVTradeResultSuccessTest, DoneReturnsToTheFirstKnownPageFromTheBottom) {
    // The pages are listed from the bottom up and pushed above the main page, so the first has
    // stack index 1.
    struct Case {
        const char* name;
        std::vector<std::function<std::shared_ptr<ViewController>()>> below;  // above main
        long expectedIndex;  // stack index returned to; 0 = the root
    };
    auto plain = [] { return ViewController::make<QVBaseViewController>(); };
    auto dream = [] { return ViewController::make<QVDreamPlanDetailViewController>(); };
    auto cards = [] { return ViewController::make<QVCreditCardListViewController>(); };
    // In the last case the stack is main, cards, plain, dream. The dream plan page is nearer the
    // top, yet index 1 is expected, because the search runs from the bottom.
    const std::vector<Case> cases{
        {"nothing known", {plain, plain}, 0},
        {"dream plan", {plain, dream, plain}, 2},
        {"lowest of two", {cards, plain, dream}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& make : c.below) root_->pushViewController(make(), false);
        settle();
        // The target is taken before the result page is pushed, as the done button changes the
        // stack and an index could not be looked up in it afterwards.
        auto expected = root_->viewControllers()[static_cast<std::size_t>(c.expectedIndex)];
        auto result = page(QVTradeResultTypeRepaymentNow);
        result->setCompleteArray(twoRows());
        show(result);
        result->handleBackButtonEvent(nullptr);
        // The pop has to finish before the top page is read.
        settle();
        EXPECT_EQ(top(), expected);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// A first purchase asks the seven-days plan's sale status and returns to the plan's page
// when it is on the stack, else to the root.
TEST_F(QVTradeResultSuccessTest, FirstPurchaseDoneFollowsTheSevenDaysStatus) {
    makeUser({{"sevenDaysPlanSaleStatus", 1}});
    // The screen is made from its route name, the plan's purchase info page, which is where a sale
    // status of 1 leads back to.
    auto join = QVAppRoutes::makeScreen(KQVSevenDaysPlanPurchaseInfoPageName);
    ASSERT_TRUE(join);
    root_->pushViewController(join, false);
    auto result = page(QVTradeResultTypeBuy);
    // Success type 1 marks the first purchase; it makes the done button ask for the sale status
    // before it leaves.
    result->setTradeResultSucceedType(1);
    result->setCompleteArray(twoRows());
    show(result);
    result->handleBackButtonEvent(nullptr);
    // The page stays on top until the status reply arrives, so settling alone would not be enough
    // here.
    ASSERT_TRUE(waitFor([&] { return top() != result; }));
    settle();
    EXPECT_EQ(top(), join);

    patchUser({{"sevenDaysPlanSaleStatus", 2}});  // its detail page is not on the stack
    auto again = page(QVTradeResultTypeBuy);
    again->setTradeResultSucceedType(1);
    show(again);
    again->handleBackButtonEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return top() != again; }));
    settle();
    // The purchase info page from the first half is still on the stack, so landing on the main
    // page shows that status 2 does not fall back to it.
    EXPECT_EQ(top(), main_);
}

// A withdrawal with a remark offer slides the panel up once on screen, unless the user
// switched the offer off; closing it stores how it closed and shortens the done row.
TEST_F(QVTradeResultSuccessTest, RemarkOfferOpensUnlessSwitchedOff) {
    makeUser();
    // A new record is made on each call, because closing the panel changes showType and a shared
    // record would carry that into the second half.
    auto offer = [] {
        auto remark = std::make_shared<QVWithdrawalRemarkItem>();
        remark->showType = 1;
        remark->remarkTitle = "这笔钱用来做什么？";
        remark->labelList = {"还信用卡", "日常消费"};
        return remark;
    };
    auto result = page(QVTradeResultTypeWithdrawal);
    result->setCompleteArray(twoRows());
    result->setWithdrawalRemarkItem(offer());
    show(result);
    EXPECT_TRUE(result->isRemarkPanelShown());
    // Two descriptions and the spacer come first, so row 3 is the done button. It has its full
    // height while the offer stands and loses 39 once the panel is closed.
    EXPECT_DOUBLE_EQ(rowHeight(*result, 3), QVTradeResultCompleteBtnCell::cellHeight());
    result->tradeResultRemarkViewController()->handleCloseEvent(nullptr);
    settle();
    EXPECT_FALSE(result->isRemarkPanelShown());
    // The offer came with showType 1; closing the panel turns it into 2, which is also what
    // shortens the done row.
    EXPECT_EQ(result->withdrawalRemarkItem()->showType, 2u);
    EXPECT_DOUBLE_EQ(rowHeight(*result, 3), QVTradeResultCompleteBtnCell::cellHeight() - 39);
    root_->popToRootViewControllerAnimated(false);
    settle();

    // Once this static flag is true, the panel no longer opens by itself, even for an offer with
    // showType 1.
    QVTradeResultRemarkViewController::setIsShowRemark(true);
    auto quiet = page(QVTradeResultTypeWithdrawal);
    quiet->setCompleteArray(twoRows());
    quiet->setWithdrawalRemarkItem(offer());
    show(quiet);
    EXPECT_FALSE(quiet->isRemarkPanelShown());
    // The entry in the done row still opens it.
    quiet->handleShowRemarkEvent();
    EXPECT_TRUE(quiet->isRemarkPanelShown());
}

// The purchase result on the narrow, the short and the tall screen class.
TEST_F(QVTradeResultSuccessTest, GoldenPurchaseResult) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        auto result = page(QVTradeResultTypeBuy);
        result->setCompleteArray(twoRows());
        auto share = std::make_shared<QVBuySubmitBuyResultShareInfo>();
        // The share offer is switched on so that the picture includes the share row as well.
        share->showShare = 1;
        result->setBuySubmitBuyResultShareInfo(share);
        show(result);
        // Layout must be complete before the window is compared with its picture.
        window_->layoutIfNeeded();
        // There is one picture for each class, such as success_class1 for the first.
        const std::string name = "success_class" + std::to_string(sizeClass);
        qvtest::expectWindowMatchesGolden(*window_, "app/QVTradeResult", name);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
