// Endpoints of the payment password: its check, set and reset, and the registration of the
// device credential of biometric payment.

#include "server/routes/PaymentPasswordRoutes.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Router.h"
#include "server/SecretWork.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

constexpr long kSmsTypeReset = 6;
constexpr long kSmsTypeFirstPassword = 7;
constexpr std::int64_t kCheckTypeChange = 4;

constexpr char kMessageNotSet[] = "您尚未设置支付密码，请先设置支付密码";
constexpr char kMessageAlreadySet[] = "您已设置支付密码";
constexpr char kMessageNotAllowed[] = "验证已失效，请重新验证身份";
constexpr char kMessageNoIdentity[] = "您尚未完成实名认证，暂无法找回支付密码";
constexpr char kMessageIdentityWrong[] = "身份证号与实名信息不一致，请重新输入";
constexpr char kMessageTouchIdInvalid[] = "指纹支付已失效，请使用支付密码";

// State members of these routes.
constexpr char kErrors[] = "paymentPasswordErrorCount";
// Server ms up to which setPaymentPassword may replace an existing password. Both a password check
// of type 4 and an accepted SMS code write it, and setting the password clears it.
constexpr char kGrantUntil[] = "paymentPasswordGrantUntilMs";
// Links the steps of a reset: forgetPaymentPassword writes this deadline, checkPaymentPwdAuthCode
// demands it for type 6, and setPaymentPassword clears it.
constexpr char kIdentityUntil[] = "paymentPasswordIdentityUntilMs";
constexpr char kIdentityErrors[] = "paymentPasswordIdentityErrorCount";
// Hash of the usable biometric credential. checkLocked reads an empty value as biometric payment
// being off.
constexpr char kTouchIdMd5[] = "touchIdPayPwdMd5";
constexpr char kTouchIdErrors[] = "touchIdPayPwdErrorCount";
// Hash of a credential that waits for a password proof. checkLocked never compares against it;
// checkPaymentPassword moves it to kTouchIdMd5 while its deadline lasts.
constexpr char kTouchIdPending[] = "touchIdPayPwdPendingMd5";
// When the payment password was last proved (server ms).
constexpr char kPasswordProvedMs[] = "paymentPasswordProvedMs";
constexpr char kTouchIdPendingUntil[] = "touchIdPayPwdPendingUntilMs";
// A user has one token at a time: a later check overwrites it, so just the latest one can be
// consumed.
constexpr char kPayToken[] = "payToken";
constexpr char kPayTokenType[] = "payTokenCheckType";
constexpr char kPayTokenIssued[] = "payTokenIssuedMs";
// The amount the token pays, and the amount agreed before the check that the next token of
// that check type takes.
constexpr char kPayTokenFen[] = "payTokenFen";
// One agreed amount waits per user. A second recordPayAmount replaces the first, even when its
// check type differs.
constexpr char kPayAmountType[] = "payAmountCheckType";
constexpr char kPayAmountFen[] = "payAmountFen";

// Read-count-write of the wrong-password count must not interleave between requests.
std::mutex& passwordMutex() {
    // One mutex serves the accounts of the whole process. It is not recursive, so a function that
    // holds it must not call checkHolderIdentity, checkPaymentSecret, recordPayAmount or
    // consumePayToken, which lock it themselves.
    static std::mutex mutex;
    return mutex;
}

bool isMd5Hex(const std::string& text) {
    // Both letter cases pass here, so callers upper-case the text before hashing or comparing it.
    // The unsigned char parameter matters because isxdigit is undefined for negative values.
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string wrongPasswordMessage(std::int64_t triesLeft) {
    return "支付密码错误，您还可以输入" + std::to_string(triesLeft) + "次";
}

// Opens a field sealed with the app's RSA key before the handler's run (SecretWork.h).
SecretWork::Opener opener(const ServerCore& core) {
    // The returned opener keeps a reference to core and must not outlive it.
    return [&core](std::string_view sealed) { return core.rsaDecrypt(sealed); };
}

Reply passwordBadRequest() { return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest); }

std::string newToken() {
    // Empty when no random bytes could be had; consumePayToken turns an empty token away.
    auto bytes = platform::secureRandomBytes(16);
    return bytes ? platform::toHex(*bytes) : std::string();
}

