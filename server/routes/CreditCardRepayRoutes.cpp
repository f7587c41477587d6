/*
 * Serves repayment of a user's credit cards from their balance: paying at once with or without a
 * coupon, booking a repayment for a later day, and the bill, coupon and switch details the pages
 * show. Everything is kept as one JSON object in the user's state. A request handler gets a copy
 * of it through RepayCardAccess, and one that changes it holds a process-wide lock from the read
 * to the save. Money moves through the ledger, and a coupon or bill is altered only after any
 * trade it needs has been posted. A booking is just a record on its card until runBookedRepayments
 * pays or fails it on its day.
 */
#include "server/routes/CreditCardRepayRoutes.h"

#include <algorithm>
#include <mutex>

#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/CardHolderChecks.h"
#include "server/routes/CreditCardRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

using nlohmann::json;

constexpr const char kRepayStateKey[] = "creditCardRepay";
constexpr const char kRepaySeedMember[] = "creditCardRepay";
constexpr const char kRepayProtocolPath[] = "/h5/creditCardRepayProtocol.html";
constexpr const char kRepayTokenRefused[] = "支付验证已失效，请重新输入支付密码";
constexpr const char kRepayUnknownCard[] = "未找到该信用卡，请返回重试";
// 1.00 yuan, the least that can be repaid or booked; amounts are held in fen, a hundredth of a
// yuan.
constexpr std::int64_t kRepayMinFen = 100;
// 50000.00 yuan, used when a card has no maxRepayAmount of its own or one that repayFen cannot
// read.
constexpr std::int64_t kRepayDefaultMaxFen = 5000000;
// Bookings store a month and day without a year, so this window has to stay well under a year:
// within 60 days "03-05" can mean one date only.
constexpr int kRepayBookingDays = 60;
// The user has one slot for this, so a newer expired-coupon answer replaces the token of an
// earlier one.
constexpr const char kRepayRetryKey[] = "expiredCouponRetry";
constexpr std::int64_t kRepayRetryLifetimeMs = 5 * 60 * 1000;

// One lock for the repayment state of every user. It guards the whole read, change and save,
// because a save writes the complete object and would otherwise overwrite what another request
// saved in between. It is not recursive: code that holds it must not build a locked
// RepayCardAccess.
std::mutex& repayMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a copy, so changes are lost unless saveRepayState is called with it. An unknown user, a
// missing entry or an entry that is not an object all give an empty object, which lets callers
// index the result without checking.
json repayState(Store& store, const std::string& userId) {
    auto user = store.userById(userId);
    if (!user) return json::object();
    auto it = user->state.find(kRepayStateKey);
    if (it == user->state.end() || !it->is_object()) return json::object();
    return *it;
}

// Replaces the whole repayment entry, so the state passed in must come from a repayState read
// under the same hold of the lock.
bool saveRepayState(Store& store, const std::string& userId, const json& state) {
    return store.updateUserState(userId, {{kRepayStateKey, state}});
}

// The pointer leads into `state` and is good as long as that object lives and its cards list does
// not grow. Entries that are not objects are skipped; with duplicate ids the first one wins.
json* repayOwnCard(json& state, const std::string& creditCardId) {
    auto it = state.find("cards");
    if (it == state.end() || !it->is_array()) return nullptr;
    for (auto& card : *it)
        if (card.is_object() && card.value("creditCardId", std::string()) == creditCardId)
            return &card;
    return nullptr;
}

// The repayment state of one of the user's cards: a card of the credit-card list gets an
// empty state (bill not imported) on first use; a card only this route family seeded keeps
// its own texts.
json* repayCard(Store& store, const std::string& userId, json& state,
                const std::string& creditCardId) {
    if (json* card = repayOwnCard(state, creditCardId)) return card;
    // An id that is neither in the repayment state nor on the user's card list gives null, which
    // is what keeps one user from reaching another's card.
    if (creditCardId.empty() || !creditCardOf(store, userId, creditCardId)) return nullptr;
    // Indexing a missing "cards" creates it as null, so this covers both a first use and a value
    // of the wrong type. The entry added below exists in the caller's copy until that caller
    // saves; the read-only pages simply drop it.
    if (!state["cards"].is_array()) state["cards"] = json::array();
    state["cards"].push_back({{"creditCardId", creditCardId}});
    return &state["cards"].back();
}

// Reads an amount that is either a text in yuan ("1500.50" is 150050) or a whole number of yuan
// (1500 is 150000). A missing key, unreadable text or a fractional JSON number gives the fallback,
// so write fractions as text.
std::int64_t repayFen(const json& object, const char* key, std::int64_t fallback = 0) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_string()) return fenFromText(it->get<std::string>()).value_or(fallback);
    if (it->is_number_integer()) return it->get<std::int64_t>() * 100;
    return fallback;
}

// The wire's yuan number of an amount.
double repayYuan(std::int64_t fen) { return static_cast<double>(fen) / 100.0; }

