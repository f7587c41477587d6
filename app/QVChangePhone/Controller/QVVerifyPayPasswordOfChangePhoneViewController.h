#pragma once
// QVVerifyPayPasswordOfChangePhoneViewController
// The payment-password way of the phone change: six digits, checked by the server with the
// old and new number; a user who is not logged in first solves the captcha pop-up. Success
// puts the ID-photo screen in this screen's place; a wrong or locked password shows the
// password dialog.
//
// Main thread only. Requests hold the screen weakly.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVChangePhone/Controller/QVVerifyGraphicCodeOfChangePhoneViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVPayPassword/View/QVPayPasswordTextView.h"
#include "platform/ui/LayoutConstraint.h"

inline constexpr const char KQVVerifyPayPassword[] = "验证支付密码";

class QVVerifyPayPasswordOfChangePhoneViewController : public QVBaseViewController,
                                                       public QVPayPasswordTextViewDelegate {
  public:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    const std::optional<std::string>& changingPhoneNumber() const { return changingPhoneNumber_; }
    void setChangingPhoneNumber(std::optional<std::string> number) {
        changingPhoneNumber_ = std::move(number);
    }
    const std::optional<std::string>& oldPhoneNumberString() const { return oldPhoneNumberString_; }
    void setOldPhoneNumberString(std::optional<std::string> number) {
        oldPhoneNumberString_ = std::move(number);
    }

    void setUpSubViews();
    void handleNextEvent(QVSender sender);
    void handleHiddingTextFieldEvent(QVSender sender);
    void handleTextInputChangeEvent(const std::string& text);
    // Every change of the box's text (the box's own block runs only at six digits, and
    // Next must also go off again when a digit is deleted).
    void notifyQVTextInputChange(const std::string& text) override {
        handleTextInputChangeEvent(text);
    }
    void handleShowGraphicCodeEvent();
    void handleVerifyPayPsdRequest(const std::string& openId);
    void handleVerifyPayPsdResponse(const nlohmann::json& data);
    void handleDealCheckPaymentPasswordAndSendSmsResponse(const nlohmann::json& data);
    void handlePushToVerifyPhotoOfChangePhoneViewController(const nlohmann::json& data);
    void showAlertView(std::uint64_t type, const std::string& message);
    void handleClearPassword();
    void handleAlertViewOKEvent();
    void handleAlertViewCancelEvent();
    void handleLoginOKButtonEvent();
    void handleLoginCancelButtonEvent();
    void handleUnloginOKButtonEvent();

    std::shared_ptr<QVPayPasswordTextView> payPasswordTextView() {
        return loaded(payPasswordTextView_);
    }
    std::shared_ptr<QVCommonButton> nextButton() { return loaded(nextButton_); }
    platform::ui::LayoutConstraintPtr topConstantOfTopLabel() {
        return loaded(topConstantOfTopLabel_);
    }
    std::shared_ptr<QVVerifyGraphicCodeOfChangePhoneViewController>
    verifyGraphicCodeOfChangePhoneViewController();
    bool hasVerifyGraphicCodeOfChangePhoneViewController() const {
        return verifyGraphicCodeOfChangePhoneViewController_ != nullptr;
    }
    std::uint64_t payPasswordAlertViewType() const { return payPasswordAlertViewType_; }
    std::shared_ptr<QVDialogViewController> passwordDialog() const {
        return passwordDialog_.lock();
    }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    void handleVerifyPayPsdFailure(const QVRequestError& error);

    std::optional<std::string> changingPhoneNumber_;
    std::optional<std::string> oldPhoneNumberString_;
    std::shared_ptr<QVPayPasswordTextView> payPasswordTextView_;
    std::shared_ptr<QVCommonButton> nextButton_;
    platform::ui::LayoutConstraintPtr topConstantOfTopLabel_;
    std::shared_ptr<QVVerifyGraphicCodeOfChangePhoneViewController>
        verifyGraphicCodeOfChangePhoneViewController_;
    std::uint64_t payPasswordAlertViewType_ = 0;
    std::weak_ptr<QVDialogViewController> passwordDialog_;
};
