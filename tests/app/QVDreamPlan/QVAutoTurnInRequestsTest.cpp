// The automatic turn-in's six requests (path, method, body) and the readers of their replies:
// defaults of missing fields, nested records a reply lacks, the restriction notice that
// every reply refills, and replies without a data object.

#include <gtest/gtest.h>

#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"

namespace {

using nlohmann::json;

// Checks the turn-in's requests and reply readers without sending anything. The first test builds
// requests from fixed arguments and compares path, method and body with a table. The others hand
// JSON straight to a reader's setDataDictionary and read the result back through its getters. A
// reader keeps its state from one reply to the next, so the order of the calls within a test
// matters: later checks rest on what an earlier reply left behind.
TEST(QVAutoTurnInRequestsTest, PathsMethodsAndBodies) {
    struct Case {
        std::shared_ptr<QVBaseRequest> request;
        const char* path;
        QVRequestMethod method;
        json body;
    };
    // The same day of 0 goes out differently by request: compute and modify turn it into 1, while
    // the add leaves it 0. The key differs too, \"turnInDate\" for compute and \"date\" for add
    // and modify, so a body can't be copied from one request to another.
    const Case cases[] = {
        {QVAutoTurnInSettingRequest::initWithDreamPlanId("dp1"), "v1/plan/dream/autoTurnIn",
         QVRequestMethodGet, json{{"dreamPlanId", "dp1"}}},
        // A day of 0 is computed as the first day.
        {QVAutoTurnInComputeRequest::initWithDreamPlanId("dp1", 0, 2, 1),
         "v1/plan/dream/autoTurnIn/autofill", QVRequestMethodGet,
         json{{"dreamPlanId", "dp1"}, {"turnInDate", 1}, {"periodsType", 2}, {"paymentType", 1}}},
        {QVAutoTurnInComputeRequest::initWithDreamPlanId("dp1", 28, 2, 2),
         "v1/plan/dream/autoTurnIn/autofill", QVRequestMethodGet,
         json{{"dreamPlanId", "dp1"}, {"turnInDate", 28}, {"periodsType", 2}, {"paymentType", 2}}},
        // The add sends the day as given, 0 included.
        {QVDreamPlanAutoTurnInAddRequest::initWithDreamPlanId("dp1", 0, 1, 2, "tok"),
         "v1/dreamPlan/autoTurnIn/add", QVRequestMethodPost,
         json{{"dreamPlanId", "dp1"},
              {"date", 0},
              {"periodsType", 1},
              {"payType", 2},
              {"payToken", "tok"}}},
        {QVAutoTurnInModifyRequest::initWithDreamPlanId("dp1", 0, 1, 1, "tok"),
         "v1/plan/dream/autoTurnIn/modify", QVRequestMethodPost,
         json{{"dreamPlanId", "dp1"},
              {"payToken", "tok"},
              {"date", 1},
              {"periodsType", 1},
              {"payType", 1}}},
        // The stop carries only the plan and the token.
        {QVAutoTurnInDeleteRequest::initWithDreamPlanId("", ""), "v1/plan/dream/autoTurnIn/stop",
         QVRequestMethodPost, json{{"dreamPlanId", ""}, {"payToken", ""}}},
        {QVDreamPlanAutoTurnInRequest::initWithDreamPlanId("dp1", 3),
         "v1/dreamPlan/autoTurnIn/manage", QVRequestMethodGet,
         json{{"dreamPlanId", "dp1"}, {"imageType", 3}}},
    };
    // The path serves as the trace, but the two compute cases share one; their days, 1 and 28,
    // tell them apart in a failure message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.request->requestUrl(), c.path);
        EXPECT_EQ(c.request->requestMethod(), c.method);
        // Stops the test when there are no parameters, since the next lines dereference them.
        ASSERT_TRUE(c.request->requestParameters());
        EXPECT_EQ(*c.request->requestParameters(), c.body);
        // The plan id has to stay a JSON string, even the empty one in the stop case, rather than
        // turn into null or a number.
        EXPECT_TRUE(c.request->requestParameters()->at("dreamPlanId").is_string());
    }
}

