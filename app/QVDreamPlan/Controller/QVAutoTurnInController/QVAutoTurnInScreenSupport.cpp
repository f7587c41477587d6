/*
 * Gives two turn-in screens their common helpers: which navigation stack to push on, a payment
 * manager wired to the screen, and the display of loading, toast and dialog call-backs. None of
 * them keeps state, so whatever they return belongs to the caller.
 */
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInScreenSupport.h"

#include <string>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr double kAutoTurnInFeedbackToastDelay = 1.5;
}  // namespace

// The result can be null when neither the main frame nor the screen has a stack, so check it
// before pushing.
std::shared_ptr<NavigationController> autoTurnInNavigation(const ViewController& screen) {
    if (auto main = QVAppRoutes::shared().mainViewController())
        if (auto nav = main->navigationController()) return nav;
    return screen.navigationController();
}

// The caller must hold the returned manager and keep the delegate alive itself.
std::shared_ptr<QVPaymentMgr> autoTurnInPaymentMgr(
    const std::shared_ptr<QVPaymentManagerDelegate>& delegate) {
    auto manager = std::make_shared<QVPaymentMgr>();
    manager->setDelegate(std::weak_ptr<QVPaymentManagerDelegate>(delegate));
    return manager;
}

bool handleAutoTurnInFeedback(QVBaseViewController& screen, QVAutoTurnInCallBackType type,
                              const std::any& object) {
    switch (type) {
        case QVAutoTurnInCallBackTypeShowLoading:
            screen.showLoadingAnimation();
            return true;
        case QVAutoTurnInCallBackTypeHideLoading:
            screen.hiddenLoadingAnimation();
            return true;
        case QVAutoTurnInCallBackTypeShowToast:
            // The pointer form of any_cast gives null for another payload type: nothing is shown,
            // yet the call-back still counts as handled.
            if (auto message = std::any_cast<std::string>(&object))
                QVToastView::sharedToastViewWithText(*message)->showInView(
                    screen.view(), kAutoTurnInFeedbackToastDelay);
            return true;
        case QVAutoTurnInCallBackTypeShowDialog:
            if (auto message = std::any_cast<std::string>(&object))
                screen.showDialogViewWithTitle("提示", *message, TextAlignment::Left, "我知道了");
            return true;
        default:
            return false;
    }
}
