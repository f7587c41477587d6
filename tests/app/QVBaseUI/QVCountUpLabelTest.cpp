/*
 * Checks the count-up animation of an amount label tick by tick. A manual clock on the main run
 * loop replaces real time: start() begins a count, advance() fires its timer, and the label's text
 * is compared after chosen ticks. A count has ended once currentTimer() returns nothing. Amounts
 * move in hundredths at 30 ticks a second, which is where the expected tick numbers come from. The
 * run loop and the device locale are shared by the process, so the fixture sets them up before
 * each test and puts them back after it.
 */
#include <gtest/gtest.h>

#include "QVBaseUI/QVCategory/UILabel+QVAnimation.h"
#include "platform/foundation/DateTime.h"
#include "platform/foundation/RunLoop.h"

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Label;

namespace {

// Must equal the interval of the count's timer, so that one advance() is one step.
constexpr double kTick = 1.0 / 30;

class QVCountUpLabelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RunLoop::main().reset();
        platform::RunLoop::main().useManualClock();
        platform::setDeviceLocale("zh_CN");
        label_ = platform::ui::View::make<Label>();
        formatter_ = std::make_shared<platform::NumberFormatter>();
        formatter_->setPattern("###,##0.00;");
    }
    void TearDown() override {
        // Runs after every test, also the one that has already reset label_, so stopTimer() has to
        // accept a null label.
        UILabelQVAnimation::stopTimer(label_);
        platform::RunLoop::main().reset();
        platform::setDeviceLocale("");
    }
    void start(const std::string& from, const std::string& to, double duration,
               std::optional<QVLabelAttributes> attributes = std::nullopt) {
        UILabelQVAnimation::qv_homeNumberLabelAnimatedBeginAmount(label_, from, to, duration,
                                                                  formatter_, attributes);
    }
    // Ticks until the count stops (or the guard runs out); returns the ticks run.
    int runToEnd(int guard = 1000) {
        int ticks = 0;
        // The tick that ends the count is included in the result. A count that never ends returns
        // the guard value.
        while (UILabelQVAnimation::currentTimer(label_) && ticks < guard) {
            platform::RunLoop::main().advance(kTick);
            ++ticks;
        }
        return ticks;
    }
    static QVLabelAttributes homeStyling() {
        // Three entries: the font of the number, the font of the unit after it, and the colour.
        return {Font::fontWithName("Aileron-Thin", 30), Font::systemFont(15),
                Color::fromARGB(0xFF976A01)};
    }

    std::shared_ptr<Label> label_;
    std::shared_ptr<platform::NumberFormatter> formatter_;
};

TEST_F(QVCountUpLabelTest, CountsUpAndEndsOnTheExactAmount) {
    // 1,234,567 hundredths over 2 * 30 = 60 ticks is 20,576.1 a tick, used as 20,576. Sixty of
    // those make 1,234,560.
    start("0.00元", "12,345.67元", 2, homeStyling());
    ASSERT_TRUE(UILabelQVAnimation::currentTimer(label_));
    platform::RunLoop::main().advance(kTick);
    EXPECT_EQ(label_->text(), "205.76元");  // 20576 hundredths: the fraction is dropped
    // After 60 ticks it is 7 hundredths short; the 61st passes the end.
    for (int i = 1; i < 60; ++i) platform::RunLoop::main().advance(kTick);
    EXPECT_EQ(label_->text(), "12,345.60元");
    EXPECT_TRUE(UILabelQVAnimation::currentTimer(label_));
    platform::RunLoop::main().advance(kTick);
    EXPECT_EQ(label_->text(), "12,345.67元");
    EXPECT_FALSE(UILabelQVAnimation::currentTimer(label_));
}

TEST_F(QVCountUpLabelTest, WholeIncrementsTakeThirtyTicksPerSecond) {
    start("0.00元", "30.00元", 1);  // 100 hundredths a tick
    // The 30th step lands exactly on 3,000 hundredths, and reaching the end is enough to stop; no
    // extra tick follows.
    EXPECT_EQ(runToEnd(), 30);
    EXPECT_EQ(label_->text(), "30.00元");

    // 1.01 yuan over 2 s: 1.68 a tick, used as 1, so 101 ticks.
    start("0.00元", "1.01元", 2);
    // Clearing the label must not disturb the count, which keeps its progress apart from the text
    // shown.
    label_->setText("");
    EXPECT_EQ(runToEnd(), 101);
    EXPECT_EQ(label_->text(), "1.01元");
}

