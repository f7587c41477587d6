// The withdrawal requests' parameters and the records their replies are read into: every
// parse starts empty, so nothing of an earlier reply carries into a later one.

#include <gtest/gtest.h>

#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "QVWithdrawals/Controller/QVWithdrawalTipsViewController.h"
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

// Checks what the withdrawal requests would send and how JSON replies become records. The requests
// are only built and inspected, while replies are handed straight to the parsers as JSON. A parser
// is one shared object that outlives a reply, so several tests parse twice and check that defaults
// come back. Records taken from an earlier parse must keep their values.
class QVWithdrawalsRequestsTest : public ::testing::Test {
  protected:
    // The test framework makes a new fixture for each test, so the environment is set up before
    // the test body and gone after it.
    qvtest::QVTestEnvironment env_;
};

TEST_F(QVWithdrawalsRequestsTest, RequestsSendTheirTextsAsGivenAndAbsentAsEmpty) {
    EXPECT_EQ(std::make_shared<QVLoadWithdrawalsRequest>()->requestMethod(), QVRequestMethodGet);
    // The load request has no parameters at all, which is different from sending an empty object.
    EXPECT_FALSE(std::make_shared<QVLoadWithdrawalsRequest>()->requestParameters());

    // The amount travels as the text given, so "12.50" keeps its last zero instead of turning into
    // a number.
    auto verify = QVCashSubmitRequest::initWithCashAmount("12.50");
    EXPECT_EQ(verify->requestUrl(), "v1/cash/verify");
    EXPECT_EQ(*verify->requestParameters(), nlohmann::json({{"cashAmount", "12.50"}}));

    // Absent texts are still sent, as empty strings under their keys, so the server sees the same
    // three keys in either case.
    auto apply = QVPayActionRequest::initWithPayToken(std::nullopt, std::nullopt, 1);
    EXPECT_EQ(apply->requestUrl(), "v1/cash/apply");
    EXPECT_EQ(apply->requestMethod(), QVRequestMethodPost);
    EXPECT_EQ(*apply->requestParameters(),
              nlohmann::json({{"cashAmount", ""}, {"payToken", ""}, {"passwordType", 1}}));

    // The chosen ids are joined with "|" between them: "3" and "7" give "3|7", a single id stands
    // alone, and no ids give an empty text.
    auto answer = QVUserQuestionnaireSubmitRequest::initWithAnswerIds(
        QVWithdrawalTipsViewController::handleGetAnswerIds({"3", "7"}));
    EXPECT_EQ(answer->requestUrl(), "v1/user/questionnaire/answer");
    EXPECT_EQ(*answer->requestParameters(), nlohmann::json({{"answerIds", "3|7"}}));
    EXPECT_EQ(QVWithdrawalTipsViewController::handleGetAnswerIds({"2"}), "2");
    EXPECT_EQ(QVWithdrawalTipsViewController::handleGetAnswerIds({}), "");
}

TEST_F(QVWithdrawalsRequestsTest, LoadReplyFillsFourRecords) {
    auto parser = QVWithdrawalsParser::jsonParserWithSelfClass();
    EXPECT_EQ(parser, QVWithdrawalsParser::jsonParserWithSelfClass()) << "one shared parser";
    // The reply mixes numbers with numbers written as text, such as "1", "3" and "0.5", and both
    // forms must be read. It leaves out maxWithdrawAmount and the investment tip to show what
    // absent values become.
    parser->setDataDictionary(nlohmann::json{
        {"minWithdrawAmount", "1.00"},
        {"currentAssets", "1234.50"},
        {"singleDaySurplusAmount", "800.00"},
        {"isBindCard", "1"},
        {"approvalStatus", 2},
        {"paymentPasswordStatus", 1},
        {"availableWithDrawCount", "3"},
        {"historicalPaymentRate", "0.5"},
        {"creditCardObject", {{"jumpType", 2}, {"linkUrl", "https://x"}}},
        {"bindCardInfo", {{"bankName", "招商银行"}, {"cardNumber", "****5678"}}},
        {"withdrawalOperation", {{"operationShowType", 1}, {"operationDes", "banner"}}},
        {"cashRule", {"A", 7, "B"}},
    });
    // This record is kept while the parser is used again, to show later that a new parse makes new
    // records and does not rewrite old ones.
    auto info = parser->withdrawalInfoItem();
    EXPECT_EQ(info->currentAssets, "1234.50");
    EXPECT_EQ(info->isBindCard, 1);
    EXPECT_EQ(info->approvalStatus, 2u);
    EXPECT_EQ(info->availableWithDrawCount, 3);
    EXPECT_EQ(info->historicalPaymentRate, 0.5);
    // The jump type and link come from the nested creditCardObject but end up directly in the info
    // record.
    EXPECT_EQ(info->jumpType, 2);
    EXPECT_EQ(info->linkUrl, "https://x");
    // An absent amount becomes an empty text in this record, while an absent link stays absent.
    EXPECT_EQ(info->maxWithdrawAmount, "");
    auto head = parser->withdrawalNormalHeadItem();
    EXPECT_EQ(head->bankName, "招商银行");
    EXPECT_EQ(head->currentAssets, "1234.50");
    EXPECT_FALSE(head->secondInvestmentTip) << "absent stays absent in the head";
    EXPECT_EQ(parser->withdrawalOperationItem()->operationShowType, 1);
    // The 7 is left out because it is not a text. Each rule kept is followed by two line breaks,
    // the last one included.
    EXPECT_EQ(parser->withdrawalRuleItem()->tips, "A\n\nB\n\n");

    // A bare reply: every part empty, nothing of the last one.
    parser->setDataDictionary(nlohmann::json::object());
    EXPECT_EQ(parser->withdrawalInfoItem()->jumpType, 0);
    EXPECT_FALSE(parser->withdrawalInfoItem()->linkUrl);
    EXPECT_FALSE(parser->withdrawalNormalHeadItem()->bankName);
    EXPECT_EQ(parser->withdrawalOperationItem()->operationShowType, 0);
    EXPECT_EQ(parser->withdrawalRuleItem()->tips, "");
    EXPECT_EQ(info->currentAssets, "1234.50") << "records handed out never change";

    // Data that is not an object leaves the last records.
    auto last = parser->withdrawalInfoItem();
    // An array is ignored and the very same record stays in place, whereas the empty object above
    // replaced it with an empty one.
    parser->setDataDictionary(nlohmann::json::array());
    EXPECT_EQ(parser->withdrawalInfoItem(), last);
}

