/*
 * Keeps one monthly card-to-balance transfer plan per user: request handlers read and change the
 * plan, and a due runner carries out the month's transfer. The plan is a JSON object in the user's
 * stored state, while the money moves as ledger trades, so answers combine the two. Handlers that
 * change a plan check the session, spend the pay token, then take one shared mutex and read the
 * user again before editing, since the first copy may be stale. A calendar month has status 0
 * idle, 1 turned in, 2 failed, 3 waiting or 4 made up: the runner takes 0 or 3 to 1 or 2, and the
 * make-up takes 2 to 4.
 */
#include "server/routes/SalaryPlanRoutes.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/CardFunds.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/ProductRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

constexpr long kSalaryModifyConnectionType = 423;
constexpr std::int64_t kSalaryAddCheckType = 9;
constexpr std::int64_t kSalaryModifyCheckType = 10;
constexpr std::int64_t kSalaryStopCheckType = 11;
constexpr std::int64_t kSalarySupplementCheckType = 17;
// Amounts are counted in fen, 100 to the yuan: 100 * 100 is 10000 fen, or 100.00 yuan.
// salarySetting and the refusal messages repeat this minimum and the card limit below as literal
// text, so change them together.
constexpr std::int64_t kSalaryMinimumFen = 100 * 100;
constexpr std::int64_t kSalaryCardLimitFen = 50000 * 100;
// Names both the member of the user's state and the member the seeder reads from an account file.
constexpr const char kSalaryStateKey[] = "salaryPlan";
constexpr const char kSalaryPlanId[] = "salary-1";
// This kind and the make-up kind are stored in the trades and used to filter totals and records.
// Changing the text would drop trades already posted out of both.
constexpr const char kSalaryTransferKind[] = "salaryPlanIn";
constexpr const char kSalarySupplementKind[] = "salaryPlanSupplement";
constexpr const char kSalaryReleaseKind[] = "salaryPlanOut";
constexpr const char kSalaryPlanMissing[] = "您还没有加入工资计划";
constexpr const char kSalaryTokenRefused[] = "支付验证已失效，请重新输入支付密码";
constexpr long kSalaryRecordPage = 20;

// The static is created on first use, which C++ makes thread-safe. It is one lock for all users
// and is not recursive, so code that already holds it, such as a handler with a live SalaryChange,
// must not take it again.
std::mutex& salaryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands back a copy, so an edit lasts only once it is written with updateUserState. A missing or
// non-object entry becomes an empty object, because json's value() throws on anything but an
// object.
nlohmann::json salaryState(const UserRecord& user) {
    auto it = user.state.find(kSalaryStateKey);
    return it != user.state.end() && it->is_object() ? *it : nlohmann::json::object();
}

// A missing status reads as 0, so a user without a plan and one whose plan was stopped (status 2)
// are both not running.
bool salaryRunning(const nlohmann::json& plan) { return plan.value("status", 0) == 1; }

// The plan's card: 1 none bound, 2 usable, 4 under review.
struct SalaryCard {
    int status = 1;
    // Stays 0 when no usable ledger card was found, even if the status says 2.
    std::int64_t id = 0;
    std::string name;
};

// Works from the weakest source to the strongest: the ledger's cards, then the older isBindCard
// flag if those gave nothing, then a status stored in the plan itself.
SalaryCard salaryCard(RequestContext& ctx, const UserRecord& user) {
    SalaryCard card;
    const auto plan = salaryState(user);
    for (const auto& c : ctx.ledger->cards(user.userId)) {
        // The first card with status 0 settles the question and ends the loop, overriding a card
        // under review seen before it.
        if (c.status == 0) {
            card.status = 2;
            card.id = c.id;
            // Shows the last four characters: "12345678" gives "5678". A number of four characters
            // or fewer is shown whole, which also keeps the substr start from wrapping below zero.
            const std::string tail =
                c.cardNo.size() > 4 ? c.cardNo.substr(c.cardNo.size() - 4) : c.cardNo;
            card.name = c.bankName + "(尾号" + tail + ")";
            break;
        }
        // No break here, since a usable card may still follow.
        if (c.status == 1) card.status = 4;
    }
    // A card bound before the ledger kept cards.
    if (card.status == 1 && stateInt(user.state, "isBindCard", 0) == 1) {
        // No ledger card stands behind this one, so its id stays 0. The transfer code draws on a
        // card only when the ledger returns a record for the id.
        card.status = 2;
        card.name = "银行卡";
    }
    // Applied last so that it beats both lookups above; the id and name found there are kept. The
    // seeder is what writes this member, and a plan built by salaryAdd does not have it.
    if (plan.contains("bankCardStatus")) card.status = plan.value("bankCardStatus", card.status);
    return card;
}

std::string salaryPage(const RequestContext& ctx) { return ctx.origin + "/h5/about.html"; }

std::string salaryDayText(std::int64_t day) { return "每月" + std::to_string(day) + "日"; }

// A month's calendar text and colour group.
const char* salaryMonthStatusText(int status) {
    switch (status) {
        case 1:
            return "已转入";
        case 2:
            return "转入失败";
        case 3:
            return "待转入";
        case 4:
            return "补转成功";
        default:
            // Status 0, an idle month, has no text on the calendar.
            return "";
    }
}

