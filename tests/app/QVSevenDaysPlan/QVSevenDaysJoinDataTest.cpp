// The join's data: the purchase-information reader (limits as numbers or numeric texts,
// coupons, the compliance record kept across replies), the pay-way and submit readers, the
// request bodies, and the request manager's state order and SMS relay.

#include <gtest/gtest.h>

#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"
#include "QVAddRate/Model/TurnIn/QVAddRateTurnInWayItem.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/PurchaseInfo/QVPurchaseInfoParsers.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/PurchaseInfo/QVPurchaseInfoRequests.h"
#include "QVSevenDaysPlan/Model/QVPurchaseInfoMgr.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using Json = nlohmann::json;

// Takes whole yuan, so expected limits compare as QVMoney, the same type the reader's limits item
// holds.
QVMoney joinDataYuan(std::int64_t y) { return QVMinInvestAmountItem::fromYuan(y); }

// Covers only readers and request bodies, so it needs the test environment but no server and no
// user.
class QVSevenDaysJoinDataTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so each test gets its own environment.
    qvtest::QVTestEnvironment env_;
};

// The steps depend on their order: one reader takes several replies in a row, and each later check
// relies on what the earlier reply left behind.
TEST_F(QVSevenDaysJoinDataTest, PurchaseInformationReader) {
    auto parser = QVPurchaseInfoParser::jsonParserWithSelfClass();
    EXPECT_EQ(parser->complianceLayerItem()->status, 0) << "a new reader starts at 0";
    parser->setDataDictionary(
        Json{{"productSaleInfo", {{"productSaleStatus", "2"}, {"productSaleTips", "售罄"}}},
             {"minInvestAmount", "1000"},
             {"baseAmount", 100},
             {"planBalance", 50000},
             {"amountToInvest", "8000"},
             {"singleLimitMoney", 0},
             {"bottomTips", "提示"},
             {"protocolInfo", {{"protocolLinkUrl", "https://x/p"}}},
             {"operationInfo", {{"showStatus", 1}, {"operationContent", "活动"}}},
             {"buttonImageUrl", "https://x/b.png"},
             {"showMySevenDaysPlan", "1"},
             {"complianceLayer", {{"status", 1}, {"duration", 2.5}, {"bankBuyStatus", "1"}}},
             {"experienceGoldList",
              Json::array({{{"experienceGoldId", "g1"}, {"experienceGoldBuyAmount", 5000}},
                           {{"experienceGoldId", "g2"}, {"experienceGoldMoney", "88"}}})}});
    // Asserted, not just expected: the next line reads through this record, and a missing one must
    // end the test there.
    ASSERT_TRUE(parser->productSaleInfoItem());
    EXPECT_EQ(parser->productSaleInfoItem()->productSaleStatus, 2);
    const auto& limits = *parser->minInvestAmountItem();
    EXPECT_EQ(limits.minInvestAmount, joinDataYuan(1000)) << "a numeric text";
    EXPECT_EQ(limits.baseAmount, joinDataYuan(100));
    EXPECT_EQ(limits.planBalance, joinDataYuan(50000));
    EXPECT_EQ(limits.amountToInvest, joinDataYuan(8000));
    // A limit of 0 in the reply stays an ordinary zero amount in the record.
    EXPECT_EQ(limits.singleLimitMoney, joinDataYuan(0));
    ASSERT_TRUE(parser->protocolInfoItem());
    EXPECT_EQ(parser->protocolInfoItem()->protocolLinkUrl, "https://x/p");
    EXPECT_EQ(parser->experienceOperationItem()->showStatus, 1);
    EXPECT_EQ(parser->experienceOperationItem()->operationContent, "活动");
    // This flag and the button image address sit at the top level of the reply, not inside
    // operationInfo, yet the reader puts them in the same record as that group's fields.
    EXPECT_EQ(parser->experienceOperationItem()->showMySevenDaysPlan, 1);
    EXPECT_EQ(parser->experienceOperationItem()->buttonImageUrl, "https://x/b.png");
    EXPECT_EQ(parser->complianceLayerItem()->bankBuyStatus, 1);
    EXPECT_DOUBLE_EQ(parser->complianceLayerItem()->duration, 2.5);
    ASSERT_EQ(parser->experienceGoldList().size(), 2u);
    // Coupon amounts are held as text, so the JSON number 5000 must come out as "5000".
    EXPECT_EQ(parser->experienceGoldList()[0]->experienceGoldBuyAmount, "5000") << "a number";
    EXPECT_EQ(parser->experienceGoldList()[1]->experienceGoldMoney, "88");
    // Kept so that the later comparison is about identity: the next reply must leave this very
    // record in place, not an equal copy.
    const auto layer = parser->complianceLayerItem();

    // Handed out again: the coupons are gone; a reply without the groups keeps the overlay
    // record (the same object) but has no sale record and no agreement.
    parser = QVPurchaseInfoParser::jsonParserWithSelfClass();
    // Checked before any new data is set, which shows that handing the reader out empties the
    // coupons, not the reply that follows.
    EXPECT_TRUE(parser->experienceGoldList().empty());
    parser->setDataDictionary(Json{{"minInvestAmount", 500}});
    EXPECT_FALSE(parser->productSaleInfoItem());
    EXPECT_FALSE(parser->protocolInfoItem());
    EXPECT_EQ(parser->complianceLayerItem(), layer);
    // The 1 comes from the first reply; neither the second hand-out nor a reply without
    // complianceLayer puts it back to 0.
    EXPECT_EQ(parser->complianceLayerItem()->status, 1);
    EXPECT_EQ(parser->minInvestAmountItem()->minInvestAmount, joinDataYuan(500));
    EXPECT_TRUE(parser->experienceGoldList().empty());

    // A reply whose data is no object changes nothing.
    parser->setDataDictionary(Json::array());
    // The 500 yuan of the previous reply must still be there, since an array holds no fields to
    // read.
    EXPECT_EQ(parser->minInvestAmountItem()->minInvestAmount, joinDataYuan(500));
    // Negative or absurd limits are no limits to trust: clamped.
    parser->setDataDictionary(Json{{"minInvestAmount", -5}, {"planBalance", "1e30"}});
    // The -5 ends as zero yuan, not as a negative minimum.
    EXPECT_EQ(parser->minInvestAmountItem()->minInvestAmount, joinDataYuan(0));
}

