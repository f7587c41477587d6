#include "server/routes/DreamTurnInRoutes.h"

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/CardFunds.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/DreamPlanSaveRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

constexpr const char kTurnInTableKey[] = "dreamTurnInTable";
constexpr const char kTurnInSeedMember[] = "dreamTurnIn";
constexpr std::int64_t kTurnInAddCheckType = 22;
constexpr std::int64_t kTurnInModifyCheckType = 23;
constexpr std::int64_t kTurnInStopCheckType = 24;
// The app shows these refusals of a change or a stop in a dialog.
constexpr long kTurnInModifyRefused = -30202;
constexpr long kTurnInStopRefused = -30203;
constexpr std::int64_t kTurnInMonthlyFromDays = 90;
constexpr const char kTurnInPayTokenMessage[] = "支付验证已失效，请重新输入支付密码";
constexpr const char kTurnInRunKind[] = "dreamTurnIn";

std::mutex& turnInTableMutex() {
    static std::mutex mutex;
    return mutex;
}

// ---- Days: counted from 1970-01-01 (a Thursday) in China time.

std::int64_t turnInDaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct TurnInCivil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

TurnInCivil turnInCivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

std::string turnInDateText(std::int64_t days) {
    const auto c = turnInCivilFromDays(days);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(c.year),
                  c.month, c.day);
    return buffer;
}

std::optional<std::int64_t> turnInDaysOf(const std::string& text) {
    int y = 0, m = 0, d = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 ||
        m > 12 || d < 1 || d > 31)
        return std::nullopt;
    return turnInDaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

std::int64_t turnInToday(std::int64_t nowMs) {
    const std::int64_t local = nowMs + kChinaOffsetMs;
    return (local >= 0 ? local : local - kDayMs + 1) / kDayMs;
}

// 1 Monday ... 7 Sunday.
std::int64_t turnInWeekday(std::int64_t days) {
    const std::int64_t w = ((days % 7) + 7 + 3) % 7;  // 1970-01-01: Thursday, weekday 4
    return w + 1;
}

bool turnInFalls(const DreamTurnInRecord& t, std::int64_t days) {
    if (t.periodsType == 1) return turnInWeekday(days) == t.date;
    return static_cast<std::int64_t>(turnInCivilFromDays(days).day) == t.date;
}

// The turn-in days after today up to and including the last day, however far it is: the
// amount per period is what the goal's own date needs. Steps from one turn-in to the next.
std::vector<std::int64_t> turnInDaysUntil(const DreamTurnInRecord& t, std::int64_t today,
                                          std::int64_t last) {
    std::vector<std::int64_t> days;
    // Each turn-in lies within 31 days of the one before (of today, for the first).
    auto nextFrom = [&](std::int64_t from) -> std::optional<std::int64_t> {
        for (std::int64_t d = from; d <= last && d <= from + 31; ++d)
            if (turnInFalls(t, d)) return d;
        return std::nullopt;
    };
    for (auto d = nextFrom(today + 1); d; d = nextFrom(*d + (t.periodsType == 1 ? 7 : 28)))
        days.push_back(*d);
    return days;
}

bool turnInDayValid(std::int64_t periodsType, std::int64_t date) {
    if (periodsType == 1) return date >= 1 && date <= 7;
    if (periodsType == 2) return date >= 1 && date <= 28;
    return false;
}

std::string turnInDayLabel(const DreamTurnInRecord& t) {
    static const char* const names[] = {"一", "二", "三", "四", "五", "六", "日"};
    if (t.periodsType == 1 && t.date >= 1 && t.date <= 7)
        return std::string("每周") + names[t.date - 1];
    return "每月" + std::to_string(t.date) + "日";
}

// ---- The table

nlohmann::json turnInTable(Store& store, const std::string& userId) {
    auto user = store.userById(userId);
    if (!user) return nlohmann::json::object();
    auto it = user->state.find(kTurnInTableKey);
    if (it == user->state.end() || !it->is_object()) return nlohmann::json::object();
    return *it;
}

