#pragma once
// The rules every SMS code sent on a caller's request goes through (Store::smsSendGate), and
// the check of a code a caller types (Store::checkSmsCode). The number's owner (signed in as
// the account whose number it is) gets a few codes a day of its own; anyone else asking for
// the number gets as many of its own, and past the first few of all others' answers a graphic
// captcha for each, on every road; nobody gets two within its resend gap (unless a captcha was
// answered); a device (an address, for a request without a device id), an address and an
// account get a bounded number. A code is its requester's: another's send does not replace
// it, another's try does not reach it. Wrong codes count against the code and against the
// caller (device, address, session), never lock the number: a caller that guessed too often
// answers a captcha to send and waits, growing, before each try.

#include <cstdint>
#include <optional>
#include <string>

#include "server/Router.h"
#include "server/Store.h"

namespace qvserver {

inline constexpr const char kMessageSmsTooSoon[] = "验证码发送过于频繁，请稍后再试";
inline constexpr const char kMessageSmsDailyLimit[] = "验证码获取次数过多，请明天再试";
// A login code's day limit leaves the SMS-up login open (no send limit touches it).
inline constexpr const char kMessageSmsDailyLimitLogin[] = "验证码获取次数过多，可发送短信登录";
inline constexpr const char kMessageCaptchaNeeded[] = "为保障您的账户安全，请输入图形验证码";
inline constexpr const char kMessageSmsCodeSpent[] = "验证码已失效，请重新获取";

// The device a request comes from: the new protocol's device sign, else the device id of the
// older protocol's "statistics" field ("iOS|channel|version|device id|..."); "" when none.
std::string requestDevice(const RequestContext& ctx);
// The request as an SMS caller for the phone and purpose: its device, its address, its
// signed-in user and whether that user owns the number (its account's number, or the bank
// phone of its own card when no account has the number). A login code is asked and tried
// without a session: its caller is the device alone.
SmsCaller smsCaller(const RequestContext& ctx, const std::string& phone, long purpose);

// "验证码错误次数过多，请30秒后再试": the refusal of a caller that must wait waitMs.
std::string smsGuessWaitMessage(std::int64_t waitMs);

// How a closed gate refuses.
struct SmsSendRefusal {
    long limitCode;    // the daily limits
    long tooSoonCode;  // within the resend gap, or while the caller must wait
    const char* limitMessage = kMessageSmsDailyLimit;
};

// nullopt when a code for the purpose may go to the phone now (and then counts the send); otherwise
// the refusal. captchaAnswered: the request carried a right captcha answer (it can pass the captcha
// step); the owner on a road that carries none passes it by captchaApplies = false, anyone else
// must answer one.
std::optional<Reply> smsSendRefused(RequestContext& ctx, const std::string& phone, long purpose,
                                    bool captchaApplies, bool captchaAnswered,
                                    SmsSendRefusal codes);

// How a code check refuses: the route's error codes for a wrong code and for a caller that
// must wait, and its message for a wrong code (one still live; a spent code's message says to
// get a new one unless the route's own already does).
struct SmsCodeRefusal {
    long wrongCode;
    long waitCode;
    const char* wrongMessage;
    const char* spentMessage = kMessageSmsCodeSpent;
};

// smsSendRefused for a road that carries no captcha for its owner: a request that carries an
// answer ("validateCode" for the picture of "openId") has it checked (a wrong one is refused),
// so anyone past the number's first few sends can go on by answering one.
std::optional<Reply> smsSendRefusedOrCaptcha(RequestContext& ctx, const std::string& phone,
                                             long purpose, SmsSendRefusal codes);

// The code that goes to the phone, the caller's own (after smsSendRefused let it go).
std::string issueSmsCode(RequestContext& ctx, const std::string& phone, long purpose);
// Whether the code the caller typed is its live one for the phone and purpose (used up then).
bool smsCodeAccepted(RequestContext& ctx, const std::string& phone, long purpose,
                     const std::string& code);

// nullopt when the code the caller typed is its live one for the phone and purpose (it is used
// up); otherwise the refusal, which says what is true: wrong, spent, or wait.
std::optional<Reply> smsCodeRefused(RequestContext& ctx, const std::string& phone, long purpose,
                                    const std::string& code, SmsCodeRefusal refusal);

}  // namespace qvserver
