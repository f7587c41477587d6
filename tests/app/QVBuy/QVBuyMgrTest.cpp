// The buy manager's decisions: the routing gate's order, the authorisation table, the rows
// of the payment information, and how a submit's reply or error ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBuy/QVBuyMgr.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using Json = nlohmann::json;

// Replies and errors are handed straight to the manager's handlers, and what it reports is
// recorded for the tests to compare. env_ is declared before mgr_, so it is constructed first and
// destroyed after it.
class QVBuyMgrTest : public ::testing::Test {
  protected:
    qvtest::QVTestEnvironment env_;
    std::shared_ptr<QVBuyMgr> mgr_ = std::make_shared<QVBuyMgr>();
    std::vector<std::uint64_t> codes_;
    std::vector<std::any> contexts_;

    void SetUp() override {
        // Both vectors grow together, so codes_[i] and contexts_[i] belong to the same event until
        // a test clears one of them alone.
        mgr_->setBuyEventCallBackBlock([this](std::uint64_t code, const std::any& context) {
            codes_.push_back(code);
            contexts_.push_back(context);
        });
    }
    // Needs at least one recorded event, since back() on an empty vector is undefined. The pointer
    // form of any_cast gives null for another type instead of throwing, so a wrong context shows
    // up as a readable mismatch.
    std::string lastString() const {
        const auto* s = std::any_cast<std::string>(&contexts_.back());
        return s ? *s : std::string("<not a string>");
    }
    // A context of another type gives an empty dictionary; a following at() then throws and fails
    // the test.
    QVBuyEventDictionary lastDictionary() const {
        const auto* d = std::any_cast<QVBuyEventDictionary>(&contexts_.back());
        return d ? *d : QVBuyEventDictionary{};
    }
};

// The bank message, token and dialog title are always filled in, so only the numeric flags can
// steer the gate. For example, routing(1, 1, 2, 1, 1) is a bound card with a password set, check
// type 2, the bank refusing and a dialog waiting.
Json routing(int bound, int password, int checkType, int bank = 0, int tip = 0, int verify = 0) {
    return {{"isBindCard", bound},
            {"paymentPasswordStatus", password},
            {"bankStatus", bank},
            {"bankMessage", "银行维护中"},
            {"verifyStatus", verify},
            {"payCheck", {{"checkType", checkType}, {"buyToken", "bt"}}},
            {"tipViewInfo", {{"isShowTipView", tip}, {"tipViewTitle", "提示"}}}};
}

