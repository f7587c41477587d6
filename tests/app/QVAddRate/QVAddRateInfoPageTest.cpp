// The add-rate buy page: what its dispatcher does with each event code, the rows and their
// heights, the coupon matching, the submit outcomes of both protocols (with the 0.1 s toast
// and the 1.5 s reload of -10303 on the manual clock), the reservation alert and the
// promotion shown once per user and promotion.

#include <QVSourcePaths.h>
#include <gtest/gtest.h>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVAddRate/Controller/QVAddRateOperationMgr.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInParsers.h"
#include "QVAddRate/Model/QVAddRateInfoEventCode.h"
#include "QVAddRate/Model/QVAddRateInfoMgr.h"
#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/View/QVAddRateExperienceGoldCell.h"
#include "QVAddRate/View/QVAddRateInfoCells.h"
#include "QVAddRate/View/QVAddRateInfoPickerCell.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::IndexPath;
using platform::ui::ViewController;

// Tests count requests to this path to learn whether the page asked for its data: none while
// logged out, one more after a reload.
constexpr const char* kPageInfoPath = "/app/v2/regular/info";

// Status 1 makes a coupon the matching accepts. The coupon test passes 0 for one that must be
// skipped although its amount and months would fit. Amount and months are strings here, so the
// code under test has to turn them into numbers.
std::shared_ptr<QVAddRateExperienceGoldListItem> pageCoupon(const std::string& id,
                                                            const std::string& amount,
                                                            const std::string& months,
                                                            std::uint64_t chooseStatus = 1) {
    auto coupon = std::make_shared<QVAddRateExperienceGoldListItem>();
    coupon->experienceGoldId = id;
    coupon->experienceGoldBuyAmount = amount;
    coupon->experienceGoldPeriod = months;
    coupon->experienceGoldMoney = "88";
    coupon->experienceGoldChooseStauts = chooseStatus;
    return coupon;
}

// Adds ways to open the page and to feed it rows, replies and an SMS pop-up without a server round
// trip. The row items below stay null until fillRows runs, so a test that reads them must call it
// first.
class QVAddRatePageTest : public QVPaymentTest {
  protected:
    // Pushes the page and lays it out, but does not wait for any reply. Tests that need the
    // server's data use openLoadedPage instead.
    std::shared_ptr<QVAddRateInfoViewController> openPage() {
        auto page = push(ViewController::make<QVAddRateInfoViewController>());
        window_->layoutIfNeeded();
        return page;
    }
    // A signed-in user's page once qv-server's page data are in, so no late reply
    // overwrites what a test puts into the manager.
    std::shared_ptr<QVAddRateInfoViewController> openLoadedPage() {
        auto page = openPage();
        // ASSERT_TRUE returns without a value and so does not compile in a function that returns
        // one. A timeout is therefore recorded as a failure and the page is still handed back.
        EXPECT_TRUE(waitFor([&] { return !page->addRateInfoMgr()->itemList()->empty(); }));
        settleNetwork();
        settle();
        return page;
    }
    // The rows a page-data reply with coupons gives, put straight into the manager.
    void fillRows(const std::shared_ptr<QVAddRateInfoViewController>& page,
                  std::int64_t buyStatus = 1) {
        auto mgr = page->addRateInfoMgr();
        // A reference to the manager's own list, so the assignment further down changes what the
        // page shows; a copy here would leave the table untouched.
        auto& rows = *mgr->itemList();
        rows.clear();
        banner_ = std::make_shared<QVAddRateInfoBannerItem>();
        picker_ = std::make_shared<QVAddRateInfoPickerItem>();
        picker_->minAmount = "1000";
        picker_->maxAmount = "5000";
        picker_->annualYieldText = "6.5%";
        // The periods become rows 0, 1 and 2 of the wheel's second component, with ids p1, p3 and
        // p6. Tests pick a period by that row number, so row 2 means 6 months.
        for (const char* months : {"1", "3", "6"}) {
            auto info = std::make_shared<QVAddRateInfoPickerInfo>();
            info->holdingPeriodId = std::string("p") + months;
            info->holdingPeriodMonth = months;
            info->rate = "1.0";
            info->expirationDate = "2027-06-17";
            picker_->itemList.push_back(info);
        }
        gold_ = std::make_shared<QVAddRateInfoExperienceGoldItem>();
        gold_->showExperienceGoldType = 1;
        join_ = std::make_shared<QVAddRateInfoJoinBtnItem>();
        join_->addRateBuyStatus = buyStatus;
        tips_ = std::make_shared<QVAddRateInfoTipsItem>();
        tips_->tips = "规则一\n\n规则二";
        // The order fixes the index paths used in the tests: 0 banner, 1 picker, 2 coupon, 3 join
        // button, 4 tips. A new row in between shifts the numbers in the tests that fetch cells or
        // heights.
        rows = {banner_, picker_, gold_, join_, tips_};
        // The buy status is held both by the join row and by the manager. Both get the same value,
        // so a test starts from one consistent state.
        mgr->setAddRateBuyStatus(buyStatus);
        // Must be set before the reload: a reload without this flag keeps the wheel as it was, and
        // the amounts and periods given above would not reach it. The page clears the flag once
        // the wheel is built.
        mgr->setIsReloadPickerView(true);
        page->reloadTableView();
        settle();
        window_->layoutIfNeeded();
    }
    // Builds the older protocol's reply in its full form, with error and message under "control"
    // and the payload under "data", and gives it to the parser directly. The dispatcher then sees
    // a parsed reply although no request was sent.
    static std::shared_ptr<QVTurnInAddRateParser> oldReply(std::int64_t error,
                                                           const std::string& message,
                                                           nlohmann::json data) {
        auto parser = QVTurnInAddRateParser::jsonParserWithSelfClass();
        parser->setSourceData({{"control", {{"type", 445}, {"error", error}, {"message", message}}},
                               {"data", std::move(data)}});
        return parser;
    }
    // Carries the same error, message and payload as oldReply, but as fields of the response and
    // without the "control" part, so both protocols can be tested with matching outcomes.
    static std::shared_ptr<QVBaseResponse> newReply(std::int64_t error, const std::string& message,
                                                    nlohmann::json data) {
        auto response = std::make_shared<QVBaseResponse>();
        response->setError(error);
        response->setMessage(message);
        response->setData(std::move(data));
        return response;
    }
    // Puts the pop-up over the page as a child and registers it with the manager. The registration
    // matters most: the tests read the manager's pointer to see whether an outcome closed the
    // pop-up or left it open.
    std::shared_ptr<QVPaymentMessageValidationViewController> openSmsPopUp(
        const std::shared_ptr<QVAddRateInfoViewController>& page) {
        auto popUp = ViewController::make<QVPaymentMessageValidationViewController>();
        popUp->setPaymentMessageValidationType(QVPaymentMessageValidationTypeAddRate);
        page->addChildViewController(popUp);
        page->view()->addSubview(popUp->view());
        page->addRateInfoMgr()->setPaymentMessageValidationViewController(popUp);
        return popUp;
    }
    // The same objects that fillRows puts into the manager's list. Changing a field here changes
    // the row on the page, and what the page writes into a row can be read back here.
    std::shared_ptr<QVAddRateInfoBannerItem> banner_;
    std::shared_ptr<QVAddRateInfoPickerItem> picker_;
    std::shared_ptr<QVAddRateInfoExperienceGoldItem> gold_;
    std::shared_ptr<QVAddRateInfoJoinBtnItem> join_;
    std::shared_ptr<QVAddRateInfoTipsItem> tips_;
};

