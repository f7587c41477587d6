/*
 * Shows the plans of the current-list reply as cards, with an add button or a notice below them. A
 * request goes out when the view loads, and again on an appearance that finds isAnimationRepeat_
 * set. Its reply must pass a shared reply check and a parser check before it replaces planItems_,
 * which the table callbacks read. The same reply picks the bottom area, and its handler uses those
 * views without null checks, so buildBottomArea has to run before the first request. Cards push
 * the plan's detail page; back, by button or swipe, goes to the root of the stack.
 */
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVListReplyChecks.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVDreamPlanAssetsViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVDreamPlan/View/QVDreamPlanListCell.h"

using namespace platform::ui;

namespace {

constexpr double kDreamListLoadingDelay = 30;
// Stands in for the total handed to the history page while no reply has supplied one.
constexpr const char kDreamListNoTotal[] = "--";

}  // namespace

// The request is removed by the delegate's address. The cast selects the delegate base, whose
// address can differ from the page's own under multiple inheritance, and a raw pointer is used
// because self() cannot work once destruction has begun.
QVDreamPlanListViewController::~QVDreamPlanListViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

// Needs the page to be owned by a shared_ptr already, so it must not be called from the
// constructor or destructor.
std::shared_ptr<QVDreamPlanListViewController> QVDreamPlanListViewController::self() {
    return std::static_pointer_cast<QVDreamPlanListViewController>(shared_from_this());
}

void QVDreamPlanListViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    navigationBar()->setLeftBarItemTarget(self(),
                                          &QVDreamPlanListViewController::handleBackButtonEvent);
    std::weak_ptr<QVDreamPlanListViewController> weak = self();
    navigationBar()->setRightBarItemOnlyText(
        KQVDreamPlanHistoryItem,
        QVTargetAction::make(self(), &QVDreamPlanListViewController::handleJumpToHistoryEvent), 0);
    // With both pull gestures off and the table's refresh header and footer removed below, the
    // list is fetched only on load, on a flagged appearance or through reloadBlock.
    setShowPullToRefresh(false);
    setShowInfiniteScrolling(false);
    if (auto table = tableView()) {
        table->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setAccessibilityIdentifier("dreamListTable");
        table->setRefreshHeader(nullptr);
        table->setRefreshFooter(nullptr);
    }
    buildBottomArea();
    // buildBottomArea has just added its views to the root, so the bar is raised above them again.
    view()->bringSubviewToFront(navigationBar());
    loadDataNetRequest();
}