DreamTurnInRecord turnInFromJson(const nlohmann::json& j) {
    DreamTurnInRecord t;
    t.periodsType = stateInt(j, "periodsType", 2);
    t.date = stateInt(j, "date", 1);
    t.payType = stateInt(j, "payType", 1);
    t.createDate = stateText(j, "createDate");
    t.amountFen = stateInt(j, "amountFen", 0);
    if (auto runs = j.find("runs"); runs != j.end() && runs->is_array()) t.runs = *runs;
    return t;
}

nlohmann::json turnInToJson(const DreamTurnInRecord& t) {
    return {{"periodsType", t.periodsType}, {"date", t.date},           {"payType", t.payType},
            {"createDate", t.createDate},   {"amountFen", t.amountFen}, {"runs", t.runs}};
}

void turnInPut(Store& store, const std::string& userId, const std::string& planId,
               const std::optional<DreamTurnInRecord>& t) {
    auto table = turnInTable(store, userId);
    if (t)
        table[planId] = turnInToJson(*t);
    else
        table.erase(planId);
    store.updateUserState(userId, {{kTurnInTableKey, table}});
    DreamPlanStore::update(store, userId, planId,
                           [&t](DreamPlanRecord& plan) { plan.autoTurnInType = t ? 1 : 0; });
}

// ---- What the replies say

std::int64_t turnInPeriodsFor(const DreamPlanRecord& plan, std::int64_t today) {
    const auto goal = turnInDaysOf(plan.goalDate);
    return goal && *goal - today >= kTurnInMonthlyFromDays ? 2 : 1;
}

struct TurnInPlanFigures {
    std::int64_t amountFen = 0;
    std::string realizedDate;
};

// The amount per turn-in so that the goal is reached by its date, in whole yuan.
TurnInPlanFigures turnInFigures(Ledger& ledger, const std::string& userId,
                                const DreamPlanRecord& plan, const DreamTurnInRecord& t,
                                std::int64_t today) {
    TurnInPlanFigures figures;
    const std::int64_t remaining =
        std::max<std::int64_t>(0, plan.goalFen - DreamPlanStore::savedFen(ledger, userId, plan.id));
    const auto goal = turnInDaysOf(plan.goalDate).value_or(today + 365);
    auto days = turnInDaysUntil(t, today, goal);
    if (days.empty()) days = turnInDaysUntil(t, today, today + (t.periodsType == 1 ? 7 : 31));
    const auto count = static_cast<std::int64_t>(std::max<std::size_t>(1, days.size()));
    std::int64_t amount = (remaining + count - 1) / count;
    amount = (amount + 99) / 100 * 100;
    figures.amountFen = amount;
    // The day the last needed turn-in lands.
    const std::int64_t needed = amount > 0 ? (remaining + amount - 1) / amount : 0;
    if (needed > 0 && needed <= static_cast<std::int64_t>(days.size()))
        figures.realizedDate = turnInDateText(days[static_cast<std::size_t>(needed - 1)]);
    else if (!days.empty())
        figures.realizedDate = turnInDateText(days.back());
    return figures;
}

nlohmann::json turnInPaymentInfo(RequestContext& ctx, const std::string& userId,
                                 std::optional<CardRecord>* card) {
    nlohmann::json ways = nlohmann::json::array();
    ways.push_back({{"paymentType", 1},
                    {"paymentTitle", "余额"},
                    {"paymentSubTitle", ""},
                    {"paymentIconImageUrl", ""},
                    {"paymentAvailable", 1}});
    for (const auto& c : ctx.ledger->cards(userId)) {
        if (c.status != 0) continue;
        *card = c;
        const std::string tail = c.cardNo.substr(c.cardNo.size() > 4 ? c.cardNo.size() - 4 : 0);
        ways.push_back({{"paymentType", 2},
                        {"paymentTitle", c.bankName + "##尾号" + tail},
                        {"paymentSubTitle", ""},
                        {"paymentIconImageUrl", stateText(c.extra, "bankIconImageUrl")},
                        {"paymentAvailable", 1}});
        break;
    }
    return ways;
}

