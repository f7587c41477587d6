/*
 * Runs the current product page as the hub between a manager that loads data, a presenter that
 * supplies cells and footer, and an event handler that carries out taps. Init builds all three and
 * must run before viewDidLoad, which uses them. Manager codes arrive in one callback and update
 * the presenter and the views; presenter codes arrive in another and mostly go to the event
 * handler, whose reserve request returns through the page to the manager. The footer is pinned to
 * the page instead of scrolling, so its height also drives the table's bottom constraint.
 */
#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// The root and bottom backgrounds switch between these two as the table scrolls, see
// scrollViewDidScroll.
constexpr std::uint32_t kPageDark = 0xFF373737;
constexpr std::uint32_t kPageLight = 0xFFF5F4F1;
constexpr double kOperationButtonSize = 60;
// Serves as the height of the bottom strip and as the space kept free under the footer, so both
// must use this one value.
constexpr double kHomeIndicatorHeight = 34;

// The operations button's distance from the bottom by screen class.
double pageOperationButtonBottom() {
    // Screen classes not listed share the default of 85, which is also the constant the button's
    // constraint starts with.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize5S:
            return 84;
        case KQVDeviceScreenSize6Plus:
            return 103;
        case KQVDeviceScreenSizeX:
            return 119;
        default:
            return 85;
    }
}
}  // namespace

void QVCurrentBabyViewController::init() {
    QVBaseViewController::init();
    // The callbacks below capture this weak pointer because the page owns the objects that store
    // them; a strong capture would form a cycle and the page would never be freed.
    // shared_from_this needs a page already owned by a shared_ptr, so this work cannot move into
    // the constructor.
    std::weak_ptr<QVCurrentBabyViewController> weak =
        std::static_pointer_cast<QVCurrentBabyViewController>(shared_from_this());

    mgr_ = std::make_shared<QVCurrentBabyMgr>();
    mgr_->setCurrentBabyMgrEventCallBackBlock([weak](long code, const std::any& object) {
        if (auto self = weak.lock()) self->handleCurrentBabyMgrEventCallBackEvent(code, object);
    });

    presenter_ = std::make_shared<QVCurrentBabyPresenter>();
    presenter_->setContainerViewController(weak);
    // The array is handed over only here; a reload event later passes just the info item.
    presenter_->setDataArray(mgr_->dataArray());
    presenter_->setCurrentBabyPresenterEventCallBackBlock(
        [weak](unsigned long code, const std::any& object) {
            if (auto self = weak.lock())
                self->handleCurrentBabyPresenterEventCallBackEvent(code, object);
        });

    event_ = std::make_shared<QVCurrentBabyEvent>();
    event_->setContainerViewController(weak);
    // The handler sees the same page twice, as the container to push from and as the interface to
    // reserve through, and holds it weakly in both roles.
    event_->setCurrentBabyEventInterface(std::weak_ptr<QVCurrentBabyEventInterface>(
        std::static_pointer_cast<QVCurrentBabyEventInterface>(weak.lock())));
    event_->setPaymentMgr(std::make_shared<QVPaymentMgr>());
}

void QVCurrentBabyViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(kPageLight));

    bottomBackgroundView_ = View::make<View>();
    bottomBackgroundView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomBackgroundView_->setBackgroundColor(QVColor::colorWithValue(kPageDark));
    // Index 0 puts this view under the table, which goes in at 1 with a clear background, so the
    // colours behind show wherever no row covers them.
    root->insertSubview(bottomBackgroundView_, 0);

    tableView_ = View::make<TableView>(Rect{}, TableViewStyle::Plain);
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier("currentBabyTableView");
    auto self = std::static_pointer_cast<QVCurrentBabyViewController>(shared_from_this());
    // The page is delegate and data source of a table it owns, so both links are weak to avoid an
    // ownership cycle.
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::shared_ptr<TableViewDelegate>(self)));
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::shared_ptr<TableViewDataSource>(self)));
    root->insertSubview(tableView_, 1);

    bottomHomeIndicatorView_ = View::make<View>();
    bottomHomeIndicatorView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomHomeIndicatorView_->setBackgroundColor(QVColor::colorWithValue(kPageDark));
    root->addSubview(bottomHomeIndicatorView_);

    operationButton_ = Button::buttonWithType(ButtonType::Custom);
    operationButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Stays hidden until an operations item passes the checks in handleShowOperationButtonEvent.
    operationButton_->setHidden(true);
    operationButton_->setAccessibilityIdentifier("currentBabyOperationButton");
    // The button belongs to the page, so its tap closure must not hold the page strongly.
    std::weak_ptr<QVCurrentBabyViewController> weak = self;
    operationButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleOperationsJumpEvent();
        },
        ControlEventTouchUpInside);
    root->addSubview(operationButton_);

    // This constraint and the next two are kept as members because their constants change later.
    // The bottom ones start from the root's anchor, so a larger constant moves the view up: 85
    // leaves the button's lower edge 85 points above the root's.
    tableViewTopConstraint_ = tableView_->topAnchor().constraintEqualToAnchor(
        root->topAnchor(), QVNavigationBar::navigationBarHeight());
    operationButtonBottomConstraint_ =
        root->bottomAnchor().constraintEqualToAnchor(operationButton_->bottomAnchor(), 85);
    tableViewBottomConstraint_ =
        root->bottomAnchor().constraintEqualToAnchor(tableView_->bottomAnchor());
    LayoutConstraint::activateConstraints({
        tableViewTopConstraint_,
        tableView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        tableView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        tableViewBottomConstraint_,
        bottomBackgroundView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        bottomBackgroundView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        bottomBackgroundView_->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
        bottomBackgroundView_->heightAnchor().constraintEqualToAnchor(root->heightAnchor(), 0.5, 0),
        bottomHomeIndicatorView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        bottomHomeIndicatorView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        bottomHomeIndicatorView_->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
        bottomHomeIndicatorView_->heightAnchor().constraintEqualToConstant(kHomeIndicatorHeight),
        operationButtonBottomConstraint_,
        root->trailingAnchor().constraintEqualToAnchor(operationButton_->trailingAnchor(), 15),
        operationButton_->widthAnchor().constraintEqualToConstant(kOperationButtonSize),
        operationButton_->heightAnchor().constraintEqualToConstant(kOperationButtonSize),
    });
    // The bar stays above the table.
    if (auto bar = navigationBar()) root->bringSubviewToFront(bar);

    // The views must exist before the presenter receives them. The cache load comes after the
    // footer is placed, so a reload event raised during it finds the table and footer ready.
    presenter_->handleSetupSubViewsEvent(tableView_, navigationBar());
    presenter_->updateNavigationTitleImageView(nullptr);
    placeFooter();
    mgr_->handleLoadCurrentBabyCacheDataEvent();

    // Whether this strip is hidden also decides if viewDidLayoutSubviews keeps its 34 points free
    // under the footer.
    bottomHomeIndicatorView_->setHidden(!isIPhoneX());
    operationButtonBottomConstraint_->setConstant(pageOperationButtonBottom());
    // Either test is enough to replace the bar height set above with 88.
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX || isIPhoneX())
        tableViewTopConstraint_->setConstant(88);
}

void QVCurrentBabyViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // userType_ is what the last reload left, since this appearance's request is only sent below.
    // On a first appearance it can come only from cached data or its initial value.
    if (userType_ == 1) {
        QVBuriedPointTool::buriedPointEvent(std::string("details01"), std::string("details01001"));
        QVBuriedPointTool::buriedPointEvent(std::string("details01"), std::string("details01002"));
    }
    QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::Default);
    // Sent on each appearance, so coming back from a pushed screen loads the figures again.
    mgr_->handleLoadCurrentBabyInfoNetRequestEvent();
}

void QVCurrentBabyViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    auto footer = presenter_->shownFootorView();
    if (!footer || !isViewLoaded()) return;
    const auto bounds = view()->bounds();
    // The presenter is asked directly because the page's own footer method answers 0. With a page
    // 800 high, a visible strip of 34 and a footer of 60, the footer starts at 800 - 34 - 60 = 706
    // and the table ends 94 above the bottom.
    const double height = presenter_->tableView_heightForFooterInSection(*tableView_, 0);
    const double indicator = bottomHomeIndicatorView_->isHidden() ? 0 : kHomeIndicatorHeight;
    footer->setFrame(Rect{0, bounds.height() - indicator - height, bounds.width(), height});
    // The rows end above the footer: none rests under it, out of sight and reach.
    if (tableViewBottomConstraint_->constant() != indicator + height) {
        tableViewBottomConstraint_->setConstant(indicator + height);
        view()->setNeedsLayout();
    }
}

