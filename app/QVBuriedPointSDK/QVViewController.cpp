/*
 * Reports the page to the collector from the appear and disappear callbacks, after the base class
 * has run; a subclass overriding either must call it here to keep open and close paired.
 */
#include "QVBuriedPointSDK/QVViewController.h"

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"

void QVViewController::viewDidLoad() { platform::ui::ViewController::viewDidLoad(); }

void QVViewController::viewDidAppear(bool animated) {
    platform::ui::ViewController::viewDidAppear(animated);
    QVBuriedPoint::addViewDataToWareHouseOpen(className(), QVBuriedPointViewTypeByName);
}

void QVViewController::viewDidDisappear(bool animated) {
    platform::ui::ViewController::viewDidDisappear(animated);
    QVBuriedPoint::addViewDataToWareHouseClose(className(), QVBuriedPointViewTypeByName);
}
