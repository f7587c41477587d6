// Endpoints of the new card of a bound-card replacement: its SMS code and the verification.

#include "server/routes/ChangeCardBindRoutes.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/BindCardRoutes.h"
#include "server/routes/ChangeCardLedger.h"
#include "server/routes/ChangeCardRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

// User-state member that carries a send over to its verification: changeCardSendSms writes it
// whole and changeCardVerifySms reads it, then sets it to null once the code is accepted.
constexpr char kChangeCardSmsState[] = "changeCardSms";
constexpr char kChangeCardFaceCheckKey[] = "changeCardFaceCheck";

constexpr char kChangeCardNoBoundCard[] = "您尚未绑定银行卡，请先绑定";
constexpr char kChangeCardUnknownBin[] = "暂不支持该银行卡，请核对卡号或更换其他银行卡";
constexpr char kChangeCardBankMismatch[] = "卡号与所选银行不符，请核对";
constexpr char kChangeCardSameCard[] = "新卡不能与当前绑定的银行卡相同";
constexpr char kChangeCardHolderMismatch[] = "持卡人信息与您的实名信息不一致，请使用本人银行卡";
constexpr char kChangeCardRefusedText[] = "银行卡信息校验失败，请核对后重试";
constexpr char kChangeCardNoCode[] = "请先获取验证码";

// One mutex for the requests of all users, built on first use. The send holds it only for its
// state write, the verification until it returns, so a new send cannot swap the stored card while
// a verification is working on the old one.
std::mutex& changeCardSmsMutex() {
    static std::mutex mutex;
    return mutex;
}

Reply changeCardRefused(const char* message) {
    return Reply::fail(KQVErrorCodeChangeCardRefused, message);
}

bool changeCardAllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The kept send, or nothing when the member is absent or not an object. The second test also
// covers the null that a successful verification writes, so a used send reads as no send.
std::optional<nlohmann::json> changeCardSmsStateOf(const UserRecord& user) {
    auto it = user.state.find(kChangeCardSmsState);
    if (it == user.state.end() || !it->is_object()) return std::nullopt;
    return *it;
}

// Runs through the input, the holder, the bank and the ledger before it stores or sends anything,
// so a refusal leaves the state of an earlier send as it was. The reply's "checkPowerId" is what
// ties the later verification to this send.
Reply changeCardSendSms(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string realName = ctx.text("realName").value_or("");
    // Upper-cased here and again on the stored ID below, so an ID ending in "x" matches one kept
    // with "X".
    const std::string idNo = upperCased(ctx.text("idNo").value_or(""));
    const std::string cardNo = ctx.text("cardNo").value_or("");
    const std::string province = ctx.text("bankProvince").value_or("");
    const std::string city = ctx.text("bankCity").value_or("");
    const std::string bankName = ctx.text("bankName").value_or("");
    const std::string bankCode = ctx.text("bankSimpleCode").value_or("");
    const std::string phone = ctx.text("phoneNumber").value_or("");
    // The number must have 12 to 19 digits, both ends included: 11 or 20 digits are refused here,
    // before any lookup.
    if (realName.empty() || idNo.empty() || !changeCardAllDigits(cardNo) || cardNo.size() < 12 ||
        cardNo.size() > 19 || bankCode.empty() || !isPhoneNumber(phone))
        return changeCardRefused(kChangeCardRefusedText);

    const auto& s = user->state;
    const std::string knownName = stateText(s, "userName");
    const std::string knownId = upperCased(stateText(s, "identityCard"));
    // A replacement keeps the account's owner: without a known identity nothing can match.
    // The form comes filled with the ID number masked (holder data), which stands for it.
    if (knownName.empty() || knownId.empty() || knownName != realName ||
        (knownId != idNo && maskIdNumber(knownId) != idNo))
        return changeCardRefused(kChangeCardHolderMismatch);

    // The bank is derived from the number itself and must then equal the bank the user chose, so a
    // wrong choice is refused instead of being stored with the card.
    const std::string binCode = bindCardBankCodeForNumber(cardNo);
    if (binCode.empty()) return changeCardRefused(kChangeCardUnknownBin);
    if (binCode != bankCode) return changeCardRefused(kChangeCardBankMismatch);

    auto bound = boundCardId(*ctx.ledger, user->userId);
    if (!bound) return changeCardRefused(kChangeCardNoBoundCard);
    if (cardChangeInReview(*ctx.ledger, user->userId))
        return changeCardRefused(kChangeCardMessageChangeInReview);
    // Compared with the full number in the ledger. If the ledger returns no record for the bound
    // id, the comparison is skipped.
    if (auto card = ctx.ledger->card(*bound); card && card->cardNo == cardNo)
        return changeCardRefused(kChangeCardSameCard);

    // The code goes to the phone the bank holds for the card, never to one only typed here.
    const BankCardHolding holding = bankCardHolding(*ctx.ledger, user->userId, cardNo, phone);
    if (holding.heldByAnother) return changeCardRefused(kBindCardMessageHeldByAnother);
    if (holding.bankPhone != phone) return changeCardRefused(kBindCardMessageNotBankPhone);
    // The bank phone's codes count with every other code the number gets.
    if (auto refused =
            smsSendRefusedOrCaptcha(ctx, phone, kChangeCardSmsPurpose,
                                    {KQVErrorCodeChangeCardRefused, KQVErrorCodeChangeCardRefused}))
        return *refused;

    // Each send draws a new token and overwrites the whole member, so the token of an earlier send
    // stops matching even when the card is the same.
    const std::string checkPowerId = randomHex(12);
    {
        // The card is stored before the code goes out, so a quick verification already finds it.
        // The lock ends with this block and is not held while the code is issued.
        std::lock_guard lock(changeCardSmsMutex());
        // The verification compares only the token, card number and bank code with the request.
        // Phone, bank name, area and holder name are taken from here, so they stay the values that
        // were sent with the checked card.
        ctx.store->updateUserState(user->userId, {{kChangeCardSmsState,
                                                   {{"checkPowerId", checkPowerId},
                                                    {"cardNo", cardNo},
                                                    {"bankCode", bankCode},
                                                    {"bankName", bankName},
                                                    {"phone", phone},
                                                    {"province", province},
                                                    {"city", city},
                                                    {"realName", realName}}}});
    }
    // Phone and purpose must be the pair that changeCardVerifySms passes to smsCodeAccepted, or
    // the code would not be found there.
    issueSmsCode(ctx, phone, kChangeCardSmsPurpose);
    return Reply::ok({{"checkPowerId", checkPowerId}});
}

