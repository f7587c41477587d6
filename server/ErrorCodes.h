#pragma once
// Envelope error codes qv-server answers with. The first four are the ones the app's
// base library acts on; the rest are this server's own for requests it cannot read.

namespace qvserver {

inline constexpr long kErrorNone = 0;
// The user's session was taken over by a newer login of the same user (kicked offline).
inline constexpr long kErrorKickedOffline = -101;
// No usable session: credentials missing or unknown, or the session was ended.
inline constexpr long kErrorSessionEnded = -20401;
// The service is locked for this app version (only sent through fault injection).
inline constexpr long kErrorVersionLocked = -50301;
// The client's clock is too far from the server's (verification sign time).
inline constexpr long kErrorClockOff = -50302;
// The request could not be read: body not decryptable or not JSON, a field that does not
// decrypt, a missing or malformed parameter, an unreadable verification sign.
inline constexpr long kErrorBadRequest = -400;
// A handler failed unexpectedly.
inline constexpr long kErrorServer = -500;

inline constexpr const char kMessageKickedOffline[] =
    "您的账号已在其他设备登录，如非本人操作，请及时修改密码";
inline constexpr const char kMessageSessionEnded[] = "您的登录已失效，请重新登录";
inline constexpr const char kMessageClockOff[] = "您的手机时间与服务器时间不一致，请稍后重试";
inline constexpr const char kMessageBadRequest[] = "请求数据有误，请稍后重试";
inline constexpr const char kMessageServer[] = "服务器繁忙，请稍后重试";

}  // namespace qvserver