TEST_F(QVAddRatePageTest, LoggedOutPageShowsNoRowsAndRequestsNothing) {
    auto page = openPage();
    settle();
    EXPECT_TRUE(requestsTo(kPageInfoPath).empty());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->navigationBar()->rightBarItem()->titleForState(0), "我的加息计划");
    // A join tap while logged out asks for the login and sends nothing.
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeLogin, {});
    settle();
    // The login may be presented over the stack or pushed onto it; either one passes, so the test
    // does not depend on how it is shown.
    EXPECT_TRUE(root_->presentedViewController() != nullptr || top() != page);
}

TEST_F(QVAddRatePageTest, DispatcherAnswersEachCodeAndIgnoresWrongContexts) {
    auto page = openPage();
    struct Case {
        const char* name;
        std::uint64_t code;
        std::any context;
        std::string toast;  // the shared toast's text afterwards ("" none)
    };
    // The context is a std::any, so a sender can pair a code with the wrong type, such as the
    // number 7 where a text is expected. Those cases expect no toast, no pushed page and no alert.
    // Code 23 stands for a code beyond the known ones.
    const Case cases[] = {
        {"toast text", QVAddRateInfoEventCodeShowToast, std::string("余额不足"), "余额不足"},
        {"toast of no text", QVAddRateInfoEventCodeShowToast, 7, ""},
        {"no response", QVAddRateInfoEventCodeNoResponse, {}, KQVAddRateNoResponse},
        {"no response of a submit",
         QVAddRateInfoEventCodeOldTurnInNoResponse,
         {},
         KQVAddRateNoResponse},
        {"above 22", 23, std::string("x"), ""},
        {"routing of another kind", QVAddRateInfoEventCodeRoutingStatus, std::string("x"), ""},
        {"result of another kind", QVAddRateInfoEventCodeOldTurnInResult, 1, ""},
        {"balance submit of another kind", QVAddRateInfoEventCodeTurnInByBalance, std::string("x"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toast is shared, so its text would survive into the next case. The second case
        // expects "" right after one that showed a text, and would fail without this.
        QVToastView::sharedToastView()->hide();
        const auto stack = root_->viewControllers().size();
        page->handleAddRateEventCallBackEvent(c.code, c.context);
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(root_->viewControllers().size(), stack);
        EXPECT_FALSE(alert());
    }
    // Loading: a toast with a spinner, hidden by the reply's first event.
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeShowLoading, {});
    EXPECT_TRUE(QVToastView::sharedToastView()->superview());
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeHideLoading, {});
    settle();
    EXPECT_FALSE(QVToastView::sharedToastView()->superview());
    // No network: the view whose retry asks for the page data again; the bar stays on top.
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeNetworkBad, {});
    ASSERT_TRUE(page->networkBadView());
    EXPECT_EQ(page->networkBadView()->superview(), page->view());
    // Subviews are drawn in list order, so the last one lies on top. If the network view came
    // after the bar, it would cover it and the user could not leave the page.
    EXPECT_EQ(page->view()->subviews().back(), page->navigationBar());
}

