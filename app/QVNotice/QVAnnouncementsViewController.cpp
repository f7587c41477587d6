/*
 * Shows the notices page by page. A first load, a pull or a scroll to the end leads to
 * requestAnnouncements, whose reply goes through handleRequestReply to
 * handleUpdateAnnouncementList. isLoadingNewData_ decides there whether the page replaces the rows
 * or is added to them, and isAllRead_ whether it arrives already read. announcementList_ is the
 * source of the rows; syncItemList copies it to the base class and must follow each change.
 */
#include "QVNotice/QVAnnouncementsViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVNotice/QVAnnouncementMgr.h"
#include "QVNotice/QVAnnouncementTableViewCell.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;

void QVAnnouncementsViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    announcementList_.clear();
    syncItemList();
    // Must come before the table asks for cells, which are looked up by this identifier.
    QVAnnouncementTableViewCell::registerInterfaceFile();
    if (auto bar = navigationBar()) {
        bar->setBarTitle(KQVAnnouncement);
        auto self = std::static_pointer_cast<QVAnnouncementsViewController>(shared_from_this());
        bar->setRightBarItemOnlyText(
            KQVAnnouncementsAllRead,
            QVTargetAction::make(self, &QVAnnouncementsViewController::handleRightBarEvent), 0);
    }
    setShowPullToRefresh(true);
    setShowInfiniteScrolling(true);

    // The empty-list view of the interface file: plain text under the bar.
    auto empty = platform::ui::View::make<ui::Label>(view()->bounds());
    empty->setText("暂无公告");
    empty->setTextAlignment(ui::TextAlignment::Center);
    empty->setHidden(true);
    backgroundView_ = empty;
    // The label lies above the table, so it must let touches through or an empty list could not be
    // pulled to refresh.
    empty->setUserInteractionEnabled(false);
    if (auto table = tableView())
        view()->insertSubviewAbove(backgroundView_, table);
    else
        view()->addSubview(backgroundView_);

    // Called directly, so isLoadingNewData_ stays false; the list is still empty and needs no
    // replacing.
    requestAnnouncements("");
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), 30);
}

void QVAnnouncementsViewController::syncItemList() {
    setItemList(QVItemList(announcementList_.begin(), announcementList_.end()));
}

void QVAnnouncementsViewController::requestAnnouncements(const std::string& startIndex) {
    auto request =
        QVLoadAnnouncementsRequest::initWithStartIndex(startIndex, KQVAnnouncementsPageCount);
    std::weak_ptr<QVAnnouncementsViewController> weak =
        std::static_pointer_cast<QVAnnouncementsViewController>(shared_from_this());
    // The screen is captured weakly, so a late reply does nothing once it is gone. The request is
    // captured strongly and lives at least as long as its block.
    request->startRequestWithCompletionBlock(
        [weak, request](bool failed, std::shared_ptr<QVBaseResponse> response,
                        std::optional<QVRequestError> error) {
            if (auto self = weak.lock()) self->handleRequestReply(failed, response, error);
        });
}

void QVAnnouncementsViewController::handleListLoadInitDataEvent() {
    // Ignores a second refresh while one is running. The flag also tells the reply handler to
    // replace the rows, and handleRequestReply resets it.
    if (isLoadingNewData_) return;
    isLoadingNewData_ = true;
    requestAnnouncements("");
}

void QVAnnouncementsViewController::handleListLoadMoreEvent() {
    auto footer = refreshFooter();
    // Unless the footer is really refreshing, the event just ends the animation and sends nothing.
    if (!footer || !footer->isRefreshing()) {
        stopInfiniteAction();
        return;
    }
    // Continues after the last row held; with no rows the empty start asks for the first page.
    requestAnnouncements(announcementList_.empty() ? "" : announcementList_.back()->announcementId);
}

void QVAnnouncementsViewController::handleRequestReply(
    bool failed, const std::shared_ptr<QVBaseResponse>& response,
    const std::optional<QVRequestError>& error) {
    QVToastView::sharedToastView()->hide();
    if (isRefreshViewAnimating())
        stopRefreshAction();
    else if (isInfiniteScrollingViewAnimating())
        stopInfiniteAction();
    if (failed) {
        // A failure may come without an error object; one is then built so that the tests below
        // have something to ask.
        const QVRequestError e = error.value_or(QVRequestError::errorWithNSError(std::nullopt));
        if (e.isNetError() && !announcementList_.empty())
            updateRefreshFooterTitle(KQVAnnouncementsNoNetTitle,
                                     static_cast<long>(ui::RefreshState::Idle));
        // Stays silent in one case: an error that is not a network error and whose code means the
        // user was kicked offline.
        if (e.isNetError() || !QVPortMgr::isKickedOffline(e.code())) {
            // Whatever went wrong, the page says so: a toast over the notices it has, else the
            // network view, whose reload asks for the first page again.
            std::weak_ptr<QVAnnouncementsViewController> weak =
                std::static_pointer_cast<QVAnnouncementsViewController>(shared_from_this());
            showLoadFailure(!announcementList_.empty(), e, [weak] {
                auto self = weak.lock();
                if (!self) return;
                QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(self->view(), 30);
                self->handleListLoadInitDataEvent();
            });
        }
    } else {
        handleUpdateAnnouncementList(response);
    }
    // Reset last, because handleUpdateAnnouncementList still reads it, and on failure too, or
    // later refreshes would be turned away.
    isLoadingNewData_ = false;
}