// What a plan that already holds its goal says instead of an amount to turn in.
constexpr char kTurnInGoalReached[] = "梦想已攒够，不再转入";

// The refusal of a set-up or change for a plan that needs nothing more.
std::optional<Reply> turnInNothingToTurnIn(RequestContext& ctx, const DreamPlanRecord& plan) {
    if (DreamPlanStore::savedFen(*ctx.ledger, *ctx.userId, plan.id) < plan.goalFen)
        return std::nullopt;
    return Reply::fail(KQVErrorCodeBadRequest, kTurnInGoalReached);
}

std::optional<DreamPlanRecord> turnInSavingPlan(RequestContext& ctx, const std::string& planId) {
    auto plan = DreamPlanStore::plan(*ctx.store, *ctx.userId, planId);
    if (!plan || plan->status != 1) return std::nullopt;
    return plan;
}

bool turnInReady(const RequestContext& ctx) { return ctx.store && ctx.ledger && ctx.userId; }

Reply turnInSetting(RequestContext& ctx) {
    if (!turnInReady(ctx)) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    auto plan = turnInSavingPlan(ctx, planId);
    if (!plan) return Reply::fail(KQVErrorCodeBadRequest, "梦想计划不存在或已结束");
    if (auto refused = turnInNothingToTurnIn(ctx, *plan)) return *refused;
    const std::int64_t today = turnInToday(ctx.nowMs);
    const auto existing = dreamTurnInOf(*ctx.store, *ctx.userId, planId);
    const std::int64_t remaining = std::max<std::int64_t>(
        0, plan->goalFen - DreamPlanStore::savedFen(*ctx.ledger, *ctx.userId, plan->id));
    return Reply::ok(
        {{"dreamInfo",
          {{"dreamTitle", plan->title},
           {"dreamTips", "目标" + fenText(plan->goalFen) + "元，还需" + fenText(remaining) + "元"},
           {"backgroundImageUrl", plan->pictureUrl}}},
         {"protocolInfo",
          {{"protocolTitle", "《梦想计划定时转入服务协议》"},
           {"protocolLinkUrl", ctx.origin + "/h5/dreamTurnInProtocol.html"}}},
         {"turnInTitle", existing ? "修改定时转入" : "设置定时转入"},
         {"turnInDate", existing ? existing->date : 1},
         {"periodsType", existing ? existing->periodsType : turnInPeriodsFor(*plan, today)},
         {"selectedPaymentType", existing ? existing->payType : 1}});
}

Reply turnInCompute(RequestContext& ctx) {
    if (!turnInReady(ctx)) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto plan = turnInSavingPlan(ctx, ctx.text("dreamPlanId").value_or(""));
    if (!plan) return Reply::fail(KQVErrorCodeBadRequest, "梦想计划不存在或已结束");
    if (auto refused = turnInNothingToTurnIn(ctx, *plan)) return *refused;
    DreamTurnInRecord t;
    t.periodsType = ctx.integer("periodsType").value_or(0);
    t.date = ctx.integer("turnInDate").value_or(0);
    t.payType = ctx.integer("paymentType").value_or(1);
    if (!turnInDayValid(t.periodsType, t.date))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    std::optional<CardRecord> card;
    auto ways = turnInPaymentInfo(ctx, *ctx.userId, &card);
    const auto figures = turnInFigures(*ctx.ledger, *ctx.userId, *plan, t, turnInToday(ctx.nowMs));
    const std::int64_t selected = t.payType == 2 && card ? 2 : 1;
    return Reply::ok(
        {{"paymentInfo", ways},
         {"autoTurnInAmount", fenText(figures.amountFen)},
         {"dreamRealizedDesc", figures.realizedDate.empty()
                                   ? std::string("--")
                                   : "按此计划，预计" + figures.realizedDate + "实现梦想"},
         {"bankStatus", card ? 1 : 3},
         {"selectedPaymentType", selected}});
}

