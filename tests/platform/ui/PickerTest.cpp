/*
 * Checks a wheel picker and a date picker through direct calls rather than touches. One helper
 * serves as data source and delegate over editable columns of strings; tests change the columns,
 * reload, and read back selections, frames and shown texts. In both pickers, the methods for user
 * changes are the ones expected to notify, while the wheel picker's selection by code stays
 * silent. The run loop is shared by the whole process, so it is reset before and after use and put
 * on a manual clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/DateTime.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"

using namespace platform::ui;

namespace {

// Two wheels: amounts and months, as a buy panel shows them.
struct Wheels : PickerViewDataSource, PickerViewDelegate {
    // The callbacks below read this directly, so a test that edits it has to reload the picker
    // before expecting the change to show.
    std::vector<std::vector<std::string>> columns{{"1000", "2000", "3000"}, {"1", "3", "6", "12"}};
    std::vector<std::string> selections;
    // Keeps the view offered with each request, null included, so that a test can check whether
    // reuse took place.
    std::vector<std::shared_ptr<View>> reusingGiven;
    bool customViews = false;

    long numberOfComponentsInPickerView(PickerView&) override { return long(columns.size()); }
    long pickerView_numberOfRowsInComponent(PickerView&, long c) override {
        return long(columns[std::size_t(c)].size());
    }
    double pickerView_rowHeightForComponent(PickerView&, long) override { return 40; }
    std::optional<std::string> pickerView_titleForRow_forComponent(PickerView&, long r,
                                                                   long c) override {
        // Neither index is checked, so the picker must ask only for rows within the counts
        // reported above.
        return columns[std::size_t(c)][std::size_t(r)];
    }
    std::shared_ptr<View> pickerView_viewForRow_forComponent_reusingView(
        PickerView&, long r, long c, std::shared_ptr<View> reusing) override {
        // With no custom view the picker shows the plain title instead, which is what most tests
        // here read.
        if (!customViews) return nullptr;
        reusingGiven.push_back(reusing);
        // The cast gives null both when nothing was offered and when the offered view is not a
        // Label, so one check covers both. The angle brackets in the text let a test tell a custom
        // row from a plain title.
        auto label = std::dynamic_pointer_cast<Label>(reusing);
        if (!label) label = View::make<Label>();
        label->setText("<" + columns[std::size_t(c)][std::size_t(r)] + ">");
        return label;
    }
    void pickerView_didSelectRow_inComponent(PickerView&, long r, long c) override {
        // The wheel is written first and the row second, the reverse of the arguments: row 2 of
        // wheel 0 gives "0:2".
        selections.push_back(std::to_string(c) + ":" + std::to_string(r));
    }
};

class PickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        wheels = std::make_shared<Wheels>();
        picker = View::make<PickerView>(Rect{0, 0, 300, 120});  // three rows of 40 in view
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
    }
    void TearDown() override { platform::RunLoop::main().reset(); }

    // Texts come out in subview order, which callers should not rely on; they sort the result or
    // search it.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (auto& v : picker->subviews()) {
            for (auto& t : v->displayTexts()) out.push_back(t);
        }
        return out;
    }

    std::shared_ptr<Wheels> wheels;
    std::shared_ptr<PickerView> picker;
};

TEST_F(PickerTest, SelectingByCodeClampsAndTellsNobody) {
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    picker->selectRow(9, 1, true);
    // Wheel 1 has four rows, so a request for row 9 ends at 3, and -4 on the other wheel ends at
    // 0. The new row reads back at once even though the change was animated.
    EXPECT_EQ(picker->selectedRowInComponent(1), 3);
    picker->selectRow(-4, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_TRUE(wheels->selections.empty());
    // A wheel that does not exist reports -1, not 0, since 0 is a real row.
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
    EXPECT_EQ(picker->stateDescription(), "selected=[0,3]");
}

TEST_F(PickerTest, TheUserTurningAWheelTellsTheDelegate) {
    EXPECT_TRUE(picker->selectRowByUser(2, 0));
    EXPECT_TRUE(picker->selectRowByUser(7, 1));  // past the end: the last row
    // A row past the end is clamped and still reported, but a missing wheel is refused and leaves
    // no entry.
    EXPECT_FALSE(picker->selectRowByUser(0, 4));
    EXPECT_EQ(wheels->selections, (std::vector<std::string>{"0:2", "1:3"}));
}

TEST_F(PickerTest, ShowsTheSelectedRowAndItsNeighbours) {
    picker->layoutIfNeeded();
    picker->selectRow(1, 0, false);
    picker->selectRow(2, 1, false);
    // Wheel 0 shows 1000, 2000, 3000; wheel 1 shows 3, 6, 12 around row 2.
    auto texts = shownTexts();
    std::sort(texts.begin(), texts.end());
    // The order is that of text, not of numbers, so "12" comes before "2000".
    EXPECT_EQ(texts, (std::vector<std::string>{"1000", "12", "2000", "3", "3000", "6"}));
    EXPECT_EQ(picker->viewForRow(3, 1)->displayTexts(), (std::vector<std::string>{"12"}));
    auto mid = picker->viewForRow(1, 0);
    ASSERT_NE(mid, nullptr);
    // The chosen row takes the middle of the three 40-point slots, hence y is 40.
    EXPECT_EQ(mid->frame(), (Rect{0, 40, 147.5, 40}));  // (300 - 5) / 2 wide, centred
    // The second wheel starts after the first wheel's 147.5 and the gap of 5.
    EXPECT_EQ(picker->viewForRow(2, 1)->frame().x(), 152.5);
    // With row 2 chosen, wheel 1 shows rows 1 to 3, so row 0 has no view.
    EXPECT_EQ(picker->viewForRow(0, 1), nullptr);  // out of view
}

// Each wheel marks its chosen row, whatever row that is, with a line above and below the
// row in the middle; a wheel that has no rows has no marks.
TEST_F(PickerTest, EachWheelMarksItsChosenRow) {
    picker->selectRow(2, 1, false);
    picker->layoutIfNeeded();
    for (long c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const Rect row = picker->viewForRow(picker->selectedRowInComponent(c), c)->frame();
        const auto marks = picker->selectionMarks();
        ASSERT_EQ(marks.size(), 4u);
        // The marks come in pairs, the upper line first: wheel 0 has indexes 0 and 1, wheel 1 has
        // 2 and 3.
        const Rect above = marks[std::size_t(2 * c)], below = marks[std::size_t(2 * c + 1)];
        EXPECT_EQ(above.x(), row.x());
        EXPECT_EQ(above.width(), row.width());
        // Each line straddles the edge of the row, so its middle is compared with that edge and
        // its thickness only has to be above zero.
        EXPECT_NEAR(above.midY(), row.minY(), 1e-9);
        EXPECT_NEAR(below.midY(), row.maxY(), 1e-9);
        EXPECT_GT(above.height(), 0);
    }
    wheels->columns[1].clear();
    picker->reloadAllComponents();
    picker->layoutIfNeeded();
    EXPECT_EQ(picker->selectionMarks().size(), 2u);
}

TEST_F(PickerTest, ReloadKeepsSelectionsInsideTheNewRowsAndReusesViews) {
    wheels->customViews = true;
    picker->selectRow(3, 1, false);
    picker->layoutIfNeeded();
    wheels->columns[1] = {"1", "3"};
    // Drops the requests made by the first layout, which had no old views to offer, so only those
    // of the reload are judged.
    wheels->reusingGiven.clear();
    picker->reloadAllComponents();
    // Row 3 was chosen and two rows remain, so the choice falls back to the last one, row 1.
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    // Every row view shown again was offered an old view to reuse.
    for (auto& v : wheels->reusingGiven) EXPECT_NE(v, nullptr);
    auto texts = shownTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "<3>"), texts.end());

    wheels->columns[1].clear();
    picker->reloadComponent(1);
    // An emptied wheel has no row to choose, so it reports -1 and refuses a turn by the user.
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_FALSE(picker->selectRowByUser(0, 1));
}

TEST_F(PickerTest, RowsShownStayThroughLayoutsAndMovesAndAreAskedAgainAtAReload) {
    // A delegate that makes a new row view every time it is asked, never reusing.
    struct FreshRows : Wheels {
        int asked = 0;
        std::shared_ptr<View> pickerView_viewForRow_forComponent_reusingView(
            PickerView&, long r, long c, std::shared_ptr<View>) override {
            ++asked;
            auto label = View::make<Label>();
            label->setText(columns[std::size_t(c)][std::size_t(r)]);
            return label;
        }
    };
    auto fresh = std::make_shared<FreshRows>();
    picker->setDataSource(fresh);
    picker->setDelegate(fresh);
    picker->layoutIfNeeded();
    const int first = fresh->asked;
    // Row 0 sits in the middle with nothing above it, so each wheel fills only two of its three
    // slots.
    EXPECT_EQ(first, 4);  // rows 0 and 1 of each wheel
    auto shown = picker->viewForRow(0, 0);
    for (int pass = 0; pass < 3; ++pass) {
        // Marks the layout as out of date so that the next call has work to do; otherwise the loop
        // might prove nothing.
        picker->setNeedsLayout();
        picker->layoutIfNeeded();
    }
    EXPECT_EQ(fresh->asked, first);
    EXPECT_EQ(picker->viewForRow(0, 0), shown);
    EXPECT_EQ(shown->superview().get(), picker.get());

    // Turning a wheel asks only for the row coming into view; the kept ones move.
    picker->selectRow(1, 0, false);
    // Moving from row 0 to row 1 brings in row 2 alone; rows 0 and 1 already have views.
    EXPECT_EQ(fresh->asked, first + 1);
    EXPECT_EQ(picker->viewForRow(0, 0), shown);
    // Row 0 moves up one slot, from y 40 to y 0, in the same view object.
    EXPECT_EQ(shown->frame().y(), 0);

    picker->reloadAllComponents();
    EXPECT_EQ(fresh->asked, first + 1 + 5);  // three rows of the first wheel, two of the second
    // A reload asks for every shown row again, and since this delegate makes a new view each time,
    // the old one is replaced.
    EXPECT_NE(picker->viewForRow(0, 0), shown);
}

TEST(DatePickerTest, DateStaysWithinTheLimits) {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(1767225600.0);  // 2026-01-01 UTC
    auto dp = View::make<DatePicker>();
    const double day = 86400;
    const double start = 1767225600.0;
    dp->setMinimumDate(start);
    dp->setMaximumDate(start + 30 * day);
    struct Case {
        double asked;
        double expected;
    };
    // With limits at day 0 and day 30, a date five days early is raised to day 0, day 10 is kept,
    // and day 99 is lowered to day 30.
    const Case cases[] = {
        {start - 5 * day, start},
        {start + 10 * day, start + 10 * day},
        {start + 99 * day, start + 30 * day},
    };
    for (const Case& c : cases) {
        dp->setDate(c.asked, true);
        EXPECT_EQ(dp->date(), c.expected);
    }
    // A new limit moves the date inside it.
    dp->setMaximumDate(start + 20 * day);
    // The last case left the date at day 30, so lowering the maximum to day 20 pulls it back
    // without another setDate.
    EXPECT_EQ(dp->date(), start + 20 * day);
    // Taking the minimum away lets a date 100 days before the old limit stand.
    dp->setMinimumDate(std::nullopt);
    dp->setDate(start - 100 * day);
    EXPECT_EQ(dp->date(), start - 100 * day);
    platform::RunLoop::main().reset();
}

TEST(DatePickerTest, UserChangesSendValueChangedOnlyWhenTheDateMoves) {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock();
    // A fixed zone keeps the date and time texts below the same on any machine.
    platform::setDeviceTimeZone("UTC");
    auto dp = View::make<DatePicker>();
    dp->setDatePickerMode(DatePickerMode::Date);
    const double start = 1767225600.0;
    dp->setMinimumDate(start);
    dp->setMaximumDate(start + 86400);
    // Starting at the maximum means that a later date asked for by the user is clamped to the
    // value already held, so no event is sent.
    dp->setDate(start + 86400);
    int changes = 0;
    dp->addTarget([&](Control&) { ++changes; }, ControlEventValueChanged);
    EXPECT_EQ(dp->setDateByUser(start + 10 * 86400), start + 86400);  // clamped: unchanged
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(dp->setDateByUser(start), start);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dp->displayTexts(), (std::vector<std::string>{"2026-01-01"}));
    dp->setDatePickerMode(DatePickerMode::Time);
    // Changing the mode alters only the text: the same moment, midnight UTC, now reads as a time.
    EXPECT_EQ(dp->dateText(), "00:00");
    platform::setDeviceTimeZone("");
    platform::RunLoop::main().reset();
}

}  // namespace