// Stacks the page from the bottom up: a spacer on iPhone X type screens, the button or notice
// area, then the table in what remains under the bar. With a height of 812, a scale of 1 and the
// 34 spacer, the area starts at 812 - 72 - 34 = 706, and the table ends there.
void QVDreamPlanListViewController::buildBottomArea() {
    const double s = QVDeviceInfo::uiScaleForWidth();
    auto root = view();
    const auto bounds = root->bounds();
    const double areaHeight = 72 * s;
    const double spacer = isIPhoneX() ? 34 : 0;
    const double areaTop = bounds.size.height - areaHeight - spacer;
    const double top = QVNavigationBar::navigationBarHeight();
    if (auto table = tableView()) {
        table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        table->setFrame(Rect{0, top, bounds.size.width, areaTop - top});
    }

    backgroundView_ = View::make<View>(Rect{0, top, bounds.size.width, areaTop - top});
    backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The empty view lies over the table with the same frame, so it lets touches through. It stays
    // hidden until an accepted reply brings no plans; before that the page does not claim to be
    // empty.
    backgroundView_->setUserInteractionEnabled(false);
    backgroundView_->setHidden(true);
    backgroundView_->setAccessibilityIdentifier("dreamListEmptyView");
    auto emptyTip = View::make<Label>(Rect{0, 100, bounds.size.width, 20});
    emptyTip->setAutoresizingMask(FlexibleWidth);
    emptyTip->setText("还没有正在攒钱的梦想");
    emptyTip->setFont(QVFont::fontSize(14));
    emptyTip->setTextColor(QVColor::colorWithValue(0xFF999999));
    emptyTip->setTextAlignment(TextAlignment::Center);
    backgroundView_->addSubview(emptyTip);
    root->addSubview(backgroundView_);

    bottomButtonContainView_ = View::make<View>(Rect{0, areaTop, bounds.size.width, areaHeight});
    bottomButtonContainView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    bottomButtonContainView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    // The shadow is drawn one point above the area, outside its bounds, and clipping would cut it
    // off.
    bottomButtonContainView_->setClipsToBounds(false);
    bottomButtonContainView_->layer().setShadowColor(QVColor::colorWithValue(0xFFCCCCCC));
    bottomButtonContainView_->layer().setShadowOffset(Size{0, -1});
    bottomButtonContainView_->layer().setShadowOpacity(1);
    bottomButtonContainView_->setAccessibilityIdentifier("dreamListButtonArea");
    const double buttonHeight = 57 * s;
    // Centred in the area: at a scale of 1 the top margin is (72 - 57) / 2 = 7.5.
    addPlanButton_ = View::make<QVCommonButton>(
        Rect{15, (areaHeight - buttonHeight) / 2, bounds.size.width - 30, buttonHeight});
    addPlanButton_->setAutoresizingMask(FlexibleWidth);
    addPlanButton_->setCommonButtonStyle(0);
    addPlanButton_->setTitle("新增梦想", ControlStateNormal);
    addPlanButton_->setAccessibilityIdentifier("dreamListAddButton");
    // The page owns the button and the button owns this block, so a strong capture would keep both
    // alive for good.
    std::weak_ptr<QVDreamPlanListViewController> weak = self();
    addPlanButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleAddDreamPlanButtonEvent(page->addPlanButton_);
        },
        ControlEventTouchUpInside);
    bottomButtonContainView_->addSubview(addPlanButton_);
    // Until the server says whether another plan may be added, neither area shows.
    bottomButtonContainView_->setHidden(true);
    root->addSubview(bottomButtonContainView_);

    // Has the same frame as the button area; the reply handler shows exactly one of the two.
    bottomLabelContainView_ = View::make<View>(Rect{0, areaTop, bounds.size.width, areaHeight});
    bottomLabelContainView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    bottomLabelContainView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    bottomLabelContainView_->setAccessibilityIdentifier("dreamListNoticeArea");
    bottomLabel_ = View::make<Label>(Rect{15, 0, bounds.size.width - 30, areaHeight});
    bottomLabel_->setAutoresizingMask(FlexibleWidth);
    // The number in this text is fixed. Whether the notice shows depends on the server's flag, not
    // on a count of the rows.
    bottomLabel_->setText("同时最多可进行3个梦想计划，完成后可再添加");
    bottomLabel_->setFont(QVFont::fontSize(13));
    bottomLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    bottomLabel_->setTextAlignment(TextAlignment::Center);
    bottomLabel_->setNumberOfLines(0);
    bottomLabelContainView_->addSubview(bottomLabel_);
    bottomLabelContainView_->setHidden(true);
    root->addSubview(bottomLabelContainView_);

    // Fills the strip under the bottom area; its height is 0 where there is no spacer.
    placeHolderView_ =
        View::make<View>(Rect{0, bounds.size.height - spacer, bounds.size.width, spacer});
    placeHolderView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    placeHolderView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    root->addSubview(placeHolderView_);
}

void QVDreamPlanListViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    std::weak_ptr<QVDreamPlanListViewController> weak = self();
    // Lets the block's caller ask for a reload on the next appearance. The page holds the block,
    // hence the weak capture.
    dreamPlanLoadDataBlock_ = [weak](bool repeat) {
        if (auto page = weak.lock()) page->setIsAnimationRepeat(repeat);
    };
    // Despite its name, the flag decides whether to fetch again. On an ordinary return the old
    // rows stay without a request.
    if (isAnimationRepeat_) loadDataNetRequest();
}

void QVDreamPlanListViewController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    // Taken on each appearance and given back in viewWillDisappear; without that pairing this
    // page's back rule would still govern swipes on the next page.
    popGesture_.take(*this, self());
}

void QVDreamPlanListViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    popGesture_.giveBack(*this, this);
}

void QVDreamPlanListViewController::viewDidDisappear(bool animated) {
    QVTableViewController::viewDidDisappear(animated);
    // Clears the flag after the page has gone, so a reload request made before this point is lost;
    // one made while another page covers this one survives until viewWillAppear. The opener's type
    // is reset too, so it applies to one showing only, and a reply that arrives later is parsed
    // with 0.
    isAnimationRepeat_ = false;
    planListControllerFromType_ = 0;
}

// The answer is false even for the pop gesture: the interactive pop would reveal the previous
// page, whereas back from here goes to the root. The swipe therefore only triggers the back
// button's action.
bool QVDreamPlanListViewController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    if (QVPopGestureTakeover::isPopGesture(*this, g)) handleBackButtonEvent(nullptr);
    return false;
}

// ---- Loading

void QVDreamPlanListViewController::loadDataNetRequest() {
    // Without a login there is neither a request nor a spinner, and both bottom areas stay as they
    // were.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kDreamListLoadingDelay);
    auto builder = QVDreamPlanListBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setIsLimitTime(false);
    // qvConnectionItem recognises the reply by this type, so it is set before the item is queued.
    item->setConnectionType(QVConnectionTypeDreamPlanCurrentList);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVDreamPlanListViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                     const std::optional<QVNetworkError>& error) {
    // An empty result ends the handling here and leaves the rows and bottom areas untouched. The
    // helper is told whether a list is already on show and is given a way to ask again.
    auto dictionary = QVListReplyDictionary(*this, item, error, listLoaded_, reloadBlock());
    if (dictionary && item->connectionType() == QVConnectionTypeDreamPlanCurrentList)
        handleDreamPlanListData(*dictionary);
}

// Holds the page weakly, so a retry that outlives the page does nothing.
std::function<void()> QVDreamPlanListViewController::reloadBlock() {
    std::weak_ptr<QVDreamPlanListViewController> weak = self();
    return [weak] {
        if (auto page = weak.lock()) page->loadDataNetRequest();
    };
}

// Nothing on the page changes until the parser is accepted, so a rejected reply keeps the previous
// rows, total and bottom area.
void QVDreamPlanListViewController::handleDreamPlanListData(const nlohmann::json& dictionary) {
    auto parser = QVDreamPlanListParser::jsonParserWithSelfClass();
    // Handed over before the source data, so the parser already has the opener's type when the
    // data arrives.
    parser->setPlanListControllerFromType(planListControllerFromType_);
    parser->setSourceData(dictionary);
    if (!QVListParserAccepted(*this, *parser, QVConnectionTypeDreamPlanCurrentList, listLoaded_,
                              reloadBlock()))
        return;
    listLoaded_ = true;
    hideLoadFailure();
    planItems_ = parser->itemList();
    // The base class's list receives the same items in the same order. The row callbacks read
    // planItems_, so the two must be replaced together.
    itemList().assign(planItems_.begin(), planItems_.end());
    // Only the value 1 offers the button; every other value shows the notice.
    const bool mayAdd = parser->showAddDreamPlanType() == 1;
    bottomLabelContainView_->setHidden(mayAdd);
    bottomButtonContainView_->setHidden(!mayAdd);
    dreamPlanTotalAmount_ = parser->dreamPlanTotalAmount();
    backgroundView_->setHidden(!planItems_.empty());
    tableView()->reloadData();
    // Scrolling needs row 0 to exist, so an empty list is excluded and the table is reloaded
    // first.
    if (!planItems_.empty() && parser->isScrollToTop())
        tableView()->scrollToRowAtIndexPath(IndexPath{0, 0}, TableViewScrollPosition::Top, false);
    // The pending reload is now satisfied.
    isAnimationRepeat_ = false;
}

// ---- Navigation

