// The new-user guide overlay of the home presenter: one step's pictures, text and
// positions, the text fade-in, and the falling coins of step 2.

#include <algorithm>
#include <cstdio>
#include <limits>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVRadarView/QVRadarView.h"
#include "QVHome/Controller/QVHomeTradeViewController.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "platform/media/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {

// The text's size and line spacing by screen-size class.
struct TransformTextStyle {
    double fontSize;
    double lineSpacing;
};

// Classes 1 and 2 get the smallest text and 4 the largest; the others, 5, 3 and 0 among them,
// share 13 with spacing 8, though transformPositionRow still gives 5 a position row of its own.
TransformTextStyle transformTextStyle(QVDeviceScreenSizeType sizeType) {
    switch (sizeType) {
        case 1:
        case 2:
            return {10, 6};
        case 4:
            return {15, 10};
        default:
            return {13, 8};
    }
}

// These are sizes before scaling: configureTransformStep multiplies all four by uiScaleForWidth,
// while the constants in TransformPositions are applied unscaled.
struct TransformBaseSize {
    double bubbleWidth, bubbleHeight, figureWidth, figureHeight;
};

// Bubble and figure base sizes per show type (1 to 8), scaled by the width.
constexpr TransformBaseSize kTransformBaseSizes[] = {
    {340, 91, 131, 101},  {323, 75, 149, 112},  {347, 91, 125, 96},  {325, 93, 132, 100},
    {340, 106, 132, 100}, {335, 106, 131, 100}, {335, 93, 132, 100}, {340, 95, 120, 103},
};

// One step's positions on one size class; a missing ring value leaves the ring alone.
struct TransformPositions {
    // The fields are constants for layout constraints, not screen coordinates. textLeft and
    // textRight work as a pair: textRight is negative, so adding it to the bubble's width takes
    // the right margin off, as the wrap width in configureTransformStep does.
    double bubbleX, bubbleY, figureLeft, figureY, textLeft, textTop, textRight;
    std::optional<double> ring;
};

// Rows: size classes {1,2}, 4, 5, {3,0}; absent for a row the step leaves unset.
using TransformPositionRows = std::array<std::optional<TransformPositions>, 4>;

// showType must be 1 to 8, since it indexes the table directly after subtracting one. The table is
// built once, on the first call, and lives until the program ends, so callers may keep a reference
// into it.
const TransformPositionRows& transformPositionRows(std::int64_t showType) {
    static const TransformPositionRows rows[] = {
        {TransformPositions{-2, 163, -1, 0, 94, 27, -40, {}},
         TransformPositions{-2, 174, -3, 0, 120, 33, -22, {}},
         TransformPositions{-2, 119, -3, 0, 115, 30, -30, {}}, std::nullopt},
        {TransformPositions{8, -150, 20, 0, 85, 17, -30, {}},
         TransformPositions{15, -210, 25, 0, 108, 18, -10, -29},
         TransformPositions{15, -235, 25, 0, 100, 18, -20, -26},
         TransformPositions{15, -190, 23, 0, 100, 18, -20, -26}},
        {TransformPositions{-1, 44, -192, 0, 30, 27, -90, {}},
         TransformPositions{-2, 35, -247, 0, 30, 32, -90, {}},
         TransformPositions{-2, -10, -223, -1, 30, 30, -90, {}},
         TransformPositions{-2, 40, -223, -1, 30, 30, -90, {}}},
        {TransformPositions{5, 133, -1, 8, 105, 19, -30, 59},
         TransformPositions{8, 174, -3, 8, 130, 22, -30, 82},
         TransformPositions{8, 168, -2, 11, 115, 22, -30, 71},
         TransformPositions{8, 161, -2, 11, 115, 22, -30, 71}},
        {TransformPositions{-3, 128, -3, 4, 106, 17, -30, 59},
         TransformPositions{-3, 167, -3, 4, 130, 17, -30, 82},
         TransformPositions{-3, 162, -3, 3, 120, 17, -30, 71},
         TransformPositions{-3, 155, -3, 3, 120, 17, -30, 71}},
        {TransformPositions{-5, 50, -165, -4, 35, 24, -100, {}},
         TransformPositions{-5, 42, -215, -6, 40, 27, -110, {}},
         TransformPositions{-5, -3, -195, -7, 35, 26, -110, {}},
         TransformPositions{-5, 46, -194, -6, 35, 26, -110, {}}},
        {TransformPositions{5, 133, -3, 10, 105, 19, -30, 59},
         TransformPositions{5, 174, -3, 11, 128, 22, -20, 82},
         TransformPositions{5, 169, -2, 11, 115, 20, -30, 71},
         TransformPositions{5, 162, -2, 11, 115, 20, -30, 71}},
        {TransformPositions{0, 31, -14, 0, 105, 16, -40, {}},
         TransformPositions{0, 16, -20, 0, 132, 16, -20, {}},
         TransformPositions{0, -36, -15, 0, 116, 16, -30, {}},
         TransformPositions{0, 20, -15, 0, 116, 16, -30, {}}},
    };
    return rows[showType - 1];
}

