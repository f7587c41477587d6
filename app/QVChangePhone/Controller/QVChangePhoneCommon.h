#pragma once
// Small rules the phone-change screens share. Pure functions; main thread only where a
// view is involved.

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace QVChangePhoneCommon {

inline constexpr const char KQVReplacePhoneAgreementPage[] = "app/replacePhone.html";
inline constexpr const char KQVPhoneNumberHint[] = "请输入正确的11位手机号码";

// The text without its spaces (the grouping spaces of a phone field).
std::string removeSpaces(const std::string& text);
// At least 11 characters and the first is "1".
bool isPhoneNumberLike(const std::string& digits);
// The length as a text field counts it (UTF-16 units).
std::size_t textLength(const std::string& text);
// The text cut to `limit` units at a composed-character boundary: when the character at
// index `limit` is a single unit, the first `limit` units; otherwise the composed
// sequences that cover the first `limit` units (an emoji is never split).
std::string cutToLength(const std::string& text, std::size_t limit);
// The countdown button's title: "%ld秒" with 30 minus the elapsed seconds, rounded up in
// single precision.
std::string countdownTitle(double elapsed, int seconds = 30);

// One tick of the resend countdown: false once `elapsed` has passed `seconds` (the caller
// stops it); otherwise the button is disabled and shows the seconds left.
bool showCountdown(platform::ui::Button& button, double elapsed, int seconds = 30);
// Ends the countdown: the timer is closed and dropped, the button enabled as "重新发送".
void stopCountdown(std::shared_ptr<QVCountTimeTimer>& timer, platform::ui::Button& button);

// The error of a failed completion (the fixed network error when none came).
QVRequestError errorOf(const std::optional<QVRequestError>& error);
// The reply's data dictionary (an empty one when none came).
nlohmann::json dataOf(const std::shared_ptr<QVBaseResponse>& response);
// Puts `next` in place of the top screen of the stack that holds `screen`, animated.
void replaceTopViewController(platform::ui::ViewController& screen,
                              const std::shared_ptr<platform::ui::ViewController>& next);

// The screen as its own class, held weakly (for blocks that outlive it).
template <class T>
std::weak_ptr<T> weakScreen(T* screen) {
    return std::static_pointer_cast<T>(screen->shared_from_this());
}

// The completion of a request sent while the screen's loading animation is up: the
// animation goes; success hands the reply's data to `onData`; a kicked-offline code shows
// nothing (the session manager answers); any other failure goes to the screen's
// handleRequestFailure. The screen is held weakly.
template <class T>
QVRequestCompletionBlock screenCompletion(T* screen, void (T::*onData)(const nlohmann::json&)) {
    std::weak_ptr<T> weak = weakScreen(screen);
    return [weak, onData](bool failed, std::shared_ptr<QVBaseResponse> response,
                          std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        self->hiddenLoadingAnimation();
        if (!failed) {
            ((*self).*onData)(dataOf(response));
            return;
        }
        const QVRequestError err = errorOf(error);
        if (QVPortMgr::isKickedOffline(err.code())) return;
        self->handleRequestFailure(err);
    };
}

// Connects a control event to a screen action; the control holds the screen weakly.
template <class T>
void connect(platform::ui::Control& control, T* screen, void (T::*action)(QVSender),
             unsigned events = platform::ui::ControlEventTouchUpInside) {
    std::weak_ptr<T> weak = weakScreen(screen);
    control.addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak, action](platform::ui::Control& sender) {
            if (auto strong = weak.lock()) {
                ((*strong).*
                 action)(std::static_pointer_cast<platform::ui::View>(sender.shared_from_this()));
            }
        },
        events);
}

}  // namespace QVChangePhoneCommon
