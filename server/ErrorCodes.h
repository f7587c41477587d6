#pragma once
// The messages qv-server answers its envelope error codes with; the codes themselves are
// shared with the app (QVWireErrorCodes.h, from config/error-codes.json).

#include "QVWireErrorCodes.h"

namespace qvserver {

inline constexpr const char kMessageKickedOffline[] =
    "您的账号已在其他设备登录，如非本人操作，请及时修改密码";
inline constexpr const char kMessageSessionEnded[] = "您的登录已失效，请重新登录";
inline constexpr const char kMessageClockOff[] = "您的手机时间与服务器时间不一致，请稍后重试";
inline constexpr const char kMessageBadRequest[] = "请求数据有误，请稍后重试";
inline constexpr const char kMessageServer[] = "服务器繁忙，请稍后重试";
inline constexpr const char kMessageSmsCodeWrong[] = "验证码错误或已失效，请重新输入";
inline constexpr const char kMessagePayPasswordWrong[] = "支付密码错误，请重新输入";
inline constexpr const char kMessagePayPasswordLocked[] =
    "支付密码错误次数过多，已被锁定，请找回支付密码";

}  // namespace qvserver
