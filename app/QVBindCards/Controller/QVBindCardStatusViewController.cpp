/*
 * Shows the card's checking status as a one-row table whose footer holds the leave button, with
 * the back swipe switched off while the page is on screen. The bar item, handleBackEvent and the
 * footer button all end in handlePageBackEvent, which pops to a page chosen from the navigation
 * stack. bankCardCheckingType_ drives the cell, its height and the button title. The swipe setting
 * is app-wide, so backSwipeOff_ records that this page turned it off, and each way out passes
 * through restoreBackSwipe.
 */
#include "QVBindCards/Controller/QVBindCardStatusViewController.h"

#include <string>
#include <vector>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBindCards/View/QVBindCardStatusCell.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr std::uint32_t kStatusLightGrey = 0xFFEFEFF4;
constexpr std::uint32_t kStatusDark = 0xFF373737;

// The pages the leave action looks for, by class name (most live in features above this one).
constexpr char kStatusMyBankCards[] = "QVMyBankCardsViewController";
constexpr char kStatusCurrentBaby[] = "QVCurrentBabyViewController";
constexpr char kStatusBuy[] = "QVBuyViewController";
constexpr char kStatusWebView[] = "QVWKWebViewController";
constexpr char kStatusRentOrMortgage[] = "QVRentOrMortgagePlanSettingViewController";
constexpr char kStatusAddRate[] = "QVAddRateInfoViewController";
constexpr char kStatusDreamPlan[] = "QVDreamPlanDetailViewController";
constexpr char kStatusSalarySetting[] = "QVSalaryPlanSettingViewController";
constexpr char kStatusSalaryAlready[] = "QVSalaryPlanAlreadySettingViewController";

// A page's class name without any namespace.
std::string statusPageName(const ViewController& vc) {
    // Cuts after the last "::", so "a::b::QVBuyViewController" gives "QVBuyViewController"; a name
    // without "::" is returned whole.
    std::string name = vc.className();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool statusStackIs(const std::vector<std::shared_ptr<ViewController>>& stack, std::size_t index,
                   const char* name) {
    // An index past the end or an empty slot simply fails to match, so callers may probe any
    // position without checking the stack's depth.
    return index < stack.size() && stack[index] && statusPageName(*stack[index]) == name;
}

}  // namespace

QVBindCardStatusViewController::~QVBindCardStatusViewController() {
    // A page that goes without disappearing (its stack dropped) still gives the swipe back.
    restoreBackSwipe();
}

void QVBindCardStatusViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVPayCardCheckingStatus);
    navigationBar()->setBarTitle(KQVPayCardCheckingStatus);
    // shared_from_this needs the page to be owned by a shared_ptr already, which rules out a page
    // built on the stack.
    auto self = std::static_pointer_cast<QVBindCardStatusViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self,
                                          &QVBindCardStatusViewController::handlePageBackEvent);
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(kStatusLightGrey));
    const Rect bounds = root->bounds();

    // The root is light and this lower half dark, and the table above is clear, so each end of the
    // page shows its own colour behind the content. scrollViewDidScroll later recolours both.
    bottomBackgroundView_ =
        View::make<View>(Rect{0, bounds.height() / 2, bounds.width(), bounds.height() / 2});
    bottomBackgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleHeight);
    bottomBackgroundView_->setBackgroundColor(QVColor::colorWithValue(kStatusDark));
    root->insertSubview(bottomBackgroundView_, 0);

    tableView_ = View::make<TableView>(Rect{0, 64, bounds.width(), bounds.height() - 64});
    // From here the constraints below decide the table's place, not the frame it was made with.
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier("bindCardStatusTable");
    root->insertSubview(tableView_, 1);
    // The table gets weak references because the page owns the table; strong ones would keep both
    // alive for good.
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::static_pointer_cast<TableViewDelegate>(self)));
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<TableViewDataSource>(self)));
    tableViewTopConstraint_ =
        tableView_->topAnchor().constraintEqualToAnchor(root->topAnchor(), 64);
    // The top moves from 64 to 88 before the constraint is activated, so the first layout already
    // uses the right value.
    if (isIPhoneX()) tableViewTopConstraint_->setConstant(88);
    LayoutConstraint::activateConstraints({
        tableViewTopConstraint_,
        tableView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        tableView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        tableView_->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
    });
}

void QVBindCardStatusViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The page is left only through handlePageBackEvent while it shows.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    // Set on each appearance, because viewDidDisappear has cleared it if the page was covered and
    // comes back.
    backSwipeOff_ = true;
}

void QVBindCardStatusViewController::viewDidDisappear(bool animated) {
    QVBaseViewController::viewDidDisappear(animated);
    // Whatever took the page off screen (a pop by someone else, pop to root, a page pushed
    // over it, a tab change), the app's back swipe must not stay off.
    restoreBackSwipe();
}

void QVBindCardStatusViewController::handleBackEvent(QVSender sender) {
    handlePageBackEvent(sender);
}

void QVBindCardStatusViewController::restoreBackSwipe() {
    // The flag makes this run once per appearance. The back action, viewDidDisappear and the
    // destructor may all call it, and a late call must not switch on a swipe that another page has
    // since turned off.
    if (!backSwipeOff_) return;
    backSwipeOff_ = false;
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
    // After a pop the page may have no navigation controller any more; the app-wide switch above
    // is restored regardless.
    if (auto nav = std::dynamic_pointer_cast<QVNavigationController>(navigationController()))
        nav->setInteractivePopGestureRecognizerEnable(true);
}

std::shared_ptr<QVBindCardStatusFooterViewController>
QVBindCardStatusViewController::footerViewController() {
    // Made on first use and kept in a member, because the table is handed only the view and the
    // button's controller must live on.
    if (!footerViewController_) {
        footerViewController_ = ViewController::make<QVBindCardStatusFooterViewController>();
        auto button = footerViewController_->submitButton();  // loads the view
        // The page owns the footer and the footer its button, so a strong pointer in the button's
        // closure would form a cycle and the page would never be freed.
        std::weak_ptr<QVBindCardStatusViewController> weak =
            std::static_pointer_cast<QVBindCardStatusViewController>(shared_from_this());
        button->addTarget(
            std::weak_ptr<const void>(shared_from_this()),
            [weak](Control& control) {
                if (auto self = weak.lock())
                    self->handlePageBackEvent(
                        std::static_pointer_cast<View>(control.shared_from_this()));
            },
            ControlEventTouchUpInside);
        // The title is chosen once, when the footer is made; a type changed after that does not
        // alter it.
        if (bankCardCheckingType_ == QVBankCardCheckingTypePhotoSubmitted)
            button->setTitle(kBackToMyCardsTitle, ControlStateNormal);
    }
    return footerViewController_;
}

// ---- Table

long QVBindCardStatusViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                     long section) {
    (void)tableView, (void)section;
    return 1;
}

std::shared_ptr<TableViewCell> QVBindCardStatusViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)indexPath;
    auto cell = QVBindCardStatusCell::cellWithTableView(tableView);
    // The same cast value feeds cellHeight below, so the row's height and its content are worked
    // out from one type.
    cell->setBankCardCheckingType(static_cast<QVBindCardStatusCheckingType>(bankCardCheckingType_));
    return cell;
}

double QVBindCardStatusViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return QVBindCardStatusCell::cellHeight(
        static_cast<QVBindCardStatusCheckingType>(bankCardCheckingType_));
}

double QVBindCardStatusViewController::tableView_heightForFooterInSection(TableView& tableView,
                                                                          long section) {
    (void)tableView, (void)section;
    return QVBindCardStatusFooterViewController::heightForFooterView(bankCardCheckingType_);
}

std::shared_ptr<View> QVBindCardStatusViewController::tableView_viewForFooterInSection(
    TableView& tableView, long section) {
    (void)tableView, (void)section;
    return footerViewController()->view();
}

void QVBindCardStatusViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // With a height of 600 the limits are 200 and -200. Scrolled up by 200 or more, the root turns
    // dark to match the lower half; pulled down by 200 or more, the lower half turns light to
    // match the root. In between each keeps its own colour.
    const double h = view()->bounds().height();
    const double y = scrollView.contentOffset().y;
    view()->setBackgroundColor(
        QVColor::colorWithValue(y >= h / 3 ? kStatusDark : kStatusLightGrey));
    bottomBackgroundView_->setBackgroundColor(
        QVColor::colorWithValue(y <= -h / 3 ? kStatusLightGrey : kStatusDark));
}

// ---- Leaving

void QVBindCardStatusViewController::handlePageBackEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::card03ModuleBuriedPointEvent("card03005");
    // Keep the page alive while the stack lets go of it.
    auto keep = shared_from_this();
    // The pop comes before the swipe is restored, so the swipe is still off while the stack
    // changes. The later viewDidDisappear then finds the flag cleared and does nothing.
    popToErrandStart();
    restoreBackSwipe();
}

// Picks the page to return to by testing fixed positions near the root first and searching the
// whole stack only when none of them fits. The order of the tests matters, as the first match
// returns. A page without a navigation controller stays where it is.
void QVBindCardStatusViewController::popToErrandStart() {
    auto nav = navigationController();
    if (!nav) return;
    // popTo indexes this list only at positions statusStackIs has just matched, so the index is in
    // range and the entry is not null.
    const auto stack = nav->viewControllers();
    auto popTo = [&](std::size_t index) { nav->popToViewController(stack[index], true); };
    auto popOne = [&] { nav->popViewControllerAnimated(true); };

    if (statusStackIs(stack, 1, kStatusMyBankCards)) return popTo(1);
    if (statusStackIs(stack, 1, kStatusCurrentBaby)) {
        // For root, kStatusCurrentBaby, kStatusMyBankCards and this page, the pop goes to index 2;
        // with any other page at index 2 it goes back to index 1.
        if (statusStackIs(stack, 2, kStatusMyBankCards) || statusStackIs(stack, 2, kStatusBuy))
            return popTo(2);
        return popTo(1);
    }
    if (statusStackIs(stack, 1, kStatusBuy)) return popTo(1);
    // A web page at index 1 counts only with one of these two pages right above it. Otherwise the
    // tests go on, and root, web page, kStatusDreamPlan and this page ends at kStatusDreamPlan
    // through the search below.
    if (statusStackIs(stack, 1, kStatusWebView) &&
        (statusStackIs(stack, 2, kStatusRentOrMortgage) ||
         statusStackIs(stack, 2, kStatusAddRate))) {
        if (statusStackIs(stack, 3, kStatusMyBankCards)) return popTo(3);
        // Without the card list at index 3 just the top page goes, which leaves the user on
        // whatever lies directly beneath.
        return popOne();
    }
    // The same rule as above, one position lower because no web page comes first.
    if (statusStackIs(stack, 1, kStatusRentOrMortgage) || statusStackIs(stack, 1, kStatusAddRate)) {
        if (statusStackIs(stack, 2, kStatusMyBankCards)) return popTo(2);
        return popOne();
    }
    // The topmost page of each kind, from the root upwards.
    std::shared_ptr<ViewController> dream, addRate, myCards, salarySetting, salaryAlready;
    for (const auto& vc : stack) {
        if (!vc) continue;
        const std::string name = statusPageName(*vc);
        if (name == kStatusDreamPlan) dream = vc;
        if (name == kStatusAddRate) addRate = vc;
        if (name == kStatusMyBankCards) myCards = vc;
        if (name == kStatusSalarySetting) salarySetting = vc;
        if (name == kStatusSalaryAlready) salaryAlready = vc;
    }
    auto popToFound = [&](const std::shared_ptr<ViewController>& vc) {
        nav->popToViewController(vc, true);
    };
    // This page wins over all the others found, even over a card list higher in the stack.
    if (dream) return popToFound(dream);
    // In this and the next two tests the card list is preferred when the stack has one. A card
    // list alone triggers none of them, so it falls through to the root.
    if (addRate) return popToFound(myCards ? myCards : addRate);
    if (salarySetting) return popToFound(myCards ? myCards : salarySetting);
    if (salaryAlready) return popToFound(myCards ? myCards : salaryAlready);
    nav->popToRootViewControllerAnimated(true);
}