TEST_F(QVAddRatePageTest, RowsComeInOrderWithTheirHeights) {
    auto page = openPage();
    fillRows(page);
    auto table = page->tableView();
    auto& presenter = *page->addRateInfoPresenter();
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    // Asks the presenter directly instead of the laid-out table, so a changed flag or row item
    // shows in the height at once, without a reload.
    auto height = [&](long row) {
        return presenter.tableView_heightForRowAtIndexPath(*table, IndexPath{0, row});
    };
    EXPECT_EQ(height(0), QVAddRateInfoBannerCell::cellHeight());
    EXPECT_EQ(height(1), QVAddRateInfoPickerCell::cellHeight());
    EXPECT_EQ(height(2), 0) << "the coupon row is listed but not shown";
    EXPECT_EQ(height(3), QVAddRateInfoJoinBtnCell::cellHeight());
    EXPECT_EQ(height(4), QVCommonTipsCell::cellHeight(tips_->tips));
    // Row 5 is one past the last row, 4. The presenter must answer 0 there and not read beyond the
    // list.
    EXPECT_EQ(height(5), 0);
    // Showing the coupon changes only the height of row 2. The row was in the list before, so the
    // join button stays row 3 and the tips row 4.
    page->addRateInfoMgr()->setIsShowExperienceGoldCell(true);
    EXPECT_EQ(height(2), QVAddRateExperienceGoldCell::cellHeight());
    join_->showStatus = 1;
    EXPECT_EQ(height(3), QVAddRateInfoJoinBtnCell::cellForNewUserRewardHeight());
    // The picker's first report is the manager's choice; the wheel is built once.
    EXPECT_EQ(page->addRateInfoMgr()->selectAmount(), "1000");
    ASSERT_TRUE(page->addRateInfoMgr()->selectPickerInfo());
    EXPECT_EQ(page->addRateInfoMgr()->selectPickerInfo()->holdingPeriodId, "p1");
    // Building the wheel uses up the flag that fillRows set. If it stayed true, the reload below
    // would build the wheel again and lose the user's choice.
    EXPECT_FALSE(page->addRateInfoMgr()->isReloadPickerView());
    auto cell = std::dynamic_pointer_cast<QVAddRateInfoPickerCell>(
        table->cellForRowAtIndexPath(IndexPath{0, 1}));
    ASSERT_TRUE(cell);
    // The arguments are row, then component: row 2 of the amounts. They start at the minimum of
    // 1000 and here go up by 1000, so row 2 is 3000.
    ASSERT_TRUE(cell->pickerView->selectRowByUser(2, 0));
    page->reloadTableView();
    settle();
    EXPECT_EQ(cell->selectAmountIndex(), 2) << "a reload keeps the wheel";
    EXPECT_EQ(page->addRateInfoMgr()->selectAmount(), "3000");
}

