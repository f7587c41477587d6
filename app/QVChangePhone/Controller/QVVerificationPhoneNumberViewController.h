#pragma once
// QVVerificationPhoneNumberViewController
// The SMS-code step of a logged-in phone change. Title type 2 ("验证新手机号") proves the
// new number and opens the security verification; title type 1 ("验证原手机号") proves the
// logged-in user's number and is replaced on the stack by the ID-photo screen. The first
// code is requested right after loading; a 30 s countdown guards the resend.
//
// Main thread only. Requests hold the screen weakly; the countdown ends with the screen.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVChangePhone/Model/QVChangePhoneNumberInfo.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"

class QVVerificationPhoneNumberViewController : public QVBaseViewController,
                                                public QVCountTimeTimerDelegate {
  public:
    ~QVVerificationPhoneNumberViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    QVChangePhoneNumberType titleType() const { return titleType_; }
    void setTitleType(QVChangePhoneNumberType type) { titleType_ = type; }
    const std::optional<std::string>& changingphoneNumber() const { return changingphoneNumber_; }
    void setChangingphoneNumber(std::optional<std::string> number) {
        changingphoneNumber_ = std::move(number);
    }
    const std::optional<std::string>& oldPhoneNumber() const { return oldPhoneNumber_; }
    void setOldPhoneNumber(std::optional<std::string> number) {
        oldPhoneNumber_ = std::move(number);
    }

    void handleGetVerifyCodeEvent(QVSender sender);
    // The code request, with the picture code answered for it when the server asked one.
    void requestVerifyCode(std::optional<std::string> imageValidateCode,
                           std::optional<std::string> openId);
    void handleJumpToViewController(QVSender sender);
    void handleTapEvent();
    void checkConfirmButtonStatus();
    void hanldeSendSmsResponseDataSuccessEvent(const nlohmann::json& data);
    void hanldeCheckAuthCodeEvent(const nlohmann::json& data);
    void handleBeginTimerEvent();
    void closeTimer();
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    void textFieldDidChange(QVSender sender);
    void buriedPointEvent(QVSender sender);

    std::shared_ptr<platform::ui::TextField> authCodeTextField() {
        return loaded(authCodeTextField_);
    }
    std::shared_ptr<platform::ui::Button> verifyCodeButton() { return loaded(verifyCodeButton_); }
    std::shared_ptr<platform::ui::Label> authCodeHaveSentLabel() {
        return loaded(authCodeHaveSentLabel_);
    }
    std::shared_ptr<QVCommonButton> confirmButton() { return loaded(confirmButton_); }
    std::shared_ptr<platform::ui::View> errorMessageView() { return loaded(errorMessageView_); }
    std::shared_ptr<platform::ui::Label> errorMessageLabel() { return loaded(errorMessageLabel_); }
    platform::ui::LayoutConstraintPtr viewTopConstraint() { return loaded(viewTopConstraint_); }
    std::int64_t errorCode() const { return errorCode_; }
    // A failed request's code is kept and its message shown.
    void handleRequestFailure(const QVRequestError& error);
    std::shared_ptr<QVCountTimeTimer> timer() const { return timer_; }

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    void showError(const std::string& message);

    QVChangePhoneNumberType titleType_ = 0;
    std::optional<std::string> changingphoneNumber_;
    std::optional<std::string> oldPhoneNumber_;
    std::shared_ptr<platform::ui::TextField> authCodeTextField_;
    std::shared_ptr<platform::ui::Button> verifyCodeButton_;
    std::shared_ptr<platform::ui::Label> authCodeHaveSentLabel_;
    std::shared_ptr<QVCommonButton> confirmButton_;
    std::shared_ptr<platform::ui::View> errorMessageView_;
    std::shared_ptr<platform::ui::Label> errorMessageLabel_;
    platform::ui::LayoutConstraintPtr viewTopConstraint_;
    std::int64_t errorCode_ = 0;
    std::shared_ptr<QVCountTimeTimer> timer_;
};
