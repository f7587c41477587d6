/*
 * Keeps a user's rent and mortgage payment plans, answers the pages that set up, change, list and
 * stop them, and takes the due amounts out of the "demand" holding. The plans live as one JSON
 * list in the user's state; a handler that edits reads the list, changes its copy and writes it
 * back whole, with one mutex held from read to write. Adding, changing and stopping need a pay
 * token. The due runner pays failed periods first, then today's, and commits ledger trade and
 * payment row together. Those payment rows also steer the dates, since a period that has one is
 * not due again.
 */
#include "server/routes/RentPlanRoutes.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>

#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

// The member of the user's state that holds the plans. Read and write share it, so a new name
// would leave the plans already stored under the old one unread.
constexpr const char kRentTableKey[] = "rentPlanTable";
constexpr const char kRentSeedMember[] = "rentPlans";
constexpr const char kRentProductId[] = "rent-1";
constexpr long kRentAddType = 430;
constexpr long kRentModifyType = 431;
constexpr long kRentListType = 432;
constexpr long kRentRecordType = 434;
// The three check types go to consumePayToken, one for each action, so the token is consumed under
// the action it is meant to confirm.
constexpr std::int64_t kRentAddCheckType = 12;
constexpr std::int64_t kRentModifyCheckType = 13;
constexpr std::int64_t kRentStopCheckType = 14;
// The code for a well-formed request that a rule turns down, sent with a text for the user;
// malformed input mostly answers KQVErrorCodeBadRequest instead.
constexpr long kRentRefused = -30401;
constexpr std::int64_t kRentRecordMaxCount = 50;
constexpr const char kRentPayKind[] = "rentPlanPay";

// One run of a plan, paid or failed. Rows are built from positional lists in this file, so the
// order of the fields matters: a new one belongs at the end, with a default. The amount is stored
// per row because the plan's own amount can change later while a failed period stays owed at its
// old one.
struct RentPayment {
    std::string id;
    std::int64_t amountFen = 0;
    std::string time;
    int status = 1;  // 1 succeeded, 2 failed
    // The due day ("yyyy-MM-dd") of the period it paid or failed; empty: the day of `time`.
    // A failed period paid later keeps its own day here.
    std::string period{};

    // The day the run counts for, which the period and debt checks go by. A period of 5 May paid
    // on 6 May still answers 5 May, so a late payment does not shift the plan's later periods. The
    // first ten characters of `time` are its "yyyy-MM-dd" part.
    std::string periodDay() const { return period.empty() ? time.substr(0, 10) : period; }
    // True when the money was taken on another day than the period's own; the record list then
    // words the row as a make-up payment. A row without a period is not one.
    bool makeUp() const { return !period.empty() && period != time.substr(0, 10); }
};

// A plan as stored. planType is 1 for rent and 2 for a mortgage; cycle is 1 monthly, 2 quarterly,
// 3 half-yearly, and 0 for a mortgage. A stopped plan stays in the table with its payments, so its
// detail and records can still be opened.
struct RentPlan {
    std::string id;
    int planType = 1;
    std::int64_t amountFen = 0;
    int cycle = 0;
    std::string date;  // a day of the month "5", or a first date "yyyy-MM-dd"
    std::string cardText;
    int status = 1;  // 1 running, 2 stopped
    std::string createDate;
    std::vector<RentPayment> payments;

    // The stored form. Each member written here is read back by name in fromJson, so the two must
    // change together or a value is lost at the next save, which rewrites the whole list.
    nlohmann::json toJson() const {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& p : payments)
            rows.push_back({{"id", p.id},
                            {"amountFen", p.amountFen},
                            {"time", p.time},
                            {"status", p.status},
                            {"period", p.period}});
        return {{"id", id},
                {"planType", planType},
                {"amountFen", amountFen},
                {"cycle", cycle},
                {"date", date},
                {"cardText", cardText},
                {"status", status},
                {"createDate", createDate},
                {"payments", rows}};
    }
    // Reads one stored plan, taking defaults for absent numbers: planType 1, status 1 (running),
    // amount and cycle 0. The values are not checked against the limits that rentReadInput
    // applies.
    static RentPlan fromJson(const nlohmann::json& j) {
        RentPlan plan;
        plan.id = stateText(j, "id");
        plan.planType = static_cast<int>(stateInt(j, "planType", 1));
        plan.amountFen = stateInt(j, "amountFen", 0);
        plan.cycle = static_cast<int>(stateInt(j, "cycle", 0));
        plan.date = stateText(j, "date");
        plan.cardText = stateText(j, "cardText");
        plan.status = static_cast<int>(stateInt(j, "status", 1));
        plan.createDate = stateText(j, "createDate");
        // A missing or non-list "payments" gives an empty history. Rows stored without a period
        // load with whatever stateText gives for an absent text, and periodDay falls back to
        // `time` when that is empty.
        if (auto it = j.find("payments"); it != j.end() && it->is_array())
            for (const auto& row : *it)
                plan.payments.push_back(
                    {stateText(row, "id"), stateInt(row, "amountFen", 0), stateText(row, "time"),
                     static_cast<int>(stateInt(row, "status", 1)), stateText(row, "period")});
        return plan;
    }
};

// One lock for the tables of all users, created on first use. It is not recursive: code that holds
// it must not call rentFind, which takes it too.
std::mutex& rentTableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns copies, and an empty list when the user is unknown or has no table. It takes no lock
// itself; a caller that means to write the list back must hold rentTableMutex from here until
// writeRentTable.
std::vector<RentPlan> readRentTable(Store& store, const std::string& userId) {
    std::vector<RentPlan> plans;
    auto user = store.userById(userId);
    if (!user) return plans;
    auto it = user->state.find(kRentTableKey);
    if (it == user->state.end() || !it->is_array()) return plans;
    for (const auto& row : *it) plans.push_back(RentPlan::fromJson(row));
    return plans;
}

// Replaces the whole stored list with `plans`. Writing a list that was not read under the same
// lock would drop changes another request saved in between.
bool writeRentTable(Store& store, const std::string& userId, const std::vector<RentPlan>& plans) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& plan : plans) rows.push_back(plan.toJson());
    return store.updateUserState(userId, {{kRentTableKey, rows}});
}

