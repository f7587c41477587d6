/*
 * Takes a purchase of the current product from the payment page to the posted trade. The routing
 * check saves a buy token tied to an amount in the user's state; a submit must bring that token
 * and the same amount back, along with a payment password, a biometric secret or an SMS code. Each
 * way of paying runs purchaseChecks and then its own secret check before purchase() spends the
 * token and posts one trade to the ledger. Limits are worked out afresh on each request from the
 * user's state, the card and the day's trades. Tokens, order numbers and switches are kept in the
 * user's state in the store.
 */
#include "server/routes/PurchaseRoutes.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/BindCardRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

// Amounts are whole fen, hence the factor 100: this is 100 yuan. The three defaults apply where
// the user's state sets no value of its own.
constexpr std::int64_t kDefaultMinInvestFen = 100 * 100;
constexpr std::int64_t kDefaultSingleLimitFen = 50000 * 100;
constexpr std::int64_t kDefaultDayLimitFen = 200000 * 100;
// Floor for the minimum purchase, whatever the user's state says.
constexpr std::int64_t kOneYuanFen = 100;
constexpr std::int64_t kBuyTokenLifetimeMs = 30 * 60 * 1000;
constexpr char kDemandProduct[] = "demand";
constexpr char kBuyKind[] = "buy";
// Used when a refusal carries no row to take a title from.
constexpr char kDefaultRefuseTitle[] = "买入失败";
constexpr char kBuyTokenExpired[] = "交易已失效，请重新买入";
// What a routing check is for ("rechargeType"): the buy page of the current product asks
// with 1; the plans' pages ask with their own.
constexpr std::int64_t kRoutingForCurrentProduct = 1;
// The older SMS submit's own codes: -4 ends the pop-up with a toast, -5 keeps it open.
constexpr long kOldSmsClosed = -4;
constexpr long kOldSmsWrongCode = -5;

// Returns a copy of the user's record, so a later updateUserState does not change what the handler
// already holds. Empty when nobody is signed in or the id has no record; the handlers answer both
// as an ended session. Needs ctx.store to be set.
std::optional<UserRecord> purchaseUser(RequestContext& ctx) {
    return ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
}

// Status 0 marks a usable card and the first one found wins. Cards in review have status 1 and are
// passed over, so they lend neither limits nor a phone.
std::optional<CardRecord> boundCard(RequestContext& ctx, const std::string& userId) {
    for (auto& card : ctx.ledger->cards(userId))
        if (card.status == 0) return card;
    return std::nullopt;
}

// Payment codes go where the page says they went: the phone the bank holds for the bound
// card, else the login phone.
std::string paymentSmsPhone(RequestContext& ctx, const UserRecord& user) {
    const auto card = boundCard(ctx, user.userId);
    return card && !card->phone.empty() ? card->phone : user.phone;
}

// The isBindCard flag in the state counts even with no card record. Code that runs after this test
// must therefore still handle an empty boundCard(), as limitsFor and purchase do.
bool hasBoundCard(RequestContext& ctx, const UserRecord& user) {
    return boundCard(ctx, user.userId).has_value() || stateInt(user.state, "isBindCard", 0) == 1;
}

// 1 a binding in review, 4 a card change in review, else 0.
std::int64_t reviewStatus(RequestContext& ctx, const UserRecord& user) {
    // A status set in the user's state overrides whatever the cards say.
    if (auto status = stateInt(user.state, "verifyStatus", 0); status != 0) return status;
    for (const auto& card : ctx.ledger->cards(user.userId)) {
        if (card.status != 1) continue;
        // The first card in review decides. Without the isNewCard mark it counts as a new binding,
        // 1.
        return card.extra.value("isNewCard", 1) == 2 ? 4 : 1;
    }
    return 0;
}

// "yyyy-MM-dd" of a day in the service's zone.
struct PurchaseLimits {
    std::int64_t minFen = kDefaultMinInvestFen;
    std::int64_t singleFen = kDefaultSingleLimitFen;
    std::int64_t dayFen = kDefaultDayLimitFen;
    // What the day limit leaves after today's buys. limitsFor replaces this starting value.
    std::int64_t leftTodayFen = kDefaultDayLimitFen;
};

