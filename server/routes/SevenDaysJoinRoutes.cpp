/*
 * Serves the join page, the pay ways and the four submits of a seven-days join. Each request works
 * out its limits afresh in joinLimits, from the user's state, the day's joins in the ledger and
 * the shared sale book, so the page and the submit apply the same figures. A submit takes the join
 * mutex, reads the amount, passes joinChecks, then has its pay token or SMS code accepted, and
 * last of all postJoin writes one trade and marks the coupon used. Amounts are kept in fen inside
 * and turned into yuan for replies.
 */
#include "server/routes/SevenDaysJoinRoutes.h"

#include <algorithm>
#include <mutex>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/PurchaseRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SevenDaysRoutes.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

// These two strings are stored on the trade. The record routes find joins by the same kind and
// read the holding under the same product, so a change here has to be made there too.
constexpr char kJoinProduct[] = "sevenDays";
constexpr char kJoinKind[] = "sevenDaysJoin";
constexpr char kJoinDemandHolding[] = "demand";
constexpr std::int64_t kJoinYuanFen = 100;
// A pay token is presented with one of these check types, 18 for a balance join and 30 for a card
// join, so the submit has to pass the one that fits its pay way.
constexpr std::int64_t kJoinCheckTypeBalance = 18;
constexpr std::int64_t kJoinCheckTypeCard = 30;

// One join at a time per server process: the coupon and quota checks and the postings
// they guard stay together.
std::mutex& joinMutex() {
    // A function-local static is built once, on first use, even when several threads arrive
    // together.
    static std::mutex mutex;
    return mutex;
}

// A snapshot for one request, in fen. The zero defaults leave no quota, balance or card limit, so
// a field that is never filled in refuses a join and does not let it through.
struct SevenDaysJoinLimits {
    std::int64_t minFen = 0;
    std::int64_t baseFen = 0;
    std::int64_t quotaLeftFen = 0;
    std::int64_t balanceFen = 0;
    std::int64_t cardLimitFen = 0;
    int saleStatus = 1;  // the product page's: 1 on sale, 2 sold out, 3 not open yet
};

// Returns a copy of the first card with status 0, in the ledger's order. The card limit, the SMS
// phone and the card id on the trade all come through here, so they follow the same choice.
std::optional<CardRecord> joinCard(RequestContext& ctx, const std::string& userId) {
    for (auto& card : ctx.ledger->cards(userId))
        if (card.status == 0) return card;
    return std::nullopt;
}

// The quota only shrinks on its way through this function. With a user quota of 100000 yuan, 30000
// joined today and 50000 left in the sale, it goes from 10000000 fen to 7000000 and ends at
// 5000000.
SevenDaysJoinLimits joinLimits(RequestContext& ctx, const UserRecord& user,
                               const SevenDaysSaleBook& book) {
    const auto& s = user.state;
    SevenDaysJoinLimits limits;
    // State amounts are in yuan and a negative one counts as 0. The default 1000 becomes 100000
    // fen.
    limits.minFen =
        std::max<std::int64_t>(0, stateInt(s, "sevenDaysMinInvest", 1000)) * kJoinYuanFen;
    limits.baseFen =
        std::max<std::int64_t>(0, stateInt(s, "sevenDaysBaseAmount", 100)) * kJoinYuanFen;
    // Joins by balance and by card count alike from 00:00 China time, while failed ones give their
    // quota back.
    TradeFilter today;
    today.kinds = {kJoinKind};
    today.fromMs = chinaDayStartMs(ctx.nowMs);
    today.skipFailed = true;
    const std::int64_t joinedToday = ctx.ledger->totals(user.userId, today).amountFen;
    const std::int64_t quota = std::max<std::int64_t>(0, stateInt(s, "sevenDaysQuota", 100000));
    // The quota can be set below what the user has already joined today; the floor at 0 keeps the
    // remainder from going negative.
    limits.quotaLeftFen = std::max<std::int64_t>(0, quota * kJoinYuanFen - joinedToday);
    // This closes the sale for one user by the quota alone. The sale status still comes from the
    // book below, so such a user is told the quota is sold out, not that the sale has yet to open.
    if (stateInt(s, "sevenDaysSaleStatus", 1) == 2) limits.quotaLeftFen = 0;
    // Never more than the day's sale has left, and nothing while the page says it is closed.
    const auto sale = book.saleAt(ctx.nowMs, *ctx.ledger);
    limits.saleStatus = sale.saleStatus;
    limits.quotaLeftFen =
        std::min(limits.quotaLeftFen, std::max<std::int64_t>(0, sale.quotaFen - sale.soldFen));
    if (sale.saleStatus != 1) limits.quotaLeftFen = 0;
    limits.balanceFen = ctx.ledger->holdingFen(user.userId, kJoinDemandHolding);
    const bool card = joinCard(ctx, user.userId).has_value();
    // Without a usable card the limit is 0, which is what makes joinChecks refuse a card join,
    // since a valid amount is at least 100 fen.
    limits.cardLimitFen =
        card ? std::max<std::int64_t>(0, stateInt(s, "sevenDaysCardLimit", 50000)) * kJoinYuanFen
             : 0;
    return limits;
}