// Starts one past the table's size and moves up until the id is free: with three plans it tries
// "rp4", and if seeded data already took that, "rp5". The loop ends because the list is finite.
// The result is unique within this list alone, so the caller must hold the lock until the plan is
// saved.
std::string nextRentPlanId(const std::vector<RentPlan>& plans) {
    for (std::size_t n = plans.size() + 1;; ++n) {
        std::string id = "rp" + std::to_string(n);
        if (std::none_of(plans.begin(), plans.end(), [&](const RentPlan& p) { return p.id == id; }))
            return id;
    }
}

// Adds thousands separators to the whole part of fenText's result. For "123456.00" the whole part
// has 6 digits, so a comma goes in where 3 remain: "123,456.00". It relies on fenText writing a
// decimal point, since the tail is cut from there.
std::string rentGrouped(std::int64_t fen) {
    std::string plain = fenText(fen);
    const auto point = plain.find('.');
    std::string whole = plain.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(whole[i]);
    }
    return grouped + plain.substr(point);
}

// A mortgage's cycle 0 and a monthly rent's 1 both fall to the default, monthly.
const char* rentCycleName(int cycle) {
    switch (cycle) {
        case 2:
            return "每季度";
        case 3:
            return "每半年";
        default:
            return "每月";
    }
}

// The card a plan pays from: the user's first bound card (status, text, logo).
struct RentCard {
    // 1 until a card is found, 2 for a usable one, 4 when the ledger holds cards of status 1 but
    // none of status 0. Text and icon are filled for 2 alone, so callers test for 2 before they
    // use them.
    std::uint64_t status = 1;  // as the set-up data names it
    std::string text;
    std::string icon;
};

// Takes the first card whose ledger status is 0. A status 1 card merely marks the result as 4 and
// the search goes on, because a usable card may follow it. Without a ledger or user the answer is
// the same as for no card.
RentCard rentCardOf(RequestContext& ctx) {
    RentCard result;
    if (!ctx.ledger || !ctx.userId) return result;
    for (const auto& card : ctx.ledger->cards(*ctx.userId)) {
        if (card.status == 0) {
            // The last four digits; a shorter number is used whole, as size() - 4 would wrap
            // around below zero.
            const std::string tail =
                card.cardNo.size() >= 4 ? card.cardNo.substr(card.cardNo.size() - 4) : card.cardNo;
            result.status = 2;
            result.text = card.bankName + "(尾号" + tail + ")";
            result.icon = cardIconUrl(ctx, card);
            return result;
        }
        if (card.status == 1) result.status = 4;
    }
    return result;
}

// The card a plan's pages name: a running plan pays from the user's card as it is now (after
// a replacement, the new one); an ended one keeps the card it paid from.
std::string rentShownCard(RequestContext& ctx, const RentPlan& plan) {
    // The stored text was taken when the plan was set up. It also serves a running plan while the
    // user has no usable card, so the page still names one.
    if (plan.status != 1) return plan.cardText;
    const auto card = rentCardOf(ctx);
    return card.status == 2 ? card.text : plan.cardText;
}

// A calendar day as plain numbers, for month arithmetic. The text form "yyyy-MM-dd" is used for
// comparing, where text order equals date order.
struct RentDay {
    int y = 0, m = 0, d = 0;
};

// Accepts exactly "yyyy-MM-dd". The trailing %c catches extra characters: with one present sscanf
// converts four values, not three. The length check rejects unpadded forms such as a one-digit
// month, which would break the text comparisons of dates. The day is checked against 31, not
// against the month's length.
std::optional<RentDay> rentParseDate(const std::string& text) {
    RentDay day;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &day.y, &day.m, &day.d, &tail) != 3)
        return std::nullopt;
    if (text.size() != 10 || day.m < 1 || day.m > 12 || day.d < 1 || day.d > 31)
        return std::nullopt;
    return day;
}

// Zero-padded to ten characters, so that results can be compared as text with stored dates and
// with chinaDate.
std::string rentDateText(const RentDay& day) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", day.y, day.m, day.d);
    return buffer;
}

// Reads a day of the month, 1 to 28, the days that exist in February of any year. Whether this
// succeeds on a plan's date is also how the other functions tell a day-of-month plan from one with
// a first date. The digit and length checks come first, so stoi cannot throw.
std::optional<int> rentParseDay(const std::string& text) {
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int day = std::stoi(text);
    if (day < 1 || day > 28) return std::nullopt;
    return day;
}

// Months between two periods. A day-of-month date means monthly whatever the cycle says; with a
// first date, cycle 2 gives 3, cycle 3 gives 6, and anything else 1.
int rentStepMonths(const RentPlan& plan) {
    if (rentParseDay(plan.date)) return 1;
    return plan.cycle == 3 ? 6 : plan.cycle == 2 ? 3 : 1;
}

// The plan's latest period that ran (paid or failed), if any.
const RentPayment* rentLastPayment(const RentPlan& plan) {
    // Compares period days, not payment times, so an old period paid late does not count as the
    // latest. The pointer leads into plan.payments and is invalid once a row is added.
    const RentPayment* last = nullptr;
    for (const auto& p : plan.payments)
        if (!last || p.periodDay() > last->periodDay()) last = &p;
    return last;
}

// Whether the period holding `date` already ran: a period is paid once, whatever day the
// plan was changed to after it ran.
bool rentPeriodRan(const RentPlan& plan, const RentDay& date) {
    const RentPayment* last = rentLastPayment(plan);
    if (!last) return false;
    const auto ran = rentParseDate(last->periodDay());
    // Counts whole calendar months and ignores the days. A quarterly plan that ran on 15 April
    // gives 2 for a date in June, below 3, so that period has run; a date in July gives 3 and is
    // open. Dates before the last run count as run too.
    return ran && (date.y - ran->y) * 12 + (date.m - ran->m) < rentStepMonths(plan);
}

// The periods that failed and are still owed, oldest first: a failed period stays due until
// a later run pays it.
std::vector<RentPayment> rentOwedPeriods(const RentPlan& plan) {
    // Returns copies, which lets rentPayOwed add rows to the plan's payments while it walks the
    // result.
    std::vector<RentPayment> owed;
    for (const auto& p : plan.payments) {
        if (p.status != 2) continue;
        // The failed row is not altered when its period is paid later. A second row with status 1
        // and the same period day settles it, so both stay visible in the records.
        const bool paid = std::any_of(
            plan.payments.begin(), plan.payments.end(),
            [&](const RentPayment& q) { return q.status == 1 && q.periodDay() == p.periodDay(); });
        if (!paid) owed.push_back(p);
    }
    std::sort(owed.begin(), owed.end(), [](const RentPayment& a, const RentPayment& b) {
        return a.periodDay() < b.periodDay();
    });
    return owed;
}

