/*
 * Builds the new-card form by its registered name and pushes it, answering with a toast and false
 * when either the form or the navigation controller is null.
 */
#include "QVChangeCard/ViewController/changeCard/QVChangeCardBindRoute.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"

bool QVChangeCardPushBindViewController(
    QVBaseViewController& from, const std::shared_ptr<platform::ui::NavigationController>& nav,
    const std::shared_ptr<QVMyBankCardInfo>& card) {
    auto form = QVAppRoutes::makeScreen(KQVChangeCardBindViewControllerName, card);
    if (!form || !nav) {
        from.showTextToastView(KQVChangeCardUnavailable, 1.5);
        return false;
    }
    nav->pushViewController(form, true);
    return true;
}
