#pragma once
// The check-mark toast: a short-lived overlay screen that confirms a result with an
// animated tick in a circle (success) or a failure picture, and a message. It fades out
// after two seconds and then runs its block.
//
// Guarantees:
//  - Main thread only.
//  - 2 s on show, 0.5 s fading, then detached from its host and the block runs; it cannot
//    be dismissed earlier and stays alive until then (the delayed step holds it).
//  - Asked to show with no host it is never seen, but its block still runs about 2.5 s
//    later.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVCheckMarkView/QVMarkAnimationView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

class QVMarkToastViewController : public platform::ui::ViewController {
  public:
    using FinishedBlock = std::function<void()>;

    static constexpr double kShowDuration = 2.0;
    static constexpr double kFadeDuration = 0.5;
    // The failure picture of the interface file.
    static constexpr const char* kFailureImageName = "icon_mark_toast_failure";

    static std::shared_ptr<QVMarkToastViewController> showMarkToastInViewController(
        const std::shared_ptr<platform::ui::ViewController>& host, const std::string& message,
        bool successMark, FinishedBlock compeletionBlock);

    void loadView() override;
    void viewDidLoad() override;
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void handleSetSubviews();
    void handleToastViewDelayEvent();

    bool isSuccess() const { return isSuccess_; }
    void setIsSuccess(bool v) { isSuccess_ = v; }
    const std::string& message() const { return message_; }
    void setMessage(std::string m) { message_ = std::move(m); }
    const FinishedBlock& finishedBlock() const { return finishedBlock_; }
    void setFinishedBlock(FinishedBlock block) { finishedBlock_ = std::move(block); }
    platform::ui::AttributedString& messageMutableAttributeString() {
        return messageMutableAttributeString_;
    }

    std::shared_ptr<platform::ui::View> containView() { return loaded(containView_); }
    std::shared_ptr<platform::ui::Label> messageLabel() { return loaded(messageLabel_); }
    std::shared_ptr<platform::ui::ImageView> imageView() { return loaded(imageView_); }
    std::shared_ptr<QVMarkAnimationView> markView() { return loaded(markView_); }
    platform::ui::LayoutConstraintPtr markViewTopConstraint() {
        return loaded(markViewTopConstraint_);
    }
    platform::ui::LayoutConstraintPtr messageLabelTopConstraint() {
        return loaded(messageLabelTopConstraint_);
    }
    platform::ui::LayoutConstraintPtr messageLabelBottomConstraint() {
        return loaded(messageLabelBottomConstraint_);
    }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }

    std::shared_ptr<platform::ui::View> containView_;
    std::shared_ptr<platform::ui::Label> messageLabel_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<QVMarkAnimationView> markView_;
    platform::ui::LayoutConstraintPtr markViewTopConstraint_;
    platform::ui::LayoutConstraintPtr messageLabelTopConstraint_;
    platform::ui::LayoutConstraintPtr messageLabelBottomConstraint_;
    bool isSuccess_ = false;
    std::string message_;
    FinishedBlock finishedBlock_;
    platform::ui::AttributedString messageMutableAttributeString_;
};