// Sums each failed period at the amount it was due with, which may differ from the plan's present
// amount.
std::int64_t rentOwedFen(const RentPlan& plan) {
    std::int64_t owed = 0;
    for (const auto& p : rentOwedPeriods(plan)) owed += p.amountFen;
    return owed;
}

// The plan's next day after today by its day or first date alone.
std::string rentNextScheduledDate(const RentPlan& plan, const std::string& today) {
    // An unreadable `today` falls back to a fixed day instead of failing.
    auto now = rentParseDate(today).value_or(RentDay{2000, 1, 1});
    if (auto day = rentParseDay(plan.date)) {
        RentDay next{now.y, now.m, *day};
        // Strictly after today: for day 5, today the 5th of May gives 5 June and today the 4th
        // gives 5 May. A plan of 5 December moves on to 5 January of the next year.
        if (*day <= now.d) {
            next.m += 1;
            if (next.m > 12) next = RentDay{now.y + 1, 1, *day};
        }
        return rentDateText(next);
    }
    auto first = rentParseDate(plan.date);
    // A date of neither form is handed back as it stands; rentNextDate stops on it, since it does
    // not parse.
    if (!first) return plan.date;
    const int step = plan.cycle == 3 ? 6 : plan.cycle == 2 ? 3 : 1;
    RentDay next = *first;
    // Steps from the first date so the rhythm is kept: first 15 January, quarterly, today 1 May
    // gives 15 April, then 15 July. A first date still ahead is returned unchanged.
    while (rentDateText(next) <= today) {
        next.m += step;
        while (next.m > 12) {
            next.m -= 12;
            next.y += 1;
        }
    }
    return rentDateText(next);
}

// The next deduction after today, past any period that already ran.
std::string rentNextDate(const RentPlan& plan, const std::string& today) {
    std::string next = rentNextScheduledDate(plan, today);
    // Needed after a change of date. A monthly plan that ran on 5 May and is moved to day 20 on 10
    // May would be scheduled for 20 May; May has run, so the next try is 20 June. Twelve tries
    // bound the loop, and it ends sooner at an open period.
    for (int i = 0; i < 12; ++i) {
        const auto day = rentParseDate(next);
        if (!day || !rentPeriodRan(plan, *day)) break;
        next = rentNextScheduledDate(plan, next);
    }
    return next;
}

std::string rentPlanTitle(const RentPlan& plan) {
    return plan.planType == 2 ? "房贷计划" : "房租计划";
}

// The schedule as one phrase. A day-of-month plan reads like "每月5日扣款 3,000.00元"; one with a first
// date names its cycle and that date instead.
std::string rentSchedule(const RentPlan& plan) {
    if (rentParseDay(plan.date))
        return std::string(plan.planType == 2 ? "每月" : rentCycleName(plan.cycle)) + plan.date +
               "日扣款 " + rentGrouped(plan.amountFen) + "元";
    return std::string(rentCycleName(plan.cycle)) + "扣款，首次" + plan.date + " " +
           rentGrouped(plan.amountFen) + "元";
}

// Checks of an add or a change. The amount arrives with six decimals; only whole fen pass.
struct RentInput {
    // Values that have passed rentReadInput. It fills them step by step, so after a refusal they
    // may be half set and must not be used.
    int planType = 0;
    int cycle = 0;
    std::int64_t amountFen = 0;
    std::string date;
};

// keptDate: a change may keep the plan's own first date even once it has passed.
std::optional<Reply> rentReadInput(RequestContext& ctx, RentInput& input,
                                   const std::string& keptDate = {}) {
    // The order of the checks decides which message the user sees first: kind, cycle, amount, then
    // date. The cycle settles which form the date must have, so it has to be read before it.
    const auto type = ctx.integer("planType");
    if (!type || (*type != 1 && *type != 2))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    input.planType = static_cast<int>(*type);
    const auto cycle = ctx.integer("rentCycleType").value_or(0);
    if (input.planType == 1) {
        if (cycle < 1 || cycle > 3) return Reply::fail(KQVErrorCodeBadRequest, "请选择扣款周期");
        input.cycle = static_cast<int>(cycle);
    } else {
        input.cycle = 0;  // a mortgage is paid monthly whatever the client held
    }
    std::string amount = ctx.text("joinInAmount").value_or("");
    // "3000.000000": the places after the fen must be zeros.
    if (auto point = amount.find('.'); point != std::string::npos && amount.size() > point + 3) {
        // For "3000.000000" the point is at 4, so the text from 7 on, "0000", must be zeros, and
        // the amount is cut to "3000.00". A third decimal other than zero is refused, not rounded.
        const std::string extra = amount.substr(point + 3);
        if (!std::all_of(extra.begin(), extra.end(), [](char c) { return c == '0'; }))
            return Reply::fail(KQVErrorCodeBadRequest, "金额最多两位小数");
        amount.resize(point + 3);
    }
    const auto fen = fenFromText(amount);
    if (!fen || *fen <= 0) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // Both limits are inclusive: an amount equal to the minimum or the maximum passes.
    if (*fen < kRentPlanMinFen)
        return Reply::fail(kRentRefused, "最少须设置" + rentGrouped(kRentPlanMinFen) + "元哦~");
    if (*fen > kRentPlanMaxFen)
        return Reply::fail(kRentRefused, "单次扣款不能超过" + fenText(kRentPlanMaxFen) + "元哦~");
    input.amountFen = *fen;
    input.date = ctx.text("joinInDate").value_or("");
    // Mortgages and monthly rents carry a day such as "5"; quarterly and half-yearly rents carry a
    // full first date, because a day alone would not say in which month the cycle starts.
    const bool byDay = input.planType == 2 || input.cycle == 1;
    if (byDay) {
        if (!rentParseDay(input.date)) return Reply::fail(KQVErrorCodeBadRequest, "请选择扣款日期");
    } else {
        auto first = rentParseDate(input.date);
        // First dates after the 28th are refused, so that stepping by months keeps landing on a
        // day that exists.
        if (!first || first->d > 28) return Reply::fail(KQVErrorCodeBadRequest, "请选择扣款日期");
        // After today (China time): today's deductions ran at its 00:00, so a first date of
        // today would silently wait a whole cycle.
        const bool kept = !keptDate.empty() && input.date == keptDate;
        // Both are padded "yyyy-MM-dd" texts, so <= compares calendar days. A kept date in the
        // past does no harm to the schedule: rentNextScheduledDate steps on from it to the first
        // day after today.
        if (!kept && input.date <= chinaDate(ctx.nowMs))
            return Reply::fail(kRentRefused, "首次扣款日期须晚于今天，请重新选择");
    }
    return std::nullopt;
}

