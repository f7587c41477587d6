// The progress views on the manual clock: the ring's marker and stroke, its end at a full
// ring, and the list bar's clamping, bubble placement and percentage count.

#include <gtest/gtest.h>

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVDreamPlan/View/QVDreamPlanProgressViews.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using platform::ui::View;

class QVDreamDetailProgressTest : public ::testing::Test {
  protected:
    qvtest::QVTestEnvironment env_;
    static void advance(double seconds) { platform::RunLoop::main().advance(seconds); }
};

TEST_F(QVDreamDetailProgressTest, RingMovesTheMarkerClockwiseAtFiveSecondsATurn) {
    auto ring = View::make<QVDreamPlanProgressView>();
    ring->setSquareWidth(178);
    ring->setProgressWidth(3);
    ring->setIsShowDotImage(true);
    ring->setProgress(0.5);
    auto move =
        ring->lightImageView()->layer().animationForKey(QVDreamPlanProgressView::kMoveMarkerKey);
    ASSERT_TRUE(move);
    EXPECT_DOUBLE_EQ(move->duration(), 2.5);
    EXPECT_DOUBLE_EQ(ring->progressLayer()->strokeEnd, 0.5);
    EXPECT_DOUBLE_EQ(ring->progressLayer()->lineWidth, 3);
    advance(2.6);
    // Half a turn from the top: the bottom of the ring.
    EXPECT_NEAR(ring->lightImageView()->center().x, 89, 0.01);
    EXPECT_NEAR(ring->lightImageView()->center().y, 178, 0.01);
    EXPECT_DOUBLE_EQ(ring->progress(), 0.5);

    // A small step still takes 0.3 s.
    ring->setProgress(0.52);
    auto small =
        ring->lightImageView()->layer().animationForKey(QVDreamPlanProgressView::kMoveMarkerKey);
    ASSERT_TRUE(small);
    EXPECT_DOUBLE_EQ(small->duration(), 0.3);
}

TEST_F(QVDreamDetailProgressTest, RingAtAFullTurnHidesTheMarkerAndStopsPulsing) {
    auto ring = View::make<QVDreamPlanProgressView>();
    ring->setSquareWidth(100);
    ring->setIsShowDotImage(true);
    ring->setIsDotScaling(true);
    ASSERT_TRUE(ring->timer()->isOpen());
    // The pulse breathes the marker between 0.9 and 1.0 once a second.
    advance(1.0);
    advance(0.6);
    EXPECT_DOUBLE_EQ(ring->lightImageView()->transform().a, 0.9);
    ring->setProgress(1);
    advance(5.1);
    EXPECT_TRUE(ring->lightImageView()->isHidden());
    EXPECT_FALSE(ring->isDotScaling());
    EXPECT_FALSE(ring->timer()->isOpen());
}

TEST_F(QVDreamDetailProgressTest, ClosingDropsTheMarkersAnimations) {
    auto ring = View::make<QVDreamPlanProgressView>();
    ring->setSquareWidth(100);
    ring->setProgress(0.8);
    ASSERT_FALSE(ring->lightImageView()->layer().animationKeys().empty());
    ring->setIsCloseAnimation(true);
    EXPECT_TRUE(ring->lightImageView()->layer().animationKeys().empty());
    EXPECT_FALSE(ring->keyframeAnimation());
}

TEST_F(QVDreamDetailProgressTest, ListBarClampsAndCountsUpToTheEnd) {
    auto bar = View::make<QVDreamPlanListProgressView>();
    bar->setProgressHeight(5);
    bar->resetProgressValue();
    EXPECT_EQ(bar->tipsLabel()->text(), "0%");
    // At 0 the bubble's left edge sits on the track's start.
    EXPECT_DOUBLE_EQ(bar->tipsView()->frame().origin.x, 0);

    bar->setProgressValue(-0.2, 1.4, true);
    EXPECT_TRUE(bar->isCounting());
    EXPECT_DOUBLE_EQ(bar->progressView()->frame().size.width, bar->totalWidth());
    // A full bar counts 2.5 points a tick.
    advance(QVDreamPlanListProgressView::kCountInterval);
    EXPECT_EQ(bar->tipsLabel()->text(), "0%");
    advance(QVDreamPlanListProgressView::kCountInterval);
    EXPECT_EQ(bar->tipsLabel()->text(), "2%");  // 2.5 shown without decimals
    advance(2.1);
    EXPECT_FALSE(bar->isCounting());
    EXPECT_EQ(bar->tipsLabel()->text(), "100%");
    // Near the right end the bubble's right edge sits on the track's end.
    EXPECT_DOUBLE_EQ(bar->tipsView()->frame().origin.x + bar->tipsViewWidth(), bar->totalWidth());
}

TEST_F(QVDreamDetailProgressTest, ListBarStopsMidCountOnTheEndValue) {
    auto bar = View::make<QVDreamPlanListProgressView>();
    bar->setProgressValue(0.5, 0.5, true);
    advance(1);
    EXPECT_EQ(bar->tipsLabel()->text(), "50%");
    bar->setProgressValue(0.1, 0.9, true);
    advance(0.3);
    ASSERT_TRUE(bar->isCounting());
    bar->resetTimer();  // the card left the screen
    EXPECT_FALSE(bar->isCounting());
    EXPECT_EQ(bar->tipsLabel()->text(), "90%");
}

}  // namespace
