/*
 * Draws the coupon chooser's rows. Each init() creates the views once with their fixed fonts, and
 * layoutSubviews() places them from the current content bounds. For a coupon row,
 * setRepaymentCouponItem fills in the texts while setIsUseCoupon picks the background, the colours
 * and whether the choose button shows, so a page needs both calls for a complete row. A tap on a
 * choose button goes through couponCellsConnect to the cell's handleChooseCouponEvent and from
 * there to the block the page set.
 */
#include "QVCreditCardPayment/View/creditCardRepayCoupon/QVCreditCardRepaymentCouponCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMeasure.h"

namespace {

using platform::ui::Button;
using platform::ui::Control;
using platform::ui::Label;
using platform::ui::View;

// Labels start without a frame; the cell's layoutSubviews gives them one.
std::shared_ptr<Label> couponCellsLabel(double size, std::uint32_t color) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

// Shared by the two cells that have a choose button; Cell must provide
// handleChooseCouponEvent(QVSender). It may be called only once a shared_ptr owns the cell, since
// it uses shared_from_this().
template <class Cell>
void couponCellsConnect(const std::shared_ptr<Control>& control, Cell* cell) {
    // Weak, because the cell owns the button that stores this handler. A strong pointer would keep
    // both alive for good.
    std::weak_ptr<Cell> weak = std::static_pointer_cast<Cell>(cell->shared_from_this());
    control->addTarget(
        std::weak_ptr<const void>(cell->shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleChooseCouponEvent(sender.shared_from_this());
        },
        platform::ui::ControlEventTouchUpInside);
}

// The two images follow the button's selected state. The cells never change that state: a tap only
// calls the block, and the page can reach the button through chooseCouponButton().
std::shared_ptr<Button> couponCellsChooseButton() {
    auto button = Button::buttonWithType(platform::ui::ButtonType::Custom);
    button->setImage(platform::media::Image::named("icon_checkbox_unchecked"),
                     platform::ui::ControlStateNormal);
    button->setImage(platform::media::Image::named("icon_checkbox_checked"),
                     platform::ui::ControlStateSelected);
    return button;
}

}  // namespace

void QVCreditCardRepaymentCouponCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(platform::ui::Color::clear());
    contentView()->setBackgroundColor(platform::ui::Color::clear());
    background_ = View::make<platform::ui::ImageView>();
    // Added first so that it lies beneath the labels and the button. It has no image until
    // setIsUseCoupon is called.
    contentView()->addSubview(background_);
    amount_ = couponCellsLabel(38, 0xFFC8A556);
    amount_->setAccessibilityIdentifier("creditCardCouponAmount");
    // A figure is never cut: on a narrow card "10.90" takes a smaller size instead.
    amount_->setAdjustsFontSizeToFitWidth(true);
    amount_->setMinimumScaleFactor(0.4);
    yuan_ = couponCellsLabel(12, 0xFFC8A556);
    yuan_->setText("元");
    amountRule_ = couponCellsLabel(12, 0xFF999999);
    name_ = couponCellsLabel(15, 0xFF333333);
    dateRule_ = couponCellsLabel(12, 0xFF999999);
    validity_ = couponCellsLabel(12, 0xFF999999);
    for (const auto& label : {amount_, yuan_, amountRule_, name_, dateRule_, validity_})
        contentView()->addSubview(label);
    choose_ = couponCellsChooseButton();
    choose_->setAccessibilityIdentifier("creditCardCouponChoose");
    contentView()->addSubview(choose_);
    couponCellsConnect(choose_, this);
}

void QVCreditCardRepaymentCouponCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    const double scale = QVDeviceInfo::uiScaleForWidth();
    background_->setFrame({15, 6, b.size.width - 30, b.size.height - 6});
    (void)scale;
    // The card is split 0.48 to 1 between the amount column and the rest. On a 375-point width the
    // column is 345 × 0.48 / 1.48, about 111.9 points.
    const double left = (b.size.width - 30) * 0.48 / 1.48;
    const double top = amountViewTopLayoutConstraint();
    amount_->setFrame({15, 6 + top, left - 20, 42});
    amount_->setTextAlignment(platform::ui::TextAlignment::Center);
    // Takes the 20 points left free by the amount's width, so the two together fill the column
    // exactly.
    yuan_->setFrame({15 + left - 20, 6 + top + 22, 20, 16});
    // The x offset is measured from the rule's current text, so a new text gets its centred place
    // when layout next runs.
    amountRule_->setFrame({15 + amountUseRuleLabelLeftLayoutConstraint(), 6 + top + 42, left, 16});
    const double nameLeft = couponNameLabelLeftLayoutConstraint();
    // The three text lines on the right stop 60 points before the edge, which is where the choose
    // button begins.
    name_->setFrame({nameLeft, 20, b.size.width - nameLeft - 60, 20});
    dateRule_->setFrame({nameLeft, 46, b.size.width - nameLeft - 60, 16});
    validity_->setFrame({nameLeft, 68, b.size.width - nameLeft - 60, 16});
    choose_->setFrame({b.size.width - 60, (b.size.height - 30) / 2, 30, 30});
}

// Fixed per screen class, not derived from the column width. Each value has to stay right of the
// amount column: at 320 points the column ends near 109 and the name starts at 112.
double QVCreditCardRepaymentCouponCell::couponNameLabelLeftLayoutConstraint() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S) return 112;
    return type == KQVDeviceScreenSize6Plus ? 158 : 135;
}