// What the plan takes next, in the order the day's runs take it: a failed period still owed
// goes first, at the amount it was due with, on the next day's run (rentPayOwed); then the
// plan's own dates at its amount.
nlohmann::json rentResultData(RequestContext& ctx, const RentPlan& plan, bool updating) {
    // Callers have already checked ctx.userId, which is dereferenced below when there is a ledger.
    const std::string next = rentNextDate(plan, chinaDate(ctx.nowMs));
    const std::int64_t demand = ctx.ledger ? ctx.ledger->holdingFen(*ctx.userId, "demand") : 0;
    const auto owed = rentOwedPeriods(plan);
    // The outer braces make this a list holding one object, so that push_back can add further
    // steps.
    nlohmann::json steps = {{{"title", "计划生效"}, {"subTitle", chinaDate(ctx.nowMs)}}};
    std::string first = next;
    if (owed.empty()) {
        steps.push_back({{"title", "首次扣款"}, {"subTitle", next}});
    } else {
        // chinaDate's second argument counts days back, so -1 is tomorrow, the day of the next
        // run. It also replaces the plan's own date as the next deduction shown.
        first = chinaDate(ctx.nowMs, -1);
        steps.push_back(
            {{"title", "补扣" + rentGrouped(rentOwedFen(plan)) + "元"}, {"subTitle", first}});
        steps.push_back(
            {{"title", "扣款" + rentGrouped(plan.amountFen) + "元"}, {"subTitle", next}});
    }
    steps.push_back({{"title", "资金到账"}, {"subTitle", "扣款后1-3个工作日"}});
    return {{"planSettingSuccess", rentPlanTitle(plan) + (updating ? "修改成功" : "设置成功")},
            {"paymentAmountTitle", "每期缴纳金额(元)"},
            {"paymentAmount", rentGrouped(plan.amountFen) + "元"},
            {"nextPaymentDate", "下次扣款日期：" + first},
            {"planProgress", steps},
            {"currentAssets", "当前活期资产<b>" + rentGrouped(demand) + "</b>元"},
            {"salaryPlanType", 2},
            {"salaryPlanTips", "加入工资计划，每月自动存钱"},
            {"guaranteeAfterwardJoinIn", "工资到账自动转入，随时可取"},
            {"salaryPlanJumpUrl", ctx.origin + "/h5/salaryPlanIntroduce.html"},
            {"salaryPlanImageUrl", ctx.origin + "/home/img/salaryOffer.png"},
            {"salaryPlanId", "salary-1"}};
}

// ---- Routes

Reply rentSetting(RequestContext& ctx) {
    // Fills the set-up page. It needs a session but no store, since it reads no plan.
    if (!ctx.userId) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto card = rentCardOf(ctx);
    nlohmann::json bank = {{"bankCardStatus", card.status},
                           {"rentBankCardTips", "每期扣款前请确保银行卡余额充足"},
                           {"mortgageBankCardTips", "请使用还贷银行卡，并保证余额充足"}};
    // Without a usable card the page gets the status and tips but no card text or icon.
    if (card.status == 2) {
        bank["bankInfo"] = card.text;
        bank["bankIconImageUrl"] = card.icon;
    }
    // The next spring holiday, when banks settle late: about ten months ahead.
    const std::int64_t windowStart = ctx.nowMs + 300 * kDayMs;
    const bool mortgage = ctx.integer("planType").value_or(1) == 2;
    // The limits are in yuan, the minimum as text and the maximum as a whole number (fen divided
    // by 100). The ends of the holiday window are sent as text in milliseconds, seven days apart.
    return Reply::ok({{"introduceUrl", ctx.origin + "/h5/rentPlanIntroduce.html"},
                      {"backgroundImageUrl", ctx.origin + (mortgage ? "/home/img/mortgageBanner.png"
                                                                    : "/home/img/rentBanner.png")},
                      {"serverTime", ctx.nowMs},
                      {"minLimitAmount", fenText(kRentPlanMinFen)},
                      {"maxLimitAmount", kRentPlanMaxFen / 100},
                      {"rentPlanServiceName", "《房租计划服务协议》"},
                      {"rentPlanServiceUrl", ctx.origin + "/h5/rentPlanIntroduce.html"},
                      {"mortgagePlanServiceName", "《房贷计划服务协议》"},
                      {"mortgagePlanServiceUrl", ctx.origin + "/h5/rentPlanIntroduce.html"},
                      {"restrictionInfo",
                       {{"startDate", std::to_string(windowStart)},
                        {"endDate", std::to_string(windowStart + 7 * kDayMs)},
                        {"description", "春节期间银行结算延迟，扣款将顺延至节后首个工作日"},
                        {"dealTime", "15:00"}}},
                      {"bankInfo", bank}});
}

