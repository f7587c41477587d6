// The join page against qv-server: rows from the purchase information, the amount rules on
// the real ruler, a balance join confirmed by the payment password that moves exact fen and
// ends on the success page, the routing gate's steps, the failure dialogs and the delayed
// steps on the manual clock; goldens of the page.

#include <QVSourcePaths.h>
#include <gtest/gtest.h>

#include "QVAddRate/Controller/QVAddRateTurnInWayViewController.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBuy/Model/QVBuyParsers.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanPurchaseInfoViewController.h"
#include "QVSevenDaysPlan/View/QVSevenDaysPlanVernierCaliperCell.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/foundation/Base64.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "server/Ledger.h"
#include "server/routes/SevenDaysRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;
using Page = QVSevenDaysPlanPurchaseInfoViewController;

// The tests use a path as a counter: they note how many requests it has had, act, and wait for the
// number to grow. That tells a reload caused by the action from the loads that came before it.
constexpr const char* kInfoPath = "/app/v3/sevenDaysPlan/purchase/info";
constexpr const char* kBalanceSubmitPath = "/app/v3/sevenDaysPlan/purchase/submit";
constexpr const char* kRoutingPath = "/app/v2/recharge/routing/status";

// A test first builds the server's state with makeJoiner, then opens the page with openPage, then
// drives it. The order matters, because the page takes its limits, coupons and sale state from the
// server while it loads.
class QVSevenDaysJoinPageTest : public QVPaymentTest {
  protected:
    // A user with a payment password, a balance, a bound card and the join's limits.
    void makeJoiner(std::int64_t balanceFen, nlohmann::json state = nlohmann::json::object()) {
        // The user comes first: the trade and the card below are written under session_.userId.
        makeUser(std::move(state));
        // The clock stands at 08:00 China time: the day's sale is open from then.
        qvserver::sevenDaysSaleBook(server_->core().router())->setOpenHour(8);
        // The balance is an ordinary "demand" trade whose holding change equals its amount, so
        // holding("demand") starts at balanceFen. 500000 fen is 5,000 yuan; 0 still posts a trade,
        // with nothing in it.
        qvserver::TradeRecord trade;
        trade.userId = session_.userId;
        trade.kind = "buy";
        trade.product = "demand";
        trade.amountFen = balanceFen;
        trade.holdingDeltaFen = balanceFen;
        server_->ledger().post(trade);
        qvserver::CardRecord card;
        card.userId = session_.userId;
        card.bankName = "招商银行";
        card.cardNo = "6225880112345678";
        card.phone = kPhone;
        server_->ledger().addCard(card);
    }
    // Opens a fresh page and returns once its rows are laid out. The amount and the coupon id are
    // set before the push so that they are in place when the purchase information arrives; left
    // empty, they stand for a page opened without a choice from the web page.
    std::shared_ptr<Page> openPage(std::string amount = {}, std::string couponId = {}) {
        auto page = ViewController::make<Page>();
        page->setAmount(std::move(amount));
        page->setExperienceGoldId(std::move(couponId));
        // Counted before the push, since some tests open several pages in a row. A check for "at
        // least one request" would be met at once by the earlier page's load.
        const auto loads = requestsTo(kInfoPath).size();
        push(page);
        EXPECT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > loads; }));
        // The request being out does not mean the reply has been read, so the rows are waited for
        // separately. The layout pass comes last, when there are rows to lay out.
        EXPECT_TRUE(waitFor([&] { return !page->joinItemList().empty(); }));
        settle();
        window_->layoutIfNeeded();
        return page;
    }
    // The ledger counts in fen, the page in yuan: a join of 2000 on the ruler is 200000 here.
    std::int64_t holding(const char* product) {
        return server_->ledger().holdingFen(session_.userId, product);
    }
    // Null while the page has no ruler cell or the cell has no slider. Most callers use the result
    // without a check, so they need a page in the state openPage leaves it in.
    std::shared_ptr<platform::ui::ScrollSlider> ruler(const std::shared_ptr<Page>& page) {
        auto cell = page->vernierCaliperCell();
        return cell && cell->hasScrollSlider() ? cell->scrollSlider() : nullptr;
    }
    // Looks at the direct children only and returns null when no password pop-up is among them,
    // which lets a waitFor condition call it again and again until the pop-up appears.
    std::shared_ptr<QVPayPasswordViewController> popupOver(const std::shared_ptr<Page>& page) {
        for (const auto& child : page->childViewControllers())
            if (auto popup = std::dynamic_pointer_cast<QVPayPasswordViewController>(child))
                return popup;
        return nullptr;
    }
    // The same search for a child of type T. A null result also serves as proof that a sheet has
    // been closed and removed.
    template <class T>
    std::shared_ptr<T> childOf(const std::shared_ptr<Page>& page) {
        for (const auto& child : page->childViewControllers())
            if (auto found = std::dynamic_pointer_cast<T>(child)) return found;
        return nullptr;
    }
};

