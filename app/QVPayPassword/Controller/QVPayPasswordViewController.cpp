#include "QVPayPassword/Controller/QVPayPasswordViewController.h"

QVPayPasswordViewController::QVPayPasswordViewController() = default;
QVPayPasswordViewController::~QVPayPasswordViewController() = default;

void QVPayPasswordViewController::showInViewController(
    const std::shared_ptr<platform::ui::ViewController>&) {}
void QVPayPasswordViewController::viewDidLoad() { QVBaseViewController::viewDidLoad(); }
void QVPayPasswordViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
}
void QVPayPasswordViewController::showAlertView(QVPayPasswordAlertViewType, const std::string&) {}
void QVPayPasswordViewController::dismissSelfViewController() {}
void QVPayPasswordViewController::payPasswordNetRequest() {}
void QVPayPasswordViewController::handleCloseButtonEvent(QVSender) {}
void QVPayPasswordViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>&,
                                                   const std::optional<QVNetworkError>&) {}
void QVPayPasswordViewController::setIsShowPopPasswordView(bool show) {
    isShowPopPasswordView_ = show;
}
