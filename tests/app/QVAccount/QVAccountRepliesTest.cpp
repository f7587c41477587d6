// The account tab's replies and records: signed-in and visitor shapes with missing or
// mistyped sections, reuse of the pooled readers, and what the two requests send.

#include <gtest/gtest.h>

#include "QVAccount/Model/QVAccountParsers.h"
#include "QVAccount/Model/QVAccountRequests.h"
#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

nlohmann::json signedInReply() {
    return {
        {"helpLinkUrl", "https://h5/help"},
        {"weChatHelpUrl", "https://h5/wechat"},
        {"vipInfo", {{"vipDesc", "VIP"}, {"vipLinkUrl", "https://h5/vip"}, {"showVipStatus", 1}}},
        {"account",
         {{"headImageUrl", "https://img/head.jpg"},
          {"totalAssets", "1,234.50"},
          {"isBindCard", 1},
          {"paymentPasswordStatus", 1},
          {"wechatBindStatus", 1},
          {"wechatNickName", "小橙"},
          {"phoneStatus", 2},
          {"showCertification", 1},
          {"certificationInfo", "请完成实名认证"}}},
        {"openNewInterestType", 1},
        {"headTips", {{"headTipTitle", "你好"}, {"headTipDescription", "稳健理财"}}},
        {"redEnvelope", {{"redEnvelopeId", "R1"}, {"redEnvelopeStatus", 1}}},
        {"financeExamination", {{"examinationStatus", 1}}},
        {"planlist", {{{"planId", "p1"}}}},
        {"operationArray",
         {{{"operationImageUrl", "https://img/1.png"},
           {"operationType", 3},
           {"jumpGoal", 3},
           {"planId", "P3"}}}}};
}

class QVAccountRepliesTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    }
};

