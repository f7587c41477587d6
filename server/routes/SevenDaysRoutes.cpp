/*
 * Serves the seven-days plan's sale page, reservation and exit, and seeds a test account's
 * holding. The sale book works out the sale state for a moment from its own settings and the
 * ledger's joins of the day; the page and the reservation both go by that result, so they agree on
 * the next sale's date. Exits bypass the book: they check the request against today's maximum,
 * then the payment password, then post one ledger trade. Holdings live in the ledger and
 * reservations in the user's state, while the book is shared by the handlers and whoever looks it
 * up by router.
 */
#include "server/routes/SevenDaysRoutes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SevenDaysRecordRoutes.h"

namespace qvserver {
namespace {

constexpr char kSevenDaysDemand[] = "demand";
// saleAt counts the day's sales by this kind, so a trade posted under another kind uses no quota.
constexpr char kSevenDaysJoinKind[] = "sevenDaysJoin";
constexpr char kSevenDaysExitKind[] = "sevenDaysExit";
// User-state key that the reservation writes and the product page reads back to show the sale as
// booked.
constexpr char kSevenDaysReservedKey[] = "sevenDaysReservedDate";
constexpr std::int64_t kSevenDaysHourMs = 60LL * 60 * 1000;
// Reservations close this long before a sale opens ("on sale soon").
constexpr std::int64_t kSevenDaysReserveCloseMs = 5LL * 60 * 1000;

constexpr char kSevenDaysMessageOnSale[] = "7天计划正在发售，请直接加入";
constexpr char kSevenDaysMessageReserveClosed[] = "即将开售，请稍后直接加入";
constexpr char kSevenDaysMessageBadDate[] = "预约日期有误，请刷新后重试";
constexpr char kSevenDaysMessageBadAmount[] = "请输入正确的退出金额";
constexpr char kSevenDaysMessageNotMultiple[] = "退出金额须为100元的整数倍";
// Sent with today's maximum appended when the page's figure is too high, and alone when the ledger
// itself refuses the trade.
constexpr char kSevenDaysMessageOverMax[] = "退出金额超过今日可退出金额";
constexpr char kSevenDaysMessageNothingLeft[] =
    "7天计划已无可退出资金，到期和已退出的金额都在余额中";
constexpr char kSevenDaysMessageNoPassword[] = "请先设置支付密码";
constexpr char kSevenDaysMessageExitFailed[] = "退出失败，请稍后重试";

// Sale books keyed by router address, so several servers in one process keep separate quotas and
// opening hours. The static is built on the first call.
PerServerState<SevenDaysSaleBook>& sevenDaysBooks() {
    static PerServerState<SevenDaysSaleBook> books;
    return books;
}

// "1234567.80" -> "1,234,567.80".
std::string sevenDaysGroupedFen(std::int64_t fen) {
    // Commas go in from the right, and inserting at end leaves the digits before it in place, so
    // end stays a valid index. For "1234567.80" the point is at 7: a comma at 4 gives
    // "1234,567.80", one at 1 gives "1,234,567.80", and the loop stops.
    std::string text = fenText(fen);
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t point = text.find('.');
    std::size_t end = point == std::string::npos ? text.size() : point;
    // Skips the minus sign when counting digits; otherwise "-123.00" would become "-,123.00".
    const std::size_t begin = negative ? 1 : 0;
    while (end > begin + 3) {
        end -= 3;
        text.insert(end, ",");
    }
    return text;
}

// Month and day of a China date text: "2026-01-01" -> "1月1日".
std::string sevenDaysMonthDay(const std::string& date) {
    // Only the length is checked. std::stoi drops the leading zero ("01" gives 1) but throws on
    // text that is not a number, so callers should pass a yyyy-MM-dd date.
    if (date.size() != 10) return date;
    return std::to_string(std::stoi(date.substr(5, 2))) + "月" +
           std::to_string(std::stoi(date.substr(8, 2))) + "日";
}

// The caller's record with the plan holding as it was when the request began; a later step that
// needs the current figure has to ask the ledger again.
struct SevenDaysUser {
    UserRecord record;
    std::int64_t holdingFen = 0;
};

// Gives nullopt both for a visitor and for a user id the store has no record of. The product page
// then shows its visitor state, while the reservation and exit handlers answer that the session
// has ended.
std::optional<SevenDaysUser> sevenDaysUser(RequestContext& ctx) {
    if (!ctx.userId) return std::nullopt;
    auto user = ctx.store->userById(*ctx.userId);
    if (!user) return std::nullopt;
    return SevenDaysUser{*user, ctx.ledger->holdingFen(user->userId, kSevenDaysProduct)};
}

// Today's maximum exit in whole yuan, as the plan page shows it too.
std::int64_t sevenDaysTodayMaxExitYuan(RequestContext& ctx, const SevenDaysUser& user) {
    // The ledger figure is already fen of whole yuan, so the division loses nothing: 5000000 fen
    // gives 50000. The exit page and the submit check both come through here, so the limit offered
    // is worked out the same way as the limit enforced.
    return sevenDaysTodayMaxExitFen(*ctx.ledger, user.record.userId, ctx.nowMs) / 100;
}

// Each date text is "MM/dd##label". A page opened on 1 January shows 01/01 for joining, 01/08 for
// the end of the lock and 01/09 for the transfer.
nlohmann::json sevenDaysLockInfo(std::int64_t nowMs) {
    auto monthDay = [](std::int64_t ms) { return chinaTimeText(ms, "%m/%d"); };
    return {{"lockDesc", "加入七天计划，锁定期7天"},
            {"feelingsDesc", "到期本息自动转入活期宝"},
            {"startDateDesc", monthDay(nowMs) + "##今日加入"},
            {"endDateDesc", monthDay(nowMs + 7 * kDayMs) + "##锁定期结束"},
            // The term pays itself out at 00:00 of this day (the join result's date).
            {"unlockDesc", monthDay(nowMs + 8 * kDayMs) + "##转入活期宝"}};
}

nlohmann::json sevenDaysIntroduceList(const std::string& origin) {
    auto row = [&](const char* icon, const char* title, const char* content) {
        return nlohmann::json{{"introduceImageUrl", origin + "/images/" + icon},
                              {"introduceTitle", title},
                              {"introduceContent", content}};
    };
    return nlohmann::json::array(
        {row("sevenday_intro_1.png", "什么是七天计划",
             "七天计划每日限量发售，加入后锁定7天，到期本息自动转入活期宝。"),
         row("sevenday_intro_2.png", "收益如何计算",
             "加入次日起按日计算收益，收益每日计入七天计划资产。"),
         row("sevenday_intro_3.png", "如何退出",
             "到期本息自动转入活期宝，无需申请；计划中不在锁定期的资金可申请退出，每日可退出"
             "的金额以页面显示为准，退出金额须为100元的整数倍。")});
}

Reply sevenDaysDetail(RequestContext& ctx, const std::shared_ptr<SevenDaysSaleBook>& book) {
    const auto sale = book->saleAt(ctx.nowMs, *ctx.ledger);
    const auto user = sevenDaysUser(ctx);
    // The button is 1 while on sale, 3 when this user has reserved the next sale, 4 in the last
    // five minutes before it opens, and 2 when it can be reserved. The reservation is tested
    // before the closing window, so a user who has booked still sees 3 at 09:58 for a 10:00 sale.
    int buyButtonStatus = 1;
    if (sale.saleStatus != 1) {
        const std::string reserved =
            user ? stateText(user->record.state, kSevenDaysReservedKey) : std::string();
        if (user && reserved == sale.nextSaleDate)
            buyButtonStatus = 3;
        else if (sale.nextSaleMs - ctx.nowMs <= kSevenDaysReserveCloseMs)
            buyButtonStatus = 4;
        else
            buyButtonStatus = 2;
    }
    // 0 for a visitor, 1 for a user with nothing in the plan, 2 for a user with a holding.
    const int planStatus = !user ? 0 : (user->holdingFen > 0 ? 2 : 1);
    // Whole percent, rounded down: 25050000 fen sold of 100000000 gives 25. A zero quota gives 0
    // instead of dividing by zero, and the clamp below keeps an oversold day at 100.
    const std::int64_t rate = sale.quotaFen > 0 ? sale.soldFen * 100 / sale.quotaFen : 0;
    nlohmann::json data{
        {"sevenDaysPlanId", "SD" + sale.saleDate},
        {"buyButtonStatus", buyButtonStatus},
        {"productSaleStatus", sale.saleStatus},
        {"sevenDayPlanStatus", planStatus},
        {"todayHaveSoldAmount", sevenDaysGroupedFen(sale.soldFen) + "元"},
        {"todaySurplusAmount",
         sevenDaysGroupedFen(std::max<std::int64_t>(0, sale.quotaFen - sale.soldFen)) + "元"},
        {"todayHaveSoldRate", std::clamp<std::int64_t>(rate, 0, 100)},
        {"nextSaleTime", sale.nextSaleMs},
        {"nextSaleAmount", sevenDaysGroupedFen(sale.quotaFen) + "元"},
        {"nextSaleAmountDescription", "下期发售金额"},
        {"lockInfo", sevenDaysLockInfo(ctx.nowMs)},
        {"productIntroduceList", sevenDaysIntroduceList(ctx.origin)}};
    return Reply::ok(std::move(data));
}

Reply sevenDaysReserve(RequestContext& ctx, const std::shared_ptr<SevenDaysSaleBook>& book) {
    auto user = sevenDaysUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto sale = book->saleAt(ctx.nowMs, *ctx.ledger);
    if (sale.saleStatus == 1) return Reply::fail(KQVErrorCodeBadRequest, kSevenDaysMessageOnSale);
    const std::string reserved = stateText(user->record.state, kSevenDaysReservedKey);
    // A user who already holds this reservation passes even inside the closing window, so
    // repeating the request succeeds again instead of failing.
    if (reserved != sale.nextSaleDate && sale.nextSaleMs - ctx.nowMs <= kSevenDaysReserveCloseMs)
        return Reply::fail(KQVErrorCodeBadRequest, kSevenDaysMessageReserveClosed);
    // The app names the day in its own time zone: a day either side of the sale's China
    // date is the same sale.
    const std::string planTime = ctx.text("planTime").value_or("");
    const std::string accepted[] = {chinaDate(sale.nextSaleMs, 1), sale.nextSaleDate,
                                    chinaDate(sale.nextSaleMs, -1)};
    if (std::find(std::begin(accepted), std::end(accepted), planTime) == std::end(accepted))
        return Reply::fail(KQVErrorCodeBadRequest, kSevenDaysMessageBadDate);
    // Stores the sale's own China date, not the day the app sent, because the product page
    // compares the stored text with nextSaleDate exactly.
    if (!ctx.store->updateUserState(user->record.userId,
                                    {{kSevenDaysReservedKey, sale.nextSaleDate}}))
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    const std::string when =
        sevenDaysMonthDay(sale.nextSaleDate) + " " + chinaTimeText(sale.nextSaleMs, "%H:%M");
    return Reply::ok(
        {{"reservePromptTitle", "预约成功"},
         {"reservePromptContent", "您已成功预约" + when + "开售的7天计划，开售后即可加入。"}});
}

Reply sevenDaysTurnOutInfo(RequestContext& ctx) {
    auto user = sevenDaysUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    return Reply::ok(
        {{"sliderTitle", "本次退出金额(元)"},
         {"maxAssets", sevenDaysTodayMaxExitYuan(ctx, *user)},
         {"baseAmount", kSevenDaysExitBaseYuan},
         {"maxAssetsTitle", "今日最多可退出(元)"},
         {"tips", "退出金额将转入账户余额，可随时买入或提现。每日可退出金额以页面显示为准。"}});
}

// Whole yuan of an amount text of digits only; nullopt for anything else.
std::optional<std::int64_t> sevenDaysWholeYuan(const std::string& text) {
    // Twelve digits at most keeps both the sum here and the later conversion to fen well inside 64
    // bits. Signs, spaces and decimals are refused, so "1000.00" gives nullopt; leading zeros
    // pass, so "0100" gives 100.
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t yuan = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        yuan = yuan * 10 + (c - '0');
    }
    return yuan;
}

// The amount is settled before the password is looked at, so a request with a bad amount never
// reaches the password check. Nothing is posted until every check has passed.
Reply sevenDaysTurnOutSubmit(RequestContext& ctx) {
    auto user = sevenDaysUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto yuan = sevenDaysWholeYuan(ctx.text("amount").value_or(""));
    if (!yuan || *yuan <= 0) return Reply::fail(KQVErrorCodeBadRequest, kSevenDaysMessageBadAmount);
    if (*yuan % kSevenDaysExitBaseYuan != 0)
        return Reply::fail(KQVErrorCodeBadRequest, kSevenDaysMessageNotMultiple);
    // A page loaded before the plan paid out or the day's exits offers more than is left: the
    // refusal says what is left now, and where the money went.
    if (const auto maxYuan = sevenDaysTodayMaxExitYuan(ctx, *user); *yuan > maxYuan) {
        // Asks the ledger again instead of using the holding read at the start, so the wording
        // fits what the plan holds now.
        if (ctx.ledger->holdingFen(user->record.userId, kSevenDaysProduct) <= 0)
            return Reply::fail(KQVErrorCodeBadRequest, kSevenDaysMessageNothingLeft);
        return Reply::fail(KQVErrorCodeBadRequest, std::string(kSevenDaysMessageOverMax) +
                                                       "，今日最多可退出" +
                                                       std::to_string(maxYuan) + "元");
    }
    if (ctx.integer("passwordType").value_or(0) != 1)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // Only Passed leaves the switch; the other results return here, before any money moves.
    switch (checkPaymentSecret(*ctx.store, user->record.userId, ctx.text("password").value_or(""),
                               PaymentSecretKind::PasswordMd5, ctx.nowMs)) {
        case PaymentSecretCheck::Passed:
            break;
        case PaymentSecretCheck::Locked:
            return Reply::fail(KQVErrorCodePayPasswordLocked, kMessagePayPasswordLocked);
        case PaymentSecretCheck::NotSet:
            return Reply::fail(KQVErrorCodeBadRequest, kSevenDaysMessageNoPassword);
        case PaymentSecretCheck::Wrong:
            return Reply::fail(KQVErrorCodePayPasswordWrong, kMessagePayPasswordWrong);
    }
    const std::int64_t fen = *yuan * 100;
    const std::string amountText = sevenDaysGroupedFen(fen);
    // One entry: off the plan, onto the balance.
    TradeRecord exit;
    exit.userId = user->record.userId;
    exit.kind = kSevenDaysExitKind;
    exit.product = kSevenDaysProduct;
    exit.counterProduct = kSevenDaysDemand;
    exit.amountFen = fen;
    // Negative because the money leaves the plan; amountFen keeps the positive size. An exit of
    // 1000 yuan has amountFen 100000 and holdingDeltaFen -100000.
    exit.holdingDeltaFen = -fen;
    const auto posted = ctx.ledger->post(exit);
    // The holding can shrink between the maximum check above and this post, so the ledger's own
    // refusal is reported as an amount over the limit.
    if (posted == Ledger::PostResult::InsufficientHolding)
        return Reply::fail(KQVErrorCodeBadRequest, kSevenDaysMessageOverMax);
    if (posted != Ledger::PostResult::Posted)
        return Reply::fail(KQVErrorCodeServerBusy, kSevenDaysMessageExitFailed);
    return Reply::ok(
        {{"businessId", exit.orderNo}, {"amount", fenText(fen)}, {"amountText", amountText}});
}

// Returns true when there is nothing to seed, and false with a reason only when the member is
// malformed or the ledger refuses the trade.
bool seedSevenDays(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!members.is_object() || !ctx.userId) return true;
    auto it = members.find("sevenDaysFen");
    if (it == members.end()) return true;
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0)
        return fail("sevenDaysFen is not a whole number of fen");
    // The member is a target, not an addition. With 300000 fen held, a target of 500000 posts a
    // join of 200000, a target of 100000 posts an "adjust" of -200000, and a target of 300000
    // posts nothing.
    const std::int64_t delta =
        it->get<std::int64_t>() - ctx.ledger->holdingFen(*ctx.userId, kSevenDaysProduct);
    if (delta == 0) return true;
    TradeRecord trade;
    trade.userId = *ctx.userId;
    trade.kind = delta > 0 ? kSevenDaysJoinKind : "adjust";
    trade.product = kSevenDaysProduct;
    trade.amountFen = delta > 0 ? delta : -delta;
    trade.holdingDeltaFen = delta;
    // A seeded holding is one already out of its seven days' lock.
    trade.extra = {{"admin", true}, {"tradeMs", ctx.nowMs - 8 * kDayMs}};
    if (ctx.ledger->post(trade) != Ledger::PostResult::Posted)
        return fail("the seven-days holding was not changed");
    return true;
}

}  // namespace