TEST_F(QVBuyMgrTest, RoutingGateDecidesInItsOrder) {
    struct Row {
        const char* name;
        Json reply;
        std::vector<std::uint64_t> codes;
    };
    // Read together, the rows give the order: card, payment password, bank status, dialog, way of
    // paying. Rows raise several flags at once to prove it: (0, 0, 2, 0, 0, 4) lacks both card and
    // password and must end at the card. Check type 3 is the exception that passes without a
    // password. A reply that is not a dictionary ends like one with no card.
    const std::vector<Row> rows = {
        {"no password, bank SMS", routing(1, 0, 1), {QVBuyEventCodeSetPayPassword}},
        {"no password, password", routing(1, 0, 2, 1, 1), {QVBuyEventCodeSetPayPassword}},
        {"no password, first-purchase SMS passes",
         routing(1, 0, 3),
         {QVBuyEventCodePayByFirstBuySms}},
        {"bank refuses before the dialog", routing(1, 1, 2, 1, 1), {QVBuyEventCodeBankRefuse}},
        {"confirm dialog", routing(1, 1, 2, 0, 1), {QVBuyEventCodeShowTipView}},
        {"password or biometrics", routing(1, 1, 2), {QVBuyEventCodePayByPassword}},
        {"bank SMS", routing(1, 1, 1), {QVBuyEventCodePayBySms}},
        {"first-purchase SMS", routing(1, 1, 3), {QVBuyEventCodePayByFirstBuySms}},
        {"unknown way of paying says so", routing(1, 1, 7), {QVBuyEventCodeShowToast}},
        {"no card, binding in review", routing(0, 1, 2, 1, 1, 1), {QVBuyEventCodeCardInChecking}},
        {"no card, card change in review",
         routing(0, 0, 2, 0, 0, 4),
         {QVBuyEventCodeCardChangeInChecking}},
        {"no card, other review state", routing(0, 1, 2, 0, 0, 2), {QVBuyEventCodeBindCard}},
        {"no card at all", routing(0, 1, 2), {QVBuyEventCodeBindCard}},
        {"not a dictionary", Json("oops"), {QVBuyEventCodeBindCard}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        codes_.clear();
        contexts_.clear();
        mgr_->handleCheckRoutingStatusResponse(row.reply);
        // The whole list is compared, so a second event after the right one fails as well.
        EXPECT_EQ(codes_, row.codes);
    }
}

TEST_F(QVBuyMgrTest, GateContextsCarryTheirOwnReplysRecords) {
    mgr_->handleCheckRoutingStatusResponse(routing(1, 1, 2, 1));
    EXPECT_EQ(lastString(), "银行维护中");
    mgr_->handleCheckRoutingStatusResponse(routing(1, 1, 2, 0, 1));
    const auto dialog = lastDictionary();
    // The dialog's context carries the check record along with the dialog, so both come from the
    // same reply.
    ASSERT_EQ(dialog.count("buyTipViewItem"), 1u);
    auto info = std::any_cast<std::shared_ptr<QVPayCheckInfo>>(dialog.at("payCheckInfo"));
    EXPECT_EQ(info->buyToken, "bt");
    // A later reply without "payCheck" leaves the earlier record as it was.
    mgr_->handleCheckRoutingStatusResponse(routing(1, 1, 1));
    // This shares the object the manager handed out, it is not a copy. Had the manager refilled
    // one record for each reply, the next call would change the values checked below.
    auto first = std::any_cast<std::shared_ptr<QVPayCheckInfo>>(contexts_.back());
    mgr_->handleCheckRoutingStatusResponse(Json{{"isBindCard", 1}, {"paymentPasswordStatus", 1}});
    EXPECT_EQ(first->payCheckType, QVPayCheckTypeBankSms);
    EXPECT_EQ(first->buyToken, "bt");
}

TEST_F(QVBuyMgrTest, PaymentInformationFillsRowsThenDecidesAuthorisation) {
    struct Row {
        const char* name;
        Json auth;  // null: no "authInfo"
        std::vector<std::uint64_t> codesAfterLoad;
        const char* buttonTitle;
    };
    // Arguments go switches first, then statuses: auth(1, 1, 0, 1) has both steps switched on and
    // only the evaluation done.
    auto auth = [](int a, int e, int as, int es) {
        return Json{
            {"authSwitch", a}, {"evaluateSwitch", e}, {"authStatus", as}, {"evaluateStatus", es}};
    };
    // A step is asked for only if its switch is on and its status is 0, and authorisation goes
    // first. With both pending there is still one event, and the button title tells that
    // evaluation is included; once evaluation is done or switched off, the title speaks of buying.
    // An evaluation event leaves the title empty.
    const std::vector<Row> rows = {
        {"both on, none done",
         auth(1, 1, 0, 0),
         {QVBuyEventCodeAuthorize},
         KQVAuthorizeAndEvaluateTitle},
        {"both on, evaluated",
         auth(1, 1, 0, 1),
         {QVBuyEventCodeAuthorize},
         KQVAuthorizeAndBuyTitle},
        {"both on, authorised", auth(1, 1, 1, 0), {QVBuyEventCodeEvaluate}, ""},
        {"both on, both done", auth(1, 1, 1, 1), {}, ""},
        {"authorisation only",
         auth(1, 0, 0, 0),
         {QVBuyEventCodeAuthorize},
         KQVAuthorizeAndBuyTitle},
        {"authorisation only, done", auth(1, 0, 1, 0), {}, ""},
        {"evaluation only", auth(0, 1, 0, 0), {QVBuyEventCodeEvaluate}, ""},
        {"evaluation only, done", auth(0, 1, 0, 1), {}, ""},
        {"no authorisation record", nullptr, {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        codes_.clear();
        contexts_.clear();
        Json reply = {{"isBindCard", 1}};
        // The key is left out altogether for the null row, so the reply has no authorisation
        // record rather than a null one.
        if (!row.auth.is_null()) reply["authInfo"] = row.auth;
        mgr_->handleLoadBuyResponse(reply);
        // Guards front() and begin() + 1 below, which need at least one event.
        ASSERT_FALSE(codes_.empty());
        EXPECT_EQ(codes_.front(), QVBuyEventCodeLoadSuccess);
        EXPECT_EQ(std::vector<std::uint64_t>(codes_.begin() + 1, codes_.end()), row.codesAfterLoad);
        // Without a second event the last context would belong to the load event and the cast
        // would throw.
        if (!row.codesAfterLoad.empty()) {
            auto item = std::any_cast<std::shared_ptr<QVAuthorizeInfoItem>>(contexts_.back());
            EXPECT_EQ(item->authorizeButtonTitle, row.buttonTitle);
        }
    }
}

TEST_F(QVBuyMgrTest, RowsFollowTheReplyInPlace) {
    // Taken before the first load and used again after the second, to show that loading refills
    // the list instead of replacing it.
    auto list = mgr_->itemList();
    mgr_->handleLoadBuyResponse(Json{{"protocolList", Json::array({{{"protocolName", "a"}}})}});
    // Text input, payment, action, tips, bottom tip.
    ASSERT_EQ(list->size(), 5u);
    // With the pointer form of any_cast the result is null for any other type, so these checks
    // test which kind of row sits at a position.
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVBuyBottomTipItem>>(&list->back()));

    mgr_->handleLoadBuyResponse(
        Json{{"operationRewardInfo", {{"showStatus", 1}}},
             {"newUserRewardInfo", {{"showStatus", 1}}},
             {"protocolList", Json::array({{{"protocolName", "a"}}, {{"protocolName", "b"}}})}});
    EXPECT_EQ(mgr_->itemList(), list) << "the presenter keeps reading the same list";
    // Five rows as before plus three: the operation reward at 2, the protocols at 4 and the
    // new-user tips at 5. The protocols take one row holding a vector, and it appears here with
    // two of them, while the first load had one protocol and no such row.
    ASSERT_EQ(list->size(), 8u);
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVBuyOperationRewardItem>>(&(*list)[2]));
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVBuyActionItem>>(&(*list)[3]));
    EXPECT_TRUE((std::any_cast<std::vector<std::shared_ptr<QVBuyPayProtocolItem>>>(&(*list)[4])));
    EXPECT_TRUE(std::any_cast<std::shared_ptr<QVBuyNewsUserTipsItem>>(&(*list)[5]));
}

