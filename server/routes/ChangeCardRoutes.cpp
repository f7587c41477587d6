/*
 * Works out whether and how an account can change its bound card. Holdings and trades are added up
 * into one set of amounts, and both account endpoints and the exported asset check build on that
 * same sum, so they agree on what counts as money. Whether a change is already under review is
 * read separately from the marks on the user's cards. Everything is computed anew from the ledger
 * for each call; only the account seeder writes, posting a withdrawal in progress.
 */
#include "server/routes/ChangeCardRoutes.h"

#include <nlohmann/json.hpp>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/ChangeCardLedger.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

constexpr char kChangeCardDemand[] = "demand";
constexpr char kChangeCardWithdrawKind[] = "withdraw";
constexpr char kChangeCardAddRateKind[] = "addRate";
constexpr char kChangeCardAddRateProduct[] = "addRate";
constexpr std::int64_t kChangeCardCardInReview = 1;
// Must equal the "bindStatus" that putCardChangeInReview writes on the old card; the constant
// below likewise matches the "isNewCard" of the new one.
constexpr std::int64_t kChangeCardOldCardInChange = 3;
constexpr std::int64_t kChangeCardChangeNewCard = 2;

// What the account holds, in fen, as a replacement sees it.
struct ChangeCardAssets {
    std::int64_t current = 0;      // the current product, transferable now
    std::int64_t addRate = 0;      // running add-rate investments
    std::int64_t plans = 0;        // every other plan's holding
    std::int64_t withdrawing = 0;  // withdrawals still being processed
    std::int64_t rollingOut = 0;   // add-rate investments paid out today

    bool any() const { return current + addRate + plans + withdrawing + rollingOut > 0; }
    // The add-rate plan can be left and its money transferred out; other plans and money on
    // its way cannot be moved now.
    bool allTransferable() const { return plans + withdrawing + rollingOut == 0; }
};

// Current and other plans come from the holdings, add-rate investments and withdrawals from the
// trades. The add-rate holding is skipped in the first loop because the second counts the same
// money.
ChangeCardAssets changeCardAssetsOf(Ledger& ledger, const std::string& userId, std::int64_t nowMs) {
    ChangeCardAssets a;
    for (const auto& [product, fen] : ledger.holdings(userId)) {
        if (fen <= 0) continue;
        if (product == kChangeCardDemand)
            a.current += fen;
        else if (product !=
                 kChangeCardAddRateProduct)  // the add-rate plan is counted by its trades
            a.plans += fen;
    }
    // End dates are compared with this as text, which orders them correctly only while both are
    // written year first with padded months and days.
    const std::string today = chinaDate(nowMs);
    for (const auto& trade :
         ledger.trades(userId, {kChangeCardWithdrawKind, kChangeCardAddRateKind})) {
        if (trade.status == TradeStatus::Failed) continue;
        if (trade.kind == kChangeCardWithdrawKind) {
            // Only withdrawals still in process count as money on its way; finished ones have left
            // the account.
            if (trade.status == TradeStatus::Processing) a.withdrawing += trade.amountFen;
            continue;
        }
        // No end date or one after today means still running, today means being paid out, and an
        // earlier date adds nothing. An investment of 10000 fen ending tomorrow counts in addRate,
        // and tomorrow it moves to rollingOut.
        const std::string end = stateText(trade.extra, "endDate");
        if (end.empty() || end > today)
            a.addRate += trade.amountFen;
        else if (end == today)
            a.rollingOut += trade.amountFen;
    }
    return a;
}

// An earlier replacement still waiting for its review.
bool changeInReview(Ledger& ledger, const std::string& userId) {
    for (const auto& card : ledger.cards(userId)) {
        if (stateInt(card.extra, "bindStatus", 0) == kChangeCardOldCardInChange) return true;
        // The mark defaults to 1 when it is absent, so a card under review without it does not
        // pass for a replacement.
        if (card.status == kChangeCardCardInReview &&
            stateInt(card.extra, "isNewCard", 1) == kChangeCardChangeNewCard)
            return true;
    }
    return false;
}