// The pay token of the password check of checkType, or (set-up only) the first-purchase SMS
// pay token; used up by the attempt.
bool turnInConsumeToken(RequestContext& ctx, std::int64_t checkType, bool smsAllowed) {
    const std::string token = ctx.text("payToken").value_or("");
    if (token.empty()) return false;
    if (consumePayToken(*ctx.store, *ctx.userId, token, ctx.nowMs, checkType)) return true;
    if (!smsAllowed) return false;
    auto user = ctx.store->userById(*ctx.userId);
    if (!user) return false;
    if (token == stateText(user->state, "rechargeSmsPayToken") &&
        ctx.nowMs - stateInt(user->state, "rechargeSmsPayTokenIssued", 0) <= kPayTokenLifetimeMs) {
        ctx.store->updateUserState(user->userId, {{"rechargeSmsPayToken", nullptr}});
        return true;
    }
    return false;
}

// The day, period and pay way of an add or a modify, checked against the plan.
std::optional<DreamTurnInRecord> turnInRequested(RequestContext& ctx, const DreamPlanRecord& plan,
                                                 std::string* why) {
    DreamTurnInRecord t;
    t.periodsType = ctx.integer("periodsType").value_or(0);
    t.date = ctx.integer("date").value_or(0);
    t.payType = ctx.integer("payType").value_or(0);
    if (!turnInDayValid(t.periodsType, t.date) || (t.payType != 1 && t.payType != 2)) {
        *why = kMessageBadRequest;
        return std::nullopt;
    }
    if (t.payType == 2) {
        bool hasCard = false;
        for (const auto& c : ctx.ledger->cards(*ctx.userId)) hasCard = hasCard || c.status == 0;
        if (!hasCard) {
            *why = "请先绑定银行卡";
            return std::nullopt;
        }
    }
    (void)plan;
    return t;
}

nlohmann::json turnInResult(RequestContext& ctx, const std::string& title,
                            const std::string& subTitle) {
    return {{"resultInfo",
             {{"title", title},
              {"subTitle", subTitle},
              {"followLinkUrl", ctx.origin + "/h5/dreamTurnInFollow.html"}}}};
}

Reply turnInAdd(RequestContext& ctx) {
    if (!turnInReady(ctx)) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (auto refused = buyRefusedMessage(ctx)) return Reply::fail(KQVErrorCodeBadRequest, *refused);
    if (!turnInConsumeToken(ctx, kTurnInAddCheckType, true))
        return Reply::fail(KQVErrorCodePayTokenRefused, kTurnInPayTokenMessage);
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    std::lock_guard lock(turnInTableMutex());
    auto plan = turnInSavingPlan(ctx, planId);
    if (!plan) return Reply::fail(KQVErrorCodeBadRequest, "梦想计划不存在或已结束");
    if (auto refused = turnInNothingToTurnIn(ctx, *plan)) return *refused;
    if (dreamTurnInOf(*ctx.store, *ctx.userId, planId))
        return Reply::fail(KQVErrorCodeBadRequest, "该梦想计划已开启定时转入");
    std::string why;
    auto t = turnInRequested(ctx, *plan, &why);
    if (!t) return Reply::fail(KQVErrorCodeBadRequest, why);
    const std::int64_t today = turnInToday(ctx.nowMs);
    // The period is the server's; a set-up for the other one is refused.
    if (t->periodsType != turnInPeriodsFor(*plan, today))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    t->createDate = chinaDate(ctx.nowMs);
    // The amount the form offered for this day and way is the one the password confirmed.
    t->amountFen = turnInFigures(*ctx.ledger, *ctx.userId, *plan, *t, today).amountFen;
    turnInPut(*ctx.store, *ctx.userId, planId, t);
    return Reply::ok(turnInResult(ctx, "定时转入设置成功",
                                  turnInDayLabel(*t) + "自动转入" + fenText(t->amountFen) + "元"));
}

