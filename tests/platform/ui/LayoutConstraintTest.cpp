/*
 * Ties small trees of views together with constraints, runs layout on them and compares the
 * resulting frames with numbers worked out by hand. A harness owns a 320 by 480 root and makes the
 * children and active constraints; fixture tests inherit it, while plain tests create their own.
 * Changes to constants, priorities or activation show up in frames once layoutIfNeeded has run, so
 * tests set up, lay out, then read. Expected frames are in the parent's coordinates. The last
 * tests measure work rather than frames, by taking differences of the solver's counters around a
 * layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

using namespace platform::ui;

namespace {

using A = LayoutAttribute;
using R = LayoutRelation;

// Writing the size field tells layout nothing by itself; a test that changes it after a layout
// must also call invalidateIntrinsicContentSize.
struct IntrinsicView : View {
    Size size{80, 30};
    Size intrinsicContentSize() const override { return size; }
};

// Counts its update passes and lets a test run code inside one, for example to add a constraint
// while layout is already under way.
struct CountingView : View {
    int updates = 0;
    std::function<void()> onUpdate;
    void updateConstraints() override {
        ++updates;
        if (onUpdate) onUpdate();
    }
};

// A root view and helpers that make and activate constraints.
struct Harness {
    // Not made by child(), so it stays placed by its frame and gives the solver fixed edges to
    // work from.
    std::shared_ptr<View> root = View::make(Rect{0, 0, 320, 480});

    // A null parent means the root. The view is returned with no constraints, so the caller has to
    // pin down each axis it cares about.
    template <class T = View>
    std::shared_ptr<T> child(const std::shared_ptr<View>& parent = nullptr) {
        auto v = View::make<T>();
        // With this left on, the view would be placed by its frame, like the views that tests make
        // directly with View::make.
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        (parent ? parent : root)->addSubview(v);
        return v;
    }

    LayoutConstraintPtr add(const std::shared_ptr<View>& v1, A a1, R r,
                            const std::shared_ptr<View>& v2, A a2, double m, double c,
                            float priority = LayoutPriorityRequired) {
        auto k = LayoutConstraint::constraintWithItem(v1, a1, r, v2, a2, m, c);
        // Set before activation, so the constraint first takes part at its final priority and
        // never briefly as a required one.
        k->setPriority(priority);
        k->setActive(true);
        return k;
    }
    // Reads as v1.a1 = v2.a2 + c. Insets from a right or bottom edge therefore need a negative c:
    // Right with -10 in the root gives 320 - 10 = 310.
    LayoutConstraintPtr eq(const std::shared_ptr<View>& v1, A a1, const std::shared_ptr<View>& v2,
                           A a2, double c = 0, float priority = LayoutPriorityRequired) {
        return add(v1, a1, R::Equal, v2, a2, 1, c, priority);
    }
    // There is no second item and the multiplier is 0, so the constant alone is the right-hand
    // side. The relation is a parameter so that this can also set minimums and maximums.
    LayoutConstraintPtr size(const std::shared_ptr<View>& v, A a, R r, double c,
                             float priority = LayoutPriorityRequired) {
        return add(v, a, r, nullptr, A::NotAnAttribute, 0, c, priority);
    }
};

// GoogleTest makes a new fixture object for each test, so every test starts with an empty root.
class LayoutTest : public ::testing::Test, public Harness {};

// The harness is passed to build rather than captured, because the table is written before the
// harness for a row exists.
struct SingleViewCase {
    const char* name;
    std::function<void(Harness&, const std::shared_ptr<View>& root, const std::shared_ptr<View>& v)>
        build;
    Rect expected;
};

// The search resumes one character after each hit, so overlapping matches would be counted too.
int count(const std::string& text, const std::string& word) {
    int n = 0;
    for (auto p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

// Each row places one view in a new root, with enough constraints to fix both axes, so its
// expected frame has a single answer.
TEST(LayoutConstraints, SingleViewTable) {
    std::vector<SingleViewCase> cases = {
        {"edges with constants",
         [](Harness& t, auto root, auto v) {
             // The edges fall at 10 and 320 - 10 = 310, which makes the width 300 without any
             // width constraint.
             t.eq(v, A::Left, root, A::Left, 10);
             t.eq(v, A::Right, root, A::Right, -10);
             t.eq(v, A::Top, root, A::Top, 20);
             t.size(v, A::Height, R::Equal, 44);
         },
         {10, 20, 300, 44}},
        {"leading/trailing and bottom",
         [](Harness& t, auto root, auto v) {
             t.eq(v, A::Leading, root, A::Leading, 0);
             t.eq(v, A::Trailing, root, A::Trailing, 0);
             // The bottom is at 480 - 34 = 446; taking off the height of 100 puts the top at 346.
             t.eq(v, A::Bottom, root, A::Bottom, -34);
             t.size(v, A::Height, R::Equal, 100);
         },
         {0, 346, 320, 100}},
        {"centred",
         [](Harness& t, auto root, auto v) {
             t.size(v, A::Width, R::Equal, 100);
             t.size(v, A::Height, R::Equal, 50);
             // The left edge is 160 - 50 = 110. Vertically the centre is 240 + 10 = 250, so the
             // top is 250 - 25 = 225.
             t.eq(v, A::CenterX, root, A::CenterX);
             t.eq(v, A::CenterY, root, A::CenterY, 10);
         },
         {110, 225, 100, 50}},
        {"half the superview's width",
         [](Harness& t, auto root, auto v) {
             t.add(v, A::Width, R::Equal, root, A::Width, 0.5, 0);
             t.eq(v, A::Left, root, A::Left);
             t.eq(v, A::Top, root, A::Top);
             t.size(v, A::Height, R::Equal, 10);
         },
         {0, 0, 160, 10}},
        {"aspect ratio",
         [](Harness& t, auto root, auto v) {
             t.size(v, A::Width, R::Equal, 120);
             // Both items are the same view: its height follows its own width, 120 * 0.75 = 90.
             t.add(v, A::Height, R::Equal, v, A::Width, 0.75, 0);
             t.eq(v, A::Left, root, A::Left);
             t.eq(v, A::Top, root, A::Top);
         },
         {0, 0, 120, 90}},
        {"minimum clamps a weaker wish",
         [](Harness& t, auto root, auto v) {
             t.size(v, A::Width, R::GreaterThanOrEqual, 200);
             // At 750 this wish for 100 gives way to the required minimum, and the width stops at
             // 200, the allowed value nearest to it.
             t.size(v, A::Width, R::Equal, 100, 750);
             t.eq(v, A::Left, root, A::Left);
             t.eq(v, A::Top, root, A::Top);
             t.size(v, A::Height, R::Equal, 1);
         },
         {0, 0, 200, 1}},
        {"maximum clamps a weaker wish",
         [](Harness& t, auto root, auto v) {
             // The limit is 320 - 300 = 20, so the weaker wish for 100 ends at 20.
             t.add(v, A::Width, R::LessThanOrEqual, root, A::Width, 1, -300);
             t.size(v, A::Width, R::Equal, 100, 750);
             t.eq(v, A::Left, root, A::Left);
             t.eq(v, A::Top, root, A::Top);
             t.size(v, A::Height, R::Equal, 1);
         },
         {0, 0, 20, 1}},
        {"priority 750 loses to required",
         [](Harness& t, auto root, auto v) {
             // The weaker constraint is added first, so a solver that simply kept the earliest one
             // would give 30 and fail.
             t.eq(v, A::Left, root, A::Left, 30, 750);
             t.eq(v, A::Left, root, A::Left, 10);
             t.eq(v, A::Top, root, A::Top);
             t.size(v, A::Width, R::Equal, 1);
             t.size(v, A::Height, R::Equal, 1);
         },
         {10, 0, 1, 1}},
        {"one higher priority outweighs many lower ones",
         [](Harness& t, auto root, auto v) {
             t.size(v, A::Width, R::Equal, 100, 251);
             // Priorities are levels, not weights to be summed: five wishes at 250 would add up to
             // 1250 against 251, yet the single stronger one must win.
             for (int i = 0; i < 5; ++i) t.size(v, A::Width, R::Equal, 50, 250);
             t.eq(v, A::Left, root, A::Left);
             t.eq(v, A::Top, root, A::Top);
             t.size(v, A::Height, R::Equal, 1);
         },
         {0, 0, 100, 1}},
        {"a quarter across through a centre multiplier",
         [](Harness& t, auto root, auto v) {
             // Half of the root's centre is 160 * 0.5 = 80, and half the view's width less gives a
             // left edge of 70.
             t.add(v, A::CenterX, R::Equal, root, A::CenterX, 0.5, 0);
             t.eq(v, A::Top, root, A::Top);
             t.size(v, A::Width, R::Equal, 20);
             t.size(v, A::Height, R::Equal, 20);
         },
         {70, 0, 20, 20}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each row keeps the constraints of earlier rows out of this one.
        Harness t;
        auto v = t.child();
        c.build(t, t.root, v);
        t.root->layoutIfNeeded();
        EXPECT_EQ(v->frame(), c.expected);
    }
}

TEST_F(LayoutTest, MultiplierOnPositionsReadsTheSuperviewsOwnCoordinates) {
    // The superview sits away from the origin of its parent; the multiplier still measures
    // from its own left edge.
    auto outer = View::make(Rect{0, 0, 500, 500});
    outer->addSubview(root);
    // The offset makes the coordinate system matter. Measured from outer's origin, half of the
    // centre at 260 would be 130, and the view would land at x 20 in the root instead of 70.
    root->setFrame(Rect{100, 50, 320, 480});
    auto v = child();
    add(v, A::CenterX, R::Equal, root, A::CenterX, 0.5, 0);
    eq(v, A::Top, root, A::Top);
    size(v, A::Width, R::Equal, 20);
    size(v, A::Height, R::Equal, 20);
    outer->layoutIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{70, 0, 20, 20}));
}

TEST_F(LayoutTest, SiblingsNestedViewsAndFixedFramesWorkTogether) {
    auto fixed = View::make(Rect{0, 0, 320, 64});  // placed by frame
    root->addSubview(fixed);
    auto card = child();
    // A constrained view can hang from a frame-placed sibling: 64 + 10 = 74 is the card's top, and
    // its width is 320 - 15 - 15 = 290.
    eq(card, A::Top, fixed, A::Bottom, 10);
    eq(card, A::Left, root, A::Left, 15);
    eq(card, A::Right, root, A::Right, -15);
    size(card, A::Height, R::Equal, 200);
    auto icon = child(card);
    eq(icon, A::Left, card, A::Left, 12);
    // The card's centre is at 100 in its own coordinates, so the icon, 40 high, starts at 80.
    eq(icon, A::CenterY, card, A::CenterY);
    size(icon, A::Width, R::Equal, 40);
    size(icon, A::Height, R::Equal, 40);
    auto title = child(card);
    // The left edge is 12 + 40 + 8 = 60 and the right edge 290 - 12 = 278, leaving a width of 218.
    eq(title, A::Left, icon, A::Right, 8);
    eq(title, A::Right, card, A::Right, -12);
    eq(title, A::Top, icon, A::Top);
    size(title, A::Height, R::Equal, 20);

    root->layoutIfNeeded();
    EXPECT_EQ(fixed->frame(), (Rect{0, 0, 320, 64}));
    EXPECT_EQ(card->frame(), (Rect{15, 74, 290, 200}));
    EXPECT_EQ(icon->frame(), (Rect{12, 80, 40, 40}));  // in the card's coordinates
    EXPECT_EQ(title->frame(), (Rect{60, 80, 218, 20}));

    // A frame-placed view that moves carries the constrained ones with it.
    fixed->setFrame(Rect{0, 0, 320, 88});
    root->layoutIfNeeded();
    EXPECT_EQ(card->frame().y(), 98);
}

TEST_F(LayoutTest, IntrinsicSizeWithHuggingAndCompressionPriorities) {
    // Only the position is constrained; width and height come from the intrinsic size of 80 by 30.
    auto v = child<IntrinsicView>();
    eq(v, A::Left, root, A::Left, 5);
    eq(v, A::Top, root, A::Top, 5);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{5, 5, 80, 30}));

    // A weaker wish to shrink loses to compression resistance (750).
    auto shrink = size(v, A::Width, R::Equal, 40, 500);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().width(), 80);
    // Taken out so that the wish for 200 below competes with the intrinsic size alone, not with
    // another wish of the same priority.
    shrink->setActive(false);

    // A wish to grow beats hugging (250) until hugging is raised above it.
    size(v, A::Width, R::Equal, 200, 500);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().width(), 200);
    // Now 750 against the wish's 500, so the width returns to the intrinsic 80. Only the
    // horizontal axis is raised; the height is not involved.
    v->setContentHuggingPriority(750, LayoutConstraintAxis::Horizontal);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().width(), 80);

    // A new intrinsic size is picked up once invalidated.
    v->size = {80, 44};
    v->invalidateIntrinsicContentSize();
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().height(), 44);
}

TEST_F(LayoutTest, ConstantChangedAtRunTimeMarksLayoutAndRelaysOut) {
    auto sheet = child();
    eq(sheet, A::Left, root, A::Left);
    eq(sheet, A::Right, root, A::Right);
    size(sheet, A::Height, R::Equal, 200);
    // The bottom lies at 480 + 200 = 680, so the sheet, 200 high, starts at 480, just below the
    // root's visible area.
    auto bottom = eq(sheet, A::Bottom, root, A::Bottom, 200);
    root->layoutIfNeeded();
    EXPECT_EQ(sheet->frame(), (Rect{0, 480, 320, 200}));
    // Layout must have cleared the mark, or the check after setConstant would prove nothing.
    EXPECT_FALSE(root->needsLayout());

    bottom->setConstant(0);
    EXPECT_TRUE(root->needsLayout());
    root->layoutIfNeeded();
    EXPECT_EQ(sheet->frame(), (Rect{0, 280, 320, 200}));

    // Priorities can change at run time too.
    auto weak = eq(sheet, A::Top, root, A::Top, 0, 250);
    root->layoutIfNeeded();
    EXPECT_EQ(sheet->frame().y(), 280);
    bottom->setPriority(100);
    root->layoutIfNeeded();
    EXPECT_EQ(sheet->frame().y(), 0);
    (void)weak;
}

TEST_F(LayoutTest, ConflictingRequiredConstraintsBreakTheLaterOneWithoutCrashing) {
    auto v = child();
    eq(v, A::Left, root, A::Left);
    eq(v, A::Top, root, A::Top);
    size(v, A::Height, R::Equal, 10);
    // Activation order decides which required constraint survives: the width of 100 comes first,
    // and both 200 and at least 150 contradict it.
    auto first = size(v, A::Width, R::Equal, 100);
    auto second = size(v, A::Width, R::Equal, 200);
    auto third = size(v, A::Width, R::GreaterThanOrEqual, 150);
    // Capture has to start before the first layout, since that is when the conflicts are reported.
    testing::internal::CaptureStderr();
    root->layoutIfNeeded();
    // Forces another pass with the same conflicts still active, to show that it adds nothing to
    // the log.
    root->setNeedsLayout();
    root->layoutIfNeeded();  // reported once only
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v->frame().width(), 100);
    EXPECT_FALSE(first->isBroken());
    EXPECT_TRUE(second->isBroken());
    EXPECT_TRUE(third->isBroken());
    EXPECT_NE(log.find("Unable to simultaneously satisfy constraints"), std::string::npos);
    EXPECT_EQ(count(log, "Unable to simultaneously"), 2);  // second and third, once each

    second->setActive(false);
    third->setActive(false);
    root->layoutIfNeeded();
    EXPECT_FALSE(first->isBroken());
}

TEST_F(LayoutTest, ActivationInstallsOnCommonAncestorAndRemovalDropsCrossingConstraints) {
    auto a = child();
    auto b = child();
    auto inner = child(a);
    // inner sits inside a, and b is a's sibling, so the nearest view containing both items is the
    // root.
    auto k = eq(inner, A::Top, b, A::Bottom);
    EXPECT_TRUE(k->isActive());
    EXPECT_EQ(k->installedView(), root);
    // With one item only, the constraint is installed on that view itself.
    auto own = size(inner, A::Width, R::Equal, 10);
    EXPECT_EQ(own->installedView(), inner);

    // The local pointers keep the removed subtree alive, so the constraints can still be inspected
    // afterwards.
    a->removeFromSuperview();
    EXPECT_FALSE(k->isActive());   // tied a's subtree to b
    EXPECT_TRUE(own->isActive());  // inside the subtree: kept

    // Activation without a common ancestor leaves the constraint inactive; it does not crash or
    // keep a half-installed state.
    k->setActive(true);  // no common ancestor any more
    EXPECT_FALSE(k->isActive());
}

TEST_F(LayoutTest, UnconstrainedAxesKeepTheirFramesAndFramePlacedViewsAreUntouched) {
    auto v = child();
    // Only the width is constrained below, so x 7, y 9 and height 40 must survive the layout while
    // the width goes from 30 to 100.
    v->setFrame(Rect{7, 9, 30, 40});
    size(v, A::Width, R::Equal, 100);
    auto plain = View::make(Rect{1, 2, 3, 4});
    root->addSubview(plain);
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{7, 9, 100, 40}));
    EXPECT_EQ(plain->frame(), (Rect{1, 2, 3, 4}));
}

TEST_F(LayoutTest, UpdateConstraintsRunsBeforeSolvingDeepestFirst) {
    auto outer = child<CountingView>();
    auto inner = child<CountingView>(outer);
    std::vector<std::string> order;
    outer->onUpdate = [&] { order.push_back("outer"); };
    // The constraint is added in the middle of the layout, and inner must already be at x 3 when
    // that same layout returns. This works only if updates run before solving.
    inner->onUpdate = [&] {
        order.push_back("inner");
        eq(inner, A::Left, outer, A::Left, 3);
    };
    eq(outer, A::Left, root, A::Left, 10);
    // The outer view is marked first, so the order inner, outer cannot come from the order of
    // marking.
    outer->setNeedsUpdateConstraints();
    inner->setNeedsUpdateConstraints();
    root->layoutIfNeeded();
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(inner->frame().x(), 3);
    // Nothing is marked any more, so the hook must not run again; a second run would also add a
    // duplicate constraint.
    root->layoutIfNeeded();
    EXPECT_EQ(inner->updates, 1);
}

TEST_F(LayoutTest, LayoutSubviewsSeesSolvedFrames) {
    struct Probe : View {
        Rect seen;
        // Reads the first child, so the probe needs a subview before layout runs. It records what
        // the child's frame is at that moment, not after the whole pass.
        void layoutSubviews() override { seen = subviews().front()->frame(); }
    };
    auto probe = child<Probe>();
    eq(probe, A::Left, root, A::Left);
    eq(probe, A::Top, root, A::Top);
    size(probe, A::Width, R::Equal, 100);
    size(probe, A::Height, R::Equal, 100);
    auto inner = child(probe);
    // Insets of 10 on both sides of a probe 100 wide give x 10 and width 80. Stale frames during
    // layoutSubviews would record something else.
    eq(inner, A::Left, probe, A::Left, 10);
    eq(inner, A::Right, probe, A::Right, -10);
    eq(inner, A::Top, probe, A::Top);
    size(inner, A::Height, R::Equal, 5);
    root->layoutIfNeeded();
    EXPECT_EQ(probe->seen, (Rect{10, 0, 80, 5}));
}

TEST_F(LayoutTest, AnchorsMakeTheSameConstraints) {
    auto v = child();
    // The width is 320 - 16 - 16 = 288 and the height 288 * 0.5 + 2 = 146.
    LayoutConstraint::activateConstraints({
        v->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 16),
        v->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -16),
        v->topAnchor().constraintGreaterThanOrEqualToAnchor(root->topAnchor(), 30),
        v->heightAnchor().constraintEqualToAnchor(v->widthAnchor(), 0.5, 2),
        v->widthAnchor().constraintLessThanOrEqualToConstant(1000),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().x(), 16);
    EXPECT_EQ(v->frame().width(), 288);
    EXPECT_EQ(v->frame().height(), 146);
    // The top has only a lower bound, so the test accepts every value from 30 up instead of
    // relying on the solver's choice.
    EXPECT_GE(v->frame().y(), 30);
}

// Labels of different sizes set on one baseline (a big figure beside small ones) share the
// line their letters stand on: a big font's deeper descent lowers its frame, not its letters.
TEST_F(LayoutTest, LabelsOnOneBaselineStandOnTheSameLine) {
    auto row = child();
    eq(row, A::Top, root, A::Top, 100);
    eq(row, A::Leading, root, A::Leading);
    // The row's bottom is 70 in its own coordinates, which is the baseline height the loop below
    // compares against; the row's offset of 100 in the root plays no part.
    size(row, A::Height, R::Equal, 70);
    size(row, A::Width, R::Equal, 300);
    std::vector<std::shared_ptr<Label>> labels;
    for (double points : {85.0, 50.0, 12.0}) {
        auto label = child<Label>(row);
        label->setFont(Font::systemFont(points));
        // No width or height is constrained, so each label takes its size from its text and font.
        label->setText("4");
        labels.push_back(label);
        LayoutConstraint::activateConstraints(
            {label->lastBaselineAnchor().constraintEqualToAnchor(row->bottomAnchor()),
             label->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor())});
    }
    root->layoutIfNeeded();
    for (const auto& label : labels) {
        SCOPED_TRACE(label->font().pointSize);
        const Font f = label->font();
        const Rect r = label->frame();
        // The line is centred in the label's height; its baseline lies an ascent below its top.
        EXPECT_NEAR(r.y() + (r.height() - f.lineHeight()) / 2 + f.ascender(), 70, 0.01);
        EXPECT_GT(r.maxY(), 70);  // the descent hangs below the line
    }
}

TEST_F(LayoutTest, StackOfManyRowsSolvesRepeatedly) {
    std::vector<std::shared_ptr<View>> rows;
    std::vector<LayoutConstraintPtr> heights;
    std::shared_ptr<View> previous;
    for (int i = 0; i < 100; ++i) {
        auto r = child();
        eq(r, A::Left, root, A::Left, 8);
        eq(r, A::Right, root, A::Right, -8);
        if (previous) {
            eq(r, A::Top, previous, A::Bottom, 2);
        } else {
            eq(r, A::Top, root, A::Top);
        }
        heights.push_back(size(r, A::Height, R::Equal, 44));
        rows.push_back(r);
        previous = r;
    }
    for (int round = 0; round < 20; ++round) {
        // Changing the first row shifts every row below it, so the new value has to travel through
        // the whole chain of tops and bottoms.
        heights[0]->setConstant(44 + round);
        root->layoutIfNeeded();
        // The last row starts after 99 rows of 44 + 2 = 46 points, at 4554, plus what the first
        // row has grown by in this round.
        EXPECT_EQ(rows.back()->frame().y(), 99 * 46 + round);
    }
    EXPECT_EQ(rows.back()->frame().width(), 304);
}

// Two cards placed by frames, each with its own constrained contents: a change in one
// solves that one again, nothing else.
struct TwoCards : Harness {
    struct Card {
        std::shared_ptr<View> frame, title, detail;
        LayoutConstraintPtr titleHeight;
    };
    // These initialisers run after the Harness base is built, so root already exists when card()
    // adds to it.
    Card a = card(Rect{0, 0, 320, 100}), b = card(Rect{0, 100, 320, 100});

    Card card(const Rect& frame) {
        Card c;
        // Stays placed by its frame, which is what separates the two cards: neither card's
        // constraints refer to anything outside it.
        c.frame = View::make(frame);
        root->addSubview(c.frame);
        c.title = child(c.frame);
        c.detail = child(c.frame);
        eq(c.title, A::Left, c.frame, A::Left, 15);
        eq(c.title, A::Right, c.frame, A::Right, -15);
        eq(c.title, A::Top, c.frame, A::Top, 10);
        c.titleHeight = size(c.title, A::Height, R::Equal, 20);
        // The detail takes its left and width from the title and its top from the title's bottom:
        // 10 + 20 + 5 = 35. A new title height therefore moves the detail as well.
        eq(c.detail, A::Left, c.title, A::Left);
        eq(c.detail, A::Width, c.title, A::Width);
        eq(c.detail, A::Top, c.title, A::Bottom, 5);
        size(c.detail, A::Height, R::Equal, 30);
        return c;
    }
};

TEST(LayoutWork, AChangeSolvesOnlyTheGroupItTouches) {
    TwoCards t;
    t.root->layoutIfNeeded();
    EXPECT_EQ(t.b.detail->frame(), (Rect{15, 35, 290, 30}));

    // Read after the first layout, so the differences below cover only the work caused by later
    // changes.
    const auto before = detail::viewsPlacedBySolving();
    // The detail's top becomes 10 + 40 + 5 = 55. Both of card a's views are solved again, and card
    // b's are not counted.
    t.a.titleHeight->setConstant(40);
    t.root->layoutIfNeeded();
    EXPECT_EQ(t.a.detail->frame(), (Rect{15, 55, 290, 30}));
    EXPECT_EQ(detail::viewsPlacedBySolving() - before, 2u);  // card a's two views

    // Moving a card moves its contents with it: nothing to solve. Resizing it is.
    t.b.frame->setFrame(Rect{0, 300, 320, 100});
    t.root->layoutIfNeeded();
    EXPECT_EQ(detail::viewsPlacedBySolving() - before, 2u);
    EXPECT_EQ(t.b.detail->frame(), (Rect{15, 35, 290, 30}));
    // The contents are tied to both side edges, so a new width does need solving: 200 - 15 - 15 =
    // 170. Two more views bring the total to 4.
    t.b.frame->setFrame(Rect{0, 300, 200, 100});
    t.root->layoutIfNeeded();
    EXPECT_EQ(t.b.detail->frame(), (Rect{15, 35, 170, 30}));
    EXPECT_EQ(detail::viewsPlacedBySolving() - before, 4u);
}

TEST(LayoutWork, ALayoutFromTheCardAndThenFromItsContentsSolvesOnce) {
    // As a table lays out a new cell: the cell first, then its content view.
    TwoCards t;
    auto content = t.a.frame;
    auto cell = View::make(Rect{0, 0, 320, 100});
    t.root->addSubview(cell);
    // Moves the card from the root into the cell. Its constraints join views inside the card only,
    // so they stay active through the move.
    cell->addSubview(content);
    t.root->layoutIfNeeded();
    const auto before = detail::viewsPlacedBySolving();
    t.a.titleHeight->setConstant(30);
    cell->layoutIfNeeded();
    EXPECT_EQ(detail::viewsPlacedBySolving() - before, 2u);
    // Changes the tree around the card without touching its group, so the layout from content
    // below must find that group already solved.
    cell->addSubview(View::make(Rect{0, 0, 10, 10}));  // something beside the contents
    content->layoutIfNeeded();
    EXPECT_EQ(detail::viewsPlacedBySolving() - before, 2u);
    EXPECT_EQ(t.a.detail->frame(), (Rect{15, 45, 290, 30}));
}

// Many cards, as a table's cells: each card's group reads its own views to tell whether it
// changed, not the whole tree, so the work of a layout grows with the cards, not their
// square.
TEST(LayoutWork, EachGroupReadsOnlyItsOwnViews) {
    // One title per card makes 60 separate groups in a tree of 121 views.
    Harness h;
    std::vector<LayoutConstraintPtr> heights;
    constexpr int kCards = 60;
    for (int i = 0; i < kCards; ++i) {
        auto card = View::make(Rect{0, double(i) * 50, 320, 50});
        h.root->addSubview(card);
        auto title = h.child(card);
        h.eq(title, A::Left, card, A::Left, 15);
        h.eq(title, A::Top, card, A::Top, 10);
        h.size(title, A::Width, R::Equal, 100);
        heights.push_back(h.size(title, A::Height, R::Equal, 20));
    }
    const auto before = detail::viewsReadBySolving();
    h.root->layoutIfNeeded();
    // The limit is 10 * 60 = 600 reads. If each group read the whole tree, the count would be
    // about 60 * 121 = 7260, so the limit tells the two apart with room to spare.
    EXPECT_LT(detail::viewsReadBySolving() - before, std::size_t(10 * kCards));
    // Changes the last card's title only, to show that reading fewer views does not make the
    // solver miss a change.
    heights.back()->setConstant(30);
    h.root->layoutIfNeeded();
    EXPECT_EQ(h.root->subviews().back()->subviews().front()->frame(), (Rect{15, 10, 100, 30}));
}

}  // namespace