// Sets up a plan. The checks run from the general to the particular: session, purchase refusal,
// pay token, input, card, and last the number of running plans, which needs the table.
Reply rentAdd(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string& userId = *ctx.userId;
    // Checked ahead of the token, so a user who cannot buy at the moment does not lose the token.
    if (auto refused = buyRefusedMessage(ctx)) return Reply::fail(kRentRefused, *refused);
    // The token is used up by the attempt, whatever its outcome.
    if (!consumePayToken(*ctx.store, userId, ctx.text("payToken").value_or(""), ctx.nowMs,
                         kRentAddCheckType))
        return Reply::fail(KQVErrorCodePayTokenRefused, "支付验证已失效，请重新输入支付密码");
    RentInput input;
    if (auto refusal = rentReadInput(ctx, input)) return *refusal;
    const auto card = rentCardOf(ctx);
    if (card.status != 2) return Reply::fail(kRentRefused, "请先绑定可用的银行卡");
    // Held from here through the save. Otherwise two adds at once could both count a free place,
    // choose the same id, or overwrite each other's plan.
    std::lock_guard lock(rentTableMutex());
    auto plans = readRentTable(*ctx.store, userId);
    // Stopped plans stay in the table, so they must be left out of the count or they would use up
    // the limit for good.
    const auto running =
        std::count_if(plans.begin(), plans.end(), [](const RentPlan& p) { return p.status == 1; });
    if (running >= kRentPlanMaxRunning)
        return Reply::fail(kRentRefused, "最多同时进行3个房租房贷计划");
    RentPlan plan;
    plan.id = nextRentPlanId(plans);
    plan.planType = input.planType;
    plan.amountFen = input.amountFen;
    plan.cycle = input.cycle;
    plan.date = input.date;
    // Keeps the card's text as it is now, for the pages to show when the user later has no usable
    // card or the plan has ended.
    plan.cardText = card.text;
    // rentDueOn turns down dates up to and including this one, so the first deduction falls on the
    // next day at the earliest.
    plan.createDate = chinaDate(ctx.nowMs);
    plans.push_back(plan);
    writeRentTable(*ctx.store, userId, plans);
    return Reply::ok(rentResultData(ctx, plan, false));
}

// The shared guard of a change and a stop: the session, the pay token (used up whatever the
// outcome), the user's running plan, then `edit` under the table lock; the table is saved
// unless `edit` refuses. `plans` holds the table as saved, `edited` the plan.
std::optional<Reply> rentEditRunningPlan(RequestContext& ctx, std::int64_t checkType,
                                         const char* stoppedText,
                                         const std::function<std::optional<Reply>(RentPlan&)>& edit,
                                         std::vector<RentPlan>& plans, RentPlan& edited) {
    if (!ctx.store || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string& userId = *ctx.userId;
    // Comes before the plan is looked up, so an unknown or stopped plan costs the token as well.
    if (!consumePayToken(*ctx.store, userId, ctx.text("payToken").value_or(""), ctx.nowMs,
                         checkType))
        return Reply::fail(KQVErrorCodePayTokenRefused, "支付验证已失效，请重新输入支付密码");
    const std::string planId = ctx.text("rentOrMortgagePlanId").value_or("");
    // Covers the read, the edit and the save as one step, so a deduction run cannot add a payment
    // in between and have it overwritten.
    std::lock_guard lock(rentTableMutex());
    plans = readRentTable(*ctx.store, userId);
    auto it =
        std::find_if(plans.begin(), plans.end(), [&](const RentPlan& p) { return p.id == planId; });
    if (it == plans.end()) return Reply::fail(kRentRefused, "计划不存在");
    if (it->status != 1) return Reply::fail(kRentRefused, stoppedText);
    // `edit` works on the element inside `plans`. If it refuses, the function returns before the
    // save and the stored table stays as it was.
    if (auto refusal = edit(*it)) return refusal;
    // Copied out so the caller can build its answer after the lock is released.
    edited = *it;
    writeRentTable(*ctx.store, userId, plans);
    return std::nullopt;
}

// Changes amount, cycle and date of a running plan. The payment rows stay, so rentPeriodRan still
// sees a period that ran under the old date and the change cannot make it due twice.
Reply rentModify(RequestContext& ctx) {
    std::vector<RentPlan> plans;
    RentPlan changed;
    auto edit = [&ctx](RentPlan& plan) -> std::optional<Reply> {
        // Read into a separate value first: the plan is touched once all checks have passed.
        // plan.date goes in as the kept date, so changing just the amount of a plan whose first
        // date has passed is allowed.
        RentInput input;
        if (auto refusal = rentReadInput(ctx, input, plan.date)) return refusal;
        // A plan keeps its kind.
        if (plan.planType != input.planType)
            return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
        plan.amountFen = input.amountFen;
        plan.cycle = input.cycle;
        plan.date = input.date;
        return std::nullopt;
    };
    if (auto refusal = rentEditRunningPlan(ctx, kRentModifyCheckType, "计划已终止，无法修改", edit,
                                           plans, changed))
        return *refusal;
    return Reply::ok(rentResultData(ctx, changed, true));
}

Reply rentList(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    std::vector<RentPlan> plans;
    {
        // The lock covers the read alone; the rows are then built from copies.
        std::lock_guard lock(rentTableMutex());
        plans = readRentTable(*ctx.store, *ctx.userId);
    }
    const std::string today = chinaDate(ctx.nowMs);
    std::int64_t total = 0;
    int running = 0;
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& plan : plans) {
        if (plan.status != 1) continue;
        ++running;
        // Adds one period of each running plan, whatever its cycle: 3,000 monthly and 9,000
        // quarterly show as 12,000.00.
        total += plan.amountFen;
        rows.push_back({{"bankInfo", rentShownCard(ctx, plan)},
                        {"nextDate", "下次扣款：" + rentNextDate(plan, today)},
                        {"planTitle", rentPlanTitle(plan)},
                        {"planDateAndAmount", rentSchedule(plan)},
                        {"rentOrMortgagePlanId", plan.id},
                        {"planType", plan.planType}});
    }
    // The add button follows the same limit that rentAdd enforces under the lock.
    return Reply::ok({{"planId", kRentProductId},
                      {"planTitle", "每期合计扣款金额"},
                      {"planAmount", rentGrouped(total)},
                      {"showAddNewPlanStatus", running < kRentPlanMaxRunning ? 1 : 0},
                      {"planList", rows}});
}

// Takes the lock itself and returns a copy, so changes to the result are not saved. It
// dereferences the store and the user id, which callers check first.
std::optional<RentPlan> rentFind(RequestContext& ctx, const std::string& id) {
    std::lock_guard lock(rentTableMutex());
    for (auto& plan : readRentTable(*ctx.store, *ctx.userId))
        if (plan.id == id) return plan;
    return std::nullopt;
}