TEST_F(QVAddRatePageTest, CouponFitsByAmountMonthsAndChooseStatusFirstInListOrder) {
    auto page = openPage();
    fillRows(page);
    auto mgr = page->addRateInfoMgr();
    auto event = page->addRateInfoEvent();
    // The list order is part of the test. "off" comes first and asks the least, 100 for 1 month,
    // so any result other than "off" shows that the choose status is checked and not just amount
    // and months.
    mgr->setExperienceGoldList({pageCoupon("off", "100", "1", 0), pageCoupon("c500", "500", "6"),
                                pageCoupon("c100", "100", "1")});
    struct Case {
        const char* amount;
        const char* months;
        bool fits;
        const char* now;
    };
    // A coupon's amount and months are minimums: 800 for 12 months still fits c500. 499.99 misses
    // c500 by 0.01 and falls through to c100. 99.99 is below both amounts, 0 months is below both
    // periods, and "abc" is no amount, so nothing fits.
    const Case cases[] = {
        {"500", "6", true, "c500"},    {"800", "12", true, "c500"},
        {"499.99", "6", true, "c100"},  // the second fitting one
        {"99.99", "6", false, ""},     {"500", "0", false, ""},
        {"abc", "6", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + "/" + c.months);
        // A marker that is no coupon's id. It shows that a failed match clears the id to "" and
        // does not just leave the previous one in place.
        mgr->setNowExperienceGoldId("before");
        // The call both answers and writes: it stores the fitting coupon's id in the manager, or
        // "" when none fits. Callers must not treat it as a plain query.
        EXPECT_EQ(event->isMatchConditionExperienceGoldWithAmount(c.amount, c.months), c.fits);
        EXPECT_EQ(mgr->nowExperienceGoldId(), c.now);
    }
    // The fitting coupon went into the rows: the picker's preset and the coupon row.
    EXPECT_EQ(event->isMatchConditionExperienceGoldWithAmount("600", "6"), true);
    EXPECT_EQ(picker_->buyExperienceAmount, "500");
    EXPECT_EQ(picker_->buyExperienceMonth, "6");
    EXPECT_EQ(gold_->experienceGoldId, "c500");
    // A coupon handed back from the list wins: the rule only answers.
    mgr->setIsBackExperienceGold(true);
    // This id is in no coupon of the list, so it can only survive if the rule leaves it alone. The
    // answers still differ: 10 is below the 100 that c100 needs, while 1000 for 1 month meets it.
    mgr->setNowExperienceGoldId("chosen");
    EXPECT_FALSE(event->isMatchConditionExperienceGoldWithAmount("10", "1"));
    EXPECT_TRUE(event->isMatchConditionExperienceGoldWithAmount("1000", "1"));
    EXPECT_EQ(mgr->nowExperienceGoldId(), "chosen");
    // An empty list answers no and changes nothing.
    mgr->setIsBackExperienceGold(false);
    // Differs from a list in which nothing fits: there the id is cleared to "", here "chosen"
    // stays.
    mgr->setExperienceGoldList({});
    EXPECT_FALSE(event->isMatchConditionExperienceGoldWithAmount("1000", "6"));
    EXPECT_EQ(mgr->nowExperienceGoldId(), "chosen");
}