void QVCurrentBabyViewController::placeFooter() {
    // A reload event may arrive before the view is loaded, when there is no table or root view to
    // place the footer in.
    if (!tableView_) return;
    auto footer = presenter_->tableView_viewForFooterInSection(*tableView_, 0);
    if (!footer) return;
    // The superview test keeps repeated calls from adding the same footer again. Adding puts it on
    // top of its siblings, so the strip and the operations button are then raised above it.
    if (footer->superview() != view()) view()->addSubview(footer);
    view()->bringSubviewToFront(bottomHomeIndicatorView_);
    view()->bringSubviewToFront(operationButton_);
    // Called directly so that the footer gets its frame and the table its bottom edge now, without
    // waiting for the next layout pass.
    viewDidLayoutSubviews();
}

void QVCurrentBabyViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    // Ends the Default style set in viewWillAppear. LightContent is applied whatever style was in
    // use before the page appeared.
    QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::LightContent);
}

std::shared_ptr<QVCommonButton> QVCurrentBabyViewController::buyButton() const {
    // Null as long as the presenter shows no footer, so callers must check the result.
    auto footer = presenter_->shownFootorView();
    return footer ? footer->immediateSubmitButton() : nullptr;
}

// ---- Manager and presenter events

void QVCurrentBabyViewController::showToast(const std::any& message, double hideDelay) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, and the
    // match is exact: a plain character pointer would not pass. That is why the wrong type message
    // is wrapped in std::string before it comes here.
    auto text = std::any_cast<std::string>(&message);
    if (!text || !isViewLoaded()) return;
    QVToastView::sharedToastViewWithText(*text)->showInView(view(), hideDelay);
}

// Each code fixes the type its payload must have. Most cases skip a payload of another type, while
// a failed load still shows the failure view, only without text.
void QVCurrentBabyViewController::handleCurrentBabyMgrEventCallBackEvent(
    long code, const std::any& contextObject) {
    switch (code) {
        case KQVCurrentBabyMgrEventReloadData: {
            auto item = mgr_->currentBabyInfoItem();
            // Only real data removes the failure view; a reload without an item leaves it up.
            if (item) hideLoadFailure();
            // The presenter must have the new item before reloadData, because the table reads its
            // rows back through the presenter.
            presenter_->setCurrentBabyInfoItem(item);
            // Without an item the last known type is kept, so the usage events in viewWillAppear
            // still follow it.
            userType_ = item ? item->userType : userType_;
            presenter_->updateNavigationTitleImageView(item);
            if (tableView_) tableView_->reloadData();
            // The new item may change the footer or its height, so it is placed and measured
            // again.
            placeFooter();
            break;
        }
        case KQVCurrentBabyMgrEventServerMessage:
        case KQVCurrentBabyMgrEventNetMessage:
            showToast(contextObject, 1.5);
            break;
        case KQVCurrentBabyMgrEventHideLoading: {
            QVToastView::sharedToastView()->hide();
            // The same event ends both kinds of loading, the toast and a pull to refresh, so the
            // header is stopped only if it is running.
            auto header = tableView_ ? tableView_->refreshHeader() : nullptr;
            if (header && header->isRefreshing()) header->endRefreshing();
            break;
        }
        case KQVCurrentBabyMgrEventShowLoading:
            if (isViewLoaded())
                QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), 30);
            break;
        case KQVCurrentBabyMgrEventReserveSuccess:
            if (auto item = std::any_cast<std::shared_ptr<QVReserveInvestmentItem>>(&contextObject))
                presenter_->handleReserveInvestSuccessEvent(*item);
            break;
        case KQVCurrentBabyMgrEventWrongType:
            showToast(std::string(kWrongTypeMessage), 3);
            break;
        case KQVCurrentBabyMgrEventLoadFailed: {
            if (!isViewLoaded()) break;
            // The retry closure is handed to the failure view and may outlive this call, so it
            // holds the manager weakly and does nothing once the manager is gone.
            std::weak_ptr<QVCurrentBabyMgr> weakMgr = mgr_;
            auto retry = [weakMgr] {
                if (auto mgr = weakMgr.lock()) mgr->handleLoadCurrentBabyInfoNetRequestEvent();
            };
            // A structured error is tried first and passed on whole. Otherwise the payload is read
            // as text, and anything else becomes an empty optional.
            if (const auto* refusal = std::any_cast<QVRequestError>(&contextObject)) {
                showLoadFailure(false, *refusal, retry);
                break;
            }
            auto text = std::any_cast<std::string>(&contextObject);
            showLoadFailure(false, text ? OptString(*text) : std::nullopt, retry);
            break;
        }
        case KQVCurrentBabyMgrEventOperations:
            if (auto item =
                    std::any_cast<std::shared_ptr<QVCurrentBabyOperationsItem>>(&contextObject)) {
                // The pointer inside may itself be null; the call below then hides the button.
                operationsItem_ = *item;
                handleShowOperationButtonEvent();
            }
            break;
        default:
            break;
    }
}

