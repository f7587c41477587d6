#include "QVPayPassword/QVPaymentMgr.h"

#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "platform/ui/NavigationController.h"

QVPaymentMgr::QVPaymentMgr() = default;
QVPaymentMgr::~QVPaymentMgr() = default;

void QVPaymentMgr::showPasswordInViewController(const Screen&, const Item&) {}
void QVPaymentMgr::showPasswordInViewController(const Screen&, const Item&, QVBindBankcardType) {}
void QVPaymentMgr::handlePasswordInViewController(const Screen&, const Item&) {}

void QVPaymentMgr::handleSetPasswordMessageVerification(const Screen& viewController,
                                                        std::uint64_t smsRequestType) {
    smsRequestType_ = smsRequestType;
    if (!viewController) return;
    viewController_ = viewController;
    auto nav = viewController->navigationController();
    if (!nav) return;
    auto next = platform::ui::ViewController::make<QVSetPayPasswordController>();
    next->setSetPayPasswordFromType(QVSetPayPasswordFromTypeFirst);
    nav->pushViewController(next, true);
}

void QVPaymentMgr::handleBuyCurrentEvent(const Screen&) {}
void QVPaymentMgr::handleShowFirstBuyWithSmsEvent(const std::shared_ptr<QVFirstBuyParameterItem>&,
                                                  const Screen&) {}
void QVPaymentMgr::handlePasswordStatusEvent(const Screen&, const Item&, std::uint64_t) {}
void QVPaymentMgr::handlePaymentActionEvent(const Screen&, const Item&, std::uint64_t) {}
void QVPaymentMgr::handlePaymentPasswordCheckCallBackEvent(const Screen&,
                                                           QVPayPasswordCheckResultType,
                                                           const std::any&,
                                                           const std::shared_ptr<QVPayCheckInfo>&) {
}
void QVPaymentMgr::handleForgetPassword(const Screen&) {}
void QVPaymentMgr::handleBuyDemandStatusEvent(std::int64_t, std::int64_t) {}
void QVPaymentMgr::handleBankCardStatusEvent(std::uint64_t, const std::any&) {}
void QVPaymentMgr::pushToBindCardViewControllerWithBankcardType(QVBindBankcardType) {}
void QVPaymentMgr::pushToBindCardStatusViewControllerWithBankCardCheckingType(
    QVBankCardCheckingType) {}
void QVPaymentMgr::pushToMyBankCardViewController() {}
void QVPaymentMgr::showSetPasswordViewController() {}
void QVPaymentMgr::verificationCode(const std::string&) {}
void QVPaymentMgr::cancel() {}
void QVPaymentMgr::checkPayPasswordAuthCodeNetRequest(const std::string&) {}
void QVPaymentMgr::handleCheckPayPasswordAuthCode(const nlohmann::json&) {}
void QVPaymentMgr::handleHidePayActionViewEvent() {}
void QVPaymentMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>&,
                                    const std::optional<QVNetworkError>&) {}
void QVPaymentMgr::startStatusCheck(const Screen&, const Item&, std::optional<QVBindBankcardType>) {
}
void QVPaymentMgr::pushOnMainStack(const std::string&, const std::any&) {}
