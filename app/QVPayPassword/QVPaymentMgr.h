#pragma once
// QVPaymentMgr
// The payment-confirmation manager. A money-moving screen creates its own (plain
// make_shared), keeps it for its lifetime, becomes its delegate and calls an entry:
//  - showPasswordInViewController(screen, item[, bankcardType]): the pre-trade status
//    check, then a user without a usable card goes to the binding page, a user without a
//    payment password is offered to set one (the SMS-code sheet, then the set-password
//    screen), anyone else gets the password pop-up;
//  - handlePasswordInViewController(screen, item): the pop-up at once;
//  - handleSetPasswordMessageVerification(screen, 7): the set-password SMS check;
//  - handleBuyCurrentEvent(screen): buy-now of the current product (buy page, product
//    page, card binding, binding review or the bank cards, by the user's state);
//  - handleShowFirstBuyWithSmsEvent(item, screen): the first-purchase SMS layer.
// A server-checked password reaches the delegate as handlePaymentPasswordStringCompletion
// then handlePasswordSuccess(token, 1); check types 1 and 19 get handlePasswordSuccess
// with the MD5 of the digits and nothing else.
//
// Every status check answers the entry that started it, even when several managers (or
// one manager twice) start checks back to back. A confirmation interrupted by card
// binding, password setting or a reset is not resumed. Screens the manager opens from
// features above it are made by class name (QVAppRoutes::makeScreen); a screen nobody
// registered is answered with a toast instead of silence.
//
// Main thread only. The blocks the manager hands out hold it and the calling screen
// weakly; going away drops its pending requests.

#include <any>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVFindPassword/View/PayActionViewController.h"
#include "QVPayPassword/Model/QVFirstBuyParameterItem.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "platform/ui/ViewController.h"

class QVPayPasswordViewController;
struct QVPayCheckInfo;

// What the manager tells the calling screen. Every call is optional (does nothing unless
// overridden).
class QVPaymentManagerDelegate {
  public:
    virtual ~QVPaymentManagerDelegate() = default;
    // A checked password's pay token, or the MD5 of the digits (check types 1 and 19);
    // passwordType is always 1.
    virtual void handlePasswordSuccess(const std::string& password, std::uint64_t passwordType) {
        (void)password, (void)passwordType;
    }
    // Never sent by the manager.
    virtual void handleTouchIDFailed(std::uint64_t failureType) { (void)failureType; }
    // A checked password's pay token, before handlePasswordSuccess.
    virtual void handlePaymentPasswordStringCompletion(const std::string& payToken) {
        (void)payToken;
    }
    // The pop-up's close button, for check type 29 only.
    virtual void handlePaymentPasswordCloseEvent() {}
    // A verified first-purchase SMS code.
    virtual void handleFirstBuyWithSmsVerifyCompletion(const std::string& payToken,
                                                       const std::string& buyToken) {
        (void)payToken, (void)buyToken;
    }
    // Never sent by the manager.
    virtual void handlePaymentPasswordPayCheckInfo(const std::shared_ptr<QVPayCheckInfo>& info) {
        (void)info;
    }
    // The user chose "找回密码", before the reset screen opens.
    virtual void handlePaymentPasswordBuriedPoint() {}
    // Never sent by the manager.
    virtual void handlePaymentPasswordCancleButtonEvent() {}
    // The reply data of a purchase the first-purchase SMS layer submitted itself.
    virtual void firstBuyCompletion(const nlohmann::json& data) { (void)data; }
    // An error of the first-purchase SMS layer, or the layer could not be shown.
    virtual void errorCompletion(const QVRequestError& error) { (void)error; }
};

// What buy-now reads of the current product's page (a feature above this one, which
// implements it): the value its buy page hands on to the trade result.
class QVTradeResultSucceedTypeSource {
  public:
    virtual ~QVTradeResultSucceedTypeSource() = default;
    virtual std::int64_t tradeResultSucceedType() const = 0;
};

// Screens the manager opens by class name (QVAppRoutes::makeScreen), with their parameters.
inline constexpr const char KQVBindCardViewControllerName[] =
    "QVBindCardViewController";  // QVBindBankcardType
inline constexpr const char KQVBuyViewControllerName[] =
    "QVBuyViewController";  // std::int64_t tradeResultSucceedType
inline constexpr const char KQVCurrentBabyViewControllerName[] = "QVCurrentBabyViewController";
inline constexpr const char KQVBindCardStatusViewControllerName[] =
    "QVBindCardStatusViewController";  // QVBankCardCheckingType
inline constexpr const char KQVMyBankCardsViewControllerName[] = "QVMyBankCardsViewController";
inline constexpr const char KQVSevenDaysPlanPurchaseInfoViewControllerName[] =
    "QVSevenDaysPlanPurchaseInfoViewController";

