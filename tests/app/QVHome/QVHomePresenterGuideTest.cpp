// The home presenter's guide overlay: one step's rings, sizes and positions per screen
// class, the text fade-in that ends with the screen's block, and the falling coins.

#include <gtest/gtest.h>

#include <algorithm>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVRadarView/QVRadarView.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "platform/ui/Screen.h"
#include "tests/support/QVLoopbackWait.h"
#include "tests/support/QVTestEnvironment.h"

namespace {

using namespace platform::ui;

// The interface file's value of every constraint a step may leave alone.
constexpr double kDesigned = 1000;

// The presenter gets plain views and thirteen constraints in place of the loaded overlay. Tests
// call it with a step and then read back the constants, rings and animations it left.
class QVHomePresenterGuideTest : public ::testing::Test {
  protected:
    qvtest::QVTestEnvironment env_;
    std::shared_ptr<QVHomePresenter> presenter_ = std::make_shared<QVHomePresenter>();
    std::shared_ptr<View> bg_ = View::make<View>(Rect{0, 0, 375, 667});
    std::shared_ptr<Label> label_ = View::make<Label>(Rect{0, 0, 200, 60});
    std::shared_ptr<Button> bubble_ = View::make<Button>(Rect{0, 0, 300, 90});
    std::shared_ptr<QVRadarView> registerRing_ = View::make<QVRadarView>(Rect{0, 0, 44, 44});
    std::shared_ptr<QVRadarView> buyRing_ = View::make<QVRadarView>(Rect{0, 0, 44, 44});
    std::shared_ptr<QVRadarView> goldRing_ = View::make<QVRadarView>(Rect{0, 0, 44, 44});
    std::shared_ptr<Button> registerButton_ = View::make<Button>(Rect{0, 0, 44, 44});
    std::shared_ptr<Button> buyButton_ = View::make<Button>(Rect{0, 0, 44, 44});
    std::shared_ptr<View> coins_ = View::make<View>(Rect{0, 0, 100, 60});
    std::shared_ptr<ImageView> bubbleImage_ = View::make<ImageView>(Rect{0, 0, 300, 90});
    std::shared_ptr<ImageView> figureImage_ = View::make<ImageView>(Rect{0, 0, 120, 100});
    // The three coins have different centres, (12, 12), (50, 12) and (88, 22), so a coin that
    // falls from another one's place is noticed.
    std::vector<std::shared_ptr<ImageView>> coinViews_ = {
        View::make<ImageView>(Rect{0, 0, 24, 24}), View::make<ImageView>(Rect{38, 0, 24, 24}),
        View::make<ImageView>(Rect{76, 10, 24, 24})};
    // bubble w, h, x, y; figure w, h, left, y; text left, top, right; buy ring; gold ring
    std::vector<LayoutConstraintPtr> constraints_;

    void TearDown() override { Screen::mainScreen().reset(); }

    void SetUp() override {
        // All thirteen are width constraints on the background, since only their constants are
        // read. None is expected to place anything.
        for (int i = 0; i < 13; ++i)
            constraints_.push_back(fixedConstraint(bg_, LayoutAttribute::Width, kDesigned));
        auto& p = *presenter_;
        p.setTransformBgView(bg_);
        p.setTransformTipLabel(label_);
        p.setTransformBubbleButton(bubble_);
        p.setRegisterTipView(registerRing_);
        p.setRegisterTipButton(registerButton_);
        p.setBuyTipView(buyRing_);
        p.setBuyTipButton(buyButton_);
        p.setExperienceGoldTipView(goldRing_);
        p.setExperienceGoldAnimationView(coins_);
        p.setTransformBubbleImageView(bubbleImage_);
        p.setTransFormFigureImageView(figureImage_);
        p.setTransformMoneyLeftImageView(coinViews_[0]);
        p.setTransformMoneyMiddleImageView(coinViews_[1]);
        p.setTransformMoneyRightImageView(coinViews_[2]);
        // The index given here is the column in the step table and in constants(). A changed order
        // has to be changed in all three places, and in the scaled indices 0, 1, 4 and 5.
        p.setTransformBubbleImageViewWidthConstraint(constraints_[0]);
        p.setTransformBubbleImageViewHeightConstraint(constraints_[1]);
        p.setTransformBubbleImageViewCenterXConstraint(constraints_[2]);
        p.setTransformBubbleImageViewCenterYConstraint(constraints_[3]);
        p.setTransformFigureImageViewWidthConstraint(constraints_[4]);
        p.setTransformFigureImageViewHeightConstraint(constraints_[5]);
        p.setTransformFigureImageViewLeftConstraint(constraints_[6]);
        p.setTransformFigureImageViewCenterYConstraint(constraints_[7]);
        p.setTransformTipLabelLeftConstraint(constraints_[8]);
        p.setTransformTipLabelTopConstraint(constraints_[9]);
        p.setTransformTipLabelRightConstraint(constraints_[10]);
        p.setTransformBuyTipViewRightConstraint(constraints_[11]);
        p.setTransformExperienceGoldTipViewCenterXConstraint(constraints_[12]);
    }

