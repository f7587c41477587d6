// The add-rate plan's readers and request bodies: the page information, the turn-in
// replies of both protocols, the pay ways and the reservation, read from full, partial and
// malformed replies (the reused reader keeps what a later reply leaves out); the submit,
// pay-way and reservation bodies pair by pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QVAddRate/Model/ProtocolModel/QVAddRateInfoParser.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInParsers.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInRequests.h"
#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVShareInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using Json = nlohmann::json;

// Tests here reach the account, the app routes and the cache through static calls, so state set by
// one test would still be there for the next. The fixture empties the cache before a test and
// takes back the account and the routes after it.
class QVAddRateDataTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    }
    void TearDown() override {
        // The account and the routes are reset while the base fixture is still set up, before its
        // own TearDown runs.
        QVUserAccount::sharedUserAccount().clearUserAccount();
        // Installing nullptr drops the recorder a test may have put in place, so later tests do
        // not write into its status list.
        QVAppRoutes::install(nullptr);
        QVCoreTest::TearDown();
    }
};

// Builds one coupon entry in the reply's key names. The id, amount, months and chosen status vary,
// and the name carries the id, so "C1" gives "体验金C1"; the other texts are the same for each
// coupon.
Json ardataCoupon(const std::string& id, const std::string& amount, const std::string& months,
                  int status = 1) {
    return {{"experienceGoldId", id},
            {"experienceGoldName", "体验金" + id},
            {"experienceGoldDescription", "说明"},
            {"experienceGoldPeriod", months},
            {"experienceGoldBuyAmount", amount},
            {"experienceGoldMoney", "88.88元"},
            {"experienceGoldAccrualDay", "7"},
            {"receiveExperienceGoldDate", "2026-12-01"},
            {"experienceGoldIndate", "2027-01-01"},
            {"chosenStatus", status}};
}

// A reply with a value for each group the page reads. Numbers and texts are mixed on purpose:
// maxAmount is a number, currentAssetsStatus a text. The top level's 999 and 9 differ from the
// first coupon's 500 and 3, so a test can tell which source won. "not a period" and 7 are list
// entries that are no objects.
Json ardataFullInfo() {
    return {
        {"addRateImageUrl", "http://x/banner.png"},
        {"addRateIntroduceUrl", "http://x/intro"},
        {"minAmount", "100.00"},
        {"maxAmount", 50000},
        {"annualYieldText", "4.20%"},
        {"currentAssetsStatus", "1"},
        {"buyExperienceAmount", "999"},
        {"buyExperienceMonth", "9"},
        {"holdingPeriod", Json::array({{{"addRatePeriodId", "AR01"},
                                        {"holdingPeriodMonth", 1},
                                        {"rate", "0.5"},
                                        {"isActivity", "0"},
                                        {"expirationDate", "2027-01-18到期"}},
                                       "not a period",
                                       {{"addRatePeriodId", "AR03"},
                                        {"holdingPeriodMonth", "3"},
                                        {"rate", "1.0"},
                                        {"isActivity", 1},
                                        {"activityAddRate", "1.5"}}})},
        {"newUserRewardInfo", {{"showStatus", 1}, {"newUserRewardImageUrl", "http://x/r"}}},
        {"announcements", "限量发售"},
        {"addRateServiceUrl", "http://x/service"},
        {"buyStatus", "2"},
        {"addRateTips", Json::array({"第一条", "第二条"})},
        {"turnOutRuleUrl", "http://x/rule"},
        {"showTurnOutRuleButton", 1},
        {"addRateOperation",
         {{"isOperation", 1}, {"linkUrl", "l"}, {"imageUrl", "i"}, {"operationId", "op1"}}},
        {"encodeName", "*三"},
        {"addRateAssets", "1000.00"},
        {"experienceGoldList",
         Json::array({ardataCoupon("C1", "500", "3"), 7, ardataCoupon("C2", "100", "1")})},
        {"showExperienceGoldType", 1},
        {"complianceLayer", {{"status", 1}, {"imageUrl", "c"}, {"desc", "d"}, {"duration", 2.5}}}};
}

