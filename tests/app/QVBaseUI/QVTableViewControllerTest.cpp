// The base table screen: defaults, the controls installed once at the first appearance,
// the footer hidden while the list is empty, the iPhone X inset, and the refresh header's
// picture sequences.

#include <memory>

#include "QVBaseUI/QVNoRecordsView.h"
#include "QVBaseUI/QVTableViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

using namespace platform::ui;

namespace {

class PagedList : public QVTableViewController {
  public:
    explicit PagedList(bool early = false) : early_(early) {}
    void viewDidLoad() override {
        if (early_) setShowPullToRefresh(true);  // before the base: reset by it
        QVTableViewController::viewDidLoad();
        if (!early_) {
            setShowPullToRefresh(true);
            setShowInfiniteScrolling(true);
        }
    }
    void pullToRefreshAction() override { ++pulls; }
    void infiniteScrollingAction() override { ++more; }
    int pulls = 0, more = 0;

  private:
    bool early_;
};

// A form-like list of plain rows that counts the rows chosen.
class RowsList : public QVTableViewController {
  public:
    explicit RowsList(long count) : count_(count) {}
    long tableView_numberOfRowsInSection(TableView&, long) override { return count_; }
    double tableView_heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 100; }
    std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView&,
                                                                   const IndexPath&) override {
        return View::make<TableViewCell>();
    }
    void tableView_didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
        chosen.push_back(indexPath.row);
    }
    std::vector<long> chosen;

  private:
    long count_;
};

}  // namespace

class QVTableViewControllerTest : public QVBaseScreenTest {};