std::string repayGrouped(std::int64_t fen) {
    std::string text = fenText(fen);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    const auto point = text.find('.');
    // Commas go in from the right, so the positions still to come on the left do not shift. For
    // "1234567.89" the point is at 7: a comma at 4 gives "1234,567.89", then one at 1 gives
    // "1,234,567.89". Stopping at 0 avoids a leading comma on "100000.00", and the sign was taken
    // off first so that "-100000.00" does not get one after it.
    for (auto at = static_cast<long>(point) - 3; at > 0; at -= 3)
        text.insert(static_cast<std::size_t>(at), ",");
    return negative ? "-" + text : text;
}

// "1500.500000" and "1500.5" to fen; digits past the fen must be zeros.
std::optional<std::int64_t> repayMoneyText(std::string text) {
    const auto point = text.find('.');
    if (point != std::string::npos && text.size() > point + 3) {
        // "1500.500000" is cut to "1500.50", while "1500.505" is refused rather than rounded, so
        // the amount charged is exactly the amount sent.
        if (text.find_first_not_of('0', point + 3) != std::string::npos) return std::nullopt;
        text.resize(point + 3);
    }
    return fenFromText(text);
}

// A seeded card's number text as the page shows it: a full number (the store keeps it
// sealed) only by its last four digits; any other text as it is.
std::string repayShownNumber(const json& card) {
    std::string text = card.value("creditCardNo", std::string());
    std::string digits = text;
    // Spaces are dropped just for the test and the masking; a text that is not purely digits is
    // returned with its own spacing.
    std::erase(digits, ' ');
    return cardDigitsOnly(digits) ? maskCardNumber(digits) : text;
}

json repayCardInfo(Store& store, const std::string& userId, const json& card) {
    // The credit-card list takes precedence. The texts in the repayment state serve a card that
    // exists only there.
    if (auto listed = creditCardOf(store, userId, card.value("creditCardId", std::string())))
        return listed->infoJson();
    return {{"creditCardId", card.value("creditCardId", std::string())},
            {"bankName", card.value("bankName", std::string())},
            {"creditCardNo", repayShownNumber(card)},
            {"bankIconUrl", card.value("bankIconUrl", std::string())},
            {"creditCardCategory", card.value("creditCardCategory", std::string())},
            {"bankSimpleCode", card.value("bankSimpleCode", std::string())}};
}

std::int64_t repayPaidOffStatus(const json& card) {
    // Anything but 2 reads as 1, not paid off, so the callers have two cases to handle.
    return card.value("paidOffStatus", std::int64_t{1}) == 2 ? 2 : 1;
}

// How far the bill's repayment day is, by the calendar: the days left, the day itself, or
// the days it is past. A bill without a known date keeps its own text, if any.
std::string repayDueText(const json& bill, std::int64_t nowMs) {
    const auto due = chinaDayStartOfDate(bill.value("repayDate", std::string()));
    if (!due) return bill.value("overdueDesc", std::string());
    // Both ends are starts of a China calendar day, so the hour does not matter: a bill due on the
    // 20th reads 3 days at any time on the 17th, 0 on the 20th and -2 on the 22nd.
    const std::int64_t days = (*due - chinaDayStartMs(nowMs)) / kDayMs;
    if (days > 0) return "距还款日还有" + std::to_string(days) + "天";
    if (days == 0) return "今天是还款日";
    return "已过还款日" + std::to_string(-days) + "天";
}

// The bill members shared by every reply that carries the card's bill.
void putRepayBill(json& data, const json& card, std::int64_t nowMs) {
    const json bill = card.value("bill", json::object());
    std::int64_t billType = bill.value("billType", std::int64_t{1});
    const std::int64_t paidOff = repayPaidOffStatus(card);
    // A stored type 1 stays as it is. For any other the paid-off mark decides: 2 when paid off, 3
    // when still owed. A bill stored as 3 is therefore sent as 2 once its card is marked, and goes
    // back to 3 when the mark is taken off.
    if (billType != 1) billType = paidOff == 2 ? 2 : 3;
    data["billType"] = billType;
    data["markString"] = billType == 1 ? "" : (paidOff == 2 ? "取消已还清" : "标记为已还清");
    data["billPaidOffDesc"] = "本期账单已还清";
    data["overdueDesc"] = repayDueText(bill, nowMs);
    data["supportBankStatus"] = card.value("supportBankStatus", std::int64_t{1});
    data["billInfo"] = {{"leaveAssets", repayYuan(repayFen(bill, "leaveAssets"))},
                        {"totalAssets", repayYuan(repayFen(bill, "totalAssets"))},
                        {"repayDay", bill.value("repayDay", std::string())},
                        {"minRepay", repayYuan(repayFen(bill, "minRepay"))}};
    data["paidOffStatus"] = paidOff;
}

