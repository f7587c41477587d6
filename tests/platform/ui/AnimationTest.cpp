/*
 * Checks block animations, transitions and layer animations against a manual clock, so that no
 * test waits for real time. Each test starts an animation, then either moves the main run loop
 * forward to see when completions and delegate calls arrive, or asks presentationValue what would
 * be shown at a chosen instant. The two are independent: a sample can be taken at a time the loop
 * has not reached or has long passed. Model values change at once, while the reports come later
 * through the loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

using namespace platform::ui;
using platform::RunLoop;

namespace {

// Clock times are seconds since 1970, so instants are only exact to about a microsecond.
constexpr double kTol = 1e-5;

// An empty or non-numeric value becomes NaN, which equals nothing and is near nothing, so the
// comparison fails with a normal test message instead of throwing.
double num(const std::optional<AnimationValue>& v) {
    return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : NAN;
}

// Writes start, stop and cut events into one list, so that the order across several layers can be
// compared in a single check.
struct Recorder : AnimationDelegate {
    std::vector<std::string> events;
    void animationDidStart(Animation& a) override { events.push_back("start " + label(a)); }
    void animationDidStop(Animation& a, bool finished) override {
        events.push_back(std::string(finished ? "stop " : "cut ") + label(a));
    }
    // A step value set on the animation wins over its key, so two runs of one animation can be
    // told apart: 2.0 is shown as "2". The step must be a double, or std::get throws.
    static std::string label(Animation& a) {
        auto step = a.valueForKey("step");
        return step ? std::to_string(int(std::get<double>(*step))) : a.key();
    }
};

class AnimationTest : public ::testing::Test {
  protected:
    // Some tests also call this inside a loop to begin each case with an empty run loop. t0 is
    // read after the manual clock is in place, since samples are given as offsets from it.
    void SetUp() override {
        RunLoop::main().reset();
        RunLoop::main().useManualClock();
        t0 = RunLoop::main().now();
    }
    void TearDown() override {
        // The switch is static and shared by all views, so it is turned on again here even if a
        // test stops early while it is off.
        View::setAnimationsEnabled(true);
        RunLoop::main().reset();
    }
    RunLoop& loop() { return RunLoop::main(); }

    double t0 = 0;
    std::shared_ptr<View> view = View::make(Rect{0, 0, 100, 100});
    std::vector<std::string> completions;
    // The name is captured by value because the returned function runs long after this call has
    // ended. The fixture is captured by pointer and must still exist at that time.
    std::function<void(bool)> note(std::string name) {
        return [this, name](bool finished) {
            completions.push_back(name + (finished ? " done" : " cut"));
        };
    }
};

// ---- Block animations

TEST_F(AnimationTest, BlockSetsModelAtOnceAndCompletesOnTheClock) {
    View::animateWithDuration(
        0.3, [&] { view->setAlpha(0); }, note("fade"));
    EXPECT_EQ(view->alpha(), 0);
    auto a = std::dynamic_pointer_cast<BasicAnimation>(view->layer().animationForKey("opacity"));
    ASSERT_TRUE(a);
    EXPECT_EQ(num(a->fromValue()), 1);
    EXPECT_EQ(num(a->toValue()), 0);
    EXPECT_EQ(a->duration(), 0.3);
    EXPECT_NEAR(num(presentationValue(*view, "opacity", t0 + 0.15)), 0.5,
                kTol);  // ease-in-out midpoint

    // 0.29 seconds is just short of the 0.3 second duration, and the next 0.01 reaches it, so the
    // pair of steps pins the end from both sides.
    loop().advance(0.29);
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(hasRunningAnimations(view->layer()));
    loop().advance(0.01);
    EXPECT_EQ(completions, std::vector<std::string>{"fade done"});
    EXPECT_TRUE(view->layer().animationKeys().empty());
    // Without a time the value is read at the present moment; the animation has been removed, so
    // the model's 0 shows through.
    EXPECT_EQ(num(presentationValue(*view, "opacity")), 0);
}

TEST_F(AnimationTest, DelayRepeatAndAutoreverseSetTheEnd) {
    struct Case {
        unsigned options;
        double delay;
        // The delay adds to the duration, 0.2 + 0.3 = 0.5, and reversing doubles it, 2 × 0.3 =
        // 0.6.
        double endsAfter;  // < 0: never on its own
    };
    for (auto c :
         std::vector<Case>{{0, 0.2, 0.5},
                           {ViewAnimationOptionAutoreverse, 0, 0.6},
                           {ViewAnimationOptionRepeat | ViewAnimationOptionAutoreverse, 0, -1}}) {
        SCOPED_TRACE(c.options);
        // Only the loop and the clock start afresh here. The view is kept between cases, which is
        // why the completions are cleared next and the center is put back at the end.
        SetUp();
        completions.clear();
        View::animateWithDuration(
            0.3, c.delay, c.options,
            [&] {
                view->setCenter({10, 10});
            },
            note("move"));
        EXPECT_EQ(view->center(), (Point{10, 10}));
        if (c.endsAfter > 0) {
            loop().advance(c.endsAfter - 0.001);
            EXPECT_TRUE(completions.empty());
            loop().advance(0.001);
            EXPECT_EQ(completions, std::vector<std::string>{"move done"});
        } else {
            // A repeating animation has no end of its own, so even a long wait reports nothing;
            // removing it is what brings the completion, with false.
            loop().advance(1000);
            EXPECT_TRUE(completions.empty());
            view->layer().removeAllAnimations();
            loop().runUntilIdle();
            EXPECT_EQ(completions, std::vector<std::string>{"move cut"});
        }
        // Back to the center the view started with. Otherwise the next block would set {10, 10}
        // again and change nothing.
        view->setCenter({50, 50});
    }
}

TEST_F(AnimationTest, RemovingTheAnimationsReportsNotFinishedOnce) {
    View::animateWithDuration(
        0.5,
        [&] {
            view->setAlpha(0.2);
            view->setFrame(Rect{0, 0, 50, 50});
        },
        note("shrink"));
    // Three layer animations come from two assignments: the smaller frame changes the size, and
    // also moves the center from {50, 50} to {25, 25}. They share one completion, which must be
    // reported once and not three times.
    EXPECT_EQ(view->layer().animationKeys(),
              (std::vector<std::string>{"bounds", "opacity", "position"}));
    view->layer().removeAllAnimations();
    EXPECT_TRUE(completions.empty());  // reported on the next turn
    loop().runUntilIdle();
    EXPECT_EQ(completions, std::vector<std::string>{"shrink cut"});
    // This passes the original end at 0.5 seconds, where a completion still on the clock would
    // show up as a second report.
    loop().advance(1);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(AnimationTest, DisabledOrZeroDurationCompletesOnTheNextTurnWithoutRecording) {
    View::setAnimationsEnabled(false);
    View::animateWithDuration(
        0.3, [&] { view->setAlpha(0.5); }, note("disabled"));
    // Animations are enabled again before the loop has run, so the first block's outcome was
    // settled when it was called, not when it is reported.
    View::setAnimationsEnabled(true);
    View::animateWithDuration(
        0, [&] { view->setAlpha(0.4); }, note("instant"));
    // Here the outer block does animate, but its only change is made in a part that opts out, so
    // nothing is recorded and the full 0.3 seconds still apply.
    View::animateWithDuration(
        0.3, [&] { View::performWithoutAnimation([&] { view->setAlpha(0.3); }); }, note("without"));
    EXPECT_EQ(view->alpha(), 0.3);
    EXPECT_TRUE(view->layer().animationKeys().empty());
    EXPECT_TRUE(completions.empty());
    // A single turn must deliver both reports, in the order the blocks were called.
    loop().runOnce();
    EXPECT_EQ(completions, (std::vector<std::string>{"disabled done", "instant done"}));
    loop().advance(0.3);  // an animation block that changed nothing still takes its time
    EXPECT_EQ(completions.back(), "without done");
}

TEST_F(AnimationTest, NestedBlocksInheritTheOuterDuration) {
    auto other = View::make(Rect{0, 0, 10, 10});
    View::animateWithDuration(
        1.0,
        [&] {
            view->setAlpha(0);
            // The 0.1 given here is not used: the inner block takes 1.0 from the outer one. The
            // next block asks to keep its own 0.1, so it alone has finished at the first check.
            View::animateWithDuration(
                0.1, [&] { other->setAlpha(0); }, note("inner"));
            View::animateWithDuration(
                0.1, 0, ViewAnimationOptionOverrideInheritedDuration,
                [&] { other->setBackgroundColor(Color::black()); }, note("override"));
        },
        note("outer"));
    loop().advance(0.1);
    EXPECT_EQ(completions, std::vector<std::string>{"override done"});
    loop().advance(0.9);
    // The inner and outer blocks end at the same instant, and the inner one is reported first.
    EXPECT_EQ(completions, (std::vector<std::string>{"override done", "inner done", "outer done"}));
}

TEST_F(AnimationTest, ConstraintChangesLaidOutInsideABlockAreAnimated) {
    auto sheet = View::make();
    sheet->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->addSubview(sheet);
    using A = LayoutAttribute;
    // The constant of 40 puts the sheet's bottom 40 below the view's, at 140. With a height of 40
    // its top is at 100, just out of view.
    auto bottom = LayoutConstraint::constraintWithItem(sheet, A::Bottom, LayoutRelation::Equal,
                                                       view, A::Bottom, 1, 40);
    LayoutConstraint::activateConstraints({
        bottom,
        LayoutConstraint::constraintWithItem(sheet, A::Left, LayoutRelation::Equal, view, A::Left,
                                             1, 0),
        LayoutConstraint::constraintWithItem(sheet, A::Width, LayoutRelation::Equal, view, A::Width,
                                             1, 0),
        LayoutConstraint::constraintWithItem(sheet, A::Height, LayoutRelation::Equal, nullptr,
                                             A::NotAnAttribute, 0, 40),
    });
    // This first layout is done outside any block, so that the sheet has a settled frame to start
    // from.
    view->layoutIfNeeded();
    EXPECT_EQ(sheet->frame(), (Rect{0, 100, 100, 40}));

    // Changing the constant does not move the sheet yet. The frame changes in the layout pass, so
    // it is layoutIfNeeded that has to run inside the block.
    bottom->setConstant(0);
    View::animateWithDuration(
        0.3, [&] { view->layoutIfNeeded(); }, note("rise"));
    EXPECT_EQ(sheet->frame(), (Rect{0, 60, 100, 40}));
    auto move =
        std::dynamic_pointer_cast<BasicAnimation>(sheet->layer().animationForKey("position"));
    ASSERT_TRUE(move);
    // The position is the sheet's center, not its corner: 100 + 20 = 120 before the move and 60 +
    // 20 = 80 after it.
    EXPECT_EQ(std::get<Point>(*move->fromValue()), (Point{50, 120}));
    EXPECT_EQ(std::get<Point>(*move->toValue()), (Point{50, 80}));
    loop().advance(0.3);
    EXPECT_EQ(completions, std::vector<std::string>{"rise done"});
}

TEST_F(AnimationTest, TransitionsRecordAndComplete) {
    auto a = View::make(), b = View::make();
    view->addSubview(a);
    View::transitionWithView(
        view, 0.25, ViewAnimationOptionTransitionCrossDissolve,
        [&] { view->setBackgroundColor(Color::white()); }, note("dissolve"));
    auto t = std::dynamic_pointer_cast<Transition>(view->layer().animationForKey("transition"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type(), kTransitionFade);
    // The color set in the block belongs to the transition's content, so it gets no animation of
    // its own.
    EXPECT_EQ(view->layer().animationForKey("backgroundColor"),
              nullptr);  // content is not animated
    loop().advance(0.25);
    EXPECT_EQ(completions, std::vector<std::string>{"dissolve done"});

    View::transitionFromView(a, b, 0.5, ViewAnimationOptionTransitionFlipFromLeft, note("flip"));
    // The flip swaps the views in the hierarchy at once: b has taken a's place before any time has
    // passed.
    EXPECT_EQ(view->subviews(), std::vector<std::shared_ptr<View>>{b});
    loop().advance(0.5);
    EXPECT_EQ(completions.back(), "flip done");
}

// ---- Layer animations

TEST_F(AnimationTest, BasicLayerAnimationReportsStartAndStopAndHoldsWhenAsked) {
    auto tick = std::make_shared<ShapeLayer>();
    auto circle = std::make_shared<ShapeLayer>();
    auto delegate = std::make_shared<Recorder>();
    auto draw = BasicAnimation::animationWithKeyPath("strokeEnd");
    draw->setFromValue(0.0);
    draw->setToValue(1.0);
    draw->setDuration(0.6);
    draw->setDelegate(delegate);
    tick->addAnimation(draw, "markAnimation");
    // The changes from here on reach the circle only, because addAnimation stored a copy for the
    // tick. The tick is thus removed at its end, while the circle stays and holds its last value.
    draw->setRemovedOnCompletion(false);  // the running copy is not affected
    draw->setFillMode(FillMode::Forwards);
    // Names the second run, so the delegate's events read "2" for the circle and fall back to the
    // key for the tick.
    draw->setValue(2.0, "step");
    circle->addAnimation(draw, "circleAnimation");
    EXPECT_NE(circle->animationForKey("circleAnimation"), draw);  // a copy runs

    EXPECT_NEAR(num(presentationValue(*tick, "strokeEnd", t0 + 0.3)), 0.5, kTol);
    // The start calls also come through the loop, and arrive without the clock being moved.
    loop().runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start markAnimation", "start 2"}));
    loop().advance(0.599);
    EXPECT_EQ(delegate->events.size(), 2u);
    loop().advance(0.001);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start markAnimation", "start 2",
                                                          "stop markAnimation", "stop 2"}));
    EXPECT_TRUE(tick->animationKeys().empty());
    ASSERT_TRUE(circle->animationForKey("circleAnimation"));  // kept, filling forwards
    EXPECT_EQ(num(presentationValue(*circle, "strokeEnd", t0 + 5)), 1.0);
    // Removing an animation usually reports it as cut, but this one has already reported its stop,
    // so the count stays at four.
    circle->removeAnimationForKey("circleAnimation");
    loop().runUntilIdle();
    EXPECT_EQ(delegate->events.size(), 4u);  // already stopped: no second report
}

TEST_F(AnimationTest, ReplacedOrRemovedAnimationsReportNotFinished) {
    auto layer = std::make_shared<Layer>();
    std::vector<std::string> log;
    auto spin = BasicAnimation::animationWithKeyPath("transform.rotation.z");
    // No from value is given, so the turn starts from the layer's own angle of 0. A quarter of the
    // one-second cycle is then a quarter turn, π/2.
    spin->setToValue(2 * M_PI);
    spin->setDuration(1);
    spin->setRepeatCount(Animation::kRepeatForever);
    spin->setCompletion([&](bool f) { log.push_back(f ? "spin done" : "spin cut"); });
    layer->addAnimation(spin, "rotation");
    loop().advance(10000);
    EXPECT_TRUE(log.empty());
    // The sample lies far behind the loop's clock; the value is worked out from the time passed
    // in.
    EXPECT_NEAR(num(presentationValue(*layer, "transform.rotation.z", t0 + 0.25)), M_PI / 2, kTol);

    auto other = BasicAnimation::animationWithKeyPath("opacity");
    other->setCompletion([&](bool f) { log.push_back(f ? "fade done" : "fade cut"); });
    // Keys name slots, not properties: the fade takes the place of the spin although they animate
    // different key paths.
    layer->addAnimation(other, "rotation");  // same key: replaces
    loop().runUntilIdle();
    EXPECT_EQ(log, std::vector<std::string>{"spin cut"});
    loop().advance(Animation::kDefaultDuration);  // duration 0 means the default
    EXPECT_EQ(log, (std::vector<std::string>{"spin cut", "fade done"}));
}

TEST_F(AnimationTest, FiniteRepeatsEndAfterEveryCycle) {
    struct Case {
        float repeatCount;
        bool autoreverses;
        double end;
        double valueAtEnd;  // what a forward fill holds
    };
    // Three cycles of one second end at 3 with the value 1. Two reversing cycles last two seconds
    // each, ending at 4 back on 0. Two and a half cycles stop halfway through the third, so 0.5 is
    // held.
    for (auto c : std::vector<Case>{{3, false, 3, 1}, {2, true, 4, 0}, {2.5, false, 2.5, 0.5}}) {
        SCOPED_TRACE(c.repeatCount);
        SetUp();
        auto layer = std::make_shared<Layer>();
        bool done = false;
        auto a = BasicAnimation::animationWithKeyPath("opacity");
        a->setFromValue(0.0);
        a->setToValue(1.0);
        a->setDuration(1);
        a->setRepeatCount(c.repeatCount);
        a->setAutoreverses(c.autoreverses);
        a->setRemovedOnCompletion(false);
        a->setFillMode(FillMode::Forwards);
        // The flag takes the finished argument itself, so an animation that was cut would leave it
        // false and fail the check below.
        a->setCompletion([&](bool f) { done = f; });
        layer->addAnimation(a, "pulse");
        loop().advance(c.end - 0.01);
        EXPECT_FALSE(done);
        loop().advance(0.01);
        EXPECT_TRUE(done);
        // Sampled a full second after the end, when only the forward fill can still supply the
        // value.
        EXPECT_NEAR(num(presentationValue(*layer, "opacity", t0 + c.end + 1)), c.valueAtEnd, kTol);
    }
}

TEST_F(AnimationTest, GroupRunsChildrenOnItsTimeline) {
    auto arc = std::make_shared<ShapeLayer>();
    arc->strokeStart = arc->strokeEnd = 0;
    auto end = BasicAnimation::animationWithKeyPath("strokeEnd");
    end->setFromValue(0.0);
    end->setToValue(0.95);
    end->setDuration(2);
    end->setFillMode(FillMode::Forwards);
    auto start = BasicAnimation::animationWithKeyPath("strokeStart");
    start->setFromValue(0.0);
    start->setToValue(0.95);
    start->setDuration(1);
    // Inside a group the begin time counts from the start of the group's cycle, so this child
    // waits one second. The group's own begin time further down is on the clock, hence
    // mediaTime().
    start->setBeginTime(1);
    start->setFillMode(FillMode::Forwards);
    auto group = AnimationGroup::animation();
    group->setAnimations({start, end});
    group->setDuration(2);
    group->setRepeatCount(Animation::kRepeatForever);
    group->setBeginTime(mediaTime() + 0.75);
    arc->addAnimation(group, "progress");

    EXPECT_EQ(num(presentationValue(*arc, "strokeEnd", t0 + 0.5)), 0);  // not begun
    // The group starts at 0.75, so this is its time 1: half of the two-second stroke, 0.95 / 2 =
    // 0.475.
    EXPECT_NEAR(num(presentationValue(*arc, "strokeEnd", t0 + 0.75 + 1)), 0.475, kTol);
    // At group time 0.5 the start stroke is still waiting. At 1.5 it is halfway through its own
    // second and gives 0.475.
    EXPECT_EQ(num(presentationValue(*arc, "strokeStart", t0 + 0.75 + 0.5)), 0);
    EXPECT_NEAR(num(presentationValue(*arc, "strokeStart", t0 + 0.75 + 1.5)), 0.475, kTol);
    EXPECT_NEAR(num(presentationValue(*arc, "strokeStart", t0 + 0.75 + 2 + 1.5)), 0.475,
                kTol);  // next cycle
    loop().advance(100);
    EXPECT_TRUE(arc->animationForKey("progress"));
    EXPECT_FALSE(arc->animationForKey("progress")->hasStopped());
}

TEST_F(AnimationTest, KeyframesFollowKeyTimesModesAndPaths) {
    auto layer = std::make_shared<Layer>();
    auto pulse = KeyframeAnimation::animationWithKeyPath("opacity");
    pulse->setValues({1.0, 0.5, 1.0, 0.0});
    // Key times are fractions of the duration. With two seconds, 0.25 means 0.5 s, so the sample
    // at 0.25 s is halfway from 1.0 to 0.5 and gives 0.75.
    pulse->setKeyTimes({0, 0.25, 0.5, 1});
    pulse->setDuration(2);
    layer->addAnimation(pulse, "pulse");
    struct Sample {
        double at, value;
    };
    for (auto s : std::vector<Sample>{
             {0, 1}, {0.25, 0.75}, {0.5, 0.5}, {1.0, 1}, {1.5, 0.5}, {1.99, 0.01}}) {
        EXPECT_NEAR(num(presentationValue(*layer, "opacity", t0 + s.at)), s.value, kTol) << s.at;
    }

    auto steps = KeyframeAnimation::animationWithKeyPath("opacity");
    steps->setValues({0.0, 0.3, 0.6});
    // Discrete mode jumps between values without blending. Three values without key times get a
    // third each, so 0.2 is in the first third and 0.6 in the second.
    steps->setCalculationMode(kAnimationDiscrete);
    steps->setDuration(3);
    EXPECT_EQ(num(steps->valueAtProgress(0.2)), 0.0);
    EXPECT_EQ(num(steps->valueAtProgress(0.6)), 0.3);

    BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({30, 0});
    path.lineTo({30, 10});  // a quarter of the length
    auto follow = KeyframeAnimation::animationWithKeyPath("position");
    // Progress follows the length of the path, 30 + 10 = 40, not its number of segments. Half of
    // it is 20 along the first line, and 0.875 is 35, which is 5 up the second.
    follow->setPath(path);
    auto at = [&](double p) { return std::get<Point>(*follow->valueAtProgress(p)); };
    for (auto [p, x, y] : std::vector<std::tuple<double, double, double>>{
             {0.5, 20, 0}, {0.875, 30, 5}, {1, 30, 10}}) {
        EXPECT_NEAR(at(p).x, x, 1e-9) << p;
        EXPECT_NEAR(at(p).y, y, 1e-9) << p;
    }
}

TEST_F(AnimationTest, TimingFunctionsAndTransforms) {
    auto ease = MediaTimingFunction::functionWithName(kMediaTimingFunctionEaseInEaseOut);
    EXPECT_NEAR(ease.solve(0.5), 0.5, 1e-6);
    EXPECT_LT(ease.solve(0.2), 0.2);
    EXPECT_LT(MediaTimingFunction::functionWithName(kMediaTimingFunctionEaseIn).solve(0.5), 0.5);
    EXPECT_GT(MediaTimingFunction::functionWithName(kMediaTimingFunctionEaseOut).solve(0.5), 0.5);
    // A default function is linear and must return its input exactly, so no tolerance is given.
    EXPECT_EQ(MediaTimingFunction().solve(0.3), 0.3);

    auto z = Transform3D::rotation(M_PI / 2, 0, 0, 1);
    EXPECT_TRUE(z.isAffine());
    // A quarter turn takes the x axis onto the y axis. The small tolerance is needed because the
    // cosine of a rounded π/2 is not exactly zero.
    Point p = z.affine().apply({1, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    auto lid = Transform3D::identity();
    // This is the perspective term. A transform that carries it cannot be written as a flat affine
    // one, so isAffine must turn false.
    lid.m34 = 0.002;
    lid = lid.rotated(M_PI / 2, 1, 0, 0);
    EXPECT_FALSE(lid.isAffine());
    // The two kinds of transform are mixed on purpose: the flat one is raised to 3D and m11 goes
    // halfway from 1 to 3. A number and a point have no common form, so the last call gives no
    // value.
    auto mid = interpolateValues(Transform3D::identity(), AffineTransform::scale(3, 3), 0.5);
    ASSERT_TRUE(mid);
    EXPECT_EQ(std::get<Transform3D>(*mid).m11, 2);
    EXPECT_FALSE(interpolateValues(1.0, Point{1, 1}, 0.5));
}

}  // namespace
