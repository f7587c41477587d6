// The purchase replies and requests: what each parse yields (for its own reply only), the
// parameters the requests send, and the exact reading of reply amounts.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBuy/Model/QVBuyParsers.h"
#include "QVBuy/Model/QVBuyRequests.h"
#include "platform/ui/Screen.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using Json = nlohmann::json;

// Feeds hand-written JSON to the purchase parsers and reads the typed items back, then builds
// requests and inspects the parameters they would send, with no server in between. Where one
// parser is fed twice, the second reply leaves out parts of the first, so a value carried over
// from the earlier reply fails the test. Missing parts are read through their accessors on
// purpose: some come back as an item of zeros and empty texts, others as null, and callers depend
// on which.
class QVBuyRepliesTest : public ::testing::Test {
  protected:
    qvtest::QVTestEnvironment env_;
};

TEST_F(QVBuyRepliesTest, PaymentInformation) {
    auto parser = QVLoadBuyParser::jsonParserWithSelfClass();
    // Three agreements split into one and two: the first goes to the action item and the other two
    // to the list. The two amounts arrive in different forms, one a number and one a string, and
    // both must be read.
    parser->setDataDictionary(
        Json{{"isBindCard", 1},
             {"protocolList", Json::array({{{"protocolName", "甲"}, {"protocolLinkUrl", "u1"}},
                                           {{"protocolName", "乙"}},
                                           {{"protocolName", "丙"}}})},
             {"bankInfo",
              {{"bankName", "招商银行"},
               {"canRechargeAmount", 5000.1},
               {"singleLimitNumber", "2000.999"}}},
             {"rechargeRule", "一##二"},
             {"complianceLayer", {{"status", 1}, {"duration", 3.7}}},
             {"authInfo", {{"authSwitch", 1}}}});
    EXPECT_EQ(parser->actionItem()->protocolName, "甲");
    ASSERT_EQ(parser->buyProtocolItemlist().size(), 2u);
    EXPECT_EQ(parser->buyProtocolItemlist()[1]->protocolName, "丙");
    EXPECT_EQ(parser->buyPaymentItem()->bindCardStatus, 1);
    // 5000.1 has no exact binary form, so this pins that the reading lands on 500010 fen and not
    // one fen beside it.
    EXPECT_EQ(parser->buyPaymentItem()->canRechargeAmount, QVMoney::fromFen(500010));
    EXPECT_EQ(parser->buyPaymentItem()->singleLimitNumber, QVMoney::fromFen(200099))
        << "a limit is cut to the fen below, never raised";
    EXPECT_EQ(parser->textInputItem()->minInvestAmount, QVMoney::fromFen(10000)) << "default 100";
    // The rule is split at "##" and each piece is followed by a blank line, the last one too. A
    // reply without a rule therefore still gives "\n\n", as the second reply below shows.
    EXPECT_EQ(parser->tipsItem()->tips, "一\n\n二\n\n");
    EXPECT_EQ(parser->maintenanceInfoItem()->maintenanceStatus, 0);
    EXPECT_EQ(parser->complianceLayerItem()->status, 1);
    auto auth = parser->authorizeInfoItem();
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->protocolItem(), auth->protocolItem()) << "made once, then kept";
    EXPECT_TRUE(auth->protocolItem()->protocolName.empty());

    // The next reply stands alone: one agreement, a string overlay, no rule, no auth.
    parser->setDataDictionary(Json{{"protocolList", Json::array({{{"protocolName", "丁"}}})},
                                   {"complianceLayer", "oops"},
                                   {"minInvestAmount", "1"}});
    EXPECT_EQ(parser->actionItem()->protocolName, "丁");
    EXPECT_TRUE(parser->buyProtocolItemlist().empty());
    // A string where an object is expected reads as no overlay, and the 1 of the first reply is
    // gone.
    EXPECT_EQ(parser->complianceLayerItem()->status, 0);
    EXPECT_EQ(parser->tipsItem()->tips, "\n\n");
    EXPECT_FALSE(parser->authorizeInfoItem());
    // The amount "1" is in yuan, so it becomes 100 fen; the default of 100 yuan applies when the
    // field is absent.
    EXPECT_EQ(parser->textInputItem()->minInvestAmount, QVMoney::fromFen(100));
    EXPECT_FALSE(parser->buyPaymentItem()->paymentName);
}