// Whole yuan, rounded down (the page's limits are whole yuan).
std::int64_t joinWholeYuan(std::int64_t fen) { return fen / kJoinYuanFen; }

// A missing or malformed list reads as no coupon used, and entries that are not strings are
// skipped.
std::vector<std::string> joinUsedCoupons(const UserRecord& user) {
    std::vector<std::string> used;
    if (auto it = user.state.find("sevenDaysCouponsUsed"); it != user.state.end() && it->is_array())
        for (const auto& id : *it)
            if (id.is_string()) used.push_back(id.get<std::string>());
    return used;
}

// The user's coupons not yet used, in the order they were given.
nlohmann::json joinOpenCoupons(const UserRecord& user) {
    nlohmann::json open = nlohmann::json::array();
    const auto used = joinUsedCoupons(user);
    auto it = user.state.find("sevenDaysCoupons");
    if (it == user.state.end() || !it->is_array()) return open;
    for (const auto& coupon : *it) {
        if (!coupon.is_object()) continue;
        const std::string id = stateText(coupon, "experienceGoldId");
        // An empty id is dropped because a submit uses the empty id to mean no coupon. Coupons
        // sharing an id are closed together once that id is used.
        if (id.empty() || std::find(used.begin(), used.end(), id) != used.end()) continue;
        open.push_back(coupon);
    }
    return open;
}

Reply joinPurchaseInfo(RequestContext& ctx, const SevenDaysSaleBook& book) {
    auto user = ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto& s = user->state;
    const auto limits = joinLimits(ctx, *user, book);
    // Sold out means that the smallest possible join no longer fits, not that nothing is left:
    // with a minimum of 1000 yuan and 800 left this is true. The floor of one yuan covers a
    // minimum of 0, where an empty quota would otherwise still count as open.
    const bool soldOut = limits.quotaLeftFen < std::max(limits.minFen, kJoinYuanFen);
    // What the sale really is: not open yet today (as the product page counts down to), or
    // the day's quota gone until the next opening.
    const auto sale = book.saleAt(ctx.nowMs, *ctx.ledger);
    const std::string opens = chinaTimeText(sale.nextSaleMs, "%H:%M");
    std::string tips = "今日额度剩余" + std::to_string(joinWholeYuan(limits.quotaLeftFen)) + "元";
    if (soldOut)
        tips = sale.saleStatus == 3 ? "今日" + opens + "开放加入"
                                    : "今日额度已售罄，明日" + opens + "开放加入";
    // A sale that is not open yet has its quota set to 0 by joinLimits, so it is sent as status 2
    // as well; the tips text is what tells the two apart.
    nlohmann::json data = {
        {"productSaleInfo", {{"productSaleStatus", soldOut ? 2 : 1}, {"productSaleTips", tips}}},
        {"minInvestAmount", joinWholeYuan(limits.minFen)},
        {"baseAmount", joinWholeYuan(limits.baseFen)},
        {"planBalance", joinWholeYuan(limits.quotaLeftFen)},
        {"amountToInvest", joinWholeYuan(limits.balanceFen)},
        {"singleLimitMoney", joinWholeYuan(limits.cardLimitFen)},
        {"bottomTips",
         "1. 加入后7天为一个周期，到期自动转入活期宝\n2. 每日额度有限，售完即止\n3. "
         "加入金额需为" +
             std::to_string(joinWholeYuan(limits.baseFen)) + "元的整数倍"},
        {"protocolInfo",
         {{"protocolContent", "7天计划服务协议"},
          {"protocolLinkUrl", ctx.origin + "/h5/agreement/sevenDays.html"}}},
        {"operationInfo", {{"showStatus", 0}, {"operationImageUrl", ""}, {"operationContent", ""}}},
        {"buttonImageUrl", stateText(s, "sevenDaysButtonImageUrl")},
        {"showMySevenDaysPlan", stateInt(s, "sevenDaysShowMyPlan", 1)},
        {"experienceGoldList", joinOpenCoupons(*user)},
    };
    // The object goes out as stored; anything else leaves the key out of the reply.
    if (auto it = s.find("sevenDaysComplianceLayer"); it != s.end() && it->is_object())
        data["complianceLayer"] = *it;
    return Reply::ok(std::move(data));
}