// Pages through a plan's payments. dataType 0 lists them all, 1 the paid and 2 the failed ones,
// matching RentPayment::status.
Reply rentRecords(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto dataType = ctx.integer("dataType");
    if (!dataType || *dataType < 0 || *dataType > 2)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // A missing count gives 20; 0 becomes 1 and 500 becomes 50.
    const std::int64_t count =
        std::clamp<std::int64_t>(ctx.integer("count").value_or(20), 1, kRentRecordMaxCount);
    const std::string start = ctx.text("startIndex").value_or("-1");
    auto plan = rentFind(ctx, ctx.text("rentOrMortgagePlanId").value_or(""));
    nlohmann::json rows = nlohmann::json::array();
    // An unknown plan answers an empty list here, while the detail route refuses it.
    if (!plan) return Reply::ok({{"paymentRecordList", rows}});
    std::vector<RentPayment> group;
    // Newest first.
    for (auto it = plan->payments.rbegin(); it != plan->payments.rend(); ++it)
        if (*dataType == 0 || it->status == *dataType) group.push_back(*it);
    std::size_t begin = 0;
    // startIndex is the id of the last row the client has, and the page starts after it: with that
    // row at index 1, begin is 2. An id that is not in the filtered group gives an empty page
    // instead of starting over. "-1" or an empty text means the first page.
    if (start != "-1" && !start.empty()) {
        auto at = std::find_if(group.begin(), group.end(),
                               [&](const RentPayment& p) { return p.id == start; });
        begin = at == group.end() ? group.size() : static_cast<std::size_t>(at - group.begin()) + 1;
    }
    for (std::size_t i = begin; i < group.size() && rows.size() < static_cast<std::size_t>(count);
         ++i) {
        const auto& p = group[i];
        // indexId is the value that comes back as startIndex, so payment ids must be unique within
        // a plan.
        rows.push_back({{"indexId", p.id},
                        {"recordId", p.id},
                        {"recordTime", p.time},
                        {"recordTitle", rentPlanTitle(*plan) + "扣款"},
                        {"tradeType", 12},
                        {"recordAmount", rentGrouped(p.amountFen) + "元"},
                        {"houseRecordId", plan->id},
                        {"tradeStatus", p.status},
                        {"recordDescription", p.status != 1 ? "扣款失败"
                                              : p.makeUp()  ? "补扣成功"
                                                            : "扣款成功"},
                        {"pageTitle", "转出详情"}});
    }
    return Reply::ok({{"paymentRecordList", rows}});
}

// What the failed periods still owe, in fen.

// The detail page's notice while a failed period is owed: what it was, that nothing was
// taken, and the way on (the balance topped up, the next day's run pays it).
std::string rentFailureNotice(const RentPlan& plan) {
    const auto owed = rentOwedPeriods(plan);
    if (owed.empty()) return {};
    // One owed period is named by its day and amount; several by the oldest day, their number and
    // the sum, such as two of 3,000 as 6,000.00. The text ends without the unit, because the
    // sentence added below begins with it.
    const std::string what =
        owed.size() == 1 ? owed.front().periodDay() + "扣款" + rentGrouped(owed.front().amountFen)
                         : owed.front().periodDay() + "起" + std::to_string(owed.size()) +
                               "期扣款共" + rentGrouped(rentOwedFen(plan));
    return what + "元失败：活期余额不足，未扣款。请买入活期宝补足余额，次日将自动补扣";
}