// A booking that failed is told on the repayment page until the card is repaid or booked
// again: nothing was taken, and the due date still stands.
std::string repayFailedBookingNotice(const json& card) {
    // Empty when no failure is on record, which the caller takes as a sign to leave the member
    // out. A failure stored with displayDate "3月5日" and amount "1500.00" is told as 3月5日 and
    // 1,500.00元, followed by its reason.
    const json failed = card.value("reserveFailed", json());
    if (!failed.is_object()) return {};
    return "预约" + failed.value("displayDate", std::string()) + "还款" +
           repayGrouped(repayFen(failed, "amount")) + "元失败：" +
           failed.value("reason", std::string("未能扣款")) + "，未扣款，请尽快还款或重新预约";
}

json repayProtocol(const RequestContext& ctx) {
    return {{"protocolName", "《信用卡还款服务协议》"},
            {"protocolLinkUrl", ctx.origin + kRepayProtocolPath}};
}

// Also works on an empty object: the defaults then show the switch (1) with automatic booking off
// (2). creditCardAutoReserveInfo relies on this for a card that has no repayment state yet.
json repayAutoReserve(const json& card) {
    return {{"showSwitchStatus", card.value("showAutoReserve", std::int64_t{1})},
            {"autoReserveStatus", card.value("autoReserve", std::int64_t{2})},
            {"autoReserveTips", "开启后，每期账单出账后将自动为您预约还款"},
            {"autoSwitchMsg", "自动预约将在账单日后为您预约全额还款##请保证还款日前余额充足"}};
}

// Expiry is left out on purpose of this test: an expired coupon still counts as usable and stays
// listed, and repaySubmit answers it with a question instead of a refusal.
bool repayCouponUsable(const json& coupon) {
    return coupon.is_object() && !coupon.value("used", false);
}

json repayCouponList(const json& state) {
    json list = json::array();
    for (const auto& coupon : state.value("coupons", json::array())) {
        if (!repayCouponUsable(coupon)) continue;
        list.push_back({{"couponId", coupon.value("couponId", std::string())},
                        {"couponName", coupon.value("couponName", std::string("还款券"))},
                        {"amountUseRule", "满" + fenText(repayFen(coupon, "useLimit")) + "元可用"},
                        {"dateUseRule", "仅限信用卡还款使用"},
                        {"useLimit", repayYuan(repayFen(coupon, "useLimit"))},
                        {"couponAmount", repayYuan(repayFen(coupon, "couponAmount"))},
                        {"periodOfValidity", coupon.value("periodOfValidity", std::string())}});
    }
    return list;
}

std::optional<UserRecord> repayUser(RequestContext& ctx) {
    // Handlers use ctx.store and ctx.ledger without checking them again, so this test has to come
    // before any of that. A missing one is reported as an ended session.
    if (!ctx.store || !ctx.ledger) return std::nullopt;
    return sessionUser(ctx);
}

// The user's repayment state and the request's card, read under the lock when `locked`;
// `refusal` when there is no session or no such card of the user's.
struct RepayCardAccess {
    // Handlers must look at `refusal` first, since `card` is null whenever it is set. Pass
    // `locked` as true in any handler that saves; the lock is then held until this object goes out
    // of scope, which covers the save.
    RepayCardAccess(RequestContext& ctx, bool locked) {
        auto user = repayUser(ctx);
        if (!user) {
            refusal = Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
            return;
        }
        userId = user->userId;
        // Taken before the state is read: a copy read earlier could already be out of date by the
        // time it is saved.
        if (locked) lock = std::unique_lock(repayMutex());
        state = repayState(*ctx.store, userId);
        card = repayCard(*ctx.store, userId, state, ctx.text("creditCardId").value_or(""));
        if (!card) refusal = Reply::fail(KQVErrorCodeBadRequest, kRepayUnknownCard);
    }

    std::unique_lock<std::mutex> lock;
    std::string userId;
    json state;
    // Points into `state` above, so it must not be used after this object is gone or after a card
    // is added to the list.
    json* card = nullptr;
    std::optional<Reply> refusal;
};