void QVAnnouncementsViewController::handleUpdateAnnouncementList(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVAnnouncementsJsonParser::jsonParserWithSelfClass();
    // A missing response or missing data parses to an empty page.
    parser->parseData(response ? response->data() : std::nullopt);
    // Copied by value, since the parser is reused and its list is cleared by the next parse.
    const ItemList page = parser->announcementlist();
    auto footer = refreshFooter();
    if (footer) {
        footer->setHidden(false);
        // A full page suggests more to come, a shorter one is the end. When the total is an exact
        // multiple of the page size, one further request returns an empty page and sets
        // NoMoreData.
        footer->setState(static_cast<long>(page.size()) == KQVAnnouncementsPageCount
                             ? ui::RefreshState::Idle
                             : ui::RefreshState::NoMoreData);
    }
    // Cleared only once a good reply is here, so the old rows stay visible during a refresh and
    // after a failed one.
    if (isLoadingNewData_) announcementList_.clear();
    if (!page.empty()) {
        // After "all read" was pressed, pages loaded later are marked as well, before they reach
        // the table.
        if (isAllRead_) handleSetAllReadEvent(page);
        announcementList_.insert(announcementList_.end(), page.begin(), page.end());
    }
    // Undoes the setHidden(false) above when everything fits in less than one page.
    if (footer && static_cast<long>(announcementList_.size()) < KQVAnnouncementsPageCount)
        footer->setHidden(true);
    syncItemList();
    hideLoadFailure();
    if (backgroundView_) backgroundView_->setHidden(!announcementList_.empty());
    if (auto table = tableView()) table->reloadData();
}

void QVAnnouncementsViewController::handleSetAllReadEvent(const ItemList& items) {
    auto& mgr = QVAnnouncementMgr::sharedAnnouncementMgr();
    for (const auto& item : items) {
        mgr.addAnnouncementId(item->noticeId);
        // The items are shared, so this also changes the rows in announcementList_. It is set even
        // when the store keeps no id, such as an empty one, so the row still dims until the next
        // load.
        item->isRead = true;
    }
    // Saved once after the loop rather than per item, which gives one file write.
    mgr.saveAnnouncements();
}

void QVAnnouncementsViewController::handleRightBarEvent(QVSender sender) {
    (void)sender;
    // With no rows the press is neither counted nor remembered, so isAllRead_ stays as it was.
    if (announcementList_.empty()) return;
    QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01013");
    handleSetAllReadEvent(announcementList_);
    isAllRead_ = true;
    if (auto table = tableView()) table->reloadData();
}

long QVAnnouncementsViewController::tableView_numberOfRowsInSection(ui::TableView& tableView,
                                                                    long section) {
    (void)tableView, (void)section;
    return static_cast<long>(announcementList_.size());
}

std::shared_ptr<ui::TableViewCell> QVAnnouncementsViewController::tableView_cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto table = std::static_pointer_cast<ui::TableView>(tableView.shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVAnnouncementTableViewCell>(
        QVBaseUICommon::cellFromIdentifier(KQVAnnouncementTableViewCellIdentifier, table));
    // Covers both a lookup that finds nothing and one that returns another cell class.
    if (!cell) cell = ui::View::make<QVAnnouncementTableViewCell>();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < announcementList_.size()) cell->setAnnouncementItem(announcementList_[row]);
    return cell;
}

double QVAnnouncementsViewController::tableView_heightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return QVAnnouncementTableViewCell::cellHeight();
}

void QVAnnouncementsViewController::tableView_didSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    QVBuriedPointTool::homepage01ModuleBuriedPointEvent("homepage01012");
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row becomes a huge unsigned number in the cast and is stopped by this test too.
    if (row >= announcementList_.size()) return;
    auto item = announcementList_[row];
    // A notice without a link opens nothing and is not marked as read by a tap.
    if (item->url.empty()) return;
    auto& mgr = QVAnnouncementMgr::sharedAnnouncementMgr();
    mgr.addAnnouncementId(item->noticeId);
    mgr.saveAnnouncements();
    item->isRead = true;
    // Comes after isRead is set, so the redrawn row is already dimmed.
    tableView.reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::None);
    auto model = std::make_shared<QVWebViewModel>();
    model->requestUrl = item->url;
    // The web page takes topTitle, while the row itself shows nameAndPosition as its title.
    model->titleName = item->topTitle;
    QVBaseUICommon::showWebViewController(model);
}

void QVAnnouncementsViewController::showAnnouncementsViewController() {
    // Done before the navigation lookup, so the latest id is stored even when there is no root
    // stack to push on.
    QVAnnouncementMgr::sharedAnnouncementMgr().saveLatestAnnounceId();
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (!nav) return;
    nav->pushViewController(ui::ViewController::make<QVAnnouncementsViewController>(), true);
}
