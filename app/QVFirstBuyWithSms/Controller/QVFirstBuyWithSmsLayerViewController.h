#pragma once
// QVFirstBuyWithSmsLayerViewController
// The layer that confirms a first purchase by SMS code. It lies over the paying page,
// asks "v1/recharge/sms/send" for a code for the payment's business type, allows a resend
// after 60 s, and on confirm either submits the purchase itself (business types 1 and 5:
// "v1/recharge/sms/submit", "v1/plan/sevenDay/sms/submit") or verifies the code and hands
// back a pay token ("v2/recharge/sms/verify", types 2, 3 and 4).
//
// Guarantees:
//  - Main thread only; request completions hold the layer weakly.
//  - A code is asked for when the layer is shown and again whenever it is shown after the
//    countdown ended; showing it again while a countdown runs asks nothing (the running
//    countdown guards the resend).
//  - The countdown counts whole 1 s ticks of the main run loop from 60.
//  - The caller always hears the end of a confirmation: a verified code (completionBlock),
//    a submitted purchase (firstBuyCompletionBlock), an error of the confirm that closes
//    the layer (errorCompletionBlock, any business type), and a cancel, which reaches
//    errorCompletionBlock with KQVFirstBuyWithSmsCancelCode. Errors the layer shows itself
//    and keeps the layer up for (a wrong code -20105) report nothing yet.
//  - Error -10303 closes the layer 2 s later; closing twice does nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSmsCodeBox.h"
#include "QVPayPassword/Model/QVFirstBuyParameterItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

class QVBaseRequest;

class QVFirstBuyWithSmsLayerViewController : public QVBaseViewController,
                                             public QVFirstBuyWithSmsLayer,
                                             public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kSentToFormat = "验证码已发送至%@";
    static constexpr const char* kResendTitle = "重新发送";
    static constexpr const char* kEmptyCodeTip = "请输入验证码";
    static constexpr const char* kCancelMessage = "已取消短信确认";
    static constexpr long kCountDownSeconds = 60;
    static constexpr std::size_t kCodeMaxLength = 6;
    static constexpr double kCloseAfterErrorDelay = 2;

    ~QVFirstBuyWithSmsLayerViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- QVFirstBuyWithSmsLayer
    void setBuyFirstParameterItem(std::shared_ptr<QVFirstBuyParameterItem> item) override;
    void setTitleText(const std::string& title) override;
    void setCompletionBlock(CompletionBlock block) override { completionBlock_ = std::move(block); }
    void setFirstBuyCompletionBlock(FirstBuyCompletionBlock block) override {
        firstBuyCompletionBlock_ = std::move(block);
    }
    void setErrorCompletionBlock(ErrorCompletionBlock block) override {
        errorCompletionBlock_ = std::move(block);
    }
    void showInViewController(
        const std::shared_ptr<platform::ui::ViewController>& viewController) override;

    std::shared_ptr<QVFirstBuyParameterItem> buyFirstParameterItem() const { return item_; }

    // ---- Operations
    void handleRequestSmsEvent();
    void handleVerifySmsEvent();
    // The confirm of business type 1, 5 and the verify-only types.
    void handleFirstBuyBusinessTypeBuy();
    void handleFirstBuyBusinessTypeSevenDays();
    void handleFirstBuyBusinessTypeDefault();
    void handleConfirmEvent(QVSender sender);
    void handleCancelEvent(QVSender sender);
    void handleRepeatSentEvent(QVSender sender);
    void handleHiddenTipsViewEvent();
    // The resend countdown: the code's 60 s, or the server's gap where a code may have gone.
    void handleStartCountdownEvent(long seconds = kCountDownSeconds);
    void handleTimerEvent();
    void timerInvalidate();
    // Editing raises the box so its buttons stay above the keyboard (QVSmsCodeBox).
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    void textFieldDidEndEditing(platform::ui::TextField& textField) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;

    // ---- State
    long countDownNum() const { return countDownNum_; }
    bool isCountingDown() const { return timer_ != nullptr; }
    bool isBeyondLimitTime() const { return isBeyondLimitTime_; }
    bool isClosed() const { return closed_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> phoneNumDescLabel() const { return phoneNumDescLabel_; }
    std::shared_ptr<platform::ui::View> tipsView() const { return tipsView_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }
    std::shared_ptr<platform::ui::Button> sendButton() const { return sendButton_; }
    std::shared_ptr<platform::ui::Button> confirmButton() const { return confirmButton_; }
    std::shared_ptr<platform::ui::Button> cancelButton() const { return cancelButton_; }
    std::shared_ptr<platform::ui::TextField> inputTextField() const { return inputTextField_; }

  private:
    // The phone the code goes to, as the paying page gave it ("" when none).
    std::string decodedPhone() const;
    QVRequestCompletionBlock confirmCompletion();
    void handleResponse(bool failed, const std::optional<nlohmann::json>& data,
                        const std::optional<QVRequestError>& error);
    void handleErrorrResponse(const QVRequestError& error);
    void showTips(const std::string& text);
    void closeLayer();
    void reportError(const QVRequestError& error);

    std::shared_ptr<QVFirstBuyParameterItem> item_;
    CompletionBlock completionBlock_;
    FirstBuyCompletionBlock firstBuyCompletionBlock_;
    ErrorCompletionBlock errorCompletionBlock_;
    std::optional<std::string> pendingTitle_;
    std::shared_ptr<platform::Timer> timer_;
    long countDownNum_ = kCountDownSeconds;
    long countDownTotal_ = kCountDownSeconds;
    double countDownStartedAt_ = 0;  // the run loop clock's time the countdown began
    bool isBeyondLimitTime_ = false;
    bool closed_ = false;
    bool reported_ = false;
    platform::RunLoop::TaskId delayedCloseTask_ = 0;
    std::shared_ptr<QVBaseRequest> smsRequest_;
    std::shared_ptr<QVBaseRequest> confirmRequest_;
    std::shared_ptr<platform::ui::View> containView_;
    std::unique_ptr<QVSmsCodeBox> codeBox_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> phoneNumDescLabel_;
    std::shared_ptr<platform::ui::View> tipsView_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    std::shared_ptr<platform::ui::Button> confirmButton_;
    std::shared_ptr<platform::ui::TextField> inputTextField_;
    std::shared_ptr<platform::ui::Button> sendButton_;
};