Reply repayInfo(RequestContext& ctx) {
    // Reads without the lock because nothing is saved here; an empty card entry made for this
    // request is discarded with it.
    RepayCardAccess access(ctx, false);
    if (access.refusal) return *access.refusal;
    json* card = access.card;
    json data = json::object();
    data["creditCardInfo"] = repayCardInfo(*ctx.store, access.userId, *card);
    putRepayBill(data, *card, ctx.nowMs);
    const std::int64_t balance = ctx.ledger->holdingFen(access.userId, "demand");
    data["currentAssets"] = repayGrouped(balance) + "元";
    data["arrivalDateDesc"] = "预计1个工作日内到账";
    data["maxRepayAmount"] = repayYuan(repayFen(*card, "maxRepayAmount", kRepayDefaultMaxFen));
    data["tips"] = "还款资金从余额中扣除##请在账单还款日前完成还款";
    // Its own member, so the page can show it at the top rather than among the tips.
    if (const auto notice = repayFailedBookingNotice(*card); !notice.empty())
        data["reserveFailedDesc"] = notice;
    data["repayProtocolInfo"] = repayProtocol(ctx);
    const json reservation = card->value("reservation", json());
    if (reservation.is_object()) {
        data["reserveRepayData"] = {
            {"reserveStatus", reservation.value("reserveStatus", std::int64_t{1})},
            {"reserveIconUrl", ""},
            {"reserveDesc", "已预约" + reservation.value("displayDate", std::string()) + "还款" +
                                repayGrouped(repayFen(reservation, "amount")) + "元"},
            {"reservePrompt", "取消预约"},
            {"cancelReserveDesc", "确定要取消本次预约还款吗？"}};
    } else {
        // Without a booking the status is 2 and the texts are left out.
        data["reserveRepayData"] = {{"reserveStatus", 2}};
    }
    if (card->contains("restrictText"))
        data["restrictInfo"] = {{"restrictText", card->value("restrictText", std::string())},
                                {"linkUrl", ""},
                                {"linkStatus", 0}};
    const json coupons = repayCouponList(access.state);
    data["repayCouponData"] = {
        {"repayCouponStatus", coupons.empty() ? 2 : 1},
        {"repayCouponDesc",
         coupons.empty() ? "暂无可用还款券" : std::to_string(coupons.size()) + "张可用"},
        {"repayCouponList", coupons}};
    const json bill = card->value("bill", json::object());
    // The amount field is filled in with what is left only for an owed bill (type 3, as
    // putRepayBill worked it out above). For a paid-off bill or type 1 it starts empty.
    data["repayment"] = data["billType"] == 3 ? fenText(repayFen(bill, "leaveAssets")) : "";
    return Reply::ok(data);
}

json repayResultLines(const RequestContext& ctx, const std::string& first,
                      const std::string& last) {
    return json::array({{{"title", first},
                         {"subTitle", chinaTimeText(ctx.nowMs, "%Y-%m-%d %H:%M")},
                         {"iconType", 1},
                         {"titleColorType", 0},
                         {"subTitleColorType", 0}},
                        {{"title", last},
                         {"subTitle", ""},
                         {"iconType", 2},
                         {"titleColorType", 2},
                         {"subTitleColorType", 0}}});
}

// What is left of the card's bill after a repayment of fen; a bill repaid in full is
// marked paid off.
void repayReduceBill(json& card, std::int64_t fen) {
    json& bill = card["bill"];
    if (!bill.is_object()) bill = json::object();
    // Without a known remaining amount there is nothing to subtract from, and the bill must not
    // turn into one of 0.00 that counts as paid off.
    if (!bill.contains("leaveAssets")) return;
    // Paying more than is owed stops at zero: 800.00 left and 1000.00 repaid gives 0.00, not a
    // negative bill.
    const std::int64_t left = std::max<std::int64_t>(0, repayFen(bill, "leaveAssets") - fen);
    bill["leaveAssets"] = fenText(left);
    // Type 1 is left unmarked, in line with putRepayBill, which does not derive that type from the
    // paid-off mark.
    if (left == 0 && bill.value("billType", std::int64_t{1}) != 1) card["paidOffStatus"] = 2;
}

// A repayment that went through settles an earlier failed booking's notice.
void repayReduceBillAndNotice(json& card, std::int64_t fen) {
    card.erase("reserveFailed");
    repayReduceBill(card, fen);
}

