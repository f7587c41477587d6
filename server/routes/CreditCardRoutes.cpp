/*
 * Serves the credit card list, card management, adding a card and account seeding, with each
 * user's cards kept as JSON rows in the user's state. Adding takes two requests: verify checks the
 * typed data against the known identity and stores a short-lived order, then add turns that order
 * into a row once the face vendor's verdict is in. Changes follow one pattern: take the table
 * mutex, read the user again, edit the rows, write them back as one patch. CreditCardRecord is the
 * typed view of a row and does not carry the row's number digest, so code that rewrites rows has
 * to bring the digest along itself. Bills and bookings sit in a separate state member that the
 * repayment routes share, and the list and the bill import join the two by card id.
 */
#include "server/routes/CreditCardRoutes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/FaceVendor.h"
#include "server/Ledger.h"
#include "server/Protocol.h"
#include "server/Router.h"
#include "server/Sealing.h"
#include "server/Store.h"
#include "server/routes/CardHolderChecks.h"
#include "server/routes/CreditCardRepayRoutes.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

// Members of the user's state: the card table, the pending face-check order, the seeded
// list settings.
constexpr const char kCreditCardTableKey[] = "creditCardTable";
// Holds one order per user: each verification overwrites the one before, and a finished or failed
// adding sets it to null.
constexpr const char kCreditCardPendingKey[] = "creditCardPending";
// The same name serves as the seed member and as the state member, so the seeder copies the object
// across as it is.
constexpr const char kCreditCardSettingsKey[] = "creditCardSettings";
constexpr const char kCreditCardSeedMember[] = "creditCards";
// The highest card number ever given ("cc<n>"), so a deleted card's id is never given again.
constexpr const char kCreditCardLastIdKey[] = "creditCardLastId";
// The repayment routes' member of the user's state: per card its bill and booking.
constexpr const char kCreditCardRepayStateKey[] = "creditCardRepay";
constexpr const char kCreditCardReserveFailed[] = "预约还款失败，请尽快还款";

// The adding after the face check is refused: the face check did not pass.
constexpr long kCreditCardFaceFailedCode = -10501;
constexpr const char kCreditCardAppId[] = "QVFACE001";
// Checked in creditCardVerify. The text kCreditCardTooMany spells out the number 10, so the two
// have to change together.
constexpr int kCreditCardMaxCards = 10;

constexpr const char kCreditCardNotFound[] = "该信用卡不存在";
constexpr const char kCreditCardUnknownBin[] = "未能识别该卡所属银行，请手动选择银行";
constexpr const char kCreditCardBadNumber[] = "请输入正确的信用卡卡号";
constexpr const char kCreditCardBadBank[] = "请选择发卡银行";
constexpr const char kCreditCardBadOwner[] = "请输入正确的持卡人姓名和身份证号";
constexpr const char kCreditCardNotOwn[] = "只能添加本人名下的信用卡";
constexpr const char kCreditCardDuplicate[] = "该信用卡已添加，请勿重复添加";
constexpr const char kCreditCardTooMany[] = "最多可添加10张信用卡";
// One text covers an unknown, an expired and an already used order, since in each case the user
// has to start again from the verification.
constexpr const char kCreditCardNoOrder[] = "验证已失效，请重新提交";
constexpr const char kCreditCardNoIdentity[] = "请先绑定本人银行卡完成实名认证，再添加信用卡";
// A face-check order is good for this long after the verification (server clock).
constexpr std::int64_t kCreditCardOrderLifetimeMs = 10 * 60 * 1000;
constexpr const char kCreditCardFaceFailed[] = "人脸识别未通过";
// Told when no verdict is stored yet. Unlike a failed check, this leaves the order in place.
constexpr const char kCreditCardFaceUnconfirmed[] = "未能确认人脸识别结果，请重新验证";
// The range named here is the one both creditCardManageRemind and creditCardAdd test for.
constexpr const char kCreditCardBadRemind[] = "请选择1至28日之间的还款提醒日";
constexpr const char kCreditCardUnbound[] = "还款需要先绑定一张本人储蓄卡，是否现在去绑定？";
constexpr const char kCreditCardDeleteTips[] =
    "删除后将不再提醒该卡的还款日，已预约的还款将自动取消。确定删除该信用卡吗？";
constexpr const char kCreditCardHolderTips[] =
    "为保障资金安全，只能添加持卡人为本人的信用卡。持卡人姓名和身份证号须与您实名认证的信息一致。";
constexpr const char kCreditCardApplyTitle[] = "申请信用卡";

// These three paths are used both for the links in replies and for registering the pages, so a
// link and its page cannot drift apart.
constexpr const char kCreditCardRecordPage[] = "/h5/creditCardRepayRecord.html";
constexpr const char kCreditCardCouponPage[] = "/h5/creditCardRepayCoupon.html";
constexpr const char kCreditCardApplyPage[] = "/h5/creditCardApply.html";

// One known issuer. The pointers must not be null, because the lookups compare them with
// std::string and read the first character of bin.
struct CreditCardBank {
    const char* code;
    const char* name;
    const char* bin;  // first six digits of its credit cards ("" when none is known)
    const char* category;
};

