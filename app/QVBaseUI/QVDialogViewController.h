#pragma once
// The app's own modal dialog: a rounded box with an optional title, a message and either
// one OK button or an OK and a cancel button side by side, each with its block. It is not
// presented: its owner adds it as a child screen over its own view (showInViewController)
// and removes it again (hidden). A tapped button only runs its block; the dialog stays on
// show until its owner hides it.
//
// Guarantees:
//  - Main thread only.
//  - The alignment applies to the message given by the next setDiaglogTitle.
//  - Shown, the dialog covers the host view's frame, above everything in that view
//    (the host's top bar included), and is recorded as a page while on show.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "QVBuriedPointSDK/QVViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class QVDialogViewController : public QVViewController {
  public:
    using ButtonBlock = std::function<void(QVSender button)>;
    using OptString = std::optional<std::string>;

    // The message's distance from the title as laid out, and with no title.
    static constexpr double kMessageTopSpacing = 12;
    static constexpr double kMessageTopSpacingWithoutTitle = -12;

    void loadView() override;
    void viewDidLoad() override;

    platform::ui::TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(platform::ui::TextAlignment alignment) { textAlignment_ = alignment; }
    // Each may be absent; an absent title moves the message into the title's place.
    void setDiaglogTitle(OptString title, OptString message);
    // Two buttons only when both titles are non-empty, else the single OK button.
    void setOKButtonTitle(OptString okTitle, OptString cancelTitle);
    void setOkButtonBlock(ButtonBlock block) { okButtonBlock_ = std::move(block); }
    void setCancelButtonBlock(ButtonBlock block) { cancelButtonBlock_ = std::move(block); }
    const ButtonBlock& okButtonBlock() const { return okButtonBlock_; }
    const ButtonBlock& cancelButtonBlock() const { return cancelButtonBlock_; }
    bool hasOkButtonBlock() const { return static_cast<bool>(okButtonBlock_); }
    bool hasCancelButtonBlock() const { return static_cast<bool>(cancelButtonBlock_); }
    const OptString& titleText() const { return titleText_; }
    void setTitleText(OptString text) { titleText_ = std::move(text); }
    const OptString& messageText() const { return messageText_; }
    void setMessageText(OptString text) { messageText_ = std::move(text); }

    void handleOKEvent(QVSender sender);
    void handleCancelEvent(QVSender sender);
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void hidden();

    // ---- Outlets
    std::shared_ptr<platform::ui::View> containerView() { return loaded(containerView_); }
    std::shared_ptr<platform::ui::Label> titleLabel() { return loaded(titleLabel_); }
    std::shared_ptr<platform::ui::Label> messageLabel() { return loaded(messageLabel_); }
    std::shared_ptr<platform::ui::Button> okButton() { return loaded(okButton_); }
    std::shared_ptr<platform::ui::Button> cancelButton() { return loaded(cancelButton_); }
    std::shared_ptr<platform::ui::ImageView> verlineImageView() {
        return loaded(verlineImageView_);
    }
    std::shared_ptr<platform::ui::Button> singleOkButton() { return loaded(singleOkButton_); }
    platform::ui::LayoutConstraintPtr meseageTopLayoutConstraint() {
        return loaded(meseageTopLayoutConstraint_);
    }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    std::shared_ptr<platform::ui::Button> makeButton(bool ok);

    std::shared_ptr<platform::ui::View> containerView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> messageLabel_;
    std::shared_ptr<platform::ui::Button> okButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    std::shared_ptr<platform::ui::ImageView> verlineImageView_;
    std::shared_ptr<platform::ui::Button> singleOkButton_;
    platform::ui::LayoutConstraintPtr meseageTopLayoutConstraint_;
    OptString titleText_;
    OptString messageText_;
    platform::ui::TextAlignment textAlignment_ = platform::ui::TextAlignment::Left;
    ButtonBlock okButtonBlock_;
    ButtonBlock cancelButtonBlock_;
};