// Checks run from amount to token to coupon to limit, then the trade is posted, and only after
// that are the coupon and bill changed and saved. A refusal on the way therefore leaves both as
// they were.
Reply repaySubmit(RequestContext& ctx) {
    RepayCardAccess access(ctx, true);
    if (access.refusal) return *access.refusal;
    json* card = access.card;
    const auto cash = repayMoneyText(ctx.text("cashAmount").value_or(""));
    if (!cash || *cash < kRepayMinFen)
        return Reply::fail(KQVErrorCodeCreditCardRepayRefused, "最少还款金额1.00元");
    const std::string payToken = ctx.text("payToken").value_or("");
    const std::string couponId = ctx.text("couponId").value_or("");
    // The second submission after an expired coupon carries the token this route issued once
    // the password was proven: it pays the quoted amount of the same card without a coupon,
    // once, before it expires.
    const json retry = access.state.value(kRepayRetryKey, json::object());
    // The test for an empty token matters: with no retry pending the stored token reads as an
    // empty text, and a request without payToken would match it.
    const bool expiredRetry =
        !payToken.empty() && retry.is_object() && payToken == retry.value("token", std::string());
    if (expiredRetry) {
        // The token is removed and the removal saved before its terms are checked, so it is used
        // up even if the request is then refused. `retry` is a copy and can still be read after
        // the erase.
        access.state.erase(kRepayRetryKey);
        saveRepayState(*ctx.store, access.userId, access.state);
        // The amount has to equal the one quoted: a token issued for 500.00 does not pay 600.00.
        // The defaults make a damaged entry fail, as an expiry of 0 has long passed and -1 fen
        // cannot equal an amount of at least 100.
        if (ctx.nowMs >= retry.value("expiresMs", std::int64_t{0}) || !couponId.empty() ||
            retry.value("cashFen", std::int64_t{-1}) != *cash ||
            retry.value("creditCardId", std::string()) !=
                card->value("creditCardId", std::string()))
            return Reply::fail(KQVErrorCodePayTokenRefused, kRepayTokenRefused);
    } else if (!consumePayToken(*ctx.store, access.userId, payToken, ctx.nowMs,
                                kCreditCardRepayCheckType)) {
        return Reply::fail(KQVErrorCodePayTokenRefused, kRepayTokenRefused);
    }

    std::int64_t deduction = 0;
    json* coupon = nullptr;
    if (!couponId.empty()) {
        // A pointer to the entry inside the state is kept, not a copy, so that marking it used
        // further down is part of what gets saved.
        for (auto& c : access.state["coupons"])
            if (c.is_object() && c.value("couponId", std::string()) == couponId) coupon = &c;
        if (!coupon || !repayCouponUsable(*coupon))
            return Reply::fail(KQVErrorCodeCreditCardRepayRefused, "该还款券已使用，请重新选择");
        // Nothing is paid in this case. The reply asks whether to go on and hands over a token
        // bound to this card and amount; the page submits again with that token and no couponId,
        // which takes the expiredRetry branch above.
        if (coupon->value("expired", false)) {
            const std::string token = randomHex(16);
            access.state[kRepayRetryKey] = {
                {"token", token},
                {"creditCardId", card->value("creditCardId", std::string())},
                {"cashFen", *cash},
                {"expiresMs", ctx.nowMs + kRepayRetryLifetimeMs}};
            saveRepayState(*ctx.store, access.userId, access.state);
            return Reply::ok({{"isExpiredCoupon", 1},
                              {"couponExpiredTip", "您选择的还款券已过期，是否继续还款？"},
                              {"cashAmount", fenText(*cash)},
                              {"payToken", token},
                              {"descriptionList", json::array()}});
        }
        // The condition is measured against the full amount, before the coupon is taken off.
        if (*cash < repayFen(*coupon, "useLimit"))
            return Reply::fail(KQVErrorCodeCreditCardRepayRefused,
                               "还款金额未达到还款券的使用条件");
        deduction = repayFen(*coupon, "couponAmount");
    }
    const std::int64_t maxFen = repayFen(*card, "maxRepayAmount", kRepayDefaultMaxFen);
    // The limit applies to what leaves the balance, not to the amount entered. With a limit of
    // 50000.00 and a coupon of 10.00, up to 50010.00 can be entered, and that sum is what the
    // message names.
    if (*cash - deduction > maxFen)
        return Reply::fail(KQVErrorCodeCreditCardRepayRefused,
                           "本次还可还款" + repayGrouped(maxFen + deduction) + "元");
    // For 1000.00 with a coupon of 10.00 the balance pays 990.00. A coupon worth as much as the
    // amount or more gives 0, and then no trade is posted at all.
    const std::int64_t pay = std::max<std::int64_t>(0, *cash - deduction);
    if (pay > 0) {
        TradeRecord trade;
        trade.userId = access.userId;
        trade.kind = kCreditCardRepayTradeKind;
        trade.product = "demand";
        trade.amountFen = pay;
        trade.holdingDeltaFen = -pay;
        trade.extra = {{"creditCardId", card->value("creditCardId", std::string())},
                       {"cashAmount", fenText(*cash)},
                       {"couponId", couponId}};
        const auto posted = ctx.ledger->post(trade);
        if (posted == Ledger::PostResult::InsufficientHolding)
            return Reply::fail(KQVErrorCodeCreditCardRepayRefused, "可用余额不足，请调整还款金额");
        if (posted != Ledger::PostResult::Posted)
            return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    }
    if (coupon) (*coupon)["used"] = true;
    // The bill goes down by the full amount, coupon share included: in the 1000.00 example by
    // 1000.00, though the balance paid 990.00.
    repayReduceBillAndNotice(*card, *cash);
    saveRepayState(*ctx.store, access.userId, access.state);
    return Reply::ok(
        {{"isExpiredCoupon", 0},
         {"descriptionList", repayResultLines(ctx, "还款" + repayGrouped(*cash) + "元已提交",
                                              "预计1个工作日内到账")}});
}

Reply repayReserveCancel(RequestContext& ctx) {
    RepayCardAccess access(ctx, true);
    if (access.refusal) return *access.refusal;
    json* card = access.card;
    if (!consumePayToken(*ctx.store, access.userId, ctx.text("payToken").value_or(""), ctx.nowMs,
                         kCreditCardReserveCancelCheckType))
        return Reply::fail(KQVErrorCodePayTokenRefused, kRepayTokenRefused);
    const json reservation = card->value("reservation", json());
    // Only a booking with status 1 can be cancelled; a card with no booking gets the same refusal.
    if (!reservation.is_object() || reservation.value("reserveStatus", std::int64_t{1}) != 1)
        return Reply::fail(KQVErrorCodeCreditCardReserveCancelRefused,
                           "该预约还款正在处理中，无法取消");
    card->erase("reservation");
    saveRepayState(*ctx.store, access.userId, access.state);
    return Reply::ok();
}