class QVPaymentMgr : public std::enable_shared_from_this<QVPaymentMgr>,
                     public PayActionViewControllerDelegate,
                     public QVConnectionItemDelegate {
  public:
    using Screen = std::shared_ptr<platform::ui::ViewController>;
    using Item = std::shared_ptr<QVPaymentPasswordItem>;

    static constexpr const char* kSetPasswordAlertTitle = "提示";
    static constexpr const char* kSetPasswordAlertMessage = "为保障您的交易安全，请先设置支付密码";
    static constexpr const char* kSetPasswordButtonTitle = "设置支付密码";
    static constexpr const char* kCancelButtonTitle = "取消";
    static constexpr const char* kSetPasswordSmsTitle = "设置支付密码需要短信确认";
    static constexpr const char* kNoResponseMessage = "您请求的服务暂无响应";
    // The SMS code type of a first payment password.
    static constexpr std::uint64_t kSetPasswordSmsRequestType = 7;

    QVPaymentMgr();
    ~QVPaymentMgr() override;

    std::shared_ptr<QVPaymentManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVPaymentManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // The pop-up last shown by handlePasswordInViewController (or stored by a flow that
    // opened its own); kept after it closes until the next one replaces it.
    std::shared_ptr<QVPayPasswordViewController> payPasswordViewController() const {
        return payPasswordViewController_;
    }
    void setPayPasswordViewController(std::shared_ptr<QVPayPasswordViewController> v) {
        payPasswordViewController_ = std::move(v);
    }
    // The SMS-code sheet of the set-password check while it shows.
    std::shared_ptr<PayActionViewController> payActionViewController() const {
        return payActionViewController_;
    }
    std::shared_ptr<platform::ui::ViewController> viewController() const {
        return viewController_.lock();
    }
    std::uint64_t smsRequestType() const { return smsRequestType_; }

    // ---- Entries
    void showPasswordInViewController(const Screen& viewController, const Item& passwordItem);
    void showPasswordInViewController(const Screen& viewController, const Item& passwordItem,
                                      QVBindBankcardType bankcardType);
    void handlePasswordInViewController(const Screen& viewController, const Item& passwordItem);
    void handleSetPasswordMessageVerification(const Screen& viewController,
                                              std::uint64_t smsRequestType);
    void handleBuyCurrentEvent(const Screen& viewController);
    void handleShowFirstBuyWithSmsEvent(const std::shared_ptr<QVFirstBuyParameterItem>& item,
                                        const Screen& viewController);

    // ---- Steps (the blocks call them by name)
    void handlePasswordStatusEvent(const Screen& viewController, const Item& passwordItem,
                                   std::uint64_t passwordStatus);
    void handlePaymentActionEvent(const Screen& viewController, const Item& passwordItem,
                                  std::uint64_t passwordStatus);
    void handlePaymentPasswordCheckCallBackEvent(
        const Screen& viewController, QVPayPasswordCheckResultType payPasswordCheckResultType,
        const std::any& contextObject, const std::shared_ptr<QVPayCheckInfo>& payCheckInfo);
    void handleForgetPassword(const Screen& viewController);
    void handleBuyDemandStatusEvent(std::int64_t status, std::int64_t tradeResultSucceedType);
    void handleBankCardStatusEvent(std::uint64_t status, const std::any& object = {});
    void pushToBindCardViewControllerWithBankcardType(QVBindBankcardType bankcardType);
    void pushToBindCardStatusViewControllerWithBankCardCheckingType(
        QVBankCardCheckingType bankCardCheckingType);
    void pushToMyBankCardViewController();
    void showSetPasswordViewController();

    // ---- The set-password SMS check
    // The code the user confirmed in the SMS sheet.
    void verificationCode(const std::string& code) override;
    // The sheet was cancelled.
    void cancel() override;
    void checkPayPasswordAuthCodeNetRequest(const std::string& code);
    void handleCheckPayPasswordAuthCode(const nlohmann::json& dictionary);
    void handleHidePayActionViewEvent();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

  private:
    struct StatusCheck;
    void startStatusCheck(const Screen& viewController, const Item& passwordItem,
                          std::optional<QVBindBankcardType> bankcardType);
    // Pushes a screen made by name on the main frame's stack; a screen nobody registered
    // is answered with a toast.
    void pushOnMainStack(const std::string& className, const std::any& params = {});

    std::weak_ptr<QVPaymentManagerDelegate> delegate_;
    std::shared_ptr<QVPayPasswordViewController> payPasswordViewController_;
    std::shared_ptr<PayActionViewController> payActionViewController_;
    std::weak_ptr<platform::ui::ViewController> viewController_;
    std::uint64_t smsRequestType_ = kSetPasswordSmsRequestType;
    // The code last sent for the set-password check (a reload after a network error sends
    // it again); cleared once the check has an answer.
    std::string pendingAuthCode_;
};
