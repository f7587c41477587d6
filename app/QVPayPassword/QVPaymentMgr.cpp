#include "QVPayPassword/QVPaymentMgr.h"

#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "platform/ui/NavigationController.h"

void QVPaymentMgr::handleSetPasswordMessageVerification(
    const std::shared_ptr<platform::ui::ViewController>& viewController,
    std::uint64_t smsRequestType) {
    (void)smsRequestType;
    if (!viewController) return;
    auto nav = viewController->navigationController();
    if (!nav) return;
    auto next = platform::ui::ViewController::make<QVSetPayPasswordController>();
    next->setSetPayPasswordFromType(QVSetPayPasswordFromTypeFirst);
    nav->pushViewController(next, true);
}
