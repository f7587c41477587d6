/*
 * Builds and lays out the cells of the buy page. Each cell creates its subviews once in init,
 * places those that depend on the width in layoutSubviews, and takes its data through a setter or
 * through public subviews filled from outside. Taps go from a control to a handler on the cell and
 * from there to a block that the owner has set, so the cells hold no purchase logic. Several fixed
 * row heights and subview frames depend on each other and must be changed together.
 */
#include "QVBuy/View/QVBuyCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// Left and right inset shared by the rows: at a width of 375 the content is 375 - 2 * 15 = 345
// wide, which is also the starting width given to the field and the buy button.
constexpr double kBuyCellMargin = 15;

bool buySmallScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// A block stays empty until the owner sets it, so a tap before that, or on a row without that
// action, does nothing.
void buyRunBlock(const QVBuyCellBlock& block) {
    if (block) block();
}

// Made with an empty frame, so a label stays invisible until the cell's layout gives it a size.
std::shared_ptr<Label> buyMakeLabel(double size, std::uint32_t color) {
    auto label = View::make<Label>(Rect{});
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}
}  // namespace

// ---- Amount row

void QVLoadBuyTextInputCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    // This frame is a starting value; layoutSubviews replaces it with one fitted to the real
    // width.
    textField = View::make<QVTextField>(Rect{kBuyCellMargin, 10, 345, 50});
    textField->setFont(QVFont::fontSize(15));
    textField->setKeyboardType(KeyboardType::DecimalPad);
    // Amount: digits and one decimal point, at most two decimals.
    textField->setTextFieldType(5);
    textField->setAccessibilityIdentifier("buyAmountField");
    contentView()->addSubview(textField);
    tipsContainerView = View::make<View>(Rect{0, 64, 375, 30});
    tipsContainerView->setBackgroundColor(QVColor::colorWithValue(0xFFFFF6E5));
    // The strip starts hidden, and the presenter shows it when a check returns a message. It has a
    // reserved place below the field, so showing it moves nothing.
    tipsContainerView->setHidden(true);
    tipsLabel = buyMakeLabel(12, 0xFFFF7A00);
    tipsLabel->setAccessibilityIdentifier("buyAmountTips");
    tipsContainerView->addSubview(tipsLabel);
    contentView()->addSubview(tipsContainerView);
}

void QVLoadBuyTextInputCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    // The field ends at 60 and the strip runs from 64 to 94. The label is positioned inside the
    // strip, so its y is 0, not 64.
    textField->setFrame(Rect{kBuyCellMargin, 10, width - 2 * kBuyCellMargin, 50});
    tipsContainerView->setFrame(Rect{0, 64, width, 30});
    tipsLabel->setFrame(Rect{kBuyCellMargin, 0, width - 2 * kBuyCellMargin, 30});
}

// ---- New-user reward row

double QVLoadBuyNewUserGuidingCell::cellHeight() {
    // Must match the layout below: 20 above the picture, 75 times the scale for it, which leaves
    // 15 beneath. At scale 1 the row is 110 high.
    return 75 * QVDeviceInfo::uiScaleForWidth() + 35;
}

void QVLoadBuyNewUserGuidingCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    tipsImageView = View::make<ImageView>(Rect{});
    contentView()->addSubview(tipsImageView);
}

void QVLoadBuyNewUserGuidingCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    // The picture's height uses the same scale as cellHeight, so the gaps stay fixed while the
    // picture grows with the screen.
    tipsImageView->setFrame(
        Rect{kBuyCellMargin, 20, width - 2 * kBuyCellMargin, 75 * QVDeviceInfo::uiScaleForWidth()});
}

void QVLoadBuyNewUserGuidingCell::setBuyNewUserTipsItem(
    std::shared_ptr<QVBuyNewsUserTipsItem> item) {
    item_ = std::move(item);
    // With no item or no address the picture already shown stays in place.
    if (item_ && !item_->buyNewUserRewardImageUrl.empty())
        QVImageLoader::setImageWithURL(tipsImageView, item_->buyNewUserRewardImageUrl);
}

// ---- Payment row

void QVLoadBuyPayPlatformCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    logoImageView = View::make<ImageView>(Rect{});
    // Logo, name and limit begin with defaults, so the row is complete before any payment record
    // arrives and stays so when the record lacks some of them.
    logoImageView->setImage(Image::named(kDefaultLogo));
    contentView()->addSubview(logoImageView);
    titleLabel = buyMakeLabel(15, 0xFF333333);
    titleLabel->setText("银行卡");
    titleLabel->setAccessibilityIdentifier("buyBankName");
    contentView()->addSubview(titleLabel);
    subTitleLabel = buyMakeLabel(12, 0xFF999999);
    subTitleLabel->setText("单笔限额");
    subTitleLabel->setAccessibilityIdentifier("buyBankLimit");
    contentView()->addSubview(subTitleLabel);
    // The narrow screens get a smaller logo closer to the text.
    if (buySmallScreen()) {
        // Set in init because layoutSubviews reads both values. They change only the logo and the
        // text's left edge; the row height stays the same.
        logoImageViewWithConstraint = 24;
        logoImageViewRightConstraint = 8;
    }
}

void QVLoadBuyPayPlatformCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    const double logo = logoImageViewWithConstraint;
    // Centres the square logo against the row's fixed height, so a change of logo size needs no
    // new offset.
    logoImageView->setFrame(Rect{kBuyCellMargin, (cellHeight() - logo) / 2, logo, logo});
    // On the narrow screens x is 15 + 24 + 8 = 47, which at a width of 320 leaves 320 - 47 - 15 =
    // 258 for each text line. The lines meet at y 32 without overlapping.
    const double x = kBuyCellMargin + logo + logoImageViewRightConstraint;
    titleLabel->setFrame(Rect{x, 10, width - x - kBuyCellMargin, 22});
    subTitleLabel->setFrame(Rect{x, 32, width - x - kBuyCellMargin, 18});
}

void QVLoadBuyPayPlatformCell::setPaymentInfoItem(std::shared_ptr<QVBuyPaymentItem> item) {
    item_ = std::move(item);
    if (!item_) return;
    // An absent name or limit keeps the text the label already has, which on a reused cell is the
    // last one set, not necessarily the default.
    if (item_->paymentName && !item_->paymentName->empty())
        titleLabel->setText(*item_->paymentName);
    if (item_->singleLimit && !item_->singleLimit->empty())
        subTitleLabel->setText(*item_->singleLimit);
    // Called even without an icon, unlike the texts, so that the default logo is handed over and
    // an earlier bank's logo is not simply left alone.
    QVImageLoader::setImageWithURL(logoImageView, item_->paymentIcon.value_or(""), kDefaultLogo);
}

// ---- Operation reward row

void QVBuyOperationRewardCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    // Spans x 15 to 35. The label starts at 45, so moving or enlarging the picture means changing
    // the label's frame in layoutSubviews as well.
    tipsImageView = View::make<ImageView>(Rect{kBuyCellMargin, 12, 20, 20});
    contentView()->addSubview(tipsImageView);
    tipsLabel = buyMakeLabel(11, 0xFF666666);
    contentView()->addSubview(tipsLabel);
    rewardButton_ = View::make<Button>(Rect{});
    // shared_from_this needs a shared pointer that already owns the cell, so this cannot move into
    // a constructor. The capture is weak because the cell owns the button and the button owns the
    // target.
    std::weak_ptr<QVBuyOperationRewardCell> weak =
        std::static_pointer_cast<QVBuyOperationRewardCell>(shared_from_this());
    rewardButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleBuyOpreationRewardButtonClick();
        },
        ControlEventTouchUpInside);
    // Added last so that it lies above the picture and the text. With no title or image it is only
    // a touch area.
    contentView()->addSubview(rewardButton_);
}

void QVBuyOperationRewardCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    tipsLabel->setFrame(Rect{45, 0, bounds.size.width - 45 - kBuyCellMargin, cellHeight()});
    // The button covers the whole content area, so a tap anywhere on the row counts.
    rewardButton_->setFrame(bounds);
}