// Posts one month's transfer: a succeeded one lands on the balance, the user's to withdraw
// or spend as the plan's page says; a failed one is recorded without moving anything.
// Returns the order number.
std::string salaryPostTransfer(Ledger& ledger, const std::string& userId, const char* kind,
                               std::int64_t amountFen, bool succeeded, std::int64_t cardId,
                               const nlohmann::json& extra) {
    TradeRecord trade;
    trade.userId = userId;
    trade.kind = kind;
    trade.product = "demand";
    trade.amountFen = amountFen;
    // A failed trade keeps its amountFen for the records list but has a zero delta, so totals over
    // amountFen must skip failed trades.
    trade.holdingDeltaFen = succeeded ? amountFen : 0;
    trade.status = succeeded ? TradeStatus::Succeeded : TradeStatus::Failed;
    trade.cardId = cardId;
    trade.extra = extra;
    // The empty string is the only sign of a refused post; the handler and the runner test for it
    // before they mark the month.
    if (ledger.post(trade) != Ledger::PostResult::Posted) return {};
    return trade.orderNo;
}

// The id joins a calendar row to its trade, and is stored in both, so its form must not change.
// The month is not padded: 2026 and 3 give "ti2026-3".
std::string salaryTurnInId(std::int64_t year, std::int64_t month) {
    return "ti" + std::to_string(year) + "-" + std::to_string(month);
}

// The twelve months of a year, the month of the next transfer waiting ("待转入").
nlohmann::json salaryMonthsOfYear(std::int64_t year, std::int64_t pendingMonth) {
    // A pendingMonth of 0 matches no month and leaves the whole year idle. The rows carry no
    // amountFen, so readers fall back on the plan's current amount until the month is settled and
    // gets its own.
    nlohmann::json months = nlohmann::json::array();
    for (std::int64_t m = 1; m <= 12; ++m)
        months.push_back({{"year", year},
                          {"month", m},
                          {"status", m == pendingMonth ? 3 : 0},
                          {"turnInId", salaryTurnInId(year, m)}});
    return months;
}

struct SalaryMonth {
    std::int64_t year = 0;
    std::int64_t month = 0;
};

// The month of the first transfer after the day holding nowMs: this month when its day is
// still to come, else the next.
SalaryMonth salaryFirstMonth(std::int64_t nowMs, std::int64_t day) {
    // Year, month and day come from the same instant in China time, the clock the runner uses too.
    SalaryMonth first{std::stoll(chinaTimeText(nowMs, "%Y")),
                      std::stoll(chinaTimeText(nowMs, "%m"))};
    // The month is advanced only when the day has been reached. With day 15, 10 March gives March
    // and 15 March gives April, as the runner does not transfer on the day of joining. On 20
    // December the month becomes 13 and turns into January of the next year.
    if (std::stoll(chinaTimeText(nowMs, "%d")) >= day && ++first.month > 12) {
        first.month = 1;
        ++first.year;
    }
    return first;
}

// Tries the token as a pay token of the given check type first, then, where smsAllowed, as the SMS
// token kept in the user's state. A passing SMS token is spent here, so call this once per
// request.
bool salaryTokenPasses(RequestContext& ctx, const UserRecord& user, std::int64_t checkType,
                       bool smsAllowed) {
    const std::string token = ctx.text("payToken").value_or("");
    // Refused before any comparison, so that a request without a token cannot match an empty
    // stored one.
    if (token.empty()) return false;
    if (consumePayToken(*ctx.store, user.userId, token, ctx.nowMs, checkType)) return true;
    // The SMS token must also be recent: its age may be at most kPayTokenLifetimeMs.
    if (smsAllowed && token == stateText(user.state, "rechargeSmsPayToken") &&
        ctx.nowMs - stateInt(user.state, "rechargeSmsPayTokenIssued", 0) <= kPayTokenLifetimeMs) {
        // Cleared as soon as it matches, so it is used up even when a later check refuses the
        // request.
        ctx.store->updateUserState(user.userId, {{"rechargeSmsPayToken", nullptr}});
        return true;
    }
    return false;
}

// The amount and day of an add or a change; a refusal message when they do not hold.
std::optional<std::string> salaryCheckTerms(const std::string& amountText, std::int64_t day,
                                            std::int64_t* amountFen) {
    // Text that fenFromText cannot read gets the same answer as an amount below the minimum. Both
    // ends are allowed: 10000 and 5000000 fen pass. The output is written only when all the checks
    // hold.
    const auto fen = fenFromText(amountText);
    if (!fen || *fen < kSalaryMinimumFen) return "最少须设置100.00元哦~";
    if (*fen > kSalaryCardLimitFen) return "您的银行卡单笔限额为50,000.00元哦~";
    // Even the shortest February has a 28th. The runner acts only when today's day equals the
    // plan's, so a later day would miss some months.
    if (day < 1 || day > 28) return "请选择每月1日至28日之间的转入日期";
    *amountFen = *fen;
    return std::nullopt;
}

// Folds a missing store, ledger, session user or user record into one empty result. Callers test
// it first and then use ctx.store and ctx.ledger without further checks.
std::optional<UserRecord> salaryUser(RequestContext& ctx) {
    if (!ctx.store || !ctx.ledger || !ctx.userId) return std::nullopt;
    return ctx.store->userById(*ctx.userId);
}

