/*
 * Shows the outcome of a card replacement as a single row whose button picks its way back through
 * the navigation stack. The back swipe is off while the screen is showing, so a swipe can't land
 * on the previous step instead of the destination the button chooses.
 */
#include "QVChangeCard/ViewController/changeCard/QVChangeCardResultViewController.h"

#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVChangeCard/View/QVChangeCardResultTopCell.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

void QVChangeCardResultViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVChangeCardResult);
    navigationBar()->setBarTitle(KQVChangeCardResult);
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setAccessibilityIdentifier("changeCardResultTable");
}

void QVChangeCardResultViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // This is a static switch, not a setting of the one screen, so viewWillDisappear has to turn
    // it on again or later screens would stay without the swipe.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVChangeCardResultViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}

void QVChangeCardResultViewController::handleBackMyBankListEvent() {
    auto nav = navigationController();
    if (!nav) return;
    const auto stack = nav->viewControllers();
    constexpr const char* kBankList = "QVMyBankCardsViewController";
    // A list directly above the root is the plain case: [root, list, details, result] pops to
    // index 1. The size test keeps stack[1] in range.
    if (stack.size() > 1 && stack[1] && stack[1]->className() == kBankList) {
        nav->popToViewController(stack[1], true);
        return;
    }
    std::shared_ptr<ViewController> bankList;
    bool planScreen = false;
    // Elsewhere in the stack the list counts only together with a plan screen: [root, plan, list,
    // result] pops to the list, while [root, other, list, result] goes to the root. With several
    // lists the topmost wins, as later entries overwrite earlier ones.
    for (const auto& screen : stack) {
        if (!screen) continue;
        const std::string name = screen->className();
        if (name == kBankList)
            bankList = screen;
        else if (name == "QVSalaryPlanSettingViewController" ||
                 name == "QVSalaryPlanAlreadySettingViewController" ||
                 name == "QVRentOrMortgagePlanSettingViewController")
            planScreen = true;
    }
    if (bankList && planScreen) {
        nav->popToViewController(bankList, true);
        return;
    }
    nav->popToRootViewControllerAnimated(true);
}

long QVChangeCardResultViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return 1;
}

double QVChangeCardResultViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    return indexPath.row == 0 ? QVChangeCardResultTopCell::cellHeight() : 0;
}

std::shared_ptr<TableViewCell> QVChangeCardResultViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = QVDequeueViewNibCell<QVChangeCardResultTopCell>(tableView);
    if (indexPath.row != 0) return cell;
    QVImageLoader::setImageWithURL(cell->bankcardIconImageView, bankcardIconUrl_);
    cell->bankcardLabel->setText(
        QVChangeCardResultTopCell::cardText(bankcardName_, bankcardNumber_));
    std::weak_ptr<QVChangeCardResultViewController> weak =
        std::static_pointer_cast<QVChangeCardResultViewController>(shared_from_this());
    // Clears the target left by an earlier fill, so one tap runs the handler once. The weak
    // pointer keeps the button from holding its own screen alive.
    cell->backButton->removeAllTargets();
    cell->backButton->addTarget(
        [weak](Control&) {
            if (auto screen = weak.lock()) screen->handleBackMyBankListEvent();
        },
        ControlEventTouchUpInside);
    return cell;
}