Reply turnInModify(RequestContext& ctx) {
    if (!turnInReady(ctx)) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (!turnInConsumeToken(ctx, kTurnInModifyCheckType, false))
        return Reply::fail(KQVErrorCodePayTokenRefused, kTurnInPayTokenMessage);
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    std::lock_guard lock(turnInTableMutex());
    auto plan = turnInSavingPlan(ctx, planId);
    auto existing = dreamTurnInOf(*ctx.store, *ctx.userId, planId);
    if (!plan || !existing) return Reply::fail(kTurnInModifyRefused, "该梦想计划未开启定时转入");
    if (auto refused = turnInNothingToTurnIn(ctx, *plan)) return *refused;
    if (plan->dealingType == 1)
        return Reply::fail(kTurnInModifyRefused, "您有正在转入处理中的交易，暂时不能修改定时转入");
    std::string why;
    auto t = turnInRequested(ctx, *plan, &why);
    if (!t) return Reply::fail(KQVErrorCodeBadRequest, why);
    if (t->periodsType != existing->periodsType)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    t->createDate = existing->createDate;
    t->runs = existing->runs;
    // A change is confirmed again: it takes the amount the form offers now.
    t->amountFen =
        turnInFigures(*ctx.ledger, *ctx.userId, *plan, *t, turnInToday(ctx.nowMs)).amountFen;
    turnInPut(*ctx.store, *ctx.userId, planId, t);
    return Reply::ok(turnInResult(ctx, "定时转入修改成功",
                                  turnInDayLabel(*t) + "自动转入" + fenText(t->amountFen) + "元"));
}

Reply turnInStop(RequestContext& ctx) {
    if (!turnInReady(ctx)) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (!turnInConsumeToken(ctx, kTurnInStopCheckType, false))
        return Reply::fail(KQVErrorCodePayTokenRefused, kTurnInPayTokenMessage);
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    std::lock_guard lock(turnInTableMutex());
    auto plan = DreamPlanStore::plan(*ctx.store, *ctx.userId, planId);
    if (!plan || !dreamTurnInOf(*ctx.store, *ctx.userId, planId))
        return Reply::fail(kTurnInStopRefused, "该梦想计划未开启定时转入");
    if (plan->dealingType == 1)
        return Reply::fail(kTurnInStopRefused, "您有正在转入处理中的交易，暂时不能终止定时转入");
    turnInPut(*ctx.store, *ctx.userId, planId, std::nullopt);
    return Reply::ok(turnInResult(ctx, "定时转入已终止", "已转入的资金保留在梦想计划中"));
}

// The management page's record card: every run, newest first.
nlohmann::json turnInRecordInfo(const DreamTurnInRecord& t) {
    std::int64_t succeeded = 0;
    std::int64_t totalFen = 0;
    nlohmann::json list = nlohmann::json::array();
    for (auto it = t.runs.rbegin(); it != t.runs.rend(); ++it) {
        const std::int64_t fen = stateInt(*it, "amountFen", 0);
        const bool ok = stateInt(*it, "status", 0) == 1;
        if (ok) {
            ++succeeded;
            totalFen += fen;
        }
        list.push_back({{"date", stateText(*it, "date")},
                        {"amount", ok ? fenText(fen) + "元" : fenText(fen) + "元 转入失败"}});
    }
    return {{"periods", std::to_string(t.runs.size()) + "期"},
            {"successTimes", "成功" + std::to_string(succeeded) + "次"},
            {"totalAmount", fenText(totalFen) + "元"},
            {"recordList", list}};
}

// The confirmed amount of a row; a row from before amounts were kept takes what the form
// would have offered the day before.
std::int64_t turnInConfirmedFen(Ledger& ledger, const std::string& userId,
                                const DreamPlanRecord& plan, const DreamTurnInRecord& t,
                                std::int64_t today) {
    if (t.amountFen > 0) return t.amountFen;
    return turnInFigures(ledger, userId, plan, t, today - 1).amountFen;
}

