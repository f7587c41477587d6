/*
 * Builds the table, the no-record view and the refresh controls of a paged list, and turns each
 * reply into their next state. loadListViews has to run before setUpListTable, which works on the
 * table and constraint made there. A pull or a load-more then reaches the page's requestListPage,
 * and the page hands the reply to handleListReply, which calls back into the page for rows or a
 * lost connection. isLoadingNewData_ links the two ends: a reload sets it and the reply clears it,
 * so a reload whose reply bypasses handleListReply blocks later ones.
 */
#include "QVHome/Controller/QVHomePagedListViewController.h"

#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr double kPagedListLoadingDelay = 30;
// Replaces the bar height as the table's top distance on notched screens.
constexpr double kPagedListNotchedTop = 88;
constexpr double kNoRecordTipTop = 80;

}  // namespace

// ---- No-record view

QVHomeNoRecordView QVHomeNoRecordView::addTo(const std::shared_ptr<View>& parent,
                                             const char* identifier, const char* tipIdentifier,
                                             const char* text, bool hidden) {
    QVHomeNoRecordView made;
    made.parent = parent;
    made.backgroundView = View::make<View>();
    made.backgroundView->setTranslatesAutoresizingMaskIntoConstraints(false);
    made.backgroundView->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    // With interaction off, touches pass to the table underneath, so pull-to-refresh still works
    // while the no-record view is showing.
    made.backgroundView->setUserInteractionEnabled(false);
    if (hidden) made.backgroundView->setHidden(true);
    made.backgroundView->setAccessibilityIdentifier(identifier);
    parent->addSubview(made.backgroundView);
    made.tipLabel = View::make<Label>();
    made.tipLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    made.tipLabel->setFont(QVFont::fontSize(14));
    made.tipLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    if (text) made.tipLabel->setText(text);
    made.tipLabel->setAccessibilityIdentifier(tipIdentifier);
    made.backgroundView->addSubview(made.tipLabel);
    return made;
}

// The constraints are only returned, so the caller must activate them, and only after addTo has
// put the view into the parent. The tip's distance adds to the offset: with an offset of 40 it
// sits 40 + 80 = 120 points below `top`.
std::vector<LayoutConstraintPtr> QVHomeNoRecordView::constraints(const LayoutYAxisAnchor& top,
                                                                 double offset) const {
    return {
        backgroundView->topAnchor().constraintEqualToAnchor(top, offset),
        backgroundView->leadingAnchor().constraintEqualToAnchor(parent->leadingAnchor()),
        backgroundView->trailingAnchor().constraintEqualToAnchor(parent->trailingAnchor()),
        backgroundView->bottomAnchor().constraintEqualToAnchor(parent->bottomAnchor()),
        tipLabel->centerXAnchor().constraintEqualToAnchor(backgroundView->centerXAnchor()),
        tipLabel->topAnchor().constraintEqualToAnchor(backgroundView->topAnchor(), kNoRecordTipTop),
    };
}

// ---- Views

void QVHomePagedListViewController::loadListViews(const ListLayout& layout) {
    auto root = view();
    tableView_ = View::make<TableView>();
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    tableView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier(layout.tableIdentifier);
    root->addSubview(tableView_);

    // Added after the table, so it lies over it.
    auto noRecord = QVHomeNoRecordView::addTo(root, layout.noRecordIdentifier, "noRecordTipLabel",
                                              layout.noRecordText, layout.noRecordHidden);
    backgroundView_ = noRecord.backgroundView;
    noRecordTipLabel_ = noRecord.tipLabel;

    // Kept in a member because setUpListTable may change its constant later.
    tableViewTopConstraint_ = tableView_->topAnchor().constraintEqualToAnchor(
        root->topAnchor(), QVNavigationBar::navigationBarHeight());
    std::vector<LayoutConstraintPtr> constraints = {
        tableViewTopConstraint_,
        tableView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        tableView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        tableView_->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
    };
    // Tied to the table's top and not the root's, so the no-record view follows when the notched
    // top is applied: with a noRecordTop of 40 it then starts at 88 + 40 = 128.
    for (auto& constraint : noRecord.constraints(tableView_->topAnchor(), layout.noRecordTop))
        constraints.push_back(std::move(constraint));
    LayoutConstraint::activateConstraints(constraints);
}

void QVHomePagedListViewController::setUpListTable() {
    // shared_from_this needs a shared_ptr that already owns the page, so this cannot run from a
    // constructor.
    auto self = std::static_pointer_cast<QVHomePagedListViewController>(shared_from_this());
    // The page owns the table, so the table gets weak pointers back; strong ones would form a
    // cycle and keep both alive.
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::shared_ptr<TableViewDelegate>(self)));
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::shared_ptr<TableViewDataSource>(self)));

    std::weak_ptr<QVHomePagedListViewController> weak = self;
    tableView_->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->handleListLoadInitDataEvent(nullptr);
    }));
    auto footer = RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([weak] {
        if (auto page = weak.lock()) page->handleListLoadMoreEvent(nullptr);
    });
    footer->setHidden(true);
    tableView_->setRefreshFooter(footer);
    if (isIPhoneX()) tableViewTopConstraint_->setConstant(kPagedListNotchedTop);
    // Keeps the bar above the table and the no-record view, which loadListViews added to the same
    // root.
    view()->bringSubviewToFront(navigationBar());
}