// A card's 1-or-2 switch `stateKey` set from the request's `member` under the lock, and saved;
// `saved` gets the card as saved.
std::optional<Reply> repaySetCardSwitch(RequestContext& ctx, const char* member,
                                        const char* stateKey, json& saved) {
    RepayCardAccess access(ctx, true);
    if (access.refusal) return access.refusal;
    json* card = access.card;
    const auto status = ctx.integer(member);
    // Checked before the card is touched, because the readers of these switches expect 1 or 2.
    if (!status || (*status != 1 && *status != 2))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    (*card)[stateKey] = *status;
    saveRepayState(*ctx.store, access.userId, access.state);
    // A copy is handed out because the state and the lock both end with this function; repayMark
    // builds its reply from that copy.
    saved = *card;
    return std::nullopt;
}

Reply repayMark(RequestContext& ctx) {
    json card;
    if (auto refusal = repaySetCardSwitch(ctx, "paidOffStatus", "paidOffStatus", card))
        return *refusal;
    json data = json::object();
    putRepayBill(data, card, ctx.nowMs);
    return Reply::ok(data);
}

Reply reserveInfo(RequestContext& ctx) {
    RepayCardAccess access(ctx, false);
    if (access.refusal) return *access.refusal;
    json* card = access.card;
    json data = json::object();
    data["creditCardInfo"] = repayCardInfo(*ctx.store, access.userId, *card);
    putRepayBill(data, *card, ctx.nowMs);
    data["currentAssets"] = repayGrouped(ctx.ledger->holdingFen(access.userId, "demand")) + "元";
    data["maxRepayAmount"] = repayYuan(repayFen(*card, "maxRepayAmount", kRepayDefaultMaxFen));
    data["repayProtocolInfo"] = repayProtocol(ctx);
    if (card->contains("restrictStart"))
        data["restrictInfo"] = {
            {"restrictText",
             card->value("restrictDateText", std::string("该日期暂不支持预约还款"))},
            {"startDate", card->value("restrictStart", std::string())},
            {"endDate", card->value("restrictEnd", std::string())}};
    data["autoReserveInfo"] = repayAutoReserve(*card);
    data["repayment"] = "";
    data["repayDate"] = "";
    return Reply::ok(data);
}

// Turns "03-05" into 305, so that dates within a year compare as plain numbers. Any other shape
// gives -1. The digits are checked first because std::stoi throws on text it cannot read; whether
// the month and day exist is not checked here.
int repayMonthDay(const std::string& text) {
    if (text.size() != 5 || text[2] != '-') return -1;
    for (int i : {0, 1, 3, 4})
        if (text[static_cast<std::size_t>(i)] < '0' || text[static_cast<std::size_t>(i)] > '9')
            return -1;
    return std::stoi(text.substr(0, 2)) * 100 + std::stoi(text.substr(3, 2));
}

bool repayDayRestricted(const json& card, int monthDay) {
    const int start = repayMonthDay(card.value("restrictStart", std::string()));
    const int end = repayMonthDay(card.value("restrictEnd", std::string()));
    if (start < 0 || end < 0) return false;
    // Both ends are included. A start later than the end means the range runs over New Year: from
    // 12-25 to 01-05 (1225 to 105), 1231 and 103 are restricted and 615 is not.
    return start <= end ? (monthDay >= start && monthDay <= end)
                        : (monthDay >= start || monthDay <= end);
}