Reply accountBalance(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const ChangeCardAssets a = changeCardAssetsOf(*ctx.ledger, user->userId, ctx.nowMs);
    // A text set in the user's state wins; the review message only fills in when there is none.
    std::string tips = stateText(user->state, "notChangeCardTips");
    if (tips.empty() && changeInReview(*ctx.ledger, user->userId))
        tips = kChangeCardMessageChangeInReview;
    // The two flags are independent. With 500 fen in the current product the reply has 1 and 1,
    // with 500 fen being withdrawn 1 and 0, and an empty account has 0 and 1.
    return Reply::ok({{"assetsStatus", a.any() ? 1 : 0},
                      {"assetsWithdrawStatus", a.allTransferable() ? 1 : 0},
                      {"securityLevel", stateInt(user->state, "changeCardSecurityLevel", 0)},
                      {"notChangeCardTips", tips}});
}

Reply assetsDetail(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const ChangeCardAssets a = changeCardAssetsOf(*ctx.ledger, user->userId, ctx.nowMs);
    std::int64_t operation = 1;
    std::string description = a.addRate > 0 ? "请先退出加息计划" : "可以更换银行卡";
    // The order decides: money that can be moved out now comes before money already on its way.
    // With 300 fen current and 200 fen withdrawing the operation is 2, and it becomes 3 once the
    // 300 are withdrawn too.
    if (a.current > 0) {
        operation = 2;
        description = "请先将可转出资产全部转出";
    } else if (a.withdrawing > 0 || a.rollingOut > 0) {
        operation = 3;
        description = "资金转出处理中";
    }
    // "fixedAsset" is empty text when there is no running add-rate investment, while the other
    // three amounts are always written out, zero included.
    return Reply::ok({{"accountAsset",
                       {{"fixedAsset", a.addRate > 0 ? fenText(a.addRate) : ""},
                        {"currentAsset", fenText(a.current)},
                        {"withDrawDealing", fenText(a.withdrawing)},
                        {"fixedRollOutDealing", fenText(a.rollingOut)}}},
                      {"operation", operation},
                      {"operationDesc", description},
                      {"addRateSwitch", a.addRate > 0 ? 2 : 1}});
}

// Posts a withdrawal in progress for a seeded account. A missing member is no error and returns
// true, so seeding goes on for accounts that do not use it.
bool seedWithdrawing(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto it = members.find("changeCardWithdrawingFen");
    if (it == members.end()) return true;
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    // The JSON type must be an integer: 5.0 and "5" are refused like 0 and negative numbers.
    if (!it->is_number_integer() || it->get<std::int64_t>() <= 0)
        return fail("changeCardWithdrawingFen must be a positive whole number of fen");
    if (!ctx.ledger || !ctx.userId) return fail("no user");
    TradeRecord trade;
    trade.userId = *ctx.userId;
    trade.kind = kChangeCardWithdrawKind;
    trade.product = kChangeCardDemand;
    trade.amountFen = it->get<std::int64_t>();
    // Negative, because the amount leaves the demand holding as the withdrawal is posted; the
    // holding must cover it, or the post is refused.
    trade.holdingDeltaFen = -trade.amountFen;
    trade.status = TradeStatus::Processing;
    // Without a bound card the trade is posted all the same, with its card id left at the default.
    if (auto card = boundCardId(*ctx.ledger, *ctx.userId)) trade.cardId = *card;
    if (ctx.ledger->post(trade) != Ledger::PostResult::Posted)
        return fail("the withdrawal in progress needs that much in demandFen");
    return true;
}

}  // namespace

bool accountHoldsAssets(Ledger& ledger, const std::string& userId, std::int64_t nowMs) {
    return changeCardAssetsOf(ledger, userId, nowMs).any();
}

bool cardChangeInReview(Ledger& ledger, const std::string& userId) {
    return changeInReview(ledger, userId);
}

// Both conditions must hold: money in the account requires the replacement's own steps, and a
// change under review must be settled first.
bool cardReplaceableByBinding(Ledger& ledger, const std::string& userId, std::int64_t nowMs) {
    return !accountHoldsAssets(ledger, userId, nowMs) && !cardChangeInReview(ledger, userId);
}

void registerChangeCardRoutes(Router& router) {
    router.add({.path = "v1/bankCard/change/account/balance",
                .auth = Auth::Required,
                .handler = accountBalance});
    router.add(
        {.path = "v1/account/assetsDetail", .auth = Auth::Required, .handler = assetsDetail});
    router.addAccountSeeder(seedWithdrawing);
}

}  // namespace qvserver
