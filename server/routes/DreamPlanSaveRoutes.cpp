#include "server/routes/DreamPlanSaveRoutes.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

constexpr long kDreamSaveInConnectionType = 418;
constexpr std::int64_t kDreamSaveInCheckType = 7;
constexpr std::int64_t kDreamStopCheckType = 8;
constexpr std::int64_t kDreamHundredFen = 100 * 100;
// The app reloads the plan after this refusal (its figures are stale).
constexpr long kDreamSaveInStale = -4002;
// The app shows this refusal's message in a dialog.
constexpr long kDreamStopRefused = -30204;
constexpr const char kDreamSaveInKind[] = "dreamSaveIn";
constexpr const char kDreamStopKind[] = "dreamStop";
constexpr const char kDreamDemand[] = "demand";

// Money moves of one user's plans run one at a time, so two save-ins never both pass the
// remaining-amount check.
std::mutex& dreamSaveMutex() {
    static std::mutex mutex;
    return mutex;
}

Reply dreamSaveRefusal(long code, const std::string& message) { return Reply::fail(code, message); }

// Moves amount fen from one holding to another: one entry, refused when from is short.
Ledger::PostResult dreamMove(Ledger& ledger, const std::string& userId, const std::string& kind,
                             const std::string& from, const std::string& to, std::int64_t amount,
                             const std::string& planId) {
    return ledger.postMove(userId, kind, from, to, amount, {{"dreamPlanId", planId}});
}