TEST_F(QVSevenDaysJoinDataTest, SubmitReaders) {
    auto card = QVSevenDayBankCardQuickSmsValidParser::jsonParserWithSelfClass();
    card->setDataDictionary(Json{{"tradeStatus", 3},
                                 {"businessId", "QV1"},
                                 {"failedInfo", {{"failedTitle", "t"}, {"failedButtonStr", "b"}}},
                                 {"payCheck",
                                  {{"checkType", 1},
                                   {"phoneNumber", "MTM4"},
                                   {"smsCountDownTime", "60"},
                                   {"payAmount", "1234.5"},
                                   {"buyToken", "bt"}}}});
    // tradeStatus stands beside payCheck in the reply, but the reader stores it in the same item
    // as the check's own fields.
    EXPECT_EQ(card->chekItem()->tradeStatus, 3);
    EXPECT_EQ(card->chekItem()->checkType, 1);
    // The countdown and the amount arrive as texts and must come out as numbers: "60" as 60,
    // "1234.5" as 1234.5.
    EXPECT_EQ(card->chekItem()->smsCountDownTime, 60);
    EXPECT_DOUBLE_EQ(card->chekItem()->payAmount, 1234.5);
    EXPECT_EQ(card->chekItem()->buyToken, "bt");
    EXPECT_EQ(card->failedInfoItem()->failedTitle, "t");
    // businessId is not part of failedInfo in the reply; the reader copies it into that record
    // from the top level.
    EXPECT_EQ(card->failedInfoItem()->businessId, "QV1");
    // The same reader gets a reply without payCheck. The old check must go, or the type, phone
    // number and amount of an earlier submit would pass for those of this one.
    card->setDataDictionary(Json{{"tradeStatus", 3}});
    EXPECT_EQ(card->chekItem()->checkType, 0);
    EXPECT_TRUE(card->chekItem()->phoneNumber.empty());
    EXPECT_EQ(card->chekItem()->payAmount, 0);

    auto balance = QVPurchaseSubmitParser::jsonParserWithSelfClass();
    balance->setDataDictionary(Json{{"businessId", "QV2"}});
    EXPECT_EQ(balance->purchaseSumitItem()->businessId, "QV2");
    balance->setDataDictionary(Json("x"));
    EXPECT_EQ(balance->purchaseSumitItem()->businessId, "QV2") << "kept";
    auto exit = QVTradeSubmitParser::jsonParserWithSelfClass();
    exit->setDataDictionary(Json{{"businessId", 7}});
    // A numeric id is turned into text.
    EXPECT_EQ(exit->businessId(), "7");
}