// Starts from the limits in the user's state and then only lowers the two card limits. With
// 5000000 fen a purchase in the state, 1000000 from the bank and 500000 on the card, the result is
// 500000. With no card, the state's limits or the defaults stand.
PurchaseLimits limitsFor(RequestContext& ctx, const UserRecord& user,
                         const std::optional<CardRecord>& card) {
    PurchaseLimits limits;
    const auto& s = user.state;
    limits.minFen = demandMinInvestFen(s);
    limits.singleFen = stateInt(s, "rechargeSingleLimit", kDefaultSingleLimitFen);
    limits.dayFen = stateInt(s, "rechargeDayLimit", kDefaultDayLimitFen);
    // A card whose bank sets lower limits keeps them: the bank's own, as binding told them,
    // and any the card carries.
    if (card) {
        // A bank without known limits leaves the figures as they are.
        if (const auto bank = bindCardBankLimits(card->bankCode)) {
            limits.singleFen = std::min(limits.singleFen, bank->singleFen);
            limits.dayFen = std::min(limits.dayFen, bank->dayFen);
        }
        // The test for the key matters: a missing one would give the fallback 0, and std::min
        // would then bring the limit down to nothing.
        if (card->extra.contains("singleLimitFen"))
            limits.singleFen =
                std::min(limits.singleFen, stateInt(card->extra, "singleLimitFen", 0));
        if (card->extra.contains("dayLimitFen"))
            limits.dayFen = std::min(limits.dayFen, stateInt(card->extra, "dayLimitFen", 0));
    }
    // The whole day, however many buys it holds.
    TradeFilter today;
    // Counts buys alone and leaves failed ones out, from the start of the day in China, so neither
    // other kinds of trade nor failed attempts use up the limit.
    today.kinds = {kBuyKind};
    today.fromMs = chinaDayStartMs(ctx.nowMs);
    today.skipFailed = true;
    const std::int64_t spent = ctx.ledger->totals(user.userId, today).amountFen;
    // Held at 0 because a limit can be lowered below what was already spent: a day limit of
    // 10000000 fen with 15000000 spent leaves 0, not a negative sum.
    limits.leftTodayFen = std::max<std::int64_t>(0, limits.dayFen - spent);
    return limits;
}

// The purchase's amount rules; a failure tells the page to start over.
std::optional<Reply> checkAmount(const std::optional<std::int64_t>& fen,
                                 const PurchaseLimits& limits) {
    // An amount whose text could not be read arrives here as nullopt and is refused like zero.
    // Callers rely on this when they dereference the amount after the checks pass.
    if (!fen || *fen <= 0) return Reply::fail(KQVErrorCodeRechargeRestart, "请输入正确的买入金额");
    // The three bounds are inclusive, so an amount equal to a limit passes. The single limit is
    // tested before the rest of the day: with 5000000 a purchase and 3000000 left today, 4000000
    // passes this test and the next but fails the last.
    if (*fen < limits.minFen)
        return Reply::fail(KQVErrorCodeRechargeRestart,
                           "最少要买入" + fenText(limits.minFen) + "元");
    if (*fen > limits.singleFen)
        return Reply::fail(KQVErrorCodeRechargeRestart,
                           "您的银行卡单笔最高可以支付" + fenText(limits.singleFen) + "元");
    if (*fen > limits.leftTodayFen)
        return Reply::fail(KQVErrorCodeRechargeRestart,
                           "您的银行卡当日还可以支付" + fenText(limits.leftTodayFen) + "元");
    return std::nullopt;
}

// The three steps shown after a purchase: done now, earning from tomorrow's date, and income
// arriving the day after that.
nlohmann::json resultRows(std::int64_t fen, std::int64_t nowMs) {
    return resultStepRows("买入成功", fenText(fen) + "元已转入活期宝", "开始计算收益",
                          chinaDate(nowMs + kDayMs), "收益到账", chinaDate(nowMs + 2 * kDayMs));
}

