#pragma once
// The change of the registered phone number, logged in and without login. The steps of one
// change must come in order; each step is refused (KQVErrorCodePhoneChangeOutOfOrder) unless the
// steps before it were done for the same numbers on the same device or session:
//   1. "v1/phoneNumber/change/check"            old and new number accepted
//   2. ".../sms/send" + ".../sms/verify" type 2  the new number proved by SMS
//   3. ".../sms/send" + ".../sms/verify" type 1  the old number proved by SMS, or
//      ".../password/check"                      the payment password checked
//      (both hand out the pay token of this change)
//   4. ".../image/upload" (logged in) or ".../unLogin/imageData/upload"
//      the ID photo with that pay token: the change is recorded for manual review
//      (user state "phoneStatus" 3, "examiningPhoneNumber"); the registered number stays
//      until the review, as the app tells the user.
// A road is keyed by the session's user when logged in, else by the request's device sign;
// pending roads live in memory for the server's life (a restart starts the road anew).
// Without login, each SMS send and the password check take a graphic captcha (single use);
// a resend that repeats the captcha of the road's last send gets no new code.
//
// User state read here: "paymentPasswordStatus" (1: set), "paymentPasswordMd5" (the
// upper-case MD5 of the six digits, as the app sends it), "userName", "identityCard".

#include "QVWireErrorCodes.h"

namespace qvserver {

class Router;
class ServerCore;

// Wrong passwords allowed before the password locks.
inline constexpr int kPayPasswordTries = 5;
// SMS sends allowed per number and road.
inline constexpr int kPhoneChangeSmsSends = 5;

void registerChangePhoneRoutes(Router& router, const ServerCore& core);

}  // namespace qvserver
