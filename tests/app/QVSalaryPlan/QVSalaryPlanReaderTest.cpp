// The salary plan's replies and rules, without a server: the set-up data (card states, groups
// missing or of another kind, reused records), the add and change forms, the detail reply
// (calendar, card, next-month record), the records page, the amount limits (exact, the limit
// itself allowed), the day texts and the next transfer against the restriction window.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanRecordsRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"
#include "QVSalaryPlan/Model/ProtocolModel/QVSalaryPlanModifyPlanBuilder.h"
#include "QVSalaryPlan/Model/QVSalaryPlanRules.h"
#include "platform/ui/Screen.h"
#include "tests/support/QVFormBody.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using nlohmann::json;

// A new fixture object is built for each test, so env_ is set up before a test body runs and torn
// down after it. State a test leaves in the environment's clock is reached through this member.
class QVSalaryPlanReaderTest : public testing::Test {
  protected:
    qvtest::QVTestEnvironment env_;
};

// One parser serves the whole test, so each reply is read over the leftovers of the one before.
// That is what lets the later checks tell a cleared field from one that was never filled.
TEST_F(QVSalaryPlanReaderTest, SettingDataCardStatesAndMissingGroups) {
    struct Case {
        json card;
        std::uint64_t status;
        const char* check;
    };
    // Status 3 comes as text and must still read as the number 3. Status 9 has no text of its own,
    // yet the number is kept as sent. The last row sends an array where an object belongs, which
    // reads as status 0 with no check text, the same as no card.
    const Case cases[] = {
        {json{{"bankCardStatus", 1}}, 1, "设置计划前请先绑卡"},
        {json{{"bankCardStatus", 2}, {"bankNameNumber", "招商银行(尾号1234)"}}, 2, ""},
        {json{{"bankCardStatus", "3"}}, 3, "待验证"},
        {json{{"bankCardStatus", 4}}, 4, "审核中"},
        {json{{"bankCardStatus", 5}}, 5, "审核中"},
        {json{{"bankCardStatus", 9}}, 9, ""},
        {json::array({1, 2}), 0, ""},
    };
    auto parser = QVSalaryPlanSettingParser::jsonParserWithSelfClass();
    // Taken once, before any reply is read. The loop sees new values through it only because the
    // parser refills this record instead of making another.
    const auto card = parser->bankCardItem();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card.dump());
        parser->setDataDictionary(json{{"bankCardInfo", c.card}, {"dealTime", "15:00"}});
        EXPECT_EQ(card->bankCardStatus, c.status);
        EXPECT_EQ(parser->settingItem()->bankCardStatus, c.status);
        EXPECT_EQ(card->checkDescription, c.check);
    }

    // Fills every group with values first, so the next reply, which lacks most of them, has
    // something to clear.
    parser->setDataDictionary(json{
        {"bankCardInfo",
         {{"bankCardStatus", 2},
          {"bankNameNumber", "x"},
          {"singleLimitAmount", 80000},
          {"singleLimitAmountDesc", "8万"},
          {"bankCardTips", "tips"}}},
        {"inputLimitAmount", "500"},
        {"restrictionInfo", {{"description", "节假日顺延"}, {"startDate", "1"}, {"endDate", "2"}}},
        {"salaryPlanServiceInfo", {{"salaryPlanServiceName", "协议"}}}});
    EXPECT_EQ(parser->settingItem()->singleLimitAmount, "80000") << "a number read as its text";
    EXPECT_EQ(parser->restrictionItem()->restrictionDescription, "节假日顺延");
    EXPECT_EQ(parser->addPlanItem()->salaryPlanServiceName, "协议");

    // The groups missing or of another kind clear what they held; the records stay the same.
    parser->setDataDictionary(json{{"restrictionInfo", json::array()}});
    // Compares addresses, not contents: a holder of the record from before the reply must see the
    // emptied one, so the parser may not replace it.
    EXPECT_EQ(card.get(), parser->bankCardItem().get());
    EXPECT_EQ(card->bankCardStatus, 0u);
    EXPECT_EQ(card->bankNameNumber, "");
    EXPECT_EQ(parser->settingItem()->singleLimitAmount, "");
    EXPECT_EQ(parser->settingItem()->bankCardTips, "");
    EXPECT_EQ(parser->restrictionItem()->restrictionDescription, "");
    EXPECT_EQ(parser->restrictionItem()->startDate, "");
    EXPECT_EQ(parser->settingItem()->inputLimitAmount, "");

    // Data that is not an object changes nothing.
    parser->setDataDictionary(json{{"dealTime", "09:30"}});
    // Unlike an object with its groups missing, which clears them, an array in place of the whole
    // data leaves even dealTime as the last good reply set it.
    parser->setDataDictionary(json::array());
    EXPECT_EQ(parser->settingItem()->dealTime, "09:30");
}