TEST_F(QVAddRateDataTest, PageInformationReadsAFullReply) {
    auto parser = QVAddRateInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(ardataFullInfo());
    EXPECT_EQ(parser->bannerItem()->imageUrl, "http://x/banner.png");
    EXPECT_EQ(parser->bannerItem()->introduceUrl, "http://x/intro");
    const auto picker = parser->pickerItem();
    EXPECT_EQ(picker->minAmount, "100.00");
    // The reader converts between kinds: the number 50000 arrives as text, and the text "1" below
    // arrives as an integer.
    EXPECT_EQ(picker->maxAmount, "50000");
    EXPECT_EQ(picker->currentAssetsStatus, 1);
    ASSERT_EQ(picker->itemList.size(), 2u);  // the entry that is no object is skipped
    EXPECT_EQ(picker->itemList[0]->holdingPeriodId, "AR01");
    EXPECT_EQ(picker->itemList[0]->holdingPeriodMonth, "1");
    // The second period stood at position 2 of the reply's list, behind the text entry, yet it is
    // at index 1 here, so rows close up over skipped entries.
    EXPECT_EQ(picker->itemList[1]->isActivity, 1);
    EXPECT_EQ(picker->itemList[1]->activityAddRate, "1.5");
    // The first coupon presets the picker's coupon amount and months over the top level's.
    EXPECT_EQ(picker->buyExperienceAmount, "500");
    EXPECT_EQ(picker->buyExperienceMonth, "3");
    const auto join = parser->joinBtnItem();
    EXPECT_EQ(join->addRateBuyStatus, 2);
    EXPECT_EQ(join->showStatus, 1);
    EXPECT_EQ(join->userRewardImageUrl, "http://x/r");
    // The two tips become one text with a blank line between them.
    EXPECT_EQ(parser->tipsItem()->tips, "第一条\n\n第二条");
    EXPECT_EQ(parser->operationItem()->operationId, "op1");
    const auto gold = parser->experienceGoldItem();
    // The 7 between the two coupons is dropped, and the gold record's own id and money come from
    // the first coupon that is left.
    ASSERT_EQ(gold->experienceGoldList.size(), 2u);
    EXPECT_EQ(gold->experienceGoldId, "C1");
    EXPECT_EQ(gold->experienceGoldMoney, "88.88元");
    EXPECT_EQ(gold->experienceGoldList[1]->experienceGoldChooseStauts, 1u);
    EXPECT_EQ(parser->complianceLayerItem()->status, 1);
    EXPECT_DOUBLE_EQ(parser->complianceLayerItem()->duration, 2.5);
    EXPECT_EQ(parser->encodeName(), "*三");
    EXPECT_EQ(parser->addRateAssets(), "1000.00");
}

