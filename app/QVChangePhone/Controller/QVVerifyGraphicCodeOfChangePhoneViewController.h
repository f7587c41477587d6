#pragma once
// QVVerifyGraphicCodeOfChangePhoneViewController
// The captcha pop-up of the payment-password way without login. It lies over the password
// screen as a child; every showing fetches a fresh captcha. Submit hands the captcha's
// openId to the submit block; a wrong captcha shows the server's text and a new picture.
//
// Main thread only. The captcha block holds the pop-up weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

class QVVerifyGraphicCodeOfChangePhoneViewController : public QVBaseViewController {
  public:
    using SubmitBlock = std::function<void(const std::string& openId)>;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setUpSubViews();
    void handleGetPictureCodeRequest();
    void textFieldDidChange(QVSender sender);
    void handleFormatTextFieldEvent(QVSender sender);
    void handleSubmitEvent(QVSender sender);
    void handleRefreshGraphicCodeEvent(QVSender sender);
    void handleHiddingEvent(QVSender sender);
    void handleHiddingEvent();
    void handleWrongCodeEvent();
    void handleHiddingWarningViews(bool hidden, const std::string& promptString);

    std::shared_ptr<QVTextField> graphicCodeTextField() { return loaded(graphicCodeTextField_); }
    std::shared_ptr<platform::ui::Button> graphicCodeButton() { return loaded(graphicCodeButton_); }
    std::shared_ptr<platform::ui::Button> submitButton() { return loaded(submitButton_); }
    std::shared_ptr<platform::ui::ImageView> warningImageView() {
        return loaded(warningImageView_);
    }
    std::shared_ptr<platform::ui::Label> warningLabel() { return loaded(warningLabel_); }
    platform::ui::LayoutConstraintPtr topConstantOfContentView() {
        return loaded(topConstantOfContentView_);
    }
    const std::optional<std::string>& openId() const { return openId_; }
    const std::optional<std::string>& errorMsg() const { return errorMsg_; }
    void setErrorMsg(std::optional<std::string> message) { errorMsg_ = std::move(message); }
    const SubmitBlock& submitBlock() const { return submitBlock_; }
    void setSubmitBlock(SubmitBlock block) { submitBlock_ = std::move(block); }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }

    std::shared_ptr<QVTextField> graphicCodeTextField_;
    std::shared_ptr<platform::ui::Button> graphicCodeButton_;
    std::shared_ptr<platform::ui::Button> submitButton_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::ImageView> warningImageView_;
    std::shared_ptr<platform::ui::Label> warningLabel_;
    platform::ui::LayoutConstraintPtr topConstantOfContentView_;
    std::optional<std::string> openId_;
    std::optional<std::string> errorMsg_;
    SubmitBlock submitBlock_;
};
