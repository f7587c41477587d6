/*
 * Runs the discovery tab: a stretching banner head above a table of fixed sections and events.
 * Showing the tab, a login, a pull and the footer all lead to discoveryControllerDataNetRequest;
 * its reply comes back through qvConnectionItem to handleDiscoveryDataParser, which rebuilds
 * dataArray_, the list that the table callbacks read. requestedStartId_ tells that method whether
 * a page replaces or extends the events. The scroll callbacks share H, the head's height: the
 * table rests at offset −H, and new banners wait while the head is stretched. Taps are routed by
 * each item's jumpGoal.
 */
#include "QVDiscovery/Controller/QVDiscoveryViewController.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVLoginEnterType.h"
#include "QVBaseLib/QVCommon/QVScreenNames.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVListReplyChecks.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDiscovery/Controller/QVMediaReportsListController.h"
#include "QVDiscovery/View/cell/QVDiscoveryCell.h"
#include "QVDiscovery/View/cell/QVDiscoverySectionCells.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

// The farthest pull below the resting offset while a finger is down: with a head 240 high the
// offset is held at −340.
constexpr double kDiscoveryMaxPull = 100;
constexpr double kDiscoveryRefreshPull = 30;
constexpr double kDiscoveryBarAnimation = 0.5;

// Gives a reused cell, else the last object of the registered nib, else a cell made directly, so a
// missing or mistyped nib still yields a row. A dequeued cell of another class fails the cast and
// counts as none.
template <class T>
std::shared_ptr<T> discoveryRowCell(TableView& tableView) {
    T::registerNib();
    if (auto reused = std::dynamic_pointer_cast<T>(
            tableView.dequeueReusableCellWithIdentifier(T::kReuseIdentifier)))
        return reused;
    auto objects = QVBaseUICommon::loadNibNamed(T::kReuseIdentifier);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.back());
    return cell ? cell : View::make<T>();
}

}  // namespace

// Both services know the screen by its address. The cast matters for the first: with several base
// classes the delegate part can lie at another address than the object itself.
QVDiscoveryViewController::~QVDiscoveryViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Works only while a shared_ptr owns the screen, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<QVDiscoveryViewController> QVDiscoveryViewController::self() {
    return std::static_pointer_cast<QVDiscoveryViewController>(shared_from_this());
}

// How far the table must scroll up from rest before the bar turns dark. With a head of 240 and 170
// here, the change comes at offset 170 − 240 = −70.
double QVDiscoveryViewController::heightForColorChangeContentOffset() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return 140;
        case KQVDeviceScreenSize6Plus:
            return 200;
        default:
            return 170;
    }
}

void QVDiscoveryViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    auto me = self();
    platform::NotificationCenter::defaultCenter().addObserver<QVDiscoveryViewController>(
        me, KQVDiscoverySuccessNotificationName,
        [](QVDiscoveryViewController& screen, const platform::Notification&) {
            screen.handleLoginSuccessNotification();
        });
    // Rounded down to whole points: a scale of 1.104 gives 264.96 and so 264. The table's inset,
    // the head's frame and the scroll callbacks share this value and would drift apart if one of
    // them rounded differently.
    contentOffsetForHeadView_ = std::floor(240 * QVDeviceInfo::uiScaleForWidth());
    const double H = contentOffsetForHeadView_;

    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const auto bounds = root->bounds();
    const double bottom = isIPhoneX() ? 34 : 0;
    noDataView_ = View::make<View>(bounds);
    noDataView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    noDataView_->setAccessibilityIdentifier("discoveryNoDataView");
    root->addSubview(noDataView_);

    tableView_ = View::make<TableView>(Rect{0, 0, bounds.width(), bounds.height() - bottom});
    tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Clear, so that noDataView_, which lies behind the table, can be seen through it.
    tableView_->setBackgroundColor(Color{0, 0, 0, 0});
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // Automatic insets would move the resting offset away from −H, which the scroll callbacks
    // compare against.
    tableView_->setContentInsetAdjustmentBehavior(ScrollViewContentInsetAdjustmentBehavior::Never);
    tableView_->setAccessibilityIdentifier("discoveryTable");
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(me));
    std::weak_ptr<QVDiscoveryViewController> weak = me;
    auto footer = RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([weak] {
        if (auto screen = weak.lock()) screen->handleFooterViewRefreashEvent();
    });
    tableView_->setRefreshFooter(footer);
    footer->setHidden(true);
    // Opens a gap of H above the first row, which the head fills with its frame from −H to 0.
    tableView_->setContentInset(EdgeInsets{H, 0, 0, 0});
    root->addSubview(tableView_);

    auto bar = navigationBar();
    bar->setBackgroundColor(Color{0, 0, 0, 0});
    bar->setTitleImageViewWithImage(platform::media::Image::named("main_discovery"));
    if (auto image = bar->titleImageView()) image->setAlpha(0);
    bar->setTitleColor(QVColor::colorWithValue(0xFFC8A556));
    bar->setTitleFontSize(20);
    bar->setBarTitle(kTitle);
    root->bringSubviewToFront(bar);

    auto head = headViewController();
    head->view()->setFrame(Rect{0, -H, bounds.width(), H});
    tableView_->addSubview(head->view());
    tableView_->bringSubviewToFront(head->view());

    // The last saved first page fills the screen before a request is answered. It takes the same
    // path as a reply, so it has to come after the table, the footer and the head are in place;
    // text that does not parse is skipped.
    auto cached = QVLocalCache::sharedLocalCache().cacheFromLocalFile(KQVLocalCacheEvents);
    if (cached && !cached->empty())
        if (auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(*cached))
            handleDiscoveryDataParser(*dictionary, *cached);
}