TEST_F(QVAddRatePageTest, CouponRowFadesInWhenACouponAppliesAndOutWhenNoneDoes) {
    auto page = openPage();
    fillRows(page);
    auto mgr = page->addRateInfoMgr();
    mgr->setExperienceGoldList({pageCoupon("c500", "500", "6")});
    // The coupon row is allowed but hidden, and both ids are empty. The c500 found in them later
    // must therefore come from turning the wheel and not from the setup.
    mgr->setIsShowExperienceGoldCellDefaut(true);
    mgr->setIsShowExperienceGoldCell(false);
    mgr->setOldExperienceGoldId("");
    mgr->setNowExperienceGoldId("");
    auto cell = std::dynamic_pointer_cast<QVAddRateInfoPickerCell>(
        page->tableView()->cellForRowAtIndexPath(IndexPath{0, 1}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->pickerView->selectRowByUser(2, 1));  // 1000 for 6 months: fits
    // Gives the fade time to end before the state is read. The coupon asks for 500 and 6 months,
    // and the wheel stands on 1000 and 6, so the row must now be shown.
    settle(0.3);
    EXPECT_TRUE(mgr->isShowExperienceGoldCell());
    EXPECT_EQ(mgr->oldExperienceGoldId(), "c500");
    EXPECT_EQ(gold_->experienceGoldId, "c500");
    ASSERT_TRUE(cell->pickerView->selectRowByUser(0, 1));  // 1 month: none fits
    settle(0.3);
    EXPECT_FALSE(mgr->isShowExperienceGoldCell());
    EXPECT_EQ(mgr->nowExperienceGoldId(), "");
}

TEST_F(QVAddRatePageTest, OlderSubmitOutcomes) {
    makeUser();
    auto page = openLoadedPage();
    // The same payload goes with several error codes, so the code alone decides which text is
    // used: -6003 takes the first title of this list, -30108 the message.
    const nlohmann::json rows = {{"descriptionList", {{{"title", "加入失败"}}, {{"title", "b"}}}}};
    struct Case {
        const char* name;
        std::int64_t error;
        nlohmann::json data;
        const char* topClass;
        std::string failText;
        bool popUpStays;
    };
    // What decides is first the error, then tradeStatus when the error is 0. The failure page
    // shows "##" in the message as a line break. -6002 keeps the SMS pop-up open with the message
    // as its warning, so the user can try again there; an error without a case of its own closes
    // it and stays on the page.
    const Case cases[] = {
        {"success", 0, {{"tradeStatus", 1}}, "QVTradeResultSuccessViewController", "", false},
        {"refused",
         0,
         {{"tradeStatus", 4}},
         "QVTradeResultFailViewController",
         "第一行\n第二行",
         false},
        {"-6003", -6003, rows, "QVTradeResultFailViewController", "加入失败", false},
        {"-30108", -30108, rows, "QVTradeResultFailViewController", "第一行\n第二行", false},
        {"-6002", -6002, rows, "QVAddRateInfoViewController", "", true},
        {"other", -1, rows, "QVAddRateInfoViewController", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto popUp = openSmsPopUp(page);
        page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeOldTurnInResult,
                                              oldReply(c.error, "第一行##第二行", c.data));
        settle();
        EXPECT_EQ(top()->className(), c.topClass);
        if (auto fail = std::dynamic_pointer_cast<QVTradeResultFailViewController>(top())) {
            EXPECT_EQ(fail->titleText(), c.failText);
        }
        if (auto success = std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(top())) {
            EXPECT_EQ(success->tradeResultType(), QVTradeResultTypeAddRate);
        }
        EXPECT_EQ(page->addRateInfoMgr()->paymentMessageValidationViewController() != nullptr,
                  c.popUpStays);
        if (c.popUpStays) {
            // The pop-up shows the message unchanged, "##" included; only the failure page turns
            // it into a line break.
            EXPECT_EQ(popUp->warningLabel()->text(), "第一行##第二行");
        }
        // The cases share one page, so leftovers must go before the next: the result page, the
        // pop-up that -6002 leaves open and an alert. The two seconds let what was started by this
        // outcome run out.
        root_->popToViewController(page, false);
        page->hidePaymentMessageValidationViewController();
        QVAlertViewMgr::dismissAlertView();
        settle(2);
    }
    // Trade status 2 offers the quick payment in a dialog over the page.
    page->handleAddRateEventCallBackEvent(
        QVAddRateInfoEventCodeOldTurnInResult,
        oldReply(0, "",
                 {{"tradeStatus", 2},
                  {"failedInfo", {{"failedTitle", "余额不足"}, {"failedButtonStr", "换卡"}}}}));
    settle();
    bool dialog = false;
    // The dialog is a child of the page and not an entry on the navigation stack. It has to be
    // looked for among the children, while the top controller is still the page.
    for (const auto& child : page->childViewControllers())
        dialog = dialog || std::dynamic_pointer_cast<QVDialogViewController>(child) != nullptr;
    EXPECT_TRUE(dialog);
    EXPECT_EQ(top(), page);
}

TEST_F(QVAddRatePageTest, RetryErrorToastsAfterATenthAndReloadsAfterOneAndAHalf) {
    makeUser();
    auto page = openPage();
    // Waits for the page's own first request, so the counts below start from exactly one and a
    // second request can only come from the retry.
    ASSERT_TRUE(waitFor([&] { return requestsTo(kPageInfoPath).size() == 1; }));
    settleNetwork();
    QVToastView::sharedToastView()->hide();
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeOldTurnInResult,
                                          oldReply(-10303, "请稍后再试", nlohmann::json::object()));
    // The clock is moved to either side of both limits: 0.05 s is before the toast at 0.1 and 0.15
    // s after it; then 1.35 s is before the reload at 1.5 and 1.55 s after it.
    platform::RunLoop::main().advance(0.05);
    EXPECT_EQ(toastText(), "");
    platform::RunLoop::main().advance(0.1);
    EXPECT_EQ(toastText(), "请稍后再试");
    platform::RunLoop::main().advance(1.2);
    EXPECT_EQ(requestsTo(kPageInfoPath).size(), 1u);
    platform::RunLoop::main().advance(0.2);
    EXPECT_TRUE(waitFor([&] { return requestsTo(kPageInfoPath).size() == 2; }));
    settleNetwork();

    // The new protocol waits for the compliance overlay as well (2 s): 3.5 s in all.
    auto layer = std::make_shared<QVComplianceLayerItem>();
    layer->status = 1;
    layer->duration = 2;
    // Set only after the reload's reply has settled, since page data arriving later could replace
    // it. The overlay's 2 s are added to the usual 1.5 s, so 3.4 s must show no new request and
    // 3.6 s must.
    page->addRateInfoMgr()->setLayerItem(layer);
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeNewTurnInResult,
                                          newReply(-10303, "请稍后再试", nlohmann::json::object()));
    platform::RunLoop::main().advance(3.4);
    EXPECT_EQ(requestsTo(kPageInfoPath).size(), 2u);
    platform::RunLoop::main().advance(0.2);
    EXPECT_TRUE(waitFor([&] { return requestsTo(kPageInfoPath).size() == 3; }));
    settleNetwork();
}