// The management card's notice: the plan ended, the last run failed, or the confirmed amount
// no longer reaches the goal by its date (a change, confirmed again, takes the new amount).
std::string turnInNotice(Ledger& ledger, const std::string& userId, const DreamPlanRecord& plan,
                         const DreamTurnInRecord& t, std::int64_t today, std::int64_t fen) {
    if (plan.status != 1) return "梦想计划已结束，不再自动转入";
    if (auto failed = dreamTurnInFailureNotice(t); !failed.empty()) return failed;
    // Past the goal date no amount brings the dream on time: the page says what is still
    // missing (the turn-in goes on until the goal is reached).
    if (const auto goal = turnInDaysOf(plan.goalDate); goal && *goal < today) {
        const std::int64_t missing = std::max<std::int64_t>(
            0, plan.goalFen - DreamPlanStore::savedFen(ledger, userId, plan.id));
        if (missing == 0) return {};
        // One line on the card: the next turn-in above it says what goes on.
        return "梦想实现日期已过，还差" + fenText(missing) + "元";
    }
    const std::int64_t needed = turnInFigures(ledger, userId, plan, t, today).amountFen;
    if (needed > fen) return "每期需" + fenText(needed) + "元才能如期实现梦想";
    return {};
}

Reply turnInManage(RequestContext& ctx) {
    if (!turnInReady(ctx)) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string planId = ctx.text("dreamPlanId").value_or("");
    auto plan = DreamPlanStore::plan(*ctx.store, *ctx.userId, planId);
    auto t = dreamTurnInOf(*ctx.store, *ctx.userId, planId);
    if (!plan || !t) return Reply::fail(KQVErrorCodeBadRequest, "该梦想计划未开启定时转入");
    const std::int64_t today = turnInToday(ctx.nowMs);
    const std::int64_t fen = turnInConfirmedFen(*ctx.ledger, *ctx.userId, *plan, *t, today);
    // A plan that ended, or holds its whole goal, takes nothing more: the page says so
    // instead of an amount per period.
    const bool reached = plan->status == 2 || DreamPlanStore::savedFen(*ctx.ledger, *ctx.userId,
                                                                       plan->id) >= plan->goalFen;
    const bool saving = plan->status == 1 && !reached;
    const auto next = turnInDaysUntil(*t, today, today + 31);
    const std::string nextDate = next.empty() ? std::string("--") : turnInDateText(next.front());
    const std::string notice = turnInNotice(*ctx.ledger, *ctx.userId, *plan, *t, today, fen);
    const std::string detail =
        saving ? "每期" + fenText(fen) + "元，" + (t->payType == 2 ? "银行卡" : "余额") + "支付"
               : std::string(reached ? kTurnInGoalReached : "梦想计划已结束，不再转入");
    return Reply::ok(
        {{"turnInInfo",
          {{"title", plan->title},
           {"dateDescription", turnInDayLabel(*t) + "自动转入"},
           {"detailDescription", detail},
           {"backgroundImageUrl", plan->pictureUrl},
           {"tip", "开始于" + t->createDate},
           {"turnInStatus", plan->dealingType == 1 ? 2 : 1}}},
         {"nextTurnInInfo",
          {{"title", "下次转入"},
           {"description", saving    ? nextDate + " 将转入##" + fenText(fen) + "##元"
                           : reached ? std::string("目标已攒够##不再转入##")
                                     : std::string("计划已结束##不再转入##")}}},
         {"recordInfo", turnInRecordInfo(*t)},
         {"restrictionInfo",
          {{"restrictionStatus", notice.empty() ? 0 : 1}, {"restrictionMsg", notice}}}});
}

// One run of a plan's turn-in on its day: the money moves from the balance (two entries,
// out of "demand" and into the plan) or from the bound card (one entry into the plan), or a
// failed run is recorded when the balance or the card is short.
struct TurnInRunOutcome {
    bool ok = false;
    std::string orderNo;
    std::string reason;
};

