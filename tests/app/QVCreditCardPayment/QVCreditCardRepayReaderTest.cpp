// The repayment and reservation requests and readers: what each request sends, what the
// readers make of full, partial and broken replies, the result lines' places, and the
// booking's money and day texts.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/ReserveRepayment/QVCreditCardReserveRepaymentRequests.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using nlohmann::json;

// Requests are built through their factories and compared by url, method and parameters, while the
// readers are handed json directly through setDataDictionary and compared by the records they give
// out. A reader is used for several replies in a row, so the order of those calls matters: later
// expectations depend on what an earlier reply left behind. Some parts are replaced, some dropped
// and some kept, depending on the reader and on whether the data is an object. Amounts are
// compared in fen, so no expectation rests on comparing floating-point values.
class QVCreditCardRepayReaderTest : public ::testing::Test {
  protected:
    // As a fixture member it is built anew for each test before the body runs, and it outlives the
    // body's local readers and requests.
    qvtest::QVTestEnvironment env_;
};

TEST_F(QVCreditCardRepayReaderTest, EveryRequestSendsEachParameterWithItsKind) {
    // The base pointer lets one loop check requests of different classes. The parameters are json
    // rather than texts, so a row can tell the number 2 from the text "2".
    struct Case {
        std::shared_ptr<QVBaseRequest> request;
        const char* path;
        QVRequestMethod method;
        json parameters;
    };
    // A nullopt argument still yields its key, with "" as the value. Money goes out in two shapes:
    // the immediate repayment passes "500.00" through unchanged, while the reservation row first
    // turns 150050 fen into "1500.500000".
    const Case cases[] = {
        {QVCreditCardRepayInfoRequest::initWithCreditCardId(std::nullopt),
         "v2/creditCard/repay/info",
         QVRequestMethodGet,
         {{"creditCardId", ""}}},
        {QVCreditCardImmediatelyRepaymentRequest::initWithCreditCardId("c1", std::nullopt, "500.00",
                                                                       std::nullopt),
         "v1/creditCard/repay/submit",
         QVRequestMethodPost,
         {{"creditCardId", "c1"}, {"payToken", ""}, {"cashAmount", "500.00"}, {"couponId", ""}}},
        {QVCreditCardRepaymentCancelReservationRequest::initWithCreditCardId("c1", "tok"),
         "v1/creditCard/reserve/cancel",
         QVRequestMethodPost,
         {{"creditCardId", "c1"}, {"payToken", "tok"}}},
        {QVCreditCardBillMarkStatusRequest::initWithCreditCardId("c1", 2),
         "v1/creditCard/bill/status/mark",
         QVRequestMethodPost,
         {{"creditCardId", "c1"}, {"paidOffStatus", 2}}},
        {QVCreditCardReserveRepaymentInfoRequest::initWithCreditCardId(std::nullopt),
         "v3/creditCard/reserveRepay/info",
         QVRequestMethodGet,
         {{"creditCardId", ""}}},
        {QVCreditCardReserveRepaymentRequest::initWithReserveMoney(
             QVCreditCardReserveMoneyText(QVMoney::fromFen(150050)), "03-05", "tok", "c1"),
         "v1/creditCard/reserve/submit",
         QVRequestMethodPost,
         {{"reserveMoney", "1500.500000"},
          {"reserveDate", "03-05"},
          {"payToken", "tok"},
          {"creditCardId", "c1"}}},
        {QVCreditCardReserveRepaymentAutoSwitchRequest::initWithCreditCardId(std::nullopt, 1),
         "v1/creditCard/reserveRepay/autoSwitch",
         QVRequestMethodPost,
         {{"creditCardId", ""}, {"autoReserveStatus", 1}}},
    };
    for (const auto& c : cases) {
        // All rows share the same expectations, so the path in the trace is what identifies the
        // failing one.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.request->requestUrl(), c.path);
        EXPECT_EQ(c.request->requestMethod(), c.method);
        // Comparing dumps is stricter than json equality, which takes 2 and 2.0 as equal. Keys are
        // sorted by json, so their order in a row is free. Missing parameters become null and fail
        // the comparison instead of throwing.
        EXPECT_EQ(c.request->requestParameters().value_or(json()).dump(), c.parameters.dump())
            << "numbers stay numbers, absent texts are sent empty";
    }
}

// The kinds are mixed on purpose of coverage: amounts come as fraction, whole number and text,
// paidOffStatus is a text and repayment a number. There is no creditCardInfo, and the coupon list
// has a non-object between two coupons.
json fullRepayInfo() {
    return {{"billType", 3},
            {"markString", "标记为已还清"},
            {"overdueDesc", "距还款日还有5天"},
            {"supportBankStatus", 1},
            {"billInfo",
             {{"leaveAssets", 2000.1},
              {"totalAssets", 3000},
              {"repayDay", "12月20日"},
              {"minRepay", "200.00"}}},
            {"currentAssets", "3,000.00元"},
            {"arrivalDateDesc", "预计1个工作日内到账"},
            {"maxRepayAmount", 1000},
            {"tips", "一##二"},
            {"repayProtocolInfo", {{"protocolName", "协议"}, {"protocolLinkUrl", "http://x"}}},
            {"reserveRepayData", {{"reserveStatus", 3}, {"reserveDesc", "已预约"}}},
            {"restrictInfo", {{"restrictText", "暂停"}, {"linkStatus", 1}}},
            {"repayCouponData",
             {{"repayCouponStatus", 1},
              {"repayCouponDesc", "2张可用"},
              {"repayCouponList",
               json::array({{{"couponId", "a"}, {"useLimit", 100}, {"couponAmount", 10.9}},
                            "not a coupon",
                            {{"couponId", 7}, {"useLimit", "99.99"}}})}}},
            {"paidOffStatus", "2"},
            {"repayment", 300}};
}