// ---- The sale book

SevenDaysSale SevenDaysSaleBook::saleAt(std::int64_t nowMs, Ledger& ledger) const {
    SevenDaysSale sale;
    const std::int64_t dayStart = chinaDayStartMs(nowMs);
    TradeFilter today;
    today.kinds = {kSevenDaysJoinKind};
    today.fromMs = dayStart;
    today.skipFailed = true;
    today.skipSeeded = true;
    // Summed over every user, since the quota is shared by the whole server, and fetched before
    // the lock so the book's mutex is not held during the ledger call.
    const std::int64_t joined = ledger.totalsOfAllUsers(today).amountFen;
    std::lock_guard lock(mutex_);
    const std::int64_t open = dayStart + openHour_ * kSevenDaysHourMs;
    sale.saleDate = chinaDate(nowMs);
    sale.quotaFen = quotaFen_;
    // The preset amount counts only on the China date it was set for, so it drops out at midnight
    // without a reset.
    sale.soldFen = (soldDate_ == sale.saleDate ? soldFen_ : 0) + joined;
    // Before opening the status is 3 whatever has been sold, and the next sale is today's. From
    // the opening moment on, the next sale is tomorrow's at the same hour, even while today's is
    // still running. A zero quota is sold out as soon as it opens.
    if (nowMs < open) {
        sale.saleStatus = 3;
        sale.nextSaleMs = open;
    } else {
        sale.saleStatus = sale.soldFen >= sale.quotaFen ? 2 : 1;
        sale.nextSaleMs = open + kDayMs;
    }
    sale.nextSaleDate = chinaDate(sale.nextSaleMs);
    return sale;
}