// The opening of an add and a change: the session, the pay token, the amount and the day;
// then the user as stored, read again under the plan lock (held while this lives).
struct SalaryChange {
    // Stops at the first failed check and leaves the reason in refusal, so a caller must look at
    // refusal before it uses any other field. The token is checked before the terms, so a request
    // with a bad amount or day still uses it up.
    SalaryChange(RequestContext& ctx, std::int64_t checkType, bool smsAllowed) {
        auto user = salaryUser(ctx);
        if (!user) {
            refusal = Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
            return;
        }
        if (!salaryTokenPasses(ctx, *user, checkType, smsAllowed)) {
            refusal = Reply::fail(KQVErrorCodePayTokenRefused, kSalaryTokenRefused);
            return;
        }
        // The whole text is the day: "15abc" is no day.
        day = ctx.integer("turnInDate").value_or(0);
        if (auto text = salaryCheckTerms(ctx.text("turnInSalary").value_or(""), day, &amountFen)) {
            refusal = Reply::fail(KQVErrorCodeBadRequest, *text);
            return;
        }
        // Taken only after the request itself has passed, so refused requests never wait for it.
        // The user is then read again, because another request may have changed the plan since the
        // first read.
        lock = std::unique_lock(salaryMutex());
        fresh = ctx.store->userById(user->userId);
        if (!fresh) refusal = Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    }

    std::int64_t amountFen = 0;
    std::int64_t day = 0;
    // Kept as a member so that the mutex stays held until the handler returns, which covers its
    // updateUserState. On the refusals before the lock is taken it owns nothing.
    std::unique_lock<std::mutex> lock;
    // The copy that plan edits must start from; it has a value whenever refusal is empty.
    std::optional<UserRecord> fresh;
    std::optional<Reply> refusal;
};

// The id of the user's newest entry: a plan joined now owns what comes after it.
std::int64_t salaryNewestTradeId(Ledger& ledger, const std::string& userId) {
    const auto newest = ledger.tradePage(userId, TradeFilter{}, 1);
    // With no entries yet the mark is 0.
    return newest.empty() ? 0 : newest.front().id;
}

// Only reads, so it does not take the plan lock. It needs no running plan, as it serves the set-up
// page for users who have yet to join.
Reply salarySetting(RequestContext& ctx) {
    auto user = salaryUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto card = salaryCard(ctx, *user);
    return Reply::ok(
        {{"salaryPlanIntroduceUrl", salaryPage(ctx)},
         {"backgroundImageUrl", ctx.origin + "/home/img/salaryBanner.png"},
         {"backgroundImageLinkUrl", ""},
         // Salary money lands on the balance and earns what the balance earns.
         {"historicalPaymentRate", demandYieldText()},
         {"inputLimitAmount", "100"},
         {"bottomSettingDescription", "每月自动从银行卡转入，随时可修改或终止"},
         {"bottomModifyDescription", "修改将从下一次转入开始生效"},
         {"dealTime", "15:00"},
         {"bankCardInfo",
          {{"bankCardStatus", card.status},
           {"bankNameNumber", card.name},
           {"bankIconImageUrl", ""},
           {"singleLimitAmount", "50000"},
           {"singleLimitAmountDesc", "50,000.00"},
           {"bankCardTips", "工资计划每月从您绑定的银行卡转入，单笔金额不超过银行卡限额。"}}},
         {"salaryPlanServiceInfo",
          {{"salaryPlanServiceName", "《工资计划服务协议》"},
           {"salaryPlanServiceUrl", ctx.origin + "/h5/agreement.html"},
           {"jdPayServiceName", ""},
           {"jdPayServiceUrl", ""}}},
         {"restrictionInfo", nlohmann::json::object()}});
}

// Joins the user to a new plan. No money moves here: the first transfer is left to the runner.
Reply salaryAdd(RequestContext& ctx) {
    SalaryChange change(ctx, kSalaryAddCheckType, true);
    if (change.refusal) return *change.refusal;
    const auto& fresh = change.fresh;
    const std::int64_t amountFen = change.amountFen;
    const std::int64_t day = change.day;
    if (auto refused = buyRefusedMessage(*fresh))
        return Reply::fail(KQVErrorCodeBadRequest, *refused);
    // Only a running plan blocks the add; a stopped one passes and is replaced.
    if (salaryRunning(salaryState(*fresh)))
        return Reply::fail(KQVErrorCodeBadRequest, "您已加入工资计划");
    // A card under review (4) is refused just like no card (1).
    if (salaryCard(ctx, *fresh).status != 2)
        return Reply::fail(KQVErrorCodeBadRequest, "请先绑定可用的银行卡");
    const std::string detailId = "sp" + randomHex(6);
    // Joining on 20 December 2026 with day 15 gives January 2027, so the calendar opens on the
    // twelve months of 2027 with January waiting.
    const auto first = salaryFirstMonth(ctx.nowMs, day);
    // Built from nothing rather than from a stopped plan, so old months and times are not carried
    // in. The sinceTradeId mark makes the new plan's total start after the entries the user
    // already has.
    nlohmann::json plan = {{"status", 1},
                           {"planId", ctx.text("planId").value_or(kSalaryPlanId)},
                           {"planDetailId", detailId},
                           {"amountFen", amountFen},
                           {"day", day},
                           {"createdMs", ctx.nowMs},
                           {"sinceTradeId", salaryNewestTradeId(*ctx.ledger, fresh->userId)},
                           {"months", salaryMonthsOfYear(first.year, first.month)}};
    ctx.store->updateUserState(fresh->userId, {{kSalaryStateKey, plan}});
    return Reply::ok({{"addSuccessTips", "您已成功加入工资计划##每月" + std::to_string(day) +
                                             "日自动转入" + fenText(amountFen) + "元"},
                      {"planDetailId", detailId}});
}