TEST_F(QVBuyRepliesTest, RoutingWithoutPayCheckReadsEmpty) {
    auto parser = QVCheckRoutingStatusParser::jsonParserWithSelfClass();
    parser->setDataDictionary(Json{{"isBindCard", "1"}, {"verifyStatus", 4}});
    EXPECT_EQ(parser->bindCardStatus(), 1);
    EXPECT_EQ(parser->bankCardStatus(), 4u);
    // The reply has no pay check, yet the item can be dereferenced and holds zeros.
    EXPECT_EQ(parser->payCheckInfo()->payCheckType, 0);
    EXPECT_EQ(parser->payCheckInfo()->smsCountDownTime, 0);
    EXPECT_TRUE(parser->payCheckInfo()->buyToken.empty());
    EXPECT_EQ(parser->buyTipViewItem()->isShowTipViewStatus, 0);
}

TEST_F(QVBuyRepliesTest, ResultRowsAndActivity) {
    auto parser = QVBuyRechargeParser::jsonParserWithSelfClass();
    // The second entry of the description list is a plain string, not an object, so two entries
    // give one row. That row names no cell type and gets 0.
    parser->setDataDictionary(
        Json{{"tradeStatus", 1},
             {"descriptionList", Json::array({{{"title", "only"}}, "skipped"})},
             {"activityInfo", {{"showActivity", 1}, {"jumpType", 2}, {"activityTitle", "活动"}}},
             {"sevenDayBtnInfo", {{"btnStatus", 1}, {"btnText", "去七天"}}},
             {"isFirstRecharge", 1}});
    ASSERT_EQ(parser->handleResultItemList().size(), 1u);
    EXPECT_EQ(parser->handleResultItemList()[0]->cellType, 0);
    EXPECT_EQ(parser->activityItem()->showActivityType, 1);
    EXPECT_EQ(parser->activityItem()->activityJumpType, 2);
    EXPECT_EQ(parser->activityItem()->activityTitle, "活动");
    EXPECT_EQ(parser->sevenDayBtnInfo()->btnText, "去七天");
    EXPECT_EQ(parser->resultItem()->firstRechargeType, 1);
    EXPECT_TRUE(parser->resultItem()->resultTitle.empty());

    parser->setDataDictionary(Json{{"tradeStatus", 4}});
    EXPECT_TRUE(parser->handleResultItemList().empty());
    // Unlike the pay check above, a missing button is null and must be tested before use.
    EXPECT_FALSE(parser->sevenDayBtnInfo());
}

TEST_F(QVBuyRepliesTest, RequestParameters) {
    // Class 3 draws at 2x, class 5 at 3x.
    platform::ui::Screen::mainScreen().setSizeClass(3);
    // Taken at class 3 and kept, while the next request is built after the class changes: 2x gives
    // image type 3 and 3x gives 4.
    auto load = QVLoadBuyRequest().requestParameters().value();
    EXPECT_EQ(load["imageType"], 3);
    platform::ui::Screen::mainScreen().setSizeClass(5);
    EXPECT_EQ(QVLoadBuyRequest().requestParameters().value()["imageType"], 4);
    EXPECT_EQ(load["projectId"].get<std::string>().size(), 32u);

    auto routing =
        QVCheckRoutingStatusRequest("", QVRechargeTypeAddRate).requestParameters().value();
    // Comparing the whole object also catches an extra parameter. An empty amount is sent as an
    // empty string, not dropped, and the position goes as text.
    EXPECT_EQ(routing, (Json{{"rechargeAmount", ""},
                             {"longitude", "0.0"},
                             {"latitude", "0.0"},
                             {"rechargeType", 2}}));
    QVBuyRechargeRequest submit("100.5", 2, "secret", "BT");
    EXPECT_EQ(submit.requestMethod(), QVRequestMethodPost);
    EXPECT_EQ(submit.requestUrl(), "v2/recharge/agent/submit");
    auto body = submit.requestParameters().value();
    EXPECT_EQ(body["rechargeAmount"], "100.5");
    EXPECT_EQ(body["passwordType"], 2);
    EXPECT_EQ(body["password"], "secret");
    EXPECT_EQ(body["buyToken"], "BT");
    EXPECT_TRUE(body.contains("sign"));
}

}  // namespace
