// The add-rate data manager against qv-server: its login gates, the codes every reply
// raises (loading, network failure, server messages, kicked-offline silence, replies of
// another type), the rows and coupon choice a page-data reply leaves, the routing check's
// reload on the manual clock, and a balance submit that moves exactly the amount.

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInParsers.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInRequests.h"
#include "QVAddRate/Model/QVAddRateInfoMgr.h"
#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBuy/Model/QVBuyParsers.h"
#include "platform/foundation/HttpClient.h"
#include "server/Ledger.h"
#include "server/ServerClock.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using Json = nlohmann::json;
using platform::ui::ViewController;

// Request paths handed to requestsTo() to check whether a call reached the server. They are the
// page data, the pay ways, the reservation and the submit.
constexpr const char* kArdataInfoPath = "/app/v2/regular/info";
constexpr const char* kArdataWaysPath = "/app/regular/paymentInfo";
constexpr const char* kArdataOrderPath = "/app/vII/loadOrderAddRate";
constexpr const char* kArdataAgentPath = "/app/v3/regular/agent/submit";

// Fixture that runs a real QVAddRateInfoMgr against the test server and records each event it
// raises. Tests either send a request and wait with waitForReply(), or pass a reply straight to
// one of the manager's handlers. They then compare codes_, where the order matters as much as the
// content.
class QVAddRateDataMgrTest : public QVPaymentTest {
  protected:
    void SetUp() override {
        QVPaymentTest::SetUp();
        // The cache is shared by the process, so it is emptied to keep page data of an earlier
        // test from reaching this manager.
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        mgr_ = std::make_shared<QVAddRateInfoMgr>();
        // Code and context are pushed together, so codes_[i] and contexts_[i] belong to the same
        // event. The block captures the fixture, which therefore has to outlive the manager.
        mgr_->setAddRateInfoEventCallBackBlock([this](std::uint64_t code, const std::any& context) {
            codes_.push_back(code);
            contexts_.push_back(context);
        });
    }
    void TearDown() override {
        // Offline is a static switch on the HTTP client. It is reset here so that a test which
        // stops early does not leave later ones without a network.
        platform::HttpClient::setOffline(false);
        // The manager goes before the base class takes down what it uses, and while the vectors
        // its callback writes to still exist.
        mgr_.reset();
        QVPaymentTest::TearDown();
    }
    // Empties both vectors together to keep them in step. Call it before sending a second request,
    // because waitForReply() would otherwise be satisfied at once by the hide-loading code of the
    // first.
    void clear() {
        codes_.clear();
        contexts_.clear();
    }
    // Waits for the hide-loading code of the request just sent.
    void waitForReply() {
        // A failed ASSERT leaves only this helper, not the test that called it. The test goes on
        // and its own checks run on the codes received so far.
        ASSERT_TRUE(waitFor([&] {
            for (auto code : codes_)
                if (code == QVAddRateInfoEventCodeHideLoading) return true;
            return false;
        }));
        // Hide-loading is raised before the code that tells the outcome, so the loop is settled
        // once more to let that second code arrive.
        settle(0);
    }
    template <class T>
    std::shared_ptr<T> row(std::size_t index) const {
        // The list holds rows of different types in std::any. The pointer form of any_cast returns
        // null for another type instead of throwing, so a test can ask whether row n is a T. An
        // index past the end gives null too.
        const auto& list = *mgr_->itemList();
        const auto* held =
            index < list.size() ? std::any_cast<std::shared_ptr<T>>(&list[index]) : nullptr;
        return held ? *held : nullptr;
    }
    std::string lastText() const {
        // Needs at least one recorded event. A context that is not a string gives a marker text,
        // which makes the failed comparison readable.
        const auto* text = std::any_cast<std::string>(&contexts_.back());
        return text ? *text : "<no text>";
    }
    void seedCoupons(const Json& coupons) {
        // Changes the account on the server only. The manager sees the coupons with its next
        // page-data request.
        std::string error;
        EXPECT_TRUE(
            server_->core().seedAccount(session_.userId, {{"addRateCoupons", coupons}}, &error))
            << error;
    }

