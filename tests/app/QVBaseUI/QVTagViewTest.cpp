/*
 * Checks three tag views: a grid, equal-width or text-sized, backed by shared records, and two
 * lists of text tags that can stop at a row limit. A test fills a view, then reads button frames,
 * heights and selection state. Grid taps go through the driver on a shown view; list taps go
 * through tapUp, straight to the button's actions, so those lists are never put on screen. Click
 * blocks record into locals, which makes the number of reports part of what is checked.
 */
#include <gtest/gtest.h>

#include <optional>

#include "QVBaseUI/QVTagView/QVSimpleTagListView.h"
#include "QVBaseUI/QVTagView/QVTagListView.h"
#include "QVBaseUI/QVTagView/QVTagView.h"
#include "QVWidgetTestFixture.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TextMeasure.h"

using namespace platform::ui;

namespace {

// Each record is a separate shared object. A view given the array works on the same records, so a
// tap's status change can be read back through the caller's array. The statuses used are 0 for
// ordinary, 1 for selected and 2 for disabled.
QVTagItemArray records(const std::vector<std::pair<std::string, unsigned long>>& rows) {
    QVTagItemArray out;
    for (auto& [title, status] : rows) {
        auto item = std::make_shared<QVTagItem>();
        item->title = title;
        item->tagStatus = static_cast<QVTagStatus>(status);
        out.push_back(item);
    }
    return out;
}

// Sends press and release as one event mask, without hit testing or a window. The cast is
// unchecked, so the view passed must really be a Control.
void tapUp(const std::shared_ptr<View>& b) {
    std::static_pointer_cast<Control>(b)->sendActionsForControlEvents(ControlEventTouchDown |
                                                                      ControlEventTouchUpInside);
}

// ---- QVTagView

class TagViewTest : public QVWidgetTest {
  protected:
    std::shared_ptr<QVTagView> grid(double width = 375) {
        auto v = View::make<QVTagView>(Rect{0, 0, width, 300});
        v->setIsEqualTagWidth(true);
        v->setLeftMargin(20);
        v->setTopMargin(20);
        v->setTagHorizontalSpace(10);
        v->setTagVerticalSpace(20);
        return v;
    }
};

TEST_F(TagViewTest, EqualWidthGridPutsThreeToARow) {
    auto v = grid();
    v->setTagList(records({{"全部", 0},
                           {"定期", 0},
                           {"活期", 0},
                           {"梦想", 0},
                           {"工资", 0},
                           {"房租", 0},
                           {"其他", 0}}));
    // Three columns share 375 - 2 * 20 - 2 * 10 = 315, so each tag is 105 wide and the columns
    // start at 20, 135 and 250. Rows step by 30 + 20 = 50: 20, 70, 120.
    EXPECT_EQ(v->tagButtonAtIndex(0)->frame(), Rect(20, 20, 105, 30));
    EXPECT_EQ(v->tagButtonAtIndex(2)->frame(), Rect(250, 20, 105, 30));
    EXPECT_EQ(v->tagButtonAtIndex(3)->frame(), Rect(20, 70, 105, 30));
    EXPECT_EQ(v->tagButtonAtIndex(6)->frame(), Rect(20, 120, 105, 30));
    // The last row ends at 150 and the top margin is repeated below it, giving 170. The static
    // formula must give the same height without a view.
    EXPECT_DOUBLE_EQ(v->totalHeight(), 170);
    EXPECT_DOUBLE_EQ(v->totalHeight(),
                     QVTagView::heightForEqualTagWidthWithTagCount(7, 3, 20, 30, 20));
}

TEST_F(TagViewTest, GridHeightForCounts) {
    struct Case {
        long count, columns;
        double top, tagHeight, vspace, expected;
    };
    // The expected heights follow 2 * top + rows * tagHeight + (rows - 1) * vspace, with rows
    // rounded up. 4 tags in 3 columns take 2 rows: 40 + 60 + 12 = 112. No tags give 40 + 0 - 20 =
    // 20. Where the spacing is 12 and the margin 20, mixing up the two would be noticed.
    for (Case c :
         {Case{7, 3, 20, 30, 20, 170}, Case{6, 3, 20, 30, 20, 120}, Case{0, 3, 20, 30, 20, 20},
          Case{3, 3, 20, 30, 12, 70}, Case{4, 3, 20, 30, 12, 112}, Case{1, 1, 10, 30, 10, 50}}) {
        EXPECT_DOUBLE_EQ(QVTagView::heightForEqualTagWidthWithTagCount(c.count, c.columns, c.top,
                                                                       c.tagHeight, c.vspace),
                         c.expected)
            << c.count << " tags, " << c.columns << " columns";
    }
}

TEST_F(TagViewTest, StatusesPickLookAndTapMovesSelectionInButtonsAndRecords) {
    auto v = grid();
    auto list = records({{"A", 0}, {"B", 1}, {"C", 2}});
    v->setTitleNormalColor(Color::black());
    v->setTitleSelectedColor(Color::fromARGB(0xFFC8A556));
    v->setTagList(list);
    EXPECT_EQ(v->oldTag(), 1);
    auto a = v->tagButtonAtIndex(0), b = v->tagButtonAtIndex(1), c = v->tagButtonAtIndex(2);
    EXPECT_EQ(b->titleColorForState(ControlStateNormal), Color::fromARGB(0xFFC8A556));
    EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(a->titleForState(ControlStateNormal), "A");

    std::vector<long> reported;
    v->setTagClickBlock([&](long i) { reported.push_back(i); });
    showView(v);
    Driver driver;
    driver.tap(c);  // disabled: takes no taps
    EXPECT_TRUE(reported.empty());
    // The result of tap is empty when the tap went through, hence ASSERT_FALSE. Moving the
    // selection rewrites two records, A to 1 and B back to 0, and leaves the disabled C at 2.
    ASSERT_FALSE(driver.tap(a));
    EXPECT_EQ(reported, (std::vector<long>{0}));
    EXPECT_EQ(list[0]->tagStatus, 1u);
    EXPECT_EQ(list[1]->tagStatus, 0u);
    EXPECT_EQ(list[2]->tagStatus, 2u);
    EXPECT_EQ(a->tagStatus(), 1u);
    EXPECT_EQ(b->tagStatus(), 0u);
    EXPECT_EQ(b->titleColorForState(ControlStateNormal), Color::black());

    // The selected tag tapped again stays selected and is reported again.
    ASSERT_FALSE(driver.tap(a));
    EXPECT_EQ(reported, (std::vector<long>{0, 0}));
    EXPECT_EQ(list[0]->tagStatus, 1u);

    // The same records again (a reused cell) change nothing.
    auto before = v->subviews().size();
    Rect frameA = a->frame();
    v->setTagList(list);
    EXPECT_EQ(v->subviews().size(), before);
    // Button identity is compared as well as the count: a rebuild with equal buttons would pass
    // the count alone.
    EXPECT_EQ(v->tagButtonAtIndex(0), a);
    EXPECT_EQ(a->frame(), frameA);
    EXPECT_EQ(a->tagStatus(), 1u);
    EXPECT_EQ(b->tagStatus(), 0u);
}

TEST_F(TagViewTest, TextSizedTagsWrapAtTheLeftMargin) {
    auto v = View::make<QVTagView>(Rect{0, 0, 200, 300});
    const Font font = Font::systemFont(15);
    // Widths come from measureText, not from constants, so the test follows the font's real
    // metrics. The 20 is the padding added to the text.
    double wide = measureText("一二三四五六七八", font).size.width + 20;
    v->setTagList(records({{"短", 0}, {"一二三四五六七八", 0}}));
    auto first = v->tagButtonAtIndex(0)->frame();
    auto second = v->tagButtonAtIndex(1)->frame();
    EXPECT_EQ(first.origin, (Point{10, 10}));
    EXPECT_DOUBLE_EQ(first.width(), measureText("短", font).size.width + 20);
    EXPECT_DOUBLE_EQ(second.x(), 10);
    EXPECT_DOUBLE_EQ(second.y(), first.maxY() + 10);
    EXPECT_DOUBLE_EQ(second.width(), wide);

    // A first tag too wide on its own starts one gap lower.
    auto lone = View::make<QVTagView>(Rect{0, 0, 60, 300});
    lone->setTagList(records({{"一二三四五六七八", 0}}));
    // The top margin of 10 plus the gap of 10 gives 20: the wrap is applied although no tag stands
    // before this one.
    EXPECT_EQ(lone->tagButtonAtIndex(0)->frame().origin, (Point{10, 20}));
}

// ---- QVSimpleTagListView

class SimpleTagListTest : public QVWidgetTest {};

TEST_F(SimpleTagListTest, RowLimitDropsTheFifthTagAndEverythingAfter) {
    auto list = View::make<QVSimpleTagListView>(Rect{0, 0, 375, 10});
    list->setLimitRows(2);
    list->addTags({"a", "b", "c", "d", "e", "f", "g", "h"});
    // Two tags fit a row here, as b[2] at x 0 shows below. Two rows take four, and e would open a
    // third.
    ASSERT_EQ(list->tagArray(), (std::vector<std::string>{"a", "b", "c", "d"}));
    auto& b = list->tagButtons();
    EXPECT_DOUBLE_EQ(b[1]->frame().x(), b[0]->frame().maxX() + 15);
    EXPECT_DOUBLE_EQ(b[2]->frame().x(), 0);
    EXPECT_DOUBLE_EQ(b[2]->frame().y(), b[0]->frame().maxY() + 20);
    EXPECT_DOUBLE_EQ(list->tagListHeight(), b[3]->frame().maxY());
    EXPECT_DOUBLE_EQ(list->frame().height(), list->tagListHeight());

    // A second fill starts from the first row again.
    list->addTags({"x", "y"});
    EXPECT_EQ(list->tagArray(), (std::vector<std::string>{"x", "y"}));
    EXPECT_DOUBLE_EQ(list->tagButtons()[1]->frame().y(), 0);
    // Two subviews prove that the earlier buttons were removed from the view, not just from the
    // array.
    EXPECT_EQ(list->subviews().size(), 2u);
}

TEST_F(SimpleTagListTest, TagSizeHasMinimumsAndFollowsLongTitles) {
    auto list = View::make<QVSimpleTagListView>(Rect{0, 0, 600, 10});
    list->setLimitRows(3);
    const std::string longTitle = "这是一个相当长的备注标题";
    list->addTags({"短", longTitle});
    auto& b = list->tagButtons();
    // A short title is held at the minimum width of 100; a long one takes its measured width with
    // nothing added. A radius of half the height gives round ends.
    EXPECT_DOUBLE_EQ(b[0]->frame().width(), 100);
    EXPECT_GE(b[0]->frame().height(), 24);
    EXPECT_DOUBLE_EQ(b[1]->frame().width(), measureText(longTitle, list->tagFont()).size.width);
    EXPECT_DOUBLE_EQ(b[0]->layer().cornerRadius(), b[0]->frame().height() / 2);
    EXPECT_EQ(list->tagListHeight(), 0 + b[1]->frame().maxY());
}

TEST_F(SimpleTagListTest, SecondTapClearsInFlowAndRepeatsInFixed) {
    struct Case {
        unsigned long type;
        std::vector<std::optional<std::string>> reports;
    };
    // Type 0 treats a second tap as deselecting and reports nullopt; type 1 keeps the tag selected
    // and reports it again.
    for (const Case& c : {Case{0, {"b", std::nullopt}}, Case{1, {"b", "b"}}}) {
        auto list = View::make<QVSimpleTagListView>(Rect{0, 0, 375, 10});
        list->setLimitRows(3);
        list->setTagListViewType(c.type);
        std::vector<std::optional<std::string>> reports;
        list->setClickTagEventBlock(
            [&](const std::optional<std::string>& t) { reports.push_back(t); });
        list->addTags({"a", "b", "c"});
        tapUp(list->tagButtons()[1]);
        tapUp(list->tagButtons()[1]);
        EXPECT_EQ(reports, c.reports) << "type " << c.type;
        EXPECT_EQ(list->tagButtons()[1]->isSelected(), c.type == 1);
        EXPECT_EQ(list->selectTag().has_value(), c.type == 1);
    }
}

TEST_F(SimpleTagListTest, TapSwitchesSelectionAndTagTitlePreselectsSilently) {
    auto list = View::make<QVSimpleTagListView>(Rect{0, 0, 375, 10});
    list->setLimitRows(3);
    int calls = 0;
    list->setClickTagEventBlock([&](const std::optional<std::string>&) { ++calls; });
    // The title to preselect is given before the tags, and matching it makes no callback. The next
    // tap has to release that button, so preSelectButton must already point to it.
    list->setTagTitle("c");
    list->addTags({"a", "b", "c"});
    EXPECT_TRUE(list->tagButtons()[2]->isSelected());
    EXPECT_EQ(list->preSelectButton(), list->tagButtons()[2]);
    EXPECT_EQ(calls, 0);
    tapUp(list->tagButtons()[0]);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(list->tagButtons()[2]->isSelected());
    EXPECT_TRUE(list->tagButtons()[0]->isSelected());
    EXPECT_EQ(list->selectTag(), "a");
    list->clearSelectTag();
    EXPECT_FALSE(list->tagButtons()[0]->isSelected());
    // Clearing resets the button only: selectTag still gives the last chosen title.
    EXPECT_EQ(list->selectTag(), "a");
}

TEST_F(SimpleTagListTest, FixedArrangementPutsThreePerRowAndRefusesExtras) {
    auto list = View::make<QVSimpleTagListView>(Rect{0, 0, 375, 10});
    list->setTagListViewType(1);
    list->setTagPaddingHorizontal(20);
    list->addTags({"全部", "买入", "转出", "还款", "工资"});
    auto& b = list->tagButtons();
    ASSERT_EQ(b.size(), 5u);
    // Columns step by 110 from the padding of 20, and the fourth tag returns to x 20 on the next
    // row.
    EXPECT_DOUBLE_EQ(b[0]->frame().x(), 20);
    EXPECT_DOUBLE_EQ(b[1]->frame().x(), 130);
    EXPECT_DOUBLE_EQ(b[2]->frame().x(), 240);
    EXPECT_EQ(b[3]->frame().origin, (Point{20, 55}));
    EXPECT_EQ(b[4]->frame().origin, (Point{130, 55}));
    list->addTag("多余");
    EXPECT_EQ(list->tagButtons().size(), 5u);
}

// ---- QVTagListView

class TagListTest : public QVWidgetTest {
  protected:
    // Four-character titles, two to a row in a list of this width.
    static double twoPerRowWidth() {
        // One tag is its text plus 20 of padding. The total is a left margin of 10, two tags with
        // a gap of 10, and 5 to spare, too little for a third.
        double w = measureText("标签标签", Font::systemFont(13)).size.width + 20;
        return 10 + w + 10 + w + 5;
    }
};

TEST_F(TagListTest, RowLimitKeepsRowsAndDefaultShowsOnlyTheFirst) {
    struct Case {
        long limitRows;
        std::size_t shown;
        long rows;
    };
    // Ten tags at two per row would need five rows, so each limit here cuts the list and
    // isBeyondLimitRows holds. A limit of 0 acts as one row.
    for (Case c : {Case{4, 8, 4}, Case{0, 2, 1}, Case{2, 4, 2}}) {
        auto list = View::make<QVTagListView>(Rect{0, 0, twoPerRowWidth(), 10});
        list->setLimitRows(c.limitRows);
        list->addTags(std::vector<std::string>(10, "标签标签"));
        EXPECT_EQ(list->tagArray().size(), c.shown) << "limit " << c.limitRows;
        EXPECT_TRUE(list->isBeyondLimitRows());
        auto& b = list->tagButtons();
        double h = b[0]->frame().height();
        // Top margin 15, gaps of 15 between rows, bottom margin 10. With a tag height of 30, two
        // rows would give 15 + 90 - 15 + 10 = 100. An empty list has height 0, without margins.
        EXPECT_DOUBLE_EQ(list->tagListHeight(), 15 + double(c.rows) * (h + 15) - 15 + 10);
        EXPECT_DOUBLE_EQ(list->frame().height(), list->tagListHeight());
    }
    auto empty = View::make<QVTagListView>(Rect{0, 0, 300, 10});
    EXPECT_DOUBLE_EQ(empty->tagListHeight(), 0);
}

TEST_F(TagListTest, TapRulesForOrdinaryAndLastTags) {
    auto list = View::make<QVTagListView>(Rect{0, 0, 375, 10});
    list->setLimitRows(4);
    list->addTags({"旅行", "买房", "其他"});
    std::vector<std::optional<std::string>> plain;
    std::vector<std::pair<std::optional<std::string>, bool>> extended;
    // Both blocks hear each tap; the extended one adds whether the tag is the last. Turning the
    // last tag off sends nullopt with true.
    list->setClickTagEventBlock([&](const std::optional<std::string>& t) { plain.push_back(t); });
    list->setClickTagExtendEventBlock([&](const std::optional<std::string>& t, bool isLast) {
        extended.emplace_back(t, isLast);
    });
    auto& b = list->tagButtons();

    tapUp(b[0]);
    tapUp(b[0]);  // stays selected, told again
    EXPECT_TRUE(b[0]->isSelected());
    tapUp(b[1]);  // moves the selection
    EXPECT_FALSE(b[0]->isSelected());
    EXPECT_EQ(list->selectTag(), "买房");
    tapUp(b[2]);
    tapUp(b[2]);  // the last tag toggles off
    EXPECT_FALSE(b[2]->isSelected());
    EXPECT_FALSE(list->selectTag());
    EXPECT_FALSE(list->preSelectButton());
    EXPECT_EQ(b[2]->titleColorForState(ControlStateNormal), Color::fromARGB(0xFFC8A556));

    using P = std::pair<std::optional<std::string>, bool>;
    EXPECT_EQ(plain, (std::vector<std::optional<std::string>>{"旅行", "旅行", "买房", "其他",
                                                              std::nullopt}));
    EXPECT_EQ(extended, (std::vector<P>{{"旅行", false},
                                        {"旅行", false},
                                        {"买房", false},
                                        {"其他", true},
                                        {std::nullopt, true}}));
}

TEST_F(TagListTest, DreamVariantMakesRoomForTheLastTitle) {
    auto list = View::make<QVTagListView>(Rect{0, 0, twoPerRowWidth(), 10});
    list->setLimitRows(3);
    std::vector<std::string> titles(7, "标签标签");
    titles.push_back("自定义梦想名称十字");  // 9 characters: three four-character tags make room
    // Six tags would fill the three rows. The last title needs room for 9 characters: dropping two
    // tags frees 8, dropping three frees 12, so three remain and the title follows them.
    list->addTagsOfCreateDream(titles);
    const auto& shown = list->tagArray();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown.back(), titles.back());
    EXPECT_EQ(list->tagButtons().size(), 4u);
    EXPECT_EQ(list->subviews().size(), 4u);
    EXPECT_FALSE(list->isBeyondLimitRows());
    // The removed fifth tag began row 3: the count fell back so the last title fits again.
    EXPECT_LE(list->currentRow(), 3);
    // The three remaining tags fill row 1 and start row 2; x 10 shows the last title beginning a
    // row of its own.
    EXPECT_DOUBLE_EQ(list->tagButtons().back()->frame().x(), 10);
    EXPECT_DOUBLE_EQ(list->frame().height(), list->tagListHeight());
}

TEST_F(TagListTest, DreamVariantLeavesAListThatFits) {
    auto list = View::make<QVTagListView>(Rect{0, 0, 375, 10});
    list->setLimitRows(4);
    list->addTagsOfCreateDream({"旅行", "买房", "其他"});
    EXPECT_EQ(list->tagArray(), (std::vector<std::string>{"旅行", "买房", "其他"}));
}

}  // namespace