Reply dreamSaveIn(RequestContext& ctx) {
    if (!ctx.store || !ctx.ledger || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string& userId = *ctx.userId;
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    // The token is used up by the attempt, whatever its outcome.
    if (!consumePayToken(*ctx.store, userId, ctx.text("payToken").value_or(""), ctx.nowMs,
                         kDreamSaveInCheckType))
        return dreamSaveRefusal(KQVErrorCodePayTokenRefused, "支付验证已失效，请重新输入支付密码");
    const auto asked = fenFromText(ctx.text("savedMoney").value_or(""));
    if (!asked || *asked < kDreamHundredFen || *asked % kDreamHundredFen != 0)
        return dreamSaveRefusal(KQVErrorCodeBadRequest, "攒入的金额需为100的整数倍哦~");

    std::lock_guard lock(dreamSaveMutex());
    auto plan = DreamPlanStore::plan(*ctx.store, userId, planId);
    if (!plan) return dreamSaveRefusal(KQVErrorCodeBadRequest, "梦想计划不存在");
    if (plan->status != 1) return dreamSaveRefusal(kDreamSaveInStale, "该梦想计划已结束，无法攒入");
    const std::string product = DreamPlanStore::productOf(plan->id);
    const std::int64_t saved = ctx.ledger->holdingFen(userId, product);
    const std::int64_t remaining = plan->goalFen - saved;
    if (remaining <= 0) return dreamSaveRefusal(kDreamSaveInStale, "梦想已达成，无需再攒");
    // Never more than the goal still needs.
    const std::int64_t amount = std::min(*asked, remaining);
    if (ctx.ledger->holdingFen(userId, kDreamDemand) < amount)
        return dreamSaveRefusal(kDreamSaveInStale, "余额不足，请先买入活期产品");
    switch (
        dreamMove(*ctx.ledger, userId, kDreamSaveInKind, kDreamDemand, product, amount, plan->id)) {
        case Ledger::PostResult::Posted:
            break;
        case Ledger::PostResult::InsufficientHolding:
            return dreamSaveRefusal(kDreamSaveInStale, "余额不足，请先买入活期产品");
        case Ledger::PostResult::Invalid:
            return dreamSaveRefusal(KQVErrorCodeServerBusy, kMessageServer);
    }
    const bool reached = saved + amount >= plan->goalFen;
    if (reached) {
        // Undone whole (the save-in too) when the money cannot go back.
        if (!dreamPlanFinish(*ctx.store, *ctx.ledger, userId, *plan, chinaDate(ctx.nowMs)))
            throw std::runtime_error("finished dream plan's money not returned");
        return Reply::ok(
            {{"dreamStatus", 2},
             {"savingSuccessDescription", "攒入成功！"},
             {"completionInfo",
              {{"title", "恭喜你，梦想达成！"},
               {"subTitle", "已为「" + plan->title + "」攒够" + fenText(plan->goalFen) + "元"},
               {"operationContent", "梦想资金已转入您的余额，可随时提现或买入其他产品"},
               {"showOperationStatus", 1}}}});
    }
    return Reply::ok(
        {{"dreamStatus", 1},
         {"savingSuccessDescription", "成功攒入" + fenText(amount) + "元，又向梦想迈进一步！"}});
}

// A card bound or one whose binding or change is under review.
bool dreamHoldsACard(Ledger& ledger, const std::string& userId) {
    for (const auto& card : ledger.cards(userId))
        if (card.status == 0 || card.status == 1) return true;
    return false;
}

// "yyyy-MM-dd HH:mm:ss" -> "MM-dd HH:mm:ss"; empty when the text has another form.
std::string dreamSignTime(const std::string& time) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (time.size() != 19 ||
        std::sscanf(time.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return {};
    return time.substr(5);
}

Reply dreamStop(RequestContext& ctx) {
    if (!ctx.store || !ctx.ledger || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string& userId = *ctx.userId;
    auto user = ctx.store->userById(userId);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    const auto type = ctx.integer("type").value_or(0);
    if (type == 2) {
        if (!consumePayToken(*ctx.store, userId, ctx.text("payToken").value_or(""), ctx.nowMs,
                             kDreamStopCheckType))
            return Reply::fail(KQVErrorCodePayTokenRefused, "支付验证已失效，请重新输入支付密码");
    } else if (type == 1) {
        // The signed stop is for users who have nothing to confirm with: anyone with a
        // payment password, a card or a card under review must confirm by password.
        if (stateInt(user->state, "paymentPasswordStatus", 0) == 1 ||
            stateInt(user->state, "isBindCard", 0) == 1 ||
            stateInt(user->state, "verifyStatus", 0) != 0 || dreamHoldsACard(*ctx.ledger, userId))
            return Reply::fail(kDreamStopRefused, "请先验证支付密码后再终止计划");
        const std::string signTime = dreamSignTime(ctx.text("time").value_or(""));
        if (signTime.empty() || ctx.text("sign").value_or("") !=
                                    platform::toHex(platform::md5(planId + signTime), true))
            return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    } else {
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    }

    std::lock_guard lock(dreamSaveMutex());
    auto plan = DreamPlanStore::plan(*ctx.store, userId, planId);
    if (!plan) return Reply::fail(KQVErrorCodeBadRequest, "梦想计划不存在");
    // A finished plan still holds its money: stopping it takes the money out, and the plan
    // stays finished. Stopped and expired plans hold nothing.
    if (plan->status != 1 && plan->status != 2)
        return Reply::fail(kDreamStopRefused, "该梦想计划已结束，无法终止");
    if (plan->dealingType == 1)
        return Reply::fail(kDreamStopRefused, "您有正在转入处理中的交易，暂时不能终止梦想计划");
    const std::string product = DreamPlanStore::productOf(plan->id);
    const std::int64_t saved = ctx.ledger->holdingFen(userId, product);
    if (plan->status == 2 && saved <= 0)
        return Reply::fail(kDreamStopRefused, "该梦想计划的资金已转入余额");
    if (saved > 0 && dreamMove(*ctx.ledger, userId, kDreamStopKind, product, kDreamDemand, saved,
                               plan->id) != Ledger::PostResult::Posted)
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    const std::string today = chinaDate(ctx.nowMs);
    if (plan->status == 1) {
        DreamPlanStore::update(*ctx.store, userId, plan->id, [&](DreamPlanRecord& record) {
            record.status = 3;
            record.stopDate = today;
        });
    }
    const bool finished = plan->status == 2;
    return Reply::ok({{"stopResultTitle", finished ? "梦想资金已转出" : "梦想计划已终止"},
                      {"stopResultSubTitle", "已攒金额已转入您的余额"},
                      {"stopDreamPlanDescription", "「" + plan->title + "」"},
                      {"dreamPlanStopTime", finished ? plan->stopDate : today},
                      {"dreamPlanCreateTime", plan->createDate},
                      {"savedMoney", fenText(saved)}});
}

}  // namespace

bool dreamPlanFinish(Store& store, Ledger& ledger, const std::string& userId,
                     const DreamPlanRecord& plan, const std::string& date) {
    const std::string product = DreamPlanStore::productOf(plan.id);
    const std::int64_t saved = ledger.holdingFen(userId, product);
    if (saved > 0 && dreamMove(ledger, userId, kDreamStopKind, product, kDreamDemand, saved,
                               plan.id) != Ledger::PostResult::Posted)
        return false;
    return DreamPlanStore::update(store, userId, plan.id, [&](DreamPlanRecord& record) {
        record.status = 2;
        record.stopDate = date;
    });
}

std::int64_t dreamPlanStoppedSavedFen(Ledger& ledger, const std::string& userId,
                                      const std::string& planId) {
    const std::string product = DreamPlanStore::productOf(planId);
    std::int64_t moved = 0;
    for (const auto& trade : ledger.trades(userId, {kDreamStopKind})) {
        if (trade.status == TradeStatus::Failed) continue;
        // One entry from the plan to the balance; older files kept a leg off the plan.
        if ((trade.counterProduct == product && trade.holdingDeltaFen > 0) ||
            (trade.product == product && trade.holdingDeltaFen < 0))
            moved += trade.amountFen;
    }
    return moved;
}

std::int64_t dreamPlanShownSavedFen(Ledger& ledger, const std::string& userId,
                                    const DreamPlanRecord& plan) {
    const std::int64_t held = DreamPlanStore::savedFen(ledger, userId, plan.id);
    return plan.status == 1 ? held : held + dreamPlanStoppedSavedFen(ledger, userId, plan.id);
}

void registerDreamPlanSaveRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/addDreamPlan",
                .auth = Auth::Required,
                .connectionType = kDreamSaveInConnectionType,
                .handler = dreamSaveIn});
    router.add({.method = "POST",
                .path = "v1/plan/dreamPlan/stop",
                .auth = Auth::Required,
                .handler = dreamStop});
}

}  // namespace qvserver
