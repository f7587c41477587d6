#pragma once
// The rules every SMS code sent on a caller's request goes through (Store::smsSendGate): a
// number gets a few codes a day, not two within the resend gap (unless a captcha was
// answered), none while locked after wrong guesses; a device gets a bounded number; near the
// number's limit the requests that can carry a graphic captcha must answer one.

#include <optional>
#include <string>

#include "server/Router.h"

namespace qvserver {

inline constexpr const char kMessageSmsTooSoon[] = "验证码发送过于频繁，请稍后再试";
inline constexpr const char kMessageSmsDailyLimit[] = "验证码获取次数过多，请明天再试";
inline constexpr const char kMessageSmsNumberLocked[] =
    "验证码错误次数过多，该手机号已暂时锁定，请明天再试";
inline constexpr const char kMessageCaptchaNeeded[] = "为保障您的账户安全，请输入图形验证码";

// The device a request comes from: the new protocol's device sign, else the device id of the
// older protocol's "statistics" field ("iOS|channel|version|device id|..."); "" when none.
std::string requestDevice(const RequestContext& ctx);

// How a closed gate refuses.
struct SmsSendRefusal {
    long limitCode;    // the daily limits and the lock
    long tooSoonCode;  // within the resend gap
};

// nullopt when a code for the purpose may go to the phone now (and then counts the send); otherwise
// the refusal. captchaAnswered: the request carried a right captcha answer (it can pass the captcha
// step); a request that can carry none passes it by captchaApplies = false.
std::optional<Reply> smsSendRefused(RequestContext& ctx, const std::string& phone, long purpose,
                                    bool captchaApplies, bool captchaAnswered,
                                    SmsSendRefusal codes);

}  // namespace qvserver