// Caller holds passwordMutex().
PaymentSecretCheck checkLocked(Store& store, const UserRecord& user, const std::string& secret,
                               PaymentSecretKind kind, std::int64_t nowMs) {
    // The counts come from the record passed in, so the caller must have read the user after
    // taking the mutex. An older copy would lose a wrong try counted in between.
    const auto& s = user.state;
    // Both secrets rest hashed (the store hashes the upper-cased MD5s it is given).
    if (kind != PaymentSecretKind::PasswordMd5) {
        const std::string expected = stateText(s, kTouchIdMd5);
        if (expected.empty()) return PaymentSecretCheck::NotSet;
        // The secret is upper-cased because setTouchIdPayPwd hashed it upper-cased; without this a
        // lower-case credential would not match its own registration.
        if (secretMatchesInRequest(expected, upperCased(secret))) {
            // The usual case, no earlier errors, needs no write to the store.
            if (stateInt(s, kTouchIdErrors, 0) != 0)
                store.updateUserState(user.userId, {{kTouchIdErrors, nullptr}});
            return PaymentSecretCheck::Passed;
        }
        // Too many wrong credentials drop the registration: the password is asked instead,
        // and biometric payment must be turned on again.
        const std::int64_t errors = stateInt(s, kTouchIdErrors, 0) + 1;
        // With kBiometricTries at 5: three stored errors become 4 and the credential stays; four
        // become 5, so credential and count are both cleared and the next try finds NotSet.
        if (errors >= kBiometricTries) {
            store.updateUserState(user.userId, {{kTouchIdMd5, nullptr}, {kTouchIdErrors, nullptr}});
        } else {
            store.updateUserState(user.userId, {{kTouchIdErrors, errors}});
        }
        // A biometric failure is never Locked, not even the one that drops the credential, since
        // the password remains as the other way to pay.
        return PaymentSecretCheck::Wrong;
    }
    const std::string expected = stateText(s, "paymentPasswordMd5");
    // Status and hash must both be present; a status of 1 without a hash counts as no password.
    if (stateInt(s, "paymentPasswordStatus", 0) != 1 || expected.empty())
        return PaymentSecretCheck::NotSet;
    const std::int64_t errors = stateInt(s, kErrors, 0);
    // Tested before the comparison, so once the count is full even the right password is refused
    // and the count stops growing.
    if (errors >= kPayPasswordTries) return PaymentSecretCheck::Locked;
    if (!secretMatchesInRequest(expected, upperCased(secret))) {
        store.updateUserState(user.userId, {{kErrors, errors + 1}});
        // The try that fills the count already answers Locked, so the user is not told that 0
        // tries are left.
        return errors + 1 >= kPayPasswordTries ? PaymentSecretCheck::Locked
                                               : PaymentSecretCheck::Wrong;
    }
    // The proof time lets setTouchIdPayPwd activate a credential at once. A caller of
    // checkPaymentSecret that leaves nowMs at 0 stores 0 here, which counts there as no proof and
    // also overwrites an earlier proof time.
    store.updateUserState(user.userId, {{kErrors, 0}, {kPasswordProvedMs, nowMs}});
    return PaymentSecretCheck::Passed;
}