// Moves the money: one "buy" trade raising holding "demand" by exactly the amount. A
// refused purchase (the user's "rechargeRefuse") writes nothing and fails with its title.
Reply purchase(RequestContext& ctx, const UserRecord& user, std::int64_t fen) {
    // A submit that reaches here has used its buy token, whatever the bank says.
    ctx.store->updateUserState(user.userId, {{"rechargeBuyToken", nullptr}});
    const std::string refuse = stateText(user.state, "rechargeRefuse");
    if (!refuse.empty()) {
        // A refusal is a successful reply with tradeStatus 4, not an error. bankSmsSubmit looks
        // for that 4 and turns it into an error for the older protocol, so the two must change
        // together.
        return Reply::ok({{"tradeStatus", 4},
                          {"descriptionList",
                           nlohmann::json::array({{{"iconType", 4},
                                                   {"titleColorType", 2},
                                                   {"title", refuse},
                                                   {"subTitle", fenText(fen) + "元未扣款"}}})}});
    }
    const auto card = boundCard(ctx, user.userId);
    // Has to be asked before post(), as the new trade would itself count as an earlier buy and
    // isFirstRecharge would come out 0.
    const bool first = ctx.ledger->trades(user.userId, {kBuyKind}, 0, 1).empty();
    TradeRecord trade;
    trade.userId = user.userId;
    trade.kind = kBuyKind;
    trade.product = kDemandProduct;
    trade.amountFen = fen;
    trade.holdingDeltaFen = fen;
    trade.status = TradeStatus::Succeeded;
    // Id 0 stands for a user who counts as bound by the state flag but has no card record.
    trade.cardId = card ? card->id : 0;
    // The order number in the reply is not set here; it is read from this same record after
    // posting. Any result other than Posted ends as a server error, with the token already spent.
    if (ctx.ledger->post(trade) != Ledger::PostResult::Posted)
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    return Reply::ok({{"tradeStatus", 1},
                      {"orderNo", trade.orderNo},
                      {"descriptionList", resultRows(fen, ctx.nowMs)},
                      {"resultTitle", "买入成功"},
                      {"isFirstRecharge", first ? 1 : 0},
                      {"investType", 1},
                      {"shareInfo", {{"showShare", 0}}},
                      {"activityInfo", {{"showActivity", 0}, {"jumpType", 0}}}});
}

// Fills the payment page and changes nothing. It issues no buy token, so the routing check still
// has to follow before a submit.
Reply paymentInfo(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto& s = user->state;
    const auto card = boundCard(ctx, user->userId);
    // The same calculation the submit uses, so the limits shown are the ones enforced, unless
    // another buy or a changed limit comes in between.
    const auto limits = limitsFor(ctx, *user, card);
    const std::string agreement = ctx.origin + "/h5/agreement/";
    // The bank name is followed by the card's last four digits: a 19-digit number is cut from
    // position 15, and one of four digits or fewer is shown whole, since the subtraction would
    // otherwise wrap around. The sentences of rechargeRule are separated by "##".
    nlohmann::json data = {
        {"paymentPasswordStatus", stateInt(s, "paymentPasswordStatus", 0)},
        {"isBindCard", hasBoundCard(ctx, *user) ? 1 : 0},
        {"minInvestAmount", fenText(limits.minFen)},
        {"newUserRewardInfo", {{"showStatus", 0}, {"newUserRewardImageUrl", ""}}},
        {"operationRewardInfo", {{"showStatus", 0}}},
        {"protocolList", nlohmann::json::array({{{"protocolName", "《委托投资协议(范本)》"},
                                                 {"protocolLinkUrl", agreement + "invest.html"}},
                                                {{"protocolName", "《风险提示书》"},
                                                 {"protocolLinkUrl", agreement + "risk.html"}},
                                                {{"protocolName", "《支付服务协议》"},
                                                 {"protocolLinkUrl", agreement + "pay.html"}}})},
        {"bankMaintenanceInfo",
         {{"maintenanceStatus", stateInt(s, "rechargeMaintenanceStatus", 0)},
          {"maintenanceTips", stateText(s, "rechargeMaintenanceTips")}}},
        {"bankInfo",
         {{"bankIcon", card ? stateText(card->extra, "bankIcon") : std::string()},
          {"bankName",
           card ? card->bankName + "(" +
                      card->cardNo.substr(card->cardNo.size() > 4 ? card->cardNo.size() - 4 : 0) +
                      ")"
                : std::string("请先绑定银行卡")},
          {"singleLimit",
           "单笔限额" + fenText(limits.singleFen) + "元，单日限额" + fenText(limits.dayFen) + "元"},
          {"canRechargeAmount", fenText(limits.leftTodayFen)},
          {"singleLimitNumber", fenText(limits.singleFen)},
          {"singleDayLimitNumber", fenText(limits.dayFen)},
          {"minInvestAmount", fenText(limits.minFen)}}},
        {"rechargeRule",
         "买入当日起第二个交易日开始计算收益##单笔及单日限额以银行卡限额为准##"
         "买入资金可随时提现至绑定的银行卡"},
    };
    const auto authSwitch = stateInt(s, "rechargeAuthSwitch", 0);
    const auto evaluateSwitch = stateInt(s, "rechargeEvaluateSwitch", 0);
    // The block is left out entirely when both switches are off. One switch set to 1 is enough to
    // send it, with the states of both.
    if (authSwitch == 1 || evaluateSwitch == 1) {
        data["authInfo"] = {
            {"authSwitch", authSwitch},
            {"authStatus", stateInt(s, "rechargeAuthStatus", 0)},
            {"evaluateSwitch", evaluateSwitch},
            {"evaluateStatus", stateInt(s, "rechargeEvaluateStatus", 0)},
            {"financialExaminationUrl", agreement + "evaluation.html"},
            {"notEvaluatedDesc", "根据监管要求，买入前请先完成风险测评"},
            {"authTopDescription", "为保障您的资金安全，买入前请授权"},
            {"phoneNumber", maskPhone(user->phone)},
            {"protocolInfo",
             {{"protocolName", "《授权协议》"}, {"protocolLinkUrl", agreement + "auth.html"}}}};
    }
    // Passed on as stored, but only when it is an object; any other type leaves the key out of the
    // reply.
    if (s.contains("rechargeComplianceLayer") && s["rechargeComplianceLayer"].is_object())
        data["complianceLayer"] = s["rechargeComplianceLayer"];
    return Reply::ok(std::move(data));
}

