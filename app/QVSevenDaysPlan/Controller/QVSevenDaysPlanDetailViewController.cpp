#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanDetailViewController.h"

QVSevenDaysPlanDetailViewController::~QVSevenDaysPlanDetailViewController() = default;

void QVSevenDaysPlanDetailViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
}

void QVSevenDaysPlanDetailViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
}

void QVSevenDaysPlanDetailViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
}

void QVSevenDaysPlanDetailViewController::viewDidLayoutSubviews() {
    QVTableViewController::viewDidLayoutSubviews();
}

void QVSevenDaysPlanDetailViewController::handleBackEvent(QVSender sender) {
    QVTableViewController::handleBackEvent(sender);
}

void QVSevenDaysPlanDetailViewController::notifyCountTimeCallBack(QVCountTimeTimer&, double) {}

long QVSevenDaysPlanDetailViewController::tableView_numberOfRowsInSection(platform::ui::TableView&,
                                                                          long) {
    return 0;
}

double QVSevenDaysPlanDetailViewController::tableView_heightForRowAtIndexPath(
    platform::ui::TableView&, const platform::ui::IndexPath&) {
    return 0;
}

std::shared_ptr<platform::ui::TableViewCell>
QVSevenDaysPlanDetailViewController::tableView_cellForRowAtIndexPath(
    platform::ui::TableView& tableView, const platform::ui::IndexPath&) {
    return cellForSpace(tableView);
}

double QVSevenDaysPlanDetailViewController::tableView_heightForFooterInSection(
    platform::ui::TableView&, long) {
    return 0;
}

std::shared_ptr<platform::ui::View>
QVSevenDaysPlanDetailViewController::tableView_viewForFooterInSection(platform::ui::TableView&,
                                                                      long) {
    return nullptr;
}

void QVSevenDaysPlanDetailViewController::scrollViewDidScroll(platform::ui::ScrollView&) {}