TEST_F(QVSalaryPlanReaderTest, AddAndChangeForms) {
    // An amount of nullopt still sends the turnInSalary key, with an empty text, so the server
    // gets the same four keys either way.
    auto add = QVSalaryPlanAddPlanRequest::initWithTurnInSalary(std::nullopt, "p1", "1", "t+k");
    EXPECT_EQ(add->requestUrl(), "v1/plan/salaryPlan/add");
    EXPECT_EQ(add->requestMethod(), QVRequestMethodPost);
    EXPECT_EQ(
        *add->requestParameters(),
        (json{{"turnInSalary", ""}, {"planId", "p1"}, {"turnInDate", "1"}, {"payToken", "t+k"}}));

    auto parser = QVSalaryPlanAddPlanParser::jsonParserWithSelfClass();
    parser->setDataDictionary(json{{"addSuccessTips", "加入成功##每月15日"}, {"planDetailId", 77}});
    // Each ## in the tips is turned into a line break here, while the change reply further down
    // keeps its ## untouched.
    EXPECT_EQ(parser->addSuccessTips(), "加入成功\n每月15日");
    EXPECT_EQ(parser->planDetailId(), "77");

    // The account has to be saved before the body is built, since the body opens with its userId
    // and token.
    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t1", "13800001234");
    auto builder = QVSalaryPlanModifyPlanBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithPlanId("p1", "d1", "2000.00", "15", "", 2);
    EXPECT_NE(builder->requestURL().find("plan/salaryPlan/v3/modifySalaryPlan"), std::string::npos);
    // The whole body as the older protocol forms it: every value as it is.
    const std::string head = "userId=u1&token=t1&verificationSign=<sign>&" +
                             QVBaseLibCommon::statistics() +
                             "&packageName=" + QVAppInfo::packageName();
    // The sign is masked to <sign> before the comparison; all the rest must match character for
    // character, including the order of the fields and the empty payToken.
    EXPECT_EQ(qvFormBodySignMasked(builder->postData()),
              head +
                  "&planId=p1&planDetailId=d1&turnInSalary=2000.00"
                  "&turnInDate=15&payToken=&startType=2");
    builder->buildPostDataWithPlanId("p1", "d1", "1", "1", "a+b/c=", 2);
    EXPECT_EQ(qvFormBodySignMasked(builder->postData()),
              head +
                  "&planId=p1&planDetailId=d1&turnInSalary=1"
                  "&turnInDate=1&payToken=a+b/c=&startType=2")
        << "a token's +, / and = go as they are";

    auto modify = QVSalaryPlanModifyPlanParser::jsonParserWithSelfClass();
    // This parser is given the whole reply, control group and data group together, where the other
    // parsers here are handed the data group directly. The type checked below comes from the
    // control group.
    modify->setSourceData(json{{"control", {{"type", 423}, {"error", 0}}},
                               {"data", {{"modifySuccessTips", "a##b"}}}});
    EXPECT_EQ(modify->type(), 423);
    EXPECT_EQ(modify->modifySuccessTips(), "a##b") << "the change keeps its ##";
}