// Makes the head on first use, loads its view before giving it banners and holds the screen weakly
// in its click block, since the screen owns the head.
std::shared_ptr<QVDiscoveryHeadViewController> QVDiscoveryViewController::headViewController() {
    if (!headViewController_) {
        headViewController_ = ViewController::make<QVDiscoveryHeadViewController>();
        headViewController_->view();
        headViewController_->setBannerItems(discoveryBannerItemArray_);
        std::weak_ptr<QVDiscoveryViewController> weak = self();
        headViewController_->setDiscoveryBannerClickBlock(
            [weak](const std::shared_ptr<QVDiscoveryBannerItem>& item) {
                if (auto screen = weak.lock()) screen->handleDiscoveryBannerBlockEvent(item);
            });
    }
    headViewController_->view()->setNeedsLayout();
    headViewController_->view()->layoutIfNeeded();
    return headViewController_;
}

// Hiding only hides the view. Each showing resets the banner position and requests the first page,
// while the table's offset is placed on the first showing alone, so a returning user finds the old
// scroll position.
void QVDiscoveryViewController::setIsShow(bool isShow) {
    isShow_ = isShow;
    view()->setHidden(!isShow);
    if (!isShow) return;
    ++dataRequestCount_;
    if (!hasShownOnce_) {
        hasShownOnce_ = true;
        // One point past rest, so that the direct call to scrollViewDidScroll takes the stretch
        // branch (−241 < −240) and sizes the head. That branch also turns the strip's timer off.
        tableView_->setContentOffset(Point{0, -(contentOffsetForHeadView_ + 1)}, false);
        scrollViewDidScroll(*tableView_);
        // No drag or deceleration follows this offset: give the strip its scrolling and
        // page tracking back, or its advances would stay on one banner.
        headViewController()->handleSetCountTimeTimerIsOpen(true);
    }
    headViewController()->handleResetBannerScrollviewPosition();
    discoveryControllerDataNetRequest(true, -1);
}

void QVDiscoveryViewController::handleLoginSuccessNotification() { setIsShow(true); }

// ---- Requests and replies

