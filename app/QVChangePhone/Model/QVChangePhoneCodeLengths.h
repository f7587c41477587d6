#pragma once
// Lengths of the codes the change-of-number screens take: the graphic captcha and the SMS
// code.

#include <cstddef>

namespace qvchangephone {

inline constexpr std::size_t kCaptchaLength = 4;
inline constexpr std::size_t kCodeLength = 6;

}  // namespace qvchangephone