TEST_F(QVSevenDaysJoinPageTest, RowsFromThePurchaseInformation) {
    // The 8,000 yuan balance is less than the 20000 expected as the most the user can join. The
    // bound card's limit lifts it above the balance, and the quota then caps it.
    makeJoiner(800000, {{"sevenDaysQuota", 20000},
                        {"sevenDaysCoupons",
                         {{{"experienceGoldId", "g1"},
                           {"experienceGoldBuyAmount", "3000"},
                           {"experienceGoldMoney", "8888"}},
                          {{"experienceGoldId", "g2"}, {"experienceGoldBuyAmount", "2000"}}}}});
    auto page = openPage();
    const auto& rows = page->joinItemList();
    // ruler, grey spacer, coupon, button, agreement, tips.
    ASSERT_EQ(rows.size(), 6u);
    // The pointer form of any_cast gives null for another type instead of throwing, so a wrong row
    // order fails the expectation and the test goes on.
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVMinInvestAmountItem>>(&rows[0]));
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVArticleGreyItem>>(&rows[1]));
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVAddRateExperienceGoldListItem>>(&rows[2]));
    EXPECT_EQ(page->investAmount(), "3000") << "the first coupon's buy amount";
    EXPECT_EQ(page->nowExperienceGoldId(), "g1");
    EXPECT_EQ(page->userMaxBuyPower(), QVMinInvestAmountItem::fromYuan(20000))
        << "the card limit, capped by the quota";
    EXPECT_TRUE(page->isJoinButtonEnabled());
    EXPECT_EQ(page->navigationBar()->barTitle(), "7天加入");
    ASSERT_TRUE(ruler(page));
    // currentValue counts steps while setValue below takes yuan: 3000 / 100 = 30, and
    // setValue(2500) gives an amount of "2500".
    EXPECT_EQ(ruler(page)->currentValue(), 30) << "30 steps of 100";

    // Unticking the agreement disables the button; ticking enables it again.
    page->handleCheckBoxEvent(false);
    EXPECT_FALSE(page->isJoinButtonEnabled());
    page->handleCheckBoxEvent(true);
    EXPECT_TRUE(page->isJoinButtonEnabled());

    // A settled value picks the coupon for it; the minimum collapses the row.
    ruler(page)->setValue(2500);
    // 2500 is short of the 3000 that g1 asks but covers the 2000 of g2, so the choice moves to g2
    // although g1 is first in the list.
    EXPECT_EQ(page->investAmount(), "2500");
    EXPECT_EQ(page->nowExperienceGoldId(), "g2");
    EXPECT_EQ(page->showTypeForExperienceGold(), 1);
    ruler(page)->setValue(1000);
    EXPECT_EQ(page->showTypeForExperienceGold(), 2);
    EXPECT_EQ(page->nowExperienceGoldId(), "") << "no coupon sent that the row does not show";
    ruler(page)->setValue(2500);
    EXPECT_EQ(page->nowExperienceGoldId(), "g2") << "back when the row shows it again";
}