// "张三" -> "*三": the name as the face-check screen shows it.
std::string changeCardShownName(const std::string& name) {
    // Walks back over UTF-8 continuation bytes (10xxxxxx) to the byte that starts the last
    // character. "张三" has 6 bytes: 5 and 4 are continuations, byte 3 is a lead byte, so lastStart
    // is 3 and the result is "*" plus the last three bytes.
    std::size_t lastStart = name.size();
    for (std::size_t i = name.size(); i > 0; --i) {
        if ((static_cast<unsigned char>(name[i - 1]) & 0xC0) != 0x80) {
            lastStart = i - 1;
            break;
        }
    }
    // 0 means an empty or one-character name, which is returned unmasked; size() means that no
    // lead byte was found.
    if (lastStart == 0 || lastStart >= name.size()) return name;
    return "*" + name.substr(lastStart);
}

// Turns an accepted code into either an immediate replacement or a pending card. All checks come
// before the first write, so a refused request leaves the send in place and can be repeated with
// the same token.
Reply changeCardVerifySms(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string code = ctx.text("phoneVerCode").value_or("");
    const std::string checkPowerId = ctx.text("checkPowerId").value_or("");
    const std::string bankCode = ctx.text("bankSimpleCode").value_or("");
    const std::string cardNo = ctx.text("cardNo").value_or("");

    // Held to the end of the handler, so of two requests with the same token the second one finds
    // the send already cleared.
    std::lock_guard lock(changeCardSmsMutex());
    // Read again under the lock, because the session's copy may date from before another request
    // used up the send.
    user = ctx.store->userById(user->userId);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto sms = changeCardSmsStateOf(*user);
    // The code belongs to one card: a token of another send, or another card or bank than
    // the code was sent for, is not verified.
    if (!sms || checkPowerId.empty() || sms->value("checkPowerId", "") != checkPowerId ||
        sms->value("cardNo", "") != cardNo || sms->value("bankCode", "") != bankCode)
        return changeCardRefused(kChangeCardNoCode);
    // Checked again: the account may have changed since the code was sent.
    if (cardChangeInReview(*ctx.ledger, user->userId))
        return changeCardRefused(kChangeCardMessageChangeInReview);
    // Only heldByAnother matters here, so the phone is left empty; the bank phone was matched when
    // the code was sent.
    if (bankCardHolding(*ctx.ledger, user->userId, cardNo, "").heldByAnother)
        return changeCardRefused(kBindCardMessageHeldByAnother);
    // The phone comes from the stored send and not from the request, so the code is checked for
    // the number it went to.
    if (!smsCodeAccepted(ctx, sms->value("phone", ""), kChangeCardSmsPurpose, code))
        return Reply::fail(KQVLoginAuthCodeErrorCode, kMessageSmsCodeWrong);
    if (!boundCardId(*ctx.ledger, user->userId)) return changeCardRefused(kChangeCardNoBoundCard);

    // Card number and bank code come from the request, but were found equal to the stored ones
    // above; the rest is copied from the stored send.
    PendingCardChange card;
    card.bankCode = bankCode;
    card.bankName = sms->value("bankName", "");
    card.cardNo = cardNo;
    card.phone = sms->value("phone", "");
    card.province = sms->value("province", "");
    card.city = sms->value("city", "");
    const std::string encodedName = changeCardShownName(sms->value("realName", ""));
    // Cleared before the outcome is known: a code counts once, and if the replacement below fails
    // the user has to request a new one.
    ctx.store->updateUserState(user->userId, {{kChangeCardSmsState, nullptr}});
    // While the account holds money the replacement is confirmed by a face check first.
    if (stateInt(user->state, kChangeCardFaceCheckKey, 0) == 1 ||
        accountHoldsAssets(*ctx.ledger, user->userId, ctx.nowMs)) {
        // From here on the face-check endpoints take over; they read this pending card, and the
        // bound card stays unchanged until they finish.
        setPendingCardChange(*ctx.store, user->userId, card);
        return Reply::ok({{"assetsStatus", 1}, {"encodedName", encodedName}});
    }
    if (replaceBoundCard(*ctx.ledger, user->userId, card) == 0)
        return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    // Drops a pending card that an earlier verification may have left waiting for its face check.
    // Otherwise the face steps could still replace the card bound just now.
    clearPendingCardChange(*ctx.store, user->userId);
    return Reply::ok({{"assetsStatus", 0}, {"encodedName", encodedName}});
}

}  // namespace

void registerChangeCardBindRoutes(Router& router) {
    router.add({.method = "POST",
                .path = "v1/bankCard/change/sms/send",
                .auth = Auth::Required,
                .handler = changeCardSendSms});
    router.add({.method = "POST",
                .path = "v1/bankCard/change/sms/verify",
                .auth = Auth::Required,
                .handler = changeCardVerifySms});
}

}  // namespace qvserver
