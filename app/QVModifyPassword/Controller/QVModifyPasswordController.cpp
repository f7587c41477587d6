#include "QVModifyPassword/Controller/QVModifyPasswordController.h"

#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"

QVModifyPasswordController::~QVModifyPasswordController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}
void QVModifyPasswordController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    const char* title = modifyPasswordType_ == QVModifyPasswordTypeTouchID ? KQVVerifyTouchID
                                                                           : KQVModifyPayPassword;
    setTitle(title);
    navigationBar()->setBarTitle(title);
}
void QVModifyPasswordController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
}
void QVModifyPasswordController::handleBackEvent(QVSender sender) {
    QVTableViewController::handleBackEvent(sender);
}
void QVModifyPasswordController::touchesBegan(const std::vector<platform::ui::Touch>&) {}
long QVModifyPasswordController::tableView_numberOfRowsInSection(platform::ui::TableView&, long) {
    return 0;
}
double QVModifyPasswordController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath&) {
    return 0;
}
std::shared_ptr<platform::ui::TableViewCell>
QVModifyPasswordController::tableView_cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                            const platform::ui::IndexPath& p) {
    return QVTableViewController::tableView_cellForRowAtIndexPath(tableView, p);
}
void QVModifyPasswordController::netCheckPayPasswordRequest(const std::string&) {}
void QVModifyPasswordController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>&,
                                                  const std::optional<QVNetworkError>&) {}
void QVModifyPasswordController::showAlertView(std::uint64_t, const std::string&) {}
void QVModifyPasswordController::handleAlertViewCancelEvent() {}
void QVModifyPasswordController::pushToForgetPayPasswordViewController() {}
void QVModifyPasswordController::pushToSetPayPasswordViewController() {}
std::shared_ptr<QVPayPasswordTextView> QVModifyPasswordController::payPasswordTextView() {
    return nullptr;
}
void QVModifyPasswordController::tellCompletion(bool, std::uint64_t) {}