// The order here is the order of "bankList" in the form. The array size is written out, so a new
// bank needs the 6 raised as well.
constexpr std::array<CreditCardBank, 6> kCreditCardBanks{{
    {"CMB", "招商银行", "622588", "金卡"},
    {"ICBC", "工商银行", "625802", "普卡"},
    {"BOC", "中国银行", "438088", "白金卡"},
    {"CCB", "建设银行", "436742", "普卡"},
    {"BOCOM", "交通银行", "521899", "金卡"},
    {"ABC", "农业银行", "", "普卡"},
}};

// Matches the code exactly, including case. The pointer refers to the static table, so it stays
// valid and nobody frees it.
const CreditCardBank* creditCardBankByCode(const std::string& code) {
    for (const auto& bank : kCreditCardBanks)
        if (code == bank.code) return &bank;
    // Callers treat null as an unknown bank: the verification refuses it, while adding and seeding
    // go on without the table's texts.
    return nullptr;
}

// Looks at the first six digits alone, so a number still being typed can be recognised:
// "6225881234" gives "622588" and finds the first row. Fewer than six digits give null.
const CreditCardBank* creditCardBankByBin(const std::string& digits) {
    if (digits.size() < 6) return nullptr;
    const std::string bin = digits.substr(0, 6);
    // A row with an empty bin is passed over, so such a bank can be found by its code but not by a
    // card number.
    for (const auto& bank : kCreditCardBanks)
        if (*bank.bin && bin == bank.bin) return &bank;
    return nullptr;
}

// Adding and seeding store the result in the card's row, so a row keeps the origin of the request
// that created it.
std::string creditCardLogoUrl(const RequestContext& ctx, const char* code) {
    return ctx.origin + "/images/banks/" + code + ".png";
}

nlohmann::json creditCardBankJson(const RequestContext& ctx, const CreditCardBank& bank) {
    return {{"bankName", bank.name},
            {"bankSimpleCode", bank.code},
            {"bankIconUrl", creditCardLogoUrl(ctx, bank.code)}};
}

// An ID number for display: its first and last four characters, the rest hidden.
std::string creditCardMaskedId(const std::string& id) {
    // Eight characters or fewer leave nothing between the two ends, and the early return also
    // keeps size() - 8 from wrapping around below zero. An 18-character number becomes 4
    // characters, 10 stars and 4 characters.
    if (id.size() <= 8) return id;
    return id.substr(0, 4) + std::string(id.size() - 8, '*') + id.substr(id.size() - 4);
}

// How a card was recognised before: a digest keyed with a secret the state folder itself
// keeps, so a copy of the file could try every number against it. Such rows now hold it
// wrapped under the lookup key; rows added since carry the sealing's lookup digest.
std::string creditCardOlderDigest(Store& store, const std::string& digits) {
    // The text hashed here, secret then colon then digits, must keep its exact form, or rows that
    // still hold the wrapped older digest are no longer recognised.
    return platform::sha256Hex(store.secret("creditCardNumber") + ":" + digits);
}

// Compares through the digest because a row never stores the full number. Both ways of recognising
// a card are offered to the match, so a duplicate is found whichever kind of digest the row holds.
bool creditCardRowHolds(Store& store, const nlohmann::json& row, const std::string& digits) {
    if (!row.is_object()) return false;
    const std::string digest = stateText(row, "digest");
    return lookupDigestMatches(digest, digits, {creditCardOlderDigest(store, digits)});
}

// A field of the face-check order, enciphered as the app's bodies are.
std::string creditCardSealed(const std::string& plain) {
    // A failed encryption gives an empty string, so the reply still goes out with that field
    // empty.
    auto cipher = bodyEncrypt(plain);
    return cipher ? platform::base64Encode(*cipher) : std::string();
}

// One mutex for the card tables of all users, created on first use. It is not recursive: code that
// holds it must not call creditCardsOf, creditCardOf or updateCreditCard, which lock it
// themselves.
std::mutex& creditCardTableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Takes no lock itself, so the caller holds the table mutex. The result is for reading: it leaves
// out non-object rows and the digests, so writing it back as the table would lose them.
std::vector<CreditCardRecord> readCreditCardTable(Store& store, const std::string& userId) {
    std::vector<CreditCardRecord> cards;
    auto user = store.userById(userId);
    if (!user) return cards;
    auto it = user->state.find(kCreditCardTableKey);
    if (it == user->state.end() || !it->is_array()) return cards;
    for (const auto& row : *it)
        if (row.is_object()) cards.push_back(CreditCardRecord::fromJson(row));
    return cards;
}

// The number of a "cc<n>" id; 0 for any other id.
std::int64_t creditCardIdNumber(const std::string& id) {
    // Needs "cc" and at least one digit, all digits after the prefix. The limit of 14 characters
    // leaves at most 12 digits, which std::stoll can hold without throwing. "cc12" gives 12, while
    // "cc" and "cc12x" give 0.
    if (id.size() < 3 || id.compare(0, 2, "cc") != 0 ||
        id.find_first_not_of("0123456789", 2) != std::string::npos || id.size() > 14)
        return 0;
    return std::stoll(id.substr(2));
}

// A number above every card held and every card ever given (lastGiven), so no id comes back.
std::string nextCreditCardId(const std::vector<CreditCardRecord>& cards,
                             std::int64_t lastGiven = 0) {
    // The count of cards is a lower bound too, for tables whose ids do not have the "cc<n>" form.
    // With cards "cc1" and "cc5" and lastGiven 7, the start is 7 and the result "cc8"; with
    // lastGiven 0 it is "cc6".
    std::int64_t n = std::max<std::int64_t>(lastGiven, static_cast<std::int64_t>(cards.size()));
    for (const auto& card : cards) n = std::max(n, creditCardIdNumber(card.id));
    return "cc" + std::to_string(n + 1);
}

