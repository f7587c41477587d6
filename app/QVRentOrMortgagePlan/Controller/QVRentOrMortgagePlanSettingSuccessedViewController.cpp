/*
 * Shows the result of an accepted add or change as a table of five fixed sections and leads the
 * user onward. The opener fills in the plan kind, the updating flag and the reply's items before
 * the page loads, and the table then reads those members without asking the server. Section
 * numbers are the link between the row counts, heights, cells and taps, so a change to one switch
 * has to be made in the others. Buttons inside cells call back into the page through blocks, which
 * open the salary plan or return to the plan list.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingSuccessedViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVScreenParams.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanSettingSuccessedView/QVRentOrMortgagePlanSettingSuccessedCells.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Reuses a queued cell when it has the wanted class and makes one otherwise. The new cell carries
// the same identifier, which lets the table find it again for the next row of that kind.
template <class Cell>
std::shared_ptr<Cell> rentSuccessCell(TableView& tableView, const char* identifier) {
    auto cell =
        std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = View::make<Cell>(TableViewCellStyle::Default, std::string(identifier));
    return cell;
}

}  // namespace

void QVRentOrMortgagePlanSettingSuccessedViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // The content is one finished reply, so there is nothing to pull or page for. The header and
    // footer are cleared below for the same reason.
    setShowPullToRefresh(false);
    setShowInfiniteScrolling(false);
    setUpNavigationBar();
    if (auto table = tableView()) {
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setAccessibilityIdentifier("rentSuccessTable");
        table->setRefreshHeader(nullptr);
        table->setRefreshFooter(nullptr);
        table->reloadData();
    }
}

void QVRentOrMortgagePlanSettingSuccessedViewController::setUpNavigationBar() {
    // Read once while the page loads, so the updating flag must be set before the page is pushed.
    const std::string title = isUpdating_ ? KQVRentOrMortgagePlanUpdatingPlanSuccess
                                          : KQVRentOrMortgagePlanSettingPlanSuccess;
    setTitle(title);
    navigationBar()->setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    navigationBar()->setBarTitle(title);
    navigationBar()->setTitleColor(QVColor::colorWithValue(0xFFC8A556));
    navigationBar()->setTitleFontSize(20);
}

void QVRentOrMortgagePlanSettingSuccessedViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    navigationBar()->resetLeftBarItem();
    // The setting is a static one and not tied to this page, so viewWillDisappear has to turn the
    // swipe on again or later pages would go without it. A swipe here would lead back to the
    // set-up screen of a plan that is already accepted.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVRentOrMortgagePlanSettingSuccessedViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}

// ---- Table

long QVRentOrMortgagePlanSettingSuccessedViewController::numberOfSectionsInTableView(TableView&) {
    // Sections: 0 the headline rows, 1 the steps that follow, 2 the note, 3 the salary plan offer,
    // 4 the finish button. Sections 1 and 3 can be empty but keep their number.
    return 5;
}

long QVRentOrMortgagePlanSettingSuccessedViewController::tableView_numberOfRowsInSection(
    TableView&, long section) {
    switch (section) {
        case 0:
            return 3;
        case 1:
            return progressList_ ? static_cast<long>(progressList_->size()) : 0;
        case 2:
            return 1;
        case 3:
            // The offer row appears only when the reply brought an item whose type is not 1. Type
            // 2 opens a page of the app and other types a web page, see handleJoinSalaryPlanEvent.
            return settingJoinSalaryPlanItem_ && settingJoinSalaryPlanItem_->salaryPlanType != 1
                       ? 1
                       : 0;
        case 4:
            return 1;
        default:
            return 0;
    }
}

double QVRentOrMortgagePlanSettingSuccessedViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    const double s = QVDeviceInfo::uiScaleForWidth();
    switch (indexPath.section) {
        case 0:
            // The middle row has a fixed height while its neighbours scale. With a scale of 1.1
            // the three rows are 55, 85 and 59.4 high.
            return indexPath.row == 0 ? 50 * s : indexPath.row == 1 ? 85 : 54 * s;
        case 1:
            return 37 * s;
        case 2:
            return 28;
        case 3:
            return 92 * s;
        case 4:
            // Screen size type 1 gets 20 more, added after scaling: with a scale of 1 the row is
            // 100 high there and 80 elsewhere.
            return 80 * s + (QVDeviceInfo::deviceScreenSizeType() == 1 ? 20 : 0);
        default:
            return 0;
    }
}

std::shared_ptr<TableViewCell>
QVRentOrMortgagePlanSettingSuccessedViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    std::weak_ptr<QVRentOrMortgagePlanSettingSuccessedViewController> weak =
        std::static_pointer_cast<QVRentOrMortgagePlanSettingSuccessedViewController>(
            shared_from_this());
    std::shared_ptr<TableViewCell> result;
    switch (indexPath.section) {
        case 0:
            if (indexPath.row == 0) {
                auto cell = rentSuccessCell<QVRentOrMortgagePlanSettingSuccessedShowHeaderTopCell>(
                    tableView, "QVRentOrMortgagePlanSettingSuccessedShowHeaderTopCell");
                cell->setPaymentDetailItem(paymentDetailItem_);
                result = cell;
            } else if (indexPath.row == 1) {
                auto cell =
                    rentSuccessCell<QVRentOrMortgagePlanSettingSuccessedShowHeaderMiddleCell>(
                        tableView, "QVRentOrMortgagePlanSettingSuccessedShowHeaderMiddleCell");
                cell->setPaymentDetailItem(paymentDetailItem_);
                result = cell;
            } else {
                auto cell =
                    rentSuccessCell<QVRentOrMortgagePlanSettingSuccessedShowHeaderBottomCell>(
                        tableView, "QVRentOrMortgagePlanSettingSuccessedShowHeaderBottomCell");
                cell->setPaymentDetailItem(paymentDetailItem_);
                result = cell;
            }
            break;
        case 1: {
            // A row beyond the list leaves the result empty and ends as a space cell below,
            // instead of reading past the end.
            if (!progressList_ || indexPath.row >= static_cast<long>(progressList_->size())) break;
            auto cell = rentSuccessCell<QVRentOrMortgagePlanSettingSuccessedShowContentCell>(
                tableView, "QVRentOrMortgagePlanSettingSuccessedShowContentCell");
            cell->setSettingPlanProgressDetailItem(
                (*progressList_)[static_cast<std::size_t>(indexPath.row)]);
            const long last = static_cast<long>(progressList_->size()) - 1;
            // The first step has no line above and the last none below; a single step hides both.
            // Both flags are set for each row because a reused cell still has those of its former
            // row.
            cell->vTopLineView->setHidden(indexPath.row == 0);
            cell->vLineView->setHidden(indexPath.row == last);
            result = cell;
            break;
        }
        case 2: {
            auto cell = rentSuccessCell<QVRentOrMortgagePlanSettingSuccessedShowBottomCell>(
                tableView, "QVRentOrMortgagePlanSettingSuccessedShowBottomCell");
            cell->setSettingJoinSalaryPlanItem(settingJoinSalaryPlanItem_);
            result = cell;
            break;
        }
        case 3: {
            auto cell = rentSuccessCell<QVRentOrMortgagePlanSettingSuccessedOperaionCell>(
                tableView, "QVRentOrMortgagePlanSettingSuccessedOperaionCell");
            cell->setSettingJoinSalaryPlanItem(settingJoinSalaryPlanItem_);
            // Set on each use, so a reused cell calls the page that shows it now. The weak pointer
            // keeps the cell from holding the page alive.
            cell->setJoinSalaryBlock([weak] {
                if (auto page = weak.lock()) page->handleJoinSalaryPlanEvent();
            });
            // Returns at once and so skips the line that turns the selection style off for the
            // other rows. This is also the one section whose taps are recorded in didSelectRow.
            return cell;
        }
        case 4: {
            auto cell = rentSuccessCell<QVRentOrMortgagePlanSettingSuccessedButtonCell>(
                tableView, "QVRentOrMortgagePlanSettingSuccessedButtonCell");
            cell->setRentOrMortgagePlanSettingSuccessedButtonCell([weak] {
                if (auto page = weak.lock()) page->handleEnterPlanListEvent();
            });
            result = cell;
            break;
        }
        default:
            break;
    }
    // Rows without a cell of their own, such as an unknown section, get the base class's space
    // cell, so the table never receives a null pointer.
    if (!result) return cellForSpace(tableView);
    result->setSelectionStyle(TableViewCellSelectionStyle::None);
    return result;
}

void QVRentOrMortgagePlanSettingSuccessedViewController::tableView_didSelectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A tap on the offer row is only recorded here. Joining itself runs through the block given to
    // the cell.
    if (indexPath.section != 3) return;
    if (isUpdating_)
        QVBuriedPointTool::house02ModuleBuriedPointEvent("house02020");
    else
        QVBuriedPointTool::house01ModuleBuriedPointEvent("house01022");
}

// ---- Onward

void QVRentOrMortgagePlanSettingSuccessedViewController::handleJoinSalaryPlanEvent() {
    if (!settingJoinSalaryPlanItem_) return;
    // Type 2 is handled inside the app. The return stands outside the inner test, so when the
    // screen or the root navigation is not available nothing opens, and the web page is not used
    // in its place.
    if (settingJoinSalaryPlanItem_->salaryPlanType == 2) {
        auto screen = QVAppRoutes::makeScreen(
            "QVSalaryPlanSettingViewController",
            QVPlanScreenParams{settingJoinSalaryPlanItem_->salaryPlanId, {}, 1});
        auto nav = QVAppRoutes::shared().rootNavigationCotroller();
        if (screen && nav) nav->pushViewController(screen, true);
        return;
    }
    QVBaseUICommon::showWebViewControllerWithUrl(settingJoinSalaryPlanItem_->salaryPlanJumpUrl);
}

void QVRentOrMortgagePlanSettingSuccessedViewController::handleEnterPlanListEvent() {
    // Four event names: the updating flag picks the module and the plan kind picks the name within
    // it. Recorded before navigating, so it counts even when there is no navigation controller.
    if (isUpdating_)
        QVBuriedPointTool::house02ModuleBuriedPointEvent(planType_ == 1 ? "house02021"
                                                                        : "house02022");
    else
        QVBuriedPointTool::house01ModuleBuriedPointEvent(planType_ == 1 ? "house01023"
                                                                        : "house01024");
    auto nav = navigationController();
    if (!nav) return;
    // Going back to a list already in the stack removes the set-up and result pages above it and
    // avoids a second list.
    for (const auto& page : nav->viewControllers()) {
        if (std::dynamic_pointer_cast<QVRentOrMortgagePlanListViewController>(page)) {
            nav->popToViewController(page, true);
            return;
        }
    }
    // With no list below, a new one is pushed and this page stays under it.
    nav->pushViewController(ViewController::make<QVRentOrMortgagePlanListViewController>(), true);
}
