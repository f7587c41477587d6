/*
 * Lists the user's rent and mortgage plans below a summary row and leads to a plan's detail or to
 * adding a new one. Each appearance queues a connection item; its reply passes two checks, the
 * reply dictionary and the parser, before handleListData replaces the rows. That method also
 * decides whether the add bar shows and stores the space it takes, which layOutTable turns into
 * frames. The row order set there is what the table methods rely on to pick heights, cell types
 * and item types. Back navigation changes when a set-up success page is in the navigation stack.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVListReplyChecks.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanDetailViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingSuccessedViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVRentOrMortgagePlan/Model/ProtocolModel/QVRentOrMortgagePlanProtocolRequests.h"
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanListView/QVRentOrMortgagePlanListCells.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Passed to showInView for the loading toast put up before each list request.
constexpr double kRentListLoadingDelay = 30;

}  // namespace

// The raw pointer is needed because shared_from_this no longer works during destruction. The cast
// matters as well: with several base classes the delegate part can have a different address from
// the page, and the item was created with the delegate pointer.
QVRentOrMortgagePlanListViewController::~QVRentOrMortgagePlanListViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

std::shared_ptr<QVRentOrMortgagePlanListViewController>
QVRentOrMortgagePlanListViewController::self() {
    return std::static_pointer_cast<QVRentOrMortgagePlanListViewController>(shared_from_this());
}

void QVRentOrMortgagePlanListViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // Starting from an empty list makes the first request run with "no rows yet", a flag that both
    // reply checks receive.
    itemList().clear();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    navigationBar()->setLeftBarItemTarget(
        self(), &QVRentOrMortgagePlanListViewController::handleBackButtonClickEvent);
    setShowPullToRefresh(false);
    setShowInfiniteScrolling(false);
    if (auto table = tableView()) {
        table->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setAccessibilityIdentifier("rentListTable");
        table->setRefreshHeader(nullptr);
        table->setRefreshFooter(nullptr);
        table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
    buildViews();
    // buildViews adds its views after the navigation bar exists, so the bar is raised again to
    // stay above them.
    view()->bringSubviewToFront(navigationBar());
}

void QVRentOrMortgagePlanListViewController::buildViews() {
    const double s = QVDeviceInfo::uiScaleForWidth();
    auto root = view();
    const auto bounds = root->bounds();
    const double top = QVNavigationBar::navigationBarHeight();
    const double barHeight = 72 * s;

    // The empty view fills the area below the navigation bar. It takes no touches, so it can't
    // block the table it lies over, and it stays hidden until a reply has been handled.
    noDataView_ = View::make<View>(Rect{0, top, bounds.size.width, bounds.size.height - top});
    noDataView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    noDataView_->setUserInteractionEnabled(false);
    noDataView_->setHidden(true);
    noDataView_->setAccessibilityIdentifier("rentListEmptyView");
    auto tip = View::make<Label>(Rect{0, 100, bounds.size.width, 20});
    tip->setAutoresizingMask(FlexibleWidth);
    tip->setText("暂无房租房贷计划");
    tip->setFont(QVFont::fontSize(14));
    tip->setTextColor(QVColor::colorWithValue(0xFF999999));
    tip->setTextAlignment(TextAlignment::Center);
    noDataView_->addSubview(tip);
    root->addSubview(noDataView_);

    bottomView_ =
        View::make<View>(Rect{0, bounds.size.height - barHeight, bounds.size.width, barHeight});
    bottomView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    bottomView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    // The shadow is drawn one point above the bar, outside its bounds, so clipping would cut it
    // off.
    bottomView_->setClipsToBounds(false);
    bottomView_->layer().setShadowColor(QVColor::colorWithValue(0xFFCCCCCC));
    bottomView_->layer().setShadowOffset(Size{0, -1});
    bottomView_->layer().setShadowOpacity(1);
    bottomView_->setAccessibilityIdentifier("rentListBottomView");
    // Starts 1 below the bar's top edge and is 1 shorter, so it ends level with the bar: at scale
    // 1 it covers 1 to 72.
    bottomMaskView_ = View::make<View>(Rect{0, 1, bounds.size.width, barHeight - 1});
    bottomMaskView_->setAutoresizingMask(FlexibleWidth);
    bottomMaskView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    bottomView_->addSubview(bottomMaskView_);
    // The button is centred vertically in the bar. At scale 1 the bar is 72 and the button 46
    // high, which leaves (72 − 46) / 2 = 13 above and below.
    const double buttonHeight = 46 * s;
    addPlanButton_ = View::make<QVCommonButton>(
        Rect{15, (barHeight - buttonHeight) / 2, bounds.size.width - 30, buttonHeight});
    addPlanButton_->setAutoresizingMask(FlexibleWidth);
    addPlanButton_->setCommonButtonStyle(0);
    addPlanButton_->setTitle("新增计划", ControlStateNormal);
    addPlanButton_->setAccessibilityIdentifier("rentListAddButton");
    // The page holds the button and the button holds this block, so a strong capture would keep
    // the page alive for good.
    std::weak_ptr<QVRentOrMortgagePlanListViewController> weak = self();
    addPlanButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock())
                page->handleAddNewPlanButtonClickEvent(page->addPlanButton_);
        },
        ControlEventTouchUpInside);
    bottomView_->addSubview(addPlanButton_);
    // Hidden until a reply says that a new plan may be added; handleListData decides this anew on
    // each accepted reply.
    bottomView_->setHidden(true);
    root->addSubview(bottomView_);
    layOutTable();
}

// Places the table and the add bar from the two stored distances, so it has to run after either of
// them changes. With scale 1, a bottom constraint of 72 and a placeholder of 34, the table ends
// 106 above the view's bottom, exactly where the bar begins. With both at 0 the table reaches the
// bottom edge.
void QVRentOrMortgagePlanListViewController::layOutTable() {
    auto root = view();
    const auto bounds = root->bounds();
    const double top = QVNavigationBar::navigationBarHeight();
    const double barHeight = 72 * QVDeviceInfo::uiScaleForWidth();
    if (auto table = tableView())
        table->setFrame(
            Rect{0, top, bounds.size.width,
                 bounds.size.height - top - tableViewBottomConstraint_ - placeHolderViewHeight_});
    if (bottomView_)
        bottomView_->setFrame(Rect{0, bounds.size.height - barHeight - placeHolderViewHeight_,
                                   bounds.size.width, barHeight});
}

// Looks through the whole navigation stack, not just the page directly underneath. viewWillAppear
// and the back button both use this answer, so swipe and button stay in step.
bool QVRentOrMortgagePlanListViewController::successPageBelow() const {
    auto nav = navigationController();
    if (!nav) return false;
    for (const auto& page : nav->viewControllers())
        if (std::dynamic_pointer_cast<QVRentOrMortgagePlanSettingSuccessedViewController>(page))
            return true;
    return false;
}

void QVRentOrMortgagePlanListViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // A swipe would go back one page, into the finished set-up flow, whereas the back button jumps
    // to the root in this case. The gesture is therefore turned off while this page shows.
    if (successPageBelow())
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    loadDataNetRequest();
}

void QVRentOrMortgagePlanListViewController::viewDidDisappear(bool animated) {
    QVTableViewController::viewDidDisappear(animated);
    // The gesture switch is a static setting and not tied to this page, so it is turned on again
    // on leaving. Pushing a detail page also comes through here; viewWillAppear turns the gesture
    // off again on return if needed.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
}

// ---- Loading

void QVRentOrMortgagePlanListViewController::loadDataNetRequest() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kRentListLoadingDelay);
    // The post data has to be built before the item reads it from the builder.
    auto builder = QVRentOrMortgagePlanListBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    // The type is compared again in qvConnectionItem, so a reply of another type never reaches
    // handleListData.
    item->setConnectionType(QVConnectionTypeRentOrMortgagePlanList);
    item->setIsLimitTime(false);
    // Added last, once headers, type and time limit are set, so that the item doesn't start half
    // configured.
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVRentOrMortgagePlanListViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    // The helper gets the error, whether rows are already on screen and a way to load again.
    // Without a dictionary nothing further happens here, and the existing rows stay.
    auto dictionary = QVListReplyDictionary(*this, item, error, !itemList().empty(), reloadBlock());
    if (dictionary && item->connectionType() == QVConnectionTypeRentOrMortgagePlanList)
        handleListData(*dictionary);
}

// Given to the reply checks as their retry action. It holds the page weakly, so a retry started
// after the page has gone does nothing.
std::function<void()> QVRentOrMortgagePlanListViewController::reloadBlock() {
    std::weak_ptr<QVRentOrMortgagePlanListViewController> weak = self();
    return [weak] {
        if (auto page = weak.lock()) page->loadDataNetRequest();
    };
}

void QVRentOrMortgagePlanListViewController::handleListData(const nlohmann::json& dictionary) {
    auto parser = QVRentOrMortgagePlanListParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // The parser's verdict comes before any change to the rows, so a rejected reply leaves the old
    // list, plan id and bar as they were.
    if (!QVListParserAccepted(*this, *parser, QVConnectionTypeRentOrMortgagePlanList,
                              !itemList().empty(), reloadBlock()))
        return;
    hideLoadFailure();
    auto& rows = itemList();
    rows.clear();
    // Kept for the pages opened from here: both the detail page and the set-up page receive it.
    planId_ = parser->planId();
    // The summary is a copy: the parser refills its own record on the next reply.
    rows.push_back(std::make_shared<QVRentOrMortgagePlanListInfoItem>(
        *parser->rentOrMortgagePlanListInfoItem()));
    // Plans follow the summary, so plan n of the reply, counted from 0, sits in row n + 1; three
    // plans make four rows.
    for (const auto& plan : parser->listItemArray()) rows.push_back(plan);
    const double s = QVDeviceInfo::uiScaleForWidth();
    // The status decides whether the bar shows and how much room it gets. At scale 1 the table
    // gives up 72, or 106 on an iPhone X, where 34 more is kept free below the bar. On other
    // devices the placeholder isn't touched.
    if (parser->rentOrMortgagePlanListInfoItem()->showAddNewPlanStatus == 1) {
        bottomView_->setHidden(false);
        if (isIPhoneX()) placeHolderViewHeight_ = 34;
        tableViewBottomConstraint_ = 72 * s;
    } else {
        bottomView_->setHidden(true);
        if (isIPhoneX()) placeHolderViewHeight_ = 0;
        tableViewBottomConstraint_ = 0;
    }
    // Comes after both distances are set and before the reload, so the rows are laid out in the
    // table's final frame.
    layOutTable();
    noDataView_->setHidden(!rows.empty());
    tableView()->reloadData();
}

// ---- Table

long QVRentOrMortgagePlanListViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList().size());
}

double QVRentOrMortgagePlanListViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list gets height 0 here and a spacer cell below, so a stale index can't
    // read past the end.
    if (row >= itemList().size()) return 0;
    // Row 0 is the summary, the plans follow.
    return row == 0 ? QVRentOrMortgagePlanListHeadCell::cellHeight()
                    : QVReneOrMortgagePlanListCell::cellHeight();
}

std::shared_ptr<TableViewCell>
QVRentOrMortgagePlanListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < itemList().size()) {
        // The item type follows from the position alone, so this has to match the order in which
        // handleListData fills the list: summary first, then plans.
        if (row == 0)
            return tableView_addRentOrMortgagePlanListInfoItem(
                tableView, itemAt<QVRentOrMortgagePlanListInfoItem>(row));
        return tableView_addRentOrMortgagePlanListItem(tableView,
                                                       itemAt<QVRentOrMortgagePlanListItem>(row));
    }
    return cellForSpace(tableView);
}

std::shared_ptr<TableViewCell>
QVRentOrMortgagePlanListViewController::tableView_addRentOrMortgagePlanListInfoItem(
    TableView& tableView, const std::shared_ptr<QVRentOrMortgagePlanListInfoItem>& item) {
    // The cast gives null when there is no cell to reuse, and a new one is made under the same
    // identifier so that it can be found for reuse later.
    auto cell = std::dynamic_pointer_cast<QVRentOrMortgagePlanListHeadCell>(
        tableView.dequeueReusableCellWithIdentifier("QVRentOrMortgagePlanListHeadCell"));
    if (!cell)
        cell = View::make<QVRentOrMortgagePlanListHeadCell>(TableViewCellStyle::Default,
                                                            "QVRentOrMortgagePlanListHeadCell");
    cell->setItem(item);
    return cell;
}

std::shared_ptr<TableViewCell>
QVRentOrMortgagePlanListViewController::tableView_addRentOrMortgagePlanListItem(
    TableView& tableView, const std::shared_ptr<QVRentOrMortgagePlanListItem>& item) {
    auto cell = std::dynamic_pointer_cast<QVReneOrMortgagePlanListCell>(
        tableView.dequeueReusableCellWithIdentifier("QVReneOrMortgagePlanListCell"));
    if (!cell)
        cell = View::make<QVReneOrMortgagePlanListCell>(TableViewCellStyle::Default,
                                                        "QVReneOrMortgagePlanListCell");
    cell->setItem(item);
    // Set on each use and not only for new cells: a reused cell would otherwise still open the
    // plan it showed before. The item is captured strongly, so a tap opens the plan that was drawn
    // even if the list has since been refilled.
    std::weak_ptr<QVRentOrMortgagePlanListViewController> weak = self();
    cell->setRentOrMortgagePlanListCellBlock([weak, item] {
        auto page = weak.lock();
        if (!page) return;
        QVBuriedPointTool::house03ModuleBuriedPointEvent("house03001");
        auto detail = ViewController::make<QVRentOrMortgagePlanDetailViewController>();
        // Type and ids are set before the push because the detail page reads the type in
        // viewDidLoad and sends the ids when it appears.
        detail->setPlanType(item->planType);
        detail->setPlanId(page->planId_);
        detail->setRentOrMortgagePlanId(item->rentOrMortgagePlanId);
        if (auto nav = page->navigationController()) nav->pushViewController(detail, true);
    });
    return cell;
}

// ---- Buttons

void QVRentOrMortgagePlanListViewController::handleAddNewPlanButtonClickEvent(QVSender) {
    QVBuriedPointTool::house03ModuleBuriedPointEvent("house03002");
    auto setting = ViewController::make<QVRentOrMortgagePlanSettingViewController>();
    // Type 1 starts a new plan, so only planId_ is passed; the detail page uses 2 and adds the
    // plan's own id and values.
    setting->setPlanSettingType(1);
    setting->setPlanId(planId_);
    if (auto nav = navigationController()) nav->pushViewController(setting, true);
}

void QVRentOrMortgagePlanListViewController::handleBackButtonClickEvent(QVSender) {
    auto nav = navigationController();
    if (!nav) return;
    // After a completed set-up, going back one page would land in the flow just finished, so the
    // whole stack is popped to its root.
    if (successPageBelow()) {
        nav->popToRootViewControllerAnimated(true);
        return;
    }
    nav->popViewControllerAnimated(true);
}