void QVDiscoveryViewController::discoveryControllerDataNetRequest(bool isLimitTime,
                                                                  std::int64_t startId) {
    headViewRefreshIndex_ = 0;
    // −1 stands for the first page, an event's id for the page that follows it;
    // handleDiscoveryDataParser reads the value when the reply comes.
    requestedStartId_ = startId;
    // Two rows or fewer means that no page has been shown: a failed first load leaves exactly two
    // placeholder rows, an accepted page at least three.
    if (auto footer = tableView_->refreshFooter()) footer->setHidden(dataArray_.size() <= 2);
    auto builder = QVDiscoveryBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(startId, KQVDiscoveryEventPageCount);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setIsLimitTime(isLimitTime);
    item->setConnectionType(QVConnectionTypeDiscoveryEventPage);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVDiscoveryViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                 const std::optional<QVNetworkError>& error) {
    // Ended before the outcome is looked at, so a failure does not leave the footer refreshing,
    // and before the parser method sets its no-more-data state.
    if (auto footer = tableView_->refreshFooter(); footer && footer->isRefreshing())
        footer->endRefreshing();
    if (error) {
        // Placeholders go in only when the table is empty, so rows from the cache or an earlier
        // page survive a network error.
        if (error->isNetError() && dataArray_.empty()) {
            dataArray_.push_back(QVDiscoveryPlaceholderRow{});
            dataArray_.push_back(QVDiscoveryPlaceholderRow{});
            tableView_->reloadData();
        }
        showDiscoveryLoadFailure(error->errorMessage());
        return;
    }
    handleConnectionItemSuccess(item);
}

void QVDiscoveryViewController::showDiscoveryLoadFailure(const OptString& message) {
    showLoadFailure(discoveryShown(), message, discoveryReload());
}

// The fixed section rows count as shown too, so an accepted page without events is enough to give
// true.
bool QVDiscoveryViewController::discoveryShown() const {
    // Placeholder rows are no content: only a page of events keeps its place.
    return std::any_of(dataArray_.begin(), dataArray_.end(), [](const auto& row) {
        return !std::holds_alternative<QVDiscoveryPlaceholderRow>(row);
    });
}

QVBaseViewController::VoidBlock QVDiscoveryViewController::discoveryReload() {
    std::weak_ptr<QVDiscoveryViewController> weak = self();
    // The block outlives this call, so it holds the page weakly and does nothing once the page is
    // gone.
    return [weak] {
        if (auto page = weak.lock()) page->discoveryControllerDataNetRequest(true, -1);
    };
}

void QVDiscoveryViewController::handleConnectionItemSuccess(
    const std::shared_ptr<QVConnectionItem>& item) {
    if (!item) return;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!dictionary) {
        showDiscoveryLoadFailure(std::nullopt);
        return;
    }
    if (item->connectionType() == QVConnectionTypeDiscoveryEventPage)
        handleDiscoveryDataParser(*dictionary, item->responseData());
}

void QVDiscoveryViewController::handleDiscoveryDataParser(const nlohmann::json& dictionary,
                                                          const std::string& responseData) {
    auto parser = QVDiscoveryParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // Returns before anything below is changed, so a refused reply leaves the row list, the
    // footer's no-more-data state and the saved page as they were.
    if (!QVListParserAccepted(*this, *parser, QVConnectionTypeDiscoveryEventPage, discoveryShown(),
                              discoveryReload()))
        return;
    // A later page adds its events below the ones shown; a short page is the last one.
    const bool loadMore = requestedStartId_ >= 0;
    const auto& page = parser->discoveryItemList();
    // Only a first page is saved, because viewDidLoad uses the cache to fill the tab from the top.
    if (!loadMore)
        QVLocalCache::sharedLocalCache().saveToLocalFile(responseData, KQVLocalCacheEvents,
                                                         parser->hostServerTime());
    if (auto footer =
            std::dynamic_pointer_cast<RefreshAutoStateFooter>(tableView_->refreshFooter())) {
        footer->setHidden(false);
        // An empty page counts as short as well. When the last page happens to be exactly full,
        // one more request is needed to find the end.
        if (static_cast<long>(page.size()) < KQVDiscoveryEventPageCount)
            footer->endRefreshingWithNoMoreData();
        else
            footer->resetNoMoreData();
    }
    hideLoadFailure();
    // The row list is rebuilt from nothing on every accepted reply, later pages included; events
    // from earlier pages survive in discoveryItemArray_.
    dataArray_.clear();
    hotActivityModel_ = parser->hotActivityModel();
    dataArray_.push_back(QVDiscoveryUITypeHotActivity);
    auto operation = parser->hotActivityOperationItem();
    if (operation && operation->isShow == 1) {
        hotActivityOperationItem_ = operation;
        dataArray_.push_back(QVDiscoveryUITypeHotActivityOperation);
    }
    discoverySafeguardItemList_ = parser->discoverySafeguardItemList();
    dataArray_.push_back(QVDiscoveryUITypeSecurity);
    discoveryPlatformList_ = parser->discoveryPlatformList();
    dataArray_.push_back(QVDiscoveryUITypePlatformInfo);
    // The bound moves with each event added: with 50 shown last, a page of 50, 49, 48 adds 49 and
    // 48. This relies on ids falling from one event to the next.
    if (loadMore) {
        // Only events older than the last one shown: a repeat never shows twice.
        for (const auto& event : page)
            if (event && (discoveryItemArray_.empty() ||
                          event->eventId < discoveryItemArray_.back()->eventId))
                discoveryItemArray_.push_back(event);
    } else if (!page.empty()) {
        // Reached only for a page that holds events, so an empty first page leaves the earlier
        // ones in place.
        discoveryItemArray_ = page;
    }
    for (const auto& event : discoveryItemArray_) dataArray_.push_back(event);
    noDataView_->setHidden(!dataArray_.empty());
    tableView_->reloadData();

    discoveryBannerItemArray_ = parser->discoveryBannerItemList();
    // Banners change at once only when the head is not stretched. With H = 240 an offset of −241
    // or higher qualifies; at −300 the new list waits in the member.
    if (headViewRefreshIndex_ == 0 &&
        tableView_->contentOffset().y >= -(contentOffsetForHeadView_ + 1)) {
        auto head = headViewController();
        head->setBannerItems(discoveryBannerItemArray_);
        head->view()->layoutIfNeeded();
        tableView_->bringSubviewToFront(head->view());
    } else {
        // Marks the banners as waiting; scrollViewDidEndDecelerating hands them to the head once
        // the table has stopped at or above rest.
        headViewRefreshIndex_ = 1;
    }
}

