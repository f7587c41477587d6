/*
 * Declares a form screen that also acts as the delegate of its own countdown timer. The caller
 * hands in the two phone numbers through setters that store them and do nothing else. The widget
 * accessors go through loaded(), which asks for the view first, so they can be called on a screen
 * that has not been shown yet. The accessors for openId, the timer, the sent flag, the error code
 * and the first responder read their fields as they stand and load nothing.
 */
#pragma once
// QVVerificationOldPhoneNumberWithPictureCodeViewController
// Without login, proves that the user still receives SMS on the registered number: a
// graphic captcha, an SMS code to the old number and its verification. A verified code
// fills the change's context record and the ID-photo screen takes this screen's place.
//
// Main thread only. Requests and the captcha block hold the screen weakly; the resend
// countdown belongs to the screen.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"

class QVVerificationOldPhoneNumberWithPictureCodeViewController : public QVBaseViewController,
                                                                  public QVCountTimeTimerDelegate {
  public:
    static constexpr const char* kTitle = "验证原手机号";

    ~QVVerificationOldPhoneNumberWithPictureCodeViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::optional<std::string>& oldPhoneNumber() const { return oldPhoneNumber_; }
    // The optional keeps "no number given" apart from an empty string. Setting it refreshes no
    // widget, even when the view is already loaded.
    void setOldPhoneNumber(std::optional<std::string> number) {
        oldPhoneNumber_ = std::move(number);
    }
    const std::optional<std::string>& changingPhoneNumber() const { return changingPhoneNumber_; }
    void setChangingPhoneNumber(std::optional<std::string> number) {
        changingPhoneNumber_ = std::move(number);
    }

    void handleSendAuthCodeEvent(QVSender sender);
    void handleRefreshPicCodeEvent(QVSender sender);
    void handleJumpToSubmitInfoViewController(QVSender sender);
    void handleTapEvent();
    void checkAuthCodeButtonStatus();
    void checkConfirmButtonStatus();
    void hanldeSendSmsResponseDataSuccessEvent(const nlohmann::json& data);
    void handleCheckAuthCodeResponse(const nlohmann::json& data);
    void loadPictureAuthCodeRequest();
    void handleBeginTimerEvent();
    void closeTimer();
    // Overrides the timer delegate's callback, so its signature has to stay in step with
    // QVCountTimeTimerDelegate.
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    void textFieldDidChange(platform::ui::TextField& textField);
    void buriedPointEvent(platform::ui::TextField& textField);

    std::shared_ptr<platform::ui::TextField> picVerificationTextField() {
        return loaded(picVerificationTextField_);
    }
    std::shared_ptr<platform::ui::TextField> authCodeTextField() {
        return loaded(authCodeTextField_);
    }
    std::shared_ptr<platform::ui::Button> verficationBtn() { return loaded(verficationBtn_); }
    std::shared_ptr<platform::ui::Button> authCodeBtn() { return loaded(authCodeBtn_); }
    std::shared_ptr<QVCommonButton> confirmButton() { return loaded(confirmButton_); }
    std::shared_ptr<platform::ui::View> errorMessageView() { return loaded(errorMessageView_); }
    std::shared_ptr<platform::ui::Label> errorMessageLabel() { return loaded(errorMessageLabel_); }
    platform::ui::LayoutConstraintPtr viewTopConstraint() { return loaded(viewTopConstraint_); }
    // Returned by reference to the field: a caller that keeps the value past the next change must
    // copy it.
    const std::optional<std::string>& openId() const { return openId_; }
    std::shared_ptr<QVCountTimeTimer> timer() const { return timer_; }
    bool isHaveSendAuthCode() const { return isHaveSendAuthCode_; }
    std::int64_t errorCode() const { return errorCode_; }
    // A failed request's code is kept and its message shown.
    void handleRequestFailure(const QVRequestError& error);
    // Gives null once the responder has been destroyed or when none was recorded, so callers must
    // test the result.
    std::shared_ptr<platform::ui::Responder> firstResponderView() const {
        return firstResponderView_.lock();
    }

  private:
    // The argument is bound by reference to the member itself, before view() runs. If view() then
    // builds the widgets and assigns the member, the returned reference already shows the new
    // pointer. Taking the outlet by value would hand back the null that was there before loading.
    template <class T>
    const T& loaded(const T& outlet) {
        view();
        return outlet;
    }
    void showError(const std::string& message);

    std::optional<std::string> oldPhoneNumber_;
    std::optional<std::string> changingPhoneNumber_;
    std::shared_ptr<platform::ui::TextField> picVerificationTextField_;
    std::shared_ptr<platform::ui::TextField> authCodeTextField_;
    std::shared_ptr<platform::ui::Button> verficationBtn_;
    std::shared_ptr<platform::ui::Button> authCodeBtn_;
    std::shared_ptr<QVCommonButton> confirmButton_;
    std::shared_ptr<platform::ui::View> errorMessageView_;
    std::shared_ptr<platform::ui::Label> errorMessageLabel_;
    platform::ui::LayoutConstraintPtr viewTopConstraint_;
    std::optional<std::string> openId_;
    std::shared_ptr<QVCountTimeTimer> timer_;
    bool isHaveSendAuthCode_ = false;
    // Zero means that no failure has been recorded yet.
    std::int64_t errorCode_ = 0;
    // Held weakly, so remembering the responder does not keep it alive after its view is gone.
    std::weak_ptr<platform::ui::Responder> firstResponderView_;
};