void QVDreamPlanListViewController::handleJumpDreamPlanDetailEvent(const std::string& dreamPlanId) {
    auto nav = navigationController();
    if (!nav) return;
    auto detail = ViewController::make<QVDreamPlanDetailViewController>();
    // The detail page loads by this id, so it is set before the push.
    detail->setDreamPlanId(dreamPlanId);
    detail->setDreamPlanAssetsDetailListType(QVDreamPlanAssetsDetailListTypeSaving);
    nav->pushViewController(detail, true);
}

void QVDreamPlanListViewController::handleAddDreamPlanButtonEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01009");
    if (auto nav = navigationController())
        nav->pushViewController(ViewController::make<QVDreamPlanSettingViewController>(), true);
}

void QVDreamPlanListViewController::handleJumpToHistoryEvent(QVSender sender) {
    (void)sender;
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01010");
    // The placeholder is stored in the field itself and remains until the next accepted reply
    // overwrites it.
    if (dreamPlanTotalAmount_.empty()) dreamPlanTotalAmount_ = kDreamListNoTotal;
    auto nav = navigationController();
    if (!nav) return;
    auto history = ViewController::make<QVDreamPlanAssetsViewController>();
    history->setPlanAmount(dreamPlanTotalAmount_);
    history->setSelectedIndex(1);
    history->setIsFromList(true);
    nav->pushViewController(history, true);
}

// Skips any pages between this one and the root. The sender is unused, which is why the swipe can
// pass null.
void QVDreamPlanListViewController::handleBackButtonEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

// Returns the first list page in stack order, or null when there is no navigation controller or no
// such page.
std::shared_ptr<QVDreamPlanListViewController> QVDreamPlanListViewController::listOnStack(
    const std::shared_ptr<NavigationController>& navigationController) {
    if (!navigationController) return nullptr;
    for (const auto& page : navigationController->viewControllers()) {
        if (auto list = std::dynamic_pointer_cast<QVDreamPlanListViewController>(page)) return list;
    }
    return nullptr;
}

// ---- Table

long QVDreamPlanListViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                    long section) {
    (void)tableView, (void)section;
    return static_cast<long>(planItems_.size());
}

double QVDreamPlanListViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return QVDreamPlanListCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVDreamPlanListViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Guards against a row beyond the current items. A negative row becomes a huge unsigned value
    // and is caught here as well.
    if (row >= planItems_.size()) return cellForSpace(tableView);
    auto cell = std::dynamic_pointer_cast<QVDreamPlanListCell>(
        tableView.dequeueReusableCellWithIdentifier(QVDreamPlanListCell::kReuseIdentifier));
    if (!cell)
        cell = View::make<QVDreamPlanListCell>(TableViewCellStyle::Default,
                                               std::string(QVDreamPlanListCell::kReuseIdentifier));
    auto item = planItems_[row];
    // The last argument is true only the first time an item is shown. The item is marked right
    // after, so a card scrolled away and back, or drawn in a reused cell, does not ask for the
    // animation again.
    cell->showPlanProgress(item->dreamPlanBeginProgress, item->dreamPlanProgress,
                           !item->isAnimationed);
    item->isAnimationed = true;
    cell->setPlanListItem(item);
    std::weak_ptr<QVDreamPlanListViewController> weak = self();
    // Set anew on every pass because a reused cell still carries the previous row's blocks.
    // Capturing the item rather than the row number keeps the tap on the right plan even if
    // planItems_ is replaced.
    cell->setAccelerateDreamPlanBlock([weak, item] {
        if (auto page = weak.lock()) page->handleJumpDreamPlanDetailEvent(item->dreamPlanId);
    });
    cell->setClickImageViewBlock([weak, item] {
        QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01007");
        if (auto page = weak.lock()) page->handleJumpDreamPlanDetailEvent(item->dreamPlanId);
    });
    return cell;
}

void QVDreamPlanListViewController::tableView_didEndDisplayingCell_forRowAtIndexPath(
    TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    // Stops the count when the card leaves the screen, so it does not run on in a cell waiting for
    // reuse. The cast is checked because cellForSpace may have supplied a cell of another class.
    if (auto* card = dynamic_cast<QVDreamPlanListCell*>(&cell)) card->stopPlanProgressCount();
}
