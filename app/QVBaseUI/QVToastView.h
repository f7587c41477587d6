#pragma once
// The dark toast: a rounded box in the middle of the content area (below the screen's top
// bar; while the keyboard is up, of the part of it the keyboard leaves in sight) with a
// text, a loading indicator, or both, and in one variant a close button. One
// shared toast serves the screens, so a new message replaces the one on show; flows may
// make private toasts.
//
// Guarantees:
//  - Main thread only.
//  - A toast is hidden (no host) or on show in one host. Every show starts with hide, so
//    a shown toast moves rather than doubles, and the shared constructors end a showing
//    at once (running its completion) before the new message is set.
//  - Each timed showing schedules one hide on the main run loop (delay + 1 s); every
//    hide cancels the pending one, so the last showing decides when the toast goes.
//  - The completion belongs to one showing: hide runs it once, with true, and drops it.
//  - A toast on show when the keyboard shows or hides takes its new place on the next turn
//    of the main run loop.
//  - A message (no indicator, no close button) whose box would lie over a control in sight
//    (a form's button just above the keyboard, a pop-up's buttons) goes to the top or the
//    foot of the visible area instead, or else to the clear height nearest the middle; with
//    none clear it stays in the middle. A pop-up's backdrop is no control to keep clear of.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVBaseUI/QVWaveLoadingView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QVToastView : public platform::ui::View {
  public:
    using CompletionBlock = std::function<void(bool finished)>;
    using CancelBlock = std::function<void()>;

    static constexpr double kMargin = 36;   // M
    static constexpr double kPadding = 10;  // P

    QVToastView();
    void init() override;

    // ---- Shared and private toasts
    static std::shared_ptr<QVToastView> sharedToastView();
    // Hide the shared toast, set its text, no close button, no indicator.
    static std::shared_ptr<QVToastView> sharedToastViewWithText(const std::string& text);
    // The same with the loading indicator.
    static std::shared_ptr<QVToastView> sharedToastViewWWithIndicatorAndText(
        const std::string& text);
    static std::shared_ptr<QVToastView> sharedToastViewWWithIndicatorAndText(
        const std::string& text, bool showCloseButton);
    // The same on this toast (private toasts, e.g. a cancellable loading toast).
    void sharedToastViewWWithIndicatorAndText_showCloseButton(const std::string& text,
                                                              bool showCloseButton);
    static std::shared_ptr<QVToastView> toastViewWithText(const std::string& text);
    static std::shared_ptr<QVToastView> toastViewWithIndicatorAndText(const std::string& text);

    // ---- Showing
    // Covers the host's bounds below the top bar; nothing when the host is the toast.
    void showInView(const std::shared_ptr<platform::ui::View>& host);
    // Then hides after delay + 1 s.
    void showInView(const std::shared_ptr<platform::ui::View>& host, double delay);
    // The same; the completion belongs to this showing.
    void showInView(const std::shared_ptr<platform::ui::View>& host, double delay,
                    CompletionBlock completion);
    void hide();
    void handleCancelEvent(QVSender sender);
    void layoutView();
    // With passthroughTouches, or for a toast without the loading indicator, only the
    // visible box takes touches; a loading toast takes every touch below the bar.
    bool pointInside(platform::ui::Point p) const override;

    // The view of the top-most screen of the root stack (through up to two levels of
    // presented screens and into presented navigation stacks).
    static std::shared_ptr<platform::ui::View> topView();

    // ---- Properties
    const std::string& text() const { return textLabel_->text(); }
    void setText(const std::string& text) { textLabel_->setText(text); }
    bool showCloseButton() const { return showCloseButton_; }
    void setShowCloseButton(bool v) { showCloseButton_ = v; }
    bool showIndicatorView() const { return showIndicatorView_; }
    void setShowIndicatorView(bool v) { showIndicatorView_ = v; }
    bool passthroughTouches() const { return passthroughTouches_; }
    void setPassthroughTouches(bool v) { passthroughTouches_ = v; }
    const CompletionBlock& completionBlock() const { return completionBlock_; }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    bool hasCompletionBlock() const { return static_cast<bool>(completionBlock_); }
    const CancelBlock& toastViewCancelBlock() const { return toastViewCancelBlock_; }
    void setToastViewCancelBlock(CancelBlock block) { toastViewCancelBlock_ = std::move(block); }
    bool hasToastViewCancelBlock() const { return static_cast<bool>(toastViewCancelBlock_); }
    // Whether a timed hide is pending.
    bool hasPendingHide() const;

    std::shared_ptr<platform::ui::View> foregroundView() const { return foregroundView_; }
    std::shared_ptr<QVWaveLoadingView> waveLoadingView() const { return waveLoadingView_; }
    std::shared_ptr<platform::ui::Label> textLabel() const { return textLabel_; }
    std::shared_ptr<platform::ui::Button> closeButton() const { return closeButton_; }

  private:
    // The part of the bounds on the screen above the keyboard; all of them with no keyboard.
    platform::ui::Rect visibleArea() const;
    // Centres the box, keeping its size, in the visible area.
    void placeBox();
    void keepBoxClear();
    void prepare(const std::string& text, bool indicator, bool closeButton);

    std::shared_ptr<platform::ui::View> foregroundView_;
    std::shared_ptr<QVWaveLoadingView> waveLoadingView_;
    std::shared_ptr<platform::ui::Label> textLabel_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    bool showCloseButton_ = false;
    bool showIndicatorView_ = false;
    bool passthroughTouches_ = false;
    CompletionBlock completionBlock_;
    CancelBlock toastViewCancelBlock_;
    platform::RunLoop::TaskId hideTask_ = 0;
    platform::RunLoop::TaskId replaceTask_ = 0;
    static constexpr double kReplaceInterval = 0.25;
};