TEST_F(QVSalaryPlanReaderTest, DetailReplyCalendarCardAndNextMonth) {
    auto parser = QVSalaryPlanAlreadySettingParser::jsonParserWithSelfClass();
    // Two entries are of the wrong kind on purpose: the text "junk" among the months and the
    // number 7 among the years. Both must be skipped without losing their neighbours.
    parser->setDataDictionary(
        json{{"hasFailedMonth", 0},
             {"turnInTime", "15"},
             {"turnInMoneys", 500},
             {"calenderDataList",
              json::array({{{"year", "2026年"},
                            {"monthDataList",
                             json::array({{{"month", "1月"}, {"status", "2"}, {"turnInMoney", 500}},
                                          "junk",
                                          {{"month", "2月"}}})}},
                           7})},
             {"bankCardInfo", {{"bankCardStatus", 2}, {"bankNameNumber", "招商"}}},
             {"updatePlanBankMessege", "top"},
             {"nextMonthStart", "下月生效"},
             {"nextMonthStartTips", {{"modifyTips", "tips"}}}});
    // An ASSERT, because the lines below index into the list and would read past its end if the
    // year were missing.
    ASSERT_EQ(parser->calendarItemList().size(), 1u);
    const auto& year = parser->calendarItemList()[0];
    ASSERT_EQ(year->itemList.size(), 2u) << "the string among the months is skipped";
    EXPECT_EQ(year->itemList[0]->salaryPlanDetailCalendarMonthStatus, 2u);
    EXPECT_EQ(year->itemList[0]->turnInMoney, "500");
    // February carries no status, and a missing one reads as 0.
    EXPECT_EQ(year->itemList[1]->salaryPlanDetailCalendarMonthStatus, 0u);
    // True although the reply's own hasFailedMonth is 0, so the year's flag does not come from
    // that field.
    EXPECT_TRUE(year->hasFailedMonth());
    EXPECT_EQ(parser->descriptionItem()->turnInTime, 15);
    EXPECT_EQ(parser->bankCardInfoItem()->updatePlanBankMessege, "top");
    EXPECT_EQ(parser->nextMonthStartItem()->modifyTips, "tips");

    // The next reply without a calendar, card or tips: no years, no card (the record held by
    // the page is the same one, emptied), the tips emptied, the day back to its default.
    const auto card = parser->bankCardInfoItem();
    // updatePlanBankMessege is sent without bankCardInfo, to show that the message alone does not
    // fill the card record.
    parser->setDataDictionary(json{{"nextMonthStart", "x"}, {"updatePlanBankMessege", "new"}});
    EXPECT_TRUE(parser->calendarItemList().empty());
    EXPECT_EQ(parser->bankCardInfoItem(), card);
    EXPECT_EQ(card->bankNameNumber, "");
    EXPECT_EQ(card->salaryPlanBankCardStatus, 0u);
    EXPECT_EQ(card->updatePlanBankMessege, "") << "the message goes with a card only";
    EXPECT_EQ(parser->nextMonthStartItem()->modifyTips, "");
    // Without turnInTime the day is 3, not the 15 left from the reply before.
    EXPECT_EQ(parser->descriptionItem()->turnInTime, 3);

    auto stop = QVStopSalaryPlanRequest::initWithSalaryPlanId("p1", "", "tok");
    // The empty second argument leaves no key behind, unlike the add form, where an empty amount
    // is still sent.
    EXPECT_EQ(*stop->requestParameters(), (json{{"planId", "p1"}, {"payToken", "tok"}}));
    EXPECT_EQ(stop->requestMethod(), QVRequestMethodPost);
    auto stopParser = QVSalaryPlanStopPlanParser::jsonParserWithSelfClass();
    stopParser->setDataDictionary(json::object());
    EXPECT_EQ(stopParser->salaryPlanStopPlanItem()->stopTitle, "");
}