    std::shared_ptr<QVAddRateInfoMgr> mgr_;
    std::vector<std::uint64_t> codes_;
    std::vector<std::any> contexts_;
};

// One coupon in the form the server sends it. Amount and months are strings, as the manager
// receives them, and decide which coupon gets picked.
Json ardataCouponJson(const std::string& id, const std::string& amount, const std::string& months) {
    return {{"experienceGoldId", id},
            {"experienceGoldName", "体验金"},
            {"experienceGoldPeriod", months},
            {"experienceGoldBuyAmount", amount},
            {"experienceGoldMoney", "88.88元"},
            {"experienceGoldAccrualDay", "7"},
            {"chosenStatus", 1}};
}

TEST_F(QVAddRateDataMgrTest, LoggedOutSendsNothingButTheRoutingCheckAndOlderSubmits) {
    // No user was made, so these four calls must stop at the login gate. They raise no code at
    // all, not even show-loading, which would leave a spinner that nothing hides.
    mgr_->listDataNetRequest();
    mgr_->loadOrderAddRateRequest();
    mgr_->loadAddRateTurnInWayRequest();
    mgr_->turnInAddRateNetRequestWithAmount("100", "AR01", "pt", 0);
    // Gives a wrongly sent request time to reach the server, so that the empty request lists below
    // mean something.
    settleNetwork();
    EXPECT_TRUE(codes_.empty());
    EXPECT_TRUE(requestsTo(kArdataInfoPath).empty());
    EXPECT_TRUE(requestsTo(kArdataOrderPath).empty());
    EXPECT_TRUE(requestsTo(kArdataWaysPath).empty());
    EXPECT_TRUE(requestsTo(kArdataAgentPath).empty());

    mgr_->loadAddRateRoutingStatusRequest();
    // Show-loading is raised inside the call itself, before any reply, so it can be checked
    // without waiting.
    EXPECT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeShowLoading}));
    waitForReply();
    // The server refuses without a session: the log-out handling takes over, nothing shown.
    EXPECT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeShowLoading,
                                                  QVAddRateInfoEventCodeHideLoading}));
}

TEST_F(QVAddRateDataMgrTest, PageDataBuildsTheRowsInOrder) {
    makeUser();
    mgr_->listDataNetRequest();
    waitForReply();
    // This is the order of a good reply: the spinner goes first, then the list is reloaded.
    ASSERT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeShowLoading,
                                                  QVAddRateInfoEventCodeHideLoading,
                                                  QVAddRateInfoEventCodeReloadList}));
    // Without coupons: banner, picker, join, tips.
    ASSERT_EQ(mgr_->itemList()->size(), 4u);
    EXPECT_TRUE(row<QVAddRateInfoBannerItem>(0));
    const auto picker = row<QVAddRateInfoPickerItem>(1);
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->itemList.size(), 4u);
    EXPECT_EQ(picker->itemList[0]->holdingPeriodMonth, "1");
    EXPECT_EQ(picker->itemList[3]->holdingPeriodMonth, "12");
    EXPECT_TRUE(row<QVAddRateInfoJoinBtnItem>(2));
    EXPECT_TRUE(row<QVAddRateInfoTipsItem>(3));
    EXPECT_EQ(mgr_->addRateBuyStatus(), 1);
    EXPECT_TRUE(mgr_->isReloadPickerView());
    EXPECT_FALSE(mgr_->isShowExperienceGoldCell());

    // With coupons the coupon row stands between picker and join button, the first coupon
    // preset; its buy amount above the minimum becomes the amount.
    seedCoupons(
        Json::array({ardataCouponJson("C1", "500", "3"), ardataCouponJson("C2", "100", "1")}));
    // Removes the codes of the first load, so that the next wait is for the second reply.
    clear();
    mgr_->listDataNetRequest();
    waitForReply();
    ASSERT_EQ(mgr_->itemList()->size(), 5u);
    ASSERT_TRUE(row<QVAddRateInfoExperienceGoldItem>(2));
    EXPECT_TRUE(mgr_->isShowExperienceGoldCell());
    // The first coupon, C1, is preset as both the current and the old id. Its 500 replaces the
    // amount and its 3 months select the picker entry, so coupon, amount and period agree from the
    // start.
    EXPECT_EQ(mgr_->nowExperienceGoldId(), "C1");
    EXPECT_EQ(mgr_->oldExperienceGoldId(), "C1");
    EXPECT_EQ(mgr_->selectAmount(), "500");
    EXPECT_EQ(mgr_->selectPickerInfo()->holdingPeriodMonth, "3");
    EXPECT_EQ(mgr_->experienceGoldList().size(), 2u);
}