// Gives a positive whole-yuan amount in fen or nothing: 100000 fen passes, while 100050 leaves a
// remainder of 50 and is refused.
std::optional<std::int64_t> joinAmountFen(RequestContext& ctx) {
    const auto fen = fenFromText(ctx.text("amount").value_or(""));
    if (!fen || *fen <= 0 || *fen % kJoinYuanFen != 0) return std::nullopt;
    return fen;
}

// Compares the amount with the payer's money only. The minimum, the base multiple and the quota
// are left to the submit, and since no lock is held here, the submit works out the limits again.
Reply joinPaymentWays(RequestContext& ctx, const SevenDaysSaleBook& book) {
    auto user = ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    // An amount no join could take is refused, as the submit refuses it.
    const auto asked = joinAmountFen(ctx);
    if (!asked) return Reply::fail(kSevenDaysAmountRefused, "请输入正确的加入金额");
    const std::int64_t fen = *asked;
    const auto limits = joinLimits(ctx, *user, book);
    const auto card = joinCard(ctx, user->userId);
    const bool balanceCan = fen > 0 && limits.balanceFen >= fen;
    const bool cardCan = card && fen > 0 && limits.cardLimitFen >= fen;
    std::string cardTitle = "银行卡支付";
    // The length test comes first because size() - 4 would wrap round on a shorter number; such a
    // card keeps the general title.
    if (card && card->cardNo.size() >= 4)
        cardTitle = card->bankName + "(" + card->cardNo.substr(card->cardNo.size() - 4) + ")";
    return Reply::ok(
        {{"paymentInfo",
          nlohmann::json::array(
              {{{"paymentAvailable", balanceCan ? 1 : 0},
                {"paymentMethod", 1},
                {"showNewIcon", 0},
                {"paymentTitle", "活期宝余额##可用余额" + fenText(limits.balanceFen) + "元"},
                {"paymentDescription", balanceCan ? "" : "余额不足，请选择其他支付方式"},
                {"paymentIconImageUrl", ""},
                {"bankInfoStatus", 0}},
               {{"paymentAvailable", cardCan ? 1 : 0},
                {"paymentMethod", 2},
                {"showNewIcon", 0},
                {"paymentTitle", cardTitle + "##单笔限额" + fenText(limits.cardLimitFen) + "元"},
                {"paymentDescription",
                 !card ? "请先绑定银行卡" : (cardCan ? "" : "超出银行卡单笔限额")},
                {"paymentIconImageUrl", ""},
                {"bankInfoStatus", card ? 1 : 0}}})}});
}

