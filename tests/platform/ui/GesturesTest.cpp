/*
 * Plays synthetic touches into a small view tree and checks which states the gesture recognizers
 * report and which touch calls the views underneath still get. Each test hangs its recognizers on
 * the panel or the leaf inside it through the fixture, whose callback appends the reported states
 * to one list, while the views log their touches separately. Neither list empties itself, so a
 * second gesture in the same test needs a clear first or a count that includes the first. The run
 * loop is on a manual clock, so the tests set the timing of taps and presses exactly.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TouchDispatch.h"

using namespace platform::ui;

namespace {

// A view that logs the touches it gets.
class TouchLog : public View {
  public:
    using View::View;
    std::vector<std::string> log;
    void touchesBegan(const std::vector<Touch>&) override { log.push_back("began"); }
    void touchesMoved(const std::vector<Touch>&) override { log.push_back("moved"); }
    void touchesEnded(const std::vector<Touch>&) override { log.push_back("ended"); }
    void touchesCancelled(const std::vector<Touch>&) override { log.push_back("cancelled"); }
};

struct GestureFixture : ::testing::Test {
    std::shared_ptr<View> root = View::make<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<TouchLog> panel = View::make<TouchLog>(Rect{0, 100, 320, 200});
    // The usual touch point {50, 130} falls inside this leaf, at (40, 20) in its own coordinates
    // and (50, 30) in the panel's.
    std::shared_ptr<TouchLog> leaf =
        View::make<TouchLog>(Rect{10, 10, 100, 50});  // window (10,110)-(110,160)
    // Shared by the recognizers a test attaches, so an entry doesn't tell which one reported it;
    // tests with two recognizers also ask each for its state().
    std::vector<GestureState> states;

    void SetUp() override {
        platform::RunLoop::main().useManualClock();
        root->addSubview(panel);
        panel->addSubview(leaf);
    }
    // The main run loop is shared by the whole process, so the manual clock must not leak into the
    // next test.
    void TearDown() override { platform::RunLoop::main().reset(); }
    // The callback keeps a raw pointer to the fixture, so a recognizer made here must not report
    // after the fixture is gone.
    template <class G>
    std::shared_ptr<G> attach(const std::shared_ptr<View>& v) {
        auto g = std::make_shared<G>([this](GestureRecognizer& r) { states.push_back(r.state()); });
        v->addGestureRecognizer(g);
        return g;
    }
};

TEST_F(GestureFixture, TapOnAncestorRecognizesAndCancelsTheViewsTouches) {
    auto tap = attach<TapGestureRecognizer>(panel);
    EXPECT_EQ(tapAt(*root, {50, 130}), leaf);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Ended}));
    // The touch reached the leaf first; recognition on its ancestor then replaced the "ended" it
    // would have had with "cancelled".
    EXPECT_EQ(leaf->log, (std::vector<std::string>{"began", "cancelled"}));
    // Window y 130 less the panel's top at 100.
    EXPECT_EQ(tap->locationInView(panel.get()).y, 30);

    tap->setCancelsTouchesInView(false);
    leaf->log.clear();
    tapAt(*root, {50, 130});
    EXPECT_EQ(states.size(), 2u);  // recognizes again after the reset
    EXPECT_EQ(leaf->log, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureFixture, MovedTapFailsAndTheViewGetsItsTouches) {
    attach<TapGestureRecognizer>(panel);
    touchDown(*root, {50, 130});
    touchMove({80, 130});
    touchUp({80, 130});
    // A failed recognizer is silent: moving 30 points rules the tap out, yet the callback never
    // hears of it.
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(leaf->log, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(GestureFixture, DoubleTapNeedsTwoQuickTaps) {
    auto dbl = attach<TapGestureRecognizer>(leaf);
    dbl->setNumberOfTapsRequired(2);
    tapAt(*root, {50, 130});
    platform::RunLoop::main().advance(0.5);  // too slow: fails
    tapAt(*root, {50, 130});
    EXPECT_TRUE(states.empty());
    // The late second tap was not wasted: it counts as the first of a new pair, which the tap 0.1
    // s later completes although it lands a little to the side.
    platform::RunLoop::main().advance(0.1);
    tapAt(*root, {52, 131});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Ended}));
}

TEST_F(GestureFixture, LongPressBeginsOnTheClockAndCancelsTheView) {
    auto lp = attach<LongPressGestureRecognizer>(leaf);
    touchDown(*root, {50, 130});
    platform::RunLoop::main().advance(0.49);
    EXPECT_TRUE(states.empty());
    // 0.49 + 0.02 = 0.51 s, so the two checks pin the default press time between those values
    // without relying on the exact instant.
    platform::RunLoop::main().advance(0.02);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began}));
    EXPECT_EQ(leaf->log, (std::vector<std::string>{"began", "cancelled"}));  // at once, not at lift
    touchMove({60, 130});
    touchUp({60, 130});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed,
                                                 GestureState::Ended}));
    // The move and the lift after recognition went to the recognizer alone.
    EXPECT_EQ(leaf->log.size(), 2u);

    // A short press is a plain touch.
    states.clear();
    leaf->log.clear();
    pressAt(*root, {50, 130}, 0.2);
    // Runs the clock well past the press time, so a timer left over from the lifted touch would
    // show up here.
    platform::RunLoop::main().advance(1);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(leaf->log, (std::vector<std::string>{"began", "ended"}));

    lp->setMinimumPressDuration(1.0);
    // Holding for exactly the minimum is enough, and without a move no Changed comes between the
    // two states.
    pressAt(*root, {50, 130}, 1.0);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));
}

TEST_F(GestureFixture, PanReportsTranslationAndVelocity) {
    auto pan = attach<PanGestureRecognizer>(panel);
    Point lastTranslation;
    pan->addTarget([&](GestureRecognizer& g) {
        lastTranslation = static_cast<PanGestureRecognizer&>(g).translationInView(panel.get());
    });
    dragFrom(*root, {20, 150}, {120, 150}, 10, 0.5);
    // Only a lower bound, as the number of Changed reports depends on how far the finger travels
    // before the pan begins.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), GestureState::Began);
    EXPECT_EQ(states.back(), GestureState::Ended);
    // The full 100 points from touch-down, including the stretch covered before the pan was
    // recognized.
    EXPECT_DOUBLE_EQ(lastTranslation.x, 100);
    EXPECT_NEAR(pan->velocityInView(panel.get()).x, 200, 0.01);  // 10 points per 0.05 s
    EXPECT_EQ(leaf->log.back(), "cancelled");
}

TEST_F(GestureFixture, EdgePanStartsOnlyAtItsEdge) {
    auto edge = attach<ScreenEdgePanGestureRecognizer>(panel);
    edge->setEdges(RectEdgeLeft);
    dragFrom(*root, {150, 200}, {300, 200});
    EXPECT_TRUE(states.empty());
    // Starts 5 points from the left edge; the panel is as wide as the root, so its edge is the
    // root's too.
    dragFrom(*root, {5, 200}, {200, 200});
    EXPECT_EQ(states.front(), GestureState::Began);
    EXPECT_EQ(states.back(), GestureState::Ended);
}

TEST_F(GestureFixture, SwipeNeedsDistanceInItsDirection) {
    auto swipe = attach<SwipeGestureRecognizer>(panel);
    swipe->setDirection(SwipeGestureRecognizerDirectionLeft);
    dragFrom(*root, {100, 200}, {200, 200});  // wrong way
    EXPECT_TRUE(states.empty());
    // 100 points left and 10 down: a slight slant still counts, and a swipe reports a single Ended
    // with no Began.
    dragFrom(*root, {200, 200}, {100, 210});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Ended}));
}

struct Refuse : GestureRecognizerDelegate {
    bool begin = false, simultaneous = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        GestureRecognizer&, GestureRecognizer&) override {
        return simultaneous;
    }
};

TEST_F(GestureFixture, DelegateDecidesBeginAndSimultaneity) {
    auto tap = attach<TapGestureRecognizer>(leaf);
    auto outer = attach<TapGestureRecognizer>(panel);
    auto d = std::make_shared<Refuse>();
    tap->setDelegate(d);
    tapAt(*root, {50, 130});
    // Refusing to begin makes the inner tap fail, which leaves the outer one free to recognize the
    // same touch.
    EXPECT_EQ(tap->state(), GestureState::Failed);
    EXPECT_EQ(outer->state(), GestureState::Ended);

    d->begin = true;
    states.clear();
    tapAt(*root, {50, 130});
    EXPECT_EQ(states.size(), 1u);  // the inner one wins, the outer is made to fail
    EXPECT_EQ(tap->state(), GestureState::Ended);

    d->simultaneous = true;
    states.clear();
    // begin is still true here, and the inner tap's delegate alone is enough to let both report;
    // the outer has none.
    tapAt(*root, {50, 130});
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(GestureFixture, ButtonInsideATappableViewStillGetsItsTap) {
    auto tap = attach<TapGestureRecognizer>(panel);
    auto button = Button::buttonWithType(ButtonType::Custom);
    // In the window this is (200,110)-(280,150), so the tap at {240, 130} hits its centre.
    button->setFrame(Rect{200, 10, 80, 40});
    panel->addSubview(button);
    int taps = 0;
    button->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    tapAt(*root, {240, 130});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(states.empty());
    tapAt(*root, {50, 130});  // elsewhere the recognizer still works
    EXPECT_EQ(states.size(), 1u);
}

}  // namespace