// Unlike the add, a change does not accept the SMS token.
Reply salaryModify(RequestContext& ctx) {
    SalaryChange change(ctx, kSalaryModifyCheckType, false);
    if (change.refusal) return *change.refusal;
    const auto& fresh = change.fresh;
    const std::int64_t amountFen = change.amountFen;
    const std::int64_t day = change.day;
    auto plan = salaryState(*fresh);
    if (!salaryRunning(plan)) return Reply::fail(KQVErrorCodeBadRequest, kSalaryPlanMissing);
    // Only the amount and day change; the months stay. Settled months hold their own amountFen and
    // keep it, while waiting ones show the new amount. A month already settled is not run again
    // when the new day is still ahead, because the runner goes by the row's status.
    plan["amountFen"] = amountFen;
    plan["day"] = day;
    // The mere presence of this member turns on the change notice in salaryDetail.
    plan["modifiedMs"] = ctx.nowMs;
    ctx.store->updateUserState(fresh->userId, {{kSalaryStateKey, plan}});
    return Reply::ok({{"modifySuccessTips", "修改将从下一次转入开始生效"}});
}

// What this plan's transfers and make-ups brought in (onto the balance, or into the plan's own
// holding in files from before transfers landed on the balance). One plan runs at a time, so
// its own movements are the user's entries after the newest one when it was joined (in older
// files, those from the day it was joined).
std::int64_t salaryTurnedInFen(Ledger& ledger, const std::string& userId,
                               const nlohmann::json& plan) {
    TradeFilter filter;
    filter.kinds = {kSalaryTransferKind, kSalarySupplementKind};
    // Failed trades carry their full amount, so without this they would count as money received.
    filter.skipFailed = true;
    // The type of the default decides what value() returns: 0LL keeps a 64-bit id whole, where a
    // plain 0 would squeeze it into an int.
    if (plan.contains("sinceTradeId"))
        filter.afterId = plan.value("sinceTradeId", 0LL);
    else
        filter.fromMs = plan.value("createdMs", filter.fromMs);
    return ledger.totals(userId, filter).amountFen;
}

// "已转入的…元仍在您的账户余额中" with what of the plan's money the balance can still hold: a
// withdrawal or a purchase since may have taken it.
std::string salaryKeptText(Ledger& ledger, const std::string& userId, const nlohmann::json& plan) {
    // The smaller of what the plan brought in and what the balance holds, with a negative balance
    // taken as 0. With 300000 fen turned in, a balance of 120000 names 120000 and a balance of
    // 500000 names 300000.
    const std::int64_t kept =
        std::min(salaryTurnedInFen(ledger, userId, plan),
                 std::max<std::int64_t>(0, ledger.holdingFen(userId, "demand")));
    return "已转入的" + fenText(kept) + "元仍在您的账户余额中";
}

// Money an older file still keeps in the plan's own holding goes to the balance, one entry;
// false when the ledger refused the move.
bool salaryReleaseHolding(Ledger& ledger, const std::string& userId) {
    // An empty holding counts as success without a post, so calling this again after a move does
    // nothing.
    const std::int64_t held = ledger.holdingFen(userId, kSalaryPlanProduct);
    return held <= 0 || ledger.postMove(userId, kSalaryReleaseKind, kSalaryPlanProduct, "demand",
                                        held) == Ledger::PostResult::Posted;
}

// Turns the stored months into the calendar grouped by year. The two outputs are only ever raised,
// never reset, so the caller must start them at false and 0.
nlohmann::json salaryCalendar(const nlohmann::json& plan, bool* hasFailed, int* kept) {
    // The map puts the years in ascending order; within a year the months keep their stored order.
    std::map<std::int64_t, nlohmann::json> years;
    for (const auto& m : plan.value("months", nlohmann::json::array())) {
        const std::int64_t year = m.value("year", 0);
        const int status = m.value("status", 0);
        if (status == 2) *hasFailed = true;
        // A made-up month counts toward the months kept, just like one turned in on its day.
        if (status == 1 || status == 4) ++*kept;
        // A settled month shows the amount it was run with, the others the plan's current amount.
        const std::int64_t fen = m.value("amountFen", plan.value("amountFen", 0LL));
        // The date text is not padded: year 2026, month 3 and day 15 give "2026-3-15".
        nlohmann::json month = {
            {"month", std::to_string(m.value("month", 0)) + "月"},
            {"turnInId", m.value("turnInId", std::string())},
            {"status", status},
            {"turnInMonthDate", std::to_string(year) + "-" + std::to_string(m.value("month", 0)) +
                                    "-" + std::to_string(plan.value("day", 1))},
            {"turnInDescription", m.value("reason", std::string())},
            {"statusDescription", salaryMonthStatusText(status)},
            {"turnInMoney", fenText(fen)}};
        years[year].push_back(month);
    }
    nlohmann::json list = nlohmann::json::array();
    for (auto& [year, months] : years)
        list.push_back({{"year", std::to_string(year) + "年"}, {"monthDataList", months}});
    return list;
}

