#include "QVFindPassword/Controller/QVFindPasswordViewController.h"

#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"

QVFindPasswordViewController::~QVFindPasswordViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}
void QVFindPasswordViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
}
void QVFindPasswordViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
}
void QVFindPasswordViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
}
void QVFindPasswordViewController::handleBackEvent(QVSender sender) {
    QVBaseViewController::handleBackEvent(sender);
}
void QVFindPasswordViewController::touchesBegan(const std::vector<platform::ui::Touch>&) {}
bool QVFindPasswordViewController::textFieldShouldBeginEditing(platform::ui::TextField&) {
    return true;
}
void QVFindPasswordViewController::textFieldDidBeginEditing(platform::ui::TextField&) {}
void QVFindPasswordViewController::textFieldDidEndEditing(platform::ui::TextField&) {}
bool QVFindPasswordViewController::textField(platform::ui::TextField&, platform::ui::TextRange,
                                             const std::string&) {
    return true;
}
void QVFindPasswordViewController::handleTextFieldValueChangeEvent(QVSender) {}
void QVFindPasswordViewController::handleNextStepButtonEvent(QVSender) {}
void QVFindPasswordViewController::forgetPayPasswordNetRequest() {}
void QVFindPasswordViewController::setIsShowSmsCheckView(bool) {}
void QVFindPasswordViewController::verificationCode(const std::string&) {}
void QVFindPasswordViewController::cancel() {}
void QVFindPasswordViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>&,
                                                    const std::optional<QVNetworkError>&) {}
void QVFindPasswordViewController::sendEmailNetRequest() {}
void QVFindPasswordViewController::handleHomeLoadEmailSuccess(const nlohmann::json&) {}
void QVFindPasswordViewController::setIsShowTextFieldKeyBoard(bool) {}
void QVFindPasswordViewController::setupSubviews() {}
void QVFindPasswordViewController::showTrips(const std::string&) {}
void QVFindPasswordViewController::hideTrips() {}
void QVFindPasswordViewController::sendConnectionItem(const std::string&, const std::string&,
                                                      QVConnectionType, bool) {}