void QVDiscoveryViewController::handleFooterViewRefreashEvent() {
    // The last event's id marks where the next page starts. With no events the id is −1, so the
    // reply counts as a first page.
    const std::int64_t start =
        discoveryItemArray_.empty() ? -1 : discoveryItemArray_.back()->eventId;
    discoveryControllerDataNetRequest(false, start);
}

// ---- Taps

void QVDiscoveryViewController::openLink(const std::string& linkUrl) {
    if (linkUrl.empty()) return;
    QVBaseUICommon::showWebViewControllerWithUrl(linkUrl);
}

void QVDiscoveryViewController::openLinkAfterLogin(const std::string& linkUrl) {
    if (QVUserAccount::sharedUserAccount().isLoginned())
        openLink(linkUrl);
    else
        handleUserLoginEvent(linkUrl);
}

void QVDiscoveryViewController::handleUserLoginEvent(const std::string& linkUrl) {
    (void)linkUrl;  // the tab reloads after the login; nothing opens for the user
    QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
        QVLoginEnterTypeDiscovery);
}

// A null screen is accepted, so results of makeScreen can be passed on unchecked; with no
// navigation controller the call does nothing.
void QVDiscoveryViewController::pushScreen(const std::shared_ptr<ViewController>& screen) {
    if (!screen) return;
    if (auto nav = QVAppRoutes::shared().rootNavigationCotroller())
        nav->pushViewController(screen, true);
}

void QVDiscoveryViewController::handleDiscoveryBannerBlockEvent(
    const std::shared_ptr<QVDiscoveryBannerItem>& item) {
    if (!item) return;
    // Recorded before the switch, so a tap on a banner with an unknown goal is counted too.
    QVBuriedPointTool::discoveryModuleBuriedPointEvent("discovery01001", item->imageUrl);
    switch (item->jumpGoal) {
        case 0:
            openLink(item->linkUrl);
            break;
        case 1:
            openLinkAfterLogin(item->linkUrl);
            break;
        case 2:
            QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
            break;
        case 3:
            pushScreen(QVAppRoutes::makeScreen("QVCurrentBabyViewController"));
            break;
        default:
            break;
    }
}

void QVDiscoveryViewController::handleDiscoverySafeguardBlockEvent(
    const std::shared_ptr<QVDiscoverySafeguardItem>& item) {
    if (!item) return;
    if (item->jumpGoal == 0)
        openLink(item->linkUrl);
    else if (item->jumpGoal == 1)
        openLinkAfterLogin(item->linkUrl);
}