// The amount and coupon rules every join passes; nullopt when the join may go on.
std::optional<Reply> joinChecks(RequestContext& ctx, const UserRecord& user,
                                const SevenDaysSaleBook& book,
                                const std::optional<std::int64_t>& fen, bool fromBalance,
                                const std::string& couponId) {
    // Callers hold joinMutex, so no other submit in this process can use up quota between this
    // reading and the posting. The order of the checks below decides which error a join with
    // several problems gets.
    const auto limits = joinLimits(ctx, user, book);
    // Not open yet is not sold out: the page says so and reads the sale again.
    if (limits.saleStatus == 3)
        return Reply::fail(KQVErrorCodeRechargeRestart, "7天计划尚未开售，请稍后加入");
    // Has to stay ahead of the checks below, which all dereference fen.
    if (!fen) return Reply::fail(kSevenDaysAmountRefused, "请输入正确的加入金额");
    // With a minimum of 0 this cannot fail, because joinAmountFen has already refused anything
    // under one yuan.
    if (*fen < std::max(limits.minFen, kJoinYuanFen))
        return Reply::fail(kSevenDaysAmountRefused,
                           "加入金额不能低于" + fenText(limits.minFen) + "元");
    // A base of 0 switches the multiple rule off and also must not reach the modulo. With a base
    // of 100 yuan, 1050 yuan is 105000 fen, leaves 5000 over 10000 and is refused.
    if (limits.baseFen > 0 && *fen % limits.baseFen != 0)
        return Reply::fail(kSevenDaysAmountRefused,
                           "加入金额需为" + fenText(limits.baseFen) + "元的整数倍");
    // Nobody can join with what is left, so this is sold out whatever the amount. The next check
    // is for an amount that is too large while a smaller one would still fit.
    if (limits.quotaLeftFen < std::max(limits.minFen, kJoinYuanFen))
        return Reply::fail(kSevenDaysSoldOut, "今日额度已售罄，请预约下期");
    if (*fen > limits.quotaLeftFen)
        return Reply::fail(kSevenDaysSoldOut,
                           "今日剩余可加入金额为" + fenText(limits.quotaLeftFen) + "元");
    if (fromBalance && *fen > limits.balanceFen)
        return Reply::fail(kSevenDaysBalanceLack, "活期宝余额不足，请选择其他支付方式");
    if (!fromBalance && *fen > limits.cardLimitFen)
        return Reply::fail(kSevenDaysCardLack,
                           "超出银行卡单笔限额" + fenText(limits.cardLimitFen) + "元");
    if (!couponId.empty()) {
        const auto coupons = joinOpenCoupons(user);
        const auto it = std::find_if(coupons.begin(), coupons.end(), [&](const auto& c) {
            return stateText(c, "experienceGoldId") == couponId;
        });
        // An id the user never had and one already used end alike here, since the list holds open
        // coupons only.
        if (it == coupons.end()) return Reply::fail(KQVErrorCodeBadRequest, "体验金已使用或已失效");
        const auto need = fenFromText(stateText(*it, "experienceGoldBuyAmount", "0"));
        // A coupon without a buy amount reads as "0" and so asks for no more than the ordinary
        // minimum.
        if (need && *fen < *need)
            return Reply::fail(kSevenDaysAmountRefused,
                               "使用该体验金需加入至少" + fenText(*need) + "元");
    }
    return std::nullopt;
}

// Earnings start the day after the join and the payout comes on the eighth day after it: a join on
// the 1st shows the 2nd and the 9th. The eight days have to agree with
// kRecordsSevenDaysPayoutDays, by which the payout is really made.
nlohmann::json joinResultRows(std::int64_t fen, std::int64_t nowMs) {
    return resultStepRows("加入成功", fenText(fen) + "元已加入7天计划", "开始计算收益",
                          chinaDate(nowMs + kDayMs), "到期自动转入活期宝",
                          chinaDate(nowMs + 8 * kDayMs));
}

