#include "QVBindCards/Controller/QVBindCardStatusViewController.h"

QVBindCardStatusViewController::~QVBindCardStatusViewController() = default;
void QVBindCardStatusViewController::viewDidLoad() { QVBaseViewController::viewDidLoad(); }
void QVBindCardStatusViewController::viewWillAppear(bool a) {
    QVBaseViewController::viewWillAppear(a);
}
void QVBindCardStatusViewController::viewDidDisappear(bool a) {
    QVBaseViewController::viewDidDisappear(a);
}
void QVBindCardStatusViewController::handleBackEvent(QVSender s) { handlePageBackEvent(s); }
void QVBindCardStatusViewController::handlePageBackEvent(QVSender) {}
std::shared_ptr<QVBindCardStatusFooterViewController>
QVBindCardStatusViewController::footerViewController() {
    return footerViewController_;
}
long QVBindCardStatusViewController::tableView_numberOfRowsInSection(platform::ui::TableView&,
                                                                     long) {
    return 0;
}
std::shared_ptr<platform::ui::TableViewCell>
QVBindCardStatusViewController::tableView_cellForRowAtIndexPath(platform::ui::TableView&,
                                                                const platform::ui::IndexPath&) {
    return nullptr;
}
double QVBindCardStatusViewController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath&) {
    return 0;
}
double QVBindCardStatusViewController::tableView_heightForFooterInSection(platform::ui::TableView&,
                                                                          long) {
    return 0;
}
std::shared_ptr<platform::ui::View>
QVBindCardStatusViewController::tableView_viewForFooterInSection(platform::ui::TableView&, long) {
    return nullptr;
}
void QVBindCardStatusViewController::scrollViewDidScroll(platform::ui::ScrollView&) {}
void QVBindCardStatusViewController::popToErrandStart() {}
void QVBindCardStatusViewController::restoreBackSwipe() {}
