#pragma once
// The box of an SMS-code pop-up laid over a page (the bank-SMS pop-up, the first-purchase
// layer): while its code field edits, the box rises so that its buttons stay above the
// keyboard, and a tap beside the field ends editing (a number pad has no return key), so
// the box goes down together with the keyboard.
//
// Main thread only. The box is moved by its frame's y origin; every move is a 0.3 s
// animation whose model value is set at once.

#include <functional>
#include <memory>

#include "platform/ui/Gestures.h"
#include "platform/ui/View.h"

// What a code box says of its code: before it is asked, once the server said it went, when
// the server refused it (none went), and when the request ended without an answer (one may
// have gone). A box that met no answer, or the server's refusal of a resend as too soon,
// counts kServerResendGapSeconds (the server's hold on a resend after a code went) before it
// asks again.
namespace QVSmsCodeWords {
inline constexpr const char* kWillSendTo = "验证码将发送至";
inline constexpr const char* kSentTo = "验证码已发送至";
inline constexpr const char* kNotSent = "验证码未发送";
inline constexpr const char* kMaybeSent = "验证码可能已发送，请查看短信";
inline constexpr const char* kTooSoonMessage = "验证码发送过于频繁，请稍后再试";
inline constexpr long kServerResendGapSeconds = 10;
}  // namespace QVSmsCodeWords

class QVSmsCodeBox {
  public:
    // `box` is moved inside `view`, the pop-up's whole view, which gets the tap recognizer;
    // it stands `offset` away from its resting place now (a box made raised).
    QVSmsCodeBox(std::shared_ptr<platform::ui::View> view, std::shared_ptr<platform::ui::View> box,
                 double offset = 0);

    // The offset while editing: −(the view's height ÷ 5) on the smallest phone (size
    // class 1), −(height ÷ 8) on every other.
    double editingOffset() const;
    // The box's vertical offset from its resting place (negative is up).
    double offset() const { return state_->offset; }
    void moveTo(double offset, std::function<void()> then = nullptr);

    // The pop-up's field began or ended editing.
    void editingBegan() { moveTo(editingOffset()); }
    void editingEnded() { moveTo(0); }

  private:
    // Shared with the tap recognizer, which the view may keep after the box's owner is gone.
    struct State {
        std::weak_ptr<platform::ui::View> view;
        std::weak_ptr<platform::ui::View> box;
        double offset = 0;
        void moveTo(double offset, std::function<void()> then);
    };
    std::shared_ptr<State> state_;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tap_;
};
