/*
 * Shows a card and its bill in one row. init() creates the views and picks font sizes, logo size
 * and status position by screen class; layoutSubviews() reads those stored values, so the class is
 * examined once per cell. setCardInfoItem then copies a record's texts into the views and decides
 * from the bill's kind whether the mark button and the status text appear. A tap on the button
 * travels through a weak pointer to handleMarkStatusButtonEvent, which calls the page's block.
 */
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCardInfoCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"

namespace {

using platform::ui::Button;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::View;

bool cardInfoCellNarrow() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

std::shared_ptr<Label> cardInfoCellLabel(double size, std::uint32_t color) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

}  // namespace

void QVCreditCardRepaymentCardInfoCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    logo_ = View::make<platform::ui::ImageView>();
    contentView()->addSubview(logo_);
    bankName_ = cardInfoCellLabel(15, 0xFF333333);
    bankName_->setAccessibilityIdentifier("creditCardRepayBankName");
    contentView()->addSubview(bankName_);
    bankType_ = cardInfoCellLabel(12, 0xFF999999);
    contentView()->addSubview(bankType_);
    cardNumber_ = cardInfoCellLabel(18, 0xFF333333);
    cardNumber_->setAccessibilityIdentifier("creditCardRepayCardNumber");
    contentView()->addSubview(cardNumber_);
    // The button's width is fixed in layoutSubviews, so a longer title or a larger font here needs
    // a wider frame there.
    statusButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    statusButton_->setAccessibilityIdentifier("creditCardRepayMarkButton");
    statusButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556),
                                 platform::ui::ControlStateNormal);
    statusButton_->titleLabel()->setFont(QVFont::fontSize(12));
    statusButton_->layer().setBorderWidth(1);
    statusButton_->layer().setBorderColor(QVColor::colorWithValue(0xFFC8A556));
    statusButton_->layer().setCornerRadius(3);
    contentView()->addSubview(statusButton_);
    statusLabel_ = cardInfoCellLabel(12, 0xFFF25A2B);
    contentView()->addSubview(statusLabel_);

    const double scale = QVDeviceInfo::uiScaleForWidth();
    (void)scale;
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    // Zero means no fixed position: layoutSubviews then puts the status text 30 points below the
    // top row. Only the narrow screens store a real value.
    statusLabelTop_ = 0;
    if (cardInfoCellNarrow()) {
        cardNumber_->setFont(QVFont::fontSize(16));
        statusLabelTop_ = 48;
    } else if (type == KQVDeviceScreenSize6Plus) {
        cardNumber_->setFont(QVFont::fontSize(20));
        // Replaces the default of 24. layoutSubviews uses it for the logo's size, the height of
        // the name and category, and the start of the name.
        iconWidth_ = 30;
        bankName_->setFont(QVFont::fontSize(14));
        bankType_->setFont(QVFont::fontSize(11));
    } else {
        cardNumber_->setFont(QVFont::fontSize(18));
    }

    // The cell owns the button and so the handler; capturing the cell weakly avoids a cycle that
    // would keep it alive.
    std::weak_ptr<QVCreditCardRepaymentCardInfoCell> weak =
        std::static_pointer_cast<QVCreditCardRepaymentCardInfoCell>(shared_from_this());
    statusButton_->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](platform::ui::Control& sender) {
            if (auto self = weak.lock())
                self->handleMarkStatusButtonEvent(sender.shared_from_this());
        },
        platform::ui::ControlEventTouchUpInside);
    // Both stay hidden until setCardInfoItem finds a bill that calls for them, so a cell without a
    // record shows neither.
    statusButton_->setHidden(true);
    statusLabel_->setHidden(true);
}

void QVCreditCardRepaymentCardInfoCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    const double scale = QVDeviceInfo::uiScaleForWidth();
    const double top = 15 * scale;
    logo_->setFrame({15, top, iconWidth_, iconWidth_});
    // The name starts 9 × scale after the logo: at scale 1 with a 24-point logo, 15 + 24 + 9 = 48.
    // Its width then runs to the middle of the row.
    const double nameX = 15 + iconWidth_ + 9 * scale;
    bankName_->setFrame({nameX, top, b.size.width / 2 - nameX, iconWidth_});
    // Starts at the middle and ends 95 points before the right edge. On a 375-point row that is
    // from 187.5 to 280.
    bankType_->setFrame({b.size.width / 2, top, b.size.width / 2 - 95, iconWidth_});
    const double numberBottom = bankNumberLabelBottomConstraint();
    // Placed from the bottom up, so the number keeps its distance to the lower edge when the row
    // height changes. At scale 1 and height 121, y is 121 - 15 - 26 = 80.
    cardNumber_->setFrame({15, b.size.height - numberBottom - 26, b.size.width - 30, 26});
    // Wide enough for "标记为已还清" at its size; the card type ends where it begins.
    statusButton_->setFrame({b.size.width - 95, top, 80, 24});
    // At scale 1 the derived position is 15 + 30 = 45, which clears the button ending at 39. The
    // narrow screens use their stored 48 whatever the scale.
    const double statusTop = statusLabelTop_ > 0 ? statusLabelTop_ : top + 30;
    statusLabel_->setFrame({b.size.width / 2, statusTop, b.size.width / 2 - 15, 18});
    statusLabel_->setTextAlignment(platform::ui::TextAlignment::Right);
}

double QVCreditCardRepaymentCardInfoCell::bankNumberLabelBottomConstraint() const {
    return 15 * QVDeviceInfo::uiScaleForWidth();
}

// Uses the same three screen classes as init(); a class added in one place has to be added in the
// other.
double QVCreditCardRepaymentCardInfoCell::cellHeight() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    if (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S) return 102;
    if (type == KQVDeviceScreenSize6Plus) return 130;
    return 121;
}

std::shared_ptr<QVCreditCardRepaymentCardInfoCell>
QVCreditCardRepaymentCardInfoCell::cellFromTableView(platform::ui::TableView& tableView) {
    // The cast gives null both when the table has no cell to reuse and when the cell is of another
    // type, so either case leads to a new one.
    auto cell = std::dynamic_pointer_cast<QVCreditCardRepaymentCardInfoCell>(
        tableView.dequeueReusableCellWithIdentifier(kIdentifier));
    // A reused cell still carries its previous record and mark block, so the caller has to set
    // both again.
    if (!cell)
        cell = View::make<QVCreditCardRepaymentCardInfoCell>(
            platform::ui::TableViewCellStyle::Default, std::string(kIdentifier));
    return cell;
}

// Fills the whole row from one record, which may be null or lack bank or bill details. It does not
// touch the mark block.
void QVCreditCardRepaymentCardInfoCell::setCardInfoItem(
    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> item) {
    item_ = std::move(item);
    const auto texts = QVCreditCardRepaymentBankTextsOf(item_ ? item_->bankInfoItem : nullptr);
    QVImageLoader::setImageWithURL(logo_, texts.bankIconUrl, "buy_bank_logo");
    bankName_->setText(texts.bankName);
    bankType_->setText(texts.creditCardCategory);
    cardNumber_->setText(texts.creditCardNo);
    const auto bill = item_ ? item_->billInfoItem : nullptr;
    // Without a bill the kind is 0. The unpaid branch reads the bill without a null check, so the
    // unpaid constant must never be 0.
    const std::int64_t billType = bill ? bill->billType : 0;
    const std::string mark = bill ? bill->markString : std::string();
    if (billType == QVCreditCardRepaymentBillTypePaidOff) {
        // An empty title would leave a bare border on screen, so a paid-off bill shows the button
        // only when there is text for it.
        statusButton_->setHidden(mark.empty());
        statusButton_->setTitle(mark, platform::ui::ControlStateNormal);
        statusLabel_->setHidden(true);
    } else if (billType == QVCreditCardRepaymentBillTypeUnpaid) {
        // Unlike the paid-off case, the button shows here whatever its title. It has to be
        // unhidden explicitly because an earlier record may have hidden it.
        statusButton_->setHidden(false);
        statusButton_->setTitle(mark, platform::ui::ControlStateNormal);
        statusLabel_->setHidden(false);
        statusLabel_->setText(bill->overdueDesc);
    } else {
        // Hiding is enough here: the old title and status text stay in the views, but both
        // branches that show a view set its text again.
        statusButton_->setHidden(true);
        statusLabel_->setHidden(true);
    }
}

void QVCreditCardRepaymentCardInfoCell::handleMarkStatusButtonEvent(QVSender) {
    // Changes nothing in the row itself; a new bill state appears only after another
    // setCardInfoItem call.
    if (markBlock_) markBlock_();
}