// The stages build on each other: a full reply, a sparse one, then data that is no object, all
// given to one reader.
TEST_F(QVCreditCardRepayReaderTest, TheRepaymentInfoReaderFillsTheSharedRecordsExactly) {
    auto parser = QVCreditCardRepaymentLoadInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(fullRepayInfo());
    auto bill = parser->billInfoItem();
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->billType, 3);
    EXPECT_EQ(bill->leaveAssets.fen(), 200010) << "a yuan double is read to the nearest fen";
    EXPECT_EQ(bill->totalAssets.fen(), 300000);
    EXPECT_EQ(bill->minRepay.fen(), 20000);
    EXPECT_EQ(bill->repayDay, "12月20日");
    // Shared pointers compare by address, so an equal copy of the bill would fail here.
    EXPECT_EQ(parser->cardInfoItem()->billInfoItem, bill) << "one bill object, shared";
    EXPECT_FALSE(parser->cardInfoItem()->bankInfoItem) << "no creditCardInfo, no card record";
    EXPECT_EQ(parser->payInfoItem()->maxRepayAmount.fen(), 100000);
    // The ## mark becomes two line breaks here but only one in displaySwitchMessage, so the two
    // conversions are not interchangeable.
    EXPECT_EQ(parser->tipsItem()->displayTips(), "一\n\n二");
    EXPECT_EQ(parser->reserveItem()->reserveStatus, 3u);
    EXPECT_TRUE(parser->reserveItem()->hasReservation());
    EXPECT_EQ(parser->restrictInfoItem()->restrictText, "暂停");
    // This reference points into a record the reader holds. The sparse reply below makes the
    // reader let go of it, so coupons must not be read after that call.
    const auto& coupons = parser->repaymentCouponListDataItem()->repayCouponList;
    ASSERT_EQ(coupons.size(), 2u) << "an element that is no object is left out";
    EXPECT_EQ(coupons[0]->couponAmount.fen(), 1090);
    // Index 1 is the third element of the reply, since the text before it was skipped. Its numeric
    // id 7 is read as the text "7".
    EXPECT_EQ(coupons[1]->couponId, "7");
    EXPECT_EQ(coupons[1]->useLimit.fen(), 9999);
    EXPECT_EQ(parser->paidOffStatus(), 2) << "a numeric text counts";
    EXPECT_EQ(parser->repayment(), "300");

    // A second, sparse reply: same reader, same card row, new records; missing parts are none.
    const auto cardRow = parser->cardInfoItem();
    // Holding the first record keeps its address from being reused, so the later inequality really
    // means a new object.
    const auto oldBill = bill;
    parser->setDataDictionary(json{{"creditCardInfo", "no object"}});
    EXPECT_EQ(QVCreditCardRepaymentLoadInfoParser::jsonParserWithSelfClass(), parser);
    EXPECT_EQ(parser->cardInfoItem(), cardRow);
    EXPECT_NE(parser->billInfoItem(), oldBill);
    EXPECT_EQ(oldBill->leaveAssets.fen(), 200010) << "a record taken earlier stays as it was";
    EXPECT_EQ(parser->billInfoItem()->leaveAssets.fen(), 0) << "no billInfo: zero amounts";
    EXPECT_EQ(parser->billInfoItem()->repayDay, "");
    // Absent parts differ: the bill record still exists with zero amounts, but the restriction and
    // the coupon data are null and must be checked before use.
    EXPECT_FALSE(parser->restrictInfoItem());
    EXPECT_FALSE(parser->repaymentCouponListDataItem());
    EXPECT_EQ(parser->paidOffStatus(), 0);
    EXPECT_EQ(parser->repayment(), "");

    // Data that is no object changes nothing.
    parser->setDataDictionary(json::array());
    EXPECT_EQ(parser->cardInfoItem()->billInfoItem, parser->billInfoItem());
    parser->setDataDictionary(std::nullopt);
    EXPECT_TRUE(parser->billInfoItem());
}

