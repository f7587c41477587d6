#pragma once
// QVPaymentMessageValidationViewController
// The pop-up that confirms a bank quick payment by SMS code. It lies over the paying page,
// asks for a code for the phone of the bound card, counts down until a resend is allowed
// and either submits the payment itself or hands the code back:
//  - type 0, purchase of the current product: code 229, submit 230 (older protocol); the
//    success, failure and toast blocks tell the outcome;
//  - type 1, add-rate pre-recharge: code 442; the code goes to the input block and the
//    caller submits and removes the screen;
//  - type 2, seven-days quick payment: "v1/recharge/quick/send", then
//    "v1/plan/sevenDay/quick/submit"; smsCodeSenvenDayCompletion tells the outcome.
//
// Guarantees:
//  - Main thread only; the countdown ticks on the main run loop and measures elapsed time
//    from its start, so late ticks do not stretch it.
//  - A code is asked for when shown with a phone number and no countdown running.
//  - The caller always hears back once the screen closes: a cancel reaches the toast block
//    (type 0), the input block with an empty code (type 1) or smsCodeSenvenDayCompletion
//    with QVSevenDaySmsPayResultCancelled (type 2); a type 2 reply whose trade status is
//    neither 1 nor 4 reaches it with QVSevenDaySmsPayResultOther.
//  - A type 0 submit that ends without a reply the server gave (a dropped connection, a
//    time-out, a failing server, unreadable bytes) may have moved the money: the screen
//    closes and the outcome-unknown block runs, when one is set.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVSmsCodeBox.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

class QVBaseRequest;

enum QVPaymentMessageValidationType : std::int64_t {
    QVPaymentMessageValidationTypeBuy = 0,
    QVPaymentMessageValidationTypeAddRate = 1,
    QVPaymentMessageValidationTypeSevenDays = 2,
};

// The first argument of smsCodeSenvenDayCompletion.
enum QVSevenDaySmsPayResult : std::int64_t {
    QVSevenDaySmsPayResultSuccess = 0,  // the reply's failed-info record
    QVSevenDaySmsPayResultFailed = 1,   // the reply's failedDesc
    QVSevenDaySmsPayResult30302 = 2,    // the error's message, from here on
    QVSevenDaySmsPayResult30303 = 3,
    QVSevenDaySmsPayResultRetryEarly = 4,  // -10303, 0.1 s after the reply
    QVSevenDaySmsPayResultRetryLate = 5,   // -10303, 1.5 s after the reply
    QVSevenDaySmsPayResultOtherError = 6,
    QVSevenDaySmsPayResult6003 = 7,
    QVSevenDaySmsPayResult30108 = 8,
    QVSevenDaySmsPayResultOther = 9,       // trade status neither 1 nor 4
    QVSevenDaySmsPayResultCancelled = 10,  // the user cancelled
};