TEST_F(QVSevenDaysJoinPageTest, SoldOutShowsTheNoticeAndKeepsTheButtonOff) {
    // The balance is the one that leaves the button enabled in the test above, so here it is the
    // sale status that keeps it off.
    makeJoiner(800000, {{"sevenDaysSaleStatus", 2}});
    auto page = openPage();
    EXPECT_TRUE(page->isSoldOut());
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVProductSaleInfoItem>>(&page->joinItemList()[0]))
        << "the sale notice first";
    EXPECT_FALSE(page->isJoinButtonEnabled());
}

TEST_F(QVSevenDaysJoinPageTest, WebPageAmountAndCoupon) {
    // The two buy amounts lie on either side of the amounts tried below: 6000 reaches g9, while
    // 2000 reaches only g1.
    const nlohmann::json coupons = {
        {{"experienceGoldId", "g1"}, {"experienceGoldBuyAmount", "1000"}},
        {{"experienceGoldId", "g9"}, {"experienceGoldBuyAmount", "6000"}}};
    makeJoiner(800000, {{"sevenDaysCoupons", coupons}});
    auto page = openPage("6000", "g9");
    EXPECT_EQ(page->investAmount(), "6000") << "the web page's amount";
    EXPECT_EQ(page->nowExperienceGoldId(), "g9") << "named by the web page and within reach";
    // Each opening gets a new page, so no amount or coupon carries over from the one before.
    root_->popViewControllerAnimated(false);
    settle();

    // A named coupon out of the amount's reach would be refused after the password: the page
    // picks the coupon the amount reaches instead.
    page = openPage("2000", "g9");
    EXPECT_EQ(page->investAmount(), "2000");
    EXPECT_EQ(page->nowExperienceGoldId(), "g1");
    root_->popViewControllerAnimated(false);
    settle();

    // An amount the ruler cannot show is not taken; an unknown coupon falls back to the
    // optimizer.
    page = openPage("99999999", "zz");
    EXPECT_EQ(page->investAmount(), "1000") << "the first coupon's buy amount";
    EXPECT_EQ(page->showTypeForExperienceGold(), 2) << "the minimum collapses the row";
    EXPECT_EQ(page->nowExperienceGoldId(), "") << "so no coupon goes with the join";
}

TEST_F(QVSevenDaysJoinPageTest, TypedEntryStartsWithThousands) {
    // 100,000 yuan of balance and an equal quota keep 35000 and 35050 well within reach, so a
    // disabled button below can't come from a limit.
    makeJoiner(10000000, {{"sevenDaysQuota", 100000}});
    auto page = openPage();
    page->handleTypedEntry("1000", 1000);
    EXPECT_FALSE(page->isJoinButtonEnabled()) << "the first keystroke of a ruler clears it";
    // A single digit is read as thousands: "3" becomes 3000. The caret is put at 1, between the 3
    // and the zeros, so that a 5 typed next gives "35000", the entry that follows.
    page->handleTypedEntry("3", 3);
    EXPECT_EQ(page->investAmount(), "3000");
    EXPECT_EQ(ruler(page)->textField()->text(), "3000");
    EXPECT_EQ(ruler(page)->textField()->selectedTextRange().location, 1u) << "after the 3";
    EXPECT_TRUE(page->isJoinButtonEnabled());
    page->handleTypedEntry("35000", 35000);
    EXPECT_EQ(page->investAmount(), "35000");
    EXPECT_TRUE(page->isJoinButtonEnabled());
    // 35050 leaves 50 over the step of 100. The button goes off, yet the amount is stored all the
    // same, as the last expectation shows.
    page->handleTypedEntry("35050", 35050);
    EXPECT_FALSE(page->isJoinButtonEnabled()) << "off the multiple";
    page->handleTypedEntry("", 0);
    EXPECT_FALSE(page->isJoinButtonEnabled());
    EXPECT_EQ(page->investAmount(), "35050") << "an emptied field keeps the amount";
}

