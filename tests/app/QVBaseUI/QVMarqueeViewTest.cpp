/*
 * Checks the scrolling text view by moving time with `advance` and comparing label frames, layer
 * animations and the order of `labelArray`. A text that reaches the threshold gets two copies side
 * by side, and both slide left in one pass. At the end of the pass they trade places in
 * `labelArray` and the next pass begins. The text has to be set before a start is requested,
 * because it decides the start rectangles and the pass duration. Ending must work both during the
 * delay and during a pass.
 */
#include <gtest/gtest.h>

#include "QVBaseUI/QVMarqueeView/QVMarqueeView.h"
#include "QVWidgetTestFixture.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TextMeasure.h"

using namespace platform::ui;

namespace {

// Appends whole strings, so a multi-byte UTF-8 character is not split. A count of zero or less
// gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class MarqueeTest : public QVWidgetTest {
  protected:
    std::shared_ptr<QVMarqueeView> marquee = View::make<QVMarqueeView>(Rect{0, 0, 300, 20});

    // A text of the system font of 12 points at least `width` points wide.
    static std::string textAtLeast(double width) {
        // Grows by one character per step and measures again, so the result overshoots `width` by
        // no more than its last character.
        std::string t;
        while (measureText(t, Font::systemFont(12)).size.width < width) t += "通";
        return t;
    }
    // Reads the model frame, which holds the end position as soon as a pass starts. Positions on
    // the way come from `presentationValue`.
    double xOf(const std::shared_ptr<Label>& l) { return l->frame().x(); }
};

TEST_F(MarqueeTest, OnlyTextsReachingScreenWidthLess61Scroll) {
    // 375-point screen: the threshold is 314 points.
    const std::string shortText = repeat("通", 20);
    // Stops the test if 20 characters ever measure 314 points or more, since the single-label
    // expectations below would then have no basis.
    ASSERT_LT(measureText(shortText, Font::systemFont(12)).size.width, 314);
    marquee->setText(shortText);
    EXPECT_EQ(marquee->labelArray().size(), 1u);
    EXPECT_EQ(marquee->rightLabel()->text(), "");

    marquee->setText(textAtLeast(314));
    ASSERT_EQ(marquee->labelArray().size(), 2u);
    const double w = marquee->textSize().width;
    EXPECT_EQ(marquee->firstStartRect(), Rect(0, 0, w, 20));
    // The second copy starts 140 points after the first one ends: for w = 320 its x is 460.
    EXPECT_EQ(marquee->secondStartRect(), Rect(w + 140, 0, w, 20));
    EXPECT_EQ(marquee->rightLabel()->frame(), marquee->secondStartRect());

    // The same text stands still on a wider screen (threshold 353).
    Screen::mainScreen().setSizeClass(4);
    marquee->setText(textAtLeast(314));
    // The expected count is worked out from w, because the last character added may carry the text
    // past 353 points.
    EXPECT_EQ(marquee->labelArray().size(), w < 353 ? 1u : 2u);
}

TEST_F(MarqueeTest, PassesMoveBothCopiesAtFortyPointsPerSecondAndSwap) {
    marquee->setText(textAtLeast(400));
    const double w = marquee->textSize().width;
    // The duration depends on the text width alone: 400 points give 10 seconds. The distance
    // travelled also includes the 140-point gap.
    EXPECT_DOUBLE_EQ(marquee->timeInterval(), w / 40);
    auto left = marquee->leftLabel(), right = marquee->rightLabel();

    marquee->startMarqueeAnimationAfterDelay(1);
    EXPECT_TRUE(marquee->running());
    // The steps of 0.99 and 0.01 bracket the one-second delay, so a pass that starts early or late
    // fails.
    advance(0.99);
    EXPECT_FALSE(hasRunningAnimations(left->layer()));
    advance(0.01);
    ASSERT_TRUE(hasRunningAnimations(left->layer()));
    const double start = mediaTime();
    const double T = marquee->timeInterval();
    // Linear: half-way through, both copies have moved half the distance.
    auto mid = presentationValue(*right, "position", start + T / 2);
    ASSERT_TRUE(mid);
    // The position is the layer's centre, so w / 2 is taken off to get the left edge. The right
    // copy runs from w + 140 to 0; with w = 400 it is at 270 half-way.
    EXPECT_NEAR(std::get<Point>(*mid).x - w / 2, (w + 140) / 2, 1e-3);
    EXPECT_DOUBLE_EQ(xOf(left), -(w + 140));
    EXPECT_DOUBLE_EQ(xOf(right), 0);

    advance(T);
    // The copies changed places and the next pass runs.
    EXPECT_EQ(marquee->labelArray()[0], right);
    EXPECT_TRUE(hasRunningAnimations(right->layer()));
    EXPECT_DOUBLE_EQ(xOf(right), -(w + 140));
    EXPECT_DOUBLE_EQ(xOf(left), 0);
    advance(T);
    EXPECT_EQ(marquee->labelArray()[0], left);
}

