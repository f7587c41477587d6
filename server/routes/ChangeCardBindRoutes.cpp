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
#include "server/routes/BindCardRoutes.h"
#include "server/routes/ChangeCardLedger.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

constexpr char kSmsState[] = "changeCardSms";
constexpr char kFaceCheckKey[] = "changeCardFaceCheck";

constexpr char kMessageNoBoundCard[] = "您尚未绑定银行卡，请先绑定";
constexpr char kMessageUnknownBin[] = "暂不支持该银行卡，请核对卡号或更换其他银行卡";
constexpr char kMessageCardMismatch[] = "卡号与所选银行不符，请核对";
constexpr char kMessageSameCard[] = "新卡不能与当前绑定的银行卡相同";
constexpr char kMessageHolderMismatch[] = "持卡人信息与您的实名信息不一致，请使用本人银行卡";
constexpr char kMessageCardRefused[] = "银行卡信息校验失败，请核对后重试";
constexpr char kMessageNoCode[] = "请先获取验证码";

std::mutex& changeCardSmsMutex() {
    static std::mutex mutex;
    return mutex;
}

Reply refused(const char* message) { return Reply::fail(KQVErrorCodeChangeCardRefused, message); }

bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<nlohmann::json> smsStateOf(const UserRecord& user) {
    auto it = user.state.find(kSmsState);
    if (it == user.state.end() || !it->is_object()) return std::nullopt;
    return *it;
}

Reply sendSms(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string realName = ctx.text("realName").value_or("");
    const std::string idNo = upperCased(ctx.text("idNo").value_or(""));
    const std::string cardNo = ctx.text("cardNo").value_or("");
    const std::string province = ctx.text("bankProvince").value_or("");
    const std::string city = ctx.text("bankCity").value_or("");
    const std::string bankName = ctx.text("bankName").value_or("");
    const std::string bankCode = ctx.text("bankSimpleCode").value_or("");
    const std::string phone = ctx.text("phoneNumber").value_or("");
    if (realName.empty() || idNo.empty() || !allDigits(cardNo) || cardNo.size() < 12 ||
        cardNo.size() > 19 || bankCode.empty() || !isPhoneNumber(phone))
        return refused(kMessageCardRefused);

    const auto& s = user->state;
    const std::string knownName = stateText(s, "userName");
    const std::string knownId = upperCased(stateText(s, "identityCard"));
    // A replacement keeps the account's owner: without a known identity nothing can match.
    if (knownName.empty() || knownId.empty() || knownName != realName || knownId != idNo)
        return refused(kMessageHolderMismatch);

    const std::string binCode = bindCardBankCodeForNumber(cardNo);
    if (binCode.empty()) return refused(kMessageUnknownBin);
    if (binCode != bankCode) return refused(kMessageCardMismatch);

    auto bound = boundCardId(*ctx.ledger, user->userId);
    if (!bound) return refused(kMessageNoBoundCard);
    if (auto card = ctx.ledger->card(*bound); card && card->cardNo == cardNo)
        return refused(kMessageSameCard);

    const std::string checkPowerId = randomHex(12);
    {
        std::lock_guard lock(changeCardSmsMutex());
        ctx.store->updateUserState(user->userId, {{kSmsState,
                                                   {{"checkPowerId", checkPowerId},
                                                    {"cardNo", cardNo},
                                                    {"bankCode", bankCode},
                                                    {"bankName", bankName},
                                                    {"phone", phone},
                                                    {"province", province},
                                                    {"city", city},
                                                    {"realName", realName}}}});
    }
    ctx.store->issueSmsCode(phone, kChangeCardSmsPurpose);
    return Reply::ok({{"checkPowerId", checkPowerId}});
}

// "张三" -> "*三": the name as the face-check screen shows it.
std::string shownName(const std::string& name) {
    std::size_t lastStart = name.size();
    for (std::size_t i = name.size(); i > 0; --i) {
        if ((static_cast<unsigned char>(name[i - 1]) & 0xC0) != 0x80) {
            lastStart = i - 1;
            break;
        }
    }
    if (lastStart == 0 || lastStart >= name.size()) return name;
    return "*" + name.substr(lastStart);
}

Reply verifySms(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string code = ctx.text("phoneVerCode").value_or("");
    const std::string checkPowerId = ctx.text("checkPowerId").value_or("");
    const std::string bankCode = ctx.text("bankSimpleCode").value_or("");
    const std::string cardNo = ctx.text("cardNo").value_or("");

    std::lock_guard lock(changeCardSmsMutex());
    user = ctx.store->userById(user->userId);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto sms = smsStateOf(*user);
    // The code belongs to one card: a token of another send, or another card or bank than
    // the code was sent for, is not verified.
    if (!sms || checkPowerId.empty() || sms->value("checkPowerId", "") != checkPowerId ||
        sms->value("cardNo", "") != cardNo || sms->value("bankCode", "") != bankCode)
        return refused(kMessageNoCode);
    if (!ctx.store->consumeSmsCode(sms->value("phone", ""), kChangeCardSmsPurpose, code))
        return Reply::fail(KQVLoginAuthCodeErrorCode, kMessageSmsCodeWrong);
    if (!boundCardId(*ctx.ledger, user->userId)) return refused(kMessageNoBoundCard);

    PendingCardChange card;
    card.bankCode = bankCode;
    card.bankName = sms->value("bankName", "");
    card.cardNo = cardNo;
    card.phone = sms->value("phone", "");
    card.province = sms->value("province", "");
    card.city = sms->value("city", "");
    const std::string encodedName = shownName(sms->value("realName", ""));
    ctx.store->updateUserState(user->userId, {{kSmsState, nullptr}});
    if (stateInt(user->state, kFaceCheckKey, 0) == 1) {
        setPendingCardChange(*ctx.store, user->userId, card);
        return Reply::ok({{"assetsStatus", 1}, {"encodedName", encodedName}});
    }
    replaceBoundCard(*ctx.ledger, user->userId, card);
    clearPendingCardChange(*ctx.store, user->userId);
    return Reply::ok({{"assetsStatus", 0}, {"encodedName", encodedName}});
}

}  // namespace

void registerChangeCardBindRoutes(Router& router) {
    router.add({.method = "POST",
                .path = "v1/bankCard/change/sms/send",
                .auth = Auth::Required,
                .handler = sendSms});
    router.add({.method = "POST",
                .path = "v1/bankCard/change/sms/verify",
                .auth = Auth::Required,
                .handler = verifySms});
}

}  // namespace qvserver