// Reads without the plan lock and changes nothing. It answers only for a running plan; a stopped
// one is reported like no plan at all.
Reply salaryDetail(RequestContext& ctx) {
    auto user = salaryUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto plan = salaryState(*user);
    if (!salaryRunning(plan)) return Reply::fail(KQVErrorCodeBadRequest, kSalaryPlanMissing);
    bool hasFailed = false;
    int kept = 0;
    // Has to run before the reply is built, since it fills hasFailed and kept.
    auto calendar = salaryCalendar(plan, &hasFailed, &kept);
    const auto card = salaryCard(ctx, *user);
    // Stays true for the rest of this plan once it has been changed, as nothing here removes the
    // member.
    const bool modified = plan.contains("modifiedMs");
    return Reply::ok(
        {{"hasFailedMonth", hasFailed ? 1 : 0},
         {"turnInTotalMoney", fenText(salaryTurnedInFen(*ctx.ledger, user->userId, plan))},
         {"persistMonths", std::to_string(kept) + "个月"},
         {"useGetExplain", "工资计划转入的资金可随时提现或买入其他产品。"},
         {"useGetTitle", "如何使用"},
         {"useGetText", "使用"},
         {"useGetStatus", 1},
         {"bottomOfficialDocuments", "资金由银行存管，安全有保障"},
         {"stopSalaryPlanDescription",
          "终止后将不再每月自动转入##" + salaryKeptText(*ctx.ledger, user->userId, plan)},
         {"turnInDate", salaryDayText(plan.value("day", 1))},
         {"turnInTime", plan.value("day", 1)},
         {"salaryPlanIntroduceUrl", salaryPage(ctx)},
         {"restrictionDescription", ""},
         {"turnInMoneys", fenText(plan.value("amountFen", 0LL))},
         {"calenderDataList", calendar},
         {"bankCardInfo",
          {{"bankCardIconImageUrl", ""},
           {"bankNameNumber", card.name},
           {"bankCardStatus", card.status}}},
         {"updatePlanBankMessege", "您的银行卡暂不可用，请先处理后再修改计划"},
         {"nextMonthStartShowType", modified ? 1 : 0},
         {"modifyStatus", 1},
         {"notModifyDescription", "本月转入处理中，暂时不能修改"},
         {"nextMonthStart", modified ? "您的修改将从下一次转入开始生效" : ""},
         {"nextMonthStartTips",
          {{"turnInMoney", fenText(plan.value("amountFen", 0LL)) + "元"},
           {"turnInDate", salaryDayText(plan.value("day", 1))},
           {"modifyDate", "下一次转入"},
           {"modifyTips", "本月的转入已按原计划处理，修改后的金额和日期从下一次转入开始执行。"}}}});
}

Reply salaryStop(RequestContext& ctx) {
    auto user = salaryUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (!salaryTokenPasses(ctx, *user, kSalaryStopCheckType, false))
        return Reply::fail(KQVErrorCodePayTokenRefused, kSalaryTokenRefused);
    // The token is already spent at this point, so two stop requests are serialised here and the
    // second finds the plan no longer running.
    std::lock_guard lock(salaryMutex());
    auto fresh = ctx.store->userById(user->userId);
    if (!fresh) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto plan = salaryState(*fresh);
    if (!salaryRunning(plan)) return Reply::fail(KQVErrorCodeBadRequest, kSalaryPlanMissing);
    // Done before the plan is marked stopped: if the ledger refuses, the plan is still running and
    // the user can stop it again with a new token.
    if (!salaryReleaseHolding(*ctx.ledger, fresh->userId))
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    // This is the plan's own status, where 2 means stopped, not a month's, where 2 means failed.
    // The months and sinceTradeId stay in place, and salaryKeptText below still needs the latter.
    plan["status"] = 2;
    plan["stoppedMs"] = ctx.nowMs;
    ctx.store->updateUserState(fresh->userId, {{kSalaryStateKey, plan}});
    return Reply::ok({{"stopTitle", "工资计划已终止"},
                      {"stopSubTitle", "终止时间：" + chinaTimeText(ctx.nowMs, "%Y-%m-%d")},
                      {"stopDescription", salaryKeptText(*ctx.ledger, fresh->userId, plan)},
                      {"stopBottomTips", "您可以随时重新加入工资计划"}});
}

