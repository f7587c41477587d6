#pragma once
// The graphic captcha (older protocol): "v3/captcha/getOpenId" (type 197) hands out a new
// identifier; "v4/captcha/getCode" (type 198) draws a new four-digit text for a known
// identifier and answers its picture as Base64 of a PNG ("imageData"). The store keeps the
// text per identifier (Store::captchaText, Store::lastCaptchaText) for tests and the
// simulator.
//
// The SMS-code request checks a captcha answer with captchaAnswerAccepted. The login's
// agreement pages "/app/agreement_service.html" and "/app/agreement_privacy.html" are
// served here too.

#include <string>

#include "QVWireErrorCodes.h"

namespace qvserver {

class Router;
struct RequestContext;

inline constexpr const char kMessageCaptchaInvalid[] = "图形验证码错误，请重新输入";
inline constexpr const char kMessageCaptchaExpired[] = "图形验证码已失效，请刷新";

// The captcha answer of an SMS-code request: none (no "validateCode", or an empty one), or
// checked against the text of its "openId", which it uses up either way.
enum class CaptchaAnswer { None, Right, Wrong };
CaptchaAnswer captchaAnswer(RequestContext& ctx);

// The captcha picture of a text: 4 digits, 2× pixels of a 70 × 30-point picture.
std::string captchaPng(const std::string& text);

void registerCaptchaRoutes(Router& router);

}  // namespace qvserver
