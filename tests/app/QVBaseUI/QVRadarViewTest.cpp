/*
 * Checks three separate pieces of the interface: the radar pulse, the rule for pans that may run
 * together, and the place of the image picker's watermark. A pulse is a container layer with two
 * circles whose animations are half a period apart. Starting again replaces the container, and
 * becoming active starts the pulse anew. The radar tests run on a manual clock, while the
 * watermark test changes the shared screen and has to reset it at the end.
 */
#include <gtest/gtest.h>

#include "QVBaseUI/QVCategory/UIImagePickerController+QVImagePickerController.h"
#include "QVBaseUI/QVCategory/UIScrollView+QVAllowPanGestureEventPass.h"
#include "QVBaseUI/QVRadarView/QVRadarView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

class QVRadarViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what an earlier test left on the main loop, then switches to manual time before
        // the view exists, so the view's timing starts on the controlled clock.
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        view_ = View::make<QVRadarView>(Rect(0, 0, 40, 40));
    }
    void TearDown() override {
        // The view goes first, so that it is destroyed before the loop it used is reset.
        view_.reset();
        platform::RunLoop::main().reset();
    }
    std::shared_ptr<QVRadarView> view_;
};

TEST_F(QVRadarViewTest, FilledPulseOfTwoTrailingDiscs) {
    double start = mediaTime();
    view_->handleRararViewStartAnimation(true);
    auto container = view_->animationLayer();
    ASSERT_TRUE(container);
    ASSERT_EQ(container->sublayers().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto circle = container->sublayers()[i];
        EXPECT_EQ(circle->frame(), Rect(0, 0, 40, 40));
        EXPECT_EQ(circle->cornerRadius(), 20);
        // A border of 20 points equals the radius of the 40-point circle, so it fills the circle
        // and makes a disc.
        EXPECT_EQ(circle->borderWidth(), 20);
        EXPECT_EQ(circle->borderColor(), Color::white(1.0, 0.7));
        auto pulse = std::dynamic_pointer_cast<AnimationGroup>(circle->animationForKey("pulsing"));
        ASSERT_TRUE(pulse);
        EXPECT_EQ(pulse->duration(), 1.5);
        EXPECT_TRUE(pulse->repeatsForever());
        // The second disc starts half a period later: 0.75 of the 1.5 seconds.
        EXPECT_NEAR(pulse->beginTime(), start + i * 0.75, 1e-9);
    }
    // Half-way through its first period the first disc is at 0.6 of its size.
    platform::RunLoop::main().advance(0.75);
    auto scale = presentationValue(*container->sublayers()[0], "transform.scale");
    ASSERT_TRUE(scale);
    EXPECT_NEAR(std::get<double>(*scale), 0.6, 1e-6);
    auto opacity = presentationValue(*container->sublayers()[0], "opacity");
    EXPECT_NEAR(std::get<double>(*opacity), 1.0, 1e-6);
}

TEST_F(QVRadarViewTest, RingStyleAndOneLayerAfterRestarts) {
    view_->handleRararViewStartAnimation(false);
    auto first = view_->animationLayer();
    // The thin border leaves the middle open, which makes a ring of the same circle that the
    // filled style turns into a disc.
    EXPECT_EQ(first->sublayers()[0]->borderWidth(), 1.5);
    EXPECT_EQ(first->sublayers()[0]->borderColor(), Color::fromARGB(0xFFC8A556));
    view_->handleRararViewStartAnimation(true);
    // A restart takes the old container off the view before the new one counts.
    EXPECT_FALSE(first->superlayer());
    std::size_t containers = 0;
    // Adds 1 for each layer with exactly two sublayers, the mark of a pulse container. Two matches
    // would mean that restarts pile up.
    for (const auto& sub : view_->layer().sublayers()) containers += sub->sublayers().size() == 2;
    EXPECT_EQ(containers, 1u);

    view_->handleRararViewStopAnimation();
    // Stopping detaches the container but the view still returns it, so test `superlayer` and not
    // the pointer to learn whether a pulse is on display.
    EXPECT_FALSE(view_->animationLayer()->superlayer());
}

TEST_F(QVRadarViewTest, BecomingActiveRestartsEvenAStoppedPulse) {
    view_->handleRararViewStartAnimation(false);
    view_->handleRararViewStopAnimation();
    // The pulse was stopped and last ran as a ring, yet the notification starts it again, and in
    // the filled style.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ApplicationDidBecomeActiveNotification);
    ASSERT_TRUE(view_->animationLayer());
    EXPECT_TRUE(view_->animationLayer()->superlayer());
    EXPECT_EQ(view_->animationLayer()->sublayers()[0]->borderWidth(), 20);  // filled style

    std::weak_ptr<QVRadarView> weak = view_;
    view_.reset();
    // Expiry shows that the observer registered by the view does not keep it alive.
    EXPECT_TRUE(weak.expired());
    // Posted once more with the view gone: the notification must find no receiver to call.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ApplicationDidBecomeActiveNotification);
}

TEST(QVScrollViewPanTest, OnlyAPanWithAScreenEdgePanRunsTogether) {
    PanGestureRecognizer pan;
    PanGestureRecognizer otherPan;
    ScreenEdgePanGestureRecognizer edge;
    LongPressGestureRecognizer press;  // no pan
    auto delegate = UIScrollViewQVAllowPanGestureEventPass::sharedDelegate();
    EXPECT_TRUE(
        delegate->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(pan, edge));
    // A screen edge pan is itself a pan, so it also qualifies as the first recognizer.
    EXPECT_TRUE(
        delegate->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(edge, edge));
    EXPECT_FALSE(delegate->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        pan, otherPan));
    EXPECT_FALSE(delegate->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        press, edge));
    // The rule is not symmetrical: the edge pan has to be the second argument, so the reverse of
    // the first pair is refused.
    EXPECT_FALSE(
        delegate->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(edge, pan));
}

TEST(QVImagePickerWatermarkTest, WatermarkTopFollowsTheScreenClass) {
    struct Case {
        int sizeClass;
        double top;
    };
    for (const Case& c : {Case{1, 30}, Case{2, 30}, Case{3, 70}, Case{5, 70}}) {
        Screen::mainScreen().setSizeClass(c.sizeClass);
        auto pickerView = View::make<View>(Rect(0, 0, 320, 568));
        // Passes no image: the watermark view is still made and placed.
        auto mark = UIImagePickerControllerQVImagePickerController::
            addWatermarkImagePickerControllerwaterMarkImage(pickerView, nullptr);
        ASSERT_TRUE(mark);
        // The mark fills the space between its top and the lowest 80 points: 568 - 30 - 80 = 458
        // high on class 1, and 418 on class 3.
        EXPECT_EQ(mark->frame(), Rect(0, c.top, 320, 568 - c.top - 80)) << c.sizeClass;
        // The last subview is drawn on top, so the mark covers what the picker already shows.
        EXPECT_EQ(pickerView->subviews().back(), mark);
    }
    // The screen is shared by the whole process, so the size class set in the loop would otherwise
    // reach later tests.
    Screen::mainScreen().reset();
}

}  // namespace
