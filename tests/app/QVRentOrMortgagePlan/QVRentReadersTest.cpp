// The rent or mortgage plan's readers and form bodies: the set-up data (card status texts,
// kept and cleared records, amounts as numbers or texts), the add and change bodies (six
// decimals from the exact amount, every value escaped), the plan list, the payment records,
// the plan detail and the stop reply.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanDetailRequests.h"
#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanSettingRequests.h"
#include "QVRentOrMortgagePlan/Model/ProtocolModel/QVRentOrMortgagePlanProtocolRequests.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using nlohmann::json;

// The fields of a form body, values percent-decoded, in order.
std::vector<std::pair<std::string, std::string>> rentFormFields(const std::string& body) {
    // Turns each %XX into its byte, so "%2B" becomes '+'. A plain '+' stays as it is and is not
    // read as a space.
    auto decode = [](const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Both hex digits must be there: a '%' too close to the end is copied as text. The
            // loop's own step passes the '%' and the extra 2 passes the digits.
            if (text[i] == '%' && i + 2 < text.size()) {
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    // With <= an empty body still gives one empty field, and so does a trailing '&'. The loop ends
    // because start moves one past the end after the last field.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const auto eq = pair.find('=');
        // Splits at the first '=', so a later one stays in the value. A pair without '=' becomes a
        // name with an empty value. Names are not decoded.
        fields.emplace_back(pair.substr(0, eq),
                            eq == std::string::npos ? "" : decode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

// Returns the first field of that name. The "<missing>" text keeps an absent field apart from one
// that was sent empty.
std::string rentField(const std::string& body, const std::string& name) {
    for (const auto& [key, value] : rentFormFields(body))
        if (key == name) return value;
    return "<missing>";
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own
// environment.
class QVRentReadersTest : public ::testing::Test {
  protected:
    qvtest::QVTestEnvironment env_;
};

TEST_F(QVRentReadersTest, CardStatusGivesItsActionText) {
    struct Case {
        json status;
        std::uint64_t expected;
        const char* text;
    };
    // Statuses 1, 3, 4 and 5 have a text, with 4 and 5 sharing one; 2 and 6 ask nothing of the
    // user and have none.
    const Case cases[] = {{1, 1, "添加银行卡"},   {2, 2, ""},
                          {3, 3, "验证银行卡"},   {4, 4, "银行卡审核中"},
                          {5, 5, "银行卡审核中"}, {6, 6, ""}};
    for (const auto& c : cases) {
        // A new parser for each case, because a parser keeps its card record from one reply to the
        // next.
        QVRentOrMortgagePlanLoadSettingDataParser parser;
        parser.setDataDictionary(json{{"bankInfo", {{"bankCardStatus", c.status}}}});
        const auto bank = parser.rentOrMortgagePlanSettingBankInfoItem();
        EXPECT_EQ(bank->bankCardStatus, c.expected);
        EXPECT_EQ(bank->checkDescription, c.text) << c.status;
    }
}

TEST_F(QVRentReadersTest, SettingRepliesKeepTheCardAndClearTheWindow) {
    QVRentOrMortgagePlanLoadSettingDataParser parser;
    // Both records are fetched before the first reply and held throughout. The parser fills these
    // same objects, so later checks read them without asking again.
    const auto bank = parser.rentOrMortgagePlanSettingBankInfoItem();
    const auto limit = parser.rentOrMortgagePlanLimitDateItem();
    parser.setDataDictionary(json::object());
    EXPECT_EQ(bank->bankCardStatus, 0u) << "the first reply without a card leaves it empty";
    EXPECT_FALSE(bank->bankInfo);

    // The limits come once as text and once as a number, and both must give exact money: "100" is
    // 10000 fen and 50000.5 is 5000050 fen.
    parser.setDataDictionary(
        json{{"minLimitAmount", "100"},
             {"maxLimitAmount", 50000.5},
             {"restrictionInfo",
              {{"startDate", "1"}, {"endDate", "2"}, {"description", "d"}, {"dealTime", "15:00"}}},
             {"bankInfo", {{"bankCardStatus", 2}, {"bankInfo", "招商银行(尾号1234)"}}}});
    const auto basic = parser.rentOrMortageSettingBasicItem();
    EXPECT_EQ(basic->minLimitAmount, QVMoney::fromFen(10000)) << "a numeric text is read";
    EXPECT_EQ(basic->maxLimitAmount, QVMoney::fromFen(5000050));
    EXPECT_EQ(basic->serverTime, 0) << "a missing server time is 0";
    EXPECT_EQ(limit->dealTime, "15:00");
    EXPECT_FALSE(bank->rentBankCardTips) << "a missing card text has no value";

    // The same records are refilled in place; a reply without a card keeps the card.
    parser.setDataDictionary(json{{"introduceUrl", "u"}});
    // Compares the pointers, not the contents: pages that hold the record must see the new values.
    EXPECT_EQ(parser.rentOrMortgagePlanSettingBankInfoItem(), bank);
    EXPECT_EQ(bank->bankCardStatus, 2u);
    EXPECT_EQ(bank->bankInfo, "招商银行(尾号1234)");
    EXPECT_FALSE(limit->startDate) << "no window in the reply clears the window";
    EXPECT_FALSE(limit->dealTime);

    parser.setDataDictionary(json::array({1, 2}));
    EXPECT_EQ(basic->introduceUrl, "u") << "data that is no object changes nothing";
}

TEST_F(QVRentReadersTest, AddAndChangeBodiesCarrySixDecimalsAndTokensAsTheyStand) {
    // The account has to be saved before a body is built, since the builder puts its user id in
    // the form.
    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t1", "13800001234");
    auto add = QVRentOrMortgagePlanAddPlanBuilder::jsonBuilderWithSelfClass();
    add->buildPostDataWithJoinInDate("2027-03-05", QVMoney::fromFen(150000), "a+b/c=", 2, 1,
                                     "rent-1");
    EXPECT_NE(add->requestURL().find("plan/addRentOrMortgagePlan"), std::string::npos);
    const std::string& body = add->postData();
    EXPECT_EQ(rentField(body, "joinInAmount"), "1500.000000");
    EXPECT_EQ(rentField(body, "payToken"), "a+b/c=") << "a Base64 token goes as it stands";
    EXPECT_EQ(rentField(body, "joinInDate"), "2027-03-05");
    EXPECT_EQ(rentField(body, "rentCycleType"), "2");
    EXPECT_EQ(rentField(body, "planType"), "1");
    EXPECT_EQ(rentField(body, "planId"), "rent-1");
    EXPECT_EQ(rentField(body, "userId"), "u1");

    // The request's own six fields come last and in a fixed order. Counting back from the end
    // leaves the shared fields in front of them, such as userId, out of the check.
    auto fields = rentFormFields(body);
    std::vector<std::string> tail;
    for (std::size_t i = fields.size() - 6; i < fields.size(); ++i) tail.push_back(fields[i].first);
    EXPECT_EQ(tail, (std::vector<std::string>{"joinInDate", "joinInAmount", "payToken",
                                              "rentCycleType", "planType", "planId"}));

    // Amounts the doubles of old would have rounded stay exact.
    add->buildPostDataWithJoinInDate("5", QVMoney::fromFen(1000000001), "t", 0, 2, "p");
    // The builder has been filled a second time, so its body is fetched again. 1000000001 fen is
    // 10000000.01 yuan, and the last fen must survive the six decimals.
    EXPECT_EQ(rentField(add->postData(), "joinInAmount"), "10000000.010000");
    EXPECT_EQ(rentField(add->postData(), "rentCycleType"), "0");

    auto change = QVRentOrMortgagePlanModifyPlanBuilder::jsonBuilderWithSelfClass();
    // The change body has its own order and a seventh field, the id of the plan being changed.
    // "rent 1" has a space on purpose: sent as '+' it would come back as '+', because the decoder
    // above leaves that sign alone.
    change->buildPostDataWithPlanId("rent 1", QVMoney::fromFen(300000), "20", 0, 2, "tok", "rp1");
    fields = rentFormFields(change->postData());
    tail.clear();
    for (std::size_t i = fields.size() - 7; i < fields.size(); ++i) tail.push_back(fields[i].first);
    EXPECT_EQ(tail,
              (std::vector<std::string>{"planId", "joinInAmount", "joinInDate", "rentCycleType",
                                        "planType", "payToken", "rentOrMortgagePlanId"}));
    EXPECT_EQ(rentField(change->postData(), "rentOrMortgagePlanId"), "rp1");
    EXPECT_EQ(rentField(change->postData(), "planId"), "rent 1");
    EXPECT_EQ(rentField(change->postData(), "joinInAmount"), "3000.000000");
}

TEST_F(QVRentReadersTest, RecordBodyOrderAndRecords) {
    auto builder = QVRentOrMortgagePlanRecordListBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData("-1", 20, 2, "rp1");
    const auto fields = rentFormFields(builder->postData());
    std::vector<std::string> names;
    for (const auto& [name, value] : fields) names.push_back(name);
    // Searches for dataType instead of counting from the end, because here shared fields such as
    // packageName follow the request's own.
    const auto at = std::find(names.begin(), names.end(), "dataType");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 6),
              (std::vector<std::string>{"dataType", "rentOrMortgagePlanId", "startIndex", "count",
                                        "packageName", "statistics"}));
    EXPECT_EQ(rentField(builder->postData(), "startIndex"), "-1");

    auto parser = QVRentOrMortgagePlanRecordListParser::jsonParserWithSelfClass();
    parser->setSourceData(
        json{{"control", {{"type", 434}, {"error", 0}}},
             {"data",
              {{"paymentRecordList",
                {{{"indexId", 7}, {"tradeType", "12"}, {"recordAmount", "1.00元"}},
                 "x",
                 {{"indexId", "8"}, {"pageTitle", "转出详情"}}}}}}});
    // Three entries give two records: the bare "x" is no object and is skipped without losing the
    // one after it.
    ASSERT_EQ(parser->itemList().size(), 2u);
    // Numbers and texts are both accepted: indexId 7 becomes "7" and tradeType "12" becomes 12. A
    // record without a title gets the general one, and a title in the reply is kept.
    EXPECT_EQ(parser->itemList()[0]->indexId, "7");
    EXPECT_EQ(parser->itemList()[0]->tradeType, 12u);
    EXPECT_EQ(parser->itemList()[0]->pageTitle, "交易详情");
    EXPECT_EQ(parser->itemList()[1]->pageTitle, "转出详情");
    EXPECT_EQ(parser->type(), 434);
}

TEST_F(QVRentReadersTest, ListKeepsTheSummaryApartFromThePlans) {
    auto parser = QVRentOrMortgagePlanListParser::jsonParserWithSelfClass();
    parser->setSourceData(
        json{{"control", {{"type", 432}, {"error", 0}}},
             {"data",
              {{"planId", "rent-1"},
               {"planAmount", "3,000.00"},
               {"showAddNewPlanStatus", "1"},
               {"planList", {{{"planType", 2}, {"rentOrMortgagePlanId", "rp1"}}, 3}}}}});
    EXPECT_EQ(parser->planId(), "rent-1");
    // The summary fields go to a record of their own, with "1" read as a number, while the plan
    // list holds just the one object and drops the bare 3.
    EXPECT_EQ(parser->rentOrMortgagePlanListInfoItem()->showAddNewPlanStatus, 1);
    ASSERT_EQ(parser->listItemArray().size(), 1u);
    EXPECT_EQ(parser->listItemArray()[0]->planType, 2);
    // The cache empties the list before handing the parser out again.
    EXPECT_TRUE(QVRentOrMortgagePlanListParser::jsonParserWithSelfClass()->listItemArray().empty());
}

TEST_F(QVRentReadersTest, DetailAndStopReplies) {
    auto parser = QVRentOrMortgagePlanDetailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(
        json{{"showBuy", "1"},
             {"rentCycleType", "2"},
             {"planAmount", 3000},
             {"nextPlanProgress", {{{"title", "a"}}, "b", {{"title", "c"}}}}});
    // Held across both replies on purpose: the checks after the second one read through this
    // pointer, so the parser must refill the record and not replace it.
    const auto detail = parser->detailItem();
    EXPECT_EQ(detail->showBuyType, 1);
    EXPECT_EQ(parser->infoItem()->rentCycleType, 2);
    EXPECT_EQ(parser->infoItem()->planAmount, "3000");
    // "b" is no object and is skipped, so "c" moves up to index 1.
    ASSERT_EQ(detail->itemList.size(), 2u);
    EXPECT_EQ(detail->itemList[1]->title, "c");
    // Taken again from the cache: the next reply's periods only.
    auto again = QVRentOrMortgagePlanDetailParser::jsonParserWithSelfClass();
    EXPECT_EQ(again, parser);
    again->setDataDictionary(json{{"nextPlanProgress", {{{"title", "z"}}}}});
    ASSERT_EQ(detail->itemList.size(), 1u);
    EXPECT_EQ(detail->showBuyType, 0) << "missing showBuy is 0";

    struct Case {
        json value;
        std::int64_t expected;
    };
    // A number sent as text is read, and an empty text or null gives 0 instead of an error.
    for (const auto& c : {Case{"2", 2}, Case{"", 0}, Case{nullptr, 0}, Case{1, 1}}) {
        auto stop = std::make_shared<QVRentOrMortgagePlanStopPlanParser>();
        stop->setDataDictionary(json{{"completeJumpType", c.value}});
        EXPECT_EQ(stop->stopPlanItem()->completeJumpType, c.expected) << c.value;
    }
    const QVStopRentOrMortgagePlanRequest stop("rent-1", "rp1", "tok");
    EXPECT_EQ(stop.requestMethod(), QVRequestMethodPost);
    // The parameters are compared as a whole, so an extra or missing one fails as well as a wrong
    // value.
    EXPECT_EQ(*stop.requestParameters(),
              (json{{"planId", "rent-1"}, {"payToken", "tok"}, {"rentOrMortgagePlanId", "rp1"}}));
    EXPECT_FALSE(QVNewRentOrMortgagePlanSettingRequest().requestParameters())
        << "the set-up request sends no parameters";
}

}  // namespace
