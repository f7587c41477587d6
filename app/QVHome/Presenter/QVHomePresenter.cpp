#include "QVHome/Presenter/QVHomePresenter.h"

#include "QVHome/Controller/QVHomeTradeViewController.h"
#include "QVHome/View/QVHomeEarningsCell.h"

using namespace platform::ui;

QVHomePresenter::QVHomePresenter() = default;
QVHomePresenter::~QVHomePresenter() = default;

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForRowAtIndexPath(const TableViewPtr&,
                                                                          const IndexPath&) {
    return View::make<TableViewCell>();
}

double QVHomePresenter::tableView_heightForRowAtIndexPath(const TableViewPtr&, const IndexPath&) {
    return 0;
}

void QVHomePresenter::tableView_willDisplayCell_forRowAtIndexPath(const TableViewPtr&,
                                                                  TableViewCell&,
                                                                  const IndexPath&) {}

std::shared_ptr<View> QVHomePresenter::tableView_viewForFooterInSection(const TableViewPtr&, long) {
    return nullptr;
}

double QVHomePresenter::tableView_heightForFooterInSection(const TableViewPtr&, long) { return 0; }

void QVHomePresenter::clearHomeTotalAssetsText(const TableViewPtr&) {}

QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeNoticeItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeNoticeItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeBannersArray(
    const TableViewPtr&, const QVHomeBannerList&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeSevenDayYieldItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeSevenDayYieldItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeSevenDayYieldUnloginItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeSevenDayYieldItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeDetailItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeDetailItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeDetailUnloginItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeDetailItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeEarningsItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeEarningsItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeAddRateItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeAddRateItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeSecurityItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeSecurityItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForHomeNewUserAwardItem(
    const TableViewPtr&, const std::shared_ptr<QVHomeNewUserAwardItem>&) {
    return View::make<TableViewCell>();
}
QVHomePresenter::CellPtr QVHomePresenter::tableView_cellForOther(const TableViewPtr&,
                                                                 const QVHomeRow&) {
    return View::make<TableViewCell>();
}
void QVHomePresenter::handleEarningCellSubviewsHiddenOrNot(
    const std::shared_ptr<QVHomeEarningsCell>&, const std::shared_ptr<QVHomeEarningsItem>&) {}
void QVHomePresenter::handleEarningCellSubviewsLayoutConstraint(
    const std::shared_ptr<QVHomeEarningsCell>&, const std::shared_ptr<QVHomeEarningsItem>&) {}

std::shared_ptr<QVHomeTradeViewController> QVHomePresenter::homeTradeViewController() {
    if (!homeTradeViewController_)
        homeTradeViewController_ = ViewController::make<QVHomeTradeViewController>();
    return homeTradeViewController_;
}
