#pragma once
// The SMS-up login (older protocol): the user sends a prescribed text from the phone
// instead of typing a code.
//  - "loadLoginSms" (type 183): for a phone number (RSA) a new attempt: an attempt code
//    ("smsCode"), the service number ("smsNumber") and the text to send ("smsMessage");
//    valid kLoginSmsLifetimeMs. The attempt belongs to the requester that started it (its
//    device, or its address when it names none): a requester's new start replaces only its
//    own earlier one, so a stranger asking for the same number leaves the owner's as it is.
//    Starts are limited per device and per address in a rolling hour.
//  - "v2/checkLoginSmsStatus" (type 184): phone (RSA), the attempt code, the login sign over
//    number and code, the RSA device sign. Only the starter's own attempt answers.
//    "loginStatus" 1 while the text has not arrived, 2 with the login record once it has (the
//    number's account is made when it has none; the attempt is used up), 3 with
//    "checkMessage" for an unknown, replaced, expired or refused attempt. A code that is not
//    the requester's live one counts against the requester (device and address; past the
//    bound every check it sends is answered 3) and against its attempt, which ends at the
//    kLoginSmsWrongTries-th.
// The text "arrives" when a test or the simulator says so (markLoginSmsSent,
// receiveLoginSms). State lives in memory per server, bounded by the limits. Thread-safe.

#include <cstdint>
#include <optional>
#include <string>

namespace qvserver {

class Router;
class ServerCore;

inline constexpr const char kLoginSmsServiceNumber[] = "10690183";
inline constexpr std::int64_t kLoginSmsLifetimeMs = 10 * 60 * 1000;
inline constexpr const char kMessageLoginSmsInvalid[] = "短信登录已失效，请重新发送短信";
// Refusals past the requester's bounds; the wait in minutes follows ("，请5分钟后再试").
inline constexpr const char kMessageLoginSmsStartsTooMany[] = "短信登录请求过于频繁";
inline constexpr const char kMessageLoginSmsTriesTooMany[] = "短信登录验证次数过多";

// A person starts a few attempts an hour and checks only the code the server gave; a script
// replacing or guessing attempts meets these.
inline constexpr std::int64_t kLoginSmsLimitWindowMs = 60 * 60 * 1000;
inline constexpr int kLoginSmsStartsPerDevice = 10;
inline constexpr int kLoginSmsStartsPerAddress = 30;
inline constexpr int kLoginSmsWrongChecksPerDevice = 10;
inline constexpr int kLoginSmsWrongChecksPerAddress = 30;
inline constexpr int kLoginSmsWrongTries = 5;

void registerLoginSmsRoutes(Router& router, ServerCore& core);

// The user's prescribed text has arrived from the phone (for its latest live attempt); false
// when no live attempt waits.
bool markLoginSmsSent(ServerCore& core, const std::string& phone);
// A text arrived from a phone at a number: it counts when it is the attempt's own text sent
// to the service number.
bool receiveLoginSms(ServerCore& core, const std::string& fromPhone, const std::string& toNumber,
                     const std::string& text);
// Every live attempt of the number is refused with the message (status 3).
bool refuseLoginSms(ServerCore& core, const std::string& phone, const std::string& message);
// The text the phone's latest live attempt prescribes.
std::optional<std::string> pendingLoginSmsMessage(ServerCore& core, const std::string& phone);

}  // namespace qvserver