TEST_F(QVAddRateDataMgrTest, CouponChoiceOfAPageDataReply) {
    struct Row {
        const char* name;
        // Where the page was opened from. From a limited offer, the offer's amount and months
        // decide which coupon fits. Otherwise the first coupon is taken.
        long from;
        std::string offerAmount, offerMonths;  // the page's coupon (limited offer)
        Json coupons;
        std::string amount;  // selectAmount after
        bool shown;
        std::string nowId;
    };
    // A coupon fits an offer when neither its amount nor its months exceed the offer's. With 200
    // and 1 month, C1 fails on 300 and C2 on 3 months. With 1000 and 6 months, C1 fails on 2000
    // and C2 is taken with 500 and 3, although C3 would match exactly. The amount stays the
    // offer's in both rows.
    const std::vector<Row> rows = {
        {"coupon below the minimum gives the minimum", KQVAddRateFromNormal, "", "",
         Json::array({ardataCouponJson("C1", "50", "1")}), "100.00", true, "C1"},
        {"coupon equal to the minimum gives the minimum", KQVAddRateFromNormal, "", "",
         Json::array({ardataCouponJson("C1", "100", "1")}), "100.00", true, "C1"},
        {"offer: none fits, row hidden, no coupon sent", KQVAddRateFromLimitedOffer, "200", "1",
         Json::array({ardataCouponJson("C1", "300", "1"), ardataCouponJson("C2", "100", "3")}),
         "200", false, ""},
        {"offer: the first fitting in reply order", KQVAddRateFromLimitedOffer, "1000", "6",
         Json::array({ardataCouponJson("C1", "2000", "1"), ardataCouponJson("C2", "500", "3"),
                      ardataCouponJson("C3", "1000", "6")}),
         "1000", true, "C2"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts without cached page data, so that its result comes from its own reply.
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        // The manager reads the origin and the offer from the page, so the page is filled and
        // attached before the reply is handled.
        auto page = ViewController::make<QVAddRateInfoViewController>();
        page->setFromWhichViewController(r.from);
        auto offer = std::make_shared<QVAddRateExperienceGoldListItem>();
        offer->experienceGoldBuyAmount = r.offerAmount;
        offer->experienceGoldPeriod = r.offerMonths;
        page->setExperienceGoldListItem(offer);
        mgr_->setAddrateViewController(page);
        clear();
        // The reply goes straight to the handler with no request behind it. That is why the reload
        // code stands alone below, without the two loading codes.
        mgr_->handleUpdateList(Json{{"minAmount", "100.00"},
                                    {"experienceGoldList", r.coupons},
                                    {"showExperienceGoldType", 1}});
        // For the coupon of "100" the expected text is "100.00", which shows that the minimum's
        // own text is used when the two are equal.
        EXPECT_EQ(mgr_->selectAmount(), r.amount);
        EXPECT_EQ(mgr_->isShowExperienceGoldCell(), r.shown);
        EXPECT_EQ(mgr_->nowExperienceGoldId(), r.nowId);
        // The coupon row is in the list whether it shows or not.
        EXPECT_TRUE(row<QVAddRateInfoExperienceGoldItem>(2));
        // The id of the chosen coupon is written into the offer object, which the page shares, so
        // the page and the manager name the same coupon.
        if (r.from == KQVAddRateFromLimitedOffer && r.shown) {
            EXPECT_EQ(offer->experienceGoldId, r.nowId);
        }
        EXPECT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeReloadList}));
    }

    // No coupons offered (the earlier one used up): the row goes and no coupon is sent.
    mgr_->handleUpdateList(Json{{"minAmount", "100.00"}, {"addRateAssets", ""}});
    // Both ids have to be emptied. The last table row left C2 chosen, and a leftover id would go
    // along with a purchase.
    EXPECT_EQ(mgr_->nowExperienceGoldId(), "");
    EXPECT_EQ(mgr_->oldExperienceGoldId(), "");
    EXPECT_FALSE(mgr_->isShowExperienceGoldCell());
    // Without coupons the row is left out of the list, unlike the offer case above where it is
    // there but hidden.
    EXPECT_EQ(mgr_->itemList()->size(), 4u);
}