// ---- Loading

void QVHomePagedListViewController::handleListLoadInitDataEvent(QVSender sender) {
    (void)sender;
    // A second pull during a reload is dropped, not queued. Load-more does not look at this flag.
    if (isLoadingNewData_) return;
    isLoadingNewData_ = true;
    // The flag is already true here, which is how requestListPage can tell that the first page is
    // wanted.
    requestListPage();
}

void QVHomePagedListViewController::handleListLoadMoreEvent(QVSender sender) {
    (void)sender;
    auto footer = tableView_->refreshFooter();
    // Only a footer that is itself refreshing leads to a request; a call made at any other time
    // just settles the footer.
    if (footer && footer->isRefreshing()) {
        requestListPage();
    } else if (footer) {
        footer->endRefreshing();
    }
}

void QVHomePagedListViewController::showListLoadingToast() {
    auto header = tableView_->refreshHeader();
    auto footer = tableView_->refreshFooter();
    const bool headerRefreshing = header && header->isRefreshing();
    const bool footerRefreshing = footer && footer->isRefreshing();
    // So the toast appears for loads started from code, such as a retry, and a pull or load-more
    // is not shown twice.
    if (!headerRefreshing && !footerRefreshing)
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                          kPagedListLoadingDelay);
}

void QVHomePagedListViewController::handleListReply(bool failed,
                                                    const std::optional<QVRequestError>& error,
                                                    const std::function<void()>& onSuccess,
                                                    const std::function<void()>& onNetworkError) {
    QVToastView::sharedToastView()->hide();
    auto header = tableView_->refreshHeader();
    auto footer = tableView_->refreshFooter();
    if (header && header->isRefreshing()) {
        header->endRefreshing();
    } else if (footer && footer->isRefreshing()) {
        footer->endRefreshing();
    }
    if (failed) {
        // A failure without an error object is treated as a default QVRequestError and takes the
        // same tests.
        const QVRequestError err = error.value_or(QVRequestError());
        if (err.isNetError()) {
            // Neither callback is tested before its call, and an empty std::function throws when
            // called, so a page has to pass both.
            onNetworkError();
        } else if (!QVPortMgr::isKickedOffline(err.code())) {
            std::weak_ptr<QVHomePagedListViewController> weak =
                std::static_pointer_cast<QVHomePagedListViewController>(shared_from_this());
            // The row count is taken before any new rows arrive, so it reflects earlier pages. The
            // retry reloads from the first page.
            showLoadFailure(listRowCount() > 0, err, [weak] {
                if (auto page = weak.lock()) page->handleListLoadInitDataEvent(nullptr);
            });
        }
    } else {
        // The failure view goes first, so whatever onSuccess shows is not covered by an old
        // failure.
        hideLoadFailure();
        onSuccess();
    }
    // Cleared last so that the callbacks can still read it, for instance to replace rows after a
    // reload and append them after load-more. For the same reason a reload started inside a
    // callback is ignored.
    isLoadingNewData_ = false;
}

void QVHomePagedListViewController::updateListFooter(bool fullPage, const std::string& tip) {
    auto footer = tableView_->refreshFooter();
    if (!footer) return;
    footer->setHidden(false);
    // The caller judges fullness. If a page held 20 rows, 7 would end the list, while 40 records
    // would fill two pages and need a third, empty reply to end it. The reset matters after a
    // reload, when the footer may still be in its ended state from the previous list.
    if (fullPage) {
        footer->resetNoMoreData();
    } else {
        // The tip is stored for the NoMoreData state before the footer enters it, so the right
        // text is there when the state changes.
        if (auto state = std::dynamic_pointer_cast<RefreshAutoStateFooter>(footer))
            state->setTitle(tip, RefreshState::NoMoreData);
        footer->endRefreshingWithNoMoreData();
    }
}

void QVHomePagedListViewController::showListNoNetwork(const char* footerTitle, bool hasRows) {
    if (hasRows) {
        // handleListReply has already ended the refresh when it calls onNetworkError, so from
        // there the idle title is the one on view. The rows stay as they were.
        if (auto footer =
                std::dynamic_pointer_cast<RefreshAutoStateFooter>(tableView_->refreshFooter()))
            footer->setTitle(footerTitle, RefreshState::Idle);
        return;
    }
    std::weak_ptr<QVHomePagedListViewController> weak =
        std::static_pointer_cast<QVHomePagedListViewController>(shared_from_this());
    // The view's bool is ignored; any call starts a reload from the first page.
    showNetworkBadView([weak](bool) {
        if (auto page = weak.lock()) page->handleListLoadInitDataEvent(nullptr);
    });
}

// ---- Table

long QVHomePagedListViewController::numberOfSectionsInTableView(TableView& tableView) {
    (void)tableView;
    return 1;
}

long QVHomePagedListViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                    long section) {
    (void)tableView, (void)section;
    // Read live from the page's own rows, so the page must reload the table after changing them.
    return static_cast<long>(listRowCount());
}