// The goal numbers differ from the banners' here: 1 opens the media list and not a link after
// login, and 3 leads to the cards. The two switches must not be merged.
void QVDiscoveryViewController::handleDiscoveryPlatformInfoEvent(
    const std::shared_ptr<QVDiscoveryPlatformInfoListItem>& item) {
    if (!item) return;
    switch (item->jumpGoal) {
        case 0:
            openLink(item->linkUrl);
            break;
        case 1: {
            auto list = ViewController::make<QVMediaReportsListController>();
            list->setEventOperationTitle(item->title);
            list->setEventOperationId(item->eventOperationId);
            pushScreen(list);
            break;
        }
        case 2:
            pushScreen(QVAppRoutes::makeScreen("QVAnnouncementsViewController"));
            break;
        case 3:
            // The cards are the user's own: a visitor signs in first (the list would load
            // nothing for nobody).
            if (QVUserAccount::sharedUserAccount().isLoginned())
                pushScreen(QVAppRoutes::makeScreen(KQVCreditCardListViewControllerName));
            else
                handleUserLoginEvent(std::string());
            break;
        default:
            break;
    }
}

void QVDiscoveryViewController::handleHotActivityEvent(
    const std::shared_ptr<QVDiscoveryHotActivityListItem>& item) {
    if (item) openLink(item->linkUrl);
}

void QVDiscoveryViewController::handleHotActivityMoreEvent() {
    QVBuriedPointTool::discoveryModuleBuriedPointEvent("discovery01007");
    if (hotActivityModel_) openLink(hotActivityModel_->moreActivityH5Url);
}

void QVDiscoveryViewController::handleHotActivityOperationEvent() {
    // Unlike the tap on more, which is counted even without a model, this one is counted only when
    // there is a link to open.
    if (!hotActivityOperationItem_ || hotActivityOperationItem_->linkUrl.empty()) return;
    QVBuriedPointTool::discoveryModuleBuriedPointEvent("discovery01011",
                                                       hotActivityOperationItem_->linkUrl);
    openLink(hotActivityOperationItem_->linkUrl);
}

// ---- Table

long QVDiscoveryViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(dataArray_.size());
}

double QVDiscoveryViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                    const IndexPath& indexPath) {
    // A negative row becomes a huge value in the unsigned cast and is caught by the bound check
    // below.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataArray_.size()) return 0;
    const auto& entry = dataArray_[row];
    if (std::holds_alternative<std::shared_ptr<QVDiscoveryItem>>(entry))
        return QVDiscoveryCell::cellHeight();
    if (auto type = std::get_if<QVDiscoveryUIType>(&entry)) {
        switch (*type) {
            case QVDiscoveryUITypeHotActivity:
                return QVDiscoveryHotActivityCell::cellHeight();
            case QVDiscoveryUITypeHotActivityOperation:
                return QVDiscoveryHotActivityOperationCell::cellHeight();
            case QVDiscoveryUITypeSecurity:
                return QVDiscoverySecurityCell::cellHeight();
            case QVDiscoveryUITypePlatformInfo:
                return QVDiscoveryPlatformInfoCell::cellHeight();
        }
    }
    return 0;
}

std::shared_ptr<TableViewCell> QVDiscoveryViewController::cellForHotActivity(TableView& tableView) {
    auto cell = discoveryRowCell<QVDiscoveryHotActivityCell>(tableView);
    // decltype does not evaluate its operand, so the empty list is made without touching the null
    // model.
    cell->setHotActivityList(hotActivityModel_ ? hotActivityModel_->hotActivityList
                                               : decltype(hotActivityModel_->hotActivityList){});
    std::weak_ptr<QVDiscoveryViewController> weak = self();
    // Set on every use, because a reused cell may still hold blocks from before. The table keeps
    // the cell and the screen keeps the table, so the screen is held weakly.
    cell->setHotActivityMoreClickBlock([weak] {
        if (auto screen = weak.lock()) screen->handleHotActivityMoreEvent();
    });
    cell->setHotActivityEventBlock(
        [weak](const std::shared_ptr<QVDiscoveryHotActivityListItem>& item) {
            if (auto screen = weak.lock()) screen->handleHotActivityEvent(item);
        });
    return cell;
}