TEST_F(QVAddRateDataMgrTest, OlderRepliesAreAnsweredByTypeAndOutcome) {
    // Wraps data in the envelope these handlers read. The type says which request is answered, and
    // error 0 means success.
    auto reply = [](long type, long error, const char* message, Json data = Json::object()) {
        return Json{{"control", {{"type", type}, {"error", error}, {"message", message}}},
                    {"data", data}};
    };
    const Json ways = {{"paymentInfo", Json::array({{{"paymentMethod", 1}}})}};
    struct Row {
        const char* name;
        int handler;  // 0 reservation, 1 pay ways, 2 submit result
        Json reply;
        std::vector<std::uint64_t> codes;
    };
    // The types are 168 for a reservation, 441 for the pay ways, and 445 and 443 for the two
    // submits. A reply of the wrong type is no response even with error 0. The kicked-offline code
    // -20401 raises nothing. A refusal with -10303 shows a toast for a reservation, but counts as
    // no response for the pay ways. Submit replies of the right type are passed on whatever their
    // error is.
    const std::vector<Row> rows = {
        {"reservation accepted",
         0,
         reply(168, 0, "预约成功"),
         {QVAddRateInfoEventCodeOrderSuccess}},
        {"reservation of another type, even a success",
         0,
         reply(441, 0, "ok"),
         {QVAddRateInfoEventCodeNoResponse}},
        {"reservation refused", 0, reply(168, -10303, "已开售"), {QVAddRateInfoEventCodeShowToast}},
        {"reservation, kicked offline", 0, reply(168, -20401, "失效"), {}},
        {"pay ways", 1, reply(441, 0, "", ways), {QVAddRateInfoEventCodeShowTurnInWay}},
        {"pay ways, empty list", 1, reply(441, 0, "", {{"paymentInfo", Json::array()}}), {}},
        {"pay ways refused", 1, reply(441, -10303, "金额有误"), {QVAddRateInfoEventCodeNoResponse}},
        {"pay ways, kicked offline", 1, reply(441, -20401, "失效"), {}},
        {"pay ways of another type",
         1,
         reply(168, 0, "", ways),
         {QVAddRateInfoEventCodeNoResponse}},
        {"balance submit result", 2, reply(445, 0, ""), {QVAddRateInfoEventCodeOldTurnInResult}},
        {"quick submit refused is still a result",
         2,
         reply(443, -6003, "失败"),
         {QVAddRateInfoEventCodeOldTurnInResult}},
        {"submit of another type",
         2,
         reply(441, 0, ""),
         {QVAddRateInfoEventCodeOldTurnInNoResponse}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        clear();
        // At most one handler runs for each row, chosen by its number.
        if (r.handler == 0) mgr_->handleOrderAddRateSuccess(r.reply);
        if (r.handler == 1) mgr_->handleAddRateTurnInWaySuccess(r.reply);
        if (r.handler == 2) mgr_->handleTurnInAddRateSuccess(r.reply);
        EXPECT_EQ(codes_, r.codes);
    }
    // The table compares codes only. These calls check that the server's own message travels
    // along, for a success as well as for a refusal.
    mgr_->handleOrderAddRateSuccess(reply(168, 0, "预约成功"));
    EXPECT_EQ(lastText(), "预约成功");
    mgr_->handleOrderAddRateSuccess(reply(168, -10303, "已开售"));
    EXPECT_EQ(lastText(), "已开售");
}

TEST_F(QVAddRateDataMgrTest, NetworkFailureShowsTheNetworkViewForBothProtocols) {
    makeUser();
    // Stays on for both requests, and TearDown switches it back.
    platform::HttpClient::setOffline(true);
    mgr_->listDataNetRequest();
    waitForReply();
    EXPECT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeShowLoading,
                                                  QVAddRateInfoEventCodeHideLoading,
                                                  QVAddRateInfoEventCodeNetworkBad}));
    clear();
    // The pay ways are asked for a given amount, so one is set before the request.
    mgr_->setSelectAmount("100");
    mgr_->loadAddRateTurnInWayRequest();
    waitForReply();
    EXPECT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeShowLoading,
                                                  QVAddRateInfoEventCodeHideLoading,
                                                  QVAddRateInfoEventCodeNetworkBad}));
}

