// Endpoints of the phone-number change: the number check, SMS codes to either number and
// their verification, the payment-password status and check, and the ID-photo uploads.

#include "server/routes/ChangePhoneRoutes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

constexpr long kSmsPurposeNewNumber = 302;
constexpr long kSmsPurposeOldNumber = 301;

constexpr char kMessageOutOfOrder[] = "请按步骤完成手机号更换验证";
constexpr char kMessageCaptchaWrong[] = "图形验证码错误，请重新输入";
constexpr char kChangePhoneMessagePayTokenRefused[] = "验证已失效，请重新验证身份";

constexpr char kMessageNewNumberTaken[] = "该手机号已注册，请更换其他手机号";
constexpr char kMessageUnderReview[] = "您的更换手机号申请正在审核中";

// One change in progress.
struct Road {
    std::string userId;  // "" on a road without login whose old number is nobody's
    std::string oldPhone;
    std::string newPhone;
    bool loggedIn = false;
    bool newVerified = false;
    std::string payToken;           // set once ownership is proved
    std::string lastCaptchaOpenId;  // the captcha of the last SMS sent without login
    int sendsOld = 0;
    int sendsNew = 0;
};

struct Roads {
    std::mutex mutex;
    std::map<std::string, Road> byKey;
};

// A logged-in road belongs to the session's user, one without login to the device.
std::optional<std::string> roadKey(const RequestContext& ctx) {
    if (ctx.userId) return "user:" + *ctx.userId;
    if (ctx.deviceSign && !ctx.deviceSign->empty()) return "device:" + *ctx.deviceSign;
    return std::nullopt;
}

Reply outOfOrder() { return Reply::fail(KQVErrorCodePhoneChangeOutOfOrder, kMessageOutOfOrder); }
Reply changePhoneBadRequest() { return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest); }

// The captcha of a request without login: the answer must match the text of its openId,
// which it uses up either way.
bool captchaPasses(RequestContext& ctx) {
    auto code = ctx.text("imageValidateCode");
    auto openId = ctx.text("openId");
    if (!code || code->empty() || !openId || openId->empty()) return false;
    return ctx.store->consumeCaptcha(*openId, *code);
}

std::string newPayToken() {
    auto bytes = platform::secureRandomBytes(16);
    return bytes ? platform::toHex(*bytes) : std::string();
}

// The holder as the card pages show one: only to a caller who proved the account.
nlohmann::json holderData(const UserRecord& user, const std::string& payToken) {
    return {{"paytoken", payToken},
            {"userName", maskHolderName(stateText(user.state, "userName", "*"))},
            {"identityCard", maskIdNumber(stateText(user.state, "identityCard", ""))}};
}

// A proved new number says nothing about the account yet.
nlohmann::json noHolderData() { return {{"paytoken", ""}, {"userName", ""}, {"identityCard", ""}}; }

bool underReview(const UserRecord& user) { return stateInt(user.state, "phoneStatus", 1) == 3; }

