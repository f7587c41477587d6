#pragma once
// QVCreditCardBillVerifyCodeViewController
// The pop-up that asks for one more answer while a bill-import task runs: an SMS code
// (kind 1), a picture code (2), an answer to the bank's question (3) or the mailbox
// password again (4). It only collects input: the host reads the field after OK, sends it,
// and hides, re-arms or re-shows the pop-up as the task goes on.
//
// Guarantees:
//  - OK with the kind's field empty does nothing; otherwise the OK block runs once and is
//    dropped until the host arms the pop-up again. Cancel likewise runs its block once; the
//    pop-up never hides itself.
//  - Kinds 1 to 3 show what is typed one blank apart; the host removes the blanks. Kind 4
//    takes the text as typed, masked, and never shows it back.
//  - The pop-up keeps no answer of its own: the field is emptied whenever the host opens it.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

class QVCreditCardBillVerifyCodeViewController : public QVBaseViewController,
                                                 public platform::ui::TextFieldDelegate {
  public:
    using ButtonBlock = std::function<void(QVSender sender)>;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // 1 SMS code, 2 picture code, 3 answer, 4 mailbox password; other values change
    // nothing on screen.
    void setViewType(long viewType);
    long viewType() const { return viewType_; }
    void updateTitleLabel(const std::string& title);
    // Base64 picture; empty keeps the picture shown before, text that does not decode
    // leaves it empty.
    void updateImageData(const std::string& imageData);
    void updateOkButtonBlock(ButtonBlock okButtonBlock, ButtonBlock cancelButtonBlock);
    // Over the host's view, as its child.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    void hiddenSelf();

    void handleOKEvent(QVSender sender);
    void handleCancelEvent(QVSender sender);
    void handleDismissEvent(QVSender sender);

    // ---- Text fields
    bool textFieldShouldBeginEditing(platform::ui::TextField& textField) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;

    // ---- Properties
    bool isShow() const { return isShow_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::TextField> verifyCodeTextField() const {
        return verifyCodeTextField_;
    }
    std::shared_ptr<platform::ui::View> imageDataView() const { return imageDataView_; }
    std::shared_ptr<platform::ui::ImageView> imageDataImageView() const {
        return imageDataImageView_;
    }
    std::shared_ptr<platform::ui::TextField> imageDataTextField() const {
        return imageDataTextField_;
    }
    std::shared_ptr<platform::ui::View> warningView() const { return warningView_; }
    std::shared_ptr<platform::ui::Button> okButton() const { return okButton_; }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }
    bool hasOkButtonBlock() const { return static_cast<bool>(okButtonBlock_); }

  private:
    void layoutPopup();

    long viewType_ = 0;
    bool isShow_ = false;
    std::shared_ptr<platform::ui::View> boxView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::TextField> verifyCodeTextField_;
    std::shared_ptr<platform::ui::View> imageDataView_;
    std::shared_ptr<platform::ui::ImageView> imageDataImageView_;
    std::shared_ptr<platform::ui::TextField> imageDataTextField_;
    std::shared_ptr<platform::ui::View> warningView_;
    std::shared_ptr<platform::ui::Button> okButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    ButtonBlock okButtonBlock_;
    ButtonBlock cancelButtonBlock_;
};
