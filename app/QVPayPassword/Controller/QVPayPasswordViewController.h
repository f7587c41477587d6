#pragma once
// QVPayPasswordViewController
// The small dialog in which the user types the six-digit payment password before money
// moves. It is neither pushed nor presented: the opener adds it as a child covering its
// own view (showInViewController) and the dialog removes itself when it is done.
//
// When the sixth digit is typed:
//  - check types 1 and 19 hand the upper-case MD5 of the digits to the buy block and send
//    nothing; the dialog stays until its opener closes it or shows an alert on it;
//  - every other check type sends "password/v3/checkPaymentPassword" (153) with the
//    RSA-protected MD5 and the check type; a pay token goes to the check block as
//    (1, std::string) and the dialog removes itself.
// The digits are cleared as soon as their hash is taken, so neither the dialog nor its box
// view keeps the password while the request runs; a failed try is typed again.
// Wrong passwords (-11, -10401) and locked ones (-12, -10402) get an alert titled with the
// server's message: "找回密码" with "重新输入" or "取消". Every outcome ends the waiting
// toast and tells the user something: network errors, other transport failures, server
// refusals and replies of another type each show a toast.
//
// Main thread only. The dialog holds its blocks strongly; the blocks its openers set hold
// the openers weakly. Going away drops its pending request (a late reply finds no one).

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "QVPayPassword/View/QVPayPasswordTextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

// What the dialog's analytics read of a rent-or-mortgage plan screen it covers (that
// feature sits above this one; its setting and detail screens implement this).
class QVPayPasswordPlanScreenInfo {
  public:
    virtual ~QVPayPasswordPlanScreenInfo() = default;
    // 1 rent, 2 mortgage.
    virtual std::int64_t planType() const = 0;
    // 1 adding a plan, else modifying (setting screen only).
    virtual std::int64_t planSettingType() const { return 1; }
};

class QVPayPasswordViewController : public QVBaseViewController, public QVConnectionItemDelegate {
  public:
    // (result type, context): (1, the pay token as std::string) or (2, empty).
    using PayPasswordCheckCallBackBlock =
        std::function<void(QVPayPasswordCheckResultType type, const std::any& contextObject)>;
    // The upper-case MD5 of the six digits (check types 1 and 19).
    using PayPasswordBuyCallBackBlock = std::function<void(const std::string& md5)>;
    // (1 close button, 2 the alert's second button; object always empty).
    using PasswordCloseButtonEventCallBackBlock =
        std::function<void(std::uint64_t value, const std::any& object)>;
    using PasswordForgetBlock = std::function<void()>;

    static constexpr const char* kVerifyTitle = "输入支付密码验证身份";
    static constexpr const char* kDefaultTitle = "请输入支付密码";
    static constexpr const char* kForgetButtonTitle = "找回密码";
    static constexpr const char* kRetryButtonTitle = "重新输入";
    static constexpr const char* kCancelButtonTitle = "取消";
    static constexpr const char* kNoResponseMessage = "您请求的服务暂无响应";

    QVPayPasswordViewController();
    ~QVPayPasswordViewController() override;

    // ---- Set by the opener before showing
    const std::string& actionType() const { return actionType_; }
    void setActionType(std::string v) { actionType_ = std::move(v); }
    const std::string& amountText() const { return amountText_; }
    void setAmountText(std::string v) { amountText_ = std::move(v); }
    const std::string& feeDescription() const { return feeDescription_; }
    void setFeeDescription(std::string v) { feeDescription_ = std::move(v); }
    QVCheckPaymentPwdType checkPaymentPwdType() const { return checkPaymentPwdType_; }
    void setCheckPaymentPwdType(QVCheckPaymentPwdType v) { checkPaymentPwdType_ = v; }
    void setPayPasswordCheckCallBackBlock(PayPasswordCheckCallBackBlock b) {
        payPasswordCheckCallBackBlock_ = std::move(b);
    }
    void setPayPasswordBuyCallBackBlock(PayPasswordBuyCallBackBlock b) {
        payPasswordBuyCallBackBlock_ = std::move(b);
    }
    void setPasswordCloseButtonEventCallBackBlock(PasswordCloseButtonEventCallBackBlock b) {
        passwordCloseButtonEventCallBackBlock_ = std::move(b);
    }
    void setPasswordForgetBlock(PasswordForgetBlock b) { passwordForgetBlock_ = std::move(b); }

    // Adds the dialog as a child of the screen, its view over the screen's whole view,
    // with a clear background.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& screen);

    // ---- Lifecycle
    // A view that lays the panel out again whenever its size changes.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // ---- Operations
    // The wrong (0) or locked (1) alert, titled with the message.
    void showAlertView(QVPayPasswordAlertViewType type, const std::string& message);
    // Removes the view and the dialog from its parent, when it has one.
    void dismissSelfViewController();
    // Checks (or hands back) the six digits now in the box view.
    void payPasswordNetRequest();
    void handleCloseButtonEvent(QVSender sender);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

    // ---- State
    QVPayPasswordAlertViewType payPasswordAlertViewType() const {
        return payPasswordAlertViewType_;
    }
    bool isShowPopPasswordView() const { return isShowPopPasswordView_; }
    // YES when it was NO raises the keyboard.
    void setIsShowPopPasswordView(bool show);

    // ---- Views
    std::shared_ptr<QVPayPasswordTextView> payPasswordTextView() const {
        return payPasswordTextView_;
    }
    std::shared_ptr<platform::ui::View> passwordView() const { return passwordView_; }
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> actionLabel() const { return actionLabel_; }
    std::shared_ptr<platform::ui::Label> amountLabel() const { return amountLabel_; }
    std::shared_ptr<platform::ui::Label> feeLabel() const { return feeLabel_; }
    std::shared_ptr<platform::ui::View> lineView() const { return lineView_; }
    std::shared_ptr<platform::ui::Button> closeButton() const { return closeButton_; }

  private:
    void buildViews();
    void applyCheckTypeLayout();
    // Frames of the panel and its rows for the current size of the view.
    void layoutPanel();
    void handleForgetButtonEvent();
    void handleSecondAlertButtonEvent(QVPayPasswordAlertViewType type);
    void handleCheckReply(const nlohmann::json& dictionary);
    void showToast(const std::string& text, double delay);
    // Analytics of the dialog: shown, close button, "找回密码", second alert button.
    enum class BuriedPointAction { Shown, Close, Forget, Retry };
    void recordBuriedPoint(BuriedPointAction action);

    std::string actionType_;
    std::string amountText_;
    std::string feeDescription_;
    QVCheckPaymentPwdType checkPaymentPwdType_ = 0;
    PayPasswordCheckCallBackBlock payPasswordCheckCallBackBlock_;
    PayPasswordBuyCallBackBlock payPasswordBuyCallBackBlock_;
    PasswordCloseButtonEventCallBackBlock passwordCloseButtonEventCallBackBlock_;
    PasswordForgetBlock passwordForgetBlock_;

    QVPayPasswordAlertViewType payPasswordAlertViewType_ = QVPayPasswordAlertViewTypeWrong;
    bool isShowPopPasswordView_ = false;
    bool isAmountless_ = false;
    platform::ObserverToken backgroundObserver_;

    std::shared_ptr<platform::ui::View> backgroundView_;
    std::shared_ptr<platform::ui::View> passwordView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> actionLabel_;
    std::shared_ptr<platform::ui::Label> amountLabel_;
    std::shared_ptr<platform::ui::Label> feeLabel_;
    std::shared_ptr<platform::ui::View> lineView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<QVPayPasswordTextView> payPasswordTextView_;
};