// Settles one failed month at the user's request: find the row by its id, draw on the card, post
// the trade, then mark the row and store the plan.
Reply salarySupplement(RequestContext& ctx) {
    auto user = salaryUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (!salaryTokenPasses(ctx, *user, kSalarySupplementCheckType, false))
        return Reply::fail(KQVErrorCodePayTokenRefused, kSalaryTokenRefused);
    const std::string turnInId = ctx.text("turnInId").value_or("");
    std::lock_guard lock(salaryMutex());
    auto fresh = ctx.store->userById(user->userId);
    if (!fresh) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto plan = salaryState(*fresh);
    if (!salaryRunning(plan)) return Reply::fail(KQVErrorCodeBadRequest, kSalaryPlanMissing);
    // A reference into plan, so marking a row below changes the object that is written back. If
    // the member is missing it becomes null, which loops zero times and ends in the not-found
    // answer.
    auto& months = plan["months"];
    for (auto& m : months) {
        if (m.value("turnInId", std::string()) != turnInId) continue;
        // Only a failed month is made up, and only once.
        if (m.value("status", 0) != 2) return Reply::fail(KQVErrorCodeBadRequest, "该月无需补转");
        const auto card = salaryCard(ctx, *fresh);
        if (card.status != 2) return Reply::fail(KQVErrorCodeBadRequest, "请先绑定可用的银行卡");
        // The amount the month failed with, not the plan's present one: a month that failed at
        // 200000 fen is made up with 200000 even after the plan was changed to 300000.
        const std::int64_t fen = m.value("amountFen", plan.value("amountFen", 0LL));
        // The make-up draws on the card as the month's transfer would have.
        if (auto record = ctx.ledger->card(card.id);
            record && !drawFromCard(*ctx.ledger, *record, fen))
            return Reply::fail(KQVErrorCodeBadRequest,
                               std::string(kCardBalanceShort) + "，请充值后再补转");
        // Posted as succeeded under the make-up kind, which the records list uses to choose its
        // title. The turnInId in extra ties the trade to its month.
        const std::string order =
            salaryPostTransfer(*ctx.ledger, fresh->userId, kSalarySupplementKind, fen, true,
                               card.id, {{"turnInId", turnInId}});
        if (order.empty()) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
        // Status 4 is what makes a second request for the same month fail the check above.
        m["status"] = 4;
        m["orderNo"] = order;
        ctx.store->updateUserState(fresh->userId, {{kSalaryStateKey, plan}});
        Reply reply = Reply::ok(nlohmann::json::object());
        reply.message = "补转成功，" + fenText(fen) + "元已转入";
        return reply;
    }
    return Reply::fail(KQVErrorCodeBadRequest, "该月转入记录不存在");
}

Reply salaryRecords(RequestContext& ctx) {
    auto user = salaryUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::int64_t type = ctx.integer("dataType").value_or(0);
    const std::string start = ctx.text("startIndex").value_or("");
    std::int64_t count = ctx.integer("count").value_or(kSalaryRecordPage);
    // A count of 0 becomes 1 and 500 becomes 100. The lower bound also matters for the cast to
    // size_t below, where a negative number would turn into a huge page.
    count = std::clamp<std::int64_t>(count, 1, 100);
    nlohmann::json list = nlohmann::json::array();
    // The page is picked in the query: the cursor (the last shown record's order) becomes its
    // id and the tab a status, so a page costs its own size however long the history.
    TradeFilter filter;
    filter.kinds = {kSalaryTransferKind, kSalarySupplementKind};
    // Type 1 lists successes and type 2 the rest; another value sets no status filter.
    if (type == 1) filter.statuses = {TradeStatus::Succeeded};
    if (type == 2) filter.statuses = {TradeStatus::Processing, TradeStatus::Failed};
    if (!start.empty()) {
        // The order number comes from the client and is looked up without the user, so ownership
        // and kind are checked before its id is used as the cursor.
        auto last = ctx.ledger->trade(start);
        const bool ours =
            last && last->userId == user->userId &&
            (last->kind == kSalaryTransferKind || last->kind == kSalarySupplementKind);
        // An order that is not one of the user's records has nothing after it.
        if (!ours) return Reply::ok({{"salaryPlanRecordList", list}});
        // Pages run from newer to older, so the next one holds entries with ids below the last one
        // shown.
        filter.beforeId = last->id;
    }
    for (const auto& trade :
         ctx.ledger->tradePage(user->userId, filter, static_cast<std::size_t>(count))) {
        const bool ok = trade.status == TradeStatus::Succeeded;
        const bool supplement = trade.kind == kSalarySupplementKind;
        // The client sends this value back as startIndex to get the next page.
        list.push_back({{"indexId", trade.orderNo},
                        {"recordId", trade.orderNo},
                        {"planRecordId", trade.extra.value("turnInId", std::string())},
                        {"title", supplement ? "工资计划补转" : "工资计划转入"},
                        {"date", chinaTimeText(trade.createdMs, "%Y-%m-%d %H:%M")},
                        {"amount", fenText(trade.amountFen) + "元"},
                        {"statusDescription", ok ? "转入成功" : "转入失败"},
                        {"tradeStatus", ok ? 1 : 3},
                        {"tradeType", 3},
                        {"pageTitle", "交易详情"}});
    }
    return Reply::ok({{"salaryPlanRecordList", list}});
}