// Each row reads the full reply and then a second one into the same reader; the expected columns
// are the state after both. They show that groups differ: the operation record survives when left
// out, while the new-user reward falls back to hidden.
TEST_F(QVAddRateDataTest, PageInformationPartialRepliesKeepOrDropWhatTheyShould) {
    struct Row {
        const char* name;
        Json second;  // read after ardataFullInfo()
        std::string tips;
        std::string operationId;
        std::size_t coupons;
        std::string presetId;
        // Optional because "not given" differs from an empty text: after an empty object the
        // amount is nullopt, not the earlier 500.
        std::optional<std::string> buyExperienceAmount;
        // Drops to 0 after each second reply that is an object, since none of them carries
        // newUserRewardInfo; the reply that is only a text leaves it at 1.
        std::int64_t rewardShown;
        // Stays 1 when the second reply has no complianceLayer, but becomes 0 when the layer is
        // there with a status that is no number, such as "x".
        std::int64_t layerStatus;
    };
    // The picker's amount shows the preset rule. With showExperienceGoldType given and no list,
    // the coupons kept from the first reply still preset 500. With an empty list there is no
    // coupon to take, so the top level's 300 stands, while the gold record keeps the id C1.
    // Without the flag, as in the empty object, nothing is preset.
    const std::vector<Row> rows = {
        {"empty object keeps the once-made records", Json::object(), "第一条\n\n第二条", "op1", 2,
         "C1", std::nullopt, 0, 1},
        {"one tip, coupons offered from the earlier list",
         {{"addRateTips", Json::array({"唯一"})}, {"showExperienceGoldType", 1}},
         "唯一",
         "op1",
         2,
         "C1",
         std::optional<std::string>("500"),
         0,
         1},
        {"empty tips and empty coupon list keep the earlier preset",
         {{"addRateTips", Json::array()},
          {"experienceGoldList", Json::array()},
          {"showExperienceGoldType", 1},
          {"buyExperienceAmount", "300"}},
         "",
         "op1",
         0,
         "C1",
         std::optional<std::string>("300"),
         0,
         1},
        {"a new list presets its own first coupon",
         {{"experienceGoldList", Json::array({ardataCoupon("C9", "700", "6")})},
          {"showExperienceGoldType", "1"},
          {"complianceLayer", {{"status", "x"}}}},
         "第一条\n\n第二条",
         "op1",
         1,
         "C9",
         std::optional<std::string>("700"),
         0,
         0},
        {"no data object changes nothing", Json("oops"), "第一条\n\n第二条", "op1", 2, "C1",
         std::optional<std::string>("500"), 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cached data is cleared for each row as well, so that a row does not depend on those
        // before it.
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        auto parser = QVAddRateInfoParser::jsonParserWithSelfClass();
        // The full reply is read first in each row and gives a value to all the columns checked,
        // so leftovers of the previous row in a reused reader are overwritten before the second
        // reply is read.
        parser->setDataDictionary(ardataFullInfo());
        parser->setDataDictionary(row.second);
        EXPECT_EQ(parser->tipsItem()->tips, row.tips);
        EXPECT_EQ(parser->operationItem()->operationId, row.operationId);
        EXPECT_EQ(parser->experienceGoldItem()->experienceGoldList.size(), row.coupons);
        EXPECT_EQ(parser->experienceGoldItem()->experienceGoldId, row.presetId);
        EXPECT_EQ(parser->pickerItem()->buyExperienceAmount, row.buyExperienceAmount);
        EXPECT_EQ(parser->joinBtnItem()->showStatus, row.rewardShown);
        EXPECT_EQ(parser->complianceLayerItem()->status, row.layerStatus);
    }
}

// The data part shared by both protocols' replies. The countdown is a text and businessId a
// number, the reverse of what the reader returns, and three descriptions are the fewest that give
// a middle row.
Json ardataTurnInData() {
    return {
        {"tradeStatus", "2"},
        {"isNewUserTaskFirstCompleted", 1},
        {"failedInfo",
         {{"failedTitle", "余额不足"},
          {"failedDescription", "改用快捷"},
          {"failedButtonStr", "去支付"}}},
        {"payCheck",
         {{"payCheckType", 1},
          {"phoneNumber", "MTM4"},
          {"smsPrompt", "已发送"},
          {"buyToken", "bt"},
          {"smsCountDownTime", "60"},
          {"payAmount", 100.5}}},
        {"descriptionList", Json::array({{{"title", "a"}}, {{"title", "b"}}, {{"title", "c"}}})},
        {"activityInfo",
         {{"showActivity", 1}, {"jumpType", 2}, {"activityTitle", "活动"}, {"shareTitle", "分享"}}},
        {"sevenDayBtnInfo", {{"btnStatus", 1}, {"btnText", "去7天"}}},
        {"businessId", 12345}};
}

// Records the task flag the replies hand to the pop-up layers.
class QVAddRateTaskRoutes : public QVAppRoutes {
  public:
    // Each call is appended rather than kept as a last value, so tests can check how many replies
    // reported a flag and in which order.
    void setLayerTaskStatus(std::uint64_t status) override { statuses.push_back(status); }
    std::vector<std::uint64_t> statuses;
};

TEST_F(QVAddRateDataTest, TurnInRepliesReadTheSameInBothProtocols) {
    auto routes = std::make_shared<QVAddRateTaskRoutes>();
    QVAppRoutes::install(routes);
    // The agent protocol's reader is given the bare data object, while the older one below takes
    // the whole envelope with its control part; from there on both must yield the same values.
    auto agent = QVAddRateTurnInParser::jsonParserWithSelfClass();
    agent->setDataDictionary(ardataTurnInData());
    auto older = QVTurnInAddRateParser::jsonParserWithSelfClass();
    older->setSourceData(
        Json{{"control", {{"type", 445}, {"error", 0}}}, {"data", ardataTurnInData()}});
    EXPECT_EQ(older->type(), 445);
    // The two readers are of different classes, so both are cast to their common base to fit in
    // one list. The pointers own nothing; agent and older keep the objects alive during the loop.
    for (const QVAddRateTurnInData* parser :
         {static_cast<const QVAddRateTurnInData*>(agent.get()),
          static_cast<const QVAddRateTurnInData*>(older.get())}) {
        EXPECT_EQ(parser->tradeStatus(), 2u);
        EXPECT_EQ(parser->taskStatus(), 1u);
        EXPECT_EQ(parser->failedInfo()->failedTitle, "余额不足");
        EXPECT_EQ(parser->payCheckInfo()->payCheckType, 1);
        EXPECT_EQ(parser->payCheckInfo()->buyToken, "bt");
        EXPECT_EQ(parser->payCheckInfo()->smsCountDownTime, 60);
        ASSERT_EQ(parser->handleResultItemList().size(), 3u);
        // The middle one of three rows has cell type 1; the table in the next test covers the
        // first and the last.
        EXPECT_EQ(parser->handleResultItemList()[1]->cellType, 1);
        EXPECT_EQ(parser->activityItem()->activityTitle, "活动");
        EXPECT_EQ(parser->activityItem()->shareInfo()->shareTitle, "分享");
        ASSERT_TRUE(parser->sevenDayBtnInfo());
        EXPECT_EQ(parser->sevenDayBtnInfo()->btnText, "去7天");
        EXPECT_EQ(parser->businessId(), "12345");
    }
    // One entry for each of the two replies, so neither reader skips the report nor makes it
    // twice.
    EXPECT_EQ(routes->statuses, (std::vector<std::uint64_t>{1, 1}));
}

// The cell type follows the entry's position in the reply's list, before skipping: 0 for the
// first, 2 for the last, 1 between. A single entry is both first and last and gets 0. With "x" in
// front of two objects, position 0 is used up by the text, so the rows left are 1 and 2.
TEST_F(QVAddRateDataTest, TurnInRowsAndGroupsFollowTheReplyTable) {
    struct Row {
        const char* name;
        Json list;
        std::vector<std::int64_t> cellTypes;
    };
    const std::vector<Row> rows = {
        {"one row", Json::array({{{"title", "a"}}}), {0}},
        {"two rows", Json::array({{{"title", "a"}}, {{"title", "b"}}}), {0, 2}},
        {"three rows",
         Json::array({{{"title", "a"}}, {{"title", "b"}}, {{"title", "c"}}}),
         {0, 1, 2}},
        {"first entry no object", Json::array({"x", {{"title", "b"}}, {{"title", "c"}}}), {1, 2}},
        {"not a list", Json("x"), {}},
    };
    auto parser = QVAddRateTurnInParser::jsonParserWithSelfClass();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One reader takes all the lists in turn, so each row also checks that the previous rows
        // were replaced; the last one, a text in place of the list, must leave none.
        parser->setDataDictionary(Json{{"descriptionList", row.list}});
        std::vector<std::int64_t> types;
        for (const auto& item : parser->handleResultItemList()) types.push_back(item->cellType);
        EXPECT_EQ(types, row.cellTypes);
    }

    // Groups a later reply leaves out keep the earlier reply's values; the task flag is
    // read afresh (0 when absent).
    auto routes = std::make_shared<QVAddRateTaskRoutes>();
    // Installed only after the table above, so its replies are not recorded and the list checked
    // at the end holds just the calls from here on.
    QVAppRoutes::install(routes);
    parser->setDataDictionary(ardataTurnInData());
    // Only tradeStatus is given. The failure texts and the seven-day button stay from the full
    // reply, but the business id goes back to "" and the rows are emptied.
    parser->setDataDictionary(Json{{"tradeStatus", 1}});
    EXPECT_EQ(parser->tradeStatus(), 1u);
    EXPECT_EQ(parser->failedInfo()->failedTitle, "余额不足");
    ASSERT_TRUE(parser->sevenDayBtnInfo());
    EXPECT_EQ(parser->businessId(), "");
    EXPECT_TRUE(parser->handleResultItemList().empty());
    // A reply that is no object is left unread: tradeStatus stays 1 and no task flag is reported,
    // which is why the recorder ends with two entries, 1 and 0, after three replies.
    parser->setDataDictionary(Json("not an object"));
    EXPECT_EQ(parser->tradeStatus(), 1u);
    EXPECT_EQ(routes->statuses, (std::vector<std::uint64_t>{1, 0}));
}

