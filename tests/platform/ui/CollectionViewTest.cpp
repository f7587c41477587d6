/*
 * These tests drive a CollectionView with a flow layout and check the frames it computes, the
 * cells it asks for and the delegate calls it makes. One Items object plays data source and
 * delegate, so a test can change counts, sizes or selectability and then read back what was asked
 * or reported. Layout properties are set on the fixture's layout before make(), which wires
 * everything up and runs the first layout pass. The main run loop is shared by the process, so the
 * fixture resets it before and after a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionView.h"

using namespace platform::ui;

namespace {

struct Items : CollectionViewDataSource, CollectionViewDelegateFlowLayout {
    // Braces pick the initializer-list constructor: this is one section of 12 items, not 12
    // sections. A test assigns {3} or {40} to resize that one section.
    std::vector<long> counts{12};
    // Grows in the order cells are requested, so tests can compare both which items were asked for
    // and their sequence. Clear it before the step being measured.
    std::vector<IndexPath> asked;
    std::vector<std::string> events;
    std::function<Size(const IndexPath&)> size;  // nullptr: the layout's itemSize
    bool selectable = true;

    long numberOfSectionsInCollectionView(CollectionView&) override { return long(counts.size()); }
    long collectionView_numberOfItemsInSection(CollectionView&, long s) override {
        return counts[std::size_t(s)];
    }
    std::shared_ptr<CollectionViewCell> collectionView_cellForItemAtIndexPath(
        CollectionView& cv, const IndexPath& p) override {
        asked.push_back(p);
        return cv.dequeueReusableCellWithReuseIdentifier("cell", p);
    }
    Size collectionView_layout_sizeForItemAtIndexPath(CollectionView& cv, CollectionViewLayout& l,
                                                      const IndexPath& p) override {
        // The qualified base call bypasses virtual dispatch; an unqualified one would re-enter
        // this override without end.
        return size
                   ? size(p)
                   : CollectionViewDelegateFlowLayout::collectionView_layout_sizeForItemAtIndexPath(
                         cv, l, p);
    }
    bool collectionView_shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) override {
        return selectable;
    }
    void collectionView_didSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        events.push_back("didSelect " + toString(p));
    }
    void collectionView_didDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        events.push_back("didDeselect " + toString(p));
    }
};

class CollectionViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        items = std::make_shared<Items>();
        layout = std::make_shared<CollectionViewFlowLayout>();
    }
    void TearDown() override { platform::RunLoop::main().reset(); }

    // Runs the first layout before returning, and that pass already requests cells. The cell class
    // therefore has to be registered, and the data source set, ahead of layoutIfNeeded().
    std::shared_ptr<CollectionView> make(Rect frame) {
        auto cv = View::make<CollectionView>(frame, layout);
        cv->registerClass<CollectionViewCell>("cell");
        cv->setDataSource(items);
        cv->setDelegate(items);
        cv->layoutIfNeeded();
        return cv;
    }

    std::shared_ptr<Items> items;
    std::shared_ptr<CollectionViewFlowLayout> layout;
};

// The insets leave 375 - 38 = 337 points, which holds six 56-point items (336) with one point
// over. Twelve items make two rows, hence a height of 2 * 56 = 112.
TEST_F(CollectionViewTest, MonthGridFillsTwoRowsOfSix) {
    // Six 56-point months with 19-point insets on a 375-point screen, no spacing.
    layout->setItemSize(Size{56, 56});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setSectionInset(EdgeInsets{0, 19, 0, 19});
    auto cv = make(Rect{0, 0, 375, 300});
    EXPECT_EQ(cv->contentSize(), (Size{375, 112}));
    Rect first = cv->frameForItemAtIndexPath(IndexPath{0, 0});
    Rect sixth = cv->frameForItemAtIndexPath(IndexPath{0, 5});
    Rect seventh = cv->frameForItemAtIndexPath(IndexPath{0, 6});
    EXPECT_EQ(first, (Rect{19, 0, 56, 56}));
    EXPECT_NEAR(sixth.maxX(), 375 - 19, 1e-9);  // the spare point is shared out
    EXPECT_EQ(seventh.origin, (Point{19, 56}));
    EXPECT_EQ(cv->visibleCells().size(), 12u);
}

// Items 0 and 1 need 100 + 10 + 100 = 210 of 300 points; adding item 2 would need 420, so it
// wraps. The spare width pushes item 1 to x = 200. Its 20-point height is centred in the 40-point
// line, at 30 + 10 = 40. The next line starts at 30 + 40 + 5 = 75, where the lone item sits at
// (300 - 200) / 2 = 50.
TEST_F(CollectionViewTest, LinesOfOneItemAreCentredAndShortItemsCentredAcross) {
    items->counts = {3};
    items->size = [](const IndexPath& p) {
        return p.row == 2 ? Size{200, 40} : Size{100, p.row == 0 ? 40.0 : 20.0};
    };
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(5);
    layout->setHeaderReferenceSize(Size{0, 30});
    auto cv = make(Rect{0, 0, 300, 400});
    EXPECT_EQ(cv->frameForItemAtIndexPath(IndexPath{0, 0}), (Rect{0, 30, 100, 40}));
    EXPECT_EQ(cv->frameForItemAtIndexPath(IndexPath{0, 1}),
              (Rect{200, 40, 100, 20}));  // justified, centred
    EXPECT_EQ(cv->frameForItemAtIndexPath(IndexPath{0, 2}),
              (Rect{50, 75, 200, 40}));  // alone: centred
    EXPECT_EQ(layout->frameForHeaderInSection(0), (Rect{0, 0, 300, 30}));
    EXPECT_EQ(cv->contentSize(), (Size{300, 115}));
}

// The view is as tall as one item, so a column holds a single item and 40 columns of 100 points
// give a width of 4000.
TEST_F(CollectionViewTest, HorizontalFlowMakesColumnsAndAsksOnlyVisibleItems) {
    items->counts = {40};
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    layout->setItemSize(Size{100, 77});
    layout->setMinimumLineSpacing(0);
    auto cv = make(Rect{0, 0, 320, 77});
    EXPECT_EQ(cv->contentSize(), (Size{4000, 77}));
    EXPECT_EQ(cv->frameForItemAtIndexPath(IndexPath{0, 3}), (Rect{300, 0, 100, 77}));
    EXPECT_EQ(items->asked.size(), 4u);  // 0..3 intersect 0..320
    items->asked.clear();
    // No layoutIfNeeded() follows: the new cells are requested by the time the setter returns. The
    // range 2000..2320 touches items 20 to 23, again four, so the cells from the first screen are
    // enough.
    cv->setContentOffset(Point{2000, 0});
    EXPECT_EQ(items->asked, (std::vector<IndexPath>{{0, 20}, {0, 21}, {0, 22}, {0, 23}}));
    EXPECT_LE(cv->reusePoolSize() + cv->visibleCells().size(),
              4u);  // nothing beyond the first screen was made
}

TEST_F(CollectionViewTest, SelectionCallsTheDelegate) {
    auto cv = make(Rect{0, 0, 320, 400});
    ASSERT_TRUE(cv->selectItemAtIndexPathByUser(IndexPath{0, 1}));
    ASSERT_TRUE(cv->selectItemAtIndexPathByUser(IndexPath{0, 4}));
    // The order matters: the new item's didSelect comes before the old item's didDeselect.
    EXPECT_EQ(items->events, (std::vector<std::string>{"didSelect [0,1]", "didDeselect [0,1]",
                                                       "didSelect [0,4]"}));
    EXPECT_TRUE(cv->cellForItemAtIndexPath(IndexPath{0, 4})->isSelected());
    EXPECT_FALSE(cv->cellForItemAtIndexPath(IndexPath{0, 1})->isSelected());
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 4}}));
    EXPECT_NE(cv->stateDescription().find("items=12 selected=[0,4]"), std::string::npos);

    // A refusal by the delegate must leave the earlier selection in place, not clear it.
    items->selectable = false;
    EXPECT_FALSE(cv->selectItemAtIndexPathByUser(IndexPath{0, 2}));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 4}}));
    // A tap finds the item under the finger.
    items->selectable = true;
    Rect f = cv->frameForItemAtIndexPath(IndexPath{0, 7});
    EXPECT_EQ(cv->indexPathForItemAtPoint(Point{f.midX(), f.midY()}), (IndexPath{0, 7}));
}

TEST_F(CollectionViewTest, ReloadAsksAgainAndAMissingRegistrationIsReported) {
    auto cv = make(Rect{0, 0, 320, 400});
    items->counts = {2};
    items->asked.clear();
    // The count was cut from 12 to 2 after the first layout. reloadData() must read the new count
    // and request both cells at once, without a separate layout call.
    cv->reloadData();
    EXPECT_EQ(items->asked, (std::vector<IndexPath>{{0, 0}, {0, 1}}));
    EXPECT_EQ(cv->numberOfItemsInSection(0), 2);
    // An unregistered identifier still yields a cell, so a caller gets no null; the mistake shows
    // up in lastError() instead.
    auto stray = cv->dequeueReusableCellWithReuseIdentifier("unknown", IndexPath{0, 0});
    EXPECT_NE(stray, nullptr);
    EXPECT_NE(cv->lastError().find("no cell registered for identifier \"unknown\""),
              std::string::npos);
}

}  // namespace