TEST_F(QVSevenDaysJoinPageTest, BalanceJoinWithThePasswordMovesExactFen) {
    makeJoiner(500000);  // 5,000 yuan
    auto page = openPage();
    // The amount is settled before the way of paying is chosen; the pop-up's text and the
    // submitted amount both come from it.
    ruler(page)->setValue(2000);
    ASSERT_EQ(page->investAmount(), "2000");
    // The pay-way sheet's choice of the balance.
    page->handleAddRateEventCallBackEvent(QVSevenDaysPurchaseEventTypeBalance, {});
    std::shared_ptr<QVPayPasswordViewController> popup;
    // The condition assigns popup and tests it in one go, so after a successful wait the variable
    // holds the pop-up that was found.
    ASSERT_TRUE(waitFor([&] { return (popup = popupOver(page)) != nullptr; }));
    settle();
    EXPECT_EQ(popup->amountText(), "2,000.00元");
    EXPECT_TRUE(requestsTo(kRoutingPath).empty()) << "the balance runs no routing check";
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kBalanceSubmitPath).empty(); }));
    // Sending the request and leaving the page are two separate waits. The ledger is read after
    // both, when the server has answered.
    ASSERT_TRUE(waitFor([&] { return top() != page; }));
    settle();
    // 2000 yuan is 200000 fen, and 500000 - 200000 = 300000 stays in the balance. Checking both
    // sides shows that the money was moved, neither created nor lost.
    EXPECT_EQ(holding("sevenDays"), 200000);
    EXPECT_EQ(holding("demand"), 300000);
    auto success = std::dynamic_pointer_cast<QVTradeResultSuccessViewController>(top());
    ASSERT_TRUE(success);
    EXPECT_EQ(success->tradeResultType(), QVTradeResultTypeSevenDaysJoin);
    EXPECT_FALSE(success->businessId().empty());
    // The amount travels as text in whole yuan, not in fen, and a join without a coupon sends an
    // empty id.
    const auto body = requestsTo(kBalanceSubmitPath).front().params;
    EXPECT_EQ(body["amount"], "2000");
    EXPECT_EQ(body["passwordType"], 1);
    EXPECT_EQ(body["experienceGoldId"], "");
}

TEST_F(QVSevenDaysJoinPageTest, PayWaySheetChoosesTheWay) {
    makeJoiner(500000);
    auto page = openPage();
    // The ruler is moved before the sheet is asked for, because the payment ways are requested for
    // the current amount.
    ruler(page)->setValue(3000);
    page->handlePurchaseEventCallBackEvent();
    std::shared_ptr<QVAddRateTurnInWayViewController> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = childOf<QVAddRateTurnInWayViewController>(page)); }));
    EXPECT_EQ(requestsTo("/app/v1/plan/sevenDay/payment").back().params["amount"], "3000");
    ASSERT_EQ(page->turnInWayList().size(), 3u) << "the head row and two ways";
    // Closing sends nothing and keeps the way.
    sheet->hideActionSheetView(nullptr);
    settle();
    // The closed sheet has to be gone before the next one is requested. Otherwise the second wait
    // would find the old sheet at once and the tap would go to it.
    EXPECT_FALSE(childOf<QVAddRateTurnInWayViewController>(page));
    EXPECT_TRUE(requestsTo(kRoutingPath).empty());
    // The bank card: the routing check for the amount, recharge type 3.
    page->handlePurchaseEventCallBackEvent();
    ASSERT_TRUE(waitFor([&] { return (sheet = childOf<QVAddRateTurnInWayViewController>(page)); }));
    // Index 0 is the head row, so the ways stand at 1 and 2 and the card is the second of them.
    // The value form of any_cast throws if the entry holds another type.
    auto card = std::any_cast<std::shared_ptr<QVAddRateTurnInWayItem>>(page->turnInWayList()[2]);
    sheet->turnInWayCellClick(card);
    settle();
    EXPECT_EQ(page->purchaseEventType(), QVSevenDaysPurchaseEventTypeBankCard);
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kRoutingPath).empty(); }));
    EXPECT_EQ(requestsTo(kRoutingPath).front().params["rechargeType"], "3");
}