TEST_F(QVAddRateDataTest, PayWaysAndReservationReadTheirReplies) {
    auto parser = QVAddRateTurnInWayParser::jsonParserWithSelfClass();
    parser->setSourceData(
        Json{{"control", {{"type", 441}, {"error", 0}}},
             {"data",
              {{"announcement", 12},
               {"paymentInfo", Json::array({"skipped",
                                            {{"paymentMethod", 1},
                                             {"paymentTitle", "余额##可用100元"},
                                             {"paymentAvailable", 1}},
                                            {{"paymentMethod", "2"},
                                             {"bankInfoStatus", 4},
                                             {"paymentDescription", "限额"}}})}}}});
    // The announcement was sent as the number 12 and is read as text.
    EXPECT_EQ(parser->announcement(), "12");
    const auto& ways = parser->turnInWayItemList();
    ASSERT_EQ(ways.size(), 2u);
    EXPECT_EQ(ways[0]->paymentStyle, 1u);
    EXPECT_EQ(ways[0]->lineShowType, 1);  // position 0 was the skipped entry
    EXPECT_EQ(ways[1]->paymentStyle, 2u);
    EXPECT_EQ(ways[1]->bankInfoStatus, 4u);
    // The second entry carries no paymentAvailable, and its status reads 0.
    EXPECT_EQ(ways[1]->paymentStatus, 0u);
    EXPECT_EQ(ways[1]->fromeStyle, KQVTurnInWayFromAddRate);

    // A reply without a list has no rows, also when the reader is handed out again.
    parser = QVAddRateTurnInWayParser::jsonParserWithSelfClass();
    // The data is a text here, so there is no list to read. The rows are gone, yet the
    // announcement checked below is still the one of the earlier reply.
    parser->setSourceData(Json{{"control", {{"type", 441}}}, {"data", "none"}});
    EXPECT_TRUE(parser->turnInWayItemList().empty());
    EXPECT_EQ(parser->announcement(), "12");

    auto order = QVOrderAddRateParser::jsonParserWithSelfClass();
    // The reservation's reply has no data part; type, success and message are all read from
    // control.
    order->setSourceData(Json{{"control", {{"type", 168}, {"error", 0}, {"message", "预约成功"}}}});
    EXPECT_EQ(order->type(), 168);
    EXPECT_TRUE(order->isSuccess());
    EXPECT_EQ(order->message(), "预约成功");
}