TEST_F(QVTableViewControllerTest, PlainScreenHasNoControlsAndAnEmptyOneSectionTable) {
    auto list = ViewController::make<QVTableViewController>();
    showStack(list);
    EXPECT_EQ(list->pageSize(), 20);
    EXPECT_FALSE(list->shouldLoadTableView());
    EXPECT_EQ(list->tableView()->refreshHeader(), nullptr);
    EXPECT_EQ(list->tableView()->refreshFooter(), nullptr);
    EXPECT_FALSE(list->isRefreshViewAnimating());
    EXPECT_FALSE(list->isInfiniteScrollingViewAnimating());
    list->stopRefreshAction();
    list->updateRefreshFooterTitle("没有更多了", 5);
    EXPECT_EQ(list->tableView()->numberOfSections(), 1);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(list->tableView()->separatorStyle(), TableViewCellSeparatorStyle::None);
    // The back item also on the first screen; tapping it leaves the stack as it is.
    EXPECT_TRUE(list->navigationBar()->hasLeftBarItemAction());
    tap(list->navigationBar()->leftBarItem());
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

TEST_F(QVTableViewControllerTest, ControlsAreInstalledOnceAndCallTheHooks) {
    auto list = ViewController::make<PagedList>();
    showStack(list);
    auto header = list->refreshHeader();
    auto footer = list->refreshFooter();
    ASSERT_TRUE(header);
    ASSERT_TRUE(footer);
    EXPECT_TRUE(footer->isHidden());  // empty list

    header->beginRefreshing();
    EXPECT_TRUE(list->isRefreshViewAnimating());
    advance(1);
    EXPECT_EQ(list->pulls, 1);
    list->stopRefreshAction();
    EXPECT_FALSE(list->isRefreshViewAnimating());

    list->updateRefreshFooterTitle("没有更多了", 5);
    EXPECT_EQ(footer->titleForState(RefreshState::NoMoreData), "没有更多了");
    footer->setHidden(false);
    footer->beginRefreshing();
    EXPECT_EQ(list->more, 1);
    EXPECT_TRUE(list->isInfiniteScrollingViewAnimating());
    list->stopInfiniteAction();

    // A later appearance installs nothing new; with items the footer keeps its state.
    list->itemList().push_back(std::make_shared<int>(1));
    footer->setHidden(false);
    list->beginAppearanceTransition(false, false);
    list->endAppearanceTransition();
    list->beginAppearanceTransition(true, false);
    list->endAppearanceTransition();
    EXPECT_EQ(list->refreshHeader(), header);
    EXPECT_FALSE(footer->isHidden());
    list->itemList().clear();
    list->beginAppearanceTransition(false, false);
    list->endAppearanceTransition();
    list->beginAppearanceTransition(true, false);
    list->endAppearanceTransition();
    EXPECT_TRUE(footer->isHidden());
    EXPECT_EQ(list->itemAt<int>(0), nullptr);  // out of range
}

TEST_F(QVTableViewControllerTest, FlagsSetBeforeTheBaseViewDidLoadAreReset) {
    auto list = ViewController::make<PagedList>(true);
    showStack(list);
    EXPECT_EQ(list->tableView()->refreshHeader(), nullptr);
}

TEST_F(QVTableViewControllerTest, IPhoneXClassInsetsTheTable) {
    for (int sizeClass : {3, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        auto list = ViewController::make<QVTableViewController>();
        showStack(list);
        const double top = sizeClass == 5 ? 24 : 0;
        EXPECT_EQ(list->tableView()->contentInset(), (EdgeInsets{top, 0, 0, 0}));
        EXPECT_EQ(list->tableView()->scrollIndicatorInsets(), (EdgeInsets{top, 0, 0, 0}));
        window_->removeFromScreen();
    }
}

// On the notched phone the inset lies over the top of the first row until a scroll; a tap
// on that row, or on a row shown whole, leaves the page where it is (no strip of page
// opens above it), on a page shorter than the table as on a longer one. A row the table's
// bottom edge cuts is brought in whole.
TEST_F(QVTableViewControllerTest, ATapOnARowShownWholeLeavesThePageWhereItIs) {
    Screen::mainScreen().setSizeClass(5);
    for (long count : {5L, 30L}) {
        SCOPED_TRACE(testing::Message() << count << " rows");
        auto list = ViewController::make<RowsList>(count);
        showStack(list);
        auto table = list->tableView();
        ASSERT_EQ(table->contentInset().top, 24);
        ASSERT_EQ(table->contentOffset().y, 0);
        for (long row : {0L, 3L}) {
            tap(table->cellForRowAtIndexPath(IndexPath{0, row}));
            EXPECT_EQ(table->contentOffset().y, 0) << "row " << row;
        }
        EXPECT_EQ(list->chosen, (std::vector<long>{0, 3}));
        if (count == 30) {
            const Rect cut = table->rectForRowAtIndexPath(IndexPath{0, 7});
            ASSERT_GT(cut.maxY(), table->bounds().maxY());
            ASSERT_TRUE(table->selectRowAtIndexPathByUser(IndexPath{0, 7}));
            EXPECT_EQ(table->contentOffset().y, cut.maxY() - table->bounds().height());
        }
        window_->removeFromScreen();
    }
}

TEST_F(QVTableViewControllerTest, SpaceCellsAreReused) {
    auto list = ViewController::make<QVTableViewController>();
    showStack(list);
    auto cell = list->cellForSpace(*list->tableView());
    EXPECT_EQ(cell->reuseIdentifier(), "spaceCellIdentifier");
    EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
    EXPECT_EQ(cell->backgroundColor(), Color::clear());
}

TEST_F(QVTableViewControllerTest, RefreshHeaderSequences) {
    EXPECT_EQ(QVRefreshGifHeader::pullingFrameName(9), "dropdown_pulling__0009");
    EXPECT_EQ(QVRefreshGifHeader::pullingFrameName(10), "dropdown_pulling__00010");
    EXPECT_EQ(QVRefreshGifHeader::loadingFrameName(29), "dropdown_loading_029");
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([] {});
    // The frames are decoded off the main loop.
    platform::BackgroundQueues::drain();
    ASSERT_TRUE(platform::BackgroundQueues::waitUntilIdle(60));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(header->imagesForState(RefreshState::Idle).size(), 28u);
    const auto& loading = header->imagesForState(RefreshState::Refreshing);
    ASSERT_EQ(loading.size(), 39u);
    for (std::size_t i = 28; i < 39; ++i) EXPECT_EQ(loading[i], loading[28]);
    EXPECT_NE(loading[27], loading[28]);
    EXPECT_EQ(header->imagesForState(RefreshState::Pulling).size(), 39u);
    EXPECT_TRUE(header->stateLabel()->isHidden());
    EXPECT_TRUE(header->lastUpdatedTimeLabel()->isHidden());
}

TEST_F(QVTableViewControllerTest, NoRecordsViewPlaysTheMagnifier) {
    auto empty = View::make<QVNoRecordsView>(Rect{0, 0, 120, 120});
    EXPECT_NE(empty->image(), nullptr);
    empty->layoutIfNeeded();
    auto mirror = empty->mirrorImageView();
    EXPECT_EQ(mirror->frame(), empty->bounds());
    ASSERT_EQ(mirror->animationImages().size(), 6u);
    EXPECT_EQ(mirror->image(), mirror->animationImages().back());
    EXPECT_TRUE(mirror->isAnimating());
    EXPECT_EQ(mirror->animationDuration(), 1.0);
}