TEST_F(MarqueeTest, EndingDuringTheDelayMeansNoPassEver) {
    marquee->setText(textAtLeast(400));
    marquee->startMarqueeAnimationAfterDelay(1);
    advance(0.5);
    marquee->endAnimations();
    EXPECT_FALSE(marquee->running());
    // Runs far past the one-second delay, so a start that was still pending after the end would
    // show up here.
    advance(30);
    EXPECT_FALSE(hasRunningAnimations(marquee->leftLabel()->layer()));
    EXPECT_EQ(marquee->leftLabel()->frame(), marquee->firstStartRect());
}

TEST_F(MarqueeTest, EndingDuringAPassPutsLabelsBackSwappedAndStops) {
    marquee->setText(textAtLeast(400));
    auto left = marquee->leftLabel(), right = marquee->rightLabel();
    marquee->startMarqueeAnimationAfterDelay(0);
    // Lets the zero-delay start fire first. The next second then falls inside the pass, which
    // lasts at least 10 seconds for 400 points.
    advance(0);
    advance(1);
    ASSERT_TRUE(hasRunningAnimations(left->layer()));
    marquee->endAnimations();
    runPending();
    // An ended pass counts as completed: the left label takes the second start place and the right
    // one the first.
    EXPECT_EQ(left->frame(), marquee->secondStartRect());
    EXPECT_EQ(right->frame(), marquee->firstStartRect());
    EXPECT_EQ(marquee->labelArray()[0], right);
    advance(60);
    EXPECT_FALSE(hasRunningAnimations(left->layer()));
    EXPECT_FALSE(hasRunningAnimations(right->layer()));
}

TEST_F(MarqueeTest, RepeatedStartRequestsKeepOneLoop) {
    marquee->setText(textAtLeast(400));
    auto left = marquee->leftLabel();
    marquee->startMarqueeAnimationAfterDelay(1);
    marquee->startMarqueeAnimationAfterDelay(1);
    advance(1);
    const double T = marquee->timeInterval();
    const auto keys = left->layer().animationKeys();
    ASSERT_FALSE(keys.empty());
    marquee->startMarqueeAnimationAfterDelay(0.5);
    advance(0.5);
    // Still the one pass under way, ending on time.
    EXPECT_EQ(left->layer().animationKeys(), keys);
    // Together with the 0.5 above this makes exactly one T, so a pass restarted by the third
    // request would not have swapped the labels yet.
    advance(T - 0.5);
    EXPECT_EQ(marquee->labelArray()[0], marquee->rightLabel());
}

TEST_F(MarqueeTest, ShortTextNeverScrolls) {
    marquee->setText("短");
    marquee->startMarqueeAnimationAfterDelay(1);
    advance(5);
    EXPECT_FALSE(hasRunningAnimations(marquee->leftLabel()->layer()));
    // `running` reports that a start was requested, not that something moves.
    EXPECT_TRUE(marquee->running());
}

TEST_F(MarqueeTest, LabelsKeepTheFontAndColourTheyWereMadeWith) {
    marquee->setText("一");
    EXPECT_EQ(marquee->leftLabel()->font(), Font::systemFont(12));
    EXPECT_EQ(marquee->leftLabel()->textColor(), Color::red_());
    marquee->setFont(Font::systemFont(20));
    marquee->setTextColor(Color::black());
    marquee->setText("二");
    EXPECT_EQ(marquee->leftLabel()->font(), Font::systemFont(12));
    EXPECT_EQ(marquee->leftLabel()->textColor(), Color::red_());

    auto bare = View::make<QVMarqueeView>(Rect{0, 0, 300, 20});
    // Without a font the view stores the text but makes no labels.
    bare->setFont(std::nullopt);
    bare->setText("hidden");
    EXPECT_EQ(bare->text(), "hidden");
    EXPECT_TRUE(bare->labelArray().empty());
    EXPECT_TRUE(bare->subviews().empty());
}

}  // namespace