std::shared_ptr<TableViewCell> QVDiscoveryViewController::cellForHotActivityOperation(
    TableView& tableView) {
    auto cell = discoveryRowCell<QVDiscoveryHotActivityOperationCell>(tableView);
    cell->setOperationItem(hotActivityOperationItem_);
    std::weak_ptr<QVDiscoveryViewController> weak = self();
    cell->setOperationClickBlock([weak] {
        if (auto screen = weak.lock()) screen->handleHotActivityOperationEvent();
    });
    return cell;
}

std::shared_ptr<TableViewCell> QVDiscoveryViewController::cellForSecurity(TableView& tableView) {
    auto cell = discoveryRowCell<QVDiscoverySecurityCell>(tableView);
    cell->setDiscoverySafeguardList(discoverySafeguardItemList_);
    std::weak_ptr<QVDiscoveryViewController> weak = self();
    if (!discoverySafeguardItemList_.empty())
        cell->setDiscoverySecurityClickBlock(
            [weak](const std::shared_ptr<QVDiscoverySafeguardItem>& item) {
                if (auto screen = weak.lock()) screen->handleDiscoverySafeguardBlockEvent(item);
            });
    return cell;
}

std::shared_ptr<TableViewCell> QVDiscoveryViewController::cellForPlatformInfo(
    TableView& tableView) {
    auto cell = discoveryRowCell<QVDiscoveryPlatformInfoCell>(tableView);
    cell->setPlatformInfoList(discoveryPlatformList_);
    std::weak_ptr<QVDiscoveryViewController> weak = self();
    cell->setPlatformEventBlock(
        [weak](const std::shared_ptr<QVDiscoveryPlatformInfoListItem>& item) {
            if (auto screen = weak.lock()) screen->handleDiscoveryPlatformInfoEvent(item);
        });
    return cell;
}

std::shared_ptr<TableViewCell> QVDiscoveryViewController::tableView_addDiscoveryItem_hiddenLine(
    TableView& tableView, const std::shared_ptr<QVDiscoveryItem>& item, bool hiddenLine) {
    auto cell = discoveryRowCell<QVDiscoveryCell>(tableView);
    cell->setDiscoveryItem(item);
    // Written for both cases, since a reused cell may have been the last row before.
    cell->itemHLineView->setHidden(hiddenLine);
    return cell;
}

// Picks the cell by the kind of entry in dataArray_. The height callback tells the same kinds
// apart, so a new kind of row must be added to both.
std::shared_ptr<TableViewCell> QVDiscoveryViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < dataArray_.size()) {
        const auto& entry = dataArray_[row];
        if (auto event = std::get_if<std::shared_ptr<QVDiscoveryItem>>(&entry))
            return tableView_addDiscoveryItem_hiddenLine(tableView, *event,
                                                         row + 1 == dataArray_.size());
        if (auto type = std::get_if<QVDiscoveryUIType>(&entry)) {
            switch (*type) {
                case QVDiscoveryUITypeHotActivity:
                    return cellForHotActivity(tableView);
                case QVDiscoveryUITypeHotActivityOperation:
                    return cellForHotActivityOperation(tableView);
                case QVDiscoveryUITypeSecurity:
                    return cellForSecurity(tableView);
                case QVDiscoveryUITypePlatformInfo:
                    return cellForPlatformInfo(tableView);
            }
        }
    }
    // A placeholder row: an empty cell of no height.
    auto empty = tableView.dequeueReusableCellWithIdentifier("QVDiscoveryEmptyCell");
    if (!empty)
        empty = View::make<TableViewCell>(TableViewCellStyle::Default, "QVDiscoveryEmptyCell");
    return empty;
}

void QVDiscoveryViewController::tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                                  const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataArray_.size()) return;
    // Only event rows react to a selection; the section rows send their taps through the blocks
    // set on their cells.
    auto event = std::get_if<std::shared_ptr<QVDiscoveryItem>>(&dataArray_[row]);
    if (!event || !*event) return;
    // A copy of the pointer keeps the event alive even if opening a screen leads to dataArray_
    // being rebuilt.
    const auto item = *event;
    QVBuriedPointTool::discoveryModuleBuriedPointEvent("discovery01003", item->imageUrl);
    if (item->jumpGoal == 0)
        openLink(item->linkUrl);
    else if (item->jumpGoal == 1)
        openLinkAfterLogin(item->linkUrl);
}

