/*
 * Lets a user move money from the "demand" holding to a bound card, in two steps that judge the
 * amount by the same code. verify computes the user's figures, judges the amount and records it
 * under the withdrawal check type; apply spends the pay token against that type and amount, judges
 * again on fresh figures and posts the trade. Limits come from user state, while the balance and
 * the day's usage come from the ledger, so a posted withdrawal shows up in the next figures. All
 * amounts are integer fen until they are turned into text. applyAccountMoney sets up the card and
 * holding these routes work on.
 */
#include "server/routes/WithdrawalRoutes.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/TradeRecordRoutes.h"

namespace qvserver {
namespace {

// Names the product both when the holding is read and when a trade is posted; the two must agree,
// or withdrawals would be judged against a different balance than the one they reduce.
constexpr char kDemand[] = "demand";
constexpr char kWithdrawKind[] = "withdraw";
// verify records the amount under this type and apply consumes the token with it, so both have to
// use the same value.
constexpr std::int64_t kCheckTypeWithdrawal = 3;

constexpr char kMessageNoCard[] = "请先绑定银行卡";
constexpr char kMessageBadAmount[] = "请输入正确的转出金额";
constexpr char kMessageNoAssets[] = "暂无可转出金额";
constexpr char kWithdrawalMessagePayTokenRefused[] = "支付验证已失效，请重新验证";
constexpr char kFailedTitle[] = "转出失败";

// The three free withdrawals and the 1.00 fee are written out in this text, so a change to
// kFreeWithdrawalsPerDay or kWithdrawalFeeFen has to be made here too.
const char* const kCashRules[] = {
    "1. 转出资金将到账至您绑定的银行卡，工作日及节假日均可转出。",
    "2. 每日前3笔转出免手续费，超出后每笔收取手续费1.00元，从转出金额中扣除。",
    "3. 单笔及单日转出金额以页面显示的限额为准。",
};

struct QuestionOption {
    const char* id;
    const char* name;
};
// The ids are what a client sends back joined with "|", so an id must not contain that character.
constexpr QuestionOption kQuestionOptions[] = {
    {"1", "日常消费"}, {"2", "购买其他理财产品"}, {"3", "收益不满意"}, {"4", "其他"}};
constexpr char kQuestion[] = "请问您本次转出资金的用途是？（可多选）";

// Empty both when the request has no user id and when the store has no record for it; the handlers
// answer either with the same session error.
std::optional<UserRecord> signedInUser(RequestContext& ctx) {
    return ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
}

// Limits are kept as yuan text: "50000.00" becomes 5000000 fen. The fallback serves an unset key,
// while text that does not parse gives 0; as a maximum or day limit, 0 refuses every withdrawal.
std::int64_t limitFen(const nlohmann::json& state, const char* key, const char* fallback) {
    return fenFromText(stateText(state, key, fallback)).value_or(0);
}

// Takes the first card with status 0 in the ledger's order; cards with another status are passed
// over.
std::optional<CardRecord> boundCard(Ledger& ledger, const std::string& userId) {
    for (auto& card : ledger.cards(userId))
        if (card.status == 0) return card;
    return std::nullopt;
}

// Keeps the length and the last four digits: a 16-digit number ending in 1234 becomes twelve stars
// and "1234". Four characters or fewer come back unmasked.
std::string maskedCard(const std::string& cardNo) {
    if (cardNo.size() <= 4) return cardNo;
    return std::string(cardNo.size() - 4, '*') + cardNo.substr(cardNo.size() - 4);
}

// "*三" for "张三": the name's last character, UTF-8 aware.
std::string maskedName(const std::string& name) {
    // Without this, size() - 1 would wrap around on an empty name.
    if (name.empty()) return {};
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's lead byte. "张三" is 6
    // bytes, so start goes 5, 4, 3 and the cut falls before "三".
    std::size_t start = name.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) --start;
    return "*" + name.substr(start);
}

// What the user may withdraw now.
struct Figures {
    std::int64_t assets = 0;
    std::int64_t least = 0;
    // The limit for a single withdrawal, in fen.
    std::int64_t most = 0;
    std::int64_t dayLimit = 0;
    // What today's withdrawals leave of dayLimit, in fen; it does not take the balance into
    // account.
    std::int64_t left = 0;
    // A number of withdrawals, not an amount.
    std::int64_t freeLeft = 0;
};

// Derives the figures anew on each call from state and ledger. With a day limit of 200000.00 and
// two withdrawals today totalling 150000.00, left is 5000000 fen and freeLeft is 1.
Figures figuresOf(const UserRecord& user, Ledger& ledger, std::int64_t nowMs) {
    Figures f;
    const auto& s = user.state;
    f.assets = ledger.holdingFen(user.userId, kDemand);
    f.least = limitFen(s, "minWithdrawAmount", "1.00");
    f.most = limitFen(s, "maxWithdrawAmount", "50000.00");
    f.dayLimit = limitFen(s, "singleDayWithdrawAmount", "200000.00");
    TradeFilter today;
    today.kinds = {kWithdrawKind};
    // The day begins at midnight in China, whatever the server's own time zone.
    today.fromMs = chinaDayStartMs(nowMs);
    // Failed withdrawals should use up neither the day's limit nor a free turn.
    today.skipFailed = true;
    const TradeTotals used = ledger.totals(user.userId, today);
    // The limit can be set below what has already gone out today; the floor keeps left from
    // turning negative in the texts shown.
    f.left = std::max<std::int64_t>(0, f.dayLimit - used.amountFen);
    f.freeLeft = std::max<std::int64_t>(0, kFreeWithdrawalsPerDay - used.count);
    return f;
}

std::string feeDescription(const Figures& f) {
    if (f.freeLeft > 0) return "今日还可免费转出" + std::to_string(f.freeLeft) + "次，本次免手续费";
    return "手续费" + fenText(kWithdrawalFeeFen) + "元，从转出金额中扣除";
}

// The refusal of an amount, or none when it may be withdrawn.
std::optional<std::string> judgeAmount(const std::optional<std::int64_t>& amount,
                                       const Figures& f) {
    // The order decides which message a user sees when several rules fail: a bad amount first,
    // then states in which no amount would do, then the bounds. An amount equal to the single
    // limit, the day's remainder or the holding passes.
    if (!amount || *amount <= 0) return kMessageBadAmount;
    if (f.assets <= 0) return kMessageNoAssets;
    if (f.left <= 0) return "今日转出金额已经达到上限" + fenText(f.dayLimit) + "元";
    if (*amount < f.least) return "最少转出金额" + fenText(f.least) + "元";
    // The fee comes out of the amount, so with no free turn left 1.00 would pay out 0.00. The
    // default minimum of 1.00 lets that amount through, hence the separate test.
    if (f.freeLeft <= 0 && *amount <= kWithdrawalFeeFen) return "实际到账金额不能为0元";
    if (*amount > f.most) return "单笔转出上限为" + fenText(f.most) + "元，请分笔转出";
    if (*amount > f.left) return "今日最多还可转出" + fenText(f.left) + "元";
    if (*amount > f.assets) return "转出金额超过可转出金额" + fenText(f.assets) + "元";
    return std::nullopt;
}

// One reader for verify and apply, so the amount recorded and the amount paid are parsed from the
// same field in the same way.
std::optional<std::int64_t> amountParam(RequestContext& ctx) { return ctx.fen("cashAmount"); }

// Wraps a refusal in a single result row, so apply's refusals carry a "descriptionList" just as
// its success does. verify answers with the bare message instead.
Reply refusal(const std::string& message) {
    nlohmann::json row = {
        {"iconType", 0}, {"title", message}, {"titleColorType", 2}, {"subTitle", ""}};
    return Reply::fail(KQVErrorCodeWithdrawalRefused, message,
                       {{"descriptionList", nlohmann::json::array({row})}});
}

Reply withdrawals(RequestContext& ctx) {
    auto user = signedInUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto& s = user->state;
    const auto card = boundCard(*ctx.ledger, user->userId);
    const Figures f = figuresOf(*user, *ctx.ledger, ctx.nowMs);
    nlohmann::json rules = nlohmann::json::array();
    for (const char* rule : kCashRules) rules.push_back(rule);
    // A card in the ledger settles "isBindCard" as 1; the state value counts only without one.
    nlohmann::json data = {
        {"isBindCard", card ? 1 : stateInt(s, "isBindCard", 0)},
        {"approvalStatus", stateInt(s, "approvalStatus", 0)},
        {"paymentPasswordStatus", stateInt(s, "paymentPasswordStatus", 0)},
        {"encodeName", maskedName(stateText(s, "userName"))},
        {"currentAssets", fenText(f.assets)},
        {"minWithdrawAmount", fenText(f.least)},
        {"maxWithdrawAmount", fenText(f.most)},
        {"singleDayWithdrawAmount", fenText(f.dayLimit)},
        // What may still go out today: the day's remaining limit, never more than the user has
        // (the card-change road fills this in whole and submits it).
        {"singleDaySurplusAmount", fenText(std::min(f.left, f.assets))},
        {"availableWithDrawCount", f.freeLeft},
        {"feeDescription", feeDescription(f)},
        {"secondInvestmentTip", ""},
        {"withdrawalOperation",
         {{"operationShowType", 0},
          {"operationDes", ""},
          {"operationLinkUrl", ""},
          {"operationImageUrl", ""}}},
        {"creditCardObject", {{"jumpType", 0}, {"linkUrl", ""}}},
        {"cashRule", rules},
    };
    // Present only for a card in the ledger, so a state "isBindCard" of 1 can go out without these
    // details.
    if (card) {
        data["bindCardInfo"] = {// The bank's logo, as the cards page shows it.
                                {"bankIconImageUrl", cardIconUrl(ctx, *card)},
                                {"bankName", card->bankName},
                                {"cardNumber", maskedCard(card->cardNo)}};
    }
    return Reply::ok(data);
}

// Moves no money. The amount is recorded only after it has passed every rule, so a refused amount
// never replaces the recorded one.
Reply verify(RequestContext& ctx) {
    auto user = signedInUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (!boundCard(*ctx.ledger, user->userId))
        return Reply::fail(KQVErrorCodeWithdrawalRefused, kMessageNoCard);
    const Figures f = figuresOf(*user, *ctx.ledger, ctx.nowMs);
    const auto amount = amountParam(ctx);
    if (auto refused = judgeAmount(amount, f))
        return Reply::fail(KQVErrorCodeWithdrawalRefused, *refused);
    // The password check that follows confirms this amount and no other.
    recordPayAmount(*ctx.store, user->userId, kCheckTypeWithdrawal, *amount);
    // An empty success means no question for the user; the tip goes out only when this withdrawal
    // would cost the fee.
    if (f.freeLeft > 0) return Reply::ok();
    return Reply::ok(
        {{"turnOutTipsInfo",
          {{"turnOutTipsShowType", 1},
           {"turnOutTipsDescription", "今日免费转出次数已用完，本次转出将收取手续费" +
                                          fenText(kWithdrawalFeeFen) + "元，是否继续转出？"}}}});
}

// Any stored answer turns the question off for good, as answerQuestionnaire never stores an empty
// one.
nlohmann::json questionnaireOf(const UserRecord& user) {
    if (!stateText(user.state, "questionnaireAnswerIds").empty()) return {{"showType", 0}};
    nlohmann::json options = nlohmann::json::array();
    for (const auto& option : kQuestionOptions)
        options.push_back({{"optionId", option.id}, {"optionName", option.name}});
    return {{"showType", 1}, {"questionContent", kQuestion}, {"optionList", options}};
}

Reply apply(RequestContext& ctx) {
    auto user = signedInUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    // Checked before the pay token is consumed, so a malformed request does not cost the user the
    // token.
    const auto passwordType = ctx.integer("passwordType");
    if (!passwordType || (*passwordType != 0 && *passwordType != 1))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const auto amount = amountParam(ctx);
    // The token is used up by the attempt, whatever its outcome; it pays only the amount
    // verified before it was issued.
    if (!consumePayToken(*ctx.store, user->userId, ctx.text("payToken").value_or(""), ctx.nowMs,
                         kCheckTypeWithdrawal, amount)) {
        return Reply::fail(KQVErrorCodePayTokenRefused, kWithdrawalMessagePayTokenRefused);
    }
    auto card = boundCard(*ctx.ledger, user->userId);
    if (!card) return refusal(kMessageNoCard);
    // Worked out again rather than trusted from verify: another withdrawal, midnight or a changed
    // limit may have come in between.
    const Figures f = figuresOf(*user, *ctx.ledger, ctx.nowMs);
    if (auto refused = judgeAmount(amount, f)) return refusal(*refused);

    TradeRecord trade;
    trade.userId = user->userId;
    trade.kind = kWithdrawKind;
    trade.product = kDemand;
    trade.amountFen = *amount;
    // The fee is recorded beside the amount and not added to the holding's change. A charged
    // withdrawal of 100.00 takes 10000 fen from the holding and pays 9900 to the card.
    trade.feeFen = f.freeLeft > 0 ? 0 : kWithdrawalFeeFen;
    trade.holdingDeltaFen = -*amount;
    trade.status = TradeStatus::Succeeded;
    trade.cardId = card->id;
    trade.extra = {{"passwordType", *passwordType}};
    // The ledger has the last word on the balance, so an amount that passed judgeAmount can still
    // be refused here; the message then reads the holding afresh instead of using the earlier
    // figures.
    switch (ctx.ledger->post(trade)) {
        case Ledger::PostResult::Posted:
            break;
        case Ledger::PostResult::InsufficientHolding:
            return refusal("转出金额超过可转出金额" +
                           fenText(ctx.ledger->holdingFen(user->userId, kDemand)) + "元");
        case Ledger::PostResult::Invalid:
            return refusal(kMessageServer);
    }

    // Shows the last four digits, or the whole number when it is no longer than that.
    const std::string cardLine =
        card->bankName + "(尾号" +
        (card->cardNo.size() > 4 ? card->cardNo.substr(card->cardNo.size() - 4) : card->cardNo) +
        ")";
    // Built after the post because the rows and the result id read createdMs and orderNo, which
    // this function does not set itself.
    nlohmann::json rows = nlohmann::json::array({
        {{"iconType", 1},
         {"title", "转出申请已提交"},
         {"titleColorType", 1},
         {"subTitle", chinaTimeText(trade.createdMs, "%Y-%m-%d %H:%M")}},
        // The state the trade records list for this order.
        {{"iconType", 2},
         {"title", tradeRecordStatusText(trade)},
         {"titleColorType", 0},
         {"subTitle", cardLine}},
        {{"iconType", 3},
         {"title", "预计到账" + fenText(trade.amountFen - trade.feeFen) + "元"},
         {"titleColorType", 0},
         {"subTitle", "预计2小时内到账"}},
    });
    const auto& s = user->state;
    nlohmann::json data = {
        {"descriptionList", rows},
        {"showSchedule", stateInt(s, "withdrawShowSchedule", 0)},
        {"withdrawResultId", trade.orderNo},
        {"withdrawResultTips", questionnaireOf(*user)},
    };
    if (stateInt(s, "withdrawRemark", 0) == 1) {
        data["remarkInfo"] = {
            {"showType", 1},
            {"remarkTitle", "请选择本次转出的用途"},
            {"buttonText", "提交"},
            {"numberPerLine", 3},
            {"labelList", nlohmann::json::array({{{"labelContent", "日常消费"}},
                                                 {{"labelContent", "还信用卡"}},
                                                 {{"labelContent", "其他理财"}}})}};
    }
    return Reply::ok(data);
}

// Validates the whole list before storing the raw text, so one unknown id refuses the request and
// leaves the state as it was. Repeated ids such as "1|1" are accepted.
Reply answerQuestionnaire(RequestContext& ctx) {
    auto user = signedInUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string ids = ctx.text("answerIds").value_or("");
    if (ids.empty()) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    std::size_t start = 0;
    // "<=" gives a trailing separator its own turn: "1|" yields "1" and then an empty id, which is
    // refused. For "1|3", start goes 0, 2, 4 and the loop ends.
    while (start <= ids.size()) {
        // Without a further "|", find returns npos; the clamp to the text's size makes the last id
        // end there.
        const std::size_t bar = std::min(ids.find('|', start), ids.size());
        const std::string id = ids.substr(start, bar - start);
        const bool known = std::any_of(std::begin(kQuestionOptions), std::end(kQuestionOptions),
                                       [&](const QuestionOption& o) { return id == o.id; });
        if (!known) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
        start = bar + 1;
    }
    if (!ctx.store->updateUserState(user->userId, {{"questionnaireAnswerIds", ids}}))
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    return Reply::ok();
}

}  // namespace

