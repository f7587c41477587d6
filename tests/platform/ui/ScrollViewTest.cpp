/*
 * Checks how a scroll view turns offsets, drags, flicks and raw touches into movement, and which
 * delegate callbacks it sends in which order. The fixture's view is 400 points high over 1000
 * points of content, so the resting range is 0 to 600. A recorder writes callbacks down as strings
 * that tests compare as a sequence. Drags act immediately, while glides, deceleration and
 * spring-backs finish only when the manual clock is advanced, so a test can look at the state
 * before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"

using namespace platform::ui;

namespace {

// Turns delegate calls into strings, so one comparison covers both their order and their values.
// Offsets are cut to whole points, which suits the whole numbers used here.
struct ScrollRecorder : ScrollViewDelegate {
    std::vector<std::string> events;
    std::function<void(ScrollView&)> onScroll;
    void scrollViewDidScroll(ScrollView& sv) override {
        events.push_back("scroll " + std::to_string(int(sv.contentOffset().y)));
        if (onScroll) onScroll(sv);
    }
    void scrollViewWillBeginDragging(ScrollView&) override {
        events.push_back("willBeginDragging");
    }
    // Logs the proposed resting point but leaves it unchanged, so the view's own projection
    // applies; the target is a reference that an override may rewrite.
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
        events.push_back("willEndDragging " + std::to_string(int(target.y)));
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override {
        events.push_back("willBeginDecelerating");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override {
        events.push_back("didEndDecelerating");
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        events.push_back("didEndScrollingAnimation");
    }
};

class ScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        sv = View::make<ScrollView>(Rect{0, 0, 320, 400});
        sv->setContentSize(Size{320, 1000});
        rec = std::make_shared<ScrollRecorder>();
        sv->setDelegate(rec);
    }
    void TearDown() override { platform::RunLoop::main().reset(); }
    void advance(double s) { platform::RunLoop::main().advance(s); }

    std::shared_ptr<ScrollView> sv;
    std::shared_ptr<ScrollRecorder> rec;
};

TEST_F(ScrollViewTest, OffsetIsTheBoundsOriginAndReportsOnlyChanges) {
    sv->setContentOffset(Point{0, 120});
    EXPECT_EQ(sv->bounds().origin, (Point{0, 120}));
    sv->setContentOffset(Point{0, 120});
    // Moving the bounds origin directly counts as scrolling and reports 150, while the repeated
    // 120 above adds no event.
    sv->setBounds(Rect{0, 150, 320, 400});
    EXPECT_EQ(rec->events, (std::vector<std::string>{"scroll 120", "scroll 150"}));
}

TEST_F(ScrollViewTest, AnimatedOffsetEndsOnTheClockAndOnlyTheLastGlideReports) {
    sv->setContentOffset(Point{0, 100}, true);
    EXPECT_EQ(sv->contentOffset().y, 100);  // model value at once
    advance(0.1);
    sv->setContentOffset(Point{0, 200}, true);  // replaces the first glide
    // The second glide started at 0.1, so this stops 0.01 before its end. The first would have
    // ended by now, and the missing event shows that it was dropped.
    advance(ScrollView::kScrollAnimationDuration - 0.01);
    EXPECT_TRUE(sv->isScrollAnimating());
    advance(0.02);
    EXPECT_EQ(rec->events,
              (std::vector<std::string>{"scroll 100", "scroll 200", "didEndScrollingAnimation"}));
    // An animated set to the current offset glides nowhere and reports nothing.
    rec->events.clear();
    sv->setContentOffset(Point{0, 200}, true);
    advance(1);
    EXPECT_TRUE(rec->events.empty());
}

TEST_F(ScrollViewTest, DragWithoutVelocityStopsWhereTheFingerLifts) {
    // The finger moves up, so the offset grows: -120 of finger travel gives +120. Without velocity
    // the target equals the current offset and no deceleration follows.
    ASSERT_TRUE(sv->simulateDrag(0, -120));  // three moves of 40
    EXPECT_EQ(sv->contentOffset().y, 120);
    EXPECT_EQ(rec->events,
              (std::vector<std::string>{"willBeginDragging", "scroll 40", "scroll 80", "scroll 120",
                                        "willEndDragging 120", "didEndDragging"}));
    EXPECT_FALSE(sv->isDragging());
}

TEST_F(ScrollViewTest, FlickDeceleratesOnTheClockAndStopsAtTheEnd) {
    sv->simulateDrag(0, -40, Point{0, 5});  // a fast flick: projected far past the end
    EXPECT_EQ(rec->events.back(), "willBeginDecelerating");
    EXPECT_TRUE(sv->isDecelerating());
    // Only the drag itself has moved the content so far; the model offset does not jump to the
    // projected target on release.
    EXPECT_EQ(sv->contentOffset().y, 40);
    advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(sv->contentOffset().y, 600);  // max = 1000 - 400
    EXPECT_EQ(rec->events.back(), "didEndDecelerating");
    EXPECT_FALSE(sv->isDecelerating());
}

TEST_F(ScrollViewTest, ProgrammaticOffsetStopsDecelerationWithoutItsEnd) {
    sv->simulateDrag(0, -40, Point{0, 1});
    // Takes over while the flick is still decelerating. The clock then runs well on to show that
    // the old target no longer moves the view and that its end is not reported.
    sv->setContentOffset(Point{0, 10});
    advance(2);
    EXPECT_EQ(sv->contentOffset().y, 10);
    EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "didEndDecelerating"), 0);
}

TEST_F(ScrollViewTest, DragPastTheEdgeNeedsBouncesAndSpringsBack) {
    sv->setBounces(false);
    sv->simulateDrag(0, 80);  // pull down at the top
    // Without bounces the pull is held at the top edge instead of going to -80.
    EXPECT_EQ(sv->contentOffset().y, 0);

    sv->setBounces(true);
    sv->simulateDrag(0, 80);
    EXPECT_EQ(sv->contentOffset().y, -80);
    EXPECT_EQ(rec->events.back(), "willBeginDecelerating");
    advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(sv->contentOffset().y, 0);

    // Content that fits does not scroll vertically unless it always bounces.
    sv->setContentSize(Size{320, 300});
    // Content of 300 fits in the 400 point view, so this drag has no room to move.
    sv->simulateDrag(0, -50);
    EXPECT_EQ(sv->contentOffset().y, 0);
    sv->setAlwaysBounceVertical(true);
    sv->simulateDrag(0, -50);
    EXPECT_EQ(sv->contentOffset().y, 50);

    sv->setScrollEnabled(false);
    EXPECT_FALSE(sv->simulateDrag(0, -50));
}

// Pages are 375 wide and the four of them allow offsets from 0 to 1125. A slow release goes to the
// nearest page: 200 / 375 is about 0.53 and moves on, 150 / 375 = 0.4 goes back. With velocity, a
// drag of only 50 is enough to turn one page in its direction, and the result stays within the
// first and last page.
TEST_F(ScrollViewTest, PagingSnapsToPages) {
    struct Case {
        int startPage;
        double fingerDx;
        double velocityX;
        int expectedPage;
    };
    const Case cases[] = {
        {0, -200, 0, 1},   // past half a page
        {0, -150, 0, 0},   // short of half: back
        {0, -50, 0.5, 1},  // short flick forward
        {2, 50, -0.5, 1},  // short flick back
        {3, -100, 1, 3},   // the last page stays
        {1, 0, 0, 1},      // no movement
    };
    for (const Case& c : cases) {
        // A new pager for each case, so no glide or offset from the previous one leaks in.
        auto pager = View::make<ScrollView>(Rect{0, 0, 375, 667});
        pager->setPagingEnabled(true);
        pager->setBounces(false);
        pager->setContentSize(Size{375 * 4, 667});
        pager->setContentOffset(Point{375.0 * c.startPage, 0});
        auto r = std::make_shared<ScrollRecorder>();
        pager->setDelegate(r);
        pager->simulateDrag(c.fingerDx, 0, Point{c.velocityX, 0});
        advance(ScrollView::kDecelerationDuration);
        EXPECT_EQ(pager->contentOffset().x, 375.0 * c.expectedPage)
            << "from page " << c.startPage << " dx " << c.fingerDx << " v " << c.velocityX;
        EXPECT_EQ(pager->contentOffset().y, 0);
    }
}

TEST_F(ScrollViewTest, DelegateMayMoveTheTargetExceptWhenPaging) {
    // Replaces the proposed target with a fixed one, whatever the drag and velocity projected.
    struct Snap : ScrollRecorder {
        void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
            target.y = 300;
        }
    };
    auto snap = std::make_shared<Snap>();
    sv->setDelegate(snap);
    sv->simulateDrag(0, -100);
    advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(sv->contentOffset().y, 300);

    sv->setContentOffset(Point{0, 0});
    sv->setPagingEnabled(true);
    // The drag covers 100 of a 400 point page, a quarter, so the nearest page is the first. The
    // delegate's 300 would have been nearer to the second page, so ending at 0 shows that it was
    // ignored.
    sv->simulateDrag(0, -100);
    advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(sv->contentOffset().y, 0);  // nearest page wins
}

TEST_F(ScrollViewTest, TouchesThatMoveDragTheContent) {
    auto window = View::make<View>(Rect{0, 0, 320, 480});
    // Touches carry window coordinates, so the view is given a parent to stand in for the window.
    window->addSubview(sv);
    // Builds a single touch at a fixed x, so that only vertical movement reaches the view.
    auto touch = [](double y, TouchPhase phase) {
        Touch t;
        t.locationInWindow = Point{100, y};
        t.phase = phase;
        return std::vector<Touch>{t};
    };
    sv->touchesBegan(touch(300, TouchPhase::Began));
    sv->touchesMoved(touch(250, TouchPhase::Moved));
    EXPECT_TRUE(sv->isDragging());
    sv->touchesMoved(touch(200, TouchPhase::Moved));
    sv->touchesEnded(touch(200, TouchPhase::Ended));
    EXPECT_FALSE(sv->isDragging());
    // The finger went from 300 to 200, and the whole 100 points count, including the first move
    // that started the drag.
    EXPECT_EQ(sv->contentOffset().y, 100);
    EXPECT_EQ(rec->events.front(), "willBeginDragging");
    EXPECT_EQ(rec->events.back(), "didEndDragging");
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastDistance) {
    // The rectangle ends at 550, below the visible 0 to 400, so the view moves just until its
    // lower edge meets it: 550 - 400 = 150.
    sv->scrollRectToVisible(Rect{0, 500, 10, 50}, false);
    EXPECT_EQ(sv->contentOffset().y, 150);
    // Now 150 to 550 is visible and the rectangle starts above it, so its top sets the offset,
    // 100. The next one, 120 to 170, is already in view and moves nothing.
    sv->scrollRectToVisible(Rect{0, 100, 10, 50}, false);
    EXPECT_EQ(sv->contentOffset().y, 100);
    sv->scrollRectToVisible(Rect{0, 120, 10, 50}, false);
    EXPECT_EQ(sv->contentOffset().y, 100);
}

// A list that shrinks under an offset at rest shows its new end, never a page past it; one
// that grows, or shrinks while a finger holds it, keeps its offset.
TEST_F(ScrollViewTest, ContentThatShrinksUnderTheOffsetBringsItBackToTheEnd) {
    // The expected offset is the old one limited to the new end, which is the new height less 400
    // and at least 0: 700 gives 300, 200 gives 0, and 600 gives 200, which leaves an offset of 100
    // alone.
    struct Case {
        double offset;
        double newHeight;
        double expected;
    } cases[] = {
        {600, 700, 300},   // the end moved above the offset
        {600, 200, 0},     // shorter than the view: the top
        {600, 1200, 600},  // longer: nothing moves
        {100, 600, 100},   // still inside the new content
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newHeight);
        // Restores the full height first, since the previous case may have left content too short
        // for the starting offset.
        sv->setContentSize(Size{320, 1000});
        sv->setContentOffset(Point{0, c.offset});
        sv->setContentSize(Size{320, c.newHeight});
        EXPECT_EQ(sv->contentOffset().y, c.expected);
    }
    sv->setContentSize(Size{320, 1000});
    sv->setContentOffset(Point{0, 600});
    // The new end would be 700 - 400 = 300, but while the drag is held the offset must stay at
    // 600, so the content does not jump under the finger.
    ASSERT_TRUE(sv->beginDragging());
    sv->setContentSize(Size{320, 700});
    EXPECT_EQ(sv->contentOffset().y, 600);
}

}  // namespace