// The repayment state without the card's entry: its bill and its booked repayment go with it.
nlohmann::json creditCardRepayStateWithout(const UserRecord& user, const std::string& id) {
    // Null means there is no repayment state at all, which tells creditCardManageDelete to leave
    // that member out of its patch.
    auto it = user.state.find(kCreditCardRepayStateKey);
    if (it == user.state.end() || !it->is_object()) return nullptr;
    // Works on a copy, so the other members of the state stay as they were and the caller decides
    // when to store it.
    nlohmann::json state = *it;
    auto cards = state.find("cards");
    if (cards == state.end() || !cards->is_array()) return state;
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& card : *cards)
        if (!card.is_object() || stateText(card, "creditCardId") != id) kept.push_back(card);
    *cards = kept;
    return state;
}

// The text is stored with the card rather than built for each reply, so whoever changes the
// reminder has to set it again. Remind 1 with day 15 gives "每月15日提醒还款"; remind 2, or a day below
// 1, gives the text for no reminder.
std::string creditCardRepayDateDesc(std::int64_t remind, std::int64_t day) {
    if (remind != 1 || day < 1) return "未设置还款提醒";
    return "每月" + std::to_string(day) + "日提醒还款";
}

// A missing or malformed member reads as an empty object, so callers can ask for values with
// defaults straight away.
nlohmann::json creditCardSettings(const UserRecord& user) {
    auto it = user.state.find(kCreditCardSettingsKey);
    return it != user.state.end() && it->is_object() ? *it : nlohmann::json::object();
}

Reply creditCardNoSession() { return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded); }

// ---- List

// The repayment state of a card (empty when it has none).
nlohmann::json repayCardStateOf(const UserRecord& user, const std::string& creditCardId) {
    // The presence of "cards" is tested before it is indexed, because operator[] on a const JSON
    // object must not be given a missing key. No match gives an empty object, on which callers can
    // safely use contains().
    auto it = user.state.find(kCreditCardRepayStateKey);
    if (it == user.state.end() || !it->is_object() || !it->contains("cards") ||
        !(*it)["cards"].is_array())
        return nlohmann::json::object();
    for (const auto& card : (*it)["cards"])
        if (card.is_object() && stateText(card, "creditCardId") == creditCardId) return card;
    return nlohmann::json::object();
}

// The repayment state's bill of a card (empty when it has none).
nlohmann::json repayBillOf(const UserRecord& user, const std::string& creditCardId) {
    // Takes the card's entry as a copy, then tests "bill" before indexing it for the same reason
    // as above.
    const auto card = repayCardStateOf(user, creditCardId);
    if (card.contains("bill") && card["bill"].is_object()) return card["bill"];
    return nlohmann::json::object();
}

Reply creditCardList(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return creditCardNoSession();
    // Seeded settings steer the reply. Without them adding a card is switched on (1) and the
    // application entry is off (0).
    const auto settings = creditCardSettings(*user);
    nlohmann::json cards = nlohmann::json::array();
    // creditCardsOf takes the table mutex and releases it before the loop runs, so the handler
    // must not hold it here.
    for (const auto& card : creditCardsOf(*ctx.store, user->userId)) {
        auto row = card.infoJson();
        // What is still owed follows the repayments made since the bill came in.
        if (const auto bill = repayBillOf(*user, card.id); bill.contains("leaveAssets")) {
            // Overrides the text stored on the row, for this reply alone. A missing or unreadable
            // amount counts as 0 and so shows the bill as paid off. Cards without a "leaveAssets"
            // value keep their stored text.
            const auto left = fenFromText(stateText(bill, "leaveAssets")).value_or(0);
            row["repayInfoDesc"] =
                left > 0 ? "本期待还" + fenText(left) + "元" : std::string("本期账单已还清");
        }
        // A booked repayment that failed is told on the card's row too, until the card is
        // repaid or booked again.
        if (repayCardStateOf(*user, card.id).contains("reserveFailed"))
            row["reserveFailedDesc"] = kCreditCardReserveFailed;
        cards.push_back(std::move(row));
    }
    nlohmann::json data = {
        {"repayRecordLinkUrl", ctx.origin + kCreditCardRecordPage},
        {"repayCouponLinkUrl", ctx.origin + kCreditCardCouponPage},
        {"creditCardList", cards},
        {"addCardStatus", stateInt(settings, "addCardStatus", 1)},
        {"applicationStatus", stateInt(settings, "applicationStatus", 0)},
        {"bindCardInfo",
         {{"bindCardStatus", stateInt(user->state, "isBindCard", 0) == 1 ? 1 : 0},
          {"unBindCardDesc", kCreditCardUnbound}}},
        {"cardApplication",
         {{"title", kCreditCardApplyTitle}, {"applicationUrl", ctx.origin + kCreditCardApplyPage}}},
    };
    // The member is left out rather than sent empty when no coupon is set.
    const std::string coupon = stateText(settings, "latestCouponId");
    if (!coupon.empty()) data["latestCouponId"] = coupon;
    return Reply::ok(data);
}

