/*
 * Checks a segmented control: where its buttons, bottom line and indicator sit, which selections
 * it accepts, and what it tells its delegate. Controls are built through the fixture's control(),
 * which fills and lays out a control and then empties the delegate's record, so a test sees just
 * the reports its own actions cause. Selection is driven by a tap, by buttonClickEvent or by
 * setSelectedIndex, and then read back from selectedIndex and the recorded reports.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVSegmentControl.h"
#include "QVWidgetTestFixture.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Driver.h"

using namespace platform::ui;

namespace {

// The defaulted comparison lets a test match whole report lists, so order, count and the animated
// flag are checked together.
struct Told {
    long index;
    bool animated;
    bool operator==(const Told&) const = default;
};

class Owner : public QVSegmentControlDelegate {
  public:
    std::vector<Told> told;
    void notifySegmentControl(QVSegmentControl&, long index, bool animated) override {
        told.push_back({index, animated});
    }
};

class SegmentControlTest : public QVWidgetTest {
  protected:
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();

    // The font goes in before the titles, so it is already set when they arrive. The record is
    // cleared last because a layout pass itself reports the current index, which would otherwise
    // stand in front of the test's own reports.
    std::shared_ptr<QVSegmentControl> control(double width, std::vector<std::string> titles,
                                              std::optional<Font> font = std::nullopt) {
        auto c = View::make<QVSegmentControl>(Rect{0, 0, width, 44});
        if (font) c->setButtonFont(*font);
        c->setSegmentControlDelegate(owner);
        c->setTitleArray(titles);
        c->layoutIfNeeded();
        owner->told.clear();
        return c;
    }
};

TEST_F(SegmentControlTest, ThreeSegmentsAndTheIndicatorSlideInPointTwoSeconds) {
    auto c = control(375, {"全部", "成功", "失败"});
    ASSERT_EQ(c->buttons().size(), 3u);
    // 375 / 3 gives 125 per segment, and 44 less the 0.5 line leaves 43.5 for the buttons. The
    // indicator is 1.5 high from 42.5, so it ends at 44 and overlaps the line.
    EXPECT_EQ(c->buttons()[1]->frame(), Rect(125, 0, 125, 43.5));
    EXPECT_EQ(c->buttons()[2]->tag(), 10002);
    EXPECT_EQ(c->selectedView()->frame(), Rect(0, 42.5, 125, 1.5));
    EXPECT_EQ(c->lineView()->frame(), Rect(0, 43.5, 375, 0.5));
    EXPECT_EQ(c->selectedView()->backgroundColor(), QVColor::colorWithValue(0xFFC8A556));

    showView(c);
    // Showing the control may lay it out again and report index 0, so the record is emptied before
    // the tap.
    owner->told.clear();
    Driver driver;
    ASSERT_FALSE(driver.tap(Query::text("失败")));
    EXPECT_EQ(c->selectedIndex(), 2);
    ASSERT_FALSE(owner->told.empty());
    EXPECT_EQ(owner->told.front(), (Told{2, true}));
    // Model at the target at once; what shows slides over 0.2 s.
    EXPECT_DOUBLE_EQ(c->selectedView()->center().x, 312.5);
    // Halfway through, the indicator's centre is midway between segments 0 and 2: (62.5 + 312.5) /
    // 2 = 187.5.
    auto mid = presentationValue(*c->selectedView(), "position", mediaTime() + 0.1);
    ASSERT_TRUE(mid);
    EXPECT_NEAR(std::get<Point>(*mid).x, 187.5, 0.01);
    advance(0.2);
    EXPECT_FALSE(hasRunningAnimations(c->selectedView()->layer()));
    EXPECT_EQ(c->buttons()[2]->titleColorForState(ControlStateNormal),
              QVColor::colorWithValue(0xFFC8A556));
    EXPECT_EQ(c->buttons()[0]->titleColorForState(ControlStateNormal),
              QVColor::colorWithValue(0xFF999999));
    EXPECT_EQ(c->buttons()[0]->titleColorForState(ControlStateHighlighted), QVColor::mainColor());
}

TEST_F(SegmentControlTest, NarrowControlRoundsSegmentsUpButNotTheIndicator) {
    auto c = control(320, {"a", "b", "c"});
    // 320 / 3 is 106.67, rounded up to 107. The last button gets 320 - 214 = 106, while the
    // indicator keeps the unrounded width.
    EXPECT_DOUBLE_EQ(c->buttons()[0]->frame().width(), 107);
    EXPECT_DOUBLE_EQ(c->buttons()[1]->frame().x(), 107);
    // Three rounded-up widths would hang a point past the edge: the last one stops there.
    for (auto [width, count] : {std::pair{320.0, 3}, {375.0, 2}, {375.0, 4}, {320.0, 1}}) {
        std::vector<std::string> titles(static_cast<std::size_t>(count), "x");
        auto row = control(width, titles);
        EXPECT_DOUBLE_EQ(row->buttons().back()->frame().maxX(), width) << width << "/" << count;
    }
    EXPECT_NEAR(c->selectedView()->frame().width(), 320.0 / 3, 1e-9);
}

TEST_F(SegmentControlTest, WhoIsToldOfWhichSelection) {
    struct Case {
        const char* what;
        std::function<void(QVSegmentControl&)> act;
        long index;
        std::vector<Told> told;
    };
    const std::vector<Case> cases = {
        {"same index again", [](QVSegmentControl& c) { c.setSelectedIndex(0, true); }, 0, {}},
        {"index 4", [](QVSegmentControl& c) { c.setSelectedIndex(4, true); }, 0, {}},
        {"index -1", [](QVSegmentControl& c) { c.setSelectedIndex(-1, false); }, 0, {}},
        {"index 2, not animated",
         [](QVSegmentControl& c) { c.setSelectedIndex(2, false); },
         2,
         {{2, false}}},
        // Choosing in code is a change of selection like any other: the delegate hears it.
        {"one-argument form", [](QVSegmentControl& c) { c.setSelectedIndex(1); }, 1, {{1, true}}},
        {"a layout pass",
         [](QVSegmentControl& c) {
             // The pass has to be marked as needed first; it then reports the unchanged index, not
             // animated.
             c.setNeedsLayout();
             c.layoutIfNeeded();
         },
         0,
         {{0, false}}},
        {"fifth title cannot be chosen",
         [](QVSegmentControl& c) { c.buttonClickEvent(*c.buttons()[4]); },
         0,
         {}},
    };
    for (const auto& k : cases) {
        // A new control per case starts at index 0 with an empty record, so no case depends on the
        // one before. With five titles, index 4 has a button and is still refused, both in code
        // and by a click.
        auto c = control(375, {"a", "b", "c", "d", "e"});
        k.act(*c);
        EXPECT_EQ(c->selectedIndex(), k.index) << k.what;
        EXPECT_EQ(owner->told, k.told) << k.what;
    }
}

TEST_F(SegmentControlTest, TappingTheChosenSegmentSendsNothing) {
    auto c = control(375, {"a", "b"});
    c->buttonClickEvent(*c->buttons()[1]);
    c->buttonClickEvent(*c->buttons()[1]);
    EXPECT_EQ(owner->told, (std::vector<Told>{{1, true}}));
}

TEST_F(SegmentControlTest, BackgroundColourAndFontChoice) {
    auto plain = control(375, {"a", "b"});
    EXPECT_EQ(plain->buttons()[0]->backgroundColor(), Color::white());
    EXPECT_EQ(plain->backgroundColor(), QVColor::colorWithValue(0xFFF5F5F5));
    EXPECT_EQ(plain->buttons()[0]->titleLabel()->font(), Font::systemFont(15));

    // A font set by the caller also changes the buttons' background, from white to the control's
    // default background colour.
    auto withFont = control(375, {"a", "b"}, Font::systemFont(13));
    EXPECT_EQ(withFont->buttons()[0]->backgroundColor(), QVColor::colorWithValue(0xFFF5F5F5));
    EXPECT_EQ(withFont->buttons()[0]->titleLabel()->font(), Font::systemFont(13));

    const Color red = QVColor::colorWithValue(0xFFFF0000);
    plain->setBgColor(red);
    EXPECT_EQ(plain->backgroundColor(), red);
    EXPECT_EQ(plain->lineView()->backgroundColor(), red);
    EXPECT_EQ(plain->buttons()[1]->backgroundColor(), red);
    // No colour means no change: the red set before stays.
    plain->setBgColor(std::nullopt);
    EXPECT_EQ(plain->backgroundColor(), red);
}

TEST_F(SegmentControlTest, SingleTitleHasNoIndicator) {
    auto c = control(375, {"only"});
    EXPECT_FALSE(c->selectedView());
    EXPECT_EQ(c->buttons()[0]->frame(), Rect(0, 0, 375, 43.5));
}

}  // namespace