// The page data refused, garbled or cut off asks the page to say so in itself (with the
// words to use); a pay-way reply of any of these tells the user too (a lost connection by
// the network view), so the join button is tapped again instead of doing nothing.
TEST_F(QVAddRateDataMgrTest, FailedRepliesAreToldForThePageAndThePayWays) {
    using qvserver::Fault;
    makeUser();
    struct Case {
        const char* name;
        const char* path;
        Fault::Kind fault;
        // The last code expected. The page data gives the same code for all three faults, while
        // the pay ways give a different one for each. A dropped page-data connection is a failed
        // load, not the network-bad code that being offline gives in the test above.
        std::uint64_t told;
    };
    const Case cases[] = {
        {"page data refused", "v2/regular/info", Fault::Kind::HttpStatus,
         QVAddRateInfoEventCodeListLoadFailed},
        {"page data garbled", "v2/regular/info", Fault::Kind::Garbage,
         QVAddRateInfoEventCodeListLoadFailed},
        {"page data dropped", "v2/regular/info", Fault::Kind::Drop,
         QVAddRateInfoEventCodeListLoadFailed},
        {"pay ways refused", "regular/paymentInfo", Fault::Kind::HttpStatus,
         QVAddRateInfoEventCodeShowToast},
        {"pay ways garbled", "regular/paymentInfo", Fault::Kind::Garbage,
         QVAddRateInfoEventCodeNoResponse},
        {"pay ways dropped", "regular/paymentInfo", Fault::Kind::Drop,
         QVAddRateInfoEventCodeNetworkBad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // Set before the request so that the fault meets its reply. The path limits it to the
        // request under test.
        server_->injectFault({.kind = c.fault, .path = c.path});
        // Converted to std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(c.path) == "v2/regular/info") {
            mgr_->listDataNetRequest();
        } else {
            mgr_->setSelectAmount("100");
            mgr_->loadAddRateTurnInWayRequest();
        }
        waitForReply();
        ASSERT_FALSE(codes_.empty());
        // Only the last code matters here, as the loading codes come before it.
        EXPECT_EQ(codes_.back(), c.told);
    }
}

