/*
 * Decides whether an SMS code may be sent and whether an entered code is accepted, and turns the
 * store's verdicts into replies. The counting and waiting rules live in the store; the functions
 * here describe the caller by device, address and, where it applies, user, and pass that along. A
 * send goes through smsSendRefused or smsSendRefusedOrCaptcha first, where an empty result means
 * go on, and then through issueSmsCode. The code that comes back is checked with smsCodeRefused or
 * smsCodeAccepted, under the same phone and purpose.
 */
#include "server/routes/SmsSendRules.h"

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/CaptchaRoutes.h"

namespace qvserver {

// Prefers the device signature and otherwise takes the fourth field of the bar-separated
// statistics text: "a|b|c|d9|e" gives "id:d9". The prefixes keep a signature and an id with equal
// text apart. Fewer than three bars, or an empty fourth field, gives an empty string.
std::string requestDevice(const RequestContext& ctx) {
    if (ctx.deviceSign && !ctx.deviceSign->empty()) return "sign:" + *ctx.deviceSign;
    const std::string statistics = ctx.text("statistics").value_or("");
    std::size_t start = 0;
    for (int field = 0; field < 3; ++field) {
        start = statistics.find('|', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    const std::size_t end = statistics.find('|', start);
    const std::string id = statistics.substr(start, end == std::string::npos ? end : end - start);
    return id.empty() ? std::string() : "id:" + id;
}

namespace {

// Login and registration codes (request types 1 and 2).
bool loginPurpose(long purpose) { return purpose == 1 || purpose == 2; }

// The account holding the number decides first: if it belongs to another user, the answer is no
// even when the caller has a card with that phone. Cards count when no account holds the number,
// and then just those with status 0.
bool ownsNumber(const RequestContext& ctx, const std::string& userId, const std::string& phone) {
    if (auto holder = ctx.store->userByPhone(phone)) return holder->userId == userId;
    if (!ctx.ledger) return false;
    for (const auto& card : ctx.ledger->cards(userId))
        if (card.status == 0 && card.phone == phone) return true;
    return false;
}

}  // namespace

// For login and registration codes the caller stays without a user even when signed in, so owner
// is false there.
SmsCaller smsCaller(const RequestContext& ctx, const std::string& phone, long purpose) {
    SmsCaller caller{requestDevice(ctx), ctx.clientAddress, {}, false};
    if (!ctx.userId || ctx.userId->empty() || loginPurpose(purpose)) return caller;
    caller.userId = *ctx.userId;
    caller.owner = ownsNumber(ctx, caller.userId, phone);
    return caller;
}

std::string smsGuessWaitMessage(std::int64_t waitMs) {
    // Both steps round up, so the message never names too short a wait: 1 ms gives 1 second, and
    // 60001 ms gives 61 seconds, shown as 2 minutes.
    const std::int64_t seconds = (waitMs + 999) / 1000;
    const std::string when = seconds <= 60 ? std::to_string(seconds) + "秒"
                                           : std::to_string((seconds + 59) / 60) + "分钟";
    return "验证码错误次数过多，请" + when + "后再试";
}

std::optional<Reply> smsSendRefused(RequestContext& ctx, const std::string& phone, long purpose,
                                    bool captchaApplies, bool captchaAnswered,
                                    SmsSendRefusal codes) {
    const SmsCaller caller = smsCaller(ctx, phone, purpose);
    std::int64_t waitMs = 0;
    switch (ctx.store->smsSendGate(phone, purpose, caller, &waitMs)) {
        case Store::SmsSendGate::NumberLimit:
        case Store::SmsSendGate::DeviceLimit:
            return Reply::fail(codes.limitCode, codes.limitMessage);
        case Store::SmsSendGate::GuesserWaiting:
            return Reply::fail(codes.tooSoonCode, smsGuessWaitMessage(waitMs));
        case Store::SmsSendGate::TooSoon:
            // A person who answered a captcha may ask again at once (back from the code step).
            if (!captchaAnswered) return Reply::fail(codes.tooSoonCode, kMessageSmsTooSoon);
            break;
        case Store::SmsSendGate::CaptchaNeeded:
            // The number's owner is spared the captcha unless captchaApplies is set; other callers
            // need a right answer either way.
            if ((captchaApplies || !caller.owner) && !captchaAnswered)
                return Reply::fail(KQVErrorCodeCaptchaInvalid, kMessageCaptchaNeeded);
            break;
        case Store::SmsSendGate::Open:
            break;
    }
    // Refused requests have returned by now, so they are not recorded as sends.
    ctx.store->recordSmsSend(phone, purpose, caller);
    return std::nullopt;
}

std::optional<Reply> smsSendRefusedOrCaptcha(RequestContext& ctx, const std::string& phone,
                                             long purpose, SmsSendRefusal codes) {
    const CaptchaAnswer captcha = captchaAnswer(ctx);
    if (captcha == CaptchaAnswer::Wrong)
        return Reply::fail(KQVErrorCodeCaptchaInvalid, kMessageCaptchaInvalid);
    // A missing captcha is not refused here; it counts as unanswered, and the gate decides whether
    // one is needed.
    return smsSendRefused(ctx, phone, purpose, false, captcha == CaptchaAnswer::Right, codes);
}

std::string issueSmsCode(RequestContext& ctx, const std::string& phone, long purpose) {
    return ctx.store->issueSmsCode(phone, purpose, smsCaller(ctx, phone, purpose));
}

bool smsCodeAccepted(RequestContext& ctx, const std::string& phone, long purpose,
                     const std::string& code) {
    return ctx.store->consumeSmsCode(phone, purpose, code, smsCaller(ctx, phone, purpose));
}

std::optional<Reply> smsCodeRefused(RequestContext& ctx, const std::string& phone, long purpose,
                                    const std::string& code, SmsCodeRefusal refusal) {
    std::int64_t waitMs = 0;
    switch (
        ctx.store->checkSmsCode(phone, purpose, code, smsCaller(ctx, phone, purpose), &waitMs)) {
        case Store::SmsCodeCheck::Accepted:
            return std::nullopt;
        case Store::SmsCodeCheck::Wrong:
            return Reply::fail(refusal.wrongCode, refusal.wrongMessage);
        case Store::SmsCodeCheck::Spent:
            return Reply::fail(refusal.wrongCode, refusal.spentMessage);
        case Store::SmsCodeCheck::Waiting:
            // Leaves the switch for the reply below, which uses the waitMs filled in by the check.
            break;
    }
    return Reply::fail(refusal.waitCode, smsGuessWaitMessage(waitMs));
}

}  // namespace qvserver