TEST_F(QVAddRatePageTest, NewSubmitOutcomesLeaveTheSmsPopUpWhereTheOlderOnesCloseIt) {
    makeUser();
    auto page = openLoadedPage();
    // Opened once and used for both outcomes, because neither the success nor the failure below
    // may close it. The older protocol closes it in the same two situations.
    openSmsPopUp(page);
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeNewTurnInResult,
                                          newReply(0, "", {{"tradeStatus", 3}}));
    settle();
    EXPECT_EQ(top()->className(), "QVTradeResultSuccessViewController");
    EXPECT_TRUE(page->addRateInfoMgr()->paymentMessageValidationViewController());
    root_->popToViewController(page, false);
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeNewTurnInResult,
                                          newReply(-30108, "失败##原因", nlohmann::json::object()));
    settle();
    auto fail = std::dynamic_pointer_cast<QVTradeResultFailViewController>(top());
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail->titleText(), "失败\n原因");
    EXPECT_TRUE(page->addRateInfoMgr()->paymentMessageValidationViewController());
}

// A submit that brought no answer may still have moved the money: the page says so (no
// spinner left, the SMS pop-up gone) and asks the server for its data before anything else.
TEST_F(QVAddRatePageTest, SubmitWithoutAnAnswerTellsTheOutcomeIsUnknownAndReloads) {
    makeUser();
    auto page = openLoadedPage();
    struct Case {
        const char* name;
        std::uint64_t code;
        std::any context;
    };
    // The first case holds a pointer of the right type that is null, so a check of the context's
    // type alone is not enough: the pointer must be tested too. The second code carries no context
    // at all.
    const Case cases[] = {
        {"new submit without a response", QVAddRateInfoEventCodeNewTurnInResult,
         std::shared_ptr<QVBaseResponse>()},
        {"older submit without a readable reply", QVAddRateInfoEventCodeTurnInOutcomeUnknown, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openSmsPopUp(page);
        // Starts the spinner as a real submit would, so the check below proves that the outcome
        // removed it and not that it was never there.
        page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeShowLoading, {});
        page->handleAddRateEventCallBackEvent(c.code, c.context);
        settle();
        EXPECT_FALSE(QVToastView::sharedToastView()->superview());
        EXPECT_FALSE(page->addRateInfoMgr()->paymentMessageValidationViewController());
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), QVTradeOutcomeUnknown::kTitle);
        EXPECT_EQ(top(), page);
        // Counted before the tap, so the request that follows can only be the one the alert's
        // button starts. Its reply is waited for as well, or it could fall into the next case.
        const auto before = requestsTo(kPageInfoPath).size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor([&] { return requestsTo(kPageInfoPath).size() > before; }));
        settleNetwork();
        settle();
    }
}

TEST_F(QVAddRatePageTest, ReservationAlertMarksTheButtonReserved) {
    makeUser();
    auto page = openLoadedPage();
    // Replaces the loaded rows with ones whose buy status is 2. The reservation moves the manager
    // from 2 to 3, which the test reads after the alert is closed.
    fillRows(page, 2);
    page->handleAddRateEventCallBackEvent(QVAddRateInfoEventCodeOrderSuccess,
                                          std::string("预约成功，开售时提醒您"));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), KQVAddRateReserveAlertTitle);
    tapAlertButton(KQVAddRateReserveAlertButton);
    settle();
    auto cell = std::dynamic_pointer_cast<QVAddRateInfoJoinBtnCell>(
        page->tableView()->cellForRowAtIndexPath(IndexPath{0, 3}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->joinButton->titleForState(0), KQVAddRateReservedButtonTitle);
    EXPECT_FALSE(cell->joinButton->isEnabled());
    EXPECT_EQ(page->addRateInfoMgr()->addRateBuyStatus(), 3);
    // A redraw does not offer the reservation again.
    page->reloadTableView();
    // A reload fills the cell again from the page's data. A reservation noted only on the button
    // would be lost here and the button would be enabled again.
    settle();
    EXPECT_FALSE(cell->joinButton->isEnabled());
}