// Works from the screen width while layoutSubviews uses the content bounds, so the two agree only
// when the cell spans the screen. For example, at 375 points a text 72 wide gives (111.9 - 72) / 2
// + 2, about 22.
double QVCreditCardRepaymentCouponCell::amountUseRuleLabelLeftLayoutConstraint() const {
    // The rule centred under the amount: half the room left beside its own width, plus 2.
    const double w = (QVDeviceInfo::screenWidth() - 30) * 0.48 / 1.48;
    // The size must match the font given to amountRule_ in init(), or the text is centred by a
    // wrong width.
    const double t =
        platform::ui::measureText(amountRule_->text(), QVFont::fontSize(12)).size.width;
    return (w - t) / 2 + 2;
}

// Centres the amount and its rule as one block: 58 is their heights in layoutSubviews, 42 + 16. At
// scale 1 this gives (127 - 58) / 2 = 34.5 above and below.
double QVCreditCardRepaymentCouponCell::amountViewTopLayoutConstraint() {
    return (127 * QVDeviceInfo::uiScaleForWidth() - 58) / 2;
}

// The extra 6 is the gap that layoutSubviews leaves above the background, so the card itself is
// 127 × scale high. At scale 1 the row is 133.
double QVCreditCardRepaymentCouponCell::cellHeight() {
    return 127 * QVDeviceInfo::uiScaleForWidth() + 6;
}

// Changes the record and its texts only; colours, background and button stay as the last
// setIsUseCoupon left them. A null item empties the four text labels, which clears a reused cell.
void QVCreditCardRepaymentCouponCell::setRepaymentCouponItem(
    std::shared_ptr<QVCreditCardRepaymentCouponItem> item) {
    item_ = std::move(item);
    // Whole yuan without decimals; anything else as it is (10.90 is never shown as 10).
    const QVMoney amount = item_ ? item_->couponAmount : QVMoney();
    // The amount is counted in fen, 100 to the yuan: 1000 has remainder 0 and shows "10", while
    // 1090 leaves 90 and takes the money's own text.
    amount_->setText(amount.fen() % 100 == 0 ? std::to_string(amount.fen() / 100) : amount.text());
    amountRule_->setText(item_ ? item_->amountUseRule : std::string());
    name_->setText(item_ ? item_->couponName : std::string());
    dateRule_->setText(item_ ? item_->dateUseRule : std::string());
    validity_->setText(item_ ? item_->periodOfValidity : std::string());
}

// Sets every colour for both cases, so a reused cell can go from unusable to usable and back. The
// button is hidden, not disabled, on an unusable coupon, and its selected state is left alone.
void QVCreditCardRepaymentCouponCell::setIsUseCoupon(bool usable) {
    background_->setImage(platform::media::Image::named(usable ? "creditcard_coupon_canuse"
                                                               : "creditcard_coupon_nouse"));
    amount_->setTextColor(QVColor::colorWithValue(usable ? 0xFFC8A556 : 0xFFB2B2B2));
    yuan_->setTextColor(QVColor::colorWithValue(usable ? 0xFFC8A556 : 0xFFB2B2B2));
    name_->setTextColor(QVColor::colorWithValue(usable ? 0xFF333333 : 0xFFB2B2B2));
    for (const auto& label : {amountRule_, dateRule_, validity_})
        label->setTextColor(QVColor::colorWithValue(usable ? 0xFF999999 : 0xFFB8B8B8));
    choose_->setHidden(!usable);
}

void QVCreditCardRepaymentCouponCell::handleChooseCouponEvent(QVSender) {
    if (chooseBlock_) chooseBlock_();
}

// Sets no text; the page fills the label through useLabel().
void QVCreditCardRepayCouponNoUseCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(platform::ui::Color::clear());
    contentView()->setBackgroundColor(platform::ui::Color::clear());
    useLabel_ = couponCellsLabel(13, 0xFF999999);
    contentView()->addSubview(useLabel_);
}

void QVCreditCardRepayCouponNoUseCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    useLabel_->setFrame({15, 0, contentView()->bounds().size.width - 30, cellHeight()});
}

void QVCreditCardRepaymentCouponNoUseCouponCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(platform::ui::Color::clear());
    contentView()->setBackgroundColor(platform::ui::Color::clear());
    backgroundCouponView_ = View::make<View>();
    backgroundCouponView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    backgroundCouponView_->layer().setCornerRadius(5);
    // Clips only what lies inside the white card. The title and the button are siblings added
    // after it, so they are drawn over it and not clipped by it.
    backgroundCouponView_->setClipsToBounds(true);
    backgroundCouponView_->layer().setBorderWidth(1);
    backgroundCouponView_->layer().setBorderColor(QVColor::colorWithValue(0xFFDED7C7));
    contentView()->addSubview(backgroundCouponView_);
    title_ = couponCellsLabel(15, 0xFF333333);
    title_->setText("不使用还款券");
    contentView()->addSubview(title_);
    choose_ = couponCellsChooseButton();
    choose_->setAccessibilityIdentifier("creditCardCouponNoUse");
    contentView()->addSubview(choose_);
    couponCellsConnect(choose_, this);
}

void QVCreditCardRepaymentCouponNoUseCouponCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    backgroundCouponView_->setFrame({15, 10, b.size.width - 30, b.size.height - 10});
    title_->setFrame({30, 10, b.size.width - 100, b.size.height - 10});
    // Centred on the card, which starts at 10 and is 10 shorter than the row: at height 73, y is
    // 10 + 33 / 2 = 26.5, so both centres are at 41.5.
    choose_->setFrame({b.size.width - 60, 10 + (b.size.height - 40) / 2, 30, 30});
}

void QVCreditCardRepaymentCouponNoUseCouponCell::handleChooseCouponEvent(QVSender) {
    if (chooseBlock_) chooseBlock_();
}