TEST_F(QVSevenDaysJoinDataTest, PayWaysReader) {
    auto parser = QVSevenDayPaymentParser::jsonParserWithSelfClass();
    parser->setDataDictionary(
        Json{{"paymentInfo", Json::array({{{"paymentAvailable", 1},
                                           {"paymentMethod", 1},
                                           {"paymentTitle", "余额"},
                                           {"showNewIcon", "1"}},
                                          {{"paymentAvailable", 0}, {"paymentMethod", 2}}})}});
    const auto& rows = parser->sevenDayPaymentList();
    ASSERT_EQ(rows.size(), 2u);
    // The names differ between reply and row: paymentAvailable becomes paymentStatus and
    // paymentMethod becomes paymentStyle.
    EXPECT_EQ(rows[0]->paymentStatus, 1u);
    EXPECT_EQ(rows[0]->paymentStyle, 1u);
    EXPECT_EQ(rows[0]->paymentTitle, "余额");
    EXPECT_EQ(rows[0]->showNewIcon, 1);
    EXPECT_EQ(rows[1]->paymentStyle, 2u);
    // No key in the reply carries this value; the reader sets it on the row itself.
    EXPECT_EQ(rows[1]->fromeStyle, 2u) << "a seven-days row";
    // Handed out again and given no list: no rows.
    parser = QVSevenDayPaymentParser::jsonParserWithSelfClass();
    parser->setDataDictionary(Json::object());
    EXPECT_TRUE(parser->sevenDayPaymentList().empty());
}

TEST_F(QVSevenDaysJoinDataTest, RequestBodies) {
    // The image type is the screen's scale plus one, sent as a whole number, so a 2x screen gives
    // 3.
    EXPECT_EQ(QVSevenDaysPlanPurchaseInfoRequest().requestParameters().value(),
              (Json{{"imageType",
                     static_cast<std::int64_t>(platform::ui::Screen::mainScreen().scale() + 1)}}));
    platform::ui::Screen::mainScreen().setSizeClass(4);
    EXPECT_EQ(QVSevenDaysPlanPurchaseInfoRequest().imageType(), 4) << "a 3x screen";
    // The main screen is shared, so the size class set above must not reach later code.
    platform::ui::Screen::mainScreen().reset();

    EXPECT_EQ(QVSevenDayPaymentRequest("3000").requestParameters().value(),
              (Json{{"amount", "3000"}}));
    // The arguments are amount, pay token, coupon id and password type. The whole body is compared
    // below, so an extra key would fail the test just as a missing one would.
    const QVSevenDaysPlanPurchaseSubmitRequest balance("1000", "", "", 1);
    EXPECT_EQ(balance.requestUrl(), "v3/sevenDaysPlan/purchase/submit");
    EXPECT_EQ(balance.requestMethod(), QVRequestMethodPost);
    EXPECT_EQ(
        balance.requestParameters().value(),
        (Json{{"amount", "1000"}, {"payToken", ""}, {"experienceGoldId", ""}, {"passwordType", 1}}))
        << "missing texts go as empty texts, the password type as a number";
    const QVSevenDaysAgentSubmitRequest card("2000", "tok", "g1", 1);
    EXPECT_EQ(card.requestUrl(), "v1/plan/sevenDay/agent/submit");
    EXPECT_EQ(card.requestParameters().value()["experienceGoldId"], "g1");
}

// ---- The manager against qv-server

class QVSevenDaysJoinMgrTest : public QVPaymentTest {
  protected:
    // One report of the manager. What the object holds depends on the state: the optional reply
    // data after a success, a QVRequestError after a failure.
    struct Event {
        QVSevenDaysNetworkState state;
        QVSevenDaysRequestType type;
        std::any object;
    };
    // The callback keeps a plain pointer to the fixture, so the manager must not report after the
    // test has ended.
    std::shared_ptr<QVPurchaseInfoMgr> makeMgr() {
        auto mgr = std::make_shared<QVPurchaseInfoMgr>();
        mgr->setSevenDaysNetworkCallBackBlock(
            [this](QVSevenDaysNetworkState state, QVSevenDaysRequestType type, const std::any& o) {
                events_.push_back({state, type, o});
            });
        return mgr;
    }
    // Drops type and object so that the order of a whole request compares with one list.
    std::vector<QVSevenDaysNetworkState> states() const {
        std::vector<QVSevenDaysNetworkState> out;
        for (const auto& e : events_) out.push_back(e.state);
        return out;
    }
    std::vector<Event> events_;
};