TEST_F(QVAddRatePageTest, PromotionShowsOncePerUserAndPromotion) {
    makeUser();
    auto page = openLoadedPage();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The record of shown promotions lives in the user defaults and outlasts the page. Without
    // clearing it, an earlier showing could keep the overlay away.
    defaults.removeObjectForKey(KQVAddRateOperationIDKey);
    auto operation = std::make_shared<QVAddRateInfoOperationItem>();
    operation->isOperation = 1;
    operation->operationId = "op1";
    operation->imageUrl = "";
    page->addRateInfoMgr()->setOperationItem(operation);
    // The overlay belongs to a shared manager, so its existence is not enough: it must also lie on
    // this page's view.
    auto shown = [&] {
        auto overlay = QVAddRateOperationMgr::sharedInstance()->addRateOperationViewController();
        return overlay && overlay->view()->superview() == page->view();
    };
    auto close = [&] {
        QVAddRateOperationMgr::sharedInstance()->cancelEvent();
        settle();
    };
    page->handleUpdateAddRateInfoViewControllerEvent();
    // The promotion comes half a second after the update: nothing at 0.4 s, shown at 0.6 s.
    platform::RunLoop::main().advance(0.4);
    EXPECT_FALSE(shown());
    platform::RunLoop::main().advance(0.2);
    EXPECT_TRUE(shown());
    // The stored value is the user id followed by the promotion id. A different user or a new
    // promotion gives a different string and is shown; the same pair is not.
    EXPECT_EQ(defaults.stringForKey(KQVAddRateOperationIDKey), session_.userId + "op1");
    close();
    page->handleUpdateAddRateInfoViewControllerEvent();
    settle();
    EXPECT_FALSE(shown()) << "same user, same promotion";
    // Changes the item the manager already holds, as both share one object, so it need not be set
    // again.
    operation->operationId = "op2";
    page->handleUpdateAddRateInfoViewControllerEvent();
    settle();
    EXPECT_TRUE(shown());
    close();
    // op3 has not been shown to this user, so the record would let it through. Only isOperation 0
    // keeps it away.
    operation->isOperation = 0;
    operation->operationId = "op3";
    page->handleUpdateAddRateInfoViewControllerEvent();
    settle();
    EXPECT_FALSE(shown());
}

TEST_F(QVAddRatePageTest, PromotionOverlayReportsLookDetailOnceAndCancelNever) {
    auto page = openPage();
    auto mgr = QVAddRateOperationMgr::sharedInstance();
    int looked = 0;
    mgr->showAddRateOperationInView(page->view(), "", [&] { ++looked; });
    auto overlay = mgr->addRateOperationViewController();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->topViewConstraint, 111);
    settle(1);
    EXPECT_FALSE(overlay->cancelButton->isHidden());
    mgr->handleLookDetailEvent();
    // The callback waits for the slide-out. If it ran at once, the detail page could open while
    // the card was still moving; 0.6 s later it has run exactly once.
    EXPECT_EQ(looked, 0) << "the card slides out first";
    settle(0.6);
    EXPECT_EQ(looked, 1);
    EXPECT_FALSE(mgr->addRateOperationViewController());
    // The manager has let go of the overlay by now, but the local pointer keeps the object alive,
    // so the test can still check that its view was taken off the page.
    EXPECT_FALSE(overlay->view()->superview());

    // Shown again with the same counter, which stands at 1. It must still be 1 after the cancel,
    // so closing the card does not count as looking at the detail.
    mgr->showAddRateOperationInView(page->view(), "", [&] { ++looked; });
    settle(1);
    mgr->handleCancelEvent();
    settle(1);
    EXPECT_EQ(looked, 1);
    EXPECT_FALSE(mgr->addRateOperationViewController());
}

}  // namespace

