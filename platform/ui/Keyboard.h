#pragma once
// The on-screen keyboard's notifications and the keys of their user info.
//
// The application (Application.h) posts them on platform::NotificationCenter's default
// center, synchronously on the main thread, when a view becomes or stops being first
// responder: WillChangeFrame then WillShow at once, DidChangeFrame then DidShow when the
// keyboard's animation ends (kKeyboardAnimationDuration later on the run loop's clock);
// WillHide/DidHide the same way. Moving the focus from one field to another shows again
// (WillShow/DidShow) without a hide between. Frames are in screen coordinates, as a JSON
// object {"x", "y", "width", "height"} (keyboardRectFromUserInfo reads one back).

#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform::ui {

inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* KeyboardWillChangeFrameNotification =
    "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* KeyboardDidChangeFrameNotification =
    "UIKeyboardDidChangeFrameNotification";

inline constexpr const char* KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* KeyboardAnimationCurveUserInfoKey =
    "UIKeyboardAnimationCurveUserInfoKey";
inline constexpr const char* KeyboardIsLocalUserInfoKey = "UIKeyboardIsLocalUserInfoKey";

inline constexpr double kKeyboardAnimationDuration = 0.25;
inline constexpr int kKeyboardAnimationCurve = 7;

inline nlohmann::json keyboardRectToJson(const Rect& r) {
    return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

// The rectangle under `key`, or an empty rectangle when absent or malformed.
inline Rect keyboardRectFromUserInfo(const nlohmann::json& userInfo, const std::string& key) {
    if (!userInfo.is_object() || !userInfo.contains(key)) return {};
    const auto& r = userInfo[key];
    auto num = [&](const char* k) {
        return r.is_object() && r.contains(k) && r[k].is_number() ? r[k].get<double>() : 0.0;
    };
    return Rect{num("x"), num("y"), num("width"), num("height")};
}

}  // namespace platform::ui