Reply check(RequestContext& ctx, Roads& roads) {
    auto oldPhone = ctx.text("oldPhoneNumber");
    auto newPhone = ctx.text("newPhoneNumber");
    auto key = roadKey(ctx);
    if (!oldPhone || !newPhone || !key) return changePhoneBadRequest();
    auto refuse = [](const std::string& message) {
        return Reply::ok({{"phoneStatus", 0}, {"phoneErrorMessage", message}});
    };
    std::optional<UserRecord> user;
    if (ctx.userId) {
        user = ctx.store->userById(*ctx.userId);
        if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
        if (user->phone != *oldPhone) return refuse("原手机号与当前登录账号不符");
    } else {
        if (!isPhoneNumber(*oldPhone)) return refuse("请输入正确的原手机号");
        // A caller without login has proved nothing yet: the answer is the same whether
        // either number is registered; what the numbers' accounts forbid is told once the
        // caller has proved the number it concerns.
        user = ctx.store->userByPhone(*oldPhone);
    }
    if (!isPhoneNumber(*newPhone)) return refuse("请输入正确的新手机号");
    if (*newPhone == *oldPhone) return refuse("新手机号不能与原手机号相同");
    if (ctx.userId) {
        if (ctx.store->userByPhone(*newPhone)) return refuse(kMessageNewNumberTaken);
        if (underReview(*user)) return refuse(kMessageUnderReview);
    }
    std::lock_guard lock(roads.mutex);
    Road road;
    road.userId = user ? user->userId : std::string();
    road.oldPhone = *oldPhone;
    road.newPhone = *newPhone;
    road.loggedIn = ctx.userId.has_value();
    // A repeated check (a resend) keeps the SMS counts, so checking again does not lift
    // the sending limit; the same numbers also keep what was already proved.
    if (auto it = roads.byKey.find(*key); it != roads.byKey.end()) {
        road.sendsOld = it->second.sendsOld;
        road.sendsNew = it->second.sendsNew;
        if (it->second.oldPhone == road.oldPhone && it->second.newPhone == road.newPhone &&
            it->second.userId == road.userId) {
            road.newVerified = it->second.newVerified;
            road.lastCaptchaOpenId = it->second.lastCaptchaOpenId;
        }
    }
    roads.byKey[*key] = road;
    return Reply::ok({{"phoneStatus", 1}, {"phoneErrorMessage", ""}});
}

Reply smsSend(RequestContext& ctx, Roads& roads) {
    auto phone = ctx.text("phoneNumber");
    auto type = ctx.integer("type");
    auto key = roadKey(ctx);
    if (!phone || !type || (*type != 1 && *type != 2) || !key) return changePhoneBadRequest();
    std::lock_guard lock(roads.mutex);
    auto it = roads.byKey.find(*key);
    if (it == roads.byKey.end()) return outOfOrder();
    Road& road = it->second;
    const bool toNew = *type == 2;
    // The old number is proved only after the new one.
    if (toNew ? *phone != road.newPhone : (*phone != road.oldPhone || !road.newVerified)) {
        return outOfOrder();
    }
    const std::string sentDesc = "验证码已发送至" + maskPhone(*phone);
    if (!road.loggedIn) {
        // A resend with the captcha already used is answered without a new code: the app
        // then asks the user for a fresh captcha.
        const std::string openId = ctx.text("openId").value_or("");
        if (!openId.empty() && openId == road.lastCaptchaOpenId) {
            return Reply::ok({{"authCodeHaveSentDesc", sentDesc}});
        }
        if (!captchaPasses(ctx)) return Reply::fail(KQVErrorCodeCaptchaWrong, kMessageCaptchaWrong);
        road.lastCaptchaOpenId = openId;
    }
    int& sends = toNew ? road.sendsNew : road.sendsOld;
    if (sends >= kPhoneChangeSmsSends)
        return Reply::fail(KQVErrorCodeSmsLocked, kMessageSmsDailyLimit);
    // An old number that is nobody's gets no code, answered as one that is.
    if (!toNew && road.userId.empty()) return Reply::ok({{"authCodeHaveSentDesc", sentDesc}});
    const long purpose = toNew ? kSmsPurposeNewNumber : kSmsPurposeOldNumber;
    // The signed-in road carries a picture code only once asked for one (a new number past its
    // first few codes); the road without login answered one above.
    bool answered = !road.loggedIn;
    if (road.loggedIn && !ctx.text("imageValidateCode").value_or("").empty()) {
        if (!captchaPasses(ctx)) return Reply::fail(KQVErrorCodeCaptchaWrong, kMessageCaptchaWrong);
        answered = true;
    }
    if (auto refused = smsSendRefused(ctx, *phone, purpose, !road.loggedIn, answered,
                                      {KQVErrorCodeSmsLocked, KQVErrorCodeSendCodeRefused}))
        return *refused;
    ++sends;
    issueSmsCode(ctx, *phone, purpose);
    return Reply::ok({{"authCodeHaveSentDesc", sentDesc}});
}