// The body's pairs in order, values percent-decoded.
std::vector<std::pair<std::string, std::string>> ardataBodyPairs(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // The comparison lets start equal the size once more, so an empty body or a trailing '&' gives
    // a last pair with an empty key. The loop then ends, because start becomes size + 1.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string piece = body.substr(start, end - start);
        const auto eq = piece.find('=');
        // The piece is cut at its first '=', so later ones stay in the value. Without any '=' the
        // value is empty and the whole piece becomes the key, as substr(0, npos) returns all of
        // it.
        std::string value = eq == std::string::npos ? "" : piece.substr(eq + 1), decoded;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // An escape needs two characters after the '%': in "%2B" i is 0 and 2 < 3 holds, while
            // a cut-off "%2" is copied as it stands. The two characters must be hex digits, or
            // std::stoi throws. A '+' is not turned into a space.
            if (value[i] == '%' && i + 2 < value.size()) {
                decoded.push_back(
                    static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16)));
                // Passes over the two digits; the loop's own step passes over the '%'.
                i += 2;
            } else {
                decoded.push_back(value[i]);
            }
        }
        pairs.emplace_back(piece.substr(0, eq), decoded);
        start = end + 1;
    }
    return pairs;
}

// Leaves out the leading pairs, such as userId, so the tests list only the keys a request adds
// itself. Keys are collected from the first addRatePeriodId or packageName on, whichever comes
// first; with neither the result is empty.
std::vector<std::string> ardataKeysAfterAccount(const std::string& body) {
    std::vector<std::string> keys;
    bool started = false;
    for (const auto& [key, value] : ardataBodyPairs(body)) {
        // The flag is set before it is tested, so the starting key is itself in the result.
        if (key == "addRatePeriodId" || key == "packageName") started = true;
        if (started) keys.push_back(key);
    }
    return keys;
}