Reply routingStatus(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto& s = user->state;
    // A restart text in the state stops the check before a token is made, so a token from an
    // earlier check stays as it was.
    if (auto restart = stateText(s, "rechargeRoutingRestart"); !restart.empty())
        return Reply::fail(KQVErrorCodeRoutingRestart, restart);
    // An amount that cannot be read is saved as 0 with the token, and checkAmount refuses 0 at the
    // submit.
    const auto fen = fenFromPrintedAmount(ctx.text("rechargeAmount").value_or(""));
    const auto card = boundCard(ctx, user->userId);
    // The same choice paymentSmsPhone makes, so the prompt names the number the code will be sent
    // to.
    const std::string phone = card && !card->phone.empty() ? card->phone : user->phone;
    // The token names this user, what the check is for and the amount it was asked with.
    const std::string buyToken = randomHex(16);
    // Token, amount, type and time are replaced together. Asking again with another amount
    // therefore voids the earlier token, because only one is kept per user. A request without a
    // rechargeType counts as one for the current product.
    ctx.store->updateUserState(
        user->userId,
        {{"rechargeBuyToken", buyToken},
         {"rechargeBuyTokenFen", fen.value_or(0)},
         {"rechargeBuyTokenType", ctx.integer("rechargeType").value_or(kRoutingForCurrentProduct)},
         {"rechargeBuyTokenIssued", ctx.nowMs}});
    // Most fields come from the user's state with a fallback, so a user with nothing set gets
    // checkType 2, a 60 second countdown and demandStatus 1. The buy token in payCheck is what the
    // submit must send back.
    return Reply::ok({
        {"isBindCard", hasBoundCard(ctx, *user) ? 1 : 0},
        {"verifyStatus", reviewStatus(ctx, *user)},
        {"bankStatus", stateInt(s, "bankStatus", 0)},
        {"bankMessage", stateText(s, "bankMessage")},
        {"paymentPasswordStatus", stateInt(s, "paymentPasswordStatus", 0)},
        {"demandStatus", stateInt(s, "demandStatus", 1)},
        {"payCheck",
         {{"checkType", stateInt(s, "rechargeCheckType", 2)},
          {"phoneNumber", platform::base64Encode(phone)},
          {"smsPrompt", "验证码已发送至" + maskPhone(phone)},
          {"smsCountDownTime", stateInt(s, "smsCountDownTime", 60)},
          {"buyToken", buyToken}}},
        {"tipViewInfo",
         {{"isShowTipView", stateInt(s, "isShowTipView", 0)},
          {"tipViewTitle", stateText(s, "tipViewTitle")},
          {"tipViewDescription", stateText(s, "tipViewDescription")}}},
    });
}