// Opens and validates the secret before locking, then under the lock checks it, issues the token,
// and ties to it what was waiting: the agreed amount and, for a change check, the grant and a
// pending credential.
Reply checkPaymentPassword(RequestContext& ctx, const ServerCore& core) {
    auto user = sessionUser(ctx);
    auto password = ctx.text("password");
    auto checkType = ctx.integer("checkType");
    auto passwordType = ctx.integer("passwordType");
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    // A check type must be positive because consumePayToken refuses zero and below; a token issued
    // for such a type could not be spent.
    if (!password || password->empty() || !checkType || *checkType <= 0 || !passwordType ||
        (*passwordType != 0 && *passwordType != 1)) {
        return passwordBadRequest();
    }
    // Password type 0 carries the MD5 sealed with the app's RSA key, type 1 the MD5 of the
    // biometric credential as it is.
    std::optional<std::string> secret = *passwordType == 0
                                            ? openSealedInRequest(*password, opener(core))
                                            : std::optional<std::string>(*password);
    if (!secret || !isMd5Hex(*secret)) return passwordBadRequest();

    // Taken only after the sealed field is opened, so the RSA work does not hold up other requests
    // waiting for this mutex.
    std::lock_guard lock(passwordMutex());
    // Read again under the lock: another request may have changed the error count, the password or
    // the waiting amount since the session user was loaded.
    user = ctx.store->userById(user->userId);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto kind =
        *passwordType == 0 ? PaymentSecretKind::PasswordMd5 : PaymentSecretKind::Biometric;
    switch (checkLocked(*ctx.store, *user, *secret, kind, ctx.nowMs)) {
        // For a biometric secret this also covers a credential dropped after too many errors; the
        // separate error code and text send the user back to the password.
        case PaymentSecretCheck::NotSet:
            return kind == PaymentSecretKind::PasswordMd5
                       ? Reply::fail(KQVErrorCodeBadRequest, kMessageNotSet)
                       : Reply::fail(KQVErrorCodeTouchIdPayInvalid, kMessageTouchIdInvalid);
        case PaymentSecretCheck::Locked:
            return Reply::fail(KQVErrorCodePayPasswordLocked, kMessagePayPasswordLocked);
        case PaymentSecretCheck::Wrong: {
            if (kind != PaymentSecretKind::PasswordMd5)
                return Reply::fail(KQVErrorCodeTouchIdPayInvalid, kMessageTouchIdInvalid);
            // The user read earlier still has the count from before checkLocked raised it. With 1
            // stored before this try the fresh record says 2, and the message offers
            // kPayPasswordTries - 2.
            auto fresh = ctx.store->userById(user->userId);
            const std::int64_t errors = fresh ? stateInt(fresh->state, kErrors, 0) : 0;
            return Reply::fail(KQVErrorCodePayPasswordWrong,
                               wrongPasswordMessage(kPayPasswordTries - errors));
        }
        case PaymentSecretCheck::Passed:
            break;
    }
    const std::string token = newToken();
    // The amount is set to null first so that the amount of an earlier, unspent token cannot pass
    // to this one.
    nlohmann::json patch = {{kPayToken, token},
                            {kPayTokenType, *checkType},
                            {kPayTokenIssued, ctx.nowMs},
                            {kPayTokenFen, nullptr}};
    // The amount moves from waiting to the token only for the same check type. After
    // recordPayAmount(type 2, 5000), a check of type 2 yields a token bound to 5000, and the next
    // such check one without an amount. A check of type 3 leaves the amount waiting. A missing
    // type reads as 0 and matches nothing.
    if (stateInt(user->state, kPayAmountType, 0) == *checkType) {
        patch[kPayTokenFen] = stateInt(user->state, kPayAmountFen, 0);
        patch[kPayAmountType] = nullptr;
        patch[kPayAmountFen] = nullptr;
    }
    // Only the password opens the grant; a biometric pass with check type 4 gives a token but no
    // right to change the password.
    if (kind == PaymentSecretKind::PasswordMd5 && *checkType == kCheckTypeChange) {
        patch[kGrantUntil] = ctx.nowMs + kPasswordGrantMs;
        // A biometric credential registered just before is confirmed by this proof.
        const auto& s = user->state;
        // Reading the record from before the check is enough here, as checkLocked does not write
        // the pending members. The deadline itself still counts as in time.
        if (!stateText(s, kTouchIdPending).empty() &&
            stateInt(s, kTouchIdPendingUntil, 0) >= ctx.nowMs) {
            // Copied as it is: setTouchIdPayPwd already hashed it, and hashing again would make
            // the credential unmatchable.
            patch[kTouchIdMd5] = stateText(s, kTouchIdPending);
            patch[kTouchIdErrors] = nullptr;
            patch[kTouchIdPending] = nullptr;
            patch[kTouchIdPendingUntil] = nullptr;
        }
    }
    // Token, amount, grant and credential go into one patch, so they are handed to the store
    // together.
    ctx.store->updateUserState(user->userId, patch);
    return Reply::ok({{"payToken", token}});
}