void QVBuyOperationRewardCell::setOperationRewardItem(
    std::shared_ptr<QVBuyOperationRewardItem> item) {
    // The item is stored before the early return, so passing null also clears what
    // operationRewardItem() reports to the tap block. The picture and text already shown are left
    // as they are.
    item_ = std::move(item);
    if (!item_) return;
    if (!item_->operationImageUrl.empty())
        QVImageLoader::setImageWithURL(tipsImageView, item_->operationImageUrl, kDefaultImage);
    if (!item_->operationContent.empty())
        QVBaseUICommon::fillGCDLable(tipsLabel, item_->operationContent, TextAlignment::Left,
                                     QVFont::fontBoldSize(11));
}

void QVBuyOperationRewardCell::handleBuyOpreationRewardButtonClick() {
    buyRunBlock(buyOperationRewardCellBlock);
}

// ---- Buy button row

double QVLoadBuyActionCell::cellHeight() {
    // Every height must hold the agreement line, which ends at 72 + 20 = 92 in layoutSubviews; the
    // smallest, 95, leaves 3 points below it.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return 95;
        case KQVDeviceScreenSize6Plus:
            return 115;
        default:
            return 109;
    }
}

void QVLoadBuyActionCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    buyButton = View::make<QVCommonButton>(Rect{kBuyCellMargin, 20, 345, 45});
    buyButton->setCommonButtonStyle(0);
    buyButton->setTitle("买入", ControlStateNormal);
    // Off from the start: an empty amount is not buyable, and the presenter's live check turns it
    // on.
    buyButton->setEnabled(false);
    buyButton->setAccessibilityIdentifier("buyButton");
    contentView()->addSubview(buyButton);
    checkBoxButton = View::make<Button>(Rect{});
    // The images are inverted against the usual sense: the normal state shows the tick and the
    // selected state shows the empty box. A new cell therefore starts ticked, and the presenter's
    // agreed() reads the state the same way, so both must change together.
    checkBoxButton->setImage(Image::named("icon_checkbox_checked"), ControlStateNormal);
    checkBoxButton->setImage(Image::named("icon_checkbox_unchecked"), ControlStateSelected);
    checkBoxButton->setAccessibilityIdentifier("buyAgreeCheckBox");
    contentView()->addSubview(checkBoxButton);
    agreeLabel = buyMakeLabel(12, 0xFF907D4D);
    agreeLabel->setAccessibilityIdentifier("buyAgreeLabel");
    contentView()->addSubview(agreeLabel);
    // Has no title or image and lies over the agreement label, making that text tappable.
    protocolButton_ = View::make<Button>(Rect{});
    contentView()->addSubview(protocolButton_);
    // A shift to the right for the agreement line, chosen once per screen size and added to the
    // centred position in layoutSubviews.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            viewCenterXConstraint = 3;
            break;
        case KQVDeviceScreenSize5S:
            viewCenterXConstraint = 10;
            break;
        case KQVDeviceScreenSize6Plus:
            viewCenterXConstraint = 7;
            break;
        default:
            viewCenterXConstraint = 0;
            break;
    }
    // One weak reference serves all three targets. The buttons belong to the cell, so strong
    // captures would form a cycle and the cell would never be freed.
    std::weak_ptr<QVLoadBuyActionCell> weak =
        std::static_pointer_cast<QVLoadBuyActionCell>(shared_from_this());
    buyButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleBuyEvent(self->buyButton);
        },
        ControlEventTouchUpInside);
    checkBoxButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleCheckBoxSwitchEvent(self->checkBoxButton);
        },
        ControlEventTouchUpInside);
    protocolButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleUserProtocalEvent(self->protocolButton_);
        },
        ControlEventTouchUpInside);
}

void QVLoadBuyActionCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    buyButton->setFrame(Rect{kBuyCellMargin, 20, width - 2 * kBuyCellMargin, 45});
    const double lineWidth = 240;
    const double x = (width - lineWidth) / 2 + viewCenterXConstraint;
    checkBoxButton->setFrame(Rect{x, 72, 20, 20});
    agreeLabel->setFrame(Rect{x + 22, 72, lineWidth - 22, 20});
    // Same frame as the label, so the touch area matches the text. It starts 22 to the right of
    // the box, which is 20 wide, so a tap on the box does not open the agreement.
    protocolButton_->setFrame(Rect{x + 22, 72, lineWidth - 22, 20});
}