void registerWithdrawalRoutes(Router& router) {
    router.add({.path = "v1/cash/withdrawals", .auth = Auth::Required, .handler = withdrawals});
    router.add(
        {.method = "POST", .path = "v1/cash/verify", .auth = Auth::Required, .handler = verify});
    router.add(
        {.method = "POST", .path = "v1/cash/apply", .auth = Auth::Required, .handler = apply});
    router.add({.method = "POST",
                .path = "v1/user/questionnaire/answer",
                .auth = Auth::Required,
                .handler = answerQuestionnaire});
}

// Handles the card first, then the holding, and stops at the first failure with its reason in
// error, which may be null.
bool applyAccountMoney(Store& store, Ledger& ledger, const std::string& userId,
                       const nlohmann::json& members, std::string* error) {
    (void)store;
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // Anything but an object, null included, counts as nothing to apply and succeeds.
    if (!members.is_object()) return true;
    if (auto it = members.find("debitCard"); it != members.end()) {
        if (!it->is_object()) return fail("debitCard is not an object");
        CardRecord card;
        card.userId = userId;
        card.bankName = it->value("bankName", std::string("招商银行"));
        card.bankCode = it->value("bankCode", std::string("CMB"));
        card.cardNo = it->value("cardNo", std::string("6225880012341234"));
        card.status = 0;
        card.extra = {{"bankIconImageUrl", it->value("bankIconImageUrl", std::string())}};
        // An id of 0 means the ledger did not take the card.
        if (ledger.addCard(card) == 0) return fail("the card was not added");
    }
    if (auto it = members.find("demandFen"); it != members.end()) {
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0)
            return fail("demandFen is not a whole number of fen");
        // The target is reached by a trade of the difference. From 5000 fen, a target of 8000
        // posts a "buy" of 3000 and a target of 2000 an "adjust" of 3000 with a holding change of
        // -3000.
        const std::int64_t delta = it->get<std::int64_t>() - ledger.holdingFen(userId, kDemand);
        // A holding already at the target gets no trade, so repeating an update adds nothing to
        // the records.
        if (delta != 0) {
            TradeRecord trade;
            trade.userId = userId;
            // figuresOf counts only the "withdraw" kind, so an "adjust" uses up neither the user's
            // day limit nor a free withdrawal.
            trade.kind = delta > 0 ? "buy" : "adjust";
            trade.product = kDemand;
            trade.amountFen = delta > 0 ? delta : -delta;
            trade.holdingDeltaFen = delta;
            trade.extra = {{"admin", true}};
            if (ledger.post(trade) != Ledger::PostResult::Posted)
                return fail("the holding was not changed");
        }
    }
    return true;
}

}  // namespace qvserver
