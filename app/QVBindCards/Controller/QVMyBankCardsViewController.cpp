#include "QVBindCards/Controller/QVMyBankCardsViewController.h"

void QVMyBankCardsViewController::viewDidLoad() { QVTableViewController::viewDidLoad(); }
void QVMyBankCardsViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
}
void QVMyBankCardsViewController::handleBackEvent(QVSender sender) {
    QVTableViewController::handleBackEvent(sender);
}
void QVMyBankCardsViewController::netLoadMyBankCardListRequest(long) {}
void QVMyBankCardsViewController::handleUpdateList(const std::optional<nlohmann::json>&) {}
void QVMyBankCardsViewController::setupFooterView(const std::string&, platform::ui::Color) {}
long QVMyBankCardsViewController::tableView_numberOfRowsInSection(platform::ui::TableView&, long) {
    return 0;
}
std::shared_ptr<platform::ui::TableViewCell>
QVMyBankCardsViewController::tableView_cellForRowAtIndexPath(platform::ui::TableView& t,
                                                             const platform::ui::IndexPath& i) {
    return QVTableViewController::tableView_cellForRowAtIndexPath(t, i);
}
double QVMyBankCardsViewController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath&) {
    return 0;
}
void QVMyBankCardsViewController::tableView_didSelectRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath&) {}
std::shared_ptr<QVMyBankCardInfo> QVMyBankCardsViewController::cardAt(std::size_t) const {
    return nullptr;
}
std::shared_ptr<QVMyBankAuthenticationInfo> QVMyBankCardsViewController::authenticationAt(
    std::size_t) const {
    return nullptr;
}
std::optional<long> QVMyBankCardsViewController::markerAt(std::size_t) const {
    return std::nullopt;
}