TEST_F(QVAddRateDataTest, OlderBodiesCarryEveryPairInOrder) {
    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "tok", "13800001234");
    auto balance = QVTurnInAddRateByBalanceBuilder::jsonBuilderWithSelfClass();
    EXPECT_TRUE(balance->requestURL().ends_with("v2/regular/submit"));
    // The token holds '+', '/' and '=', which would be misread in a form body unless they are
    // escaped.
    balance->buildPostData("AR03", "1000.00", "", "pay+/=", 1);
    EXPECT_EQ(
        ardataKeysAfterAccount(balance->postData()),
        (std::vector<std::string>{"addRatePeriodId", "rechargeAmount", "payToken", "packageName",
                                  "statistics", "experienceGoldId", "passwordType"}));
    auto pairs = ardataBodyPairs(balance->postData());
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"passwordType", "1"}));
    // The map serves look-ups by name only; the order was checked above. Its operator[] gives ""
    // for a missing key too, so it is the key list above that proves experienceGoldId is sent even
    // when empty.
    std::map<std::string, std::string> values(pairs.begin(), pairs.end());
    EXPECT_EQ(values["payToken"], "pay+/=");  // escaped on the wire, intact once read
    EXPECT_EQ(values["experienceGoldId"], "");
    EXPECT_EQ(values["userId"], "u1");
    // The password type 0 must still be sent, as the text "0", and not be left out as an empty
    // value.
    balance->buildPostData("AR03", "1000.00", "C1", "p", 0);
    EXPECT_EQ(ardataBodyPairs(balance->postData()).back().second, "0");

    auto ways = QVAddRateTurnInWayBuilder::jsonBuilderWithSelfClass();
    ways->buildPostData("AR01", "200");
    // Here rechargeAmount comes after the package and statistics pairs, unlike in the two submit
    // bodies.
    EXPECT_EQ(ardataKeysAfterAccount(ways->postData()),
              (std::vector<std::string>{"addRatePeriodId", "packageName", "statistics",
                                        "rechargeAmount"}));
    EXPECT_EQ(ardataBodyPairs(ways->postData()).back().second, "200");

    auto quick = QVTurnInAddRateByQuickBuilder::jsonBuilderWithSelfClass();
    quick->buildPostData("AR06", "300", "C2", "", "bt", "13800001234", 1, "123456", "SMS1", "1",
                         "sig+/");
    EXPECT_EQ(ardataKeysAfterAccount(quick->postData()),
              (std::vector<std::string>{"addRatePeriodId", "rechargeAmount", "payToken",
                                        "packageName", "statistics", "experienceGoldId", "buyToken",
                                        "phoneNumber", "phoneNumberType", "smsCode", "orderNo",
                                        "projectId", "quickCode", "sign"}));
    std::map<std::string, std::string> q;
    for (const auto& [k, v] : ardataBodyPairs(quick->postData())) q[k] = v;
    EXPECT_NE(q["phoneNumber"], "13800001234");  // RSA cipher text, never the number
    EXPECT_FALSE(q["phoneNumber"].empty());
    EXPECT_EQ(q["phoneNumberType"], "1");
    // No argument passes a projectId, so the body adds it itself; only its length is checked.
    EXPECT_EQ(q["projectId"].size(), 32u);
    EXPECT_EQ(q["sign"], "sig+/");
    // With no phone number the pair stays in the body with an empty value; an empty text is not
    // encrypted.
    quick->buildPostData("AR06", "300", "", "", "", "", 1, "", "", "", "");
    for (const auto& [k, v] : ardataBodyPairs(quick->postData()))
        if (k == "phoneNumber") {
            EXPECT_EQ(v, "");
        }

    auto order = QVOrderAddRateBuilder::jsonBuilderWithSelfClass();
    order->buildPostData();
    EXPECT_TRUE(order->requestURL().ends_with("vII/loadOrderAddRate"));
    std::vector<std::string> keys;
    // This body has no period, so the helper that starts at addRatePeriodId is not used; the end
    // is checked from the back and the period's absence by counting.
    for (const auto& [k, v] : ardataBodyPairs(order->postData())) keys.push_back(k);
    EXPECT_EQ(keys.back(), "statistics");
    EXPECT_EQ(keys[keys.size() - 2], "packageName");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "addRatePeriodId"), 0);
}