// Made-up replies go straight into handleBuyStatusOfRouting, all on one page. From step 2 on, each
// reply gets past the steps before it and stops at the next one, so the sequence shows the order
// as well as the effects.
TEST_F(QVSevenDaysJoinPageTest, RoutingGateStepsInOrder) {
    makeJoiner(100000);
    auto page = openPage();
    auto parser = std::make_shared<QVCheckRoutingStatusParser>();
    // settle(0) lets work that is already due run without moving the manual clock. Step 4 needs
    // this: its toast comes 0.1 s later and must not be visible right after the reply.
    auto run = [&](nlohmann::json data) {
        parser->setDataDictionary(data);
        page->handleBuyStatusOfRouting(parser);
        settle(0);
    };
    // 1: an account that buys through the current product's page goes there first.
    run({{"demandStatus", 2}, {"isBindCard", 0}, {"paymentPasswordStatus", 0}});
    settle();
    EXPECT_EQ(top()->className(), "QVCurrentBabyViewController");
    root_->popToViewController(page, false);
    settle();
    // 2: no card, status 2: nothing at all.
    run({{"isBindCard", 0}, {"verifyStatus", 2}});
    EXPECT_EQ(top(), page);
    EXPECT_FALSE(alert());
    // 3: no password (and not the first-purchase SMS): the set-password alert.
    run({{"isBindCard", 1}, {"paymentPasswordStatus", 0}, {"payCheck", {{"checkType", 2}}}});
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "为保障您的交易安全，请先设置支付密码");
    // The alert is closed before the next reply, so that it does not stay over the page during the
    // later steps.
    tapAlertButton("取消");
    settle();
    // 4: the bank refuses: its message 0.1 s later, nothing else, even with a dialog asked.
    run({{"isBindCard", 1},
         {"paymentPasswordStatus", 1},
         {"bankStatus", 1},
         {"bankMessage", "银行维护中"},
         {"tipViewInfo", {{"isShowTipView", 1}}},
         {"payCheck", {{"checkType", 2}}}});
    EXPECT_EQ(toastText(), "") << "not yet";
    settle(0.1);
    EXPECT_EQ(toastText(), "银行维护中");
    EXPECT_FALSE(page->shownDialog());
    // The toast view is shared, so the text of step 4 would stay in it for whatever reads it next.
    QVToastView::sharedToastView()->hide();
    // 5: the confirm dialog; its OK runs step 6 with the reply that opened it.
    run({{"isBindCard", 1},
         {"paymentPasswordStatus", 1},
         {"tipViewInfo", {{"isShowTipView", 1}, {"tipViewTitle", "确认"}}},
         {"payCheck", {{"checkType", 2}}}});
    auto dialog = page->shownDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleText(), "确认");
    // No further reply is fed in here: the pop-up that follows has to come from the checkType 2
    // kept from the reply that opened the dialog.
    dialog->handleOKEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return popupOver(page) != nullptr; })) << "6: password, type 30";
    EXPECT_FALSE(dialog->parentViewController());
}