// The buy token the request carries must be the one the last routing check gave this user,
// for the current product and this very amount, within its life. purchase() uses it up.
bool routingBuyTokenValid(RequestContext& ctx, const UserRecord& user,
                          const std::optional<std::int64_t>& fen) {
    const auto& s = user.state;
    // The test for an empty token is needed because a user without a saved token would otherwise
    // match a request that sends none.
    const std::string token = ctx.text("buyToken").value_or("");
    // The life is 30 * 60 * 1000 = 1800000 ms and its last millisecond still counts. A token asked
    // for 500000 fen does not buy 600000, and one asked for with another rechargeType fails here.
    // The type's fallback 0 matches nothing, as the current product is 1.
    return fen && !token.empty() && token == stateText(s, "rechargeBuyToken") &&
           stateInt(s, "rechargeBuyTokenType", 0) == kRoutingForCurrentProduct &&
           stateInt(s, "rechargeBuyTokenFen", 0) == *fen &&
           ctx.nowMs - stateInt(s, "rechargeBuyTokenIssued", 0) <= kBuyTokenLifetimeMs;
}

// The checks every purchase passes before money moves: a bound card, the amount rules and
// the routing check's buy token.
std::optional<Reply> purchaseChecks(RequestContext& ctx, const UserRecord& user,
                                    const std::optional<std::int64_t>& fen) {
    if (!hasBoundCard(ctx, user)) return Reply::fail(KQVErrorCodeRechargeRefused, "请先绑定银行卡");
    // Worked out again instead of trusting the routing check's view, since other buys may have
    // used up part of the day in the meantime.
    const auto limits = limitsFor(ctx, user, boundCard(ctx, user.userId));
    // Amount before token, so a user over a limit is told the limit and not that the purchase has
    // expired.
    if (auto refused = checkAmount(fen, limits)) return refused;
    if (!routingBuyTokenValid(ctx, user, fen))
        return Reply::fail(KQVErrorCodeRechargeRestart, kBuyTokenExpired);
    return std::nullopt;
}

// Pays with the payment password (passwordType 1) or a biometric secret (2). The secret is checked
// after everything else, so a purchase that could not go through does not cost the user an
// attempt.
Reply agentSubmit(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto fen = fenFromPrintedAmount(ctx.text("rechargeAmount").value_or(""));
    if (auto failed = purchaseChecks(ctx, *user, fen)) return *failed;
    const auto type = ctx.integer("passwordType").value_or(0);
    const std::string secret = ctx.text("password").value_or("");
    if (type != 1 && type != 2) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // Any result but Passed returns before purchase(), which leaves the buy token unspent: after a
    // wrong password the user can try again with the same token while it lasts.
    const auto check = checkPaymentSecret(
        *ctx.store, user->userId, secret,
        type == 1 ? PaymentSecretKind::PasswordMd5 : PaymentSecretKind::Biometric, ctx.nowMs);
    switch (check) {
        case PaymentSecretCheck::Passed:
            break;
        case PaymentSecretCheck::Locked:
            return Reply::fail(KQVErrorCodePayPasswordLocked, kMessagePayPasswordLocked);
        case PaymentSecretCheck::NotSet:
            // With no secret on record, a biometric user is sent to the password, while a password
            // user is told to set one first.
            if (type == 2)
                return Reply::fail(KQVErrorCodePayPasswordWrong, "指纹支付已失效，请使用支付密码");
            return Reply::fail(KQVErrorCodeRechargeRefused, "请先设置支付密码");
        case PaymentSecretCheck::Wrong:
            return Reply::fail(KQVErrorCodePayPasswordWrong, kMessagePayPasswordWrong);
    }
    // The amount can be dereferenced because purchaseChecks refuses an empty one.
    return purchase(ctx, *user, *fen);
}

// Sends the code for a first purchase without asking for a buy token. The refusal rules run before
// a code is issued, so a refused request creates none.
Reply firstBuySmsSend(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    // The check later works out the number through the same function. Sending and checking have to
    // agree on both phone and purpose.
    const std::string phone = paymentSmsPhone(ctx, *user);
    if (auto refused = smsSendRefused(ctx, phone, kSmsPurposeFirstBuy, false, false,
                                      {KQVErrorCodeSmsLocked, KQVErrorCodeSendCodeRefused}))
        return *refused;
    issueSmsCode(ctx, phone, kSmsPurposeFirstBuy);
    return Reply::ok({}, "验证码已发送");
}