Reply setPaymentPassword(RequestContext& ctx, const ServerCore& core) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto sealed = ctx.text("paymentPassword");
    // A missing or empty field skips the RSA opening and ends in the same bad request as a field
    // that cannot be opened.
    auto md5 =
        sealed && !sealed->empty() ? openSealedInRequest(*sealed, opener(core)) : std::nullopt;
    if (!md5 || !isMd5Hex(*md5)) return passwordBadRequest();

    std::lock_guard lock(passwordMutex());
    user = ctx.store->userById(user->userId);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto& s = user->state;
    const bool isSet = stateInt(s, "paymentPasswordStatus", 0) == 1;
    // A grant that was never given reads as 0 and is refused. The test is repeated on the record
    // read under the lock, so two requests cannot both use one grant. A first password skips it.
    if (isSet && stateInt(s, kGrantUntil, 0) < ctx.nowMs)
        return Reply::fail(KQVErrorCodePayTokenRefused, kMessageNotAllowed);
    // Hashed before the request holds the store (SecretWork.h); kept as it is.
    const std::string hashed = hashSecretInRequest(upperCased(*md5));
    // Stops before anything is written; an empty hash beside status 1 would make checkLocked
    // answer NotSet.
    if (hashed.empty()) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    // Clearing both deadlines makes the grant good for one replacement, and the zeroed count gives
    // the new password its full number of tries.
    ctx.store->updateUserState(user->userId, {{"paymentPasswordStatus", 1},
                                              {"paymentPasswordMd5", hashed},
                                              {kErrors, 0},
                                              {kGrantUntil, nullptr},
                                              {kIdentityUntil, nullptr}});
    return Reply::ok();
}

std::string withoutSpaces(std::string text) {
    // remove_if only moves the kept characters forward; erase then cuts off the leftover tail. The
    // unsigned char parameter keeps the bytes of a UTF-8 name from reaching isspace as negative
    // values.
    text.erase(
        std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
        text.end());
    return text;
}

}  // namespace

HolderIdentityCheck checkHolderIdentity(Store& store, const std::string& userId,
                                        const std::string& idNumber,
                                        const std::optional<std::string>& name,
                                        const nlohmann::json& onPass) {
    // Read-count-write of the wrong-answer count must not interleave between requests.
    std::lock_guard lock(passwordMutex());
    auto user = store.userById(userId);
    if (!user) return HolderIdentityCheck::NoUser;
    const auto& s = user->state;
    const std::string expectedIdentity = stateText(s, "identityCard");
    // An account without a real-name record gets its own answer and uses up no try.
    if (expectedIdentity.empty()) return HolderIdentityCheck::NoIdentity;
    const std::int64_t errors = stateInt(s, kIdentityErrors, 0);
    if (errors >= kHolderIdentityTries) return HolderIdentityCheck::Locked;
    // "userName" is preferred, with "name" as the fallback.
    const std::string expectedName = stateText(s, "userName", stateText(s, "name"));
    // The name decides only when the caller gives one and the record has one; otherwise the ID
    // number alone is compared.
    const bool nameMatches = !name || expectedName.empty() || withoutSpaces(*name) == expectedName;
    // Spaces and letter case of the number do not matter: "12 34x" and "1234X" both become
    // "1234X". A wrong name and a wrong number give the same answer, so the caller does not learn
    // which one failed.
    if (!nameMatches ||
        upperCased(withoutSpaces(idNumber)) != upperCased(withoutSpaces(expectedIdentity))) {
        store.updateUserState(userId, {{kIdentityErrors, errors + 1}});
        // With kHolderIdentityTries at 5 and four errors stored, this wrong answer stores 5 and
        // already returns Locked.
        return errors + 1 >= kHolderIdentityTries ? HolderIdentityCheck::Locked
                                                  : HolderIdentityCheck::Wrong;
    }
    // An onPass that is not an object, such as null, is treated as nothing extra to write.
    nlohmann::json patch = onPass.is_object() ? onPass : nlohmann::json::object();
    // Set after onPass is copied, so a member of the same name in the caller's patch cannot
    // override the reset.
    patch[kIdentityErrors] = 0;
    store.updateUserState(userId, patch);
    return HolderIdentityCheck::Passed;
}