// The month's transfer, on the plan's day of each month after the one it was set up in: from
// the plan's card into the plan, or a failed month (no usable card, or the card's balance
// short) that the user may make up. Runs once a month: a month already turned in, failed or
// made up is left as it is. The next month then waits ("待转入").
void runSalaryTransfer(RequestContext& ctx) {
    // Comes before the test for a running plan, so an old holding is emptied even for a user whose
    // plan is not running. The store, ledger and user id are used unchecked here, so the runner
    // must be called with all three set.
    if (!salaryReleaseHolding(*ctx.ledger, *ctx.userId))
        throw DueWorkLeft("salary holding not released");
    // A first look without the lock, so users with no running plan leave before a transaction is
    // opened.
    auto user = ctx.store->userById(*ctx.userId);
    if (!user || !salaryRunning(salaryState(*user))) return;
    const std::int64_t year = std::stoll(chinaTimeText(ctx.nowMs, "%Y"));
    const std::int64_t month = std::stoll(chinaTimeText(ctx.nowMs, "%m"));
    const std::int64_t dayOfMonth = std::stoll(chinaTimeText(ctx.nowMs, "%d"));
    // Declared before the lock, so on leaving the lock is released first; the commit at the end
    // still happens with the lock held. The early returns and throws below leave without
    // committing.
    Database::Transaction tx(ctx.store->database());
    std::lock_guard lock(salaryMutex());
    // Read again under the lock, so the day and amount used are those of the latest change.
    auto plan = salaryState(*ctx.store->userById(user->userId));
    // The day must match exactly; a missing day reads as 0 and matches none. Comparing dates
    // rather than times keeps a plan joined on the 15th with day 15 from running that same day,
    // which agrees with salaryFirstMonth.
    if (dayOfMonth != plan.value("day", 0LL) ||
        chinaDate(ctx.nowMs) <= chinaDate(plan.value("createdMs", 0LL)))
        return;
    const std::string turnInId = salaryTurnInId(year, month);
    auto& months = plan["months"];
    // Indexing a missing member creates a null, which is turned into an array here so that rows
    // can be appended.
    if (!months.is_array()) months = nlohmann::json::array();
    // Points into the array, and appending may move its elements. The pointer is therefore looked
    // up again after the year is added, and last used before the next year's rows are appended.
    nlohmann::json* row = nullptr;
    for (auto& m : months)
        if (m.value("turnInId", std::string()) == turnInId) row = &m;
    // Only an idle (0) or waiting (3) month goes on. This is what makes repeated passes on the
    // same day harmless: the first one leaves 1 or 2 behind.
    if (row && row->value("status", 0) != 0 && row->value("status", 0) != 3) return;
    const std::int64_t fen = plan.value("amountFen", 0LL);
    const auto card = salaryCard(ctx, *user);
    // An empty reason means success; the text is also what the calendar shows for a failed month.
    // The card is drawn on only when it is usable and the ledger has a record for it.
    std::string reason;
    if (card.status != 2) {
        reason = "银行卡不可用，转入失败";
    } else if (auto record = ctx.ledger->card(card.id);
               record && !drawFromCard(*ctx.ledger, *record, fen)) {
        reason = std::string(kCardBalanceShort) + "，转入失败";
    }
    const bool succeeded = reason.empty();
    // A failed month is posted too, with no money moved, so that it appears in the records and has
    // an order number.
    const std::string order = salaryPostTransfer(*ctx.ledger, user->userId, kSalaryTransferKind,
                                                 fen, succeeded, card.id, {{"turnInId", turnInId}});
    // Refused by the ledger: the month stays due, to run on the scheduler's next pass.
    if (order.empty()) throw DueWorkLeft("salary transfer not recorded");
    // The calendar has no row for this month yet, so the year is added with all months idle and
    // the new row is found by its id.
    if (!row) {
        for (const auto& m : salaryMonthsOfYear(year, 0)) months.push_back(m);
        for (auto& m : months)
            if (m.value("turnInId", std::string()) == turnInId) row = &m;
    }
    *row = {{"year", year},     {"month", month},       {"status", succeeded ? 1 : 2},
            {"reason", reason}, {"turnInId", turnInId}, {"amountFen", fen},
            {"orderNo", order}};
    // The next month waits; a new year brings its twelve months.
    const std::int64_t nextYear = month == 12 ? year + 1 : year;
    // December 2026 leads to year 2027 and month 1, with the id "ti2027-1".
    const std::int64_t nextMonth = month == 12 ? 1 : month + 1;
    const std::string nextId = salaryTurnInId(nextYear, nextMonth);
    bool hasNext = false;
    for (auto& m : months) {
        if (m.value("turnInId", std::string()) != nextId) continue;
        hasNext = true;
        // Only an idle month starts waiting; one that already has an outcome keeps it.
        if (m.value("status", 0) == 0) m["status"] = 3;
    }
    if (!hasNext)
        for (const auto& m : salaryMonthsOfYear(nextYear, nextMonth)) months.push_back(m);
    // The commit is tried only if the plan was stored. Throwing otherwise reports the work as
    // still due, as with a refused post.
    if (!ctx.store->updateUserState(user->userId, {{kSalaryStateKey, plan}}) || !tx.commit())
        throw DueWorkLeft("salary transfer not committed");
}