// ---- Management

Reply creditCardManageInfo(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return creditCardNoSession();
    // creditCardOf finds nothing for an empty id, so a missing parameter ends in the same refusal
    // as an unknown card.
    auto card = creditCardOf(*ctx.store, user->userId, ctx.text("creditCardId").value_or(""));
    if (!card) return Reply::fail(KQVErrorCodeBadRequest, kCreditCardNotFound);
    nlohmann::json data = {
        {"creditCardInfo", card->infoJson()},
        {"repayRemind", {{"isRemind", card->remind}, {"remindDate", card->remindDate}}},
        {"deleteTips", kCreditCardDeleteTips}};
    // Cards without repayment state give an empty object, and the reply then has no
    // "autoReserveInfo" at all.
    auto autoReserve = creditCardAutoReserveInfo(*ctx.store, user->userId, card->id);
    if (autoReserve.is_object() && !autoReserve.empty()) data["autoReserveInfo"] = autoReserve;
    return Reply::ok(data);
}

Reply creditCardManageRemind(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return creditCardNoSession();
    const std::string id = ctx.text("creditCardId").value_or("");
    const auto isRemind = ctx.integer("isRemind");
    const auto day = ctx.integer("remindDate");
    // The value 1 turns the reminder on and 2 turns it off. The day has to be sent in both cases,
    // even though it is not used for 2.
    if (!isRemind || (*isRemind != 1 && *isRemind != 2) || !day)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // Day 28 is the last one every month has, so a reminder never falls on a missing date. The
    // range is not tested when the reminder is being turned off.
    if (*isRemind == 1 && (*day < 1 || *day > 28))
        return Reply::fail(KQVErrorCodeBadRequest, kCreditCardBadRemind);
    // The change runs while updateCreditCard holds its locks. All three fields are set together so
    // the stored text agrees with the stored day: isRemind 2 with day 40 is accepted, and is
    // stored as day 0 with the text for no reminder.
    const bool found = updateCreditCard(*ctx.store, user->userId, id, [&](CreditCardRecord& c) {
        c.remind = *isRemind;
        c.remindDate = *isRemind == 1 ? *day : 0;
        c.repayDateDesc = creditCardRepayDateDesc(c.remind, c.remindDate);
    });
    if (!found) return Reply::fail(KQVErrorCodeBadRequest, kCreditCardNotFound);
    return Reply::ok();
}

Reply creditCardManageDelete(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return creditCardNoSession();
    const std::string id = ctx.text("creditCardId").value_or("");
    // Held from the read to the write, so a card added at the same moment is not lost when the
    // rows are stored.
    std::lock_guard lock(creditCardTableMutex());
    // The session's user was read before the lock, so the rows may have changed since; the edit
    // starts from this newer copy.
    auto fresh = ctx.store->userById(user->userId);
    if (!fresh) return creditCardNoSession();
    auto held = fresh->state.find(kCreditCardTableKey);
    // Copies the raw rows instead of going through CreditCardRecord, which keeps the other cards'
    // digests and any row that is not an object.
    nlohmann::json rows = nlohmann::json::array();
    bool found = false;
    if (held != fresh->state.end() && held->is_array()) {
        for (const auto& row : *held) {
            // An empty id matches nothing, so a request without the parameter cannot remove rows
            // that have no id.
            if (!id.empty() && row.is_object() && stateText(row, "id") == id) {
                found = true;
                continue;
            }
            rows.push_back(row);
        }
    }
    if (!found) return Reply::fail(KQVErrorCodeBadRequest, kCreditCardNotFound);
    // Rows, highest id and repayment state go out in one patch. The highest id never drops:
    // deleting "cc3" with 5 on record leaves 5, while deleting a seeded "cc7" raises it to 7,
    // since the seeder does not record the ids it gives.
    nlohmann::json patch = {
        {kCreditCardTableKey, rows},
        {kCreditCardLastIdKey,
         std::max(stateInt(fresh->state, kCreditCardLastIdKey, 0), creditCardIdNumber(id))}};
    // Takes the bill and the booking away with the card, so nothing is left behind under an id
    // that no longer exists.
    if (auto repay = creditCardRepayStateWithout(*fresh, id); !repay.is_null())
        patch[kCreditCardRepayStateKey] = repay;
    ctx.store->updateUserState(user->userId, patch);
    return Reply::ok();
}

// ---- Adding

Reply creditCardAddInfo(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return creditCardNoSession();
    nlohmann::json banks = nlohmann::json::array();
    // The user picks from this list when byBin does not recognise the number.
    for (const auto& bank : kCreditCardBanks) banks.push_back(creditCardBankJson(ctx, bank));
    // The form shows the known ID number masked; the verification takes it back as such.
    return Reply::ok({{"userRealName", stateText(user->state, "userName")},
                      {"identifierNo", creditCardMaskedId(stateText(user->state, "identityCard"))},
                      {"tips", kCreditCardHolderTips},
                      {"bankList", banks}});
}

Reply creditCardBinRoute(RequestContext& ctx) {
    if (!sessionUser(ctx)) return creditCardNoSession();
    const std::string digits = ctx.text("creditCardNo").value_or("");
    // The digit test comes first, so a text with other characters is refused even when its first
    // six characters match a bank.
    const CreditCardBank* bank = cardDigitsOnly(digits) ? creditCardBankByBin(digits) : nullptr;
    if (!bank) return Reply::fail(KQVErrorCodeBadRequest, kCreditCardUnknownBin);
    return Reply::ok(creditCardBankJson(ctx, *bank));
}

