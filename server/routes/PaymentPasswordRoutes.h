#pragma once
// The payment password and biometric payment, older protocol:
//   "password/v3/checkPaymentPassword" (153)  password check; a pay token on success
//   "password/setPaymentPassword"      (155)  set (first time, or once allowed, see below)
//   "password/forgetPaymentPassword"   (154)  reset, step 1: the holder's name and ID number
//   "password/checkPaymentPwdAuthCode" (156)  SMS code of a reset (type 6) or first set (7)
//   "password/setTouchIdPayPwd"        (185)  registers the device's biometric credential
// and, new protocol, "v1/user/contract/emailAddress" (the holder's name and e-mail).
//
// Rules (a real back end's, kept in the user's state so they survive a restart):
//  - kPayPasswordTries wrong passwords in a row lock the password; only a reset (identity,
//    SMS code type 6, new password) unlocks it. A right password resets the count.
//  - An existing password is replaced only within kPasswordGrantMs of a proof: a passed
//    check with check type 4 (change), or a reset's SMS code. A first password needs none
//    (the card binding sets it straight away).
//  - A registered biometric credential becomes usable only after the payment password was
//    proved (check type 4) within kPasswordGrantMs of the registration. kBiometricTries
//    wrong credentials in a row drop it (biometric payment must be turned on again).
//
// User state read and written here: "paymentPasswordStatus" (1: set), "paymentPasswordMd5"
// (given as the upper-case MD5 of the six digits the app sends; the store keeps only its
// salted hash, Sealing.h), "paymentPasswordErrorCount",
// "userName", "identityCard", "email", and the route's own members (see the source).

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qvserver {

class Router;
class ServerCore;
class Store;
struct UserRecord;

inline constexpr std::int64_t kPasswordGrantMs = 10 * 60 * 1000;
inline constexpr int kBiometricTries = 5;
inline constexpr std::int64_t kPayTokenLifetimeMs = 10 * 60 * 1000;

void registerPaymentPasswordRoutes(Router& router, const ServerCore& core);

// The holder's identity step, one counter for every road that asks for the ID number (the
// reset's step 1, the contract's check): the number (and the name, when one is given) against
// the user's real-name record. kHolderIdentityTries wrong answers in a row lock the step for
// the account, the right number included; a right one resets the count and applies onPass to
// the user's state in the same hold. Thread-safe.
inline constexpr int kHolderIdentityTries = 5;
inline constexpr const char kMessageHolderIdentityLocked[] = "身份验证失败次数过多，请联系客服";
enum class HolderIdentityCheck { Passed, Wrong, Locked, NoIdentity, NoUser };
HolderIdentityCheck checkHolderIdentity(Store& store, const std::string& userId,
                                        const std::string& idNumber,
                                        const std::optional<std::string>& name,
                                        const nlohmann::json& onPass);

// How a trade request proves the payment password: the RSA-decrypted MD5 of the six digits,
// or the device's biometric secret as registered with "password/setTouchIdPayPwd" (the app
// sends the secret where an MD5 once stood, in both places, so it is compared as it is).
enum class PaymentSecretKind { PasswordMd5 = 0, Biometric = 1 };

enum class PaymentSecretCheck { Passed, Wrong, Locked, NotSet };

// Checks a trade's secret for the user, counting wrong passwords towards the lock as the
// check request does. A password that passes records nowMs (when given), so a biometric
// secret registered within kPasswordGrantMs after counts at once. Thread-safe. In a route's
// handler its hash is made before the request holds the store (SecretWork.h).
PaymentSecretCheck checkPaymentSecret(Store& store, const std::string& userId,
                                      const std::string& secret, PaymentSecretKind kind,
                                      std::int64_t nowMs = 0);

// Records the amount the step before the password check agreed for a payment of checkType
// (a withdrawal's verify): the next pay token issued for that check type is bound to it.
void recordPayAmount(Store& store, const std::string& userId, std::int64_t checkType,
                     std::int64_t amountFen);

// Uses up the user's pay token when it matches, is younger than kPayTokenLifetimeMs and was
// issued for checkType: a token confirms the one kind of payment it was asked for. With
// amountFen, the token must also be bound to exactly that amount (recordPayAmount), so a
// body sealed again with another amount pays nothing.
bool consumePayToken(Store& store, const std::string& userId, const std::string& payToken,
                     std::int64_t nowMs, std::int64_t checkType,
                     std::optional<std::int64_t> amountFen = std::nullopt);

}  // namespace qvserver