void QVLoadBuyActionCell::handleBuyEvent(QVSender) { buyRunBlock(loadBuyActionBlock); }

void QVLoadBuyActionCell::handleCheckBoxSwitchEvent(QVSender) {
    // The state must flip before the block runs, because the block leads to a check that reads it.
    // In the other order the buy button would follow the previous choice.
    checkBoxButton->setSelected(!checkBoxButton->isSelected());
    buyRunBlock(loadBuyAgreeCheckEventBlock);
}

void QVLoadBuyActionCell::handleUserProtocalEvent(QVSender) {
    buyRunBlock(loadBuyUserProtocalEventBlock);
}

// ---- Further agreements row

void QVLoadBuyProtocolCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // The labels get no text here. The presenter fills them and takes an empty one as a missing
    // agreement when it decides whether to set the separator.
    assetsProtocolLabel = buyMakeLabel(12, 0xFF907D4D);
    splitLabel = buyMakeLabel(12, 0xFF999999);
    payProtocolLabel = buyMakeLabel(12, 0xFF907D4D);
    assetsProtocolLabel->setAccessibilityIdentifier("buyAssetsProtocol");
    payProtocolLabel->setAccessibilityIdentifier("buyPayProtocol");
    std::weak_ptr<QVLoadBuyProtocolCell> weak =
        std::static_pointer_cast<QVLoadBuyProtocolCell>(shared_from_this());
    // The labels are tapped through gesture recognizers instead of buttons. The weak capture
    // prevents a cycle from cell to label to recognizer and back.
    auto assetsTap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleAssetsProtocolButtonEvent(nullptr);
    });
    auto payTap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->handlePayProtocolButtonEvent(nullptr);
    });
    // All three labels accept touches, but the separator gets no recognizer, so tapping it runs
    // neither block.
    for (const auto& label : {assetsProtocolLabel, splitLabel, payProtocolLabel}) {
        label->setUserInteractionEnabled(true);
        contentView()->addSubview(label);
    }
    assetsProtocolLabel->addGestureRecognizer(assetsTap);
    payProtocolLabel->addGestureRecognizer(payTap);
}

void QVLoadBuyProtocolCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    // The separator is one full-width glyph (one em), and the font grows with the screen.
    const double split = std::max(12.0, std::ceil(splitLabel->font().pointSize));
    // Splits what the margins and the separator leave. At a width of 375 and a separator of 12,
    // each half is (375 - 30 - 12) / 2 = 166.5; the separator starts at 181.5 and the second name
    // at 193.5, ending at 360.
    const double half = (width - 2 * kBuyCellMargin - split) / 2;
    assetsProtocolLabel->setFrame(Rect{kBuyCellMargin, 0, half, cellHeight()});
    // Pushes the first name against the separator, so the two names read as one phrase around the
    // middle of the row.
    assetsProtocolLabel->setTextAlignment(TextAlignment::Right);
    splitLabel->setFrame(Rect{kBuyCellMargin + half, 0, split, cellHeight()});
    payProtocolLabel->setFrame(Rect{kBuyCellMargin + half + split, 0, half, cellHeight()});
}

void QVLoadBuyProtocolCell::handleAssetsProtocolButtonEvent(QVSender) {
    // Runs nothing when the row came with no agreements, since the block is then unset.
    buyRunBlock(loadBuyProtocolCellAssetsButtonBlock);
}

void QVLoadBuyProtocolCell::handlePayProtocolButtonEvent(QVSender) {
    // Runs nothing when only one agreement was supplied.
    buyRunBlock(loadBuyProtocolCellPayButtonBlock);
}

// ---- Bottom row

void QVBuyBottomTipCell::init() {
    // An empty, transparent row with no content of its own: it fills the space under the other
    // rows, with a height that the presenter works out.
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
}