TEST_F(QVSevenDaysJoinPageTest, FailuresByRequestAndCode) {
    makeJoiner(100000);
    auto page = openPage();
    // Calls the failure block directly with a request type and a code, so no server state is
    // needed to produce each error. The fixed text makes it easy to see where the message ends up.
    auto fail = [&](QVSevenDaysRequestType type, long code) {
        page->seventDaysNetworkRequestFailureBlock(type,
                                                   QVRequestError::errorWithCode(code, "错了"));
    };
    // Amount too small: a centred dialog whose button reloads the information.
    fail(QVSevenDaysRequestTypeBalanceSubmit, -30302);
    auto dialog = page->shownDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->messageText(), "错了");
    // Counted while the dialog is still open, so only a load that follows its button can satisfy
    // the wait.
    const auto loads = requestsTo(kInfoPath).size();
    dialog->handleOKEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > loads; }));
    settle();
    // Sold out: "去预约" leaves the page.
    fail(QVSevenDaysRequestTypeAgentSubmit, -30303);
    ASSERT_TRUE(page->shownDialog());
    EXPECT_EQ(page->shownDialog()->titleText(), "已售罄");
    page->shownDialog()->handleOKEvent(nullptr);
    settle();
    EXPECT_NE(top(), page);
    // The same page object goes back on the stack, and the remaining cases run on it.
    push(page);

    // -10303 on the card submit: the toast 0.1 s later, the reload 1.5 s later.
    settleNetwork();
    QVToastView::sharedToastView()->hide();
    const auto before = requestsTo(kInfoPath).size();
    fail(QVSevenDaysRequestTypeAgentSubmit, -10303);
    EXPECT_EQ(toastText(), "");
    settle(0.1);
    EXPECT_EQ(toastText(), "错了");
    // 0.1 + 1.0 = 1.1 s have passed and no reload may have started yet. The 0.5 s below brings it
    // to 1.6 s, just past the 1.5 s mark.
    settle(1.0);
    EXPECT_EQ(requestsTo(kInfoPath).size(), before);
    settle(0.5);
    ASSERT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > before; }));
    settle();

    // The balance-lack failure page on the card submit; a kicked-offline code shows nothing.
    fail(QVSevenDaysRequestTypeAgentSubmit, -30108);
    settle();
    auto failPage = std::dynamic_pointer_cast<QVTradeResultFailViewController>(top());
    ASSERT_TRUE(failPage);
    EXPECT_EQ(failPage->titleText(), "错了");
    root_->popToViewController(page, false);
    settle();
    // The next expectation is an empty toast, so any text left from before has to be cleared
    // first.
    QVToastView::sharedToastView()->hide();
    fail(QVSevenDaysRequestTypePurchaseInfo, -101);
    EXPECT_EQ(toastText(), "");
    // A code without handling of its own, on a request that is not a submit. Its toast is there at
    // once, without the 0.1 s delay seen above.
    fail(QVSevenDaysRequestTypePaymentWays, -777);
    EXPECT_EQ(toastText(), "错了");
}

// A join posted without a result the page can read: never "网络连接失败", never silence. The
// page says the outcome is unknown, and its button asks the server for the page again.
TEST_F(QVSevenDaysJoinPageTest, AJoinWithoutAReadableResultIsAnUnknownOutcome) {
    makeJoiner(100000);
    auto page = openPage();
    // Each reply closure captures the page by reference and acts on it when the loop calls it, so
    // all cases run on the same page, one after another.
    struct Case {
        const char* name;
        std::function<void()> reply;
    };
    // The cases enter at different points: the card reply handler, the success block, the failure
    // block and the completion of the first-purchase SMS. All of them must end in the same alert.
    const Case cases[] = {
        {"card reply, status 0",
         [&] {
             page->handleBandCardAgentInfo({{"tradeStatus", 0}});
         }},
        {"card reply, status 5",
         [&] {
             page->handleBandCardAgentInfo({{"tradeStatus", 5}});
         }},
        {"card submit succeeded without data",
         [&] {
             // An empty optional is a success without a body. It can be taken neither for a
             // finished join nor for a refused one.
             page->seventDaysNetworkRequestSuccessBlock(QVSevenDaysRequestTypeAgentSubmit,
                                                        std::optional<nlohmann::json>());
         }},
        {"balance submit, connection lost",
         [&] {
             page->seventDaysNetworkRequestFailureBlock(
                 QVSevenDaysRequestTypeBalanceSubmit,
                 QVRequestError::errorWithNSError(platform::Error{"NSURLErrorDomain", -1005, ""}));
         }},
        {"card submit, unreadable reply",
         [&] {
             page->seventDaysNetworkRequestFailureBlock(
                 QVSevenDaysRequestTypeAgentSubmit, QVRequestError::errorWithNSError(std::nullopt));
         }},
        {"first-purchase SMS submit, connection lost",
         [&] {
             page->errorCompletion(
                 QVRequestError::errorWithNSError(platform::Error{"NSURLErrorDomain", -1005, ""}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.reply();
        settle();
        // The page must stay on top: a success or failure page would claim a result that is not
        // known.
        EXPECT_EQ(top(), page);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), QVTradeOutcomeUnknown::kTitle);
        EXPECT_EQ(toastText(), "");
        const auto loads = requestsTo(kInfoPath).size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > loads; }));
        // The reload ends here, before the next case takes its own count; a late request would
        // otherwise pass for that case's reload.
        settleNetwork();
        settle();
    }
}