TEST_F(QVSevenDaysJoinMgrTest, EveryRequestReportsBeginFinishedThenOneOutcome) {
    makeUser();
    auto mgr = makeMgr();
    mgr->loadSevenDaysPlanPurchaseInfoRequest();
    // The run loop has not turned since the call, so Begin must have been reported inside the call
    // itself.
    ASSERT_EQ(states(), (std::vector{QVSevenDaysNetworkStateBegin})) << "before it goes out";
    // Three reports make a complete request, and the outcome is then at index 2.
    ASSERT_TRUE(waitFor([&] { return events_.size() == 3; }));
    EXPECT_EQ(states(), (std::vector{QVSevenDaysNetworkStateBegin, QVSevenDaysNetworkStateFinished,
                                     QVSevenDaysNetworkStateSuccess}));
    for (const auto& e : events_) EXPECT_EQ(e.type, QVSevenDaysRequestTypePurchaseInfo);
    // The pointer form of any_cast gives null on another type instead of throwing. The type must
    // match exactly: the optional, not the bare JSON.
    const auto* data = std::any_cast<std::optional<nlohmann::json>>(&events_[2].object);
    ASSERT_TRUE(data && *data);
    EXPECT_TRUE((*data)->contains("minInvestAmount"));

    // A refused submit: finished, then the failure with the server's code.
    events_.clear();
    mgr->loadSevenDaysCurrentBuyingSubmitRequest("1000", "", "", 1);
    ASSERT_TRUE(waitFor([&] { return events_.size() == 3; }));
    EXPECT_EQ(states(), (std::vector{QVSevenDaysNetworkStateBegin, QVSevenDaysNetworkStateFinished,
                                     QVSevenDaysNetworkStateFailure}));
    // The type tells the listener which request a report belongs to; this call reports as the
    // balance submit.
    EXPECT_EQ(events_[2].type, QVSevenDaysRequestTypeBalanceSubmit);
    const auto* error = std::any_cast<QVRequestError>(&events_[2].object);
    ASSERT_TRUE(error);
    EXPECT_NE(error->code(), 0);
    // The request's own URL has no "/app/" in front, but the server's log shows the full path.
    const auto sent = requestsTo("/app/v3/sevenDaysPlan/purchase/submit");
    // Exactly one entry: a refused submit is not sent again.
    ASSERT_EQ(sent.size(), 1u);
}

TEST_F(QVSevenDaysJoinMgrTest, SmsPageOverTheHostAndItsRelay) {
    makeUser();
    auto host = push(platform::ui::ViewController::make<QVBaseViewController>());
    auto mgr = makeMgr();
    // Set before the SMS page is shown, because the page is added as a child of this controller.
    mgr->setContainerViewController(host);
    std::vector<std::int64_t> codes;
    mgr->setSevenDaysBankCardQuickSuccessCallBackBlock(
        [&](QVSevenDaysSmsResultCode code, const std::any&) { codes.push_back(code); });
    auto info = std::make_shared<QVPayCheckInfo>();
    info->payCheckType = 1;
    info->payAmount = 1234.5;
    // Two amounts compete here: 1234.5 in the check and "1000" as the text argument.
    mgr->showSmsViewController(info, "g1", "1000");
    auto sms = mgr->paymentMessageValidationViewController();
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->parentViewController().get(), host.get());
    EXPECT_EQ(sms->paymentMessageValidationType(), QVPaymentMessageValidationTypeSevenDays);
    EXPECT_DOUBLE_EQ(sms->rechargeAmount(), 1234.5) << "the check's amount wins";
    EXPECT_EQ(sms->experienceGoldId(), "g1");
    // The first page is taken off the host by hand before the second is shown.
    sms->view()->removeFromSuperview();
    sms->removeFromParentViewController();

    info->payAmount = 0;
    mgr->showSmsViewController(info, "", "3000");
    // With 0 in the check, the text argument counts: "3000" becomes 3000. The page is fetched from
    // the manager again, since sms was taken before the second call.
    EXPECT_DOUBLE_EQ(mgr->paymentMessageValidationViewController()->rechargeAmount(), 3000);

    // Tries both ends of the range, 0 and 8, and values on either side of it, -1 and 9. The relay
    // calls back at once, so the list can be compared without waiting.
    for (std::int64_t code : {0, 1, 2, 5, 8, 9, 10, -1}) mgr->relaySmsResult(code, {});
    EXPECT_EQ(codes, (std::vector<std::int64_t>{0, 1, 2, 5, 8}))
        << "codes outside 0-8 reach nobody";
}

}  // namespace
