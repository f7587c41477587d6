/*
 * Checks the animated tick and the optional circle around it. The view builds the tick's layer on
 * creation and starts drawing it at once, while the circle's layer exists only after it has been
 * asked for. The tests read the layers' paths, colours and widths, and move the fixture's clock to
 * follow the stroke without real waiting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QVBaseUI/QVCheckMarkView/QVMarkAnimationView.h"
#include "QVWidgetTestFixture.h"
#include "platform/ui/Animation.h"

using namespace platform::ui;

namespace {

class MarkAnimationTest : public QVWidgetTest {};

TEST_F(MarkAnimationTest, TickPassesThroughItsThreePoints) {
    auto v = View::make<QVMarkAnimationView>(Rect{0, 0, 48, 48});
    auto mark = v->markLayer();
    ASSERT_TRUE(mark);
    const auto& e = mark->path.elements();
    ASSERT_EQ(e.size(), 3u);
    const Point expected[] = {{13, 26}, {20, 33}, {36, 17}};
    for (int i = 0; i < 3; ++i) {
        // The points are rounded before comparing, so a fraction of a point in the computed path
        // does not matter.
        EXPECT_EQ(std::round(e[i].p[0].x), expected[i].x) << i;
        EXPECT_EQ(std::round(e[i].p[0].y), expected[i].y) << i;
    }
    EXPECT_EQ(mark->lineCap, "square");
    EXPECT_EQ(mark->fillColor, Color::clear());
    EXPECT_EQ(mark->frame(), Rect(0, 0, 48, 48));
    EXPECT_FALSE(v->circleLayer());
}

TEST_F(MarkAnimationTest, StrokeDrawsInOverPointSixSecondsOnce) {
    auto v = View::make<QVMarkAnimationView>(Rect{0, 0, 48, 48});
    auto mark = v->markLayer();
    ASSERT_TRUE(mark->animationForKey("markAnimation"));
    const double t0 = mediaTime();
    // Gives the stroke's end as shown t seconds after the start. The run is linear over 0.6 s, so
    // 0.3 s gives 0.5 and 0.45 s gives 0.75.
    auto at = [&](double t) {
        return std::get<double>(*presentationValue(*mark, "strokeEnd", t0 + t));
    };
    EXPECT_NEAR(at(0), 0, 1e-9);
    EXPECT_NEAR(at(0.3), 0.5, 1e-6);  // linear
    EXPECT_NEAR(at(0.45), 0.75, 1e-6);
    // 0.59 s is just inside the run and the next step, to 0.61 s, just past it.
    advance(0.59);
    EXPECT_TRUE(hasRunningAnimations(*mark));
    advance(0.02);
    EXPECT_FALSE(hasRunningAnimations(*mark));
    // The layer's own value is already 1, so the tick stays fully drawn once the animation is
    // gone.
    EXPECT_DOUBLE_EQ(mark->strokeEnd, 1);
    advance(5);
    EXPECT_FALSE(mark->animationForKey("markAnimation"));
}

TEST_F(MarkAnimationTest, SuccessToastSettingsDrawBothInGreen) {
    auto v = View::make<QVMarkAnimationView>(Rect{0, 0, 48, 48});
    const Color green = Color::rgba(0.2, 0.78, 0.35);
    v->setMarkColor(green);
    v->setShowBorderCircle(true);
    // The widths are set after the circle exists, so both layers have to pick them up at once.
    v->setMarkLineWidth(2);
    v->setCircleLineWidth(1);
    auto circle = v->circleLayer();
    ASSERT_TRUE(circle);
    // The circle takes the colour set before it existed.
    EXPECT_EQ(circle->strokeColor, green);
    EXPECT_EQ(v->markLayer()->strokeColor, green);
    EXPECT_DOUBLE_EQ(v->markLayer()->lineWidth, 2);
    EXPECT_DOUBLE_EQ(circle->lineWidth, 1);
    ASSERT_TRUE(circle->animationForKey("circleAnimation"));
    // A full turn from the left, around the centre with half the width as radius.
    const auto& arc = circle->path.elements().front();
    EXPECT_EQ(arc.op, BezierPath::Op::Arc);
    EXPECT_EQ(arc.p[0], (Point{24, 24}));
    EXPECT_DOUBLE_EQ(arc.radius, 24);
    EXPECT_DOUBLE_EQ(arc.startAngle, -M_PI);
    EXPECT_DOUBLE_EQ(arc.endAngle, M_PI);
    // The circle lies above the tick.
    EXPECT_EQ(v->layer().sublayers().back(), circle);
}

TEST_F(MarkAnimationTest, CircleFlagAddsCirclesOnlyWhenTrue) {
    auto v = View::make<QVMarkAnimationView>(Rect{0, 0, 48, 48});
    const auto base = v->layer().sublayers().size();
    v->setShowBorderCircle(true);
    auto first = v->circleLayer();
    v->setShowBorderCircle(false);
    EXPECT_EQ(v->circleLayer(), first);
    // Passing false neither removes the circle nor adds one, so the count stays one above the
    // start.
    EXPECT_EQ(v->layer().sublayers().size(), base + 1);
    v->setShowBorderCircle(true);
    // A second true adds another layer on top of the first instead of reusing it, so callers
    // should ask once.
    EXPECT_EQ(v->layer().sublayers().size(), base + 2);
}

}  // namespace
