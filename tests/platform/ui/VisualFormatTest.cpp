/*
 * Checks the visual format parser from both ends: the constraints it returns and the frames they
 * give after layout. The fixture holds a 320 by 480 root with two subviews, a and b, that formats
 * refer to by name. Parsing only returns constraints or an error; the test has to add them to a
 * view and run layout before frames can be compared. Further tests cover malformed formats, which
 * must give error text and no constraints, and pages pinned inside a scroll view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

using namespace platform::ui;

namespace {

class VisualFormatTest : public ::testing::Test {
  protected:
    // Members are initialised in this order and add() uses root, so root must stay first, and
    // views must stay after a and b.
    std::shared_ptr<View> root = View::make(Rect{0, 0, 320, 480});
    std::shared_ptr<View> a = add();
    std::shared_ptr<View> b = add();
    LayoutViews views{{"a", a}, {"b", b}};

    std::shared_ptr<View> add() {
        auto v = View::make();
        // Without this the view's own frame would also be turned into constraints and compete with
        // those from the formats.
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(v);
        return v;
    }
    // Layout runs once, after all formats are in, because one format may depend on another. A
    // failed ASSERT here leaves only this function, so the calling test goes on to its frame
    // checks.
    void apply(const std::vector<std::string>& formats, const LayoutMetrics& metrics = {},
               unsigned options = 0) {
        for (auto& f : formats) {
            auto r = LayoutConstraint::parseVisualFormat(f, options, metrics, views);
            ASSERT_TRUE(r.ok()) << r.error;
            root->addConstraints(r.constraints);
        }
        root->layoutIfNeeded();
    }
};

TEST_F(VisualFormatTest, LaysOutTheCommonForms) {
    struct Case {
        std::vector<std::string> formats;
        Rect a, b;
    };
    const LayoutMetrics metrics{{"margin", 12}, {"h", 30}};
    // In the first case the default gap between siblings is 8, so 15 + w + 8 + w + 15 = 320 gives
    // w = 141 and b starts at 15 + 141 + 8 = 164. The third case uses the default gap of 20 to the
    // superview: 20 + h + 8 + h + 20 = 480 gives h = 216. In the fifth, the weak width of 10
    // yields to the required minimum of 50, and for b the 750 priority beats 250.
    std::vector<Case> cases = {
        {{"H:|-15-[a(>=50)]-[b(==a)]-15-|", "V:|[a(20)]", "V:|[b(20)]"},
         {15, 0, 141, 20},
         {164, 0, 141, 20}},
        {{"H:|[a]|", "V:|[a]|", "H:|[b(0)]", "V:|[b(0)]"}, {0, 0, 320, 480}, {0, 0, 0, 0}},
        {{"H:|-[a]-|", "V:|-[a]-[b(==a)]-|", "H:|[b]|"}, {20, 20, 280, 216}, {0, 244, 320, 216}},
        {{"H:|-margin-[a]-margin-|", "V:[a(h)]-0-|", "H:[b(10)]|", "V:[b(10)]-(margin)-[a]"},
         {12, 450, 296, 30},
         {310, 428, 10, 10}},
        {{"H:|[a(>=50,<=100)]", "H:[a(10@300)]", "V:|[a(1)]", "H:|[b(50@250,80@750)]", "V:|[b(1)]"},
         {0, 0, 50, 1},
         {0, 0, 80, 1}},
        {{"H:|[a][b]|", "H:[a(==b)]", "V:|[a(5)]", "V:|[b(5)]"}, {0, 0, 160, 5}, {160, 0, 160, 5}},
        {{"H:|-(>=30)-[a(100)]-(20@500)-|", "V:|[a(5)]", "H:|[b(5)]", "V:|[b(5)]"},
         {200, 0, 100, 5},
         {0, 0, 5, 5}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.formats.front());
        // The views are shared by all cases, so the constraints of the previous case must go
        // before the next ones are added.
        root->removeConstraints(root->constraints());
        apply(c.formats, metrics);
        EXPECT_EQ(a->frame(), c.a);
        EXPECT_EQ(b->frame(), c.b);
    }
}

TEST_F(VisualFormatTest, MakesTheExpectedConstraints) {
    // The constraints come in the order of the format: first a's leading edge to the root, then
    // b's leading edge to a's trailing edge, at most 4 away with priority 750.
    auto r = LayoutConstraint::parseVisualFormat("H:|-8-[a]-(<=4@750)-[b]", 0, {}, views);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.constraints.size(), 2u);
    auto& lead = *r.constraints[0];
    EXPECT_EQ(lead.firstItem(), a);
    EXPECT_EQ(lead.firstAttribute(), LayoutAttribute::Leading);
    EXPECT_EQ(lead.secondItem(), root);
    EXPECT_EQ(lead.constant(), 8);
    auto& gap = *r.constraints[1];
    EXPECT_EQ(gap.firstItem(), b);
    EXPECT_EQ(gap.firstAttribute(), LayoutAttribute::Leading);
    EXPECT_EQ(gap.relation(), LayoutRelation::LessThanOrEqual);
    EXPECT_EQ(gap.secondItem(), a);
    EXPECT_EQ(gap.secondAttribute(), LayoutAttribute::Trailing);
    EXPECT_EQ(gap.constant(), 4);
    EXPECT_EQ(gap.priority(), 750);
    EXPECT_FALSE(gap.isActive());  // the caller installs them

    auto aligned =
        LayoutConstraint::parseVisualFormat("H:[a]-[b]", LayoutFormatAlignAllCenterY, {}, views);
    ASSERT_TRUE(aligned.ok()) << aligned.error;
    // The option adds a constraint after the spacing one, so index 0 is the gap and index 1 ties
    // the vertical centres.
    ASSERT_EQ(aligned.constraints.size(), 2u);
    EXPECT_EQ(aligned.constraints[1]->firstAttribute(), LayoutAttribute::CenterY);
    EXPECT_EQ(aligned.constraints[1]->secondItem(), b);
}

TEST_F(VisualFormatTest, ErrorsAreValuesNotCrashes) {
    // The orphan is a known name but has no parent, so a '|' next to it has nothing to refer to.
    auto orphan = View::make();
    LayoutViews withOrphan = views;
    withOrphan["o"] = orphan;
    struct Case {
        const char* format;
        unsigned options;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"", 0, "Expected a view"},
        {"H:|-[a", 0, "Expected ']'"},
        {"H:[a]-[zz]", 0, "zz is not a key in the views dictionary"},
        {"H:|-(>=gap)-[a]", 0, "gap is not a key in the metrics dictionary"},
        {"H:[a(==50@2000)]", 0, "Priorities must be between 1 and 1000"},
        {"H:[a]-|-[b]", 0, "Expected the end of the format"},
        {"H:|[o]|", 0, "doesn't have a superview"},
        {"H:[a]-[b]", LayoutFormatAlignAllLeft, "aligned on a horizontal edge"},
        {"V:[a(>=)]", 0, "Expected a view or metric name"},
        {"H:[a]-8", 0, "Expected '-'"},
        {"H:[a][", 0, "Expected a view or metric name"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto r = LayoutConstraint::parseVisualFormat(c.format, c.options, {}, withOrphan);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.constraints.empty());
        EXPECT_NE(r.error.find("Unable to parse constraint format"), std::string::npos);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        // The convenience call returns no error value. It must give an empty list and write
        // something to stderr, which is captured for each case so that one message cannot stand in
        // for another.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(
            LayoutConstraint::constraintsWithVisualFormat(c.format, c.options, {}, withOrphan)
                .empty());
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    }
}

// Pinning the pages to both side edges of the scroll view sets its content width, 300 + 300 = 600,
// while (superView) stands for the visible size. No format pins a bottom edge, so only the content
// width is checked.
TEST_F(VisualFormatTest, PagesSideBySideInAScrollViewSetItsContentWidth) {
    auto pager = View::make<ScrollView>(Rect{0, 0, 300, 200});
    root->addSubview(pager);
    auto first = View::make();
    auto second = View::make();
    for (auto& v : {first, second}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        pager->addSubview(v);
    }
    LayoutViews pages{{"superView", pager}, {"firstSubView", first}, {"secondSubView", second}};
    for (auto* f : {"H:|-0-[firstSubView(superView)]-0-[secondSubView(superView)]-0-|",
                    "V:|-0-[firstSubView(superView)]", "V:|-0-[secondSubView(superView)]"}) {
        auto r = LayoutConstraint::parseVisualFormat(f, 0, {}, pages);
        ASSERT_TRUE(r.ok()) << r.error;
        pager->addConstraints(r.constraints);
    }
    pager->setContentOffset(Point{300, 0});  // scrolling does not move the content
    root->layoutIfNeeded();
    EXPECT_EQ(first->frame(), (Rect{0, 0, 300, 200}));
    EXPECT_EQ(second->frame(), (Rect{300, 0, 300, 200}));
    EXPECT_EQ(pager->contentSize().width, 600);
    // A conflict could still give the right frames by dropping a constraint, so each one is
    // checked as well.
    for (auto& c : pager->constraints()) EXPECT_FALSE(c->isBroken()) << c->description();
}

}  // namespace