TurnInRunOutcome turnInMoveMoney(Ledger& ledger, const std::string& userId,
                                 const DreamTurnInRecord& t, const std::string& planId,
                                 const std::string& product, std::int64_t fen) {
    TradeRecord in;
    in.userId = userId;
    in.kind = kTurnInRunKind;
    in.product = product;
    in.amountFen = fen;
    in.holdingDeltaFen = fen;
    in.extra = {{"dreamPlanId", planId}, {"payType", t.payType}};
    TurnInRunOutcome outcome;
    std::optional<CardRecord> card;
    for (auto& c : ledger.cards(userId))
        if (c.status == 0 && !card) card = c;
    if (t.payType == 2) {
        if (!card)
            outcome.reason = "无可用银行卡";
        else if (!drawFromCard(ledger, *card, fen))
            outcome.reason = kCardBalanceShort;
        else
            in.cardId = card->id;
    } else if (ledger.holdingFen(userId, "demand") < fen) {
        outcome.reason = "余额不足";
    } else {
        // One entry, one record: the balance is the other side of the move.
        in.counterProduct = "demand";
    }
    if (!outcome.reason.empty()) {
        in.holdingDeltaFen = 0;
        in.status = TradeStatus::Failed;
        in.extra["reason"] = outcome.reason;
    }
    if (ledger.post(in) != Ledger::PostResult::Posted) return {};
    outcome.ok = outcome.reason.empty();
    outcome.orderNo = in.orderNo;
    return outcome;
}

// The day's turn-ins of the user's saving plans (see the header): each plan's run is one
// transaction, and a plan runs once a day.
void runDreamTurnIns(RequestContext& ctx) {
    const std::int64_t today = turnInToday(ctx.nowMs);
    const std::string date = chinaDate(ctx.nowMs);
    const auto table = turnInTable(*ctx.store, *ctx.userId);
    bool left = false;
    for (const auto& [planId, row] : table.items()) {
        (void)row;
        Database::Transaction tx(ctx.store->database());
        std::lock_guard lock(turnInTableMutex());
        auto t = dreamTurnInOf(*ctx.store, *ctx.userId, planId);
        auto plan = turnInSavingPlan(ctx, planId);
        if (!t || !plan || !turnInFalls(*t, today) || date <= t->createDate) continue;
        if (std::any_of(t->runs.begin(), t->runs.end(),
                        [&](const nlohmann::json& r) { return stateText(r, "date") == date; }))
            continue;
        const std::string product = DreamPlanStore::productOf(plan->id);
        const std::int64_t saved = ctx.ledger->holdingFen(*ctx.userId, product);
        // What the user confirmed, never more; less only when the goal needs less.
        if (t->amountFen <= 0)
            t->amountFen = turnInConfirmedFen(*ctx.ledger, *ctx.userId, *plan, *t, today);
        const std::int64_t fen = std::min(t->amountFen, plan->goalFen - saved);
        if (fen <= 0) continue;
        const auto outcome = turnInMoveMoney(*ctx.ledger, *ctx.userId, *t, plan->id, product, fen);
        if (outcome.orderNo.empty()) {
            left = true;
            continue;
        }
        t->runs.push_back({{"date", date},
                           {"amountFen", fen},
                           {"status", outcome.ok ? 1 : 2},
                           {"orderNo", outcome.orderNo},
                           {"reason", outcome.reason}});
        turnInPut(*ctx.store, *ctx.userId, planId, t);
        if (outcome.ok && saved + fen >= plan->goalFen &&
            !dreamPlanFinish(*ctx.store, *ctx.ledger, *ctx.userId, *plan, date)) {
            left = true;
            continue;
        }
        if (!tx.commit()) left = true;
    }
    // The other plans' runs are kept; a refused one stays due for the next pass.
    if (left) throw DueWorkLeft("dream turn-in not recorded");
}