    // The texts start with step 2, because step 1 has its own fixed text. Step 3 therefore uses
    // index 1, which holds the paragraph with 3 in it.
    static std::shared_ptr<QVNewUserTransformInfoItem> step(std::int64_t showType) {
        auto item = std::make_shared<QVNewUserTransformInfoItem>();
        item->showType = showType;
        for (int i = 2; i <= 8; ++i)
            item->statusDescriptionArray.push_back("<p>第" + std::to_string(i) + "步</p>");
        return item;
    }
    std::vector<double> constants() const {
        std::vector<double> out;
        for (const auto& c : constraints_) out.push_back(c->constant());
        return out;
    }
    // Being visible is not enough: the ring must also have an animation layer, and that layer must
    // be attached to a parent layer.
    static bool pulsing(const std::shared_ptr<QVRadarView>& ring) {
        return !ring->isHidden() && ring->animationLayer() && ring->animationLayer()->superlayer();
    }
};

TEST_F(QVHomePresenterGuideTest, StepsPlaceTheOverlayPerScreenClass) {
    const double D = kDesigned;
    struct Case {
        int sizeClass;
        std::int64_t showType;
        std::vector<double> expected;  // as constraints_, before scaling the sizes
    };
    // An entry D says that the step must not touch that constraint. Widths and heights of bubble
    // and figure are given in every row, as each step sets them.
    const Case cases[] = {
        // Step 1 on 375 x 667 keeps the interface file's positions; the sizes still scale.
        {3, 1, {340, 91, D, D, 131, 101, D, D, D, D, D, D, D}},
        {4, 1, {340, 91, -2, 174, 131, 101, -3, 0, 120, 33, -22, D, D}},
        // Step 2 on a 320-point-wide screen leaves the ring where the file put it.
        {2, 2, {323, 75, 8, -150, 149, 112, 20, 0, 85, 17, -30, D, D}},
        {5, 2, {323, 75, 15, -235, 149, 112, 25, 0, 100, 18, -20, D, -26}},
        {3, 3, {347, 91, -2, 40, 125, 96, -223, -1, 30, 30, -90, D, D}},
        // The buy ring's steps on 320 x 480 put the bubble 43 points higher than the row of
        // classes 1 and 2, so the ring lands on the withdraw button above the tab bar.
        {1, 4, {325, 93, 5, 90, 132, 100, -1, 8, 105, 19, -30, 59, D}},
        {2, 4, {325, 93, 5, 133, 132, 100, -1, 8, 105, 19, -30, 59, D}},
        {1, 3, {347, 91, -1, 44, 125, 96, -192, 0, 30, 27, -90, D, D}},
        {4, 5, {340, 106, -3, 167, 132, 100, -3, 4, 130, 17, -30, 82, D}},
        {3, 6, {335, 106, -5, 46, 131, 100, -194, -6, 35, 26, -110, D, D}},
        {5, 7, {335, 93, 5, 169, 132, 100, -2, 11, 115, 20, -30, 71, D}},
        {4, 8, {340, 95, 0, 16, 120, 103, -20, 0, 132, 16, -20, D, D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.sizeClass) + " step " +
                     std::to_string(c.showType));
        Screen::mainScreen().setSizeClass(c.sizeClass);
        // Put back before each case; otherwise a constraint the step leaves alone would still hold
        // the previous row's value instead of 1000.
        for (const auto& constraint : constraints_) constraint->setConstant(D);
        presenter_->showNewUserTransformStatusView(step(c.showType), nullptr);
        auto expected = c.expected;
        // Read after the size class is set, because the scale follows the width of the screen.
        const double w = QVDeviceInfo::uiScaleForWidth();
        // Only the four sizes grow with the screen; the positions in the table are final values
        // for their class.
        for (int i : {0, 1, 4, 5}) expected[i] *= w;
        EXPECT_EQ(constants(), expected);
        // The text wraps within what its edges leave of the bubble's width.
        EXPECT_EQ(label_->preferredMaxLayoutWidth(),
                  std::max(0.0, expected[0] - expected[8] + expected[10]));
    }
}

// Step 1's fixed text is longer than one line of the bubble: it wraps, so all of it shows.
TEST_F(QVHomePresenterGuideTest, FirstStepTextWrapsInsideTheBubble) {
    Screen::mainScreen().setSizeClass(3);
    label_->setNumberOfLines(0);  // as the screen makes it
    // On class 3 step 1 leaves the text's edges as they are, so they need real values here in
    // place of 1000. The text then has 340 - 115 - 30 = 195 points, the limit checked below.
    constraints_[0]->setConstant(340);
    constraints_[8]->setConstant(115);
    constraints_[10]->setConstant(-30);
    presenter_->showNewUserTransformStatusView(step(1), nullptr);
    const auto size = label_->intrinsicContentSize();
    EXPECT_LE(size.width, 195);
    // More than one and a half lines means at least two, without tying the test to an exact count.
    EXPECT_GT(size.height, label_->font().lineHeight() * 1.5);
}

TEST_F(QVHomePresenterGuideTest, OnlyTheNewStepsRingShows) {
    // The steps are shown one after another on the same presenter, so each has to clear away what
    // the one before it left.
    presenter_->showNewUserTransformStatusView(step(1), nullptr);
    EXPECT_TRUE(pulsing(registerRing_));
    EXPECT_TRUE(registerButton_->isEnabled());
    // Step 1's text is there as soon as the call returns; the other steps' texts come from HTML
    // and arrive later.
    EXPECT_EQ(label_->text(), "hi 欢迎来到橙木舟，注册有惊喜！如有账号，请直接登录。");

    // A ring and its button go together: the old button must stop taking taps as soon as its ring
    // is hidden.
    presenter_->showNewUserTransformStatusView(step(4), nullptr);
    EXPECT_TRUE(registerRing_->isHidden());
    EXPECT_FALSE(registerButton_->isEnabled());
    EXPECT_TRUE(pulsing(buyRing_));
    EXPECT_TRUE(buyButton_->isEnabled());
    EXPECT_TRUE(goldRing_->isHidden());

    presenter_->showNewUserTransformStatusView(step(2), nullptr);
    EXPECT_TRUE(buyRing_->isHidden());
    EXPECT_FALSE(buyButton_->isEnabled());
    EXPECT_TRUE(pulsing(goldRing_));
    // Step 2 brings only the ring; the view with the coins stays hidden at this point.
    EXPECT_TRUE(coins_->isHidden());

    // Step 6 points with none of these three rings, so the one from step 2 must go and no other
    // may appear.
    presenter_->showNewUserTransformStatusView(step(6), nullptr);
    EXPECT_TRUE(goldRing_->isHidden());
    EXPECT_TRUE(buyRing_->isHidden());
    EXPECT_TRUE(registerRing_->isHidden());
}

TEST_F(QVHomePresenterGuideTest, TextFadesInThenTheScreenHearsAndTapsCount) {
    int finished = 0;
    presenter_->showNewUserTransformStatusView(step(3), [&] { ++finished; });
    EXPECT_FALSE(bg_->isHidden());
    // The overlay is up at once but takes no taps until its text has faded in, so a quick tap
    // cannot skip a step.
    EXPECT_FALSE(bg_->isUserInteractionEnabled());
    EXPECT_FALSE(bubble_->isEnabled());
    EXPECT_EQ(label_->alpha(), 1);  // the model value; the fade runs on the clock
    // The fade lasts half a second: at 0.49 nothing has happened yet, and the next 0.01 completes
    // it, runs the block and lets taps through together.
    platform::RunLoop::main().advance(0.49);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(bubble_->isEnabled());
    platform::RunLoop::main().advance(0.01);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(bubble_->isEnabled());
    EXPECT_TRUE(bg_->isUserInteractionEnabled());
    // The step's description arrives from the HTML on a later turn.
    EXPECT_TRUE(qvRunLoopUntil([&] { return label_->text() == "第3步"; })) << label_->text();

    // A show type outside 1 to 8: the reset overlay, and the block never runs.
    presenter_->showNewUserTransformStatusView(step(9), [&] { ++finished; });
    // Four times the length of the fade, so a block that was only delayed would have run by now.
    // The count stays at 1, which also shows that step 3's block is not run again.
    platform::RunLoop::main().advance(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(label_->alpha(), 0);
    EXPECT_FALSE(bubble_->isEnabled());
    EXPECT_FALSE(bg_->isUserInteractionEnabled());
    EXPECT_FALSE(bg_->isHidden());
}

TEST_F(QVHomePresenterGuideTest, CoinsFallUntilStoppedWithTheBubbleOff) {
    presenter_->showNewUserTransformStatusView(step(2), nullptr);
    // Lets the step's fade finish and switch the bubble on; without that, finding it off after the
    // coins start would prove nothing.
    platform::RunLoop::main().advance(1);
    ASSERT_TRUE(bubble_->isEnabled());
    presenter_->startTransformMoneyAnimation();
    EXPECT_FALSE(bubble_->isEnabled());
    EXPECT_FALSE(bg_->isUserInteractionEnabled());
    // The clock moves only when the run loop is advanced, so this is still the moment at which the
    // animations were made.
    const double now = platform::ui::mediaTime();
    // Delays for the left, middle and right coin: the left one starts at once, the right one after
    // 0.3 and the middle one last, after 0.5.
    const double begins[] = {0, 0.5, 0.3};
    for (std::size_t i = 0; i < coinViews_.size(); ++i) {
        SCOPED_TRACE(i);
        const auto keys = coinViews_[i]->layer().animationKeys();
        // Exactly one animation per coin, fetched by whatever key it has, so the test does not
        // depend on the key's name.
        ASSERT_EQ(keys.size(), 1u);
        auto group = std::dynamic_pointer_cast<AnimationGroup>(
            coinViews_[i]->layer().animationForKey(keys.front()));
        ASSERT_TRUE(group);
        EXPECT_EQ(group->duration(), 0.5);
        EXPECT_FALSE(group->isRemovedOnCompletion());
        EXPECT_EQ(group->fillMode(), FillMode::Forwards);
        // The left coin's begin time is a plain 0 and not the current time; the other two hold an
        // absolute time, the current one plus the delay.
        EXPECT_NEAR(group->beginTime(), begins[i] == 0 ? 0 : now + begins[i], 1e-9);
        ASSERT_EQ(group->animations().size(), 2u);
        auto position = std::dynamic_pointer_cast<BasicAnimation>(group->animations()[0]);
        ASSERT_TRUE(position);
        const Point c = coinViews_[i]->center();
        // The fall is 40 points straight down from the coin's own centre: the left coin goes from
        // (12, 12) to (12, 52).
        EXPECT_EQ(std::get<Point>(*position->fromValue()), c);
        EXPECT_EQ(std::get<Point>(*position->toValue()), (Point{c.x, c.y + 40}));
    }
    // Still falling long after, the bubble still off.
    platform::RunLoop::main().advance(10);
    EXPECT_EQ(coinViews_[1]->layer().animationKeys().size(), 1u);
    EXPECT_FALSE(bubble_->isEnabled());

    // Stopping clears all three coins and gives back both the bubble and the background, the two
    // things that starting had switched off.
    presenter_->endTransformMoneyAnimation();
    for (const auto& coin : coinViews_) EXPECT_TRUE(coin->layer().animationKeys().empty());
    EXPECT_TRUE(bubble_->isEnabled());
    EXPECT_TRUE(bg_->isUserInteractionEnabled());
}

}  // namespace