// The index returned here has to match the row order of TransformPositionRows. A class without a
// case of its own falls into the last row, so a new size class shares the positions of 3 and 0
// until it gets a row.
std::size_t transformPositionRow(QVDeviceScreenSizeType sizeType) {
    switch (sizeType) {
        case 1:
        case 2:
            return 0;
        case 4:
            return 1;
        case 5:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

// Works in two stages. First everything a previous step may have left visible or tappable is put
// back: the rings, their buttons, the text. Then the step's pictures and text are set, and the
// matching confingUI method shows one ring at most, places the parts and starts the fade-in.
// Touches stay off until handleTransformTipLabelAnimationCompletionEvent turns them on again.
void QVHomePresenter::showNewUserTransformStatusView(
    const std::shared_ptr<QVNewUserTransformInfoItem>& item, std::function<void()> completion) {
    if (auto v = buyTipView()) v->setHidden(true);
    // A tap area goes with its ring: left over a hidden ring it would be a bare, unseen button.
    if (auto b = buyTipButton()) {
        b->setEnabled(false);
        b->setHidden(true);
    }
    if (auto bg = transformBgView()) bg->setHidden(false);
    // Stored before any animation starts, because the block is read back only when the text
    // fade-in ends.
    setCompletionBlock(std::move(completion));
    if (auto v = registerTipView()) v->setHidden(true);
    // The fade-in animates alpha to 1, so it has to start from 0 here; otherwise the second step's
    // text would appear at once.
    if (auto l = transformTipLabel()) l->setAlpha(0);
    if (auto b = registerTipButton()) {
        b->setEnabled(false);
        b->setHidden(true);
    }
    if (auto b = transformBubbleButton()) b->setEnabled(false);
    if (auto v = experienceGoldTipView()) v->setHidden(true);
    if (auto v = experienceGoldAnimationView()) v->setHidden(true);
    // Blocks touches on the whole overlay while the step is being laid out and its text fades in,
    // so a tap can't move the guide on halfway.
    if (auto bg = transformBgView()) bg->setUserInteractionEnabled(false);
    if (!item) return;

    const std::int64_t showType = item->showType;
    // The prefix has 21 characters and a 64-bit number takes at most 20 more, so either name fits
    // with its terminator. Step 3, for instance, loads home_transform_bubble3 and
    // home_transform_figure3.
    char name[64];
    std::snprintf(name, sizeof name, "home_transform_bubble%lld", static_cast<long long>(showType));
    if (auto v = transformBubbleImageView()) v->setImage(platform::media::Image::named(name));
    std::snprintf(name, sizeof name, "home_transform_figure%lld", static_cast<long long>(showType));
    if (auto v = transFormFigureImageView()) v->setImage(platform::media::Image::named(name));

    const auto style = transformTextStyle(QVDeviceInfo::deviceScreenSizeType());
    const auto font = Font::systemFont(style.fontSize);
    if (auto label = transformTipLabel()) {
        // Step 1 has a fixed text. The later steps take theirs from statusDescriptionArray, which
        // starts at step 2: step 2 reads entry 0 and step 8 reads entry 6. When the array is too
        // short for the step, the label's text is left as it was.
        if (showType == 1) {
            label->setFont(font);
            label->setAttributedText(QVMutableString::getAttributedStringWithTitle(
                "hi 欢迎来到橙木舟，注册有惊喜！如有账号，请直接登录。", style.lineSpacing));
        } else if (showType >= 2 &&
                   static_cast<std::size_t>(showType - 2) < item->statusDescriptionArray.size()) {
            // The cast to long loses nothing, since the spacings in transformTextStyle are the
            // whole numbers 6, 8 and 10.
            QVBaseUICommon::fillGCDLable(label, item->statusDescriptionArray[showType - 2],
                                         TextAlignment::Left, font,
                                         static_cast<long>(style.lineSpacing));
        }
    }
    // Text and pictures are in place by now. The step methods only deal with the ring, the layout
    // and the fade-in.
    switch (showType) {
        case 1:
            return confingUIForShowTypeOne();
        case 2:
            return confingUIForShowTypeTwo(item);
        case 3:
            return confingUIForShowTypeThree(item);
        case 4:
            return confingUIForShowTypeFour(item);
        case 5:
            return confingUIForShowTypeFive(item);
        case 6:
            return confingUIForShowTypeSix(item);
        case 7:
            return confingUIForShowTypeSeven(item);
        case 8:
            return confingUIForShowTypeEight(item);
        default:
            return;
    }
}

namespace {

// The ring a step shows. Register and Buy come with a tap button that is enabled along with the
// ring; ExperienceGold has a ring only.
enum class TransformRing { None, Register, ExperienceGold, Buy };

constexpr double kTransformBuyRingRiseOn4S = 43;

// This mapping decides which ring is shown, which ring is moved onto its control and which is kept
// above the tab bar, so a change here affects all three. Steps 3, 6 and 8 show no ring.
TransformRing transformRingOf(std::int64_t showType) {
    switch (showType) {
        case 1:
            return TransformRing::Register;
        case 2:
            return TransformRing::ExperienceGold;
        case 4:
        case 5:
        case 7:
            return TransformRing::Buy;
        default:
            return TransformRing::None;
    }
}

// A constraint that does not exist is skipped, so a partly built overlay still gets the constants
// it can take.
void setTransformConstant(const LayoutConstraintPtr& constraint, double value) {
    if (constraint) constraint->setConstant(value);
}

// A ring a finger is asked to tap must lie wholly above the tab bar. The rows place the
// rings for the overlay of a 568-point screen; on a shorter one the register ring, hung
// under the bubble, would land under the bar: the bubble and its ring rise by what is
// missing.
void keepTapRingAboveTabBar(QVHomePresenter& presenter, std::int64_t showType) {
    // Only the two rings with a tap button are looked up. For the other kinds ring stays null and
    // the function returns without moving anything.
    const auto kind = transformRingOf(showType);
    std::shared_ptr<View> ring;
    if (kind == TransformRing::Register) ring = presenter.registerTipView();
    if (kind == TransformRing::Buy) ring = presenter.buyTipView();
    auto bg = presenter.transformBgView();
    auto centreY = presenter.transformBubbleImageViewCenterYConstraint();
    if (!ring || !bg || !centreY) return;
    // The constants were changed just before, so layout has to run first; without it the ring's
    // old position would be measured.
    bg->layoutIfNeeded();
    const double bottom = ring->convertRectToView(ring->bounds(), nullptr).maxY();
    // How far the ring's lower edge reaches past the top of the tab bar. With the edge at 530 and
    // the bar starting at 519 the excess is 11, and the bubble's centre constant drops by 11. Zero
    // or less means the ring already clears the bar.
    const double excess =
        bottom - QVHomeViewController::tabBarTop(QVDeviceInfo::deviceScreenSizeType() ==
                                                 KQVDeviceScreenSizeX);
    if (excess <= 0) return;
    // The ring has no vertical constant of its own here: moving the bubble's centre carries the
    // ring along, and the text and figure keep their places relative to it.
    centreY->setConstant(centreY->constant() - excess);
    bg->layoutIfNeeded();
}

// The first visible view under `root` with the identifier.
std::shared_ptr<View> guideTargetWithIdentifier(const std::shared_ptr<View>& root,
                                                const std::string& id) {
    // A hidden view ends the search for its whole subtree, so a match inside a hidden container is
    // not returned. The search goes depth first, in subview order.
    if (!root || root->isHidden()) return nullptr;
    if (root->accessibilityIdentifier() == id) return root;
    for (const auto& child : root->subviews())
        if (auto found = guideTargetWithIdentifier(child, id)) return found;
    return nullptr;
}

// A tap ring circles the control it stands for wherever that lies on this phone: the rows'
// constants place the rings for one screen height, and on others the buy ring landed on
// 提现 and the register ring on the yield figure. The buy ring goes onto the panel's 买入,
// the register ring onto the feed's 立即领取 when it is in sight (else it stays as placed).
void centreTapRingOnItsControl(QVHomePresenter& presenter, std::int64_t showType) {
    const auto kind = transformRingOf(showType);
    auto bg = presenter.transformBgView();
    auto centreY = presenter.transformBubbleImageViewCenterYConstraint();
    // Without a window the overlay and the control have no common space in which their positions
    // could be compared.
    if (!bg || !centreY || !bg->window()) return;
    std::shared_ptr<View> ring, target;
    LayoutConstraintPtr right;
    if (kind == TransformRing::Buy) {
        ring = presenter.buyTipView();
        right = presenter.transformBuyTipViewRightConstraint();
        if (auto trade = presenter.homeTradeViewController()) target = trade->buyButton;
        // The buy ring is moved in both directions and needs its right constraint for the
        // horizontal part. The register ring leaves right null and is only moved vertically.
        if (!right) return;
    } else if (kind == TransformRing::Register) {
        ring = presenter.registerTipView();
        // The search starts at the window because the button belongs to the feed and not to the
        // overlay.
        target = guideTargetWithIdentifier(bg->window(), "homeSignInButton");
    }
    // Every early return in this function leaves the ring where the position table put it. The
    // control must share the overlay's window, or converting its rectangle into the overlay would
    // mean nothing.
    if (!ring || !target || target->isHidden() || target->window() != bg->window()) return;
    bg->layoutIfNeeded();
    // Both rectangles are taken in the overlay's coordinates, so the difference of their centres
    // is exactly the distance the ring has to move.
    const Rect aim = target->convertRectToView(target->bounds(), bg.get());
    if (aim.maxY() <= 0 || aim.minY() >= bg->bounds().height()) return;  // out of sight
    const Rect now = ring->convertRectToView(ring->bounds(), bg.get());
    // The constant counts inwards from the right, so a move to the right makes it smaller. With
    // the ring's centre at 250 and the control's at 290, a constant of 59 becomes 19.
    if (right) right->setConstant(right->constant() - (aim.midX() - now.midX()));
    // Vertically the bubble moves and takes the ring with it, so the difference is added: a
    // control centred at 400 and a ring at 380 push the bubble down by 20.
    centreY->setConstant(centreY->constant() + (aim.midY() - now.midY()));
    bg->layoutIfNeeded();
}

// Ring, sizes, positions and the text fade-in of one step (1 to 8).
void configureTransformStep(QVHomePresenter& presenter, std::int64_t showType) {
    switch (transformRingOf(showType)) {
        case TransformRing::Register:
            // The view and its button are tested separately, so a missing one does not keep the
            // other from being set up.
            if (auto v = presenter.registerTipView()) {
                v->setHidden(false);
                v->handleRararViewStartAnimation(true);
            }
            if (auto b = presenter.registerTipButton()) {
                b->setHidden(false);
                b->setEnabled(true);
            }
            break;
        case TransformRing::ExperienceGold:
            if (auto v = presenter.experienceGoldTipView()) {
                v->setHidden(false);
                v->handleRararViewStartAnimation(true);
            }
            break;
        case TransformRing::Buy:
            if (auto v = presenter.buyTipView()) {
                v->setHidden(false);
                v->handleRararViewStartAnimation(true);
            }
            if (auto b = presenter.buyTipButton()) {
                b->setHidden(false);
                b->setEnabled(true);
            }
            break;
        case TransformRing::None:
            break;
    }

    // One factor for width and height keeps the pictures' proportions. At a factor of 1, step 2
    // gets a bubble of 323 by 75 and a figure of 149 by 112.
    const double w = QVDeviceInfo::uiScaleForWidth();
    const auto& size = kTransformBaseSizes[showType - 1];
    setTransformConstant(presenter.transformBubbleImageViewWidthConstraint(), size.bubbleWidth * w);
    setTransformConstant(presenter.transformBubbleImageViewHeightConstraint(),
                         size.bubbleHeight * w);
    setTransformConstant(presenter.transformFigureImageViewWidthConstraint(), size.figureWidth * w);
    setTransformConstant(presenter.transformFigureImageViewHeightConstraint(),
                         size.figureHeight * w);

    const auto& row =
        transformPositionRows(showType)[transformPositionRow(QVDeviceInfo::deviceScreenSizeType())];
    // Step 1 has no row for classes 3 and 0. There the position constraints keep the constants
    // they already had, while the sizes above are still applied.
    if (row) {
        setTransformConstant(presenter.transformBubbleImageViewCenterXConstraint(), row->bubbleX);
        double bubbleY = row->bubbleY;
        // The row of classes 1 and 2 puts the buy ring on the withdraw button of a 568-point
        // screen. On a 480-point one the trade panel, pinned to the table's foot, rises 79
        // points while the overlay's middle rises 40: without the rest the ring would sit
        // under the tab bar, out of a finger's reach.
        if (transformRingOf(showType) == TransformRing::Buy &&
            QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S)
            bubbleY -= kTransformBuyRingRiseOn4S;
        setTransformConstant(presenter.transformBubbleImageViewCenterYConstraint(), bubbleY);
        setTransformConstant(presenter.transformFigureImageViewLeftConstraint(), row->figureLeft);
        setTransformConstant(presenter.transformFigureImageViewCenterYConstraint(), row->figureY);
        setTransformConstant(presenter.transformTipLabelLeftConstraint(), row->textLeft);
        setTransformConstant(presenter.transformTipLabelTopConstraint(), row->textTop);
        setTransformConstant(presenter.transformTipLabelRightConstraint(), row->textRight);
        // The ring value means different things: for step 2 it is a horizontal centre offset, for
        // steps 4, 5 and 7 the buy ring's distance from the right. Step 2 has no value in the row
        // of classes 1 and 2, so its ring keeps its constant there.
        if (row->ring) {
            setTransformConstant(showType == 2
                                     ? presenter.transformExperienceGoldTipViewCenterXConstraint()
                                     : presenter.transformBuyTipViewRightConstraint(),
                                 *row->ring);
        }
    }
    // Centring comes first and the tab bar check second, so the check sees the ring's final place.
    // In the other order, centring could push the ring back down under the bar.
    centreTapRingOnItsControl(presenter, showType);
    keepTapRingAboveTabBar(presenter, showType);
    // The text wraps within the width its two edges leave inside the bubble.
    auto label = presenter.transformTipLabel();
    auto bubble = presenter.transformBubbleImageViewWidthConstraint();
    auto left = presenter.transformTipLabelLeftConstraint();
    auto right = presenter.transformTipLabelRightConstraint();
    // textRight is negative, so adding it narrows the text. For step 1 on classes 1 and 2 at a
    // scale of 1 that is 340 - 94 - 40 = 206 points. The lower bound of 0 keeps a very narrow
    // bubble from giving a negative width.
    if (label && bubble && left && right)
        label->setPreferredMaxLayoutWidth(
            std::max(0.0, bubble->constant() - left->constant() + right->constant()));
    presenter.handleTransformTipLabelAnimationEvent();
}

}  // namespace

// The eight step methods differ only in the number they pass on. The item goes unused in them,
// since showNewUserTransformStatusView has already taken the text and pictures from it.
void QVHomePresenter::confingUIForShowTypeOne() { configureTransformStep(*this, 1); }
void QVHomePresenter::confingUIForShowTypeTwo(const std::shared_ptr<QVNewUserTransformInfoItem>&) {
    configureTransformStep(*this, 2);
}
void QVHomePresenter::confingUIForShowTypeThree(
    const std::shared_ptr<QVNewUserTransformInfoItem>&) {
    configureTransformStep(*this, 3);
}
void QVHomePresenter::confingUIForShowTypeFour(const std::shared_ptr<QVNewUserTransformInfoItem>&) {
    configureTransformStep(*this, 4);
}
void QVHomePresenter::confingUIForShowTypeFive(const std::shared_ptr<QVNewUserTransformInfoItem>&) {
    configureTransformStep(*this, 5);
}
void QVHomePresenter::confingUIForShowTypeSix(const std::shared_ptr<QVNewUserTransformInfoItem>&) {
    configureTransformStep(*this, 6);
}
void QVHomePresenter::confingUIForShowTypeSeven(
    const std::shared_ptr<QVNewUserTransformInfoItem>&) {
    configureTransformStep(*this, 7);
}
void QVHomePresenter::confingUIForShowTypeEight(
    const std::shared_ptr<QVNewUserTransformInfoItem>&) {
    configureTransformStep(*this, 8);
}

// Fades the text in over half a second and then hands over to the completion handler, which gives
// touches back. The animation holds the label strongly but the presenter only weakly, so a running
// fade does not keep the presenter alive; if it is gone by the end, the handler is skipped.
void QVHomePresenter::handleTransformTipLabelAnimationEvent() {
    auto label = transformTipLabel();
    if (!label) return;
    std::weak_ptr<QVHomePresenter> weak = weak_from_this();
    View::animateWithDuration(
        0.5, [label] { label->setAlpha(1); },
        [weak](bool) {
            if (auto self = weak.lock()) self->handleTransformTipLabelAnimationCompletionEvent();
        });
}

// The stored block runs first, and only then do the bubble button and the overlay accept touches
// again.
void QVHomePresenter::handleTransformTipLabelAnimationCompletionEvent() {
    if (auto block = completionBlock()) block();
    if (auto b = transformBubbleButton()) b->setEnabled(true);
    if (auto bg = transformBgView()) bg->setUserInteractionEnabled(true);
}

// Base for both coin animations: it stays on the layer after its end and holds its last value, so
// the coin does not jump back to its start. The caller sets the values and the duration.
std::shared_ptr<BasicAnimation> QVHomePresenter::handleTransformMoneyBasicAnimation(
    const std::string& keyPath) {
    auto animation = BasicAnimation::animationWithKeyPath(keyPath);
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(FillMode::Forwards);
    return animation;
}

// One cycle moves the coin from one point to the other while it fades from opaque to invisible.
// The group and both parts last 0.5 seconds each; keep the three equal, or a part is cut short or
// waits at its end value in every cycle.
std::shared_ptr<AnimationGroup> QVHomePresenter::handleTransformMoneyGroupAnimationFromValue(
    Point fromValue, Point toValue) {
    auto position = handleTransformMoneyBasicAnimation("position");
    position->setFromValue(fromValue);
    position->setToValue(toValue);
    position->setDuration(0.5);
    auto opacity = handleTransformMoneyBasicAnimation("opacity");
    opacity->setFromValue(1.0);
    opacity->setToValue(0.0);
    opacity->setDuration(0.5);
    auto group = AnimationGroup::animation();
    group->setAnimations({position, opacity});
    group->setDuration(0.5);
    // The largest float makes the repetition endless in practice, so the coins fall until
    // endTransformMoneyAnimation removes the animation.
    group->setRepeatCount(std::numeric_limits<float>::max());
    group->setRemovedOnCompletion(false);
    group->setFillMode(FillMode::Forwards);
    return group;
}

// Must be paired with endTransformMoneyAnimation: touches are switched off here and the coins
// repeat until that call.
void QVHomePresenter::startTransformMoneyAnimation() {
    if (auto b = transformBubbleButton()) b->setEnabled(false);
    if (auto bg = transformBgView()) bg->setUserInteractionEnabled(false);
    // Each coin comes with its delay in seconds. As a cycle lasts 0.5 seconds, the middle coin
    // joins just as the left one begins its second fall, while the right one runs 0.3 seconds out
    // of step with both.
    const std::pair<std::shared_ptr<ImageView>, double> coins[] = {
        {transformMoneyLeftImageView(), 0.0},
        {transformMoneyMiddleImageView(), 0.5},
        {transformMoneyRightImageView(), 0.3},
    };
    for (const auto& [coin, beginTime] : coins) {
        if (!coin) continue;
        // Each coin falls 40 points straight down from where layout has put it, for example from
        // (60, 100) to (60, 140). The overlay must therefore be laid out before this is called.
        const Point from = coin->center();
        auto group = handleTransformMoneyGroupAnimationFromValue(from, Point{from.x, from.y + 40});
        // Begin times count from now; 0 starts the coin at once.
        if (beginTime > 0) group->setBeginTime(platform::ui::mediaTime() + beginTime);
        coin->layer().addAnimation(group, "");
    }
}

// Undoes startTransformMoneyAnimation: touches come back and the coins stop. It clears every
// animation on the coin layers, so any other animation added to them would end here too.
void QVHomePresenter::endTransformMoneyAnimation() {
    if (auto b = transformBubbleButton()) b->setEnabled(true);
    if (auto bg = transformBgView()) bg->setUserInteractionEnabled(true);
    for (const auto& coin : {transformMoneyLeftImageView(), transformMoneyMiddleImageView(),
                             transformMoneyRightImageView()}) {
        if (coin) coin->layer().removeAllAnimations();
    }
}
