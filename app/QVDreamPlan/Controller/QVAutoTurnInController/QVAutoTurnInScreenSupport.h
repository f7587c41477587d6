#pragma once
// What the turn-in form and the turn-in management page share: the stack they push on, their
// payment manager and the loading and message call-backs of the turn-in manager.

#include <any>
#include <memory>

#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"

namespace platform::ui {
class NavigationController;
class ViewController;
}  // namespace platform::ui

class QVBaseViewController;
class QVPaymentMgr;
class QVPaymentManagerDelegate;

// The main frame's stack, else the screen's own.
std::shared_ptr<platform::ui::NavigationController> autoTurnInNavigation(
    const platform::ui::ViewController& screen);

// A payment manager reporting to `delegate` (held weakly).
std::shared_ptr<QVPaymentMgr> autoTurnInPaymentMgr(
    const std::shared_ptr<QVPaymentManagerDelegate>& delegate);

// Shows or hides the loading animation, a toast or a dialog for those call-backs; false for
// every other type, which the screen handles itself.
bool handleAutoTurnInFeedback(QVBaseViewController& screen, QVAutoTurnInCallBackType type,
                              const std::any& object);