// Checks the typed card and holder, then stores the order that creditCardAdd completes. The card
// table itself does not change here.
Reply creditCardVerify(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return creditCardNoSession();
    const std::string code = ctx.text("bankSimpleCode").value_or("");
    const std::string number = ctx.text("bankCardNo").value_or("");
    const std::string owner = ctx.text("cardOwner").value_or("");
    std::string idNo = ctx.text("identifierNo").value_or("");
    // An ID number can end in the letter X, so both sides are compared in upper case. The cast to
    // unsigned char is needed because std::toupper is undefined for negative values.
    std::transform(idNo.begin(), idNo.end(), idNo.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const CreditCardBank* bank = creditCardBankByCode(code);
    if (!bank) return Reply::fail(KQVErrorCodeBadRequest, kCreditCardBadBank);
    if (!cardDigitsOnly(number) || number.size() < 14 || number.size() > 16)
        return Reply::fail(KQVErrorCodeBadRequest, kCreditCardBadNumber);
    // A known identity must be the holder's; its masked form (as the form shows it) stands
    // for it.
    // Only a holder the account knows (its bound debit card's) may add cards: without a known
    // identity, nothing typed here could be checked.
    const std::string knownName = stateText(user->state, "userName");
    const std::string knownId = upperCased(stateText(user->state, "identityCard"));
    if (knownName.empty() || knownId.empty())
        return Reply::fail(KQVErrorCodeBadRequest, kCreditCardNoIdentity);
    // Must come before the checks below, which need the full number; the form shows and sends back
    // the masked one when the user leaves the field alone.
    if (idNo == creditCardMaskedId(knownId)) idNo = knownId;
    if (owner.empty() || !cardHolderIdNumber(idNo))
        return Reply::fail(KQVErrorCodeBadRequest, kCreditCardBadOwner);
    if (knownName != owner || knownId != idNo)
        return Reply::fail(KQVErrorCodeBadRequest, kCreditCardNotOwn);

    // Covers the count, the duplicate test and the storing of the order, so the table cannot
    // change between them.
    std::lock_guard lock(creditCardTableMutex());
    // The version without a lock, since the mutex is already held. Nine cards let the request
    // through to a tenth, ten refuse it.
    const auto cards = readCreditCardTable(*ctx.store, user->userId);
    if (static_cast<int>(cards.size()) >= kCreditCardMaxCards)
        return Reply::fail(KQVErrorCodeBadRequest, kCreditCardTooMany);
    // The duplicate test needs the raw rows, because the records read above do not carry the
    // digest.
    auto user2 = ctx.store->userById(user->userId);
    if (user2) {
        auto held = user2->state.find(kCreditCardTableKey);
        if (held != user2->state.end() && held->is_array())
            for (const auto& row : *held)
                if (creditCardRowHolds(*ctx.store, row, number))
                    return Reply::fail(KQVErrorCodeBadRequest, kCreditCardDuplicate);
    }
    // The trade number ties the three parts together: it is stored in the order, sent to the app,
    // and is the key under which the face verdict is looked up.
    const std::string tradeNo = "CCFACE" + randomHex(8);
    // The full card number is not stored, just its last four digits and its digest. With nowMs at
    // 1,000,000 the order expires at 1,600,000, and creditCardAdd already refuses it at exactly
    // that moment.
    ctx.store->updateUserState(user->userId,
                               {{kCreditCardPendingKey,
                                 {{"tradeNo", tradeNo},
                                  {"expiresMs", ctx.nowMs + kCreditCardOrderLifetimeMs},
                                  {"bankSimpleCode", bank->code},
                                  {"lastFour", number.substr(number.size() - 4)},
                                  {"digest", lookupDigest(number)}}}});
    // The four members of "tradeInfo" are enciphered one by one, apart from whatever happens to
    // the reply as a whole. The name beside them is the masked one.
    return Reply::ok({{"tradeInfo",
                       {{"name", creditCardSealed(owner)},
                        {"identity", creditCardSealed(idNo)},
                        {"tradeNo", creditCardSealed(tradeNo)},
                        {"appId", creditCardSealed(kCreditCardAppId)}}},
                      {"encodedName", cardHolderMaskedName(owner)},
                      {"apiUserId", user->userId},
                      {"apiNonce", randomHex(8)},
                      {"apiSign", randomHex(16)}});
}

// Turns the stored order into a card row. Bank, last digits and digest come from the order and not
// from this request, so the card added is the one that was verified.
Reply creditCardAdd(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return creditCardNoSession();
    const std::string tradeNo = ctx.text("tradeNo").value_or("");
    const auto remind = ctx.integer("repaymentRemind");
    const auto day = ctx.integer("repaymentDate");
    if (!remind || (*remind != 1 && *remind != 2))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // The day is required just when the reminder is on; with remind 2 it may be missing and is
    // stored as 0.
    if (*remind == 1 && (!day || *day < 1 || *day > 28))
        return Reply::fail(KQVErrorCodeBadRequest, kCreditCardBadRemind);
    // Held until the order is cleared, so two requests with the same trade number cannot both add
    // the card: the second finds no order.
    std::lock_guard lock(creditCardTableMutex());
    auto fresh = ctx.store->userById(user->userId);
    if (!fresh) return creditCardNoSession();
    auto pending = fresh->state.find(kCreditCardPendingKey);
    // The test for an empty trade number matters because an order without one reads as "" and
    // would otherwise match a request that sent none. An order without an expiry reads as 0 and
    // counts as expired.
    if (tradeNo.empty() || pending == fresh->state.end() || !pending->is_object() ||
        pending->value("tradeNo", "") != tradeNo ||
        ctx.nowMs >= pending->value("expiresMs", std::int64_t{0}))
        return Reply::fail(KQVErrorCodeBadRequest, kCreditCardNoOrder);
    // Only the face vendor's own verdict counts, never what the phone says of the check.
    switch (faceVerdictFor(*ctx.store, user->userId, tradeNo)) {
        case FaceVerdict::Passed:
            break;
        case FaceVerdict::NotPassed:
            // The order is spent: another try starts with a new one.
            ctx.store->updateUserState(user->userId, {{kCreditCardPendingKey, nullptr}});
            dropFaceVerdict(*ctx.store, user->userId, tradeNo);
            return Reply::fail(kCreditCardFaceFailedCode, kCreditCardFaceFailed);
        // The order is kept here, so the same trade number can be sent again once the verdict has
        // arrived, as long as the order has not expired.
        case FaceVerdict::None:
            return Reply::fail(kCreditCardFaceFailedCode, kCreditCardFaceUnconfirmed);
    }
    // A verdict is used once, and it goes before the card is stored.
    dropFaceVerdict(*ctx.store, user->userId, tradeNo);

    auto cards = readCreditCardTable(*ctx.store, user->userId);
    const CreditCardBank* bank = creditCardBankByCode(pending->value("bankSimpleCode", ""));
    CreditCardRecord card;
    // Takes the recorded highest id into account as well as the cards present, so deleting the
    // newest card does not free its id.
    card.id = nextCreditCardId(cards, stateInt(fresh->state, kCreditCardLastIdKey, 0));
    // A code no longer in the bank table leaves the bank texts empty and does not stop the adding.
    card.bankSimpleCode = bank ? bank->code : "";
    card.bankName = bank ? bank->name : "";
    card.category = bank ? bank->category : "";
    card.bankIconUrl = bank ? creditCardLogoUrl(ctx, bank->code) : "";
    card.lastFour = pending->value("lastFour", "");
    card.remind = *remind;
    card.remindDate = *remind == 1 ? *day : 0;
    card.repayInfoDesc = "暂无待还账单";
    card.repayDateDesc = creditCardRepayDateDesc(card.remind, card.remindDate);
    // Stays 1 while the card has no bill; creditCardPutImportedBill sets it to 0.
    card.billButtonStatus = 1;
    nlohmann::json row = card.toJson();
    // Added to the row by hand because toJson does not write it. Without it this card would not be
    // recognised as a duplicate later.
    row["digest"] = pending->value("digest", "");
    // Starts from the raw rows and not from the records read above, so the digests of the existing
    // cards survive.
    nlohmann::json rows = nlohmann::json::array();
    auto held = fresh->state.find(kCreditCardTableKey);
    if (held != fresh->state.end() && held->is_array()) rows = *held;
    rows.push_back(row);
    // One patch stores the card, clears the order and records the id, so the order cannot remain
    // usable once the card is in the table.
    ctx.store->updateUserState(user->userId, {{kCreditCardTableKey, rows},
                                              {kCreditCardPendingKey, nullptr},
                                              {kCreditCardLastIdKey, creditCardIdNumber(card.id)}});
    return Reply::ok({{"cardListLinkUrl", ctx.origin + "/h5/creditCardList.html"},
                      {"repaymentRecordLinkUrl", ctx.origin + kCreditCardRecordPage}});
}

// ---- Seeding

bool seedCreditCards(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    // Without an account or a store there is nothing to seed, which counts as success.
    if (!ctx.userId || !ctx.store) return true;
    // Stored before the card list is looked at, so the settings stay even when "creditCards" is
    // then refused.
    if (auto it = members.find(kCreditCardSettingsKey); it != members.end()) {
        if (!it->is_object()) {
            if (error) *error = "creditCardSettings must be an object";
            return false;
        }
        ctx.store->updateUserState(*ctx.userId, {{kCreditCardSettingsKey, *it}});
    }
    auto it = members.find(kCreditCardSeedMember);
    // No card list leaves an existing table untouched, whereas an empty array replaces it with an
    // empty one.
    if (it == members.end()) return true;
    if (!it->is_array()) {
        if (error) *error = "creditCards must be an array";
        return false;
    }
    std::vector<CreditCardRecord> cards;
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& seed : *it) {
        // Entries that are not objects are skipped without an error.
        if (!seed.is_object()) continue;
        CreditCardRecord card = CreditCardRecord::fromJson(seed);
        // A seeded full number leaves only its last four digits.
        const std::string number = stateText(seed, "cardNo");
        // Wins over a "lastFour" given in the seed. A shorter number leaves the seed's own value.
        if (number.size() >= 4) card.lastFour = number.substr(number.size() - 4);
        // Fills just the gaps: bank texts given in the seed are kept, and an unknown code adds
        // nothing.
        if (const CreditCardBank* bank = creditCardBankByCode(card.bankSimpleCode)) {
            if (card.bankName.empty()) card.bankName = bank->name;
            if (card.category.empty()) card.category = bank->category;
            if (card.bankIconUrl.empty()) card.bankIconUrl = creditCardLogoUrl(ctx, bank->code);
        }
        // Counts from the cards seeded so far: after a seeded "cc4", the next card without an id
        // becomes "cc5".
        if (card.id.empty()) card.id = nextCreditCardId(cards);
        if (card.repayDateDesc.empty())
            card.repayDateDesc = creditCardRepayDateDesc(card.remind, card.remindDate);
        // Has to happen before the next entry is handled, because the id above is worked out from
        // this list.
        cards.push_back(card);
        nlohmann::json row = card.toJson();
        // A seeded full number is recognised again as an added card's is.
        if (cardDigitsOnly(number)) row["digest"] = lookupDigest(number);
        rows.push_back(std::move(row));
    }
    // The lock is needed just for the write, as the rows are built from the seed alone. They
    // replace the whole table, so cards held before do not carry over.
    std::lock_guard lock(creditCardTableMutex());
    ctx.store->updateUserState(*ctx.userId, {{kCreditCardTableKey, rows}});
    return true;
}

