/*
 * Checks the view tree through small trees built with View::make: geometry, parent links and
 * order, window membership, hit testing, point conversion, autoresizing, layout passes, and the
 * load and appearance calls of a view controller. Every test builds its own objects, so none
 * depends on another having run. Where a callback has to be observed, a subclass counts or logs
 * the calls, and the test compares that record with the steps it has just made.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {

// The overrides only count and do not call the base class, so a test reads back exactly how often
// each hook ran.
struct HookedView : View {
    using View::View;
    int windowMoves = 0;
    int layouts = 0;
    void didMoveToWindow() override { ++windowMoves; }
    void layoutSubviews() override { ++layouts; }
};

TEST(ViewTree, FrameBoundsAndCenterStayConsistent) {
    auto v = View::make(Rect{10, 20, 100, 50});
    // The centre is the origin plus half the size: 10 + 50 = 60 and 20 + 25 = 45.
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));
    v->setCenter({0, 0});
    EXPECT_EQ(v->frame(), (Rect{-50, -25, 100, 50}));
    // The scale works about the centre, still (0, 0), so the frame grows to 200 by 100 around it
    // and its origin becomes (-100, -50). The bounds are in the view's own coordinates and keep
    // their size.
    v->setTransform(AffineTransform::scale(2, 2));
    EXPECT_EQ(v->frame(), (Rect{-100, -50, 200, 100}));
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));
}

TEST(ViewTree, AddingMovesBetweenParentsAndKeepsOrder) {
    auto a = View::make(), b = View::make(), c = View::make(), d = View::make();
    a->addSubview(c);
    a->addSubview(d);
    b->addSubview(c);  // moves
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(c->superview(), b);
    // c is still in b here, so this call changes its parent as well as placing it under d. That is
    // why b ends up empty without a direct removal.
    a->insertSubviewBelow(c, d);
    EXPECT_EQ(a->subviews().front(), c);
    a->bringSubviewToFront(c);
    EXPECT_EQ(a->subviews().back(), c);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_TRUE(b->subviews().empty());
}

TEST(ViewTree, WindowMembershipIsReportedToTheWholeSubtree) {
    auto w = View::make<Window>(Rect{0, 0, 375, 667});
    auto parent = View::make<HookedView>();
    auto child = View::make<HookedView>();
    parent->addSubview(child);
    EXPECT_EQ(child->window(), nullptr);
    // Adding child to a parent that had no window did not count, so this is its first move,
    // reported although only the parent was attached.
    w->addSubview(parent);
    EXPECT_EQ(child->window(), w);
    EXPECT_EQ(child->windowMoves, 1);
    parent->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(child->windowMoves, 2);
}

TEST(ViewTree, HitTestPicksTheFrontmostInteractiveVisibleView) {
    auto root = View::make(Rect{0, 0, 300, 300});
    auto back = View::make(Rect{0, 0, 200, 200});
    auto front = View::make(Rect{50, 50, 100, 100});
    root->addSubview(back);
    root->addSubview(front);
    // The point lies in both subviews, as front covers 50 to 150 on each axis, and the later
    // sibling wins. Each change below rules out one candidate until only root is left.
    EXPECT_EQ(root->hitTest({60, 60}), front);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({60, 60}), back);
    back->setHidden(true);
    EXPECT_EQ(root->hitTest({60, 60}), root);
    EXPECT_EQ(root->hitTest({400, 10}), nullptr);
}

TEST(ViewTree, ConversionBetweenNestedViews) {
    auto root = View::make(Rect{0, 0, 300, 300});
    auto a = View::make(Rect{10, 20, 100, 100});
    auto b = View::make(Rect{5, 5, 50, 50});
    root->addSubview(a);
    a->addSubview(b);
    // Each level adds its frame origin: 1 + 5 + 10 = 16 and 1 + 5 + 20 = 26.
    EXPECT_EQ(b->convertPointToView({1, 1}, root.get()), (Point{16, 26}));
    EXPECT_EQ(root->convertPointToView({16, 26}, b.get()), (Point{1, 1}));
    b->setBounds(Rect{0, 10, 50, 50});  // scrolled content
    // With a bounds origin of (0, 10) this point is b's top left corner, which in root is 5 + 10 =
    // 15 and 5 + 20 = 25.
    EXPECT_EQ(b->convertPointToView({0, 10}, root.get()), (Point{15, 25}));
}

TEST(ViewTree, AutoresizingFollowsTheMask) {
    auto root = View::make(Rect{0, 0, 100, 100});
    auto fill = View::make(Rect{10, 10, 80, 80});
    fill->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto pinnedRight = View::make(Rect{80, 0, 20, 20});
    pinnedRight->setAutoresizingMask(FlexibleLeftMargin);
    root->addSubview(fill);
    root->addSubview(pinnedRight);
    // The root grows by 100 across and 50 down. The flexible sizes of fill take all of it (80 +
    // 100, 80 + 50), while pinnedRight puts the 100 into its left margin and keeps its size.
    root->setFrame(Rect{0, 0, 200, 150});
    EXPECT_EQ(fill->frame(), (Rect{10, 10, 180, 130}));
    EXPECT_EQ(pinnedRight->frame(), (Rect{180, 0, 20, 20}));
}

TEST(ViewTree, LayoutRunsOncePerMarkAndDescriptionListsVisibleViews) {
    auto root = View::make<HookedView>(Rect{0, 0, 10, 10});
    // A new view starts out marked for layout, so the first call runs the hook and the second
    // finds nothing to do.
    root->layoutIfNeeded();
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 1);
    root->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 2);

    auto hidden = View::make(Rect{1, 1, 2, 2});
    hidden->setHidden(true);
    hidden->setAccessibilityIdentifier("secret");
    auto shown = View::make(Rect{1, 1, 2, 2});
    shown->setAccessibilityIdentifier("shown");
    root->addSubview(hidden);
    root->addSubview(shown);
    std::string tree = root->describeTree();
    EXPECT_NE(tree.find("#shown"), std::string::npos);
    EXPECT_EQ(tree.find("#secret"), std::string::npos);
    EXPECT_NE(tree.find("HookedView"), std::string::npos);
}

TEST(ViewControllerBasics, ViewLoadsOnceAndAppearanceCallsPair) {
    // All callbacks write to one list, so the comparison checks their order as well as their
    // number.
    struct Screen : ViewController {
        std::vector<std::string> log;
        void viewDidLoad() override { log.push_back("load"); }
        void viewWillAppear(bool) override { log.push_back("willAppear"); }
        void viewDidAppear(bool) override { log.push_back("didAppear"); }
        void viewWillDisappear(bool) override { log.push_back("willDisappear"); }
        void viewDidDisappear(bool) override { log.push_back("didDisappear"); }
    };
    auto s = ViewController::make<Screen>();
    s->view();
    s->view();
    s->beginAppearanceTransition(true, false);
    s->beginAppearanceTransition(true, false);  // ignored while appearing
    s->endAppearanceTransition();
    // False selects the disappear pair. The appearing transition has been ended by now, so this
    // one is not ignored.
    s->beginAppearanceTransition(false, false);
    s->endAppearanceTransition();
    EXPECT_EQ(s->log, (std::vector<std::string>{"load", "willAppear", "didAppear", "willDisappear",
                                                "didDisappear"}));
    EXPECT_EQ(s->view()->nextResponder(), s);
}

}  // namespace
