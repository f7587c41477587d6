#include "QVGestureView/QVGestureAndTouchMgr.h"

#include "QVGestureView/Controller/GestureViewController.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVTouchID/Controller/QVTouchIDViewController.h"

using platform::ui::ViewController;

namespace {

// A screen that is up already comes to the front instead of being presented a second time.
bool bringToFrontIfShown(const std::shared_ptr<ViewController>& screen) {
    if (!screen->presentingViewController() || !screen->isViewLoaded()) return false;
    if (auto super = screen->view()->superview()) super->bringSubviewToFront(screen->view());
    return true;
}

void prepare(const std::shared_ptr<ViewController>& screen) {
    screen->setDefinesPresentationContext(true);
    screen->setModalPresentationStyle(platform::ui::ModalPresentationStyle::CurrentContext);
}

}  // namespace

std::shared_ptr<GestureViewController> QVGestureAndTouchMgr::gestureViewController() {
    if (!gestureViewController_) {
        gestureViewController_ = ViewController::make<GestureViewController>();
        prepare(gestureViewController_);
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
        gesture->setDissmissBlock([weakVc] {
            auto login = weakVc.lock();
            if (!login) return;
            // The set-up screen has closed itself; this closes the whole login flow.
            auto flow = login;
            while (auto parent = flow->parentViewController()) flow = parent;
            flow->dismissViewControllerAnimated(false, [] {
                auto& layers = QVLayerMgr::shareInstance();
                layers.loadLayerInfoRequest();
                layers.setLayerDealingType(
                    static_cast<QVLayerDealingType>(KQVLayerDealingTypeAfterLockSetup));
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