// The failed-month flag is the reply's on every screen: a 375 x 812 phone is told of no failed
// month that the server did not report.
TEST_F(QVSalaryPlanReaderTest, TheFailedMonthFlagFollowsTheReplyOnEveryScreen) {
    auto parser = QVSalaryPlanAlreadySettingParser::jsonParserWithSelfClass();
    for (int sizeClass : {3, 5}) {
        for (int flag : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "class " << sizeClass << ", flag " << flag);
            platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
            parser->setDataDictionary(json{{"hasFailedMonth", flag}});
            EXPECT_EQ(parser->hasFailedMonth(), static_cast<std::uint64_t>(flag));
        }
    }
    // The screen is shared by the whole process, so the size class must be put back or later tests
    // would run on the last one set here. The checks above are EXPECTs, so a failing one still
    // reaches this line.
    platform::ui::Screen::mainScreen().reset();
}

TEST_F(QVSalaryPlanReaderTest, RecordsPageReadsEveryRecordInOrder) {
    auto request = QVLoadSalaryPlanRecordsRequest::initWithDataType(2, "", KQVTradeRecordCount);
    EXPECT_EQ(*request->requestParameters(),
              (json{{"count", 20}, {"dataType", 2}, {"startIndex", ""}}));
    auto parser = QVSalaryPlanTradeRecordParser::jsonParserWithSelfClass();
    // The bare 1 between the two records is dropped, and the order of the others is kept. The
    // first record has no pageTitle and so gets the default title checked below.
    parser->setDataDictionary(json{
        {"salaryPlanRecordList",
         json::array({{{"indexId", 9}, {"tradeStatus", 3}}, 1, {{"pageTitle", "转入详情"}}})}});
    ASSERT_EQ(parser->itemList().size(), 2u);
    EXPECT_EQ(parser->itemList()[0]->indexId, "9");
    EXPECT_EQ(parser->itemList()[0]->pageTitle, "交易详情");
    EXPECT_EQ(parser->itemList()[1]->pageTitle, "转入详情");
    // A reply without the list empties it; records from the page before are not kept.
    parser->setDataDictionary(json::object());
    EXPECT_TRUE(parser->itemList().empty());
}