// One reader takes several replies in turn: first an empty object, which gives the defaults, then
// a filled one, then one that is no object. The last check works only because the filled reply
// came before it.
TEST(QVAutoTurnInRequestsTest, SettingAndComputeReadersFallBackToTheirDefaults) {
    auto setting = std::make_shared<QVAutoTurnInSettingInfoParser>();
    // Code that reads the nested records before the first reply finds an object here, but after a
    // reply that lacks the group it gets null, so it has to check the pointer once a reply is in.
    EXPECT_TRUE(setting->autoTurnInDreamInfo()) << "a new reader starts with empty records";
    setting->setDataDictionary(json::object());
    EXPECT_EQ(setting->turnInTitle(), "--");
    EXPECT_EQ(setting->turnInDate(), 1);
    EXPECT_EQ(setting->periodsType(), 1u);
    EXPECT_EQ(setting->selectedPaymentType(), 1u);
    EXPECT_FALSE(setting->autoTurnInDreamInfo()) << "a reply without the group has none";
    EXPECT_FALSE(setting->autoTurnInProtocolInfo());

    // The day comes as the text \"15\" while the period type is a plain number; the reader gives
    // both back as numbers. The dream record has a title but no tips, so the missing field is read
    // as an empty string.
    setting->setDataDictionary(json{{"turnInTitle", "设置"},
                                    {"turnInDate", "15"},
                                    {"periodsType", 2},
                                    {"selectedPaymentType", 2},
                                    {"dreamInfo", {{"dreamTitle", "冰岛"}}},
                                    {"protocolInfo", {{"protocolLinkUrl", "https://x/p"}}}});
    EXPECT_EQ(setting->turnInDate(), 15) << "a numeric text counts as the number";
    EXPECT_EQ(setting->periodsType(), 2u);
    ASSERT_TRUE(setting->autoTurnInDreamInfo());
    EXPECT_EQ(setting->autoTurnInDreamInfo()->dreamTitle, "冰岛");
    EXPECT_EQ(setting->autoTurnInDreamInfo()->dreamTips, "");
    EXPECT_EQ(setting->autoTurnInProtocolInfo()->protocolLinkUrl, "https://x/p");
    // An array is valid JSON but not an object, so the reader leaves its fields alone. An empty
    // object, by contrast, resets them: it gave a day of 1 above, while here the 15 stays.
    setting->setDataDictionary(json::array());
    EXPECT_EQ(setting->turnInDate(), 15) << "no data object keeps the previous reply";

    auto compute = std::make_shared<QVAutoTurnInComputeParser>();
    EXPECT_TRUE(compute->paymentInfoArray().empty());
    // An empty object still counts as a reply: the amount falls back to \"0\" and the description
    // to \"--\", so the form has text to show.
    compute->setDataDictionary(json::object());
    EXPECT_EQ(compute->autoTurnInAmount(), "0");
    EXPECT_EQ(compute->dreamRealizedDesc(), "--");
    EXPECT_EQ(compute->bankStatus(), 1u);
    EXPECT_EQ(compute->selectedPaymentType(), 1u);
    compute->setDataDictionary(
        json{{"autoTurnInAmount", "500.00"},
             {"bankStatus", 2},
             {"paymentInfo",
              json::array({{{"paymentType", 1}, {"paymentTitle", "余额"}, {"paymentAvailable", 1}},
                           "not a way",
                           {{"paymentType", 2},
                            {"paymentTitle", "招商银行##尾号5678"},
                            {"paymentSubTitle", "超出单笔限额"},
                            {"paymentAvailable", 2}}})}});
    // Three entries go in and the middle one is a bare string, so two come out and the bank's way
    // moves from index 2 to index 1. An index in this list is therefore not always the index in
    // the reply. The size is asserted because the next lines index into the list.
    ASSERT_EQ(compute->paymentInfoArray().size(), 2u) << "entries that are no object are skipped";
    // The reader keeps the \"##\" between bank name and card tail; splitting the title is left to
    // the views.
    EXPECT_EQ(compute->paymentInfoArray()[1]->paymentTitle, "招商银行##尾号5678");
    EXPECT_EQ(compute->paymentInfoArray()[1]->paymentAvailable, 2u);
    EXPECT_EQ(compute->autoTurnInAmount(), "500.00");
    EXPECT_EQ(compute->bankStatus(), 2u);
}

// Two replies go through one reader, and the second holds only the turn-in group. This shows which
// records are dropped and which one is emptied in place.
TEST(QVAutoTurnInRequestsTest, ManageReaderKeepsOnlyWhatTheReplyHolds) {
    auto manage = std::make_shared<QVAutoTurnInManageParser>();
    manage->setDataDictionary(
        json{{"nextTurnInInfo",
              {{"title", "下次转入"}, {"descriptionTips", "no"}, {"description", "d"}}},
             {"turnInInfo", {{"title", "冰岛"}, {"turnInStatus", "2"}}},
             {"recordInfo",
              {{"periods", "3期"},
               {"recordList", json::array({{{"date", "12-01"}, {"amount", "500.00"}}, 7})}}},
             {"restrictionInfo", {{"restrictionStatus", 1}, {"restrictionMsg", "限额调整"}}}});
    ASSERT_TRUE(manage->nextTurnInInfo());
    // The reply carries both keys with different values, \"no\" and \"d\", so the check fails if
    // the reader takes the key that matches the field's name.
    EXPECT_EQ(manage->nextTurnInInfo()->descriptionTips, "d") << "read from \"description\"";
    EXPECT_EQ(manage->turnInInfo()->turnInStatus, 2u);
    // The list holds one object and the number 7; the number is skipped, which leaves one record.
    ASSERT_EQ(manage->recordInfo()->recordList.size(), 1u);
    EXPECT_EQ(manage->recordInfo()->recordList[0]->amount, "500.00");
    // Held across the next reply on purpose: whoever keeps this pointer sees the new values
    // without asking the reader again.
    auto restriction = manage->restrictionInfo();
    EXPECT_EQ(restriction->restrictionStatus, 1);
    EXPECT_EQ(restriction->restrictionMsg, "限额调整");

    // Groups a reply lacks: no record, and the notice is emptied in the same item.
    manage->setDataDictionary(json{{"turnInInfo", {{"title", "冰岛"}}}});
    EXPECT_FALSE(manage->nextTurnInInfo());
    EXPECT_FALSE(manage->recordInfo());
    // The pointer must be the same one, not an equal copy. Were the reader to make a new item, a
    // holder of the old one would go on showing status 1 and its message.
    EXPECT_EQ(manage->restrictionInfo(), restriction);
    EXPECT_EQ(restriction->restrictionStatus, 0);
    EXPECT_EQ(restriction->restrictionMsg, "");

    auto update = std::make_shared<QVAutoTurnInUpdateParser>();
    EXPECT_TRUE(update->resultInfo());
    update->setDataDictionary(json{{"resultInfo", {{"title", "已终止"}}}});
    EXPECT_EQ(update->resultInfo()->title, "已终止");
    EXPECT_EQ(update->resultInfo()->followLinkUrl, "");
    // No data at all is treated like data that is no object: the title of the reply before stays,
    // so an earlier result isn't wiped.
    update->setDataDictionary(std::nullopt);
    EXPECT_EQ(update->resultInfo()->title, "已终止");
}

}  // namespace