TEST_F(QVWithdrawalsRequestsTest, VerifyTipsNeverCarryOver) {
    auto parser = QVCashSubmitParser::jsonParserWithSelfClass();
    parser->setDataDictionary(nlohmann::json{
        {"turnOutTipsInfo", {{"turnOutTipsShowType", 1}, {"turnOutTipsDescription", "fee"}}}});
    EXPECT_EQ(parser->turnOutTipsItem()->turnOutTipsShowType, 1);
    EXPECT_EQ(parser->turnOutTipsItem()->turnOutTipsDescription, "fee");
    // If the tips were not cleared here, the fee tip of the first reply would be shown again for a
    // withdrawal whose reply has none.
    parser->setDataDictionary(nlohmann::json::object());
    EXPECT_EQ(parser->turnOutTipsItem()->turnOutTipsShowType, 0);
}

TEST_F(QVWithdrawalsRequestsTest, ApplyReplyRowsKeepTheirPlaceInTheWholeList) {
    auto parser = QVPayActionParser::jsonParserWithSelfClass();
    struct Case {
        const char* name;
        nlohmann::json list;
        std::vector<std::int64_t> cellTypes;
    };
    // The colour type is 1 in the reply so that the 0 expected below proves the parser does not
    // take it over.
    const nlohmann::json row = {{"title", "t"}, {"iconType", 1}, {"subTitleColorType", 1}};
    // Entries that are not objects give no row but still use up a number: with a string first, the
    // two rows get 1 and 2, not 0 and 1.
    const Case cases[] = {
        {"one", nlohmann::json::array({row}), {0}},
        {"three", nlohmann::json::array({row, row, row}), {0, 1, 2}},
        {"a string first", nlohmann::json::array({"x", row, row}), {1, 2}},
        {"a string last", nlohmann::json::array({row, row, "x"}), {0, 1}},
        {"none", nlohmann::json::array(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The one shared parser is used for the whole table, so the last case also shows that an
        // empty list clears the rows before it.
        parser->setDataDictionary(nlohmann::json{{"descriptionList", c.list}});
        std::vector<std::int64_t> types;
        for (const auto& r : parser->handleResultItemList()) {
            types.push_back(r->cellType);
            EXPECT_EQ(r->subTitleColorType, 0) << "not read";
        }
        EXPECT_EQ(types, c.cellTypes);
    }
}

TEST_F(QVWithdrawalsRequestsTest, ApplyReplyExtras) {
    auto parser = QVPayActionParser::jsonParserWithSelfClass();
    // Each inner list has one entry that cannot be used, a plain string among the options and an
    // object without labelContent among the labels.
    parser->setDataDictionary(nlohmann::json{
        {"showSchedule", 1},
        {"withdrawResultId", "QV1"},
        {"withdrawResultTips",
         {{"showType", 1},
          {"questionContent", "why?"},
          {"optionList", {{{"optionId", "1"}, {"optionName", "a"}}, "x", {{"optionId", "2"}}}}}},
        {"remarkInfo",
         {{"showType", 1},
          {"remarkTitle", "用途"},
          {"labelList", {{{"labelContent", "A"}}, {{"other", 1}}, {{"labelContent", "B"}}}}}},
    });
    auto result = parser->withdrawalResultItem();
    EXPECT_EQ(result->scheduleShowType, 1);
    EXPECT_EQ(result->withdrawResultId, "QV1");
    EXPECT_EQ(result->withdrawalTipsShowType, 1);
    EXPECT_EQ(result->questionContent, "why?");
    // Three options were sent and the string is dropped. The second one kept has no optionName, so
    // a missing name does not remove an option.
    ASSERT_EQ(result->questionnaireItemList.size(), 2u);
    EXPECT_EQ(result->questionnaireItemList[1]->optionId, "2");
    EXPECT_FALSE(result->questionnaireItemList[0]->isSelected);
    auto remark = parser->withdrawalRemarkItem();
    EXPECT_EQ(remark->showType, 1u);
    EXPECT_EQ(remark->numberPerLine, 2) << "the default";
    // The object without labelContent leaves no empty label behind, and the order of the others is
    // kept.
    EXPECT_EQ(remark->labelList, (std::vector<std::string>{"A", "B"}));

    // The second reply has tips without options and no remark part, so both lists must come back
    // empty rather than keep the earlier entries.
    parser->setDataDictionary(nlohmann::json{{"withdrawResultTips", {{"showType", 1}}}});
    EXPECT_TRUE(parser->withdrawalResultItem()->questionnaireItemList.empty());
    EXPECT_EQ(parser->withdrawalRemarkItem()->showType, 0u) << "no remark without remarkInfo";
    EXPECT_TRUE(parser->withdrawalRemarkItem()->labelList.empty());
    EXPECT_EQ(result->questionContent, "why?") << "records handed out never change";
}

}  // namespace