// The first place gives 0, the last 2 and those between 1, with a single line counting as first.
// Places are counted before non-objects are dropped: in object, object, text the second object is
// in the middle, so it gets 1 and no line gets 2.
TEST_F(QVCreditCardRepayReaderTest, ResultLinesAreTypedByTheirPlaceInTheWholeList) {
    const json object = {{"title", "t"}};
    struct Case {
        json list;
        std::vector<std::int64_t> types;
    };
    const Case cases[] = {
        {json::array({object, object, object}), {0, 1, 2}},
        {json::array({object, object}), {0, 2}},
        {json::array({object}), {0}},
        {json::array({object, "text", object}), {0, 2}},
        {json::array({object, object, "text"}), {0, 1}},
        {json::array(), {}},
    };
    auto repay = QVCreditCardImmediatelyRepaymentParser::jsonParserWithSelfClass();
    auto reserve = QVCreditCardReserveRepaymentParser::jsonParserWithSelfClass();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.dump());
        repay->setDataDictionary(json{{"descriptionList", c.list}});
        reserve->setDataDictionary(json{{"descriptionList", c.list}});
        // Taking the addresses avoids copying, and works because descriptionList returns a
        // reference to a list that outlives the call.
        for (const auto* lines : {&repay->descriptionList(), &reserve->descriptionList()}) {
            std::vector<std::int64_t> types;
            for (const auto& line : *lines) types.push_back(line->cellType);
            EXPECT_EQ(types, c.types);
        }
    }
    // Without lines the coupon notice is still read; a broken reply leaves no old lines.
    repay->setDataDictionary(json{{"isExpiredCoupon", 1},
                                  {"couponExpiredTip", "过期"},
                                  {"cashAmount", 480},
                                  {"payToken", "t2"}});
    EXPECT_TRUE(repay->descriptionList().empty());
    EXPECT_EQ(repay->couponInfoItem()->isExpiredCoupon, 1u);
    EXPECT_EQ(repay->couponInfoItem()->cashAmount, "480");
    EXPECT_EQ(repay->couponInfoItem()->payToken, "t2");
    // The loop ended on an empty list, so a line is put in first; otherwise the emptiness after
    // the broken reply would prove nothing.
    reserve->setDataDictionary(json{{"descriptionList", json::array({object})}});
    // Here a non-object empties the list, whereas the repayment info and mark readers keep their
    // records.
    reserve->setDataDictionary(json("broken"));
    EXPECT_TRUE(reserve->descriptionList().empty());
}

TEST_F(QVCreditCardRepayReaderTest, TheReservationReaderAndTheMarkReader) {
    auto parser = QVCreditCardReserveRepaymentInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(
        json{{"billType", 1},
             {"supportBankStatus", 1},
             {"maxRepayAmount", "50000.00"},
             {"restrictInfo",
              {{"restrictText", "不可选"}, {"startDate", "12-25"}, {"endDate", "01-05"}}},
             {"autoReserveInfo",
              {{"showSwitchStatus", 1}, {"autoReserveStatus", 1}, {"autoSwitchMsg", "一句##两句"}}},
             {"paidOffStatus", 1},
             {"repayment", "300.00"},
             {"repayDate", "03-05"}});
    EXPECT_EQ(parser->payInfoItem()->maxRepayAmount.fen(), 5000000);
    // The day stays month-first text as sent. This range crosses the year's end, so its start
    // sorts after its end.
    EXPECT_EQ(parser->restrictInfoItem()->startDate, "12-25");
    EXPECT_EQ(parser->autoReserveInfoItem()->autoReserveStatus, 1);
    EXPECT_EQ(parser->autoReserveInfoItem()->displaySwitchMessage(), "一句\n两句");
    EXPECT_EQ(parser->repayDate(), "03-05");
    EXPECT_EQ(parser->cardInfoItem()->billInfoItem, parser->billInfoItem());
    parser->setDataDictionary(json{{"billType", 2}});
    EXPECT_FALSE(parser->autoReserveInfoItem()) << "no autoReserveInfo: no switch row";
    EXPECT_FALSE(parser->restrictInfoItem()) << "no restrictInfo: no day refused";
    // The card row must follow to the new bill; a row still pointing at the first reply's record
    // would show 1.
    EXPECT_EQ(parser->cardInfoItem()->billInfoItem->billType, 2);

    auto mark = QVCreditCardBillMarkStatusParser::jsonParserWithSelfClass();
    mark->setDataDictionary(json{{"billType", 2}, {"markString", "取消已还清"}});
    ASSERT_TRUE(mark->billInfoItem());
    EXPECT_EQ(mark->billInfoItem()->markString, "取消已还清");
    mark->setDataDictionary(json("no object"));
    EXPECT_EQ(mark->billInfoItem()->billType, 2) << "kept";
}

TEST_F(QVCreditCardRepayReaderTest, BookingTextsOfMoneyAndDays) {
    // Fen are divided by 100 and written with six decimals: 150050 gives 1500.5, padded to
    // "1500.500000".
    EXPECT_EQ(QVCreditCardReserveMoneyText(QVMoney::fromFen(150050)), "1500.500000");
    EXPECT_EQ(QVCreditCardReserveMoneyText(QVMoney::fromFen(100)), "1.000000");
    // Month and day lose their leading zeros, while a text without the dash gives an empty result.
    EXPECT_EQ(QVCreditCardReserveDisplayDate("03-05"), "3月5日");
    EXPECT_EQ(QVCreditCardReserveDisplayDate("12-31"), "12月31日");
    EXPECT_EQ(QVCreditCardReserveDisplayDate("0305"), "");
}

}  // namespace