TEST_F(QVBuyMgrTest, EverySubmitReplyEndsInAnOutcomeTheUserSees) {
    struct Row {
        const char* name;
        Json reply;
        std::uint64_t code;
        std::string title;  // code 16's title, or the one row a pending trade shows
    };
    const Json rows3 =
        Json::array({{{"title", "买入成功"}}, {{"title", "计息"}}, {{"title", "到账"}}});
    // Status 1 is a purchase, 2 offers the SMS payment, 4 is a failure; 0 and 3 go to the result
    // page with a single row, taken from the reply or filled with the default title. A failure
    // takes its title from the first description row. The checks after the loop use rows[0] and
    // rows[1], so keep those two in place.
    const std::vector<Row> rows = {
        {"bought", {{"tradeStatus", 1}, {"descriptionList", rows3}}, QVBuyEventCodeBuySuccess, ""},
        {"bank SMS offered",
         {{"tradeStatus", 2},
          {"failedInfo", {{"failedTitle", "t"}}},
          {"payCheck", {{"payAmount", "500.00"}}}},
         QVBuyEventCodeExchangeQuickRecharge,
         ""},
        {"failed with a title",
         {{"tradeStatus", 4}, {"descriptionList", Json::array({{{"title", "余额不足"}}})}},
         QVBuyEventCodeBuyFail,
         "余额不足"},
        {"failed without a title",
         {{"tradeStatus", 4}},
         QVBuyEventCodeBuyFail,
         KQVBuyFailDefaultTitle},
        // Still being settled: the result page says so, never the failure page.
        {"status 3", {{"tradeStatus", 3}}, QVBuyEventCodeBuySuccess, KQVBuyUnknownStatusTitle},
        {"status 0", {{"tradeStatus", 0}}, QVBuyEventCodeBuySuccess, KQVBuyUnknownStatusTitle},
        {"status 3 with rows",
         {{"tradeStatus", 3}, {"descriptionList", Json::array({{{"title", "银行处理中"}}})}},
         QVBuyEventCodeBuySuccess,
         "银行处理中"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        codes_.clear();
        contexts_.clear();
        mgr_->handleRechargeResponse(row.reply);
        ASSERT_EQ(codes_, std::vector<std::uint64_t>{row.code});
        if (row.code == QVBuyEventCodeBuyFail) {
            EXPECT_EQ(std::any_cast<std::string>(lastDictionary().at("title")), row.title);
        }
        // An empty title marks the plain purchase, whose three rows are checked after the loop
        // instead.
        if (row.code == QVBuyEventCodeBuySuccess && !row.title.empty()) {
            auto shown = std::any_cast<QVAddRateHandleResultList>(lastDictionary().at("itemList"));
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0]->title, row.title);
        }
    }
    // The success dictionary's rows keep their positions.
    mgr_->handleRechargeResponse(rows[0].reply);
    auto list = std::any_cast<QVAddRateHandleResultList>(lastDictionary().at("itemList"));
    ASSERT_EQ(list.size(), 3u);
    // The cell type comes from the position in the list, not from the reply, which names only
    // titles.
    EXPECT_EQ(list[0]->cellType, 0);
    EXPECT_EQ(list[1]->cellType, 1);
    EXPECT_EQ(list[2]->cellType, 2);
    EXPECT_EQ(lastDictionary().count("sevenDayBtnInfo"), 0u) << "none unless the reply brings one";
    // The SMS offer takes the amount the SMS payment will charge.
    mgr_->handleRechargeResponse(rows[1].reply);
    auto offer = std::any_cast<QVBuyExchangeContext>(contexts_.back());
    // The reply carries the amount as the text "500.00"; the record must hold it as a number.
    EXPECT_DOUBLE_EQ(offer.payCheckInfo->payAmount, 500);
}