// Missing or mistyped groups: texts of a missing group are absent, of a present group with
// a missing member empty; numbers read 0; what else the reply carries is still read.
TEST_F(QVAccountRepliesTest, SignedInReplyShapes) {
    struct Case {
        const char* name;
        nlohmann::json patch;  // merged into the full reply (null removes a member)
        std::function<void(const QVUpdateAccountParser&)> check;
    };
    const Case cases[] = {
        {"full", nlohmann::json::object(),
         [](const QVUpdateAccountParser& p) {
             const auto& item = *p.updateAccountInfoItem();
             EXPECT_EQ(item.totalAssets, "1,234.50");
             EXPECT_EQ(item.isBindCard, 1);
             EXPECT_EQ(item.wechatNickName, "小橙");
             EXPECT_EQ(item.phoneStatus, 2u);
             EXPECT_EQ(item.newInterestStatus, 1);
             EXPECT_EQ(item.invitationLinkUrl, "");  // group present, member missing
             EXPECT_EQ(item.examinationStatus, 1u);
             ASSERT_TRUE(p.vipUserItem());
             EXPECT_EQ(p.vipUserItem()->showVipStatus, 1u);
             ASSERT_EQ(p.operationArray()->size(), 1u);
             EXPECT_EQ(p.operationArray()->at(0)->planId, "P3");
             EXPECT_EQ(p.operationArray()->at(0)->planDetailId, std::nullopt);
         }},
        {"account missing",
         {{"account", nullptr}},
         [](const QVUpdateAccountParser& p) {
             const auto& item = *p.updateAccountInfoItem();
             EXPECT_EQ(item.headImageUrl, std::nullopt);
             EXPECT_EQ(item.totalAssets, std::nullopt);
             EXPECT_EQ(item.isBindCard, 0);
             EXPECT_EQ(item.wechatBindStatus, 0u);
             EXPECT_EQ(item.helpLinkUrl, "https://h5/help");
             EXPECT_EQ(item.headTipTitle, "你好");
             EXPECT_TRUE(p.vipUserItem());
             EXPECT_EQ(p.planItemList()->size(), 1u);
         }},
        {"groups not objects",
         {{"headTips", "x"}, {"redEnvelope", {1, 2}}},
         [](const QVUpdateAccountParser& p) {
             EXPECT_EQ(p.updateAccountInfoItem()->headTipTitle, std::nullopt);
             EXPECT_EQ(p.updateAccountInfoItem()->redEnvelopeStatus, 0u);
         }},
        {"texts as numbers and numbers as texts",
         {{"account", {{"isBindCard", "1"}, {"wechatBindStatus", "yes"}, {"totalAssets", 100}}}},
         [](const QVUpdateAccountParser& p) {
             EXPECT_EQ(p.updateAccountInfoItem()->isBindCard, 1);
             EXPECT_EQ(p.updateAccountInfoItem()->wechatBindStatus, 1u);
             EXPECT_EQ(p.updateAccountInfoItem()->totalAssets, "100");
         }},
        {"lists keep objects only",
         {{"planlist", {1, {{"planId", "p"}}, "x"}}, {"operationArray", {nullptr, "y"}}},
         [](const QVUpdateAccountParser& p) {
             EXPECT_EQ(p.planItemList()->size(), 1u);
             EXPECT_TRUE(p.operationArray()->empty());
         }},
        {"no vip block",
         {{"vipInfo", nullptr}},
         [](const QVUpdateAccountParser& p) { EXPECT_EQ(p.vipUserItem(), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = signedInReply();
        reply.merge_patch(c.patch);
        auto parser = QVUpdateAccountParser::jsonParserWithSelfClass();
        parser->setSourceData(reply);
        c.check(*parser);
    }
}

// The pooled reader refills its own record and lists: no duplicates, every field rewritten,
// and input that is no object changes nothing.
TEST_F(QVAccountRepliesTest, ReusedSignedInReaderRefillsTheSameRecord) {
    auto parser = QVUpdateAccountParser::jsonParserWithSelfClass();
    parser->setSourceData(signedInReply());
    auto record = parser->updateAccountInfoItem();
    auto operations = parser->operationArray();

    auto again = QVUpdateAccountParser::jsonParserWithSelfClass();
    ASSERT_EQ(again, parser);
    auto second = signedInReply();
    second["account"] = {{"totalAssets", "9.00"}};
    again->setSourceData(second);
    EXPECT_EQ(again->updateAccountInfoItem(), record);
    EXPECT_EQ(record->totalAssets, "9.00");
    EXPECT_EQ(record->headImageUrl, "");  // cleared by the later reply
    EXPECT_EQ(again->operationArray(), operations);
    EXPECT_EQ(operations->size(), 1u);
    EXPECT_EQ(parser->hostServerTime(), 0);  // no envelope is read, no time was handed over

    again->setSourceData(nlohmann::json::array());
    EXPECT_EQ(record->totalAssets, "9.00");
}

TEST_F(QVAccountRepliesTest, VisitorReply) {
    auto parser = QVUpdateAccountWithOutLoginParser::jsonParserWithSelfClass();
    parser->setSourceData({{"control", {{"type", 186}, {"error", 0}}},
                           {"data",
                            {{"helpLinkUrl", "h"},
                             {"experienceGoldUrl", "g"},
                             {"headTipDescription", "登录看资产"},
                             {"operationArray", {{{"operationLinkUrl", "l"}}, 3}}}}});
    EXPECT_EQ(parser->type(), 186);
    auto info = parser->updateAccountWithOutLoginInfo();
    EXPECT_EQ(info->helpLinkUrl, "h");
    EXPECT_EQ(info->invitationLinkUrl, std::nullopt);
    EXPECT_EQ(parser->operationArray()->size(), 1u);

    // Data that is no object keeps the record; the pool emptied the lists.
    auto again = QVUpdateAccountWithOutLoginParser::jsonParserWithSelfClass();
    again->setSourceData({{"control", {{"type", 186}}}, {"data", "x"}});
    EXPECT_EQ(again->updateAccountWithOutLoginInfo(), info);
    EXPECT_TRUE(again->operationArray()->empty());
}

// Both requests ask for pictures of the screen's scale plus one; the visitor's body carries
// the statistics and no user fields.
TEST_F(QVAccountRepliesTest, RequestsCarryTheImageTypeAndNoVisitorSession) {
    auto& account = QVUserAccount::sharedUserAccount();
    account.setUserId("10001");
    account.setToken("token-10001");
    for (auto [sizeClass, imageType] : {std::pair{3, 3}, {4, 4}}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        ASSERT_EQ(QVAccountImageType(), imageType);
        QVUpdateAccountRequest request("rid", QVAccountImageType());
        EXPECT_EQ(request.requestUrl(), "v1/account/login/info");
        EXPECT_EQ(request.requestMethod(), QVRequestMethodGet);
        EXPECT_EQ(*request.requestParameters(),
                  nlohmann::json({{"imageType", imageType}, {"registrationID", "rid"}}));

        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        auto builder = QVUpdateAccountWithOutLoginBuilder::jsonBuilderWithSelfClass();
        builder->buildPostData();
        const auto& body = builder->postData();
        EXPECT_EQ(builder->requestURL(), QVBaseLibCommon::baseURL() + "unloginAccount");
        EXPECT_EQ(body.rfind(QVBaseLibCommon::statistics(), 0), 0u) << body;
        EXPECT_TRUE(body.ends_with("&imageType=" + std::to_string(imageType))) << body;
        EXPECT_EQ(body.find("userId"), std::string::npos);
        EXPECT_EQ(body.find("token"), std::string::npos);
    }
    platform::ui::Screen::mainScreen().setSizeClass(3);
    EXPECT_EQ(QVUploadHeadImageRequest().requestUrl(), "uploadHeadImageByStream");
}

// The reply's server time handed over with its data is the parser's, per parse: the tab's
// total is ordered by it against the other pages' (0 for the cached reply).
TEST_F(QVAccountRepliesTest, SignedInReaderKeepsTheServerTimeHandedOver) {
    auto parser = QVUpdateAccountParser::jsonParserWithSelfClass();
    parser->setSourceData(signedInReply(), 1767225600000.0);
    EXPECT_EQ(parser->hostServerTime(), 1767225600000.0);
    EXPECT_EQ(parser->updateAccountInfoItem()->totalAssets, "1,234.50");
    parser->setSourceData(signedInReply());
    EXPECT_EQ(parser->hostServerTime(), 0);
    parser->setSourceData(nlohmann::json::array(), 5);  // no reply: nothing changes
    EXPECT_EQ(parser->hostServerTime(), 0);
}
}  // namespace