// Translates presenter codes into handler calls. A payload is unpacked only where the handler
// needs one, and a mismatch drops the tap.
void QVCurrentBabyViewController::handleCurrentBabyPresenterEventCallBackEvent(
    unsigned long code, const std::any& contextObject) {
    switch (code) {
        case KQVCurrentBabyPresenterEventRefresh: {
            auto header = tableView_ ? tableView_->refreshHeader() : nullptr;
            // Loads only while the header is still spinning, so a refresh event arriving after it
            // has stopped sends no request. The hide loading event later ends the spin.
            if (header && header->isRefreshing()) mgr_->handleLoadCurrentBabyInfoNetRequestEvent();
            break;
        }
        case KQVCurrentBabyPresenterEventBack:
            event_->handleBackButtonEvent();
            break;
        case KQVCurrentBabyPresenterEventCharts:
            event_->handleChartsButtonEvent();
            break;
        case KQVCurrentBabyPresenterEventHistoryYield:
            event_->handleHistoryYieldButtonEvent();
            break;
        case KQVCurrentBabyPresenterEventMillionIncome:
            event_->handleMillionIncomeButtonEvent();
            break;
        case KQVCurrentBabyPresenterEventQuestion:
            if (auto item = std::any_cast<std::shared_ptr<QVCurrentBabyInfoItem>>(&contextObject))
                event_->handleQuestionButtonEvent(*item);
            break;
        case KQVCurrentBabyPresenterEventGuarantee:
            if (auto item = std::any_cast<std::shared_ptr<QVCurrentBabyInfoItem>>(&contextObject))
                event_->handleShowOverallGuaranteeViewControllerEvent(*item);
            break;
        case KQVCurrentBabyPresenterEventAllVolume:
            event_->handleALLVolumeButtonEvent();
            break;
        case KQVCurrentBabyPresenterEventVestor:
            event_->handleVestorButtonEvent();
            break;
        case KQVCurrentBabyPresenterEventSubmit:
            // The flag tells whether the timer has ended: true leads to buying and false to
            // reserving.
            if (auto started = std::any_cast<bool>(&contextObject))
                event_->handleSubmitButtonEvent(*started);
            break;
        case KQVCurrentBabyPresenterEventAverAmount:
            // One code serves two page heads. The payload holds a single type, so at most one of
            // the casts succeeds and selects the link to open; the owner case below works the same
            // way.
            if (auto head =
                    std::any_cast<std::shared_ptr<QVCurrentBabyUnloginTopItem>>(&contextObject))
                event_->handleUnloginTopProductAverAmount(*head);
            else if (auto figures = std::any_cast<std::shared_ptr<QVCurrentBabyAccumulateItem>>(
                         &contextObject))
                event_->handleAccumulateProductAverAmount(*figures);
            break;
        case KQVCurrentBabyPresenterEventAverOwner:
            if (auto head =
                    std::any_cast<std::shared_ptr<QVCurrentBabyUnloginTopItem>>(&contextObject))
                event_->handleUnloginTopProductAverOwner(*head);
            else if (auto figures = std::any_cast<std::shared_ptr<QVCurrentBabyAccumulateItem>>(
                         &contextObject))
                event_->handleAccumulateProductAverOwner(*figures);
            break;
        default:
            break;
    }
}

void QVCurrentBabyViewController::handleReserveInvestmentRequestEvent() {
    // Last step of a reservation: submit tap, event handler, this interface method, manager. The
    // result comes back as a reserve success or message event.
    mgr_->handleReserveInvestmentNetRequestEvent();
}

