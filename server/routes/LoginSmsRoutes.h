#pragma once
// The SMS-up login (older protocol): the user sends a prescribed text from the phone
// instead of typing a code.
//  - "loadLoginSms" (type 183): for a phone number (RSA) a new attempt: an attempt code
//    ("smsCode"), the service number ("smsNumber") and the text to send ("smsMessage");
//    valid kLoginSmsLifetimeMs, replacing the number's earlier attempt.
//  - "v2/checkLoginSmsStatus" (type 184): phone (RSA), the attempt code, the login sign over
//    number and code, the RSA device sign. "loginStatus" 1 while the text has not arrived,
//    2 with the login record once it has (the number's account is made when it has none;
//    the attempt is used up), 3 with "checkMessage" for an unknown, replaced, expired or
//    refused attempt.
// The text "arrives" when a test or the simulator says so (markLoginSmsSent,
// receiveLoginSms). State lives in memory per server. Thread-safe.

#include <cstdint>
#include <optional>
#include <string>

namespace qvserver {

class Router;
class ServerCore;

inline constexpr const char kLoginSmsServiceNumber[] = "10690183";
inline constexpr std::int64_t kLoginSmsLifetimeMs = 10 * 60 * 1000;
inline constexpr const char kMessageLoginSmsInvalid[] = "短信登录已失效，请重新发送短信";

void registerLoginSmsRoutes(Router& router, ServerCore& core);

// The user's prescribed text has arrived from the phone; false when no live attempt waits.
bool markLoginSmsSent(ServerCore& core, const std::string& phone);
// A text arrived from a phone at a number: it counts when it is the attempt's own text sent
// to the service number.
bool receiveLoginSms(ServerCore& core, const std::string& fromPhone, const std::string& toNumber,
                     const std::string& text);
// The attempt is refused with the message (status 3).
bool refuseLoginSms(ServerCore& core, const std::string& phone, const std::string& message);
// The text the pending attempt of the phone prescribes.
std::optional<std::string> pendingLoginSmsMessage(ServerCore& core, const std::string& phone);

}  // namespace qvserver
