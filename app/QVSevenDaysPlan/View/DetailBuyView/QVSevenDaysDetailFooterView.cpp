/*
 * Builds the product page's footer and maps two status numbers onto it: one picks which buttons
 * are visible, the other sets their titles and whether they can be tapped. init creates the
 * subviews and wires the taps, so it has to run before either status setter or layoutSubviews,
 * which use the buttons without a null check. A tap goes from a button to a handler, which calls
 * the installed block with an action code. The buy status is applied to the wide and the right
 * button alike, visible or not, so the page may set the two statuses in either order.
 */
#include "QVSevenDaysPlan/View/DetailBuyView/QVSevenDaysDetailFooterView.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

const std::uint32_t kFooterGold = 0xFFE6CF9E;
const std::uint32_t kFooterDisabled = 0xFF8A8A8A;

// Without the gold button pictures the buttons are drawn as rounded gold plates.
void sevenDaysPaintFooterButton(QVCommonButton& button, bool plate) {
    if (!plate) return;
    button.layer().setCornerRadius(6);
    // The fill is picked from the enabled flag at this moment and does not follow later changes,
    // so code that enables or disables a button has to paint it again afterwards.
    button.setBackgroundColor(
        QVColor::colorWithValue(button.isEnabled() ? kFooterGold : kFooterDisabled));
}

// Gives both buttons of the pair the same look; only the pictures differ. The highlighted picture
// also serves the selected state, and when the normal picture can't be found the gold plate takes
// its place.
void sevenDaysStyleFooterButton(QVCommonButton& button, const std::string& normal,
                                const std::string& highlighted, double fontSize) {
    button.setTitleColor(QVColor::colorWithValue(0xFF412F07), ControlStateNormal);
    button.setTitleColor(QVColor::colorWithValue(0xFF666666), ControlStateDisabled);
    button.titleLabel()->setFont(QVFont::fontSize(fontSize));
    for (unsigned state : {unsigned(ControlStateNormal), unsigned(ControlStateHighlighted),
                           unsigned(ControlStateSelected)})
        button.setTitleShadowColor(Color::white(1, 0.44), state);
    button.setTitleShadowOffset({0, 1});
    button.setBackgroundImage(Image::named(normal), ControlStateNormal);
    button.setBackgroundImage(Image::named(highlighted), ControlStateHighlighted);
    button.setBackgroundImage(Image::named(highlighted), ControlStateSelected);
    sevenDaysPaintFooterButton(button, !Image::named(normal));
}

}  // namespace

// Only the frame is set here. The subviews wait for init, because shared_from_this needs an object
// that a shared_ptr already owns, which is not yet so in a constructor.
QVSevenDaysDetailFooterView::QVSevenDaysDetailFooterView()
    : View(Rect{0, 0, QVDeviceInfo::screenWidth(), heightForCurrentBabyFootorView()}) {}

double QVSevenDaysDetailFooterView::heightForCurrentBabyFootorView() {
    const double width = QVDeviceInfo::screenWidth();
    // The height jumps at the limit instead of growing smoothly: a width of 375 gives 80, while
    // 414 gives 0.24 × 414 = 99.36.
    return width > 375 ? 0.24 * width : 80;
}

