#include "QVTouchID/Controller/QVTouchIDViewController.h"

void QVTouchIDViewController::loadView() { QVBaseViewController::loadView(); }
void QVTouchIDViewController::viewDidLoad() { QVBaseViewController::viewDidLoad(); }
void QVTouchIDViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
}
void QVTouchIDViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
}
void QVTouchIDViewController::handleTouchIDButtonEvent(QVSender) {}
void QVTouchIDViewController::handleGestureButtonEvent(QVSender) {}
void QVTouchIDViewController::handleReloginButtonEvent(QVSender) {}