TEST_F(QVAddRateDataMgrTest, RoutingReloadComesOnTheClockAndNotAfterTheManagerIsGone) {
    // This account field makes the server answer the routing check with a restart, so the manager
    // reloads the page data later instead of passing on a routing result.
    makeUser({{"rechargeRoutingRestart", "请稍后"}});
    mgr_->setSelectAmount("100");
    mgr_->loadAddRateRoutingStatusRequest();
    waitForReply();
    EXPECT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeShowLoading,
                                                  QVAddRateInfoEventCodeHideLoading}));
    // The reply alone must not reload. It only starts the delay.
    EXPECT_TRUE(requestsTo(kArdataInfoPath).empty());
    clear();
    // The manual clock makes the delay exact. Nothing has happened after 1.4 seconds, and after
    // 1.6 the reload has started, so the delay lies between the two and no real time is spent
    // waiting.
    platform::RunLoop::main().advance(1.4);
    EXPECT_TRUE(codes_.empty());
    platform::RunLoop::main().advance(0.2);
    EXPECT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeShowLoading}));
    waitForReply();
    // One delay leads to exactly one page-data request.
    EXPECT_EQ(requestsTo(kArdataInfoPath).size(), 1u);

    // The page closed in between: nothing is sent.
    clear();
    mgr_->loadAddRateRoutingStatusRequest();
    waitForReply();
    // The last reference goes while the delay is still running. The pending timer must neither
    // keep the manager alive nor call into it once it is gone.
    mgr_.reset();
    // Two seconds are well past the delay. The count stays at the 1 request made earlier.
    platform::RunLoop::main().advance(2);
    settleNetwork();
    EXPECT_EQ(requestsTo(kArdataInfoPath).size(), 1u);
}

TEST_F(QVAddRateDataMgrTest, RoutingAnswerAndServerMessages) {
    makeUser();
    mgr_->setSelectAmount("100");
    mgr_->loadAddRateRoutingStatusRequest();
    waitForReply();
    // Without the restart field the same check ends in a routing result. ASSERT stops the test
    // before the cast below, which would throw on a context of another type.
    ASSERT_EQ(codes_.back(), QVAddRateInfoEventCodeRoutingStatus);
    auto parser = std::any_cast<std::shared_ptr<QVCheckRoutingStatusParser>>(contexts_.back());
    EXPECT_FALSE(parser->payCheckInfo()->buyToken.empty());

    // A wrong envelope type of a pay-way reply is "no response", also for a real reply:
    // the amount is checked by the server, a refused list is told as no response.
    clear();
    mgr_->setSelectAmount("99");
    // An empty picker entry stands in for the chosen period, since no page data was loaded in this
    // test to provide one.
    mgr_->setSelectPickerInfo(std::make_shared<QVAddRateInfoPickerInfo>());
    mgr_->loadAddRateTurnInWayRequest();
    waitForReply();
    EXPECT_EQ(codes_.back(), QVAddRateInfoEventCodeNoResponse);

    // The session ended on the server: kicked-offline codes stay silent.
    ASSERT_TRUE(server_->endSession(session_.token));
    clear();
    // The app still holds its login, so the request passes the login gate and is really sent. Only
    // the server knows that the session is over, and its answer adds nothing to the two loading
    // codes.
    mgr_->listDataNetRequest();
    waitForReply();
    EXPECT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeShowLoading,
                                                  QVAddRateInfoEventCodeHideLoading}));
}

TEST_F(QVAddRateDataMgrTest, BalanceSubmitMovesExactlyTheAmountAndReportsTheResult) {
    makeUser();
    std::string error;
    // Money is counted in fen on the server. 123456 fen are 1234.56 yuan, enough for the 1000.00
    // submitted below.
    ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(), session_.userId,
                                            {{"demandFen", 123456}}, &error))
        << error;
    // A pay token as the password check hands it out.
    const std::string token = "PT-balance";
    // The token stored here has to be the one sent with the submit. Its issue time is taken from
    // the server's clock, so it is fresh by the same clock the server uses.
    patchUser({{"payToken", token},
               {"payTokenCheckType", 5},
               {"payTokenIssuedMs", server_->clock().nowMs()}});
    // The reply changes the status of this item, so it has to be set before the submit is sent.
    mgr_->setLayerItem(std::make_shared<QVComplianceLayerItem>());
    mgr_->loadTurnInAddRateByBalanceRequest({{KQVAddRateHoldingPeriodIdKey, "AR03"},
                                             {KQVAddRateMoneyKey, "1000.00"},
                                             {KQVAddRateExperienceGoldIdKey, ""},
                                             {KQVAddRatePayTokenKey, token},
                                             {KQVAddRatePasswordTypeKey, 0}});
    waitForReply();
    // The submit works in two steps. The request ends by handing out the raw reply under this
    // code, and the result is only parsed when that reply is given back to
    // handleTurnInAddRateSuccess().
    ASSERT_EQ(codes_.back(), QVAddRateInfoEventCodeOldTurnInReply);
    EXPECT_EQ(mgr_->layerItem()->status, 2);
    // Taken as a copy, because clear() on the next line destroys the context that holds it.
    const Json replyDict = std::any_cast<Json>(contexts_.back());
    clear();
    mgr_->handleTurnInAddRateSuccess(replyDict);
    ASSERT_EQ(codes_, (std::vector<std::uint64_t>{QVAddRateInfoEventCodeOldTurnInResult}));
    auto result = std::any_cast<std::shared_ptr<QVTurnInAddRateParser>>(contexts_.back());
    EXPECT_TRUE(result->isSuccess());
    EXPECT_EQ(result->tradeStatus(), 1u);
    EXPECT_FALSE(result->businessId().empty());
    // 1000.00 yuan are 100000 fen, so 23456 must be left. Comparing whole fen shows a wrong
    // conversion or a double booking at once.
    EXPECT_EQ(server_->ledger().holdingFen(session_.userId, "demand"), 123456 - 100000);
}