namespace {

// Must not take passwordMutex itself, because checkHolderIdentity locks it. The ID number arrives
// in Base64, the name as plain text.
Reply forgetPaymentPassword(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto encoded = ctx.text("identityCard");
    auto name = ctx.text("name");
    auto identity = encoded ? platform::base64Decode(*encoded) : std::nullopt;
    if (!identity || !name) return passwordBadRequest();
    // The identity deadline travels as onPass, so it is written in the same update that resets the
    // error count and only when the holder passes.
    switch (checkHolderIdentity(*ctx.store, user->userId, *identity, name,
                                {{kIdentityUntil, ctx.nowMs + kPasswordGrantMs}})) {
        case HolderIdentityCheck::Passed:
            return Reply::ok();
        case HolderIdentityCheck::Wrong:
            return Reply::fail(KQVErrorCodeBadRequest, kMessageIdentityWrong);
        case HolderIdentityCheck::Locked:
            return Reply::fail(KQVErrorCodeBadRequest, kMessageHolderIdentityLocked);
        case HolderIdentityCheck::NoIdentity:
            return Reply::fail(KQVErrorCodeBadRequest, kMessageNoIdentity);
        // The account was gone when checkHolderIdentity read it again, so the reply below is the
        // one for an ended session.
        case HolderIdentityCheck::NoUser:
            break;
    }
    return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
}

// Turns an SMS code into the grant that setPaymentPassword looks for. The order rules are tested
// first and the code last, so a request made out of turn never reaches the code check.
Reply checkPaymentPwdAuthCode(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto code = ctx.text("authCode");
    auto type = ctx.integer("type");
    if (!code || code->empty() || !type ||
        (*type != kSmsTypeReset && *type != kSmsTypeFirstPassword)) {
        return passwordBadRequest();
    }
    std::lock_guard lock(passwordMutex());
    user = ctx.store->userById(user->userId);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    const auto& s = user->state;
    const bool isSet = stateInt(s, "paymentPasswordStatus", 0) == 1;
    // A reset follows the identity step; a first password needs none but must be a first.
    if (*type == kSmsTypeReset && stateInt(s, kIdentityUntil, 0) < ctx.nowMs)
        return Reply::fail(KQVErrorCodePayTokenRefused, kMessageNotAllowed);
    if (*type == kSmsTypeFirstPassword && isSet)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageAlreadySet);
    if (!smsCodeAccepted(ctx, user->phone, static_cast<long>(*type), *code))
        return Reply::fail(KQVLoginAuthCodeErrorCode, kMessageSmsCodeWrong);
    // For type 7 the grant is written too, although setPaymentPassword does not ask for one while
    // no password is set.
    nlohmann::json patch = {{kGrantUntil, ctx.nowMs + kPasswordGrantMs}};
    // A reset's SMS code unlocks a locked password for the new one.
    if (*type == kSmsTypeReset) patch[kErrors] = 0;
    // The identity deadline is left standing here; setPaymentPassword clears it once the new
    // password is stored.
    ctx.store->updateUserState(user->userId, patch);
    return Reply::ok();
}

// Registers a credential either as usable or as pending, depending on how recently the password
// was proved. The MD5 comes unsealed, unlike the payment password.
Reply setTouchIdPayPwd(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    auto md5 = ctx.text("touchIdPayPwd");
    if (!md5 || !isMd5Hex(*md5)) return passwordBadRequest();
    std::lock_guard lock(passwordMutex());
    user = ctx.store->userById(user->userId);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    if (stateInt(user->state, "paymentPasswordStatus", 0) != 1)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageNotSet);
    // Usable at once when the payment password was proved within the grant time before (a
    // purchase by password, then the offer on its result page); else once it is proved
    // (check type 4) within the grant time after.
    const std::int64_t proved = stateInt(user->state, kPasswordProvedMs, 0);
    const std::string hashed = hashSecretInRequest(upperCased(*md5));
    if (hashed.empty()) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    // Proved at 1,000,000 and now 1,500,000 gives 500,000, within the 600,000 of the grant, so the
    // credential is active at once; at 1,600,001 it would have to wait. The test for above 0 keeps
    // a missing proof from counting.
    if (proved > 0 && ctx.nowMs - proved <= kPasswordGrantMs) {
        // Clearing the pending members matters: an older waiting credential would otherwise
        // replace this one at the next check of type 4.
        ctx.store->updateUserState(user->userId, {{kTouchIdMd5, hashed},
                                                  {kTouchIdErrors, nullptr},
                                                  {kTouchIdPending, nullptr},
                                                  {kTouchIdPendingUntil, nullptr}});
        return Reply::ok();
    }
    // A credential already active stays usable meanwhile, and a second registration replaces the
    // one that waits.
    ctx.store->updateUserState(
        user->userId,
        {{kTouchIdPending, hashed}, {kTouchIdPendingUntil, ctx.nowMs + kPasswordGrantMs}});
    return Reply::ok();
}