// The first purchase's code, as the purchase and the plans' pay token check it.
std::optional<Reply> firstBuyCodeRefused(RequestContext& ctx, const UserRecord& user) {
    // Both error slots hold the same code, so the client sees one kind of failure whatever the
    // reason for the refusal.
    return smsCodeRefused(
        ctx, paymentSmsPhone(ctx, user), kSmsPurposeFirstBuy, ctx.text("smsCode").value_or(""),
        {KQVErrorCodeRechargeSmsCodeWrong, KQVErrorCodeRechargeSmsCodeWrong, kMessageSmsCodeWrong});
}

Reply firstBuySmsSubmit(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto fen = fenFromPrintedAmount(ctx.text("rechargeAmount").value_or(""));
    // The purchase checks come first, so a bad amount or an expired buy token returns before the
    // SMS code is looked at.
    if (auto failed = purchaseChecks(ctx, *user, fen)) return *failed;
    if (auto refused = firstBuyCodeRefused(ctx, *user)) return *refused;
    return purchase(ctx, *user, *fen);
}

// Exchanges a correct code for a pay token and moves no money. The token is saved with its issue
// time, and a second verification replaces the first.
Reply firstBuySmsVerify(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (auto refused = firstBuyCodeRefused(ctx, *user)) return *refused;
    const std::string payToken = randomHex(16);
    ctx.store->updateUserState(user->userId, {{"rechargeSmsPayToken", payToken},
                                              {"rechargeSmsPayTokenIssued", ctx.nowMs}});
    return Reply::ok({{"payToken", payToken}});
}

// Issues an SMS code for a card payment and answers the order it belongs to.
Reply sendOrderSms(RequestContext& ctx, long purpose, bool quickCodeAsText) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    std::string orderNo = ctx.text("orderNo").value_or("");
    // A resend keeps its order number if the request names the one on record. An empty or
    // different number starts a new order, so a client cannot choose its own.
    if (orderNo.empty() || stateText(user->state, "rechargeSmsOrderNo") != orderNo)
        orderNo = "SMS" + randomHex(9);
    const std::string phone = paymentSmsPhone(ctx, *user);
    // The bank's codes count with every other code the number gets.
    if (auto refused = smsSendRefused(ctx, phone, purpose, false, false,
                                      {KQVErrorCodeSendCodeRefused, KQVErrorCodeSendCodeRefused}))
        return *refused;
    issueSmsCode(ctx, phone, purpose);
    // Saved after the code is issued, so a refused send leaves the earlier order in place. The
    // routes that send through this function share this one key, and a send from any of them
    // replaces the number saved by another.
    ctx.store->updateUserState(user->userId, {{"rechargeSmsOrderNo", orderNo}});
    nlohmann::json data = {{"orderNo", orderNo}};
    // The clients of the two kinds of route get different JSON types: the string "1" for the
    // add-rate route, the number 1 for the others.
    data["quickCode"] = quickCodeAsText ? nlohmann::json("1") : nlohmann::json(1);
    return Reply::ok(std::move(data), "验证码已发送");
}

Reply bankSmsSend(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    // Tests the token but does not spend it, since the submit that follows has to present the same
    // one. A failure closes the pop-up.
    if (!routingBuyTokenValid(ctx, *user,
                              fenFromPrintedAmount(ctx.text("rechargeAmount").value_or(""))))
        return Reply::fail(kOldSmsClosed, kBuyTokenExpired);
    return sendOrderSms(ctx, kSmsPurposeBankSms, false);
}

Reply bankSmsSubmit(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string orderNo = ctx.text("orderNo").value_or("");
    const auto fen = fenFromPrintedAmount(ctx.text("rechargeAmount").value_or(""));
    // The order must be the last one sent, so the submit of an earlier order fails with -4 once a
    // new one has been issued. An empty number is refused first, as it would match a user with no
    // order saved.
    if (orderNo.empty() || orderNo != stateText(user->state, "rechargeSmsOrderNo") ||
        !routingBuyTokenValid(ctx, *user, fen))
        return Reply::fail(kOldSmsClosed, kBuyTokenExpired);
    // Goes over the token again, but is needed for the bound card and the amount limits, which the
    // test above does not cover.
    if (auto failed = purchaseChecks(ctx, *user, fen)) return *failed;
    // A wrong code, a spent one and a wait all keep the pop-up open, saying which it is.
    if (auto refused = smsCodeRefused(ctx, paymentSmsPhone(ctx, *user), kSmsPurposeBankSms,
                                      ctx.text("smsCode").value_or(""),
                                      {kOldSmsWrongCode, kOldSmsWrongCode, kMessageSmsCodeWrong}))
        return *refused;
    // Dropped once the code is accepted and before the money moves, so the order cannot be
    // submitted again even if the purchase is refused.
    ctx.store->updateUserState(user->userId, {{"rechargeSmsOrderNo", nullptr}});
    Reply reply = purchase(ctx, *user, *fen);
    // The older reply has no trade status: a refusal is an error whose first row says why.
    if (reply.error == 0 && reply.data.value("tradeStatus", 0) == 4) {
        const auto rows = reply.data["descriptionList"];
        return Reply::fail(KQVErrorCodeRechargeRefused,
                           rows.empty() ? kDefaultRefuseTitle : rows[0].value("title", ""),
                           {{"descriptionList", rows}});
    }
    return reply;
}

