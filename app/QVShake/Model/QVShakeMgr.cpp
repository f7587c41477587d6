/*
 * Keeps at most one shake result layer, shows it as a view on the app window and reports how the
 * user closed it. showShakeResultView stores the completion and creates or reuses the layer; both
 * buttons end in closeLayer, which takes the layer down before it calls back.
 */
#include "QVShake/Model/QVShakeMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVShake/ViewControllers/QVShakeresultViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

QVShakeMgr& QVShakeMgr::sharedInstance() {
    // A relaunch drops the layer with the manager.
    return *platform::sharedInstance<QVShakeMgr>(
        "QVShakeMgr", [] { return std::make_shared<QVShakeMgr>(); },
        [](QVShakeMgr& mgr) { mgr.removeShakeResultViewFromWindow(); });
}

void QVShakeMgr::showShakeResultView(ShakeCompletionBlock completion) {
    // Stored before the window check, so the newest completion is kept even when nothing can be
    // shown.
    shakeCompletionBlock_ = std::move(completion);
    auto window = QVAppRoutes::shared().window();
    if (!window) return;
    if (!shakeResultViewController_) {
        shakeResultViewController_ = ViewController::make<QVShakeresultViewController>();
        // view() has to come before the button lines: the buttons are created in viewDidLoad.
        shakeResultViewController_->view()->setFrame(window->bounds());
        shakeResultViewController_->lookDetailButton->addTarget(
            [](Control&) { QVShakeMgr::sharedInstance().handleLookDetailEvent(); },
            ControlEventTouchUpInside);
        shakeResultViewController_->cancelButton->addTarget(
            [](Control&) { QVShakeMgr::sharedInstance().handleCancelEvent(); },
            ControlEventTouchUpInside);
    }
    auto layer = shakeResultViewController_;
    // The layer is a view on the window, not a presented screen: it runs its own appearance.
    const bool onWindow = layer->view()->superview() != nullptr;
    // Appearing starts the server request, so it runs only when the layer is off the window; a
    // repeated show does not ask again.
    if (!onWindow) layer->viewWillAppear(false);
    window->addSubview(layer->view());
    window->bringSubviewToFront(layer->view());
}

void QVShakeMgr::closeLayer(bool isCancel) {
    auto layer = shakeResultViewController_;
    if (!layer) return;
    layer->view()->removeFromSuperview();
    // The link is copied out before the manager lets go of the layer and its record.
    const auto record = layer->shakeJsonParser();
    const std::string link = record ? record->eventLinkUrl : std::string();
    shakeResultViewController_.reset();
    if (!shakeCompletionBlock_) return;
    if (!isCancel) QVBuriedPointTool::registerModuleBuriedPointEvent("register014");
    // The completion may show the layer again or call reset(), either of which replaces the
    // member, so a copy is run.
    auto block = shakeCompletionBlock_;
    block(isCancel, link);
}

void QVShakeMgr::handleLookDetailEvent() { closeLayer(false); }

void QVShakeMgr::handleCancelEvent() { closeLayer(true); }

void QVShakeMgr::removeShakeResultViewFromWindow() {
    // The controller stays, and its missing superview is what makes the next show run the
    // appearance again.
    if (shakeResultViewController_) shakeResultViewController_->view()->removeFromSuperview();
}

void QVShakeMgr::reset() {
    removeShakeResultViewFromWindow();
    shakeResultViewController_.reset();
    shakeCompletionBlock_ = nullptr;
}