TEST_F(QVCountUpLabelTest, CloseAmountsShowTheEndTextStyledAtOnce) {
    // 50 hundredths over 60 ticks is 0.83 a tick, which as a whole step would be 0 and never
    // arrive. The end text appears without a timer.
    start("0.00元", "0.50元", 2, homeStyling());
    EXPECT_FALSE(UILabelQVAnimation::currentTimer(label_));
    EXPECT_EQ(label_->text(), "0.50元");
    auto text = label_->attributedText();
    EXPECT_EQ(text.attributesAt(0).font, Font::fontWithName("Aileron-Thin", 30));
    EXPECT_EQ(text.attributesAt(4).font, Font::systemFont(15));  // "元"
    EXPECT_EQ(text.attributesAt(0).foregroundColor, Color::fromARGB(0xFF976A01));
}

TEST_F(QVCountUpLabelTest, ShortDurationsCountAsAThirdOfASecond) {
    for (double duration : {0.0, 0.1, -0.2}) {
        // Nine steps of 66 reach 594 and the tenth passes 600. Zero and negative durations get the
        // same treatment.
        start("0.00元", "6.00元", duration);  // 600 hundredths in steps of 66
        EXPECT_EQ(runToEnd(), 10) << duration;
        EXPECT_EQ(label_->text(), "6.00元");
    }
}

TEST_F(QVCountUpLabelTest, CountsDownInSmallStepsToTheExactEnd) {
    start("500.00元", "100.00元", 2);
    platform::RunLoop::main().advance(kTick);
    // 40,000 hundredths over 60 ticks is 666.67 a tick, and here the fraction stays: 50,000 -
    // 666.67 shows as 493.33, where a step cut to 666 would show 493.34.
    EXPECT_EQ(label_->text(), "493.33元");  // a count down steps in single precision
    // The guard is raised because the test fixes where the count ends, not how many ticks it
    // takes.
    runToEnd(100000);
    EXPECT_EQ(label_->text(), "100.00元");
    EXPECT_FALSE(UILabelQVAnimation::currentTimer(label_));
}

TEST_F(QVCountUpLabelTest, TwoStylingEntriesLeaveTheTextUnstyled) {
    // Styling takes effect with the three entries of homeStyling(); with the colour left out, the
    // label keeps plain text.
    start("0.00元", "100.00元", 1, QVLabelAttributes{Font::systemFont(30), Font::systemFont(15)});
    runToEnd();
    EXPECT_EQ(label_->text(), "100.00元");
    EXPECT_FALSE(label_->hasAttributedText());
}

TEST_F(QVCountUpLabelTest, ANewCountCancelsTheRunningOne) {
    start("0.00元", "3,000.00元", 1);
    platform::RunLoop::main().advance(kTick * 5);
    start("10.00元", "40.00元", 1);
    platform::RunLoop::main().advance(kTick);
    // The new count moves 1.00 a tick from 10.00. The old one had reached 500.00, so if it were
    // still running it would write 600.00 here.
    EXPECT_EQ(label_->text(), "11.00元");
    EXPECT_EQ(runToEnd(), 29);
    EXPECT_EQ(label_->text(), "40.00元");
}

TEST_F(QVCountUpLabelTest, StopTimerStopsAndIsHarmlessWithoutACount) {
    UILabelQVAnimation::stopTimer(label_);  // never counted
    start("0.00元", "3,000.00元", 1);
    platform::RunLoop::main().advance(kTick * 2);
    std::string shown = label_->text();
    UILabelQVAnimation::stopTimer(label_);
    // A full second is 30 ticks, enough to finish the count if it were still running. The label
    // has to keep the amount it had when stopped, not jump to the end.
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(label_->text(), shown);
    EXPECT_FALSE(UILabelQVAnimation::currentTimer(label_));
}

TEST_F(QVCountUpLabelTest, ALabelWhoseScreenHasGoneFinishesUnseenAndIsReleased) {
    std::weak_ptr<Label> weak = label_;
    start("0.00元", "30.00元", 1);
    auto kept = label_;
    label_.reset();
    kept.reset();
    EXPECT_FALSE(weak.expired());  // the running count holds it
    // Two seconds outlast the one second count, so it ends and lets go of the last reference to
    // the label.
    platform::RunLoop::main().advance(2);
    EXPECT_TRUE(weak.expired());
}

TEST_F(QVCountUpLabelTest, AmountTextsReadAsNumbers) {
    EXPECT_DOUBLE_EQ(UILabelQVAnimation::qv_formatNumberWithAmount("12,345.67元"), 12345.67);
    // Text without a number reads as 0 and raises no error.
    EXPECT_DOUBLE_EQ(UILabelQVAnimation::qv_formatNumberWithAmount("元"), 0);
    EXPECT_DOUBLE_EQ(UILabelQVAnimation::qv_formatNumberWithAmount("abc"), 0);
    // Without a formatter the amount still gets grouping and two decimals before it takes the
    // place of %@.
    EXPECT_EQ(UILabelQVAnimation::finalString(1234.5, "%@元", nullptr), "1,234.50元");
}

}  // namespace