TEST_F(QVSalaryPlanReaderTest, AmountLimitsAreExact) {
    using namespace QVSalaryPlanRules;
    auto money = [](const char* text) { return *moneyFromText(text); };
    struct Case {
        const char* amount;
        const char* limit;
        const char* minimum;
        std::uint64_t card;
        bool prompt;
        bool next;
        const char* text;
    };
    // A limit of 20000 is raised to 50000 and one of 200000000 is cut to 100000000. The prompt
    // shows from the limit itself upwards, but the next step is closed only above it: 50000
    // passes, 50000.01 does not. Below the minimum, 99.99 against 100, it prompts and closes. The
    // last row has a valid amount and no prompt, yet card status 3 alone closes the next step.
    const Case cases[] = {
        {"50000", "20000", "", 2, true, true, "您的银行卡单笔限额为50,000.00元哦~"},
        {"50000.01", "20000", "", 2, true, false, "您的银行卡单笔限额为50,000.00元哦~"},
        {"80000", "80000", "", 2, true, true, "您的银行卡单笔限额为8万元哦~"},
        {"79999.99", "80000", "", 2, false, true, ""},
        {"100000000", "200000000", "", 2, true, true, "您的银行卡单笔限额为100,000,000.00元哦~"},
        {"99.99", "", "100", 2, true, false, "最少须设置100.00元哦~"},
        {"100", "", "100", 2, false, true, ""},
        {"100", "", "100", 3, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // The text "8万" is passed for every row but appears only where the limit is used as sent;
        // a raised or cut limit is written out in figures instead.
        const auto check = checkAmount(money(c.amount), c.limit, "8万", c.minimum, c.card);
        EXPECT_EQ(check.promptShown, c.prompt);
        EXPECT_EQ(check.nextEnabled, c.next);
        if (c.prompt) {
            EXPECT_EQ(check.promptText, c.text);
        }
    }
    // The limit is passed by pointer because the cap is also written back into it: 200000000
    // becomes 100000000 in both the result and the text.
    std::string limit = "200000000";
    EXPECT_EQ(sliderCapYuan(&limit), 100000000);
    EXPECT_EQ(limit, "100000000");
    limit = "20000";
    EXPECT_EQ(sliderCapYuan(&limit), 50000);
    // With no minimum from the server the starting value is 100 yuan.
    EXPECT_EQ(defaultValueYuan(""), 100);
    EXPECT_EQ(defaultValueYuan("500"), 500);
    EXPECT_EQ(moneyFromText("1500.509")->fen(), 150050) << "more decimals cut, never rounded up";
}

TEST_F(QVSalaryPlanReaderTest, DayTextsAndRows) {
    using namespace QVSalaryPlanRules;
    EXPECT_EQ(dayTexts().size(), 28u);
    EXPECT_EQ(dayFilter("每月15日"), "15");
    EXPECT_EQ(dayFilter(""), "1");
    EXPECT_EQ(rowForDay("28"), 27);
    // Rows count from 0, so day 28 is row 27. Day 29 is outside the 28 choices and falls back to
    // row 2, which is day 3, the same default day the detail reply uses.
    EXPECT_EQ(rowForDay("29"), 2);
}

TEST_F(QVSalaryPlanReaderTest, NextTransferAgainstTheWindow) {
    using namespace QVSalaryPlanRules;
    // 2026-03-10 14:20:05 on the device clock.
    const auto at = QVDate::dateWithString("2026-03-10 14:20:05", 11);
    ASSERT_TRUE(at);
    // Every expected date below depends on this moment, so the clock must be set before the first
    // call.
    env_.clock()->set(*at);
    auto ms = [](const char* text) { return *QVDate::dateWithString(text, 11) * 1000.0; };
    // Day 5 has already passed on the 10th, so the transfer moves to April; day 20 is still ahead
    // and stays in March. The time of day is carried over from the clock.
    EXPECT_EQ(nextTransferMilliseconds(5, ""), ms("2026-04-05 14:20:05"));
    EXPECT_EQ(nextTransferMilliseconds(20, ""), ms("2026-03-20 14:20:05"));
    EXPECT_EQ(nextTransferMilliseconds(10, "15:00"), ms("2026-03-10 14:20:05"));
    // On the transfer day itself the deal time decides. At 14:20:05 a deal time of 15:00 is still
    // ahead and gives today, while 14:20 passed five seconds ago and gives the next month. With no
    // deal time the answer is 0.
    EXPECT_EQ(nextTransferMilliseconds(10, "14:20"), ms("2026-04-10 14:20:05"));
    EXPECT_EQ(nextTransferMilliseconds(10, ""), 0);

    const double t = ms("2026-03-20 14:20:05");
    // The cast to a whole number matters: std::to_string on a double would add six decimals to the
    // milliseconds.
    const auto text = [](double v) { return std::to_string(static_cast<std::int64_t>(v)); };
    // Both ends belong to the window: a transfer exactly at the start or the end is restricted,
    // and one millisecond outside either end is not.
    EXPECT_TRUE(isInRestriction(t, text(t), text(t + 1000)));
    EXPECT_TRUE(isInRestriction(t, text(t - 1000), text(t)));
    EXPECT_FALSE(isInRestriction(t, text(t + 1), text(t + 1000)));
    EXPECT_FALSE(isInRestriction(t, text(t - 1000), text(t - 1)));
}

}  // namespace