// Builds the detail page for a running or a stopped plan. A stopped one keeps its totals but gets
// no coming dates, no buy offer and no failure notice, and its two "AbnormalTips" texts are
// filled.
Reply rentDetail(RequestContext& ctx) {
    if (!ctx.store || !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto plan = rentFind(ctx, ctx.text("rentOrMortgagePlanId").value_or(""));
    if (!plan) return Reply::fail(kRentRefused, "计划不存在");
    std::int64_t paidFen = 0;
    int paidTimes = 0;
    // Late payments count here too, as they are rows of status 1; the failed rows they settle do
    // not.
    for (const auto& p : plan->payments)
        if (p.status == 1) {
            paidFen += p.amountFen;
            ++paidTimes;
        }
    const std::string today = chinaDate(ctx.nowMs);
    std::string next = rentNextDate(*plan, today);
    nlohmann::json periods = nlohmann::json::array();
    RentPlan walk = *plan;
    // Lists the next three deduction dates, each found from the one before. A half-yearly plan
    // next due on 15 January gives 15 January, 15 July and 15 January again.
    for (int i = 0; i < 3 && plan->status == 1; ++i) {
        periods.push_back(
            {{"title", next}, {"subTitle", "扣款" + rentGrouped(plan->amountFen) + "元"}});
        // Puts the copy's first date on the period just listed, so the search in the other branch
        // steps one cycle on from there. The plan itself is not changed.
        walk.date = next;
        if (rentParseDay(plan->date)) {
            // Day-of-month plans: the same day a month later.
            auto d = rentParseDate(next).value();
            d.m += 1;
            if (d.m > 12) d = RentDay{d.y + 1, 1, d.d};
            next = rentDateText(d);
        } else {
            next = rentNextDate(walk, next);
        }
    }
    const std::int64_t demand = ctx.ledger ? ctx.ledger->holdingFen(*ctx.userId, "demand") : 0;
    const bool running = plan->status == 1;
    // planDateForModify is the raw stored date; sent back unchanged, it passes rentReadInput as
    // the kept date. showBuy compares the balance with what is owed if there is anything, else
    // with one period: 2,000 against an owed 3,000 gives 1, and a balance equal to the need gives
    // 0.
    return Reply::ok(
        {{"planIntroduceUrl", ctx.origin + "/h5/rentPlanIntroduce.html"},
         {"rentCycleType", plan->cycle},
         {"planDateForModify", plan->date},
         {"planAmount", fenText(plan->amountFen)},
         {"stopPlanTitle", "确定终止" + rentPlanTitle(*plan) + "？"},
         {"stopPlanAbnormalTips", running ? "" : "计划已终止"},
         {"stopPlanContent", "终止后将不再自动扣款，已扣款项不受影响"},
         {"cancelStopPlanText", "再想想"},
         {"updatePlanAbnormalTips", running ? "" : "计划已终止，无法修改"},
         {"currentAssetsTitle", "活期资产" + rentGrouped(demand) + "元"},
         {"planDate", rentSchedule(*plan)},
         {"planAmountDescription", "每期扣款" + rentGrouped(plan->amountFen) + "元"},
         {"bankCardInfo", rentShownCard(ctx, *plan)},
         {"successTurnOutTimes", std::to_string(paidTimes) + "期"},
         {"successTurnOutTitle", "已成功扣款"},
         // The page shows the amount bare: the caption carries its unit.
         {"accumulateTurnOutTitle", "累计扣款(元)"},
         {"accumulateTurnOutAmount", rentGrouped(paidFen) + "元"},
         {"nextTurnOutDate", running ? "下次扣款：" + rentNextDate(*plan, today) : "计划已终止"},
         // The balance cannot pay what is owed, or else the next period: the header offers
         // to buy.
         {"showBuy",
          running && demand < (rentOwedFen(*plan) > 0 ? rentOwedFen(*plan) : plan->amountFen) ? 1
                                                                                              : 0},
         {"restrictionPurchaseInfo", running ? rentFailureNotice(*plan) : std::string()},
         {"nextPlanProgress", periods}});
}

// Ends a plan. Its periods that failed are no longer collected either, since the deduction run
// passes over plans that are not running.
Reply rentStop(RequestContext& ctx) {
    std::vector<RentPlan> plans;
    RentPlan stopped;
    auto stop = [](RentPlan& plan) -> std::optional<Reply> {
        // Just the status changes; the row stays for the detail and record pages.
        plan.status = 2;
        return std::nullopt;
    };
    if (auto refusal =
            rentEditRunningPlan(ctx, kRentStopCheckType, "计划已终止", stop, plans, stopped))
        return *refusal;
    const std::string title = rentPlanTitle(stopped);
    // `plans` is the table after the stop, so the plan just ended is not counted: of two running
    // plans one is left, and the answer is "2".
    const auto running =
        std::count_if(plans.begin(), plans.end(), [](const RentPlan& p) { return p.status == 1; });
    return Reply::ok({{"stopResultTitle", title + "已终止"},
                      {"stopResultSubtitle", "终止日期：" + chinaDate(ctx.nowMs)},
                      {"stopResultDescription", "终止后将不再自动扣款"},
                      // Back to the list while other plans run, else to the root.
                      {"completeJumpType", running > 0 ? "2" : "1"}});
}

// Whether the plan deducts on the date: a day-of-month plan on that day of every month, a
// plan with a first date on it and every cycle (1, 3 or 6 months) after it; never on or
// before the day it was set up, and once a period: after a period ran (paid or failed), the
// next runs a whole cycle later at the earliest, whatever day the plan was changed to.
bool rentDueOn(const RentPlan& plan, const std::string& date) {
    const auto day = rentParseDate(date);
    // createDate is compared as text, like the other dates. An unreadable date is not due.
    if (!day || date <= plan.createDate || rentPeriodRan(plan, *day)) return false;
    if (auto monthDay = rentParseDay(plan.date)) return day->d == *monthDay;
    const auto first = rentParseDate(plan.date);
    // A changed plan may have a first date still ahead, and nothing is due before it. The day must
    // match exactly, so the month count below is a whole number of months.
    if (!first || date < plan.date || day->d != first->d) return false;
    // First date 15 January, quarterly: 15 July is 6 months on, 6 % 3 is 0, so it is due; 15 June
    // gives 5 and is not. The first date itself gives 0 and is due.
    const int months = (day->y - first->y) * 12 + (day->m - first->m);
    return months % rentStepMonths(plan) == 0;
}

// A rent deduction out of the current product: its entry, moving the amount when it is
// paid, nothing when it failed.
TradeRecord rentPayTrade(const std::string& userId, const RentPlan& plan, std::int64_t fen,
                         bool paid) {
    TradeRecord trade;
    trade.userId = userId;
    trade.kind = kRentPayKind;
    trade.product = "demand";
    trade.amountFen = fen;
    // The ledger entry names the amount in both cases, but the holding moves by minus the amount
    // when paid and by 0 when failed.
    trade.holdingDeltaFen = paid ? -fen : 0;
    trade.status = paid ? TradeStatus::Succeeded : TradeStatus::Failed;
    trade.extra = {{"rentOrMortgagePlanId", plan.id}, {"planType", plan.planType}};
    if (!paid) trade.extra["reason"] = "活期余额不足";
    return trade;
}

// The failed periods the balance now covers, oldest first, each paid with the amount it was
// due with; one still short waits for the next day. False when an entry was refused.
bool rentPayOwed(RequestContext& ctx, RentPlan& plan) {
    for (const auto& owed : rentOwedPeriods(plan)) {
        // The balance is read anew for each period because the trade before lowered it. With 5,000
        // in hand and two periods of 3,000 owed, the first is paid and the remaining 2,000 stop
        // the loop. Returning true marks a short balance as a normal outcome, not as work left
        // undone.
        if (ctx.ledger->holdingFen(*ctx.userId, "demand") < owed.amountFen) return true;
        TradeRecord trade = rentPayTrade(*ctx.userId, plan, owed.amountFen, true);
        trade.extra["period"] = owed.periodDay();
        // The trade goes first: a payment row without its ledger entry would mark the period as
        // settled though no money moved.
        if (ctx.ledger->post(trade) != Ledger::PostResult::Posted) return false;
        // The "-paid" ending keeps this id apart from the failed row's, which is the plan id and
        // the same day. The last value carries the old period's day, by which rentOwedPeriods
        // finds it settled.
        plan.payments.push_back({plan.id + "-" + owed.periodDay() + "-paid", owed.amountFen,
                                 chinaTimeText(ctx.nowMs, "%Y-%m-%d %H:%M"), 1, owed.periodDay()});
    }
    return true;
}

// The day's deductions: first each running plan's failed periods the balance now covers,
// then each running plan due today pays its amount out of the current product once (one
// payment per plan and date); a balance short of it fails that period, recorded as a failed
// payment and a failed trade that moves nothing, and the period stays owed. Each plan's day
// is one transaction.
void runRentDeductions(RequestContext& ctx) {
    const std::string today = chinaDate(ctx.nowMs);
    std::vector<std::string> due;
    // Just a list of candidates; each plan is read again and checked again under the lock below,
    // since it may be stopped or changed in the meantime.
    for (const auto& plan : readRentTable(*ctx.store, *ctx.userId))
        if (plan.status == 1 && (rentDueOn(plan, today) || !rentOwedPeriods(plan).empty()))
            due.push_back(plan.id);
    bool left = false;
    for (const auto& planId : due) {
        // Opened per plan, so the trades and the table row of one plan are committed together, and
        // a plan that cannot be recorded does not hold back the others. The `continue` paths below
        // leave without a commit.
        Database::Transaction tx(ctx.store->database());
        std::lock_guard lock(rentTableMutex());
        auto plans = readRentTable(*ctx.store, *ctx.userId);
        auto plan = std::find_if(plans.begin(), plans.end(),
                                 [&](const RentPlan& p) { return p.id == planId; });
        if (plan == plans.end() || plan->status != 1) continue;
        if (!rentPayOwed(ctx, *plan)) {
            left = true;
            continue;
        }
        // One id per plan and date, so a second pass on the same day finds the row and does not
        // charge again.
        const std::string paymentId = planId + "-" + today;
        const bool ranToday = std::any_of(plan->payments.begin(), plan->payments.end(),
                                          [&](const RentPayment& p) { return p.id == paymentId; });
        // Asked again because a plan can be on the list for an owed period alone.
        if (!ranToday && rentDueOn(*plan, today)) {
            // Measured after the owed periods were paid. With 5,000 in hand, 3,000 owed and 3,000
            // due, the owed part is taken, 2,000 remain, and today's period fails and is owed in
            // turn.
            const bool enough = ctx.ledger->holdingFen(*ctx.userId, "demand") >= plan->amountFen;
            TradeRecord trade = rentPayTrade(*ctx.userId, *plan, plan->amountFen, enough);
            // A failed deduction is posted as well, so it shows in the ledger; being refused by
            // the ledger is a different case and leaves the period to be tried again.
            if (ctx.ledger->post(trade) != Ledger::PostResult::Posted) {
                left = true;
                continue;
            }
            plan->payments.push_back({paymentId, plan->amountFen,
                                      chinaTimeText(ctx.nowMs, "%Y-%m-%d %H:%M"), enough ? 1 : 2,
                                      today});
        }
        if (!writeRentTable(*ctx.store, *ctx.userId, plans) || !tx.commit()) left = true;
    }
    // The other plans' periods are kept; a refused one stays due for the next pass.
    if (left) throw DueWorkLeft("rent deduction not recorded");
}

// Fills an account's plans from its set-up data. Without the "rentPlans" member nothing is
// touched; with it the whole table is replaced, and an error in any row returns before the write,
// so the table is not half filled.
bool seedRentPlans(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto it = members.find(kRentSeedMember);
    if (it == members.end()) return true;
    // `error` may be null, in which case just the false result tells of the failure.
    auto fail = [error](const char* text) {
        if (error) *error = text;
        return false;
    };
    if (!it->is_array() || !ctx.store || !ctx.userId) return fail("rentPlans must be a list");
    std::vector<RentPlan> plans;
    const auto card = rentCardOf(ctx);
    for (const auto& row : *it) {
        if (!row.is_object()) return fail("each rent plan must be an object");
        RentPlan plan;
        plan.id = row.value("id", std::string());
        // Numbered against the plans read so far, so a generated id avoids those of earlier rows.
        if (plan.id.empty()) plan.id = nextRentPlanId(plans);
        plan.planType = row.value("planType", 1);
        // Must be above zero, but the minimum and maximum for users are not applied, so test data
        // can go beyond them.
        const auto amount = fenFromText(row.value("amount", std::string("3000.00")));
        if (!amount || *amount <= 0) return fail("a rent plan's amount must be an amount");
        plan.amountFen = *amount;
        plan.cycle = plan.planType == 2 ? 0 : row.value("rentCycleType", 1);
        plan.date = row.value("date", std::string("5"));
        plan.status = row.value("status", 1);
        plan.cardText = row.value("cardText", card.text);
        // Set 90 days back, so that a seeded plan can be due on the day it is loaded; today's date
        // would rule that out.
        plan.createDate = chinaDate(ctx.nowMs, 90);
        if (auto pays = row.find("payments"); pays != row.end() && pays->is_array()) {
            int n = 0;
            for (const auto& p : *pays) {
                const auto fen = fenFromText(p.value("amount", fenText(plan.amountFen)));
                if (!fen) return fail("a payment's amount must be an amount");
                // Ids run "rp1-1", "rp1-2" and so on. A braced list is evaluated left to right, so
                // the default time sees n after the increment: the first payment is one day old,
                // the second two. The period stays empty, and the day of `time` stands for it.
                plan.payments.push_back({plan.id + "-" + std::to_string(++n), *fen,
                                         p.value("time", chinaDate(ctx.nowMs, n)),
                                         p.value("status", 1)});
            }
        }
        plans.push_back(plan);
    }
    // No read is needed under the lock, as the new list replaces the old one without merging.
    std::lock_guard lock(rentTableMutex());
    writeRentTable(*ctx.store, *ctx.userId, plans);
    return true;
}

// A static page held in the program, so the introduction links answer without a file on disk.
constexpr const char kRentIntroducePage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>房租房贷计划说明</title></head>"
    "<body><h1>房租房贷计划</h1><p>按月、按季度或按半年自动从绑定的银行卡扣款，按时交租还贷。"
    "</p></body></html>";

}  // namespace

