/*
 * Exercises a table view 440 points tall with a scripted data source and delegate: which rows it
 * asks for, how cells are recycled, where rows, headers and footers lie, and how updates and
 * selection behave. Rows holds the labels the table reads and records the calls it receives, so
 * tests change its data, act on the table and compare both sides. For an incremental update the
 * data must already be in its final state when the table compares counts. The run loop uses a
 * manual clock, so delayed completions wait until a test advances it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"

using namespace platform::ui;

namespace {

struct CountingCell : TableViewCell {
    using TableViewCell::TableViewCell;
    // Counts the times this cell was handed out again, which tells a recycled cell from one still
    // on its first row.
    int reuses = 0;
    void prepareForReuse() override { ++reuses; }
};

// Data source and delegate over a list of sections of row labels.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<std::vector<std::string>> sections;
    std::vector<IndexPath> asked;  // cellForRow calls
    std::vector<std::string> events;
    // Goes up only when the reuse pool had no cell to give, so it is the total number of cells
    // this source ever built.
    int made = 0;
    std::function<double(const IndexPath&)> height;  // nullptr: the table's rowHeight
    double headerHeight = -1, footerHeight = -1;     // < 0: the table's default
    // A set, because a section's header may be requested more than once and only the sections
    // matter.
    std::set<long> headerViewsAsked;
    bool refuseSelection = false;
    std::function<void(TableView&, const IndexPath&)> whileAsked;  // runs inside cellForRow

    long numberOfSectionsInTableView(TableView&) override { return long(sections.size()); }
    long tableView_numberOfRowsInSection(TableView&, long s) override {
        return long(sections[std::size_t(s)].size());
    }
    // Records the request, takes a pooled cell or builds one, and fills in the label on both
    // paths. A recycled cell still carries its former row's text, so the label must be set even
    // when nothing was built.
    std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& tv,
                                                                   const IndexPath& p) override {
        asked.push_back(p);
        // The static cast holds because this source builds only CountingCell under the identifier
        // "row".
        auto cell =
            std::static_pointer_cast<CountingCell>(tv.dequeueReusableCellWithIdentifier("row"));
        if (!cell) {
            cell = View::make<CountingCell>(TableViewCellStyle::Subtitle, "row");
            ++made;
        }
        cell->textLabel()->setText(sections[std::size_t(p.section)][std::size_t(p.row)]);
        // Runs when the cell has its text but has not been returned, so a change made to the table
        // here happens while the table is still waiting for this cell.
        if (whileAsked) whileAsked(tv, p);
        return cell;
    }
    void tableView_commitEditingStyle_forRowAtIndexPath(TableView& tv, TableViewCellEditingStyle,
                                                        const IndexPath& p) override {
        // The row leaves the data before the table is told. In the opposite order the table would
        // find one row more than it expects after the deletion and report a mismatch.
        auto& rows = sections[std::size_t(p.section)];
        rows.erase(rows.begin() + p.row);
        tv.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Fade);
    }
    double tableView_heightForRowAtIndexPath(TableView& tv, const IndexPath& p) override {
        // Without a custom function the base delegate answers, which keeps the table's own row
        // height in force.
        return height ? height(p) : TableViewDelegate::tableView_heightForRowAtIndexPath(tv, p);
    }
    double tableView_heightForHeaderInSection(TableView& tv, long s) override {
        // Zero is a height a test may ask for, so only negative values mean unset.
        return headerHeight >= 0 ? headerHeight
                                 : TableViewDelegate::tableView_heightForHeaderInSection(tv, s);
    }
    double tableView_heightForFooterInSection(TableView& tv, long s) override {
        return footerHeight >= 0 ? footerHeight
                                 : TableViewDelegate::tableView_heightForFooterInSection(tv, s);
    }
    std::shared_ptr<View> tableView_viewForHeaderInSection(TableView&, long s) override {
        headerViewsAsked.insert(s);
        auto v = View::make<View>();
        v->setAccessibilityIdentifier("header" + std::to_string(s));
        return v;
    }
    std::shared_ptr<View> tableView_viewForFooterInSection(TableView&, long s) override {
        auto v = View::make<View>();
        v->setAccessibilityIdentifier("footer" + std::to_string(s));
        return v;
    }
    // Logs before deciding, so a refused selection still leaves its willSelect entry. Returning
    // nullopt is what stops the selection, while returning the path lets it continue.
    std::optional<IndexPath> tableView_willSelectRowAtIndexPath(TableView&,
                                                                const IndexPath& p) override {
        events.push_back("willSelect " + toString(p));
        if (refuseSelection) return std::nullopt;
        return p;
    }
    void tableView_didSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        events.push_back("didSelect " + toString(p));
    }
    void tableView_didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        events.push_back("didDeselect " + toString(p));
    }
    void tableView_didEndDisplayingCell_forRowAtIndexPath(TableView&, TableViewCell&,
                                                          const IndexPath& p) override {
        events.push_back("endDisplay " + toString(p));
    }

    // Labels count from zero like the row indexes: numbered(3) gives "row 0", "row 1", "row 2", so
    // a label can be matched to its original row.
    static std::vector<std::string> numbered(int n, const std::string& prefix = "row ") {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }
};

class TableViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The main loop is shared by all tests in the process, so it is cleared before use. The
        // manual clock keeps animation completions from running until a test advances time.
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        rows = std::make_shared<Rows>();
        // With the default row height of 44, exactly ten rows fill the 440 points. The visible-row
        // counts in the tests below rest on this.
        table = View::make<TableView>(Rect{0, 0, 320, 440});
        table->setDataSource(rows);
        table->setDelegate(rows);
    }
    void TearDown() override { platform::RunLoop::main().reset(); }

    std::vector<long> visibleRows() {
        std::vector<long> out;
        for (auto& p : table->indexPathsForVisibleRows()) out.push_back(p.row);
        return out;
    }
    std::vector<std::string> visibleTexts() {
        std::vector<std::string> out;
        for (auto& c : table->visibleCells()) out.push_back(c->textLabel()->text());
        return out;
    }

    std::shared_ptr<Rows> rows;
    std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, AsksOnlyForVisibleRowsOfAHugeTable) {
    rows->sections = {Rows::numbered(10000)};
    table->layoutIfNeeded();
    // 10000 rows of 44 points. The full height is known although only ten cells have been
    // requested.
    EXPECT_EQ(table->contentSize().height, 440000);
    EXPECT_EQ(rows->asked.size(), 10u);  // 440 / 44, nothing extra
    EXPECT_EQ(visibleRows(), (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    rows->asked.clear();
    // The offset is 220022 and the bottom edge 220462, which is 5010.5 rows down. Rows 5000 to
    // 5010 therefore show, eleven in all, with the first and last cut in half. No explicit layout
    // follows, so setting the offset must itself bring in the cells.
    table->setContentOffset(Point{0, 44 * 5000 + 22});  // half rows at both edges
    EXPECT_EQ(rows->asked.size(), 11u);
    EXPECT_EQ(rows->asked.front(), (IndexPath{0, 5000}));
    EXPECT_EQ(rows->asked.back(), (IndexPath{0, 5010}));
    EXPECT_EQ(table->visibleCells().size(), 11u);
    // Row 0 has scrolled away, and a row without a cell on screen answers null instead of having
    // one built.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 0}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 5003})->frame(),
              (Rect{0, 44 * 5003, 320, 44}));
    // Only the visible cells are in the view.
    std::size_t cellViews = 0;
    // The table may hold subviews that are not cells, so only those that cast to a cell are
    // counted.
    for (auto& v : table->subviews()) cellViews += dynamic_cast<TableViewCell*>(v.get()) != nullptr;
    EXPECT_EQ(cellViews, 11u);
}

TEST_F(TableViewTest, RowsLeavingTheScreenAreReused) {
    rows->sections = {Rows::numbered(200)};
    table->layoutIfNeeded();
    std::set<TableViewCell*> first;
    for (auto& c : table->visibleCells()) first.insert(c.get());

    // Scroll a whole screen at a time, as a drag would: no cell is made after the first screen
    // plus the one row a half-row offset adds.
    for (int i = 1; i <= 15; ++i) table->simulateScrollTo(Point{0, 440.0 * i + (i % 2 ? 22 : 0)});
    // The first step goes from rows 0-9 to rows 10-20. Staying at 11 needs the ten departing cells
    // to reach the pool before the new rows are requested, otherwise that step alone would build
    // eleven more.
    EXPECT_LE(rows->made, 11);
    EXPECT_LE(table->reusePoolSize(), 11u);
    std::set<TableViewCell*> now;
    int reused = 0;
    for (auto& c : table->visibleCells()) {
        now.insert(c.get());
        reused += static_cast<CountingCell&>(*c).reuses > 0;
    }
    // After 15 screens no visible cell may still be on its first use, so the count of reused cells
    // must equal the number of distinct cells.
    EXPECT_EQ(reused, int(now.size()));
    // The texts follow the rows, not the recycled cells.
    EXPECT_EQ(visibleTexts().front(),
              "row " + std::to_string(table->indexPathsForVisibleRows().front().row));
    // Cells that left got their end-of-display call.
    EXPECT_NE(std::find(rows->events.begin(), rows->events.end(), "endDisplay [0,0]"),
              rows->events.end());
}

TEST_F(TableViewTest, HeightsHeadersAndFootersMakeTheContentSize) {
    rows->sections = {Rows::numbered(3), Rows::numbered(2)};
    rows->height = [](const IndexPath& p) { return p.section == 0 ? 50.0 : 80.0; };
    rows->headerHeight = 30;
    rows->footerHeight = 10;
    // Only the height of 100 matters here. The table stretches the view to its own width, as the
    // frame check further down shows.
    auto header = View::make<View>(Rect{0, 0, 1, 100});
    table->setTableHeaderView(header);
    auto footer = View::make<View>(Rect{0, 0, 1, 20});
    table->setTableFooterView(footer);
    table->layoutIfNeeded();

    // 100 + (30 + 150 + 10) + (30 + 160 + 10) + 20
    EXPECT_EQ(table->contentSize(), (Size{320, 510}));
    // Section 0 starts below the table header at 100 and takes 190, so the next header begins at
    // 290.
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 290, 320, 30}));
    // Header at 290, plus 30 for itself and 80 for row 0, puts row 1 at 400. It ends at 480, where
    // the section's footer starts.
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{1, 1}), (Rect{0, 400, 320, 80}));
    EXPECT_EQ(table->rectForFooterInSection(1), (Rect{0, 480, 320, 10}));
    EXPECT_EQ(table->rectForSection(0), (Rect{0, 100, 320, 190}));
    EXPECT_EQ(header->frame(), (Rect{0, 0, 320, 100}));
    EXPECT_EQ(footer->frame(), (Rect{0, 490, 320, 20}));
    EXPECT_EQ(table->indexPathForRowAtPoint(Point{10, 405}), (IndexPath{1, 1}));
    // 295 lies in the header band from 290 to 320. A point there belongs to no row, so it is not
    // rounded to the nearest one.
    EXPECT_EQ(table->indexPathForRowAtPoint(Point{10, 295}), std::nullopt);  // a header
    // The visible part (0..440) shows both headers; rows 0..2 of section 0 and row 0 of 1.
    EXPECT_EQ(rows->headerViewsAsked, (std::set<long>{0, 1}));
    // Row 1 of section 1 spans 400 to 480, so its upper 40 points are within the 440 on screen. A
    // partly shown row counts as visible.
    EXPECT_EQ(table->indexPathsForVisibleRows(),
              (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}));
    EXPECT_EQ(table->headerViewForSection(1)->frame(), (Rect{0, 290, 320, 30}));
}

TEST_F(TableViewTest, PlainHeadersStickToTheTopWhileTheirSectionShows) {
    rows->sections = {Rows::numbered(20), Rows::numbered(20)};
    rows->headerHeight = 30;
    table->layoutIfNeeded();
    // Section 0 still covers the top edge, so its header moves from its natural place at 0 down to
    // the offset.
    table->setContentOffset(Point{0, 200});
    EXPECT_EQ(table->headerViewForSection(0)->frame().y(), 200);
    // Section 0 ends at 30 + 880 = 910: its header is pushed up by the next one.
    table->setContentOffset(Point{0, 900});
    // Pinned at 900 the header would reach 930 and overlap the next one. It has to end where the
    // section does, so it sits at 910 - 30 = 880.
    EXPECT_EQ(table->headerViewForSection(0)->frame().y(), 880);
}

// A section's buttons in its footer stay on screen while its rows run on below.
TEST_F(TableViewTest, PlainFootersStickToTheBottomWhileTheirSectionShows) {
    rows->sections = {Rows::numbered(20), Rows::numbered(2)};
    rows->footerHeight = 80;
    table->layoutIfNeeded();
    ASSERT_NE(table->footerViewForSection(0), nullptr);
    // The natural place is below 20 rows, at 880, which is off screen. The footer is pinned to the
    // bottom edge instead, at 440 - 80 = 360.
    EXPECT_EQ(table->footerViewForSection(0)->frame(), (Rect{0, 440 - 80, 320, 80}));
    table->setContentOffset(Point{0, 300});
    EXPECT_EQ(table->footerViewForSection(0)->frame().y(), 300 + 440 - 80);
    // At the section's end it sits under its last row again, and the next section follows.
    table->setContentOffset(Point{0, 20 * 44 + 80 - 440 + 100});
    EXPECT_EQ(table->footerViewForSection(0)->frame().y(), 20 * 44);
    // A section shorter than the table keeps its footer under its rows.
    rows->sections = {Rows::numbered(2)};
    table->reloadData();
    table->setContentOffset(Point{0, 0});
    table->layoutIfNeeded();
    // Two rows end at 88 and the footer at 168, far above the bottom edge. Pinning may only pull a
    // footer up, never push it down.
    EXPECT_EQ(table->footerViewForSection(0)->frame().y(), 2 * 44);
}

TEST_F(TableViewTest, InsertAndDeleteKeepCellsAndSelectionInStep) {
    rows->sections = {Rows::numbered(5)};
    table->layoutIfNeeded();
    // Row 3 is both selected and remembered by its cell, so the updates below can be checked for
    // moving the two together.
    table->selectRowAtIndexPath(IndexPath{0, 3}, false, TableViewScrollPosition::None);
    auto cellOf3 = table->cellForRowAtIndexPath(IndexPath{0, 3});
    rows->asked.clear();

    // The data changes first, because the table compares its new row count with the data source
    // during the insertion.
    rows->sections[0].insert(rows->sections[0].begin() + 1, "new");
    table->insertRowsAtIndexPaths({IndexPath{0, 1}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->lastRowAnimation(), TableViewRowAnimation::Fade);
    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 1}}));  // only the new row
    // The same cell object moves from row 3 to row 4. Rows shifted by an insertion keep their
    // cells and are not requested again.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 4}), cellOf3);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    EXPECT_EQ(visibleTexts(),
              (std::vector<std::string>{"row 0", "new", "row 1", "row 2", "row 3", "row 4"}));

    rows->sections[0].erase(rows->sections[0].begin());
    table->deleteRowsAtIndexPaths({IndexPath{0, 0}}, TableViewRowAnimation::Left);
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    // Deleting a row above the selection shifts it back from 4 to 3, so it still marks the row
    // labelled "row 3".
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_EQ(visibleTexts(),
              (std::vector<std::string>{"new", "row 1", "row 2", "row 3", "row 4"}));
    EXPECT_TRUE(table->lastError().empty());
}

TEST_F(TableViewTest, BatchUsesOldPathsForDeletesAndNewPathsForInserts) {
    rows->sections = {{"a", "b", "c", "d"}, {"x"}};
    table->layoutIfNeeded();
    // Removing old row 0 leaves b, c, d, and inserting at new index 2 then gives b, c, N, d.
    // Reading the insertion as an old index would put N before c.
    rows->sections[0] = {"b", "c", "N", "d"};  // delete a (old 0), insert N (new 2)
    rows->sections[1] = {"y"};                 // reload x
    bool done = false;
    table->performBatchUpdates(
        [&] {
            // The calls in this block are judged together. Section 0 loses one row and gains one,
            // so four rows must match the data at the end, though neither call fits the data
            // alone.
            table->deleteRowsAtIndexPaths({IndexPath{0, 0}}, TableViewRowAnimation::Automatic);
            table->insertRowsAtIndexPaths({IndexPath{0, 2}}, TableViewRowAnimation::Automatic);
            table->reloadRowsAtIndexPaths({IndexPath{1, 0}}, TableViewRowAnimation::None);
        },
        [&](bool) { done = true; });
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"b", "c", "N", "d", "y"}));
    EXPECT_TRUE(table->lastError().empty());
    // The rows are already updated at this point, but the completion waits for the animation time,
    // which passes only when the clock is advanced.
    EXPECT_FALSE(done);
    platform::RunLoop::main().advance(TableView::kUpdateAnimationDuration);
    EXPECT_TRUE(done);
}

TEST_F(TableViewTest, ADataSourceThatDisagreesIsReportedAndReloaded) {
    // Each act misuses the table in one way. The expected text is matched as a part of the last
    // error, so wording around it may change freely.
    struct Case {
        const char* name;
        std::function<void(Rows&, TableView&)> act;
        const char* expectedError;
    };
    const Case cases[] = {
        {"insert without new data",
         [](Rows&, TableView& t) {
             // Three rows plus one inserted makes four expected, while the data still holds three.
             t.insertRowsAtIndexPaths({IndexPath{0, 0}}, TableViewRowAnimation::Fade);
         },
         "invalid number of rows in section 0: 3 after the update, expected 4"},
        {"delete of a row that is not there",
         [](Rows& r, TableView& t) {
             // Dropping a label makes the data agree with a deletion, 3 - 1 = 2, so the path to a
             // missing row is the only thing wrong.
             r.sections[0].pop_back();
             t.deleteRowsAtIndexPaths({IndexPath{0, 7}}, TableViewRowAnimation::Fade);
         },
         "deleted row [0,7] does not exist"},
        {"section inserted in the data only",
         [](Rows& r, TableView& t) {
             // A row reload changes no counts, so the table still expects one section and finds
             // two.
             r.sections.push_back({"z"});
             t.reloadRowsAtIndexPaths({IndexPath{0, 0}}, TableViewRowAnimation::Fade);
         },
         "invalid number of sections: 2 after the update, expected 1"},
    };
    for (const Case& c : cases) {
        rows->sections = {{"a", "b", "c"}};
        // Brings the table back to three rows, so a case does not start from what the previous one
        // left behind.
        table->reloadData();
        c.act(*rows, *table);
        EXPECT_NE(table->lastError().find(c.expectedError), std::string::npos)
            << c.name << ": " << table->lastError();
        // Reloaded: the table agrees with the data source again.
        EXPECT_EQ(table->numberOfSections(), long(rows->sections.size())) << c.name;
        EXPECT_EQ(table->numberOfRowsInSection(0), long(rows->sections[0].size())) << c.name;
        // The section added by the third case holds one row, hence the extra cell. The cases end
        // with 3, 2 and 4 visible cells.
        EXPECT_EQ(table->visibleCells().size(),
                  rows->sections[0].size() + (rows->sections.size() > 1 ? 1 : 0))
            << c.name;
    }
}

// A cell whose set-up changes the table (it reports a choice that reloads another row) is the
// cell that row shows: the table keeps it, so what the cell set up stays on screen.
TEST_F(TableViewTest, ACellThatReloadsARowWhileSetUpIsTheOneShown) {
    rows->sections = {{"a", "b", "c"}};
    bool reloaded = false;
    rows->whileAsked = [&](TableView& tv, const IndexPath& p) {
        // Only the first request for row 0 triggers the reload. The flag is set before the reload
        // because that call can request cells again, and the hook would otherwise re-enter itself.
        if (p.row != 0 || reloaded) return;
        reloaded = true;
        tv.reloadRowsAtIndexPaths({IndexPath{0, 1}}, TableViewRowAnimation::Automatic);
    };
    table->layoutIfNeeded();
    ASSERT_TRUE(reloaded);
    // No second cell was made for the first row: the one set up first is on screen.
    EXPECT_EQ(rows->made, 3);
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a", "b", "c"}));
    auto first = std::static_pointer_cast<CountingCell>(table->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(first->reuses, 1);
}

TEST_F(TableViewTest, UserSelectionCallsTheDelegateInOrder) {
    rows->sections = {Rows::numbered(30)};
    table->layoutIfNeeded();
    ASSERT_TRUE(table->selectRowAtIndexPathByUser(IndexPath{0, 2}));
    ASSERT_TRUE(table->selectRowAtIndexPathByUser(IndexPath{0, 3}));
    // The new row is approved before the old one is given up, so a refusal can leave the old
    // selection alone. didDeselect then comes before didSelect.
    EXPECT_EQ(rows->events,
              (std::vector<std::string>{"willSelect [0,2]", "didSelect [0,2]", "willSelect [0,3]",
                                        "didDeselect [0,2]", "didSelect [0,3]"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 3})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath{0, 2})->isSelected());
    EXPECT_NE(table->stateDescription().find("sections=1 rows=30 selected=[0,3]"),
              std::string::npos);
    EXPECT_NE(table->cellForRowAtIndexPath(IndexPath{0, 3})->describe().find("[selected]"),
              std::string::npos);

    // The app deselects in didSelect with animation; the cell follows.
    table->deselectRowAtIndexPath(IndexPath{0, 3}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath(IndexPath{0, 3})->isSelected());

    // A row off screen is scrolled into view first.
    rows->events.clear();
    // Ten rows fit on screen and row 25 is not among them. That it has a cell afterwards shows the
    // scrolling took place.
    ASSERT_TRUE(table->selectRowAtIndexPathByUser(IndexPath{0, 25}));
    EXPECT_NE(table->cellForRowAtIndexPath(IndexPath{0, 25}), nullptr);
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 25})->isSelected());

    rows->refuseSelection = true;
    rows->events.clear();
    EXPECT_FALSE(table->selectRowAtIndexPathByUser(IndexPath{0, 24}));
    // A refusal stops after the question: no row is reported as selected or deselected.
    EXPECT_EQ(rows->events, (std::vector<std::string>{"willSelect [0,24]"}));
    table->setAllowsSelection(false);
    EXPECT_FALSE(table->selectRowAtIndexPathByUser(IndexPath{0, 24}));
    EXPECT_FALSE(table->selectRowAtIndexPathByUser(IndexPath{0, 99}));
}

TEST_F(TableViewTest, ATapOnARowSelectsIt) {
    rows->sections = {Rows::numbered(30)};
    table->layoutIfNeeded();
    table->setContentOffset(Point{0, 100});
    Touch t;
    t.locationInWindow = Point{50, 60};  // content y 160: row 3
    // At offset 100 the rows from 2 on are visible, so row 3 has a cell whose label can take the
    // touch.
    auto label = table->cellForRowAtIndexPath(IndexPath{0, 3})->textLabel();
    t.view = label;
    // The touch starts in the cell's label and travels up the responder chain.
    label->touchesBegan({t});
    // The same touch is sent again with a new phase, and the selection is checked once it has
    // ended.
    t.phase = TouchPhase::Ended;
    label->touchesEnded({t});
    // Only the last entry is compared, because the earlier scrolling can leave endDisplay entries
    // in front of it.
    EXPECT_EQ(rows->events.back(), "didSelect [0,3]");
}

TEST_F(TableViewTest, CellsDescribeTheirTextsAndTheTableItsCounts) {
    rows->sections = {{"Alpha", "Beta"}, {"Gamma"}};
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(IndexPath{0, 1});
    cell->detailTextLabel()->setText("second");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    std::string tree = table->describeTree();
    EXPECT_NE(tree.find("\"Beta\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"second\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("accessory=disclosure"), std::string::npos) << tree;
    // Rows read top to bottom.
    EXPECT_LT(tree.find("\"Alpha\""), tree.find("\"Beta\""));
    EXPECT_LT(tree.find("\"Beta\""), tree.find("\"Gamma\""));
    EXPECT_NE(table->describe().find("sections=2 rows=3"), std::string::npos);
}

TEST_F(TableViewTest, RegisteredClassesAndUnregisteredIdentifiers) {
    table->registerClass<CountingCell>("counting");
    // With an index path an empty pool is no obstacle: a cell of the registered class is built.
    // Without one, as two checks below, the caller gets null and has to build its own.
    auto a = table->dequeueReusableCellWithIdentifier("counting", IndexPath{0, 0});
    ASSERT_NE(std::dynamic_pointer_cast<CountingCell>(a), nullptr);
    EXPECT_EQ(a->reuseIdentifier(), "counting");
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("nothing"), nullptr);
    auto b = table->dequeueReusableCellWithIdentifier("nothing", IndexPath{0, 0});
    ASSERT_NE(b, nullptr);  // the phone throws; we log and go on
    EXPECT_NE(table->lastError().find("no cell registered for identifier \"nothing\""),
              std::string::npos);
}

TEST_F(TableViewTest, SwipeToDeleteCommitsThroughTheDataSource) {
    rows->sections = {{"a", "b", "c"}};
    table->layoutIfNeeded();
    // The table does not remove the row itself. It calls the data source's commit method, which
    // erases "b" and then asks the table to delete that row.
    ASSERT_TRUE(table->commitEditingByUser(IndexPath{0, 1}));
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(table->lastError().empty());
}

TEST_F(TableViewTest, ScrollToRowPositions) {
    rows->sections = {Rows::numbered(100)};
    table->layoutIfNeeded();
    table->scrollToRowAtIndexPath(IndexPath{0, 50}, TableViewScrollPosition::Top, false);
    // Row 50 starts at 50 * 44 = 2200.
    EXPECT_EQ(table->contentOffset().y, 2200);
    table->scrollToRowAtIndexPath(IndexPath{0, 50}, TableViewScrollPosition::Bottom, false);
    // The row ends at 2244, and that edge is placed on the bottom of the 440 visible points,
    // giving 1804.
    EXPECT_EQ(table->contentOffset().y, 2200 + 44 - 440);
    table->scrollToRowAtIndexPath(IndexPath{0, 99}, TableViewScrollPosition::Top, false);
    // Row 99 starts at 4356, but the largest offset that still fills the table is 3960.
    EXPECT_EQ(table->contentOffset().y, 4400 - 440);  // clamped to the end
    table->scrollToRowAtIndexPath(IndexPath{0, 95}, TableViewScrollPosition::None, false);
    // Row 95 spans 4180 to 4224, inside the visible 3960 to 4400, so None has no reason to move.
    EXPECT_EQ(table->contentOffset().y, 4400 - 440);  // already visible
}

}  // namespace