const char kCreditCardWebPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>信用卡</title></head>"
    "<body><p>信用卡服务</p></body></html>";

}  // namespace

// A card without known last digits shows four groups of stars, so the text has the same shape
// either way.
std::string CreditCardRecord::maskedNumber() const {
    return "**** **** **** " + (lastFour.empty() ? std::string("****") : lastFour);
}

// The card as the app receives it. The key names differ from the stored ones: "id" goes out as
// "creditCardId" and "category" as "creditCardCategory". The reminder values are not included and
// are sent separately by creditCardManageInfo.
nlohmann::json CreditCardRecord::infoJson() const {
    return {{"bankName", bankName},
            {"creditCardNo", maskedNumber()},
            {"bankIconUrl", bankIconUrl},
            {"creditCardId", id},
            {"bankSimpleCode", bankSimpleCode},
            {"repayInfoDesc", repayInfoDesc},
            {"repayDateDesc", repayDateDesc},
            {"creditCardCategory", category},
            {"billDesc", billDesc},
            {"billOverdueDesc", billOverdueDesc},
            {"billButtonStatus", billButtonStatus}};
}

// The stored form, read back by fromJson under the same keys. A new field has to be added to both,
// or it is lost the next time updateCreditCard rewrites the row.
nlohmann::json CreditCardRecord::toJson() const {
    return {{"id", id},
            {"bankName", bankName},
            {"bankSimpleCode", bankSimpleCode},
            {"bankIconUrl", bankIconUrl},
            {"category", category},
            {"lastFour", lastFour},
            {"billDesc", billDesc},
            {"billOverdueDesc", billOverdueDesc},
            {"repayInfoDesc", repayInfoDesc},
            {"repayDateDesc", repayDateDesc},
            {"billButtonStatus", billButtonStatus},
            {"remind", remind},
            {"remindDate", remindDate}};
}