// ---- Scrolling

void QVDiscoveryViewController::scrollViewWillBeginDragging(ScrollView&) {
    // Zero means that a finger holds the table, which lets scrollViewDidScroll limit the pull.
    tableViewDidEndDragging_ = 0;
}

void QVDiscoveryViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (&scrollView != tableView_.get()) return;
    const double H = contentOffsetForHeadView_;
    const double y = scrollView.contentOffset().y;
    const double W = scrollView.bounds().width();
    const double C = heightForColorChangeContentOffset();
    auto bar = navigationBar();
    // The head grows with the pull and keeps its proportions. With H = 240, W = 375 and y = −300
    // it becomes 300 high and 300 × 375 / 240 = 468.75 wide; centring it leaves 46.875 over on
    // each side.
    if (y < -H) {
        auto head = headViewController();
        auto headView = head->view();
        const auto frame = headView->frame();
        // The top edge follows the offset, so the head stays at the top of the visible area while
        // it fills the gap down to the first row.
        headView->setFrame(Rect{frame.origin.x, y, -y * W / H, -y});
        headView->setCenter(Point{scrollView.center().x, headView->center().y});
        head->handleSetBannerScrollviewContentOffset(-y * W / H);
        // The strip must not advance while it is being stretched; scrollViewDidEndDecelerating
        // starts it again.
        head->handleSetCountTimeTimerIsOpen(false);
        // Limited only while the finger is down, so the way back after release is not held at the
        // limit.
        if (y + H <= -kDiscoveryMaxPull && tableViewDidEndDragging_ == 0)
            scrollView.setContentOffset(Point{0, -H - kDiscoveryMaxPull}, false);
    } else if (y < C - H) {
        // Between rest and the colour change the bar is clear and shows the text title: offsets
        // from −240 to just under −70 for H = 240 and C = 170.
        View::animateWithDuration(kDiscoveryBarAnimation, [bar] {
            bar->setBackgroundColor(Color{0, 0, 0, 0});
        });
        if (auto image = bar->titleImageView()) image->setAlpha(0);
        if (auto label = bar->barTitleLabel()) label->setAlpha(1);
    } else if (y > C - H) {
        // The title picture takes the title's place: the same word drawn twice, one over the
        // other, would blur it.
        View::animateWithDuration(kDiscoveryBarAnimation, [bar] {
            bar->setBackgroundColor(QVColor::colorWithValue(0xFF373737));
            if (auto label = bar->barTitleLabel()) label->setAlpha(0);
            if (auto image = bar->titleImageView()) image->setAlpha(1);
        });
    }
}

void QVDiscoveryViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    if (&scrollView != tableView_.get()) return;
    tableViewDidEndDragging_ = 1;
    const double y = scrollView.contentOffset().y;
    // With H = 240 a release at −271 asks for the first page, one at −270 does not. refreshcount_
    // stays at 1 until a deceleration ends, so a table caught and released again on its way back
    // sends no second request.
    if (y + contentOffsetForHeadView_ < -kDiscoveryRefreshPull && refreshcount_ == 0) {
        discoveryControllerDataNetRequest(false, -1);
        refreshcount_ = 1;
    }
}

void QVDiscoveryViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (&scrollView != tableView_.get()) return;
    const double H = contentOffsetForHeadView_;
    const double y = scrollView.contentOffset().y;
    auto head = headViewController();
    // A table that stops at the limit is brought back by an animated scroll; waiting banners then
    // stay for a later stop.
    if (y + H <= -kDiscoveryMaxPull) {
        scrollView.setContentOffset(Point{0, -H}, true);
    } else if (headViewRefreshIndex_ == 1 && y >= -H) {
        head->setBannerItems(discoveryBannerItemArray_);
        tableView_->bringSubviewToFront(head->view());
        headViewRefreshIndex_ = 0;
    }
    head->handleSetCountTimeTimerIsOpen(true);
    refreshcount_ = 0;
}