Reply reserveSubmit(RequestContext& ctx) {
    RepayCardAccess access(ctx, true);
    if (access.refusal) return *access.refusal;
    json* card = access.card;
    const auto amount = repayMoneyText(ctx.text("reserveMoney").value_or(""));
    const std::int64_t maxFen = repayFen(*card, "maxRepayAmount", kRepayDefaultMaxFen);
    if (!amount || *amount < kRepayMinFen || *amount > maxFen)
        return Reply::fail(KQVErrorCodeBadRequest,
                           "预约还款金额需在1.00元至" + repayGrouped(maxFen) + "元之间");
    const std::string date = ctx.text("reserveDate").value_or("");
    const int monthDay = repayMonthDay(date);
    bool inWindow = false;
    // Tries each day from tomorrow to 60 days on, so today cannot be booked. Comparing the texts
    // also rejects a malformed or impossible date, since no real day prints that way, and so
    // `monthDay` is a true date once this has matched.
    for (int d = 1; d <= kRepayBookingDays && !inWindow; ++d)
        inWindow = chinaTimeText(ctx.nowMs + d * kDayMs, "%m-%d") == date;
    if (!inWindow || repayDayRestricted(*card, monthDay))
        return Reply::fail(KQVErrorCodeBadRequest, "该日期暂不支持预约还款，请重新选择");
    // A card holds one booking at a time; without this test the new one would silently replace the
    // old.
    if (card->value("reservation", json()).is_object())
        return Reply::fail(KQVErrorCodeBadRequest, "该信用卡已有预约还款");
    // The token is asked for last, so a bad amount, a bad date or an existing booking is refused
    // before it is touched.
    if (!consumePayToken(*ctx.store, access.userId, ctx.text("payToken").value_or(""), ctx.nowMs,
                         kCreditCardReserveCheckType))
        return Reply::fail(KQVErrorCodePayTokenRefused, kRepayTokenRefused);
    // Splits the number again without leading zeros: 305 becomes 3月5日.
    const std::string display =
        std::to_string(monthDay / 100) + "月" + std::to_string(monthDay % 100) + "日";
    // A new booking takes the place of the notice about the failed one. The bookedDate stored
    // below is what lets the runner tell a later day from the day of booking.
    card->erase("reserveFailed");
    (*card)["reservation"] = {{"reserveStatus", 1},
                              {"date", date},
                              {"bookedDate", chinaDate(ctx.nowMs)},
                              {"displayDate", display},
                              {"amount", fenText(*amount)}};
    saveRepayState(*ctx.store, access.userId, access.state);
    return Reply::ok(
        {{"descriptionList", repayResultLines(ctx, "预约还款" + repayGrouped(*amount) + "元成功",
                                              display + "从余额还款")}});
}

Reply reserveAutoSwitch(RequestContext& ctx) {
    json card;
    if (auto refusal = repaySetCardSwitch(ctx, "autoReserveStatus", "autoReserve", card))
        return *refusal;
    return Reply::ok();
}

// The day's booked repayments: a booking falls due on its month and day after the day it was
// made, and then repays from the balance once, as the repayment page's submit does; a balance
// short of it fails the booking (a failed trade that moves nothing), and so does a repayment
// the ledger refuses. Either way the booking ends, so the page offers a new one, and a failed
// one is told on the repayment page (nothing was taken) until the card is repaid or booked
// again. A booking the ledger will not record even as failed stays booked, and the day stays
// due for it; the user's other bookings go on. All of one user's bookings of the day are one
// transaction, with the repayment state they change.
void runBookedRepayments(RequestContext& ctx) {
    const std::string today = chinaDate(ctx.nowMs);
    const std::string monthDay = today.substr(5);
    // Opened before the lock and so ended after it: if an exception leaves the function, the lock
    // is released first and the uncommitted transaction is then dropped.
    Database::Transaction tx(ctx.store->database());
    std::lock_guard lock(repayMutex());
    json state = repayState(*ctx.store, *ctx.userId);
    bool changed = false;
    bool left = false;
    for (auto& card : state["cards"]) {
        if (!card.is_object()) continue;
        const json reservation = card.value("reservation", json());
        // Both dates compare as text, which is right for yyyy-MM-dd. A booking made on 2025-03-01
        // for 03-20 runs when today is 2025-03-20. One without a bookedDate reads as earlier than
        // any day and runs on its month and day.
        if (!reservation.is_object() || reservation.value("date", std::string()) != monthDay ||
            reservation.value("bookedDate", std::string()) >= today)
            continue;
        const std::int64_t fen = repayFen(reservation, "amount");
        // The balance is read anew for each card, after the bookings before it were posted. With
        // 1000.00 and two bookings of 600.00, the first is paid and the second finds 400.00 and
        // fails.
        const bool enough = ctx.ledger->holdingFen(*ctx.userId, "demand") >= fen;
        TradeRecord trade;
        trade.userId = *ctx.userId;
        trade.kind = kCreditCardRepayTradeKind;
        trade.product = "demand";
        trade.amountFen = fen;
        trade.holdingDeltaFen = enough ? -fen : 0;
        trade.status = enough ? TradeStatus::Succeeded : TradeStatus::Failed;
        trade.extra = {{"creditCardId", card.value("creditCardId", std::string())},
                       {"cashAmount", fenText(fen)},
                       {"reserved", true}};
        if (!enough) trade.extra["reason"] = "余额不足，预约还款失败";
        auto posted = ctx.ledger->post(trade);
        // Only a trade meant to succeed is tried a second time, as a failed one. If the ledger
        // refused one that was already marked failed, posting it again would change nothing.
        if (posted != Ledger::PostResult::Posted && trade.status == TradeStatus::Succeeded) {
            // Refused (an amount it cannot take, say): the booking fails and moves nothing.
            trade.status = TradeStatus::Failed;
            trade.holdingDeltaFen = 0;
            trade.amountFen = std::max<std::int64_t>(0, fen);
            trade.extra["reason"] = "预约还款失败";
            posted = ctx.ledger->post(trade);
        }
        if (posted != Ledger::PostResult::Posted) {
            // The card keeps its booking and the loop goes on; the exception that reports the
            // leftover waits until the other bookings are committed.
            left = true;
            continue;
        }
        if (trade.status == TradeStatus::Succeeded) {
            repayReduceBillAndNotice(card, fen);
        } else {
            // `enough` still holds the result of the balance check, so it tells a repayment the
            // ledger refused from one the balance could not cover.
            card["reserveFailed"] = {{"displayDate", reservation.value("displayDate", monthDay)},
                                     {"amount", fenText(fen)},
                                     {"reason", enough ? "未能扣款" : "余额不足"}};
        }
        // Removed whether paid or failed, so that a second run on the same day finds nothing to
        // repay. `reservation` is a copy and was needed up to here.
        card.erase("reservation");
        changed = true;
    }
    // With no booking settled there is nothing to save or commit, and the transaction is simply
    // dropped.
    if (changed) {
        // Unsaved, the bookings would run again: nothing of the day is kept.
        if (!saveRepayState(*ctx.store, *ctx.userId, state))
            throw DueWorkLeft("repayment state not saved");
        if (!tx.commit()) left = true;
    }
    // Thrown after the commit, so the settled bookings stay settled while the rest is reported as
    // still due.
    if (left) throw DueWorkLeft("booked repayment not recorded");
}

