#pragma once
// QVChangePhoneNumberWithUnloginViewController
// The first screen of a phone-number change for a user who cannot log in because the
// registered number is out of use: old and new number, a graphic captcha, an SMS code to
// the new number and the change agreement. A verified code opens the security
// verification without login. Login step one pushes it (nothing set on it).
//
// Main thread only. Requests and the captcha block hold the screen weakly; a reply after
// the screen is gone is dropped. The resend countdown belongs to the screen.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class QVChangePhoneNumberWithUnloginViewController : public QVBaseViewController,
                                                     public platform::ui::TextFieldDelegate,
                                                     public QVCountTimeTimerDelegate {
  public:
    static constexpr const char* kTitle = "更换手机号";
    static constexpr int kCountdownSeconds = 30;

    ~QVChangePhoneNumberWithUnloginViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- Actions
    void handleSendAuthCodeEvent(QVSender sender);
    void handleRefreshPicCodeEvent(QVSender sender);
    void handleCheckBoxClickAction(QVSender sender);
    void handleJumpToChangeAgreementEvent(QVSender sender);
    void handleJumpToVerificationNewPhoneNumberEvent(QVSender sender);
    void handleTapEvent();

    // ---- Rules, run after every change
    void checkAuthCodeButtonStatus();
    void checkNextButtonStatus();

    // ---- Replies (each takes the reply's data dictionary)
    void handleCheckInputPhoneNumberResponse(const nlohmann::json& data);
    void hanldeSendSmsResponseDataSuccessEvent(const nlohmann::json& data);
    void handleCheckAuthCodeResponse(const nlohmann::json& data);

    // ---- Captcha and countdown
    void loadPictureAuthCodeRequest();
    void handleBeginTimerEvent();
    void closeTimer();
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;

    // ---- Text-field delegate and editing events
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    void textFieldDidChange(platform::ui::TextField& textField);
    void buriedPointEvent(platform::ui::TextField& textField);

    // ---- Outlets and state
    std::shared_ptr<QVTextField> oldPhoneNumberTextField() {
        return loaded(oldPhoneNumberTextField_);
    }
    std::shared_ptr<QVTextField> changedPhoneNumberTextField() {
        return loaded(changedPhoneNumberTextField_);
    }
    std::shared_ptr<platform::ui::TextField> picVerificationTextField() {
        return loaded(picVerificationTextField_);
    }
    std::shared_ptr<platform::ui::TextField> authCodeTextField() {
        return loaded(authCodeTextField_);
    }
    std::shared_ptr<platform::ui::Button> verficationBtn() { return loaded(verficationBtn_); }
    std::shared_ptr<platform::ui::Button> authCodeBtn() { return loaded(authCodeBtn_); }
    std::shared_ptr<platform::ui::Button> checkBoxButton() { return loaded(checkBoxButton_); }
    std::shared_ptr<platform::ui::Button> changeAgreementButton() {
        return loaded(changeAgreementButton_);
    }
    std::shared_ptr<QVCommonButton> nextStepButton() { return loaded(nextStepButton_); }
    std::shared_ptr<platform::ui::View> errorView() { return loaded(errorView_); }
    std::shared_ptr<platform::ui::Label> errorLabel() { return loaded(errorLabel_); }
    platform::ui::LayoutConstraintPtr viewTopConstraint() { return loaded(viewTopConstraint_); }
    std::shared_ptr<platform::ui::Responder> firstResponderView() const {
        return firstResponderView_.lock();
    }
    const std::optional<std::string>& openId() const { return openId_; }
    std::shared_ptr<QVCountTimeTimer> timer() const { return timer_; }
    bool isHaveSendAuthCode() const { return isHaveSendAuthCode_; }
    std::int64_t errorCode() const { return errorCode_; }
    // A failed request's code is kept and its message shown.
    void handleRequestFailure(const QVRequestError& error);

  private:
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    void showError(const std::string& message);
    void hideError();
    void setCaptchaLocked(bool locked);
    std::string oldNumber() const;
    std::string newNumber() const;
    void sendSmsRequest();

    std::shared_ptr<QVTextField> oldPhoneNumberTextField_;
    std::shared_ptr<QVTextField> changedPhoneNumberTextField_;
    std::shared_ptr<platform::ui::TextField> picVerificationTextField_;
    std::shared_ptr<platform::ui::TextField> authCodeTextField_;
    std::shared_ptr<platform::ui::Button> verficationBtn_;
    std::shared_ptr<platform::ui::Button> authCodeBtn_;
    std::shared_ptr<platform::ui::Button> checkBoxButton_;
    std::shared_ptr<platform::ui::Button> changeAgreementButton_;
    std::shared_ptr<QVCommonButton> nextStepButton_;
    std::shared_ptr<platform::ui::View> errorView_;
    std::shared_ptr<platform::ui::Label> errorLabel_;
    platform::ui::LayoutConstraintPtr viewTopConstraint_;
    std::weak_ptr<platform::ui::Responder> firstResponderView_;
    std::optional<std::string> openId_;
    std::shared_ptr<QVCountTimeTimer> timer_;
    bool isHaveSendAuthCode_ = false;
    std::int64_t errorCode_ = 0;
};