// Records the user's consent. paymentInfo reports it as authStatus the next time the page loads.
Reply authorize(RequestContext& ctx) {
    auto user = purchaseUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    ctx.store->updateUserState(user->userId, {{"rechargeAuthStatus", 1}});
    return Reply::ok();
}

}  // namespace

// Raises anything below one yuan to 100 fen, so a stored 0 or 50 still gives a working minimum.
// The product page and the purchase checks both use this, so the advertised minimum is the
// enforced one.
std::int64_t demandMinInvestFen(const nlohmann::json& userState) {
    return std::max(stateInt(userState, "rechargeMinInvest", kDefaultMinInvestFen), kOneYuanFen);
}

// Whole yuan print without decimals: 10000 fen gives "100元起投". Other sums, such as 10050, go
// through fenText to keep their fen.
std::string demandMinInvestText(std::int64_t fen) {
    const std::string yuan = fen % 100 == 0 ? std::to_string(fen / 100) : fenText(fen);
    return yuan + "元起投";
}

// Each route here requires sign-in, which the handlers count on when they treat a missing user as
// an ended session.
void registerPurchaseRoutes(Router& router) {
    router.add(
        {.path = "v2/recharge/payment/info", .auth = Auth::Required, .handler = paymentInfo});
    router.add(
        {.path = "v2/recharge/routing/status", .auth = Auth::Required, .handler = routingStatus});
    // The helper holds the router by reference and is used only during this call; the handlers it
    // registers do not capture it.
    auto post = [&router](const char* path, Handler handler) {
        router.add({.method = "POST", .path = path, .auth = Auth::Required, .handler = handler});
    };
    post("v2/recharge/agent/submit", agentSubmit);
    post("v1/recharge/sms/send", firstBuySmsSend);
    post("v1/recharge/sms/submit", firstBuySmsSubmit);
    post("v2/recharge/sms/verify", firstBuySmsVerify);
    // Wrapped in a lambda because sendOrderSms takes a purpose and a flag that a plain handler has
    // no room for.
    post("v1/recharge/quick/send",
         [](RequestContext& ctx) { return sendOrderSms(ctx, kSmsPurposeQuickPay, false); });
    post("v1/recharge/auth", authorize);
    // Older routes carry a connection type number besides the path and accept any method. The send
    // and the submit of one payment are separate types, 229 and 230.
    auto old = [&router](const char* path, long type, Handler handler) {
        router.add({.protocol = Protocol::Old,
                    .method = "ANY",
                    .path = path,
                    .auth = Auth::Required,
                    .connectionType = type,
                    .handler = std::move(handler)});
    };
    old("rechargePayment/quick/verify", 229, bankSmsSend);
    old("rechargePayment/quick/v2/submit", 230, bankSmsSubmit);
    // The add-rate code is for the amount it was asked with: its submit must be that amount.
    old("regular/quick/verify", 442, [](RequestContext& ctx) {
        Reply reply = sendOrderSms(ctx, kSmsPurposePreRecharge, true);
        // The amount is saved only after a successful send, so a refused one leaves the earlier
        // amount standing beside the earlier order number. Text that cannot be read is saved as 0.
        if (reply.error == 0 && ctx.userId)
            ctx.store->updateUserState(
                *ctx.userId,
                {{"rechargeSmsOrderFen",
                  fenFromPrintedAmount(ctx.text("rechargeAmount").value_or("")).value_or(0)}});
        return reply;
    });
}

}  // namespace qvserver