bool seedCreditCardRepay(RequestContext& ctx, const json& members, std::string* error) {
    auto it = members.find(kRepaySeedMember);
    // A seed without this member is fine and leaves the user's repayment state alone.
    if (it == members.end()) return true;
    if (!it->is_object() || !ctx.store || !ctx.userId) {
        if (error) *error = "creditCardRepay must be an object";
        return false;
    }
    json state = json::object();
    state["cards"] = it->value("cards", json::array());
    state["coupons"] = it->value("coupons", json::array());
    // Checked before anything is saved, so a refused seed leaves the earlier state in place.
    if (!state["cards"].is_array() || !state["coupons"].is_array()) {
        if (error) *error = "creditCardRepay's cards and coupons must be lists";
        return false;
    }
    std::lock_guard lock(repayMutex());
    // Replaces the state as a whole, so earlier bookings, failure notices and a pending retry
    // token go as well.
    saveRepayState(*ctx.store, *ctx.userId, state);
    return true;
}

Route repayRoute(const char* method, const char* path, Handler handler) {
    return {.method = method, .path = path, .auth = Auth::Required, .handler = std::move(handler)};
}

}  // namespace

// A card with repayment state gives its own switch settings, a card known just from the card list
// gives the defaults, and an unknown card gives an empty object. Unlike repayCard it adds no entry
// for the card.
nlohmann::json creditCardAutoReserveInfo(Store& store, const std::string& userId,
                                         const std::string& creditCardId) {
    json state = repayState(store, userId);
    if (const json* card = repayOwnCard(state, creditCardId)) return repayAutoReserve(*card);
    return creditCardOf(store, userId, creditCardId) ? repayAutoReserve(json::object())
                                                     : json::object();
}

// Gives the bookings keyed by creditCardId, and an empty object when there are none. The check in
// the loop also protects the lookup after it, because indexing a const JSON object with a missing
// key is undefined behaviour.
nlohmann::json creditCardReservations(Store& store, const std::string& userId) {
    json out = json::object();
    json state = repayState(store, userId);
    for (const auto& card : state.value("cards", json::array())) {
        if (!card.is_object() || !card.value("reservation", json()).is_object()) continue;
        out[card.value("creditCardId", std::string())] = card["reservation"];
    }
    return out;
}

void registerCreditCardRepayRoutes(Router& router) {
    router.add(repayRoute("GET", "v2/creditCard/repay/info", repayInfo));
    router.add(repayRoute("POST", "v1/creditCard/repay/submit", repaySubmit));
    router.add(repayRoute("POST", "v1/creditCard/reserve/cancel", repayReserveCancel));
    router.add(repayRoute("POST", "v1/creditCard/bill/status/mark", repayMark));
    router.add(repayRoute("GET", "v3/creditCard/reserveRepay/info", reserveInfo));
    router.add(repayRoute("POST", "v1/creditCard/reserve/submit", reserveSubmit));
    router.add(repayRoute("POST", "v1/creditCard/reserveRepay/autoSwitch", reserveAutoSwitch));
    router.addContent(
        kRepayProtocolPath,
        {"text/html; charset=utf-8",
         "<html><head><meta charset=\"utf-8\"><title>信用卡还款服务协议</title></head>"
         "<body><h3>信用卡还款服务协议</h3><p>还款资金从您的余额中扣除，"
         "到账时间以银行处理为准。</p></body></html>"});
    router.addAccountSeeder(seedCreditCardRepay);
    // Bookings are carried out through this registration alone; without it they would stay on
    // their cards unpaid.
    router.addDueRunner("bookedRepayments", runBookedRepayments);
}

}  // namespace qvserver