void SevenDaysSaleBook::setOpenHour(int hour) {
    std::lock_guard lock(mutex_);
    openHour_ = std::clamp(hour, 0, 23);
}

// A negative quota becomes 0.
void SevenDaysSaleBook::setQuotaFen(std::int64_t fen) {
    std::lock_guard lock(mutex_);
    quotaFen_ = std::max<std::int64_t>(0, fen);
}

// Replaces any earlier preset instead of adding to it, and ties it to the China date of nowMs.
void SevenDaysSaleBook::setSoldTodayFen(std::int64_t nowMs, std::int64_t fen) {
    std::lock_guard lock(mutex_);
    soldDate_ = chinaDate(nowMs);
    soldFen_ = std::max<std::int64_t>(0, fen);
}

// ---- Routes

void registerSevenDaysRoutes(Router& router) {
    // The handlers capture the shared pointer, so the book lives as long as they do, and a setter
    // called through sevenDaysSaleBook changes their next answer.
    auto book = std::make_shared<SevenDaysSaleBook>();
    sevenDaysBooks().add(&router, book);
    router.add({.path = "v2/sevenDaysPlan/detail/info",
                .auth = Auth::Optional,
                .handler = [book](RequestContext& ctx) { return sevenDaysDetail(ctx, book); }});
    router.add({.method = "POST",
                .path = "v2/sevenDaysPlan/reserve",
                .auth = Auth::Required,
                .handler = [book](RequestContext& ctx) { return sevenDaysReserve(ctx, book); }});
    router.add({.path = "v1/sevenDaysPlan/turnOut/info",
                .auth = Auth::Required,
                .handler = sevenDaysTurnOutInfo});
    router.add({.method = "POST",
                .path = "v1/sevenDaysPlan/turnOut/submit",
                .auth = Auth::Required,
                .handler = sevenDaysTurnOutSubmit});
    router.addAccountSeeder(seedSevenDays);
}

std::shared_ptr<SevenDaysSaleBook> sevenDaysSaleBook(const Router& router) {
    return sevenDaysBooks().find(&router);
}

}  // namespace qvserver