namespace {

// A web page's coupon link names a coupon: it goes with the purchase only when the user holds
// it and may use it, and then as the server describes it; else the page keeps the reply's.
TEST_F(QVAddRatePageTest, WebCouponLinkAppliesOnlyAHeldUsableCoupon) {
    // c1 and c6 carry no chosenStatus and count as usable; "grey" is held but has status 2 and may
    // not be chosen.
    makeUser({{"addRateCoupons",
               {{{"experienceGoldId", "c1"},
                 {"experienceGoldBuyAmount", "500"},
                 {"experienceGoldPeriod", "1"},
                 {"experienceGoldMoney", "88元"}},
                {{"experienceGoldId", "c6"},
                 {"experienceGoldBuyAmount", "2000"},
                 {"experienceGoldPeriod", "6"},
                 {"experienceGoldMoney", "188元"}},
                {{"experienceGoldId", "grey"},
                 {"experienceGoldBuyAmount", "100"},
                 {"experienceGoldPeriod", "1"},
                 {"chosenStatus", 2}}}}});
    struct Case {
        const char* named;
        const char* sentId;
        const char* amount;
    };
    // Only c6 is both held and usable, so it is sent with its own 2000. "used-elsewhere" is not
    // held and "grey" may not be chosen, so both fall back to c1 and 500.
    for (const Case& c : std::vector<Case>{
             {"c6", "c6", "2000"}, {"used-elsewhere", "c1", "500"}, {"grey", "c1", "500"}}) {
        SCOPED_TRACE(c.named);
        // Not opened with openPage, because the origin and the coupon have to be set before the
        // push; the page needs them when its data come in.
        auto page = ViewController::make<QVAddRateInfoViewController>();
        page->setFromWhichViewController(KQVAddRateFromExperienceGold);
        // The web page's own figures differ from the server's: the server's win.
        page->setExperienceGoldListItem(pageCoupon(c.named, "100", "1"));
        push(page);
        ASSERT_TRUE(waitFor([&] { return !page->addRateInfoMgr()->itemList()->empty(); }));
        settleNetwork();
        settle();
        auto mgr = page->addRateInfoMgr();
        EXPECT_EQ(mgr->nowExperienceGoldId(), c.sentId);
        EXPECT_EQ(mgr->selectAmount(), c.amount);
        root_->popViewControllerAnimated(false);
        settle();
    }
}

// A user whose only coupon may not be chosen sees the page of a user without one: the wheel
// on its first amount and period, no coupon row, nothing preset from the coupon; and what a
// join pays is what the wheel shows.
TEST_F(QVAddRatePageTest, ACouponThatMayNotBeChosenLeavesTheWheelAsWithoutOne) {
    const auto user = makeUser();
    for (int status : {0, 2}) {
        SCOPED_TRACE(status);
        // The same account is seeded anew for each status, and before the page opens, because the
        // page takes the coupons from the reply it gets on opening.
        ASSERT_TRUE(server_->core().seedAccount(user.userId,
                                                {{"addRateCoupons",
                                                  {{{"experienceGoldId", "grey"},
                                                    {"experienceGoldBuyAmount", "1000"},
                                                    {"experienceGoldPeriod", "3"},
                                                    {"experienceGoldMoney", "88.00"},
                                                    {"chosenStatus", status}}}}},
                                                nullptr));
        auto page = openLoadedPage();
        auto mgr = page->addRateInfoMgr();
        // Banner, picker, join button and tips. The coupon row is missing from the list here, not
        // just given height 0 as in the rows of fillRows.
        EXPECT_EQ(mgr->itemList()->size(), 4u) << "no coupon row";
        EXPECT_FALSE(mgr->isShowExperienceGoldCell());
        EXPECT_EQ(mgr->nowExperienceGoldId(), "");
        auto cell = std::dynamic_pointer_cast<QVAddRateInfoPickerCell>(
            page->tableView()->cellForRowAtIndexPath(IndexPath{0, 1}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->pickerView->selectedRowInComponent(0), 0);
        EXPECT_EQ(cell->pickerView->selectedRowInComponent(1), 0);
        EXPECT_TRUE(mgr->hasWheelChoice());
        // The coupon would have moved the wheel to 1000 and 3 months. 100 and 1 month are the
        // wheel's first rows, so they show that the coupon had no effect.
        EXPECT_EQ(mgr->selectAmount(), "100");
        ASSERT_TRUE(mgr->selectPickerInfo());
        EXPECT_EQ(mgr->selectPickerInfo()->holdingPeriodMonth, "1");
        root_->popViewControllerAnimated(false);
        settle();
    }
}

// A wheel that shows no period cannot be joined: the buyer is told, and no pay way is asked.
TEST_F(QVAddRatePageTest, AnEmptyWheelCannotBeJoined) {
    auto page = openPage();
    fillRows(page);
    auto mgr = page->addRateInfoMgr();
    // Checked first with full rows, so the false below is known to come from the data without a
    // period.
    EXPECT_TRUE(mgr->hasWheelChoice());
    // Page data without a period: the wheel has an amount but no period to show.
    mgr->handleUpdateList(nlohmann::json{{"minAmount", "100.00"}, {"maxAmount", "500.00"}});
    settle();
    EXPECT_FALSE(mgr->hasWheelChoice());
    page->addRateInfoPresenter()->handleJoinEvent(QVAddRateInfoJoinEventJoin);
    // Lets no time pass, so the toast is read while it is still up.
    settle(0);
    EXPECT_EQ(toastText(), KQVAddRateNoWheelChoice);
}

TEST_F(QVAddRatePageTest, GoldenPage) {
    makeUser({{"demandFen", 1000000}});
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        // The size class comes first, as the window takes its frame from the screen's new bounds
        // and the root view from the window. The page is made only after that, so it is laid out
        // at the new size from the start.
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        auto page = push(ViewController::make<QVAddRateInfoViewController>());
        page->view()->setFrame(window_->bounds());
        ASSERT_TRUE(waitFor([&] { return !page->addRateInfoMgr()->itemList()->empty(); }));
        settleNetwork();
        // A promotion overlay lying over the page would be in the picture. The two seconds after
        // it let running animations end, so the image does not depend on the moment it is taken.
        QVAddRateOperationMgr::sharedInstance()->cancelEvent();
        settle(2);
        window_->layoutIfNeeded();
        const std::string name = "addrate_page_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVAddRate/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
        root_->popViewControllerAnimated(false);
        settle();
    }
    // The screen is shared by the whole process, so the size class is set to 3 for the tests that
    // run afterwards.
    platform::ui::Screen::mainScreen().setSizeClass(3);
}

}  // namespace