// Ties the handlers to the router; everything else here is local to the file. Three routes go by
// path alone, while the four of the older protocol also carry a connection type number, which must
// match what clients send. All seven require a signed-in user.
void registerRentPlanRoutes(Router& router) {
    router.add({.path = "v1/plan/rentOrMortgagePlan/setting",
                .auth = Auth::Required,
                .handler = rentSetting});
    router.add({.path = "v1/plan/rentOrMortgagePlan/detail",
                .auth = Auth::Required,
                .handler = rentDetail});
    router.add({.method = "POST",
                .path = "v1/plan/rentOrMortgagePlan/stop",
                .auth = Auth::Required,
                .handler = rentStop});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/addRentOrMortgagePlan",
                .auth = Auth::Required,
                .connectionType = kRentAddType,
                .handler = rentAdd});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/modifyRentOrMortgagePlan",
                .auth = Auth::Required,
                .connectionType = kRentModifyType,
                .handler = rentModify});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/loadRentOrMortgagePlanList",
                .auth = Auth::Required,
                .connectionType = kRentListType,
                .handler = rentList});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "plan/loadRentOrMortgagePaymentRecordList",
                .auth = Auth::Required,
                .connectionType = kRentRecordType,
                .handler = rentRecords});
    router.addContent("/h5/rentPlanIntroduce.html",
                      {"text/html; charset=utf-8", kRentIntroducePage});
    // The seeder and the due runner are called by the router, not by a request path: one loads
    // "rentPlans" into an account, the other collects what is due.
    router.addAccountSeeder(seedRentPlans);
    router.addDueRunner("rentDeductions", runRentDeductions);
}

}  // namespace qvserver