class QVPaymentMessageValidationViewController : public QVBaseViewController,
                                                 public platform::ui::TextFieldDelegate,
                                                 public QVCountTimeTimerDelegate,
                                                 public QVConnectionItemDelegate {
  public:
    using SuccessCompletion = std::function<void(
        QVAddRateHandleResultItemList rows, std::shared_ptr<QVBuyActivityItem> activity,
        std::shared_ptr<QVBuySubmitBuyResultShareInfo> shareInfo,
        std::shared_ptr<QVBuySubmitBuyResultItem> resultItem,
        std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo)>;
    using TextCompletion = std::function<void(const std::string& text)>;
    using InputSmsCodeCompletion = std::function<void(
        const std::string& code, const std::string& orderNo, const std::string& phoneNumber)>;
    using SevenDayCompletion =
        std::function<void(QVSevenDaySmsPayResult result, const std::any& object)>;
    using OutcomeUnknownCompletion = std::function<void()>;

    static constexpr const char* kSecondsFormat = "%ld秒";
    static constexpr const char* kResendTitle = "重新发送";
    static constexpr const char* kSendTitle = "获取验证码";
    static constexpr const char* kSentToFormat = "验证码已发送至%@";
    // What the box says of the code (QVSmsCodeWords).
    static constexpr const char* kWillSendTo = QVSmsCodeWords::kWillSendTo;
    static constexpr const char* kNotSent = QVSmsCodeWords::kNotSent;
    static constexpr const char* kMaybeSent = QVSmsCodeWords::kMaybeSent;
    static constexpr const char* kTooSoonMessage = QVSmsCodeWords::kTooSoonMessage;
    static constexpr long kServerResendGapSeconds = QVSmsCodeWords::kServerResendGapSeconds;
    static constexpr const char* kSevenDaysTitle = "本次加入需要短信确认";
    static constexpr const char* kEmptyCodeWarning = "请输入验证码";
    static constexpr const char* kNoResponseMessage = "您请求的服务暂无响应";
    static constexpr const char* kCancelMessage = "已取消短信确认";
    static constexpr std::size_t kCodeMaxLength = 6;

    ~QVPaymentMessageValidationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- Inputs
    QVPaymentMessageValidationType paymentMessageValidationType() const { return type_; }
    void setPaymentMessageValidationType(QVPaymentMessageValidationType type);
    std::shared_ptr<QVPayCheckInfo> payCheckInfo() const { return payCheckInfo_; }
    void setPayCheckInfo(std::shared_ptr<QVPayCheckInfo> info);
    double rechargeAmount() const { return rechargeAmount_; }
    void setRechargeAmount(double amount) { rechargeAmount_ = amount; }
    const std::string& experienceGoldId() const { return experienceGoldId_; }
    void setExperienceGoldId(std::string id) { experienceGoldId_ = std::move(id); }
    const SuccessCompletion& paymentMessageValidationViewControllerSuccessCompletion() const {
        return successCompletion_;
    }
    const TextCompletion& paymentMessageValidationViewControllerFailureCompletion() const {
        return failureCompletion_;
    }
    const TextCompletion& paymentMessageValidationViewControllerToastCompletion() const {
        return toastCompletion_;
    }
    const InputSmsCodeCompletion& paymentMessageValidationViewControllerInputSmsCodeCompletion()
        const {
        return inputSmsCodeCompletion_;
    }
    void setPaymentMessageValidationViewControllerSuccessCompletion(SuccessCompletion block) {
        successCompletion_ = std::move(block);
    }
    void setPaymentMessageValidationViewControllerFailureCompletion(TextCompletion block) {
        failureCompletion_ = std::move(block);
    }
    void setPaymentMessageValidationViewControllerToastCompletion(TextCompletion block) {
        toastCompletion_ = std::move(block);
    }
    void setPaymentMessageValidationViewControllerInputSmsCodeCompletion(
        InputSmsCodeCompletion block) {
        inputSmsCodeCompletion_ = std::move(block);
    }
    void setSmsCodeSenvenDayCompletion(SevenDayCompletion block) {
        sevenDayCompletion_ = std::move(block);
    }
    void setOutcomeUnknownCompletion(OutcomeUnknownCompletion block) {
        outcomeUnknownCompletion_ = std::move(block);
    }

    // ---- Operations
    void handleLoadPaySmsNetRequest();
    void handleSubmitSmsBuyNetRequest();
    void handleQuickBankCardValidationRequest();
    void handleWarningLabelContentEvent(const std::string& text);
    void handleDismissSelfViewControllerEvent();
    void handleStartCountTimeTimerEvent();
    void handleGetVerifyCodeButtonClickEvent(QVSender sender);
    void handleCertainButtonClickEvent(QVSender sender);
    void handleCancelButtonClickEvent(QVSender sender);
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    // Editing raises the box (by a fifth of the view's height on the smallest phone, an
    // eighth elsewhere) and puts it back when it ends, so its buttons stay above the keyboard.
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    void textFieldDidEndEditing(platform::ui::TextField& textField) override;
    // The rounded box; it rises while the code edits (QVSmsCodeBox).
    std::shared_ptr<platform::ui::View> contentView() const { return contentView_; }
    // The older-protocol replies, by connection type 229, 442 and 230.
    void handleLoadPaySmsSuccessEvent(const nlohmann::json& reply);
    void handlePreRechargeSmsSuccessEvent(const nlohmann::json& reply);
    void handleSubmitSmsBuySuccessEvent(const nlohmann::json& reply);

    // ---- State
    const std::string& orderNoString() const { return orderNoString_; }
    std::int64_t quickCode() const { return quickCode_; }
    long vCodeNumber() const { return vCodeNumber_; }
    bool isCountingDown() const { return countTimeTimer_ != nullptr; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return descriptionLabel_; }
    std::shared_ptr<platform::ui::TextField> verifyCodeTextField() const {
        return verifyCodeTextField_;
    }
    std::shared_ptr<platform::ui::Button> verifyCodeButton() const { return verifyCodeButton_; }
    std::shared_ptr<platform::ui::Label> warningLabel() const { return warningLabel_; }
    std::shared_ptr<platform::ui::ImageView> warningIndexImageView() const {
        return warningIndexImageView_;
    }

  private:
    std::string decodedPhoneNumber() const;
    void handleCodeReplySuccess(const std::string& orderNo, std::int64_t quickCode);
    void handleCodeRequestError(long code, const std::string& message);
    // The code request ended without a code: the message, and the button back to sending
    // (once the server's resend gap is over, where a code may just have gone).
    void handleCodeRequestFailed(const std::string& message);
    // The request ended without an answer: a code may be on its way, and the server holds a
    // resend for its gap, so the button counts that down first.
    void handleCodeRequestUnanswered(const std::string& message);
    void handleStartCountdown(long seconds);
    void closeAndReport(std::function<void()> report);

    QVPaymentMessageValidationType type_ = QVPaymentMessageValidationTypeBuy;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo_;
    double rechargeAmount_ = 0;
    std::string experienceGoldId_;
    SuccessCompletion successCompletion_;
    TextCompletion failureCompletion_;
    TextCompletion toastCompletion_;
    InputSmsCodeCompletion inputSmsCodeCompletion_;
    SevenDayCompletion sevenDayCompletion_;
    OutcomeUnknownCompletion outcomeUnknownCompletion_;
    std::string orderNoString_;
    std::int64_t quickCode_ = 0;
    long vCodeNumber_ = 0;
    long countdownTotal_ = 0;
    std::shared_ptr<QVCountTimeTimer> countTimeTimer_;
    std::shared_ptr<QVBaseRequest> request_;
    std::shared_ptr<platform::ui::View> contentView_;
    std::unique_ptr<QVSmsCodeBox> codeBox_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> descriptionLabel_;
    std::shared_ptr<platform::ui::TextField> verifyCodeTextField_;
    std::shared_ptr<platform::ui::Button> verifyCodeButton_;
    std::shared_ptr<platform::ui::Button> certainButton_;
    std::shared_ptr<platform::ui::Button> cancelButton_;
    std::shared_ptr<platform::ui::Label> warningLabel_;
    std::shared_ptr<platform::ui::ImageView> warningIndexImageView_;
};