// Builds a running plan from an account file, with its past months and their trades. A file
// without the member is a success that changes nothing; on failure the reason goes to error, which
// may be null.
bool seedSalaryPlan(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto it = members.find(kSalaryStateKey);
    if (it == members.end()) return true;
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!it->is_object() || !ctx.store || !ctx.ledger || !ctx.userId)
        return fail("salaryPlan must be an object");
    const auto amount = fenFromText(it->value("amount", std::string("1000.00")));
    const std::int64_t day = it->value("day", 15);
    // The day follows the same range as a user's request, but the amount need only be above zero:
    // the minimum and the card limit are not applied.
    if (!amount || *amount <= 0 || day < 1 || day > 28)
        return fail("salaryPlan needs an amount and a day from 1 to 28");
    // Stays 0 when the account has no usable card; the seeded trades are then posted with that id.
    std::int64_t cardId = 0;
    for (const auto& c : ctx.ledger->cards(*ctx.userId))
        if (c.status == 0) cardId = c.id;
    // Must be read before the loop posts anything. The seeded transfers then come after the mark
    // and count in the plan's total.
    const std::int64_t sinceTradeId = salaryNewestTradeId(*ctx.ledger, *ctx.userId);
    nlohmann::json months = nlohmann::json::array();
    for (const auto& m : it->value("months", nlohmann::json::array())) {
        if (!m.is_object()) return fail("each salary month must be an object");
        const std::int64_t year = m.value("year", 0);
        const std::int64_t month = m.value("month", 0);
        const int status = m.value("status", 0);
        if (month < 1 || month > 12) return fail("a salary month needs a month from 1 to 12");
        nlohmann::json row = {{"year", year},
                              {"month", month},
                              {"status", status},
                              {"reason", m.value("reason", std::string())},
                              {"turnInId", salaryTurnInId(year, month)},
                              {"amountFen", *amount}};
        // Statuses 1 and 4 post a succeeded trade and 2 a failed one, all under the transfer kind.
        // Idle and waiting months have no trade and so no order number.
        if (status == 1 || status == 2 || status == 4)
            row["orderNo"] =
                salaryPostTransfer(*ctx.ledger, *ctx.userId, kSalaryTransferKind, *amount,
                                   status != 2, cardId, {{"turnInId", row["turnInId"]}});
        months.push_back(row);
    }
    // The planDetailId is the one the entry page's link carries, so the two must stay the same.
    nlohmann::json plan = {{"status", 1},
                           {"planId", kSalaryPlanId},
                           {"planDetailId", "sp1"},
                           {"amountFen", *amount},
                           {"day", day},
                           {"createdMs", ctx.nowMs},
                           {"sinceTradeId", sinceTradeId},
                           {"months", months}};
    // Stored only when the file gives it, because its presence overrides the card status worked
    // out in salaryCard.
    if (it->contains("bankCardStatus")) plan["bankCardStatus"] = it->value("bankCardStatus", 2);
    return ctx.store->updateUserState(*ctx.userId, {{kSalaryStateKey, plan}}) ||
           fail("no such user");
}

// The links carry their parameters as JSON with the quotes written as %22. The ids in them are
// fixed text and must match kSalaryPlanId and the seeder's planDetailId.
std::string salaryPlanEntryPage() {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>工资计划</title></head>"
           "<body><h1>工资计划</h1><p>稳健理财，安心之选。</p><ul>"
           "<li><a href=\"qvapp::salaryPlan::{%22planId%22:%22salary-1%22}\">加入工资计划</a></li>"
           "<li><a href=\"qvapp::salaryPlanDetail::{%22planId%22:%22salary-1%22,"
           "%22planDetailId%22:%22sp1%22}\">我的工资计划</a></li>"
           "</ul></body></html>";
}

}  // namespace

// The only way into the code above: handlers are bound to their paths here, next to the page, the
// seeder and the monthly runner. All of the request routes require a session.
void registerSalaryPlanRoutes(Router& router) {
    router.add(
        {.path = "v1/plan/salaryPlan/setting", .auth = Auth::Required, .handler = salarySetting});
    router.add({.method = "POST",
                .path = "v1/plan/salaryPlan/add",
                .auth = Auth::Required,
                .handler = salaryAdd});
    // The one route on the older protocol, which is why it alone gives a connection type.
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/salaryPlan/v3/modifySalaryPlan",
                .auth = Auth::Required,
                .connectionType = kSalaryModifyConnectionType,
                .handler = salaryModify});
    router.add(
        {.path = "v1/plan/salaryPlan/detail", .auth = Auth::Required, .handler = salaryDetail});
    router.add({.method = "POST",
                .path = "v1/plan/salaryPlan/stop",
                .auth = Auth::Required,
                .handler = salaryStop});
    router.add({.method = "POST",
                .path = "v1/plan/salaryPlan/supplement",
                .auth = Auth::Required,
                .handler = salarySupplement});
    router.add(
        {.path = "v1/plan/salaryPlan/records", .auth = Auth::Required, .handler = salaryRecords});
    router.addContent(kSalaryPlanPagePath, {"text/html; charset=utf-8", salaryPlanEntryPage()});
    router.addAccountSeeder(seedSalaryPlan);
    // Transfers are started by this runner alone; no request handler runs a month's transfer.
    router.addDueRunner("salaryTransfers", runSalaryTransfer);
}

}  // namespace qvserver