// Moves the money and uses up the coupon; the join's order number, or a failure. One join is
// one entry: from the balance (or from outside, paid by card) into the plan.
Reply postJoin(RequestContext& ctx, const UserRecord& user, std::int64_t fen, bool fromBalance,
               const std::string& couponId) {
    // The coupon's trial money and its days: its earnings are paid at the term's end.
    ExperienceGold gold;
    // Without a coupon the loop runs over an empty array and gold keeps its defaults.
    for (const auto& coupon : couponId.empty() ? nlohmann::json::array() : joinOpenCoupons(user))
        if (stateText(coupon, "experienceGoldId") == couponId) gold = experienceGoldOf(coupon);
    const auto card = fromBalance ? std::nullopt : joinCard(ctx, user.userId);
    TradeRecord join;
    join.userId = user.userId;
    join.kind = kJoinKind;
    join.product = kJoinProduct;
    // An empty counter product means the money comes from outside, so no other holding is lowered.
    join.counterProduct = fromBalance ? kJoinDemandHolding : "";
    join.amountFen = fen;
    join.holdingDeltaFen = fen;
    // Card id 0 stands for no card, as on every balance join.
    join.cardId = card ? card->id : 0;
    join.extra = {{"payWay", fromBalance ? "balance" : "card"},
                  {"experienceGoldId", couponId},
                  {"descriptionList", joinResultRows(fen, ctx.nowMs)}};
    // The coupon's terms are copied onto the trade because the payout run reads them from there
    // when the term ends; later changes to the user's coupons do not reach a join already made.
    if (gold.fen > 0) {
        join.extra["experienceGoldFen"] = gold.fen;
        join.extra["experienceGoldDays"] = gold.days;
    }
    const auto result = ctx.ledger->post(join);
    // The ledger can still find the balance short after joinChecks passed, and the answer is then
    // the same as that check gives.
    if (result == Ledger::PostResult::InsufficientHolding)
        return Reply::fail(kSevenDaysBalanceLack, "活期宝余额不足，请选择其他支付方式");
    if (result != Ledger::PostResult::Posted)
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    // Comes after the posting, so a join the ledger refuses leaves the coupon open. The earlier
    // ids are carried along because the list is written whole.
    if (!couponId.empty()) {
        auto used = joinUsedCoupons(user);
        used.push_back(couponId);
        ctx.store->updateUserState(user.userId, {{"sevenDaysCouponsUsed", used}});
    }
    return Reply::ok({{"businessId", join.orderNo}});
}

// The answer of a card join in the form the page and the SMS pages read.
Reply joinCardAnswer(Reply posted) {
    // A failed posting keeps its own error code, so the page can tell a short limit or a busy
    // server from a card the bank refused.
    if (posted.error != 0) return posted;
    return Reply::ok({{"tradeStatus", 1},
                      {"businessId", posted.data.value("businessId", std::string())},
                      {"failedInfo", nlohmann::json::object()}});
}

// The reply itself is a success with trade status 4: the request was handled and the payment
// failed. No trade has been posted and no coupon used by then.
Reply joinCardRefused(const std::string& message) {
    return Reply::ok({{"tradeStatus", 4}, {"failedDesc", message}});
}

// A join paid from the balance or by card, confirmed by the pay token of its check type.
Reply joinPaidSubmit(RequestContext& ctx, const SevenDaysSaleBook& book, bool fromBalance) {
    auto user = ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    // Held until the function returns, so that the checks and the posting they allow are one step
    // for other submits.
    std::lock_guard lock(joinMutex());
    const auto fen = joinAmountFen(ctx);
    const std::string couponId = ctx.text("experienceGoldId").value_or("");
    // Runs before the pay token is touched, so a refused amount or coupon does not cost the user
    // the token. It also guarantees that fen has a value from here on.
    if (auto failed = joinChecks(ctx, *user, book, fen, fromBalance, couponId)) return *failed;
    if (!consumePayToken(*ctx.store, user->userId, ctx.text("payToken").value_or(""), ctx.nowMs,
                         fromBalance ? kJoinCheckTypeBalance : kJoinCheckTypeCard))
        return Reply::fail(KQVErrorCodePayTokenRefused, "支付验证已失效，请重新输入支付密码");
    if (fromBalance) return postJoin(ctx, *user, *fen, true, couponId);
    // A refusal set for the user is looked at only after the token has been accepted and before
    // anything is posted.
    if (auto refuse = stateText(user->state, "sevenDaysCardRefuse"); !refuse.empty())
        return joinCardRefused(refuse);
    return joinCardAnswer(postJoin(ctx, *user, *fen, false, couponId));
}