// Also reads seed entries, so missing members are normal and fall back to defaults.
CreditCardRecord CreditCardRecord::fromJson(const nlohmann::json& j) {
    CreditCardRecord card;
    card.id = stateText(j, "id");
    card.bankName = stateText(j, "bankName");
    card.bankSimpleCode = stateText(j, "bankSimpleCode");
    card.bankIconUrl = stateText(j, "bankIconUrl");
    card.category = stateText(j, "category");
    card.lastFour = stateText(j, "lastFour");
    card.billDesc = stateText(j, "billDesc");
    card.billOverdueDesc = stateText(j, "billOverdueDesc");
    card.repayInfoDesc = stateText(j, "repayInfoDesc");
    card.repayDateDesc = stateText(j, "repayDateDesc");
    card.billButtonStatus = stateInt(j, "billButtonStatus", 0);
    // Any value other than 1 becomes 2, so a record read from a row is either on or off.
    card.remind = stateInt(j, "remind", 2) == 1 ? 1 : 2;
    card.remindDate = stateInt(j, "remindDate", 0);
    return card;
}

std::vector<CreditCardRecord> creditCardsOf(Store& store, const std::string& userId) {
    // std::scoped_lock takes both mutexes with deadlock avoidance instead of in a fixed order. A
    // caller must not already hold the table mutex.
    std::scoped_lock lock(store.database().mutex(), creditCardTableMutex());
    return readCreditCardTable(store, userId);
}

std::optional<CreditCardRecord> creditCardOf(Store& store, const std::string& userId,
                                             const std::string& creditCardId) {
    // Refused up front, so a row without an id is never returned for a request that named no card.
    if (creditCardId.empty()) return std::nullopt;
    for (auto& card : creditCardsOf(store, userId))
        if (card.id == creditCardId) return card;
    return std::nullopt;
}