void QVSevenDaysDetailFooterView::init() {
    setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    setAccessibilityIdentifier("sevenDaysDetailFooter");
    const bool small = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S;

    radianImageView_ = View::make<ImageView>();
    radianImageView_->setImage(Image::named("sevendays_bottom"));
    radianImageView_->setBackgroundColor(Color::white());
    addSubview(radianImageView_);
    bottomView_ = View::make<View>();
    bottomView_->setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    addSubview(bottomView_);

    // The handlers hold the footer weakly. The footer owns its buttons, so a strong reference
    // inside a button's handler would form a cycle and keep both alive for good.
    std::weak_ptr<QVSevenDaysDetailFooterView> weak =
        std::static_pointer_cast<QVSevenDaysDetailFooterView>(shared_from_this());
    // One handler serves the wide button and the right one. It reads the buy status when the tap
    // happens, so a status change needs no rewiring.
    auto mainTap = [weak](Control&) {
        if (auto self = weak.lock()) self->handleCenterButtonRightButtonClickEvent();
    };

    onlyCenterButton_ = View::make<QVCommonButton>();
    onlyCenterButton_->setCommonButtonStyle(5);
    onlyCenterButton_->setTitle(std::string("立 即 加 入"), ControlStateNormal);
    onlyCenterButton_->setTitle(std::string("已 预 约"), ControlStateDisabled);
    onlyCenterButton_->titleLabel()->setFont(QVFont::fontSize(24));
    onlyCenterButton_->setTitleColor(QVColor::colorWithValue(0xFF412F07), ControlStateNormal);
    onlyCenterButton_->setTitleColor(QVColor::colorWithValue(0xFF666666), ControlStateDisabled);
    onlyCenterButton_->setAccessibilityIdentifier("sevenDaysFooterMainButton");
    // No picture name is given for this button here, so the button itself is asked whether it has
    // a normal background; the plate is painted only if it has none.
    sevenDaysPaintFooterButton(*onlyCenterButton_,
                               !onlyCenterButton_->backgroundImageForState(ControlStateNormal));
    onlyCenterButton_->addTarget(mainTap, ControlEventTouchUpInside);
    addSubview(onlyCenterButton_);

    containerView_ = View::make<View>();
    // Hidden from the start, which agrees with the initial plan status of 0: the wide button shows
    // until the status becomes 2.
    containerView_->setHidden(true);
    addSubview(containerView_);
    turnOutButton_ = View::make<QVCommonButton>();
    sevenDaysStyleFooterButton(*turnOutButton_, "sevenday_transfer", "sevenday_transfer_highlight",
                               small ? 21 : 24);
    turnOutButton_->setTitle(std::string("退 出"), ControlStateNormal);
    turnOutButton_->setAccessibilityIdentifier("sevenDaysFooterExitButton");
    turnOutButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleTurnOutButtonClickEvent();
        },
        ControlEventTouchUpInside);
    containerView_->addSubview(turnOutButton_);
    rightButton_ = View::make<QVCommonButton>();
    sevenDaysStyleFooterButton(*rightButton_, "sevenday_reservation",
                               "sevenday_reservation_highlight", small ? 21 : 24);
    // Only the right button gets a disabled picture, since setBuyButtonStatus disables it but
    // never the exit button.
    rightButton_->setBackgroundImage(Image::named("sevenday_disable"), ControlStateDisabled);
    rightButton_->setTitle(std::string("加 入"), ControlStateNormal);
    rightButton_->setTitle(std::string("已 预 约"), ControlStateDisabled);
    rightButton_->setAccessibilityIdentifier("sevenDaysFooterRightButton");
    rightButton_->addTarget(mainTap, ControlEventTouchUpInside);
    containerView_->addSubview(rightButton_);
    // Places the subviews at once from the frame set in the constructor. It has to stay last,
    // because layoutSubviews uses every subview made above.
    layoutSubviews();
}