// ---- Table

long QVCurrentBabyViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                  long section) {
    // Row count, cells and heights all come from the presenter, so they must describe the same
    // item; change its data only together with a table reload.
    return presenter_->tableView_numberOfRowsInSection(tableView, section);
}

std::shared_ptr<TableViewCell> QVCurrentBabyViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    return presenter_->tableView_cellForRowAtIndexPath(tableView, indexPath);
}

double QVCurrentBabyViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    return presenter_->tableView_heightForRowAtIndexPath(tableView, indexPath);
}

// The footer is pinned by the page (placeFooter), not scrolled with the rows.
double QVCurrentBabyViewController::tableView_heightForFooterInSection(TableView& tableView,
                                                                       long section) {
    (void)tableView;
    (void)section;
    // The real height already goes into the table's bottom constraint. Returning it here as well
    // would reserve the space twice.
    return 0;
}

std::shared_ptr<View> QVCurrentBabyViewController::tableView_viewForFooterInSection(
    TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return nullptr;
}

void QVCurrentBabyViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (!isViewLoaded()) return;
    const double h = view()->bounds().size.height;
    const double y = scrollView.contentOffset().y;
    // The root shows behind the clear table and the bottom view covers its lower half. With h =
    // 720 the limits are 120 and -120: from 120 on both are dark, down to -120 and beyond both are
    // light, and in between the root is light over a dark lower half.
    view()->setBackgroundColor(QVColor::colorWithValue(y >= h / 6 ? kPageDark : kPageLight));
    if (bottomBackgroundView_)
        bottomBackgroundView_->setBackgroundColor(
            QVColor::colorWithValue(y <= -h / 6 ? kPageLight : kPageDark));
    // With an active operations entry, bouncing is allowed only at or above the top: at y = -10
    // pull to refresh still works, while from y = 1 the lower end no longer springs. Without such
    // an entry the setting is left alone.
    if (operationsItem_ && operationsItem_->showStatus == 1) scrollView.setBounces(y <= 0);
}

// ---- Operations entry

void QVCurrentBabyViewController::handleShowOperationButtonEvent() {
    if (!operationButton_) return;
    // All four conditions must hold, and the item is tested first because the others read it.
    // Login is read at this moment, so a later login or logout shows only when this runs again.
    const bool show = operationsItem_ && operationsItem_->showStatus == 1 &&
                      QVUserAccount::sharedUserAccount().isLoginned() &&
                      !operationsItem_->imageUrl.empty();
    operationButton_->setHidden(!show);
    // A hidden button needs no picture, so the image is requested only past this point.
    if (!show) return;
    QVImageLoader::replaceImageWithURL(operationButton_, ControlStateNormal,
                                       operationsItem_->imageUrl);
}

void QVCurrentBabyViewController::handleOperationsJumpEvent(QVSender sender) {
    (void)sender;
    // Jump types other than 1, 2 and 3 do nothing, just like a missing item.
    if (!operationsItem_) return;
    switch (operationsItem_->jumpType) {
        case 1:
            handleOperationJumpSevenDaysDetail();
            break;
        case 2:
            handleOperationJumpAddRate();
            break;
        case 3:
            handleOperationJumpH5();
            break;
        default:
            break;
    }
}

void QVCurrentBabyViewController::handleOperationJumpSevenDaysDetail() {
    // Pushes on the app's root navigation stack, whereas the event handler uses the stack this
    // page sits in. Either pointer may be null, and then nothing opens.
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto page = QVAppRoutes::makeScreen("QVSevenDaysPlanDetailViewController");
    if (root && page) root->pushViewController(page, true);
}

void QVCurrentBabyViewController::handleOperationJumpAddRate() {
    // Uses the root stack too, with the same two checks before the push.
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto page = QVAppRoutes::makeScreen("QVAddRateInfoViewController");
    if (root && page) root->pushViewController(page, true);
}

void QVCurrentBabyViewController::handleOperationJumpH5() {
    // Tests the item again so that the method can also be called on its own; an empty link opens
    // no web page.
    if (operationsItem_ && !operationsItem_->linkUrl.empty())
        QVBaseUICommon::showWebViewControllerWithUrl(operationsItem_->linkUrl);
}
