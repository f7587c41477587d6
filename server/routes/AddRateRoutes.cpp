/*
 * Sells fixed-term investments: it shows the plan and pay ways, takes the purchase and posts it to
 * the ledger. The three submit handlers share one path: addRateReadOrder turns the request into an
 * AddRateOrder, the pay way's own checks follow, and addRatePlaceOrder posts the trade and marks
 * the coupon used. One-time confirmations live in the user's state and are cleared before the
 * post, so the checks that may send the buyer back must run ahead of them. Amounts are whole fen
 * throughout and become text only in answers and messages.
 */
#include "server/routes/AddRateRoutes.h"

#include <cstdio>
#include <cstdlib>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/PurchaseRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {

namespace {

// Also the step: an amount must be a multiple of it. 100 * 100 fen is 100.00 yuan, so 100.00 and
// 200.00 are accepted and 150.00 is not.
constexpr std::int64_t kAddRateMinFen = 100 * 100;
constexpr std::int64_t kAddRateMaxFen = 50000 * 100;
// The ceiling for one card payment; a card's own "singleLimitFen" can lower it in addRateCheckCard
// but not raise it.
constexpr std::int64_t kAddRateCardSingleFen = 50000 * 100;
constexpr std::int64_t kAddRateBuyTokenLifetimeMs = 30 * 60 * 1000;
// The payment-password check types of the two pay ways.
constexpr std::int64_t kAddRateBalanceCheckType = 5;
constexpr std::int64_t kAddRateCardCheckType = 15;
constexpr char kAddRateDemand[] = "demand";
constexpr char kAddRateBalanceShort[] = "活期宝余额不足，请选择其他支付方式";
constexpr char kAddRatePayExpired[] = "支付验证已失效，请重新支付";
constexpr char kAddRateOrderDone[] = "预约成功，开售前我们将通过短信提醒您";

// Empty both when the request has no user and when the store has no record for the id; the
// handlers answer the two cases alike, as an ended session.
std::optional<UserRecord> addRateUser(RequestContext& ctx) {
    return ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
}

// Takes the first card of status 0 in the ledger's order. The payment page and both card submits
// pick through this method, so they agree on the card as long as that order holds.
std::optional<CardRecord> addRateBoundCard(RequestContext& ctx, const std::string& userId) {
    for (auto& card : ctx.ledger->cards(userId))
        if (card.status == 0) return card;
    return std::nullopt;
}

// Matters only when no card is bound: it tells a card of status 1 from having none, which
// addRatePaymentInfo reports as 3 and 4.
bool addRateCardInReview(RequestContext& ctx, const std::string& userId) {
    for (const auto& card : ctx.ledger->cards(userId))
        if (card.status == 1) return true;
    return false;
}

// The result points into the static table of addRatePeriods, so it stays valid and must not be
// freed. An empty or unknown id gives nullptr.
const AddRatePeriod* addRateFindPeriod(const std::string& periodId) {
    for (const auto& period : addRatePeriods())
        if (periodId == period.periodId) return &period;
    return nullptr;
}

// The activity rate replaces the plain one and is not added to it: AR03 with isActivity 1 gives
// "1.5", not "1.0" or "2.5".
const char* addRateAppliedRate(const AddRatePeriod& period) {
    return period.isActivity == 1 ? period.activityRate : period.rate;
}

// Days since 1970-01-01 of a civil date, and back (Howard Hinnant's algorithms).
std::int64_t addRateDaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end, where it shifts no other month.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0: 1 March gives (153 * 0 + 2) / 5 + 1 - 1 = 0, and 1
    // January, as month 10, gives 1532 / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days; the last term moves day 0 from 1 March of year 0 to
    // 1970-01-01. addRateCivilFromDays adds the same number back, so the two must change together.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void addRateCivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365; without the corrections, the last days of a
    // long run of years would spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Undoes the March count: mp 0 to 9 are March to December, 10 and 11 are January and February,
    // which the next step moves to the following calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Zero padding gives the "yyyy-MM-dd" form the stored dates use, which for four-digit years also
// sorts as text in date order.
std::string addRateDateText(std::int64_t y, unsigned m, unsigned d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return text;
}

// The start (the next day in the service's zone) and the end (start plus the months, the
// day cut to the month's last) of an investment made at nowMs.
std::pair<std::string, std::string> addRateInvestmentDates(std::int64_t nowMs, int months) {
    // The offset is added before the division so that days change at local midnight. A purchase at
    // 23:50 starts ten minutes later, while one at 00:10 starts only at the next midnight.
    const std::int64_t startDay = (nowMs + kChinaOffsetMs) / kDayMs + 1;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    addRateCivilFromDays(startDay, y, m, d);
    const std::string start = addRateDateText(y, m, d);
    // Months are counted from year 0 with January as 0, so the year carries over by itself:
    // November plus 3 is y * 12 + 13, which gives year y + 1 and 13 % 12 + 1 = 2, February.
    std::int64_t total = y * 12 + (m - 1) + months;
    std::int64_t ey = total / 12;
    unsigned em = static_cast<unsigned>(total % 12) + 1;
    // The month's length is the distance between its first day and the next month's first, which
    // handles leap years; December has to look to January of the next year.
    const unsigned lastDay = static_cast<unsigned>(
        addRateDaysFromCivil(em == 12 ? ey + 1 : ey, em == 12 ? 1 : em + 1, 1) -
        addRateDaysFromCivil(ey, em, 1));
    // A start on 31 January with 1 month ends on 28 or 29 February; without the cut the text would
    // name a day that does not exist.
    return {start, addRateDateText(ey, em, d > lastDay ? lastDay : d)};
}

// Shares the date calculation with addRatePlaceOrder, so the page shows the end date that a
// purchase made on the same local day will get.
std::string addRateExpirationText(std::int64_t nowMs, int months) {
    return addRateInvestmentDates(nowMs, months).second + "到期";
}

// A coupon's number sent as a number or a text ("6", "1000.00").
std::string addRateCouponText(const nlohmann::json& coupon, const char* key) {
    // A missing key, or a value that is neither text nor an integer, gives an empty text, which
    // addRateReadOrder takes as a minimum of zero.
    const auto it = coupon.find(key);
    if (it == coupon.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

// Returns a copy, or an empty array when the state holds none, so a caller can append an id and
// write the whole list back.
nlohmann::json addRateUsedCoupons(const UserRecord& user) {
    const auto it = user.state.find("addRateUsedCoupons");
    return it != user.state.end() && it->is_array() ? *it : nlohmann::json::array();
}

bool addRateCouponUsed(const UserRecord& user, const std::string& id) {
    // The type is tested first because reading a non-text entry as a string would throw.
    for (const auto& used : addRateUsedCoupons(user))
        if (used.is_string() && used.get<std::string>() == id) return true;
    return false;
}

// A coupon without "chosenStatus" counts as choosable, the same default addRateOpenCoupons writes
// into the entries it returns.
bool addRateCouponChoosable(const nlohmann::json& coupon) {
    return stateInt(coupon, "chosenStatus", 1) == 1;
}

// The user's coupons that are still to be used, as the page shows them: those that may be
// chosen first (the page presets the first), the others after them in their order.
nlohmann::json addRateOpenCoupons(const UserRecord& user) {
    nlohmann::json list = nlohmann::json::array();
    const auto it = user.state.find("addRateCoupons");
    if (it == user.state.end() || !it->is_array()) return list;
    nlohmann::json unchoosable = nlohmann::json::array();
    for (const auto& coupon : *it) {
        if (!coupon.is_object()) continue;
        // Use is recorded by id in a separate list and the coupon stays in "addRateCoupons", so
        // this test is what keeps a spent one from being offered or accepted again.
        if (addRateCouponUsed(user, stateText(coupon, "experienceGoldId"))) continue;
        nlohmann::json entry = coupon;
        if (!entry.contains("chosenStatus")) entry["chosenStatus"] = 1;
        (addRateCouponChoosable(entry) ? list : unchoosable).push_back(std::move(entry));
    }
    // Both groups keep their own order: A (no), B (yes), C (no), D (yes) come out as B, D, A, C.
    for (auto& entry : unchoosable) list.push_back(std::move(entry));
    return list;
}

// Coupons are offered (the page presets one on the wheel) only when one may be chosen.
bool addRateCouponOffered(const nlohmann::json& coupons) {
    // Looking at the front is enough because addRateOpenCoupons puts the choosable ones first; a
    // list in another order would break this test.
    return !coupons.empty() && addRateCouponChoosable(coupons.front());
}

// What the user holds in the plan: the running investments and what they earned so far
// (matured ones have paid out onto the balance).
std::int64_t addRateTotalFen(RequestContext& ctx, const std::string& userId) {
    return ctx.ledger->holdingFen(userId, kAddRateProduct);
}

Reply addRateInfo(RequestContext& ctx) {
    auto user = addRateUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto& s = user->state;
    const std::int64_t sale = stateInt(s, "addRateSaleStatus", 1);
    // 1 while on sale, whatever was ordered before; otherwise 3 when the user has asked for a
    // reminder through addRateOrder and 2 when not. A user without a stored sale status counts as
    // on sale.
    const std::int64_t buyStatus = sale == 1 ? 1 : (stateInt(s, "addRateOrdered", 0) == 1 ? 3 : 2);
    nlohmann::json periods = nlohmann::json::array();
    for (const auto& period : addRatePeriods()) {
        periods.push_back({{"addRatePeriodId", period.periodId},
                           {"holdingPeriodMonth", std::to_string(period.months)},
                           {"rate", period.rate},
                           {"isActivity", period.isActivity},
                           {"activityAddRate", period.activityRate},
                           {"expirationDate", addRateExpirationText(ctx.nowMs, period.months)}});
    }
    // Kept in a variable because both the list and the flag that says whether to show it must come
    // from the same result.
    const auto coupons = addRateOpenCoupons(*user);
    const std::string pages = ctx.origin + "/h5/agreement/";
    nlohmann::json data = {
        {"addRateImageUrl", ""},
        {"addRateIntroduceUrl", pages + "invest.html"},
        {"currenAssetsTips", ""},
        {"currentAssetsStatus", 0},
        {"minAmount", fenText(kAddRateMinFen)},
        {"maxAmount", fenText(kAddRateMaxFen)},
        {"annualYieldText", std::string(kAddRateBaseYield) + "%"},
        {"holdingPeriod", periods},
        {"newUserRewardInfo", {{"showStatus", 0}, {"newUserRewardImageUrl", ""}}},
        {"announcements", "加息计划每期限量发售，先到先得"},
        {"addRateServiceUrl", pages + "invest.html"},
        {"buyStatus", buyStatus},
        {"addRateTips",
         nlohmann::json::array({"加息收益自起息日起按持有期限计算，到期后本息自动转入活期宝",
                                "持有期间不可提前转出", "单笔最低100元，须为100元的整数倍"})},
        {"turnOutRuleUrl", pages + "risk.html"},
        {"showTurnOutRuleButton", 1},
        {"addRateOperation",
         {{"isOperation", 0}, {"linkUrl", ""}, {"imageUrl", ""}, {"operationId", ""}}},
        {"encodeName", maskPhone(user->phone)},
        {"addRateAssets", fenText(addRateTotalFen(ctx, user->userId))},
        {"experienceGoldList", coupons},
        {"showExperienceGoldType", addRateCouponOffered(coupons) ? 1 : 0},
    };
    // The member is left out of the answer altogether unless the state holds an object for it.
    if (s.contains("addRateComplianceLayer") && s["addRateComplianceLayer"].is_object())
        data["complianceLayer"] = s["addRateComplianceLayer"];
    return Reply::ok(std::move(data));
}

// The order's amount: exact, within the bounds, a whole multiple of the minimum.
std::optional<Reply> checkAddRateAmount(const std::optional<std::int64_t>& fen) {
    // An amount text that could not be read arrives as an empty optional and is refused here, so
    // the later tests and the callers may dereference it.
    if (!fen || *fen <= 0) return Reply::fail(KQVErrorCodeRechargeRestart, "请输入正确的加入金额");
    if (*fen < kAddRateMinFen)
        return Reply::fail(KQVErrorCodeRechargeRestart,
                           "最少要加入" + fenText(kAddRateMinFen) + "元");
    if (*fen > kAddRateMaxFen)
        return Reply::fail(KQVErrorCodeRechargeRestart,
                           "最多可以加入" + fenText(kAddRateMaxFen) + "元");
    // Runs after the bounds so that the message fits the case: 150.00 is 15000 fen, passes both
    // bounds and leaves 5000, so it is told about the multiple.
    if (*fen % kAddRateMinFen != 0)
        return Reply::fail(KQVErrorCodeRechargeRestart,
                           "加入金额须为" + fenText(kAddRateMinFen) + "元的整数倍");
    return std::nullopt;
}

// Filled in by addRateReadOrder; period may be dereferenced and fen relied on only after that
// method returned no refusal. The period is borrowed from the static table.
struct AddRateOrder {
    const AddRatePeriod* period = nullptr;
    std::int64_t fen = 0;
    std::string couponId;
    // The coupon's trial money and the days it earns, paid with the term.
    ExperienceGold gold;
};

// Period, amount, sale state and coupon of a submit; a refusal when one does not hold.
std::optional<Reply> addRateReadOrder(RequestContext& ctx, const UserRecord& user,
                                      AddRateOrder& order) {
    // The sale state is tested on submit too, since a purchase request can arrive without the page
    // having been read, or after the sale state changed.
    if (stateInt(user.state, "addRateSaleStatus", 1) != 1)
        return Reply::fail(KQVErrorCodeRechargeRestart, "本期加息计划尚未开售");
    order.period = addRateFindPeriod(ctx.text("addRatePeriodId").value_or(""));
    if (!order.period) return Reply::fail(KQVErrorCodeRechargeRestart, "请选择持有期限");
    const auto fen = fenFromText(ctx.text("rechargeAmount").value_or(""));
    if (auto refused = checkAddRateAmount(fen)) return refused;
    order.fen = *fen;
    order.couponId = ctx.text("experienceGoldId").value_or("");
    // No coupon is a complete order, so the empty optional here means accepted, and gold keeps its
    // initial value.
    if (order.couponId.empty()) return std::nullopt;
    // Searches only the unused coupons, so a spent id and an unknown one both fall through to the
    // refusal at the end.
    for (const auto& coupon : addRateOpenCoupons(user)) {
        if (stateText(coupon, "experienceGoldId") != order.couponId) continue;
        const std::string amountText = addRateCouponText(coupon, "experienceGoldBuyAmount");
        const auto needFen = fenFromText(amountText.empty() ? "0" : amountText);
        // An empty text reads as 0 months, which every period meets. For a coupon asking "1000.00"
        // and 6 months, 500.00 for 12 months fails on the amount, 1000.00 for 3 months on the
        // term, and 1000.00 for 6 months passes.
        const auto needMonths =
            std::strtoll(addRateCouponText(coupon, "experienceGoldPeriod").c_str(), nullptr, 10);
        if (!addRateCouponChoosable(coupon) || (needFen && order.fen < *needFen) ||
            order.period->months < needMonths)
            return Reply::fail(KQVErrorCodeRechargeRestart, "该体验金不满足使用条件");
        order.gold = experienceGoldOf(coupon);
        return std::nullopt;
    }
    return Reply::fail(KQVErrorCodeRechargeRestart, "该体验金已使用或已失效");
}

// Called only after the ledger has taken the trade, which is why the status and the first step's
// text state success outright.
nlohmann::json addRateResultData(const TradeRecord& trade, const AddRateOrder& order,
                                 const std::string& start, const std::string& end) {
    nlohmann::json rows = resultStepRows(
        "加入成功",
        fenText(order.fen) + "元已加入" + std::to_string(order.period->months) + "个月加息计划",
        "开始计息", start, "到期转入活期宝", end);
    return {{"tradeStatus", 1},
            {"isNewUserTaskFirstCompleted", 0},
            {"descriptionList", rows},
            {"activityInfo", {{"showActivity", 0}, {"jumpType", 0}}},
            {"businessId", trade.orderNo}};
}

// Posts the purchase and uses the coupon up. A short balance refuses it.
Reply addRatePlaceOrder(RequestContext& ctx, const UserRecord& user, const AddRateOrder& order,
                        bool fromBalance, std::int64_t cardId) {
    const auto [start, end] = addRateInvestmentDates(ctx.nowMs, order.period->months);
    TradeRecord trade;
    trade.userId = user.userId;
    trade.kind = kAddRateTradeKind;
    trade.product = kAddRateProduct;
    // Names where the money comes from: a balance purchase moves it out of "demand", while a card
    // purchase has no holding on the other side.
    trade.counterProduct = fromBalance ? kAddRateDemand : "";
    trade.amountFen = order.fen;
    trade.holdingDeltaFen = order.fen;
    trade.status = TradeStatus::Succeeded;
    trade.cardId = cardId;
    // The terms are copied into the trade, so a later change of the period table does not alter an
    // investment already sold. The dates and the rate stored here are what the term's earnings are
    // worked out from.
    trade.extra = {{"periodId", order.period->periodId},
                   {"periodMonths", order.period->months},
                   {"rate", addRateAppliedRate(*order.period)},
                   {"joinDate", chinaDate(ctx.nowMs)},
                   {"startDate", start},
                   {"endDate", end},
                   {"couponId", order.couponId},
                   {"payWay", fromBalance ? 1 : 2}};
    // The two members are written together and only for a coupon with trial money, so a trade
    // without them earns on its own amount alone.
    if (order.gold.fen > 0) {
        trade.extra["experienceGoldFen"] = order.gold.fen;
        trade.extra["experienceGoldDays"] = order.gold.days;
    }
    // Any result but Posted returns here, before the coupon is touched, so a refused purchase
    // leaves it open. The ledger's own shortage answer also covers a balance that fell after
    // addRateBalanceSubmit looked.
    switch (ctx.ledger->post(trade)) {
        case Ledger::PostResult::Posted:
            break;
        case Ledger::PostResult::InsufficientHolding:
            return Reply::fail(KQVErrorCodeRechargeRefused, kAddRateBalanceShort);
        case Ledger::PostResult::Invalid:
            return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    }
    if (!order.couponId.empty()) {
        // The list is built from the user record the handler loaded at its start and replaces the
        // stored one as a whole.
        auto used = addRateUsedCoupons(user);
        used.push_back(order.couponId);
        ctx.store->updateUserState(user.userId, {{"addRateUsedCoupons", used}});
    }
    return Reply::ok(addRateResultData(trade, order, start, end));
}

// The pay token of a password (type 0) or biometric (type 1) confirmation of this pay way,
// or the first-purchase SMS pay token; used up when it matches.
bool consumeAddRatePayToken(RequestContext& ctx, const UserRecord& user,
                            const std::string& payToken, std::int64_t passwordType,
                            std::int64_t checkType) {
    // Refused before any comparison, so a request without a token can never match a state that
    // holds none.
    if (payToken.empty()) return false;
    if (consumePayToken(*ctx.store, user.userId, payToken, ctx.nowMs, checkType)) return true;
    // The time limit is inclusive, and a missing issue time reads as 0, which makes such a token
    // long expired.
    if (payToken == stateText(user.state, "rechargeSmsPayToken") &&
        ctx.nowMs - stateInt(user.state, "rechargeSmsPayTokenIssued", 0) <= kPayTokenLifetimeMs) {
        // Cleared as soon as it matches, so one SMS confirmation pays for one submit.
        ctx.store->updateUserState(user.userId, {{"rechargeSmsPayToken", nullptr}});
        return true;
    }
    // Tried last and only for passwordType 1: the text sent as the pay token is then itself
    // checked as the biometric secret.
    return passwordType == 1 &&
           checkPaymentSecret(*ctx.store, user.userId, payToken, PaymentSecretKind::Biometric,
                              ctx.nowMs) == PaymentSecretCheck::Passed;
}

Reply addRateBalanceSubmit(RequestContext& ctx) {
    auto user = addRateUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    AddRateOrder order;
    if (auto refused = addRateReadOrder(ctx, *user, order)) return *refused;
    // The balance is checked before the token is spent, so a short balance leaves the
    // confirmation usable for another pay way.
    if (ctx.ledger->holdingFen(user->userId, kAddRateDemand) < order.fen)
        return Reply::fail(KQVErrorCodeRechargeRefused, kAddRateBalanceShort);
    // The last check before the post, because a match spends the token; a refusal for period,
    // amount, coupon or balance leaves it unspent.
    if (!consumeAddRatePayToken(ctx, *user, ctx.text("payToken").value_or(""),
                                ctx.integer("passwordType").value_or(0), kAddRateBalanceCheckType))
        return Reply::fail(KQVErrorCodeRechargeRestart, kAddRatePayExpired);
    // No card takes part, so the card id is 0.
    return addRatePlaceOrder(ctx, *user, order, true, 0);
}

// The card checks of a card purchase: a bound card and its single limit.
std::optional<Reply> addRateCheckCard(RequestContext& ctx, const UserRecord& user,
                                      const AddRateOrder& order, std::optional<CardRecord>& card) {
    // The card is handed out before the limit is tested; callers use it only when no refusal comes
    // back, and then it is set.
    card = addRateBoundCard(ctx, user.userId);
    if (!card) return Reply::fail(KQVErrorCodeRechargeRefused, "请先绑定银行卡");
    std::int64_t single = kAddRateCardSingleFen;
    // The lower limit wins: a card with 2000000 fen allows 20000.00 yuan, so an order of 30000.00
    // is refused with that figure in the message.
    if (card->extra.contains("singleLimitFen"))
        single = std::min(single, stateInt(card->extra, "singleLimitFen", single));
    if (order.fen > single)
        return Reply::fail(KQVErrorCodeRechargeRestart,
                           "您的银行卡单笔最高可以支付" + fenText(single) + "元");
    return std::nullopt;
}

// A card purchase needs two confirmations, a buy token tied to the amount and a pay token. The
// order and the card are checked first because those checks spend neither.
Reply addRateAgentSubmit(RequestContext& ctx) {
    auto user = addRateUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    AddRateOrder order;
    if (auto refused = addRateReadOrder(ctx, *user, order)) return *refused;
    std::optional<CardRecord> card;
    if (auto refused = addRateCheckCard(ctx, *user, order, card)) return *refused;
    // The buy token holds the amount the routing check was asked with: the amount the
    // buyer confirmed. A submit of another amount is not the join they confirmed.
    const std::string buyToken = ctx.text("buyToken").value_or("");
    // A missing amount or issue time reads as 0 and fails, as an accepted order is at least 10000
    // fen. A token is good for 30 minutes, the last millisecond included.
    if (buyToken.empty() || buyToken != stateText(user->state, "rechargeBuyToken") ||
        stateInt(user->state, "rechargeBuyTokenFen", 0) != order.fen ||
        ctx.nowMs - stateInt(user->state, "rechargeBuyTokenIssued", 0) > kAddRateBuyTokenLifetimeMs)
        return Reply::fail(KQVErrorCodeRechargeRestart, "交易已失效，请重新加入");
    if (!consumeAddRatePayToken(ctx, *user, ctx.text("payToken").value_or(""),
                                ctx.integer("passwordType").value_or(0), kAddRateCardCheckType))
        return Reply::fail(KQVErrorCodeRechargeRestart, kAddRatePayExpired);
    // Cleared only once the pay token has passed, so a failed payment confirmation can be retried
    // with the same buy token, but before the post, so it cannot buy twice.
    ctx.store->updateUserState(user->userId, {{"rechargeBuyToken", nullptr}});
    return addRatePlaceOrder(ctx, *user, order, false, card->id);
}

// The card purchase confirmed by an SMS code instead of tokens; the stored order number plays the
// part of the buy token.
Reply addRateQuickSubmit(RequestContext& ctx) {
    auto user = addRateUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    AddRateOrder order;
    if (auto refused = addRateReadOrder(ctx, *user, order)) return *refused;
    std::optional<CardRecord> card;
    if (auto refused = addRateCheckCard(ctx, *user, order, card)) return *refused;
    const std::string orderNo = ctx.text("orderNo").value_or("");
    // The amount must equal the one kept with the SMS order, so a code asked for 1000.00 cannot
    // confirm a join of 2000.00.
    if (orderNo.empty() || orderNo != stateText(user->state, "rechargeSmsOrderNo") ||
        stateInt(user->state, "rechargeSmsOrderFen", 0) != order.fen)
        return Reply::fail(KQVErrorCodeRechargeRestart, "交易已失效，请重新加入");
    // The card's own phone comes first and the account's is the fallback; the code is checked
    // against this number, so it must be the one the code was sent to.
    const std::string phone = !card->phone.empty() ? card->phone : user->phone;
    if (!smsCodeAccepted(ctx, phone, kSmsPurposePreRecharge, ctx.text("smsCode").value_or("")))
        return Reply::fail(KQVErrorCodeBankSmsCodeWrong, kMessageSmsCodeWrong);
    // A wrong code returns above and keeps the order number for another try; an accepted one uses
    // it up before the purchase is posted.
    ctx.store->updateUserState(user->userId, {{"rechargeSmsOrderNo", nullptr}});
    return addRatePlaceOrder(ctx, *user, order, false, card->id);
}

Reply addRatePaymentInfo(RequestContext& ctx) {
    auto user = addRateUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto fen = fenFromText(ctx.text("rechargeAmount").value_or(""));
    // The same amount check as in the submits, so a bad amount is refused before the buyer picks a
    // pay way.
    if (auto refused = checkAddRateAmount(fen)) return *refused;
    if (!addRateFindPeriod(ctx.text("addRatePeriodId").value_or("")))
        return Reply::fail(KQVErrorCodeRechargeRestart, "请选择持有期限");
    const std::int64_t balance = ctx.ledger->holdingFen(user->userId, kAddRateDemand);
    // A balance equal to the amount is enough, matching addRateBalanceSubmit, which refuses only a
    // smaller one. When short, the way stays listed but unavailable, with the reason.
    const bool enough = balance >= *fen;
    nlohmann::json ways = nlohmann::json::array();
    ways.push_back({{"paymentMethod", 1},
                    {"paymentTitle", "活期宝余额##可用余额" + fenText(balance) + "元"},
                    {"paymentAvailable", enough ? 1 : 0},
                    {"paymentIconImageUrl", ""},
                    {"paymentDescription", enough ? "" : "可用余额不足"},
                    {"bankInfoStatus", 0}});
    const auto card = addRateBoundCard(ctx, user->userId);
    // 0 for a bound card, 3 when there is only one of status 1, 4 when there is neither.
    const std::int64_t cardStatus = card ? 0 : (addRateCardInReview(ctx, user->userId) ? 3 : 4);
    std::string cardTitle = "银行卡##请先绑定银行卡";
    if (card) {
        const auto& no = card->cardNo;
        // Shows the last four characters: a 16-character number is cut from position 12, and one
        // of four or fewer is shown whole, which keeps the start within the text.
        cardTitle = card->bankName + "(" + no.substr(no.size() > 4 ? no.size() - 4 : 0) +
                    ")##单笔限额" + fenText(kAddRateCardSingleFen) + "元";
    }
    ways.push_back({{"paymentMethod", 2},
                    {"paymentTitle", cardTitle},
                    {"paymentAvailable", card ? 1 : 0},
                    {"paymentIconImageUrl", card ? stateText(card->extra, "bankIcon") : ""},
                    {"paymentDescription", ""},
                    {"bankInfoStatus", cardStatus}});
    return Reply::ok({{"announcement", "加入" + fenText(*fen) + "元"}, {"paymentInfo", ways}});
}

// Records the wish to be reminded and moves no money. Repeating the call sets the same flag again;
// addRateInfo then reports buyStatus 3 instead of 2 until the sale opens.
Reply addRateOrder(RequestContext& ctx) {
    auto user = addRateUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (stateInt(user->state, "addRateSaleStatus", 1) == 1)
        return Reply::fail(KQVErrorCodeRechargeRestart, "本期加息计划已开售，请直接加入");
    ctx.store->updateUserState(user->userId, {{"addRateOrdered", 1}});
    return Reply::ok({}, kAddRateOrderDone);
}

// Collects the members into one patch and writes it at the end, so a refused coupon list changes
// nothing. Without a user there is nothing to seed, which counts as success.
bool seedAddRate(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    if (!ctx.userId) return true;
    nlohmann::json patch = nlohmann::json::object();
    if (auto it = members.find("addRateCoupons"); it != members.end()) {
        if (!it->is_array()) {
            if (error) *error = "addRateCoupons must be an array";
            return false;
        }
        patch["addRateCoupons"] = *it;
        // A new coupon list starts with none used; otherwise a coupon seeded again under an old id
        // would stay hidden.
        patch["addRateUsedCoupons"] = nlohmann::json::array();
    }
    if (auto it = members.find("addRateSaleStatus"); it != members.end())
        patch["addRateSaleStatus"] = *it;
    if (auto it = members.find("addRateComplianceLayer"); it != members.end())
        patch["addRateComplianceLayer"] = *it;
    if (!patch.empty()) ctx.store->updateUserState(*ctx.userId, patch);
    return true;
}

}  // namespace

// Built once on first use and never changed, which keeps the pointers from addRateFindPeriod
// valid. Rates are percent texts, and the id is what requests send and trades store.
const std::vector<AddRatePeriod>& addRatePeriods() {
    static const std::vector<AddRatePeriod> periods = {
        {"AR01", 1, "0.5", 0, "0.5"},
        {"AR03", 3, "1.0", 1, "1.5"},
        {"AR06", 6, "1.5", 0, "1.5"},
        {"AR12", 12, "2.0", 0, "2.0"},
    };
    return periods;
}

void registerAddRateRoutes(Router& router) {
    router.add({.path = "v2/regular/info", .auth = Auth::Required, .handler = addRateInfo});
    router.add({.method = "POST",
                .path = "v3/regular/agent/submit",
                .auth = Auth::Required,
                .handler = addRateAgentSubmit});
    // Registers an older-protocol route by path and numeric type with any method, and like the two
    // routes above it requires a signed-in user.
    auto old = [&router](const char* path, long type, Handler handler,
                         std::vector<std::string> rsaFields = {}) {
        router.add({.protocol = Protocol::Old,
                    .method = "ANY",
                    .path = path,
                    .auth = Auth::Required,
                    .connectionType = type,
                    .rsaFields = std::move(rsaFields),
                    .handler = std::move(handler)});
    };
    old("regular/paymentInfo", 441, addRatePaymentInfo);
    old("v2/regular/submit", 445, addRateBalanceSubmit);
    old("v2/regular/quick/submit", 443, addRateQuickSubmit, {"phoneNumber", "sign"});
    old("vII/loadOrderAddRate", 168, addRateOrder);
    // Lets the account seeding call fill in the coupons, the sale state and the compliance layer
    // that the handlers read from the user's state.
    router.addAccountSeeder(seedAddRate);
}

}  // namespace qvserver