Reply smsVerify(RequestContext& ctx, Roads& roads) {
    auto phone = ctx.text("phoneNumber");
    auto code = ctx.text("authCode");
    auto type = ctx.integer("type");
    auto key = roadKey(ctx);
    if (!phone || !code || !type || (*type != 1 && *type != 2) || !key)
        return changePhoneBadRequest();
    std::lock_guard lock(roads.mutex);
    auto it = roads.byKey.find(*key);
    if (it == roads.byKey.end()) return outOfOrder();
    Road& road = it->second;
    const bool toNew = *type == 2;
    if (toNew ? *phone != road.newPhone : (*phone != road.oldPhone || !road.newVerified)) {
        return outOfOrder();
    }
    // A stranger's door: wrong codes count against the caller as well as the code.
    if (auto refused = smsCodeRefused(
            ctx, *phone, toNew ? kSmsPurposeNewNumber : kSmsPurposeOldNumber, *code,
            {KQVLoginAuthCodeErrorCode, KQVLoginAuthCodeErrorCode, kMessageSmsCodeWrong}))
        return *refused;
    if (toNew) {
        if (!road.loggedIn && ctx.store->userByPhone(*phone))
            return Reply::fail(KQVErrorCodePhoneChangeOutOfOrder, kMessageNewNumberTaken);
        road.newVerified = true;
        return Reply::ok(noHolderData());
    }
    auto user = ctx.store->userById(road.userId);
    if (!user) return changePhoneBadRequest();
    if (underReview(*user))
        return Reply::fail(KQVErrorCodePhoneChangeOutOfOrder, kMessageUnderReview);
    road.payToken = newPayToken();
    return Reply::ok(holderData(*user, road.payToken));
}

Reply passwordStatus(RequestContext& ctx, const ServerCore& core) {
    auto sealed = ctx.text("phoneNumber");
    auto phone = sealed && !sealed->empty() ? core.rsaDecrypt(*sealed) : std::nullopt;
    if (!phone) return changePhoneBadRequest();
    auto user = ctx.store->userByPhone(*phone);
    // An unknown number answers like one without a password: the reply names no accounts.
    const std::int64_t status = user ? stateInt(user->state, "paymentPasswordStatus", 0) : 0;
    return Reply::ok({{"paymentPasswordStatus", status}});
}

Reply passwordCheck(RequestContext& ctx, Roads& roads) {
    auto oldPhone = ctx.text("oldPhoneNumber");
    auto newPhone = ctx.text("newPhoneNumber");
    auto password = ctx.text("password");
    auto key = roadKey(ctx);
    if (!oldPhone || !newPhone || !password || !key) return changePhoneBadRequest();
    std::lock_guard lock(roads.mutex);
    auto it = roads.byKey.find(*key);
    if (it == roads.byKey.end()) return outOfOrder();
    Road& road = it->second;
    if (*oldPhone != road.oldPhone || *newPhone != road.newPhone || !road.newVerified) {
        return outOfOrder();
    }
    if (!road.loggedIn && !captchaPasses(ctx)) {
        return Reply::fail(KQVErrorCodeCaptchaWrong, kMessageCaptchaWrong);
    }
    auto user = ctx.store->userById(road.userId);
    // A road to nobody's number fails as a wrong password does.
    if (!user) return Reply::fail(KQVErrorCodePayPasswordWrong, kMessagePayPasswordWrong);
    switch (
        checkPaymentSecret(*ctx.store, user->userId, *password, PaymentSecretKind::PasswordMd5)) {
        case PaymentSecretCheck::Passed:
            break;
        case PaymentSecretCheck::Locked:
            return Reply::fail(KQVErrorCodePayPasswordLocked, kMessagePayPasswordLocked);
        case PaymentSecretCheck::Wrong:
        case PaymentSecretCheck::NotSet:
            return Reply::fail(KQVErrorCodePayPasswordWrong, kMessagePayPasswordWrong);
    }
    if (underReview(*user))
        return Reply::fail(KQVErrorCodePhoneChangeOutOfOrder, kMessageUnderReview);
    road.payToken = newPayToken();
    return Reply::ok(holderData(*user, road.payToken));
}

