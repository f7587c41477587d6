// Endpoints the base library calls: the pay-status check, operation banners, the
// withdrawal page's card state, the head-image upload and the SMS-code request.

#include <algorithm>
#include <cctype>

#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/CaptchaRoutes.h"
#include "server/routes/LoginRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

constexpr char kNewAccountDescription[] = "该手机号尚未注册，验证后将为您自动注册";

// The signed-in user's record; the route's session check guarantees the session.
std::optional<UserRecord> currentUser(RequestContext& ctx) {
    return ctx.userId ? ctx.store->userById(*ctx.userId) : std::nullopt;
}

Reply rechargeStatus(RequestContext& ctx) {
    auto user = currentUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto& s = user->state;
    const std::int64_t passwordStatus = stateInt(s, "paymentPasswordStatus", 0);
    const std::string phone = maskPhone(user->phone);
    auto buyToken = platform::secureRandomBytes(16);
    nlohmann::json data = {
        {"buyStatus", stateInt(s, "buyStatus", 0)},
        {"demandStatus", stateInt(s, "demandStatus", 1)},
        {"verifyStatus", stateInt(s, "verifyStatus", 0)},
        {"bankStatus", stateInt(s, "bankStatus", 0)},
        {"bankMessage", stateText(s, "bankMessage")},
        {"certificationStatus", stateInt(s, "certificationStatus", 0)},
        {"isBindCard", stateInt(s, "isBindCard", 0)},
        {"paymentPasswordStatus", passwordStatus},
        {"phoneNumber", phone},
        {"isBuyFirst", stateInt(s, "isBuyFirst", 0)},
        {"isShowTipView", stateInt(s, "isShowTipView", 0)},
        {"tipViewTitle", stateText(s, "tipViewTitle")},
        {"tipViewDescription", stateText(s, "tipViewDescription")},
        {"payCheck",
         {{"checkType", stateInt(s, "payCheckType", passwordStatus == 1 ? 2 : 1)},
          {"phoneNumber", phone},
          {"smsPrompt", "验证码已发送至" + phone},
          {"smsCountDownTime", stateInt(s, "smsCountDownTime", 60)},
          {"buyToken", buyToken ? platform::toHex(*buyToken) : std::string()}}},
    };
    // A refused purchase is a success whose message says why.
    std::string message =
        stateInt(s, "buyStatus", 0) == 1 ? stateText(s, "buyMessage") : std::string();
    return Reply::ok(std::move(data), std::move(message));
}

Reply operationBanner(RequestContext& ctx) {
    auto type = ctx.integer("bannerType");
    if (!type || *type < 0) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    auto banner = ctx.store->banner(static_cast<long>(*type)).value_or(BannerRecord{});
    return Reply::ok({{"imageUrl", banner.imageUrl},
                      {"linkUrl", banner.linkUrl},
                      {"bannerStatus", banner.bannerStatus}});
}

Reply uploadHeadImage(RequestContext& ctx) {
    const MultipartPart* file = ctx.upload ? ctx.upload->part("file") : nullptr;
    if (!file || !file->filename || file->data.empty())
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // The app sends its head picture under 512 KB; as the other pictures, one under 1.5 MB.
    constexpr std::size_t kHeadPictureMaxBytes = 1572864;
    if (file->data.size() >= kHeadPictureMaxBytes)
        return Reply::fail(KQVErrorCodeBadRequest, "请上传小于1.5M的图片");
    UploadRecord upload;
    upload.userId = ctx.userId.value_or("");
    upload.path = ctx.path;
    upload.fields = ctx.params.is_object() ? ctx.params : nlohmann::json::object();
    // Served back at a random address, and only to its owner (ownUploadContent).
    const std::string servedKey = randomHex(16);
    upload.fields["servedKey"] = servedKey;
    upload.fileField = file->name;
    upload.filename = *file->filename;
    upload.fileContentType = file->contentType;
    upload.fileBytes = file->data;
    // It replaces the last picture, which goes.
    const UploadOutcome kept = ctx.store->addUpload(upload);
    if (kept.kept != UploadKept::Kept) return uploadNotKept(kept.kept);
    ctx.store->updateUserState(upload.userId, {{"headImageKey", servedKey}});
    return Reply::ok();
}

// Request types 1 and 2 carry sign = MD5(phone + "MM-dd HH:mm:ss") beside
// time = "yyyy-MM-dd HH:mm:ss" of the same moment in the device's zone, so the sign is
// checked against the time field's own text.
bool smsSignMatches(const RequestContext& ctx, const std::string& phone) {
    auto sign = ctx.text("sign");
    auto time = ctx.text("time");
    if (!sign || !time || time->size() != 19) return false;
    std::string expected = platform::toHex(platform::md5(phone + time->substr(5)), true);
    return upperCased(*sign) == expected;
}

// The request types the app sends: 1 and 2 log in or register (signed, captcha near the
// limit), 3 a signed-in user's own number, 6 and 7 the payment password's reset and setting.
bool knownSmsType(std::int64_t type) {
    return type == 1 || type == 2 || type == 3 || type == 6 || type == 7;
}

Reply sendAuthCode(RequestContext& ctx) {
    auto phone = ctx.text("phoneNumber");
    auto type = ctx.integer("type");
    if (!phone || !isPhoneNumber(*phone) || !type || !knownSmsType(*type))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const bool login = *type == 1 || *type == 2;
    if (login && !smsSignMatches(ctx, *phone)) {
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    }
    if (*type == 3 && !ctx.userId)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const std::string sent = "验证码已发送";
    if (!login) {
        // Account codes go only to the registered number of a known user. A number that is
        // none is answered as sent, so the reply does not tell who is registered.
        auto holder = ctx.store->userByPhone(*phone);
        if (*type == 3 && (!holder || holder->userId != *ctx.userId))
            return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
        if (!holder) return Reply::ok(nlohmann::json::object(), sent);
    }
    const CaptchaAnswer captcha = login ? captchaAnswer(ctx) : CaptchaAnswer::None;
    if (captcha == CaptchaAnswer::Wrong)
        return Reply::fail(KQVErrorCodeCaptchaInvalid, kMessageCaptchaInvalid);
    if (auto refused = smsSendRefused(ctx, *phone, static_cast<long>(*type), login,
                                      captcha == CaptchaAnswer::Right,
                                      {KQVErrorCodeSendCodeRefused, KQVErrorCodeSendCodeRefused,
                                       login ? kMessageSmsDailyLimitLogin : kMessageSmsDailyLimit}))
        return *refused;
    issueSmsCode(ctx, *phone, static_cast<long>(*type));
    nlohmann::json data = nlohmann::json::object();
    // A login code tells whether it will register the number, for step two's new-account row.
    if (*type == kLoginSmsPurpose && !ctx.store->userByPhone(*phone)) {
        data["isNew"] = 1;
        data["description"] = kNewAccountDescription;
    }
    return Reply::ok(std::move(data), sent);
}

}  // namespace

void registerBaseRoutes(Router& router) {
    router.add({.path = "v1/recharge/status", .auth = Auth::Required, .handler = rechargeStatus});
    router.add(
        {.path = "v1/operation/banners", .auth = Auth::Optional, .handler = operationBanner});
    router.add({.method = "POST",
                .path = "uploadHeadImageByStream",
                .auth = Auth::Required,
                .upload = true,
                .handler = uploadHeadImage});
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "v5/sendAuthCode?",
                .auth = Auth::Optional,
                .connectionType = 208,
                .rsaFields = {"phoneNumber"},
                .handler = sendAuthCode});
}

}  // namespace qvserver