TEST_F(QVSevenDaysJoinPageTest, CardReplyStates) {
    makeJoiner(100000);
    auto page = openPage();
    // Status 3 asks for the bank's SMS code, and purchaseInfoMgr then holds the SMS page. The
    // check kind 7 is there to show how a kind the page does not know is read.
    page->handleBandCardAgentInfo({{"tradeStatus", 3}, {"payCheck", {{"checkType", 7}}}});
    auto sms = page->purchaseInfoMgr()->paymentMessageValidationViewController();
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->payCheckInfo()->payCheckType, 0) << "an unknown kind becomes 0";
    // The failed result is handed over as the SMS page would report it, and its text becomes the
    // title of the failure page.
    page->handleSmsResult(QVSevenDaysSmsResultCodeFailed, std::string("卡余额不足"));
    settle();
    EXPECT_FALSE(sms->parentViewController()) << "the SMS page is taken away";
    auto failPage = std::dynamic_pointer_cast<QVTradeResultFailViewController>(top());
    ASSERT_TRUE(failPage);
    EXPECT_EQ(failPage->titleText(), "卡余额不足");
}

TEST_F(QVSevenDaysJoinPageTest, GoldenPage) {
    makeJoiner(800000, {{"sevenDaysCoupons",
                         {{{"experienceGoldId", "g1"},
                           {"experienceGoldBuyAmount", "2000"},
                           {"experienceGoldMoney", "8888"}}}}});
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        // The size class is set first because the window's frame is taken from the screen's bounds
        // and the root view's frame from the window. In another order the page would be laid out
        // at the previous size.
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        auto page = openPage();
        page->view()->setFrame(window_->bounds());
        settle();
        window_->layoutIfNeeded();
        // Each size class has its own golden, for example sevendays_join_class1.png.
        const std::string name = "sevendays_join_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVSevenDaysPlan/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
        root_->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVSevenDaysJoinPageTest, BankSmsResultsByCode) {
    makeJoiner(100000);
    auto page = openPage();
    // Requests from the opening finish first, so the row that expects a reload cannot be met by
    // one of them.
    settleNetwork();
    // What the page is expected to do with a code; the switch below turns each value into its
    // checks.
    enum class Shows { Dialog, SoldOutDialog, Toast, Reload, FailPage };
    const struct {
        QVSevenDaysSmsResultCode code;
        Shows shows;
    } rows[] = {
        {QVSevenDaysSmsResultCode30302, Shows::Dialog},
        {QVSevenDaysSmsResultCode30303, Shows::SoldOutDialog},
        {QVSevenDaysSmsResultCodeRetryToast, Shows::Toast},
        {QVSevenDaysSmsResultCodeRetryReload, Shows::Reload},
        {QVSevenDaysSmsResultCodeOtherError, Shows::Toast},
        {QVSevenDaysSmsResultCode6003, Shows::FailPage},
        {QVSevenDaysSmsResultCode30108, Shows::FailPage},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.code));
        // The toast view is shared between the rows. Without this a toast row could pass on the
        // same text left by an earlier one.
        QVToastView::sharedToastView()->hide();
        const auto loads = requestsTo(kInfoPath).size();
        page->handleSmsResult(row.code, std::string("短信结果"));
        switch (row.shows) {
            case Shows::Dialog:
            case Shows::SoldOutDialog: {
                auto dialog = page->shownDialog();
                ASSERT_TRUE(dialog);
                EXPECT_EQ(dialog->messageText(), "短信结果");
                // The title is optional; value_or makes a missing title and an empty one compare
                // equal, so only the sold-out dialog has to carry a text.
                EXPECT_EQ(dialog->titleText().value_or(""),
                          row.shows == Shows::SoldOutDialog ? "已售罄" : "");
                // The dialog is taken down so that shownDialog in a later row cannot return this
                // one.
                dialog->hidden();
                break;
            }
            case Shows::Toast:
                EXPECT_EQ(toastText(), "短信结果");
                break;
            case Shows::Reload:
                EXPECT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > loads; }));
                settleNetwork();
                break;
            case Shows::FailPage: {
                settle();
                auto failPage = std::dynamic_pointer_cast<QVTradeResultFailViewController>(top());
                ASSERT_TRUE(failPage);
                EXPECT_EQ(failPage->titleText(), "短信结果");
                // The failure page lies on top of the join page; the next row needs the join page
                // in front again.
                root_->popToViewController(page, false);
                settle();
                break;
            }
        }
    }
}

