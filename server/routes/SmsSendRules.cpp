#include "server/routes/SmsSendRules.h"

#include "server/ErrorCodes.h"
#include "server/Store.h"

namespace qvserver {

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

std::optional<Reply> smsSendRefused(RequestContext& ctx, const std::string& phone, long purpose,
                                    bool captchaApplies, bool captchaAnswered,
                                    SmsSendRefusal codes) {
    const std::string device = requestDevice(ctx);
    switch (ctx.store->smsSendGate(phone, purpose, device)) {
        case Store::SmsSendGate::Locked:
            return Reply::fail(codes.limitCode, kMessageSmsNumberLocked);
        case Store::SmsSendGate::NumberLimit:
        case Store::SmsSendGate::DeviceLimit:
            return Reply::fail(codes.limitCode, kMessageSmsDailyLimit);
        case Store::SmsSendGate::TooSoon:
            // A person who answered a captcha may ask again at once (back from the code step).
            if (!captchaAnswered) return Reply::fail(codes.tooSoonCode, kMessageSmsTooSoon);
            break;
        case Store::SmsSendGate::CaptchaNeeded:
            if (captchaApplies && !captchaAnswered)
                return Reply::fail(KQVErrorCodeCaptchaInvalid, kMessageCaptchaNeeded);
            break;
        case Store::SmsSendGate::Open:
            break;
    }
    ctx.store->recordSmsSend(phone, purpose, device);
    return std::nullopt;
}

}  // namespace qvserver