Reply upload(RequestContext& ctx, Roads& roads, const ServerCore& core, bool loggedIn) {
    const MultipartPart* file = ctx.upload ? ctx.upload->part("file") : nullptr;
    auto payToken = ctx.text("payToken");
    auto decrypt = [&](const char* field) -> std::optional<std::string> {
        auto sealed = ctx.text(field);
        return sealed && !sealed->empty() ? core.rsaDecrypt(*sealed) : std::nullopt;
    };
    auto newPhone = decrypt("newPhoneNumber");
    auto key = roadKey(ctx);
    if (!file || !file->filename || file->data.empty() || !payToken || !newPhone || !key) {
        return changePhoneBadRequest();
    }
    std::lock_guard lock(roads.mutex);
    auto it = roads.byKey.find(*key);
    if (it == roads.byKey.end() || it->second.loggedIn != loggedIn) return outOfOrder();
    Road& road = it->second;
    if (road.payToken.empty() || *payToken != road.payToken) {
        return Reply::fail(KQVErrorCodePayTokenRefused, kChangePhoneMessagePayTokenRefused);
    }
    if (*newPhone != road.newPhone) return outOfOrder();
    if (!loggedIn && decrypt("oldPhoneNumber") != road.oldPhone) return outOfOrder();
    UploadRecord record;
    record.userId = road.userId;
    record.path = ctx.path;
    record.fields = ctx.params;
    record.fileField = file->name;
    record.filename = *file->filename;
    record.fileContentType = file->contentType;
    record.fileBytes = file->data;
    const UploadOutcome kept = ctx.store->addUpload(record);
    if (kept.kept != UploadKept::Kept) return uploadNotKept(kept.kept);
    const std::int64_t id = kept.id;
    ctx.store->updateUserState(
        road.userId,
        {{"phoneStatus", 3}, {"examiningPhoneNumber", road.newPhone}, {"phoneChangeUploadId", id}});
    roads.byKey.erase(it);
    return Reply::ok();
}

}  // namespace

void registerChangePhoneRoutes(Router& router, const ServerCore& core) {
    auto roads = std::make_shared<Roads>();
    const ServerCore* server = &core;
    router.add({.method = "POST",
                .path = "v1/phoneNumber/change/check",
                .auth = Auth::Optional,
                .handler = [roads](RequestContext& ctx) { return check(ctx, *roads); }});
    router.add({.method = "POST",
                .path = "v1/phoneNumber/change/sms/send",
                .auth = Auth::Optional,
                .handler = [roads](RequestContext& ctx) { return smsSend(ctx, *roads); }});
    router.add({.method = "POST",
                .path = "v1/phoneNumber/change/sms/verify",
                .auth = Auth::Optional,
                .handler = [roads](RequestContext& ctx) { return smsVerify(ctx, *roads); }});
    router.add({.path = "v1/phoneNumber/change/password/status",
                .auth = Auth::None,
                .handler = [server](RequestContext& ctx) { return passwordStatus(ctx, *server); }});
    router.add({.method = "POST",
                .path = "v1/phoneNumber/change/password/check",
                .auth = Auth::Optional,
                .handler = [roads](RequestContext& ctx) { return passwordCheck(ctx, *roads); }});
    router.add({.method = "POST",
                .path = "v1/phoneNumber/change/image/upload",
                .auth = Auth::Required,
                .upload = true,
                .handler = [roads, server](RequestContext& ctx) {
                    return upload(ctx, *roads, *server, true);
                }});
    router.add({.method = "POST",
                .path = "v1/phoneNumber/change/unLogin/imageData/upload",
                .auth = Auth::None,
                .upload = true,
                .handler = [roads, server](RequestContext& ctx) {
                    return upload(ctx, *roads, *server, false);
                }});
}

}  // namespace qvserver