// The bank's SMS pop-up of a card join, against qv-server: a wrong code keeps it open with
// the server's message and an empty code field; nothing is joined and no one is told.
TEST_F(QVSevenDaysJoinPageTest, AWrongBankSmsCodeKeepsThePopUpOpen) {
    // With no balance at all, the 1,000 yuan joined at the end cannot have come from it.
    makeJoiner(0);
    auto page = openPage();
    auto sms = ViewController::make<QVPaymentMessageValidationViewController>();
    sms->view()->setFrame(page->view()->frame());
    sms->setPaymentMessageValidationType(QVPaymentMessageValidationTypeSevenDays);
    auto info = std::make_shared<QVPayCheckInfo>();
    // The phone number is handed over in base64, and it is the same kPhone under which the
    // server's code is looked up below.
    info->phoneNumber = platform::base64Encode(kPhone);
    info->smsCountDownTime = 60;
    sms->setPayCheckInfo(info);
    sms->setRechargeAmount(1000);
    // Collects each result the pop-up reports. It must still be empty after the wrong code,
    // because a report is what would make the owner act.
    std::vector<int> heard;
    sms->setSmsCodeSenvenDayCompletion(
        [&](QVSevenDaySmsPayResult result, const std::any&) { heard.push_back(result); });
    // The order of a child controller: the parent is told first, then the view is added, then the
    // child learns that the move is over.
    page->addChildViewController(sms);
    page->view()->addSubview(sms->view());
    sms->didMoveToParentViewController(page.get());
    // The code is requested before any is typed. The countdown starts when the sending has
    // succeeded, so after this wait the server has a code to compare with.
    sms->handleGetVerifyCodeButtonClickEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return sms->isCountingDown(); })) << "the code was sent";

    sms->verifyCodeTextField()->setText("000000");
    sms->handleCertainButtonClickEvent(nullptr);
    // The wait ends on any of three outcomes: a warning, a reported result or a removed pop-up. A
    // wrong reaction then fails at the expectation that names it instead of running into the
    // timeout.
    ASSERT_TRUE(waitFor([&] {
        return !sms->warningLabel()->text().empty() || !heard.empty() ||
               !sms->parentViewController();
    }));
    EXPECT_EQ(sms->warningLabel()->text(), "验证码错误或已失效，请重新输入");
    EXPECT_EQ(sms->verifyCodeTextField()->text(), "");
    EXPECT_EQ(sms->parentViewController(), page) << "it stays for another try";
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(holding("sevenDays"), 0);

    // The right code joins: the amount the page prints ("1000.000000") is 1,000.00.
    const auto code = server_->store().lastSmsCode(kPhone).value_or("");
    // No new code is requested: the first one still works after the failed try, in the same
    // pop-up.
    sms->verifyCodeTextField()->setText(code);
    sms->handleCertainButtonClickEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, (std::vector<int>{QVSevenDaySmsPayResultSuccess}));
    EXPECT_EQ(holding("sevenDays"), 100000);
}

}  // namespace
