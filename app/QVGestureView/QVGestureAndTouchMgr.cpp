/*
 * Puts one of two lock screens over a login screen, chosen by gestureOrTouchType_.
 * handleShowViewController takes the cached screen from its getter, gives the gesture screen a
 * block that tears down the login flow, then either raises the screen or presents it. The type
 * starts at 0, which matches neither screen, so it has to be set first for anything to appear.
 */
#include "QVGestureView/QVGestureAndTouchMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVGestureView/Controller/GestureViewController.h"
#include "QVGestureView/Model/GestureTool.h"
#include "QVTouchID/Controller/QVTouchIDViewController.h"

using platform::ui::ViewController;

namespace {

// A screen that is up already comes to the front instead of being presented a second time.
bool bringToFrontIfShown(const std::shared_ptr<ViewController>& screen) {
    // A true result means no presentation is needed, even when the view has no superview to be
    // raised in.
    if (!screen->presentingViewController() || !screen->isViewLoaded()) return false;
    if (auto super = screen->view()->superview()) super->bringSubviewToFront(screen->view());
    return true;
}

void prepare(const std::shared_ptr<ViewController>& screen) {
    screen->view()->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    screen->setDefinesPresentationContext(true);
    screen->setModalPresentationStyle(platform::ui::ModalPresentationStyle::CurrentContext);
}

}  // namespace

// The stored type and wrong count are read only when the screen is first made; later changes in
// GestureTool do not reach the cached screen through here.
std::shared_ptr<GestureViewController> QVGestureAndTouchMgr::gestureViewController() {
    if (!gestureViewController_) {
        // Built from the stored type: 1 right after a login, so a set-up screen.
        gestureViewController_ = GestureViewController::initWithType(
            static_cast<GestureViewType>(GestureTool::getGestureType()));
        prepare(gestureViewController_);
        gestureViewController_->setModalTransitionStyle(
            platform::ui::ModalTransitionStyle::CoverVertical);
        gestureViewController_->setCurrentWrongNumber(GestureTool::findCurrentWrongNumber());
    }
    return gestureViewController_;
}

std::shared_ptr<QVTouchIDViewController> QVGestureAndTouchMgr::touchIDViewController() {
    if (!touchIDViewController_) {
        touchIDViewController_ = ViewController::make<QVTouchIDViewController>();
        prepare(touchIDViewController_);
    }
    return touchIDViewController_;
}

void QVGestureAndTouchMgr::handleShowViewController(const std::shared_ptr<ViewController>& vc) {
    if (!vc) return;
    if (gestureOrTouchType_ == QVGestureOrTouchTypeGesture) {
        auto gesture = gestureViewController();
        std::weak_ptr<ViewController> weakVc = vc;
        // Set again on each call, before presenting, so that closing acts on the latest vc. The
        // pointer is weak because the gesture screen is cached here and its block must not keep
        // the login screen alive.
        gesture->setDissmissBlock([weakVc] {
            auto login = weakVc.lock();
            if (!login) return;
            // The set-up screen has closed itself; this closes the whole login flow.
            auto flow = login;
            while (auto parent = flow->parentViewController()) flow = parent;
            // For a login inside a navigation controller, flow is by now that outer controller.
            // The two route calls wait until the dismissal has completed.
            flow->dismissViewControllerAnimated(false, [] {
                QVAppRoutes::shared().dismissLoginBgAnimation();
                QVAppRoutes::shared().loadLayerInfoRequestAfterLockSetup();
            });
        });
        if (!bringToFrontIfShown(gesture)) vc->presentViewController(gesture, true);
        return;
    }
    if (gestureOrTouchType_ == QVGestureOrTouchTypeTouchID) {
        auto touch = touchIDViewController();
        if (!bringToFrontIfShown(touch)) vc->presentViewController(touch, true);
    }
}
