/*
 * Builds and lays out the two rows: one with the amount field above a date line, the other with a
 * fixed notice about the balance. Both create their views once in init and place them again in
 * layoutSubviews from the content view's current width. The date line does not choose a date
 * itself: a tap goes through handleDateButtonEvent to the block, and the result has to be written
 * to the label from outside.
 */
#include "QVCreditCardPayment/View/ReserveRepayment/QVCreditCardReserveRepaymentCells.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

namespace {

// The label comes back without a parent, frame or text; the caller supplies all three.
std::shared_ptr<platform::ui::Label> reserveCellsLabel(double size, std::uint32_t color) {
    auto label = platform::ui::View::make<platform::ui::Label>();
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

}  // namespace

void QVCreditCardReserveRepaymentAmountCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    title_ = reserveCellsLabel(15, 0xFF333333);
    title_->setText("还款金额");
    contentView()->addSubview(title_);
    field_ = platform::ui::View::make<QVTextField>();
    field_->setAccessibilityIdentifier("creditCardReserveAmountField");
    field_->setFont(QVFont::fontSize(18));
    field_->setKeyboardType(platform::ui::KeyboardType::DecimalPad);
    contentView()->addSubview(field_);
    dateTitle_ = reserveCellsLabel(15, 0xFF333333);
    dateTitle_->setText("还款日期");
    contentView()->addSubview(dateTitle_);
    // This light grey suits the placeholder. The cell does not change the colour when a date
    // replaces the text.
    dateLabel_ = reserveCellsLabel(15, 0xFFCCCCCC);
    dateLabel_->setAccessibilityIdentifier("creditCardReserveDateLabel");
    dateLabel_->setText(kDatePlaceholder);
    dateLabel_->setTextAlignment(platform::ui::TextAlignment::Right);
    contentView()->addSubview(dateLabel_);
    dateButton_ = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    dateButton_->setAccessibilityIdentifier("creditCardReserveDateButton");
    // Added after the date title and label so that it lies over them and takes taps anywhere on
    // the date line.
    contentView()->addSubview(dateButton_);
    // A weak capture, because the cell owns the button that keeps the handler.
    std::weak_ptr<QVCreditCardReserveRepaymentAmountCell> weak =
        std::static_pointer_cast<QVCreditCardReserveRepaymentAmountCell>(shared_from_this());
    dateButton_->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](platform::ui::Control& sender) {
            if (auto self = weak.lock()) self->handleDateButtonEvent(sender.shared_from_this());
        },
        platform::ui::ControlEventTouchUpInside);
}

void QVCreditCardReserveRepaymentAmountCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // Two bands of 50 make up the cellHeight of 100. At width 320 the field and the date label
    // both run from 95 to 305, leaving 15 on the right.
    title_->setFrame({15, 0, 80, 50});
    field_->setFrame({95, 5, b.size.width - 110, 40});
    dateTitle_->setFrame({15, 50, 80, 50});
    dateLabel_->setFrame({95, 50, b.size.width - 110, 50});
    dateButton_->setFrame({0, 50, b.size.width, 50});
}

void QVCreditCardReserveRepaymentAmountCell::handleDateButtonEvent(QVSender) {
    // Without a block the tap is ignored.
    if (dateBlock_) dateBlock_();
}

void QVCreditCardReserveRepaymentTipsCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    // Both the cell and its content view are cleared; either one left opaque would cover the
    // table's background.
    setBackgroundColor(platform::ui::Color::clear());
    contentView()->setBackgroundColor(platform::ui::Color::clear());
    tips_ = reserveCellsLabel(12, 0xFF999999);
    tips_->setNumberOfLines(0);
    tips_->setText("预约还款将在您选择的日期从余额中扣款还款，请保证当日余额充足。");
    contentView()->addSubview(tips_);
}

void QVCreditCardReserveRepaymentTipsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // The frame is fixed: 10 above, 50 of text and 10 below give the cellHeight of 70. A longer
    // notice needs both numbers raised together.
    tips_->setFrame({15, 10, b.size.width - 30, 50});
}