// Reads one row as a record, lets the caller change it and stores the whole table again. False
// means that no such card was found and nothing was written.
bool updateCreditCard(Store& store, const std::string& userId, const std::string& creditCardId,
                      const std::function<void(CreditCardRecord&)>& change) {
    if (creditCardId.empty()) return false;
    std::scoped_lock lock(store.database().mutex(), creditCardTableMutex());
    auto user = store.userById(userId);
    if (!user) return false;
    auto it = user->state.find(kCreditCardTableKey);
    if (it == user->state.end() || !it->is_array()) return false;
    nlohmann::json rows = *it;
    for (auto& row : rows) {
        if (!row.is_object() || stateText(row, "id") != creditCardId) continue;
        CreditCardRecord card = CreditCardRecord::fromJson(row);
        // Runs under both locks, so it must be short and must not call anything here that locks
        // the table.
        change(card);
        // Puts the id back whatever the change did to it, since the repayment state refers to the
        // card by this id.
        card.id = creditCardId;
        nlohmann::json updated = card.toJson();
        // The row is rebuilt from the record, so the digest is carried over by hand. Other members
        // unknown to CreditCardRecord do not survive an update.
        if (row.contains("digest")) updated["digest"] = row["digest"];
        row = updated;
        store.updateUserState(userId, {{kCreditCardTableKey, rows}});
        return true;
    }
    return false;
}

// Stores a bill in two places: its texts on the card's row, and its amounts in the repayment
// state. True means both were written; after a failure in the second step the row's new texts
// remain.
bool creditCardPutImportedBill(Store& store, const std::string& userId,
                               const std::string& creditCardId, const CreditCardBill& bill) {
    // "2026-01-21" -> "01-21": the day as the rows show it.
    const std::string day = bill.repayDate.size() == 10 ? bill.repayDate.substr(5) : bill.repayDate;
    // Comes first because it also proves the card exists, so no repayment entry is made for an
    // unknown id.
    const bool listed = updateCreditCard(store, userId, creditCardId, [&](CreditCardRecord& card) {
        card.billButtonStatus = 0;
        card.billDesc = "本期账单" + fenText(bill.totalFen) + "元";
        card.billOverdueDesc = "还款日" + day;
        card.repayInfoDesc = "本期待还" + fenText(bill.totalFen) + "元";
    });
    if (!listed) return false;
    // Taken after updateCreditCard has released its own locks, since the table mutex cannot be
    // locked twice. The user is read again for the same reason as elsewhere: the state may have
    // changed in between.
    std::scoped_lock lock(store.database().mutex(), creditCardTableMutex());
    auto user = store.userById(userId);
    if (!user) return false;
    nlohmann::json state = nlohmann::json::object();
    if (auto it = user->state.find(kCreditCardRepayStateKey);
        it != user->state.end() && it->is_object())
        state = *it;
    // Indexing a missing key creates a null value, so this one test covers both an absent and a
    // malformed "cards".
    if (!state["cards"].is_array()) state["cards"] = nlohmann::json::array();
    nlohmann::json* entry = nullptr;
    for (auto& card : state["cards"])
        if (card.is_object() && stateText(card, "creditCardId") == creditCardId) entry = &card;
    // A card without an entry gets a new one. The pointer is taken after push_back, which may move
    // the array's elements. An existing entry keeps its other members, such as a booking, and has
    // just the bill and the paid-off mark replaced.
    if (!entry) {
        state["cards"].push_back({{"creditCardId", creditCardId}});
        entry = &state["cards"].back();
    }
    (*entry)["bill"] = {{"billType", 3},
                        {"totalAssets", fenText(bill.totalFen)},
                        {"leaveAssets", fenText(bill.totalFen)},
                        {"minRepay", fenText(bill.minFen)},
                        {"repayDay", day},
                        {"repayDate", bill.repayDate}};
    (*entry)["paidOffStatus"] = 1;
    // The amount left starts at the full total; creditCardList reads it from here, so the list
    // follows later repayments without another change to the row.
    return store.updateUserState(userId, {{kCreditCardRepayStateKey, state}});
}

// The requests that change state are registered as POST. The handlers look up the session's user
// themselves as well, because they need the record and it may be gone by then.
void registerCreditCardRoutes(Router& router) {
    router.add({.path = "v1/creditCard/list", .auth = Auth::Required, .handler = creditCardList});
    router.add({.path = "v2/creditCard/manage/info",
                .auth = Auth::Required,
                .handler = creditCardManageInfo});
    router.add({.method = "POST",
                .path = "v1/creditCard/manage/remind",
                .auth = Auth::Required,
                .handler = creditCardManageRemind});
    router.add({.method = "POST",
                .path = "v1/creditCard/manage/delete",
                .auth = Auth::Required,
                .handler = creditCardManageDelete});
    router.add(
        {.path = "v1/creditCard/add/info", .auth = Auth::Required, .handler = creditCardAddInfo});
    router.add({.path = "v1/creditCard/bank/byBin",
                .auth = Auth::Required,
                .handler = creditCardBinRoute});
    router.add({.method = "POST",
                .path = "v2/creditCard/verify",
                .auth = Auth::Required,
                .handler = creditCardVerify});
    router.add({.method = "POST",
                .path = "v2/creditCard/add",
                .auth = Auth::Required,
                .handler = creditCardAdd});
    // The three linked pages share one placeholder text and are registered as plain content,
    // without a handler.
    for (const char* page : {kCreditCardRecordPage, kCreditCardCouponPage, kCreditCardApplyPage})
        router.addContent(page, {"text/html; charset=utf-8", kCreditCardWebPage});
    router.addAccountSeeder(seedCreditCards);
}

}  // namespace qvserver