// The code is checked against the phone of the bound card, or the user's own when there is no card
// or it has no phone.
std::string joinSmsPhone(RequestContext& ctx, const UserRecord& user) {
    const auto card = joinCard(ctx, user.userId);
    return card && !card->phone.empty() ? card->phone : user.phone;
}

// A card join confirmed by an SMS code of the given purpose.
Reply joinSmsSubmit(RequestContext& ctx, const SevenDaysSaleBook& book, long purpose) {
    auto user = ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    std::lock_guard lock(joinMutex());
    // The bank SMS page prints the amount with "%f" ("1000.000000"): the same amount as
    // "1000.00". Only whole yuan pass.
    if (auto printed = fenFromPrintedAmount(ctx.text("amount").value_or("")))
        ctx.params["amount"] = fenText(*printed);
    // Reads the amount after the rewrite above, so a printed "1000.000000" is judged as "1000.00".
    const auto fen = joinAmountFen(ctx);
    const std::string couponId = ctx.text("experienceGoldId").value_or("");
    // Always checked as a card join, against the card limit and not the balance, and before the
    // SMS code is tried.
    if (auto failed = joinChecks(ctx, *user, book, fen, false, couponId)) return *failed;
    // The bank SMS page keeps itself open for another try on -6002; the first-purchase
    // layer does so on -20105.
    if (!smsCodeAccepted(ctx, joinSmsPhone(ctx, *user), purpose, ctx.text("smsCode").value_or("")))
        return Reply::fail(purpose == kSmsPurposeQuickPay ? KQVErrorCodeBankSmsCodeWrong
                                                          : KQVErrorCodeRechargeSmsCodeWrong,
                           kMessageSmsCodeWrong);
    if (auto refuse = stateText(user->state, "sevenDaysCardRefuse"); !refuse.empty())
        return joinCardRefused(refuse);
    return joinCardAnswer(postJoin(ctx, *user, *fen, false, couponId));
}

}  // namespace

// Each handler holds its own shared pointer to the one book, which keeps the book alive as long as
// the routes and lets all of them see the same sale.
void registerSevenDaysJoinRoutes(Router& router) {
    // The product page's sale book (its routes are registered first), or one of this file's
    // own when they are not.
    auto book = sevenDaysSaleBook(router);
    if (!book) book = std::make_shared<SevenDaysSaleBook>();
    router.add({.path = "v3/sevenDaysPlan/purchase/info",
                .auth = Auth::Required,
                .handler = [book](RequestContext& ctx) { return joinPurchaseInfo(ctx, *book); }});
    router.add({.path = "v1/plan/sevenDay/payment",
                .auth = Auth::Required,
                .handler = [book](RequestContext& ctx) { return joinPaymentWays(ctx, *book); }});
    // The helper holds the router by reference, which is fine because it is used only within this
    // call; the handlers that outlive it capture the book alone.
    auto post = [&router](const char* path, Handler handler) {
        router.add({.method = "POST", .path = path, .auth = Auth::Required, .handler = handler});
    };
    post("v3/sevenDaysPlan/purchase/submit",
         [book](RequestContext& ctx) { return joinPaidSubmit(ctx, *book, true); });
    post("v1/plan/sevenDay/agent/submit",
         [book](RequestContext& ctx) { return joinPaidSubmit(ctx, *book, false); });
    // The two SMS routes differ only in purpose, which selects the code to accept and the error
    // sent when it is wrong.
    post("v1/plan/sevenDay/quick/submit",
         [book](RequestContext& ctx) { return joinSmsSubmit(ctx, *book, kSmsPurposeQuickPay); });
    post("v1/plan/sevenDay/sms/submit",
         [book](RequestContext& ctx) { return joinSmsSubmit(ctx, *book, kSmsPurposeFirstBuy); });
}

}  // namespace qvserver