TEST_F(QVAddRateDataTest, AgentSubmitBodySendsMissingTextsEmpty) {
    // Logged out: no token, so no sign.
    auto request = QVAddRateTurnInRequest::initWithRechargeAmount(
        "1000", "pt", std::nullopt, "AR03", std::nullopt, KQVAddRatePasswordTypeTouchID);
    EXPECT_EQ(request->requestUrl(), "v3/regular/agent/submit");
    EXPECT_EQ(request->requestMethod(), QVRequestMethodPost);
    const Json body = *request->requestParameters();
    EXPECT_EQ(body.size(), 7u);
    EXPECT_EQ(body["buyToken"], "");
    EXPECT_EQ(body["experienceGoldId"], "");
    EXPECT_EQ(body["sign"], "");
    // The agent body is JSON, so the password type goes out as a number, where the older form body
    // sends text.
    EXPECT_TRUE(body["passwordType"].is_number());
    EXPECT_EQ(body["passwordType"], 1);
    EXPECT_EQ(body["rechargeAmount"], "1000");

    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "tok", "13800001234");
    // The body is copied out within the same statement, since no variable holds the request
    // afterwards.
    const Json signedBody =
        *QVAddRateTurnInRequest::initWithRechargeAmount("1000", "pt", "bt", "AR03", "C1", 0)
             ->requestParameters();
    EXPECT_FALSE(signedBody["sign"].get<std::string>().empty());
    // With a token the sign is filled in, but the token itself must not be what is sent.
    EXPECT_NE(signedBody["sign"], "tok");
}

}  // namespace