Reply contractEmailAddress(RequestContext& ctx) {
    auto user = sessionUser(ctx);
    if (!user) return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    return Reply::ok({{"name", stateText(user->state, "userName", stateText(user->state, "name"))},
                      {"email", stateText(user->state, "email")}});
}

}  // namespace

PaymentSecretCheck checkPaymentSecret(Store& store, const std::string& userId,
                                      const std::string& secret, PaymentSecretKind kind,
                                      std::int64_t nowMs) {
    // checkLocked needs its caller to hold passwordMutex. std::scoped_lock acquires the two
    // mutexes with deadlock avoidance, so it does not block on one while keeping the other it has
    // just taken.
    std::scoped_lock lock(store.database().mutex(), passwordMutex());
    auto user = store.userById(userId);
    // An unknown user looks the same to the caller as one without a password.
    if (!user) return PaymentSecretCheck::NotSet;
    return checkLocked(store, *user, secret, kind, nowMs);
}

void recordPayAmount(Store& store, const std::string& userId, std::int64_t checkType,
                     std::int64_t amountFen) {
    std::scoped_lock lock(store.database().mutex(), passwordMutex());
    // Both members are written together, since checkPaymentPassword trusts the amount only through
    // its check type.
    store.updateUserState(userId, {{kPayAmountType, checkType}, {kPayAmountFen, amountFen}});
}

bool consumePayToken(Store& store, const std::string& userId, const std::string& payToken,
                     std::int64_t nowMs, std::int64_t checkType,
                     std::optional<std::int64_t> amountFen) {
    // Needed before the comparison below: for a user without a token the stored text is empty too,
    // and an empty offer would match it.
    if (payToken.empty()) return false;
    std::scoped_lock lock(store.database().mutex(), passwordMutex());
    auto user = store.userById(userId);
    if (!user) return false;
    const auto& s = user->state;
    // A refusal here, for age or for check type leaves the stored token in place; only a token
    // that passes all three is used up.
    if (stateText(s, kPayToken) != payToken) return false;
    // At exactly kPayTokenLifetimeMs the token still counts: an age of 600,000 passes and 600,001
    // does not.
    if (nowMs - stateInt(s, kPayTokenIssued, 0) > kPayTokenLifetimeMs) return false;
    if (checkType <= 0 || stateInt(s, kPayTokenType, 0) != checkType) return false;
    // Tells a token bound to an amount of 0 from one bound to none, whose member is null or
    // absent.
    const bool amountBound = s.contains(kPayTokenFen) && s[kPayTokenFen].is_number_integer();
    // Bound to 5000 and offered with 6000 gives false, as does an unbound token offered with an
    // amount. A caller that passes no amount skips the comparison.
    const bool amountMatches =
        !amountFen || (amountBound && s[kPayTokenFen].get<std::int64_t>() == *amountFen);
    // A token offered with another amount is used up all the same: it was seen.
    store.updateUserState(userId, {{kPayToken, nullptr},
                                   {kPayTokenType, nullptr},
                                   {kPayTokenIssued, nullptr},
                                   {kPayTokenFen, nullptr}});
    return amountMatches;
}

void registerPaymentPasswordRoutes(Router& router, const ServerCore& core) {
    // The handlers copy this pointer, so core must live as long as the router can call them.
    const ServerCore* server = &core;
    // Fills in what the older-protocol routes share; path, connection type and handler differ. It
    // refers to the router and is used only during this function.
    auto old = [&router](const char* path, long type, Handler handler) {
        router.add({.protocol = Protocol::Old,
                    .method = "ANY",
                    .path = path,
                    .auth = Auth::Required,
                    .connectionType = type,
                    .handler = std::move(handler)});
    };
    old("password/v3/checkPaymentPassword", 153,
        [server](RequestContext& ctx) { return checkPaymentPassword(ctx, *server); });
    old("password/forgetPaymentPassword", 154, forgetPaymentPassword);
    old("password/setPaymentPassword", 155,
        [server](RequestContext& ctx) { return setPaymentPassword(ctx, *server); });
    old("password/checkPaymentPwdAuthCode", 156, checkPaymentPwdAuthCode);
    old("password/setTouchIdPayPwd", 185, setTouchIdPayPwd);
    // Not registered through the helper because it belongs to the new protocol; the members not
    // named here keep the defaults of the route type.
    router.add({.path = "v1/user/contract/emailAddress",
                .auth = Auth::Required,
                .handler = contractEmailAddress});
}

}  // namespace qvserver
