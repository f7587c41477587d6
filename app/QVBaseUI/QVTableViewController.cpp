/*
 * Builds the table under the top bar, installs the refresh controls and decodes the refresh
 * pictures. The screen's steps run in the order loadView, viewDidLoad, viewWillAppear: the table
 * must exist before it is wired, and the show flags must be set before the first appearance reads
 * them. A pull or a scroll to the end then reaches the hooks through the controls' blocks. Whoever
 * handles a hook ends the animation with stopRefreshAction or stopInfiniteAction.
 */
#include "QVBaseUI/QVTableViewController.h"

#include <sys/types.h>

#include <cstdio>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

// ---- QVRefreshGifHeader

// The formats add no leading zeros of their own: frame 10 is one character longer.
std::string QVRefreshGifHeader::pullingFrameName(int n) {
    char name[64];
    // The number follows the fixed zeros unpadded: 9 gives "dropdown_pulling__0009" and 10 gives
    // "dropdown_pulling__00010". The picture names must follow the same pattern or the lookup
    // finds nothing. The cast matches %zd, which reads a ssize_t and not an int.
    std::snprintf(name, sizeof name, "dropdown_pulling__000%zd", static_cast<ssize_t>(n));
    return name;
}

std::string QVRefreshGifHeader::loadingFrameName(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "dropdown_loading_0%zd", static_cast<ssize_t>(n));
    return name;
}

void QVRefreshGifHeader::prepare() {
    RefreshGifHeader::prepare();
    lastUpdatedTimeLabel()->setHidden(true);
    stateLabel()->setHidden(true);
    // Decoding the 57 frames took a third of the home tab's first load; the header is out
    // of sight until a pull, so they are decoded off the main loop and set when ready.
    std::weak_ptr<View> weak = weak_from_this();
    // The worker carries only the weak pointer and never locks it, so decoding cannot keep a
    // dismissed header alive or destroy it off the main loop.
    platform::DispatchQueue::globalQueue()->async([weak] {
        // Shared pointers let the second block take over the finished lists without copying the
        // pictures.
        auto idle = std::make_shared<std::vector<ImagePtr>>();
        auto loading = std::make_shared<std::vector<ImagePtr>>();
        // Frames count from 1 up to and including the limit. A picture that cannot be loaded is
        // skipped, which shortens the sequence and leaves no empty entry in it.
        for (int i = 1; i <= kPullingFrameCount; ++i) {
            if (auto image = platform::media::Image::named(pullingFrameName(i)))
                idle->push_back(image);
        }
        for (int i = 1; i <= kLoadingFrameCount; ++i) {
            if (auto image = platform::media::Image::named(loadingFrameName(i)))
                loading->push_back(image);
        }
        // The last frame holds for a while before the sequence starts again.
        if (auto last = platform::media::Image::named(loadingFrameName(kLoadingFrameCount))) {
            // With every picture found, the loading list has 29 + 10 = 39 entries, and the last
            // picture fills 11 of them in a row.
            for (int i = 0; i < kLoadingHoldCount; ++i) loading->push_back(last);
        }
        platform::RunLoop::main().post([weak, idle, loading] {
            // The header may have gone while the pictures were decoded; the lists are then simply
            // dropped. The static cast holds because the weak pointer was taken from this class's
            // own object.
            auto header = std::static_pointer_cast<QVRefreshGifHeader>(weak.lock());
            if (!header) return;
            header->setImages(*idle, RefreshState::Idle);
            // One loading sequence serves both states, so passing from Pulling to Refreshing does
            // not change the set of pictures. The dropdown_pulling pictures belong to Idle.
            header->setImages(*loading, RefreshState::Pulling);
            header->setImages(*loading, RefreshState::Refreshing);
        });
    });
}

// ---- QVTableViewController

void QVTableViewController::loadView() {
    QVBaseViewController::loadView();
    // A table handed over earlier through setTableView is kept with its own frame and colours;
    // only a missing one is made here.
    if (!tableView_) {
        const Rect b = view()->bounds();
        const double bar = QVNavigationBar::navigationBarHeight();
        // In a view 667 high with a bar of 64, the table starts at y 64 and is 603 high; the
        // flexible mask then lets it follow later size changes.
        tableView_ = View::make<TableView>(Rect{0, bar, b.width(), b.height() - bar});
        tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        tableView_->setBackgroundColor(Color::clear());
    }
    // A table that already stands in some view stays where it is, so a subclass may place it in
    // its own layout.
    if (!tableView_->superview()) view()->addSubview(tableView_);
}

void QVTableViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    shouldLoadTableView_ = true;
    showPullToRefresh_ = false;
    showInfiniteScrolling_ = false;
    setAutomaticallyAdjustsScrollViewInsets(false);
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // shared_from_this requires the screen to be owned by a shared_ptr. The casts below pick the
    // matching base of the class, and both interfaces are handed over as weak pointers, so the
    // table is given no ownership of the screen.
    auto self = std::static_pointer_cast<QVTableViewController>(shared_from_this());
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::shared_ptr<TableViewDelegate>(self)));
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::shared_ptr<TableViewDataSource>(self)));
    pageSize_ = 20;
    // The handler is a virtual method, so a subclass that overrides handleBackEvent gets the tap
    // without setting the target again.
    navigationBar()->setLeftBarItemTarget(self, &QVTableViewController::handleBackEvent);
    if (isIPhoneX()) {
        tableView_->setContentInset(EdgeInsets{24, 0, 0, 0});
        // The indicators copy the content inset, so it has to be set first.
        tableView_->setScrollIndicatorInsets(tableView_->contentInset());
    }
}

void QVTableViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The controls are built from the flags as they stand now; changing a show flag later has no
    // effect by itself. Setting shouldLoadTableView to true again makes the next appearance
    // install new controls.
    if (shouldLoadTableView_) {
        shouldLoadTableView_ = false;
        // The blocks end up in controls of the screen's own table, so a strong pointer would let
        // the screen keep itself alive.
        std::weak_ptr<ViewController> weak = weak_from_this();
        if (showPullToRefresh_) {
            tableView_->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
                if (auto self = std::static_pointer_cast<QVTableViewController>(weak.lock()))
                    self->pullToRefreshAction();
            }));
        }
        if (showInfiniteScrolling_) {
            tableView_->setRefreshFooter(
                RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([weak] {
                    if (auto self = std::static_pointer_cast<QVTableViewController>(weak.lock()))
                        self->infiniteScrollingAction();
                }));
        }
    }
    if (itemList_.empty()) {
        // The table is asked directly, so a footer of another class is hidden too.
        if (auto footer = tableView_->refreshFooter()) footer->setHidden(true);
    }
}

void QVTableViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::shared_ptr<QVRefreshGifHeader> QVTableViewController::refreshHeader() const {
    // The result is null without a table, without a header, or when the header is of another
    // class; the state and stop methods below rely on that and then report false or do nothing.
    return tableView_ ? std::dynamic_pointer_cast<QVRefreshGifHeader>(tableView_->refreshHeader())
                      : nullptr;
}

std::shared_ptr<RefreshAutoStateFooter> QVTableViewController::refreshFooter() const {
    return tableView_
               ? std::dynamic_pointer_cast<RefreshAutoStateFooter>(tableView_->refreshFooter())
               : nullptr;
}

bool QVTableViewController::isRefreshViewAnimating() const {
    auto header = refreshHeader();
    return header && header->isRefreshing();
}

bool QVTableViewController::isInfiniteScrollingViewAnimating() const {
    auto footer = refreshFooter();
    return footer && footer->isRefreshing();
}

void QVTableViewController::stopRefreshAction() {
    if (auto header = refreshHeader()) header->endRefreshing();
}

void QVTableViewController::stopInfiniteAction() {
    if (auto footer = refreshFooter()) footer->endRefreshing();
}

void QVTableViewController::updateRefreshFooterTitle(const std::string& title, long state) {
    // The state is the numeric value of a RefreshState, so callers must pass one of that enum's
    // values.
    if (auto footer = refreshFooter()) footer->setTitle(title, static_cast<RefreshState>(state));
}

std::shared_ptr<TableViewCell> QVTableViewController::cellForSpace(TableView& tableView) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kSpaceCellIdentifier);
    if (!cell) cell = View::make<TableViewCell>(TableViewCellStyle::Default, kSpaceCellIdentifier);
    // Set on reused cells as well, so a recycled cell looks the same as a new one.
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

void QVTableViewController::setTableViewContentInsetAdjustmentNever() {
    // Needs the table, so it may be called only after loadView or setTableView.
    tableView_->setContentInsetAdjustmentBehavior(ScrollViewContentInsetAdjustmentBehavior::Never);
}

long QVTableViewController::numberOfSectionsInTableView(TableView& tableView) {
    (void)tableView;
    return 1;
}

long QVTableViewController::tableView_numberOfRowsInSection(TableView& tableView, long section) {
    (void)tableView, (void)section;
    return 0;
}

std::shared_ptr<TableViewCell> QVTableViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)indexPath;
    // A subclass that overrides only the row count gets blank, unselectable rows.
    return cellForSpace(tableView);
}