bool seedDreamTurnIns(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto it = members.find(kTurnInSeedMember);
    if (it == members.end()) return true;
    if (!it->is_object() || !ctx.store || !ctx.userId) {
        if (error) *error = "dreamTurnIn must be an object of plan id -> turn-in";
        return false;
    }
    std::lock_guard lock(turnInTableMutex());
    // A copy: clearing rows while walking the stored table would walk a changing one.
    const auto seeded = turnInTable(*ctx.store, *ctx.userId);
    for (const auto& [planId, _] : seeded.items())
        turnInPut(*ctx.store, *ctx.userId, planId, std::nullopt);
    for (const auto& [planId, row] : it->items()) {
        auto t = turnInFromJson(row.is_object() ? row : nlohmann::json::object());
        if (!turnInDayValid(t.periodsType, t.date)) {
            if (error) *error = "dreamTurnIn." + planId + " has no valid day";
            return false;
        }
        if (t.createDate.empty()) t.createDate = chinaDate(ctx.nowMs);
        if (row.contains("amount")) t.amountFen = fenFromText(stateText(row, "amount")).value_or(0);
        turnInPut(*ctx.store, *ctx.userId, planId, t);
    }
    return true;
}

constexpr const char kTurnInProtocolPage[] =
    "<html><head><meta charset=\"utf-8\"><title>梦想计划定时转入服务协议</title></head>"
    "<body><h3>梦想计划定时转入服务协议</h3><p>定时转入按您设置的日期和方式自动转入梦想计划，"
    "可随时修改或终止。</p></body></html>";
constexpr const char kTurnInFollowPage[] =
    "<html><head><meta charset=\"utf-8\"><title>关注公众号</title></head>"
    "<body><p>公众号已复制，打开微信搜索关注即可。</p></body></html>";

}  // namespace

std::optional<DreamTurnInRecord> dreamTurnInOf(Store& store, const std::string& userId,
                                               const std::string& planId) {
    const auto table = turnInTable(store, userId);
    auto it = table.find(planId);
    if (it == table.end() || !it->is_object()) return std::nullopt;
    return turnInFromJson(*it);
}

std::string dreamTurnInFailureNotice(const DreamTurnInRecord& t) {
    if (t.runs.empty() || stateInt(t.runs.back(), "status", 0) != 2) return {};
    const std::string reason = stateText(t.runs.back(), "reason");
    const std::string date = stateText(t.runs.back(), "date");
    // Short enough for one line on the smallest phone.
    return (date.size() == 10 ? date.substr(5) : date) + "转入失败" +
           (reason.empty() ? std::string() : "：" + reason) + "，未扣款";
}

void registerDreamTurnInRoutes(Router& router) {
    router.add(
        {.path = "v1/plan/dream/autoTurnIn", .auth = Auth::Required, .handler = turnInSetting});
    router.add({.path = "v1/plan/dream/autoTurnIn/autofill",
                .auth = Auth::Required,
                .handler = turnInCompute});
    router.add({.method = "POST",
                .path = "v1/dreamPlan/autoTurnIn/add",
                .auth = Auth::Required,
                .handler = turnInAdd});
    router.add({.method = "POST",
                .path = "v1/plan/dream/autoTurnIn/modify",
                .auth = Auth::Required,
                .handler = turnInModify});
    router.add({.method = "POST",
                .path = "v1/plan/dream/autoTurnIn/stop",
                .auth = Auth::Required,
                .handler = turnInStop});
    router.add({.path = "v1/dreamPlan/autoTurnIn/manage",
                .auth = Auth::Required,
                .handler = turnInManage});
    router.addContent("/h5/dreamTurnInProtocol.html",
                      {"text/html; charset=utf-8", kTurnInProtocolPage});
    router.addContent("/h5/dreamTurnInFollow.html",
                      {"text/html; charset=utf-8", kTurnInFollowPage});
    router.addAccountSeeder(seedDreamTurnIns);
    router.addDueRunner("dreamTurnIns", runDreamTurnIns);
}

}  // namespace qvserver
