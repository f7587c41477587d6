/*
 * Keeps at most one alert current for the whole app. The static calls store the button blocks in
 * the shared instance, then show() replaces the current alert and presents the new one. A tap
 * comes back through buttonTapped(), which runs the matching block and then forgets the alert.
 * alertController_ decides which alert is current, so taps from an older one are ignored.
 */
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"

#include "platform/foundation/ProcessState.h"
#include "platform/ui/AlertController.h"

using platform::ui::AlertAction;
using platform::ui::AlertActionStyle;
using platform::ui::AlertController;
using platform::ui::AlertControllerStyle;
using platform::ui::ViewController;

QVAlertViewMgr& QVAlertViewMgr::sharedAlertViewMgr() {
    // The returned shared_ptr is a temporary, so the reference relies on sharedInstance() keeping
    // the object alive.
    return *platform::sharedInstance<QVAlertViewMgr>(
        "QVAlertViewMgr", [] { return std::shared_ptr<QVAlertViewMgr>(new QVAlertViewMgr()); });
}

void QVAlertViewMgr::showAlertView(const std::shared_ptr<ViewController>& controller,
                                   const std::string& alertTitle, const std::string& message,
                                   const std::string& cancelButtonTitle,
                                   EventBlock cancelButtonEvent) {
    QVAlertViewMgr& mgr = sharedAlertViewMgr();
    // An OK block left over from an earlier alert cannot run here: the null OK title passed below
    // means no button reports ok as true.
    mgr.cancelEventBlock_ = std::move(cancelButtonEvent);
    mgr.show(controller, alertTitle, message, nullptr, cancelButtonTitle);
}

void QVAlertViewMgr::showAlertView(const std::shared_ptr<ViewController>& controller,
                                   const std::string& alertTitle, const std::string& message,
                                   const std::string& okButtonTitle, EventBlock okButtonEvent,
                                   const std::string& cancelButtonTitle,
                                   EventBlock cancelButtonEvent) {
    QVAlertViewMgr& mgr = sharedAlertViewMgr();
    // Both blocks are set before show(), which may drop them again when there is no controller to
    // present from.
    mgr.okEventBlock_ = std::move(okButtonEvent);
    mgr.cancelEventBlock_ = std::move(cancelButtonEvent);
    mgr.show(controller, alertTitle, message, &okButtonTitle, cancelButtonTitle);
}

void QVAlertViewMgr::show(const std::shared_ptr<ViewController>& controller,
                          const std::string& title, const std::string& message,
                          const std::string* okTitle, const std::string& cancelTitle) {
    // The member is emptied before the dismissal, so code run by it already finds no current
    // alert. The stored blocks are left alone, as they belong to the new alert by now.
    if (alertController_) {
        auto old = std::move(alertController_);
        alertController_.reset();
        old->dismissViewControllerAnimated(false);
    }
    auto alert =
        AlertController::alertControllerWithTitle(title, message, AlertControllerStyle::Alert);
    // The alert owns its actions and they own the handlers, so a strong pointer in a handler would
    // be a cycle.
    std::weak_ptr<AlertController> weakAlert = alert;
    // Both buttons in the default style; the cancel button is added first so it stands left.
    alert->addAction(AlertAction::actionWithTitle(
        cancelTitle, AlertActionStyle::Default,
        [this, weakAlert](AlertAction&) { buttonTapped(weakAlert.lock(), false); }));
    if (okTitle) {
        alert->addAction(AlertAction::actionWithTitle(
            *okTitle, AlertActionStyle::Default,
            [this, weakAlert](AlertAction&) { buttonTapped(weakAlert.lock(), true); }));
    }
    // The previous alert is already dismissed at this point, and the new blocks are dropped
    // without being called.
    if (!controller) {
        // Nothing to present from (no root stack yet): an alert that never shows must not
        // count as showing, or it would hold back every later prompt.
        clearAlertViewMgrMemoryLeak();
        return;
    }
    alertController_ = alert;
    controller->presentViewController(alert, true);
}

void QVAlertViewMgr::buttonTapped(const std::shared_ptr<AlertController>& alert, bool ok) {
    // A button of an alert that was already replaced does nothing.
    if (!alert || alert != alertController_) return;
    // Works on a copy, because the block may call showAlertView(), which overwrites the stored
    // function while it is still running.
    EventBlock block = ok ? okEventBlock_ : cancelEventBlock_;
    if (block) block();
    // The block may have shown the next alert; only forget what belongs to this one.
    if (alertController_ == alert) clearAlertViewMgrMemoryLeak();
}

// Takes the current alert down without running either block; with alertController_ empty, a late
// tap on it is ignored.
void QVAlertViewMgr::dismissAlertView() {
    QVAlertViewMgr& mgr = sharedAlertViewMgr();
    if (!mgr.alertController_) return;
    auto alert = std::move(mgr.alertController_);
    mgr.alertController_.reset();
    alert->dismissViewControllerAnimated(false);
}

// Goes by alertController_ alone, which is set just before the alert is presented.
bool QVAlertViewMgr::isShowAlertView() { return sharedAlertViewMgr().alertController_ != nullptr; }

// Dropping the blocks also releases whatever they captured, such as a screen.
void QVAlertViewMgr::clearAlertViewMgrMemoryLeak() {
    okEventBlock_ = nullptr;
    cancelEventBlock_ = nullptr;
    alertController_.reset();
}