// The server acts, then its answer is lost or unreadable: the manager must not end quietly.
TEST_F(QVAddRateDataMgrTest, BalanceSubmitWithoutAReadableAnswerIsAnUnknownOutcome) {
    makeUser();
    std::string error;
    ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(), session_.userId,
                                            {{"demandFen", 100000}}, &error))
        << error;
    struct Case {
        const char* name;
        // An empty value selects the offline case, so each case has either a server fault or no
        // network, never both.
        std::optional<qvserver::Fault> fault;  // none: the phone is offline
        std::int64_t moved;                    // fen taken from the balance
    };
    // All three cases end in the same code although money moved only in the first. Without a
    // readable answer the manager cannot tell them apart, so it reports neither success nor
    // failure.
    const Case cases[] = {
        {"acted, then bytes that decode to nothing",
         qvserver::Fault{.kind = qvserver::Fault::Kind::Garbage, .path = "v2/regular/submit"},
         30000},
        {"refused by a failing server",
         qvserver::Fault{.kind = qvserver::Fault::Kind::HttpStatus, .path = "v2/regular/submit"},
         0},
        {"no connection", std::nullopt, 0},
    };
    // A running balance, since the account is not refilled between cases. It goes from 100000 to
    // 70000 with the first case and stays there for the other two.
    std::int64_t expected = 100000;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nextTry();
        // The counter gives each case a token of its own, so no case depends on what became of the
        // one before.
        const std::string token = "PT-unknown-" + std::to_string(n++);
        patchUser({{"payToken", token},
                   {"payTokenCheckType", 5},
                   {"payTokenIssuedMs", server_->clock().nowMs()}});
        if (c.fault) server_->core().injectFault(*c.fault);
        // Offline exactly when the case has no fault. The other cases switch it off explicitly.
        platform::HttpClient::setOffline(!c.fault);
        clear();
        mgr_->loadTurnInAddRateByBalanceRequest({{KQVAddRateHoldingPeriodIdKey, "AR03"},
                                                 {KQVAddRateMoneyKey, "300.00"},
                                                 {KQVAddRateExperienceGoldIdKey, ""},
                                                 {KQVAddRatePayTokenKey, token},
                                                 {KQVAddRatePasswordTypeKey, 0}});
        waitForReply();
        // Back online before the checks, so that the next case can reach the server.
        platform::HttpClient::setOffline(false);
        EXPECT_EQ(codes_.back(), QVAddRateInfoEventCodeTurnInOutcomeUnknown);
        expected -= c.moved;
        // Read from the ledger and not from the app, which shows what really happened to the money
        // behind the unknown outcome.
        EXPECT_EQ(server_->ledger().holdingFen(session_.userId, "demand"), expected);
    }
}

}  // namespace