// Derives all frames from the current bounds; the max calls keep sizes from going negative in a
// very narrow view. At 375 × 80 the curved strip is 375 × 3 / 80 = 14.06 high and the dark area
// fills the remaining 65.94.
void QVSevenDaysDetailFooterView::layoutSubviews() {
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    const double curve = width * 3 / 80;
    radianImageView_->setFrame({{0, 0}, {width, curve}});
    bottomView_->setFrame({{0, curve}, {width, std::max(0.0, height - curve)}});
    const double single = std::max(0.0, width - 64);
    const double singleHeight = single * 114 / 616;
    // The wide button keeps the proportion 616:114 and is centred 5 points below the middle. At
    // 375 × 80 it is 311 wide and 57.56 high, with its top at 45 - 28.78 = 16.22.
    onlyCenterButton_->setFrame(
        {{(width - single) / 2, height / 2 + 5 - singleHeight / 2}, {single, singleHeight}});
    const double containerWidth = std::max(0.0, width - 50);
    const double buttonWidth = std::max(0.0, (containerWidth - 20) / 2);
    const double buttonHeight = buttonWidth * 82 / 280;
    // Two equal buttons with 20 points between them. At width 375 the container is 325 wide and
    // each button 152.5 × 44.66, the right one starting at 172.5. At width 320 the buttons are
    // only 36.61 high, so the container keeps its minimum of 41.
    containerView_->setFrame({{25, 25}, {containerWidth, std::max(41.0, buttonHeight)}});
    turnOutButton_->setFrame({{0, 0}, {buttonWidth, buttonHeight}});
    rightButton_->setFrame({{containerWidth - buttonWidth, 0}, {buttonWidth, buttonHeight}});
}

// Titles are set for the state the button ends up in: normal for 1 and 2, disabled for 3 and 4.
// Any other value is stored but leaves titles and enabled flags as they were, and taps then report
// nothing.
void QVSevenDaysDetailFooterView::setBuyButtonStatus(std::uint64_t status) {
    buyButtonStatus_ = status;
    const bool small = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S;
    switch (status) {
        case 1:
            rightButton_->setEnabled(true);
            onlyCenterButton_->setEnabled(true);
            rightButton_->setTitle(std::string("加 入"), ControlStateNormal);
            onlyCenterButton_->setTitle(std::string("立 即 加 入"), ControlStateNormal);
            break;
        case 2:
            rightButton_->setEnabled(true);
            onlyCenterButton_->setEnabled(true);
            rightButton_->setTitle(std::string("预 约"), ControlStateNormal);
            onlyCenterButton_->setTitle(std::string("立 即 预 约"), ControlStateNormal);
            break;
        case 3:
            rightButton_->setEnabled(false);
            onlyCenterButton_->setEnabled(false);
            rightButton_->setTitle(std::string(small ? "已预约" : "已 预 约"),
                                   ControlStateDisabled);
            onlyCenterButton_->setTitle(std::string("已 预 约"), ControlStateDisabled);
            break;
        case 4:
            rightButton_->setEnabled(false);
            onlyCenterButton_->setEnabled(false);
            rightButton_->setTitle(std::string("即将开售"), ControlStateDisabled);
            onlyCenterButton_->setTitle(std::string("即 将 开 售"), ControlStateDisabled);
            break;
        default:
            break;
    }
    // Repainting has to follow the switch, because the plate colour depends on the enabled flag
    // just set.
    sevenDaysPaintFooterButton(*onlyCenterButton_,
                               !onlyCenterButton_->backgroundImageForState(ControlStateNormal));
    sevenDaysPaintFooterButton(*rightButton_, !Image::named("sevenday_reservation"));
}

void QVSevenDaysDetailFooterView::setSevenDaysPlanStatus(std::uint64_t status) {
    sevenDaysPlanStatus_ = status;
    // Exactly one of the two is visible after each call, so their overlapping frames don't matter.
    containerView_->setHidden(status != 2);
    onlyCenterButton_->setHidden(status == 2);
}

void QVSevenDaysDetailFooterView::handleCenterButtonRightButtonClickEvent() {
    if (!footerBlock_) return;
    if (buyButtonStatus_ == 1)
        footerBlock_(QVSevenDaysDetailFooterActionJoin);
    else if (buyButtonStatus_ == 2)
        footerBlock_(QVSevenDaysDetailFooterActionReserve);
}

void QVSevenDaysDetailFooterView::handleTurnOutButtonClickEvent() {
    if (footerBlock_) footerBlock_(QVSevenDaysDetailFooterActionExit);
}
