/*
 * Feeds one reply after another to the parser of the bank status check and reads the results back
 * through its getters, then checks what the matching request sends. The parser is a shared object
 * that keeps its state between replies, so the order of the setDataDictionary calls matters: a
 * full reply comes first, then one that is no object, then a sparse one. The request test stands
 * apart and uses no parser.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"

namespace {

using Json = nlohmann::json;

TEST(QVCheckBankStatusParserTest, ReadsEveryMemberWithTheIntegerRules) {
    QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    auto parser = QVCheckBankStatusParser::jsonParserWithSelfClass();
    EXPECT_EQ(parser, QVCheckBankStatusParser::jsonParserWithSelfClass());  // reused
    // Both records must exist before any reply has arrived; the test stops here if one is null,
    // since it dereferences them further down.
    ASSERT_TRUE(parser->payCheckInfo());
    ASSERT_TRUE(parser->buyTipViewItem());

    // Values come in mixed JSON types on purpose. "1abc" keeps its leading digits and gives 1, 2.9
    // is cut to 2, null gives 0 and true gives 1. Some getters are named unlike their key:
    // verifyStatus is read through bankCardStatus(), certificationStatus through
    // authenticationStatus().
    parser->setDataDictionary(Json{{"buyStatus", "1abc"},
                                   {"demandStatus", 2.9},
                                   {"verifyStatus", "4"},
                                   {"bankStatus", nullptr},
                                   {"bankMessage", "维护中"},
                                   {"certificationStatus", true},
                                   {"isBindCard", 1},
                                   {"paymentPasswordStatus", 1},
                                   {"phoneNumber", 13800138000LL},
                                   {"isBuyFirst", "1"},
                                   {"isShowTipView", 1},
                                   {"tipViewTitle", "提示"},
                                   {"tipViewDescription", "请确认"},
                                   {"payCheck",
                                    {{"checkType", 3},
                                     {"phoneNumber", "MTM4"},
                                     {"smsPrompt", "短信已发送"},
                                     {"smsCountDownTime", "60"},
                                     {"buyToken", "bt-1"}}}});
    EXPECT_EQ(parser->buyStatus(), 1u);
    EXPECT_EQ(parser->demandStatus(), 2);
    EXPECT_EQ(parser->bankCardStatus(), 4u);
    EXPECT_EQ(parser->bankStatus(), 0);
    EXPECT_EQ(parser->bankMessage(), "维护中");
    EXPECT_EQ(parser->authenticationStatus(), 1);
    EXPECT_EQ(parser->bindCardStatus(), 1);
    EXPECT_EQ(parser->paymentPasswordStatus(), 1u);
    // Sent as a number too large for 32 bits, it must come back as text with every digit kept.
    EXPECT_EQ(parser->phoneNumber(), "13800138000");
    EXPECT_EQ(parser->isBuyFirst(), 1u);
    EXPECT_EQ(parser->buyTipViewItem()->isShowTipViewStatus, 1);
    EXPECT_EQ(parser->buyTipViewItem()->tipViewTitle, "提示");
    auto pay = parser->payCheckInfo();
    EXPECT_EQ(pay->payCheckType, QVPayCheckTypeFirstBuySms);
    EXPECT_EQ(pay->phoneNumber, "MTM4");
    EXPECT_EQ(pay->smsCountDownTime, 60);
    EXPECT_EQ(pay->buyToken, "bt-1");
    // The reply has no amount, so the field reads 0.
    EXPECT_EQ(pay->payAmount, 0);

    // Not an object: everything stays as the previous reply set it.
    parser->setDataDictionary(Json("oops"));
    EXPECT_EQ(parser->demandStatus(), 2);
    EXPECT_EQ(parser->payCheckInfo()->buyToken, "bt-1");

    // A newer reply without "payCheck" carries no buy token of the older one; a caller
    // holding the older record keeps it unchanged.
    parser->setDataDictionary(Json{{"demandStatus", 1}});
    EXPECT_EQ(parser->payCheckInfo()->buyToken, "");
    EXPECT_EQ(parser->phoneNumber(), "");
    EXPECT_EQ(pay->buyToken, "bt-1");
}

TEST(QVCheckBankStatusParserTest, RequestAsksWithItsCoordinates) {
    QVCheckBankStatusRequest request("0", "0");
    EXPECT_EQ(request.requestUrl(), "v1/recharge/status");
    EXPECT_EQ(request.requestMethod(), 0);
    // The coordinates stay JSON strings; a number 0 would not compare equal to "0".
    EXPECT_EQ(request.requestParameters(), (Json{{"latitude", "0"}, {"longitude", "0"}}));
}

}  // namespace
