/*
 * Drives pull-to-refresh headers and load-more footers attached to a scroll view, through drags,
 * jumps and a clock that moves only when a test advances it. The fixture shows 440 points of an
 * 880 point list, so offsets run from 0 to 440 before a header or footer adds its inset. Attaching
 * a footer changes the bottom inset at once, while a header changes the top inset only as it
 * refreshes. Counters captured by the refreshing blocks show how often data was asked for. State
 * and insets change immediately, but the header's block waits for its slide-in, so tests advance
 * the clock before counting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/ScrollView.h"

using namespace platform::ui;

namespace {

class RefreshTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The main run loop is shared by the whole process, so each test clears it before
        // switching to the manual clock.
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        sv = View::make<ScrollView>(Rect{0, 0, 320, 440});
        sv->setContentSize(Size{320, 880});
        // Lets even a list shorter than the view be dragged, which the short list test relies on
        // with 100 points of content in 440.
        sv->setAlwaysBounceVertical(true);
    }
    void TearDown() override { platform::RunLoop::main().reset(); }
    void advance(double s) { platform::RunLoop::main().advance(s); }

    std::shared_ptr<ScrollView> sv;
};

TEST_F(RefreshTest, HeaderGoesThroughItsStatesWithADragPastTheThreshold) {
    int refreshes = 0;
    auto header =
        RefreshHeader::headerWithRefreshingBlock<RefreshStateHeader>([&] { ++refreshes; });
    sv->setRefreshHeader(header);
    EXPECT_EQ(header->frame(), (Rect{0, -RefreshHeader::kHeight, 320, RefreshHeader::kHeight}));

    std::vector<RefreshState> seen;
    // An assertion, since the moves below mean nothing if the drag is refused.
    ASSERT_TRUE(sv->beginDragging());
    for (int i = 0; i < 8; ++i) {
        sv->dragBy(0, 10);  // pulls down 10 points at a time
        // Keeps a state only when it differs from the last one kept, so the eight moves, 80 points
        // in all, leave just two entries.
        if (seen.empty() || seen.back() != header->state()) seen.push_back(header->state());
    }
    EXPECT_EQ(seen, (std::vector<RefreshState>{RefreshState::Idle, RefreshState::Pulling}));
    EXPECT_EQ(header->stateLabel()->text(), "松开立即刷新");
    sv->endDragging();
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(sv->contentInset().top, RefreshHeader::kHeight);
    EXPECT_EQ(sv->contentOffset().y, -RefreshHeader::kHeight);
    EXPECT_EQ(refreshes, 0);  // after the header has slid in
    advance(RefreshComponent::kFastAnimationDuration);
    EXPECT_EQ(refreshes, 1);
    advance(5);  // the deceleration does not pull the header away
    EXPECT_EQ(sv->contentOffset().y, -RefreshHeader::kHeight);

    header->endRefreshing();
    // Ending takes effect without advancing the clock: state, inset and offset are all back at
    // once, and the update time is set.
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(sv->contentInset().top, 0);
    EXPECT_EQ(sv->contentOffset().y, 0);
    EXPECT_TRUE(header->lastUpdatedTime().has_value());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshTest, PullingBackBeforeReleasingDoesNotRefresh) {
    int refreshes = 0;
    sv->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([&] { ++refreshes; }));
    auto header = sv->refreshHeader();
    sv->beginDragging();
    sv->dragBy(0, 70);
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    // The net pull is 70 - 30 = 40 points, so the header falls back to Idle while the finger is
    // still down and the release has nothing to start.
    sv->dragBy(0, -30);  // back above the threshold
    EXPECT_EQ(header->state(), RefreshState::Idle);
    sv->endDragging();
    // Leaves time for the spring back to 0 and for a block that was wrongly scheduled to show up
    // in the count.
    advance(2);
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(sv->contentOffset().y, 0);
}

TEST_F(RefreshTest, BeginRefreshingByCodeAndEndingBeforeTheBlockRunsCancelsIt) {
    int refreshes = 0;
    auto header = RefreshHeader::headerWithRefreshingBlock([&] { ++refreshes; });
    sv->setRefreshHeader(header);
    header->beginRefreshing();
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    header->beginRefreshing();  // no second slide-in
    EXPECT_EQ(sv->contentInset().top, RefreshHeader::kHeight);
    // The block is due one slide-in after the first call; a count of 1 here shows that the
    // repeated call scheduled no second run.
    advance(RefreshComponent::kFastAnimationDuration);
    EXPECT_EQ(refreshes, 1);

    header->endRefreshing();
    // Begins and ends with no clock time between, so the block is still pending when the refresh
    // is called off and the count stays at 1.
    header->beginRefreshing();
    header->endRefreshing();
    advance(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(sv->contentInset().top, 0);
}

TEST_F(RefreshTest, AutoFooterLoadsMoreAtTheEndUntilNoMoreData) {
    int loads = 0;
    auto footer =
        RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([&] { ++loads; });
    sv->setRefreshFooter(footer);
    EXPECT_EQ(sv->contentInset().bottom, RefreshFooter::kHeight);
    EXPECT_EQ(footer->frame().y(), 880);

    sv->simulateScrollTo(Point{0, 200});  // not at the end yet
    EXPECT_EQ(loads, 0);
    // The end offset counts the footer's inset: 880 of content + 44 - 440 of view = 484.
    sv->simulateScrollTo(Point{0, 880 + 44 - 440});
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(footer->state(), RefreshState::Refreshing);
    EXPECT_EQ(footer->stateLabel()->text(), "正在加载更多的数据...");

    // More rows arrive: the footer moves below them and waits again.
    sv->setContentSize(Size{320, 1760});
    // The content has already grown when refreshing ends, so the offset of 484 is far short of the
    // new end at 1760 + 44 - 440 = 1364 and loading waits for the next scroll.
    footer->endRefreshing();
    EXPECT_EQ(footer->frame().y(), 1760);
    sv->simulateScrollTo(Point{0, 1760 + 44 - 440});
    EXPECT_EQ(loads, 2);

    footer->setTitle("没有更多了", RefreshState::NoMoreData);
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->stateLabel()->text(), "没有更多了");
    // The view already rests at 1364, so it has to leave the end first for the second jump to be a
    // real arrival there.
    sv->simulateScrollTo(Point{0, 0});
    sv->simulateScrollTo(Point{0, 1760 + 44 - 440});
    EXPECT_EQ(loads, 2);
    footer->resetNoMoreData();
    EXPECT_EQ(footer->state(), RefreshState::Idle);
}

TEST_F(RefreshTest, HiddenFooterGivesBackItsInsetAndAsksNothing) {
    int loads = 0;
    auto footer =
        RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([&] { ++loads; });
    sv->setRefreshFooter(footer);
    footer->setHidden(true);
    EXPECT_EQ(sv->contentInset().bottom, 0);
    // With the inset gone the end is 880 - 440 = 440, exactly where a visible footer would be
    // expected to load.
    sv->simulateScrollTo(Point{0, 440});
    sv->simulateDrag(0, -100);
    EXPECT_EQ(loads, 0);
    footer->setHidden(false);
    EXPECT_EQ(sv->contentInset().bottom, RefreshFooter::kHeight);
    sv->setRefreshFooter(nullptr);
    EXPECT_EQ(sv->contentInset().bottom, 0);
}

TEST_F(RefreshTest, ShortListLoadsMoreOnADragUpButNotOnAPullDown) {
    sv->setContentSize(Size{320, 100});
    int loads = 0;
    sv->setRefreshFooter(
        RefreshFooter::footerWithRefreshingBlock<RefreshAutoStateFooter>([&] { ++loads; }));
    sv->simulateDrag(0, 40);
    EXPECT_EQ(loads, 0);
    // Gives the pulled list time to settle before it is dragged the other way.
    advance(1);
    sv->simulateDrag(0, -40);
    EXPECT_EQ(loads, 1);
}

TEST_F(RefreshTest, GifHeaderShowsIdleFramesByPullAndLoopsWhileRefreshing) {
    auto frame = [](double grey) {
        return platform::media::Image::imageWithColor(platform::media::Rgba{grey, grey, grey, 1});
    };
    std::vector<ImagePtr> idle{frame(0.1), frame(0.2), frame(0.3), frame(0.4)};
    std::vector<ImagePtr> loading{frame(0.5), frame(0.6), nullptr};  // a missing picture is skipped
    auto header = RefreshHeader::headerWithRefreshingBlock<RefreshGifHeader>([] {});
    header->setImages(idle, RefreshState::Idle);
    header->setImages(loading, RefreshState::Refreshing);
    header->lastUpdatedTimeLabel()->setHidden(true);
    header->stateLabel()->setHidden(true);
    sv->setRefreshHeader(header);
    EXPECT_EQ(header->imagesForState(RefreshState::Refreshing).size(), 2u);

    sv->beginDragging();
    sv->dragBy(0, 27);  // half the header
    // The pull picks the idle frame by its share of the header: half of four frames is index 2.
    EXPECT_EQ(header->gifView()->image(), idle[2]);
    // Brings the pull to 27 + 40 = 67 points, past the threshold, so letting go starts the refresh
    // and with it the looping frames.
    sv->dragBy(0, 40);
    sv->endDragging();
    EXPECT_TRUE(header->gifView()->isAnimating());
    EXPECT_EQ(header->gifView()->animationImages().size(), 2u);
    header->endRefreshing();
    EXPECT_FALSE(header->gifView()->isAnimating());
}

}  // namespace