TEST_F(QVBuyMgrTest, SubmitErrorsGoToTheirEvents) {
    struct Row {
        long code;
        std::vector<std::uint64_t> codes;
    };
    // An empty list means the error ends without any event. The other rows give one event each,
    // chosen by the code alone, as the message is the same throughout.
    const std::vector<Row> rows = {
        {-10301, {QVBuyEventCodeSubmitFail}},
        {-10303, {QVBuyEventCodeReload}},
        {-10401, {QVBuyEventCodePasswordWrong}},
        {-10402, {QVBuyEventCodePasswordLocked}},
        {-500, {QVBuyEventCodeShowToast}},
        {-20401, {}},
        {-101, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        codes_.clear();
        contexts_.clear();
        mgr_->handleRechargeError(QVRequestError::errorWithCode(row.code, "服务器说"));
        EXPECT_EQ(codes_, row.codes);
        // With no event there is no context to read. Otherwise the server's text must arrive
        // unchanged, whichever event carries it.
        if (!codes_.empty()) {
            EXPECT_EQ(lastString(), "服务器说");
        }
    }
}

// A submit error the server did not give itself may hide a purchase that went through: it is
// an unknown outcome, never a passing message.
TEST_F(QVBuyMgrTest, SubmitErrorsWithoutTheServersAnswerAreUnknownOutcomes) {
    // These errors are built from a platform error, or from none at all, while the table above
    // uses errorWithCode. That origin is what leads the same handler to a different end.
    const std::vector<std::pair<const char*, QVRequestError>> rows = {
        {"unreadable reply", QVRequestError::errorWithNSError(std::nullopt)},
        {"connection lost",
         QVRequestError::errorWithNSError(platform::Error{"NSURLErrorDomain", -1005, ""})},
        {"timed out",
         QVRequestError::errorWithNSError(platform::Error{"NSURLErrorDomain", -1001, ""})},
    };
    for (const auto& [name, error] : rows) {
        SCOPED_TRACE(name);
        codes_.clear();
        mgr_->handleRechargeError(error);
        // Exactly one event: no toast may accompany the unknown outcome.
        EXPECT_EQ(codes_, std::vector<std::uint64_t>{QVBuyEventCodeOutcomeUnknown});
    }
}

TEST_F(QVBuyMgrTest, AnAmountBelowOneIsNeverSentAsMore) {
    EXPECT_EQ(QVBuyAmountTextToSend("100"), "100");
    EXPECT_EQ(QVBuyAmountTextToSend("1"), "1");
    EXPECT_EQ(QVBuyAmountTextToSend("1.00"), "1.00");
    // One yuan is the least that can be sent, and nothing is rounded up to reach it: 0.99 gives no
    // text at all. "1.005" is above the floor but has three decimals, so it is refused rather than
    // cut to 1.00.
    EXPECT_EQ(QVBuyAmountTextToSend("0.5"), std::nullopt);
    EXPECT_EQ(QVBuyAmountTextToSend("0.99"), std::nullopt);
    EXPECT_EQ(QVBuyAmountTextToSend(""), std::nullopt);
    EXPECT_EQ(QVBuyAmountTextToSend("1.005"), std::nullopt);

    // The submit refuses it without a request: 6, 4, then the message.
    mgr_->setAmount("0.5");
    mgr_->rechargeNetRequest("md5", 1);
    // Compared right after the call with no waiting, so the refusal must run inside it. The start
    // and finish events still come as a pair, so a listener that reacts to the start also gets its
    // end.
    EXPECT_EQ(codes_,
              (std::vector<std::uint64_t>{QVBuyEventCodeRequestStarted,
                                          QVBuyEventCodeRequestFinished, QVBuyEventCodeShowToast}));
    EXPECT_EQ(mgr_->amount(), "0.5") << "the amount is not raised";
}

}  // namespace
