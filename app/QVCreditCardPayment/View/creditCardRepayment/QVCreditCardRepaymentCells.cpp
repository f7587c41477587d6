/*
 * Builds the table rows for repaying a credit card bill. A row makes its controls once in init(),
 * places them in layoutSubviews() by plain arithmetic on the content view's width, and takes its
 * data through setters that write straight into those controls, so init() has to run before a
 * setter does. A tap goes from the control through repayCellsConnect to a handle... method of the
 * cell, which runs the std::function the page stored, if there is one. The helpers at the top
 * share fonts, colours and this wiring. The two functions at the end pick the bill row's height
 * and cell from the same bill type and have to stay in step.
 */
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"
#include "platform/ui/Layer.h"

namespace {

using platform::ui::Button;
using platform::ui::Control;
using platform::ui::ControlStateNormal;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::View;

// The first two are a pair: the reserve row swaps its arrow between them while a finger is down on
// the button.
constexpr const char kRepayArrowImage[] = "icon_home_rightarrow_lightyellow";
constexpr const char kRepayArrowHighlightImage[] = "icon_rightArrow_highlight";
constexpr const char kRepayWarningImage[] = "icon_warning";

// Makes a label with font and colour but no text, frame or parent; the caller adds it to the
// content view and the cell's layoutSubviews() places it.
std::shared_ptr<Label> repayCellsLabel(double size, std::uint32_t color) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

// Sends the action for the events while the owner lives.
template <class Cell>
void repayCellsConnect(const std::shared_ptr<Control>& control, Cell* cell,
                       void (Cell::*action)(QVSender),
                       unsigned events = platform::ui::ControlEventTouchUpInside) {
    // Calls shared_from_this(), so the cell must already be owned by a shared_ptr: connect from
    // init(), not from a constructor. The closure keeps a weak pointer because the cell owns the
    // control and the control holds the closure; a strong one would close a cycle and the cell
    // would not be freed.
    std::weak_ptr<Cell> weak = std::static_pointer_cast<Cell>(cell->shared_from_this());
    control->addTarget(
        std::weak_ptr<const void>(cell->shared_from_this()),
        [weak, action](Control& sender) {
            // The locked pointer keeps the cell alive until the action returns, even if the page's
            // block drops the last other reference to it.
            if (auto self = weak.lock()) ((*self).*action)(sender.shared_from_this());
        },
        events);
}

// A clear button over the whole row that sends the action while the cell lives.
template <class Cell>
std::shared_ptr<Button> repayCellsRowButton(Cell* cell, const char* identifier,
                                            void (Cell::*action)(QVSender)) {
    // The button lands on top of whatever the content view already holds, so callers add their
    // text first and call this last. It comes back without a frame; layoutSubviews() has to
    // stretch it over the bounds.
    auto button = Button::buttonWithType(platform::ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(identifier);
    cell->contentView()->addSubview(button);
    repayCellsConnect(button, cell, action);
    return button;
}

// Turns off the selection highlight and paints the content view white. A cell that wants another
// colour sets it after this call, as the failed booking row does.
void repayCellsPlain(platform::ui::TableViewCell& cell) {
    cell.setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    cell.contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
}

// A row without its own background: the page's grey shows through.
void repayCellsClear(platform::ui::TableViewCell& cell) {
    // Both the cell and its content view are cleared, since either one left opaque would cover the
    // page behind.
    cell.setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(platform::ui::Color::clear());
    cell.contentView()->setBackgroundColor(platform::ui::Color::clear());
}

// The hidden warning line (icon and red text) of the entry and warning rows.
void repayCellsWarningLine(platform::ui::TableViewCell& cell, std::shared_ptr<ImageView>& icon,
                           std::shared_ptr<Label>& text, const char* identifier) {
    // Fills the caller's two members and leaves both views hidden. The cells have no setter for
    // this line: it is reached through tipsImageView() and tipsLabel(), and icon and text have to
    // be shown or hidden together. setReserveItem does not touch them, so a shown warning stays
    // until it is hidden the same way.
    icon = View::make<ImageView>();
    icon->setImage(platform::media::Image::named(kRepayWarningImage));
    icon->setHidden(true);
    cell.contentView()->addSubview(icon);
    text = repayCellsLabel(12, 0xFFF25A2B);
    text->setAccessibilityIdentifier(identifier);
    text->setHidden(true);
    cell.contentView()->addSubview(text);
}

}  // namespace

// Fen are hundredths of the shown unit, so 123456 fen become 1234.56 before formatting. The cast
// to double comes before the division, which keeps the two decimals. If the formatter gives no
// value the result is an empty string.
std::string QVCreditCardRepaymentMoneyText(const QVMoney& money) {
    return QVString::doubleValueStringFromDouble(static_cast<double>(money.fen()) / 100.0)
        .value_or(std::string());
}

// ---- Unpaid bill

void QVCreditCardRepaymentBillUnpaidCell::init() {
    TableViewCell::init();
    repayCellsPlain(*this);
    leaveTitle_ = repayCellsLabel(12, 0xFF999999);
    leaveTitle_->setText("本期剩余应还(元)");
    totalTitle_ = repayCellsLabel(12, 0xFF999999);
    totalTitle_->setText("本期账单(元)");
    dayTitle_ = repayCellsLabel(12, 0xFF999999);
    dayTitle_->setText("还款日");
    minTitle_ = repayCellsLabel(12, 0xFF999999);
    minTitle_->setText("最低还款(元)");
    leave_ = repayCellsLabel(15, 0xFF333333);
    total_ = repayCellsLabel(15, 0xFF333333);
    day_ = repayCellsLabel(15, 0xFF333333);
    min_ = repayCellsLabel(15, 0xFF333333);
    // Four columns share the row: on a narrow phone a title or a large figure shrinks to
    // fit its quarter rather than being cut.
    for (const auto& label :
         {leaveTitle_, totalTitle_, dayTitle_, minTitle_, leave_, total_, day_, min_}) {
        label->setAdjustsFontSizeToFitWidth(true);
        // At this limit a 15 point figure may go down to 9 points and a 12 point title to 7.2.
        label->setMinimumScaleFactor(0.6);
        contentView()->addSubview(label);
    }
}

void QVCreditCardRepaymentBillUnpaidCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The 30 is a margin of 15 on either side. On a content view 375 wide a column is 345 / 4 =
    // 86.25, so the columns start at 15, 101.25, 187.5 and 273.75 and the last ends at 360.
    const double w = (contentView()->bounds().size.width - 30) / 4;
    // Both arrays must keep the same order, as index i puts a title and its figure in the same
    // column: title from 12 to 28, figure from 36 to 56, inside the row's 70.
    const std::shared_ptr<Label> titles[] = {leaveTitle_, totalTitle_, dayTitle_, minTitle_};
    const std::shared_ptr<Label> values[] = {leave_, total_, day_, min_};
    for (int i = 0; i < 4; ++i) {
        titles[i]->setFrame({15 + w * i, 12, w, 16});
        values[i]->setFrame({15 + w * i, 36, w, 20});
    }
}

// Three figures go through the money text, while the repayment day is shown as the record has it.
// A null item blanks all four values and leaves the titles standing.
void QVCreditCardRepaymentBillUnpaidCell::setBillInfoItem(
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> item) {
    item_ = std::move(item);
    const auto money = [](const QVMoney& m) { return QVCreditCardRepaymentMoneyText(m); };
    leave_->setText(item_ ? money(item_->leaveAssets) : std::string());
    total_->setText(item_ ? money(item_->totalAssets) : std::string());
    min_->setText(item_ ? money(item_->minRepay) : std::string());
    day_->setText(item_ ? item_->repayDay : std::string());
}

// ---- Paid-off bill

void QVCreditCardRepaymentBillPaidOffCell::init() {
    TableViewCell::init();
    repayCellsPlain(*this);
    desc_ = repayCellsLabel(14, 0xFF333333);
    contentView()->addSubview(desc_);
}

void QVCreditCardRepaymentBillPaidOffCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The height is the fixed 45 of cellHeight(), not that of the bounds, so the table has to give
    // this row exactly that height for the text to sit right.
    desc_->setFrame({15, 0, contentView()->bounds().size.width - 30, cellHeight()});
}

void QVCreditCardRepaymentBillPaidOffCell::setBillInfoItem(
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> item) {
    item_ = std::move(item);
    desc_->setText(item_ ? item_->billPaidOffDesc : std::string());
}

// ---- Bill not imported

void QVCreditCardRepaymentBillUncheckCell::init() {
    TableViewCell::init();
    repayCellsPlain(*this);
    title_ = repayCellsLabel(14, 0xFFC8A556);
    title_->setText(kTitle);
    contentView()->addSubview(title_);
    // Made after the title, so it lies above it and takes the touches for the whole row.
    button_ = repayCellsRowButton(this, "creditCardRepayImportBill",
                                  &QVCreditCardRepaymentBillUncheckCell::handleClickEvent);
}

void QVCreditCardRepaymentBillUncheckCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    title_->setFrame({15, 0, b.size.width - 30, b.size.height});
    // The text keeps its side margins but the button gets the full bounds, so a tap at the very
    // edge counts too.
    button_->setFrame(b);
}

void QVCreditCardRepaymentBillUncheckCell::handleClickEvent(QVSender) {
    // The test matters because calling an empty std::function throws; a page that sets no block
    // simply gets no reaction. The other handlers follow the same pattern.
    if (clickBlock_) clickBlock_();
}

// ---- Restriction notice

void QVRestrictCell::init() {
    TableViewCell::init();
    setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFF7E6));
    marquee_ = View::make<QVMarqueeView>();
    marquee_->setTextColor(QVColor::colorWithValue(0xFFF5A623));
    contentView()->addSubview(marquee_);
    // Added after the marquee so that taps reach the button and not the moving text beneath it.
    button_ = repayCellsRowButton(this, "creditCardRepayRestrict",
                                  &QVRestrictCell::handleRestrictButtonEvent);
}

void QVRestrictCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    marquee_->setFrame({15, 0, b.size.width - 30, b.size.height});
    button_->setFrame(b);
}

// Puts the new text in first and then asks for the animation, so that the scrolling is started for
// this text. Every call asks again, also for a null item, whose text is empty.
void QVRestrictCell::setRestrictInfoItem(std::shared_ptr<QVRestrictInfoItem> item) {
    item_ = std::move(item);
    marquee_->setText(item_ ? item_->restrictText : std::string());
    marquee_->startMarqueeAnimationAfterDelay(1);
}

void QVRestrictCell::handleRestrictButtonEvent(QVSender) {
    // The button stays enabled for any record, and the choice is made here: just a record with
    // linkStatus 1 passes its linkUrl on. With another status, or no record, the tap does nothing.
    if (item_ && item_->linkStatus == 1 && restrictBlock_) restrictBlock_(item_->linkUrl);
}

// ---- Assets and arrival date

void QVCreditCardRepaymentTextRowCell::init() {
    // Creates caption_ and value_, which are null until then. A subclass has to call this before
    // it sets a caption or an identifier.
    TableViewCell::init();
    repayCellsPlain(*this);
    caption_ = repayCellsLabel(15, 0xFF333333);
    value_ = repayCellsLabel(15, 0xFF333333);
    value_->setTextAlignment(platform::ui::TextAlignment::Right);
    contentView()->addSubview(caption_);
    contentView()->addSubview(value_);
}

void QVCreditCardRepaymentTextRowCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // The caption ends at 125, where the value begins. The value's width takes off 140, that is
    // 125 plus a right margin of 15: on a width of 375 it is 235 wide and ends at 360.
    caption_->setFrame({15, 0, 110, b.size.height});
    value_->setFrame({125, 0, b.size.width - 140, b.size.height});
}

void QVCreditCardRepaymentCurrentAssetsCell::init() {
    QVCreditCardRepaymentTextRowCell::init();
    caption_->setText("可用余额");
    value_->setAccessibilityIdentifier("creditCardRepayCurrentAssets");
}

// Shows the text as given, so the caller does the money formatting. The label is the sole store:
// currentAssets() reads the text back from it.
void QVCreditCardRepaymentCurrentAssetsCell::setCurrentAssets(const std::string& text) {
    value_->setText(text);
}

void QVCreditCardRepaymentArriveDateCell::init() {
    QVCreditCardRepaymentTextRowCell::init();
    caption_->setText("到账时间");
}

void QVCreditCardRepaymentArriveDateCell::setArriveTime(const std::string& text) {
    value_->setText(text);
}

// ---- Amount and coupon line

void QVCreditCardRepaymentAmountCell::init() {
    TableViewCell::init();
    repayCellsPlain(*this);
    title_ = repayCellsLabel(15, 0xFF333333);
    title_->setText("还款金额");
    contentView()->addSubview(title_);
    field_ = View::make<QVTextField>();
    field_->setAccessibilityIdentifier("creditCardRepayAmountField");
    field_->setFont(QVFont::fontSize(20));
    field_->setPlaceholder("请输入还款金额");
    // This chooses the keyboard and nothing more. The cell does not check or limit the amount; the
    // page gets at the field through moneyTextField().
    field_->setKeyboardType(platform::ui::KeyboardType::DecimalPad);
    contentView()->addSubview(field_);
    yuan_ = repayCellsLabel(15, 0xFF333333);
    yuan_->setText("元");
    contentView()->addSubview(yuan_);
    couponTitle_ = repayCellsLabel(15, 0xFF333333);
    couponTitle_->setText("还款券");
    contentView()->addSubview(couponTitle_);
    couponLabel_ = repayCellsLabel(14, 0xFF333333);
    couponLabel_->setAccessibilityIdentifier("creditCardRepayCouponLabel");
    couponLabel_->setTextAlignment(platform::ui::TextAlignment::Right);
    contentView()->addSubview(couponLabel_);
    arrowButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    arrowButton_->setImage(platform::media::Image::named(kRepayArrowImage), ControlStateNormal);
    // The arrow is a button used as a picture. With interaction off it takes no touches of its
    // own, and the tap belongs to couponButton_ across the line.
    arrowButton_->setUserInteractionEnabled(false);
    contentView()->addSubview(arrowButton_);
    // Added last so that it lies over the coupon title, text and arrow. It needs no title or
    // image, since those views show through it.
    couponButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    couponButton_->setAccessibilityIdentifier("creditCardRepayCouponButton");
    contentView()->addSubview(couponButton_);
    repayCellsConnect(couponButton_, this,
                      &QVCreditCardRepaymentAmountCell::handleCouponButtonEvent);
}

void QVCreditCardRepaymentAmountCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // The row is two bands of 50, amount above and coupon below, which together make the 100 of
    // cellHeight(). The field ends 40 before the right edge, leaving a gap of 5 to the unit label,
    // which ends 15 before it.
    title_->setFrame({15, 0, 80, 50});
    field_->setFrame({95, 5, b.size.width - 135, 40});
    yuan_->setFrame({b.size.width - 35, 0, 20, 50});
    couponTitle_->setFrame({15, 50, 80, 50});
    // couponLabelRight_ is the space kept free on the right, set by setCouponItem. At 35 the text
    // stops 5 short of the arrow; at 20 it moves into the hidden arrow's place. On a width of 375
    // the label is 245 or 260 wide.
    couponLabel_->setFrame({95, 50, b.size.width - 95 - couponLabelRight_, 50});
    arrowButton_->setFrame({b.size.width - 30, 67, 15, 16});
    couponButton_->setFrame({0, 50, b.size.width, 50});
}

void QVCreditCardRepaymentAmountCell::setCouponItem(
    std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> item) {
    item_ = std::move(item);
    const std::string desc = item_ ? item_->repayCouponDesc : std::string();
    // Both branches set the same things: text, colour, enabled state, arrow and right inset. A new
    // property added to one has to be added to the other, or a reused cell keeps it from its
    // former record. A null item takes the second branch with an empty text.
    if (item_ && item_->repayCouponStatus == 1) {
        couponButton_->setEnabled(true);
        couponLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
        couponLabel_->setText(desc);
        // The description is passed on as HTML, with couponAttributedString as the buffer and the
        // label's present font. The alignment handed over is Left, so the line after this call
        // puts Right back; swapping the two could leave the text on the left.
        QVBaseUICommon::fillLable(couponLabel_, desc, couponAttributedString,
                                  platform::ui::TextAlignment::Left, couponLabel_->font());
        couponLabel_->setTextAlignment(platform::ui::TextAlignment::Right);
        arrowButton_->setHidden(false);
        couponLabelRight_ = 35;
    } else {
        // Drops the attributed text that a former status 1 record may have left on this label
        // before the grey plain text goes in.
        couponLabel_->setAttributedText(std::nullopt);
        couponLabel_->setText(desc);
        couponLabel_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
        couponButton_->setEnabled(false);
        arrowButton_->setHidden(true);
        couponLabelRight_ = 20;
    }
    // couponLabelRight_ is read in layoutSubviews() alone, so without this request the label would
    // keep the width of the previous record.
    setNeedsLayout();
}

void QVCreditCardRepaymentAmountCell::handleCouponButtonEvent(QVSender) {
    if (couponBlock_) couponBlock_();
}

// ---- Reserve entry and warning line

void QVCreditCardRepaymentReserveCell::init() {
    TableViewCell::init();
    repayCellsClear(*this);
    repayCellsWarningLine(*this, tipsImage_, tipsLabel_, "creditCardRepayWarning");
    reserveButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    reserveButton_->setAccessibilityIdentifier("creditCardRepayReserveButton");
    reserveButton_->setTitle(kReserveTitle, ControlStateNormal);
    reserveButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    reserveButton_->titleLabel()->setFont(QVFont::fontSize(13));
    contentView()->addSubview(reserveButton_);
    arrow_ = View::make<ImageView>();
    arrow_->setImage(platform::media::Image::named(kRepayArrowImage));
    contentView()->addSubview(arrow_);
    repayCellsConnect(reserveButton_, this,
                      &QVCreditCardRepaymentReserveCell::handleReserePaymentEvent);
    // The two closures below need just the arrow, so they hold it weakly and leave the cell out.
    // Together with the handler they form one gesture: touch down shows the highlighted arrow, and
    // a tap or dragging off the button brings the normal one back.
    std::weak_ptr<ImageView> weakArrow = arrow_;
    reserveButton_->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weakArrow](Control&) {
            if (auto arrow = weakArrow.lock())
                arrow->setImage(platform::media::Image::named(kRepayArrowHighlightImage));
        },
        platform::ui::ControlEventTouchDown);
    // A finger released outside the button sends no touch-up-inside, so handleReserePaymentEvent
    // would not run to restore the arrow; leaving the button does it here.
    reserveButton_->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weakArrow](Control&) {
            if (auto arrow = weakArrow.lock())
                arrow->setImage(platform::media::Image::named(kRepayArrowImage));
        },
        platform::ui::ControlEventTouchDragOutside);
}

void QVCreditCardRepaymentReserveCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    tipsImage_->setFrame({15, (b.size.height - 14) / 2, 14, 14});
    // The warning text runs from 33 to 117 before the right edge, 7 short of the button, which
    // begins at 110 before it. The button ends 2 before the arrow.
    tipsLabel_->setFrame({33, 0, b.size.width - 150, b.size.height});
    reserveButton_->setFrame({b.size.width - 110, 0, 80, b.size.height});
    arrow_->setFrame({b.size.width - 28, (b.size.height - 12) / 2, 8, 12});
}

void QVCreditCardRepaymentReserveCell::setReserveItem(
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> item) {
    item_ = std::move(item);
    // The record's hasReservation() decides, and a null item counts as not booked, so the entry
    // shows. The row itself stays either way because it also carries the warning line.
    const bool booked = item_ && item_->hasReservation();
    reserveButton_->setHidden(booked);
    arrow_->setHidden(booked);
}

void QVCreditCardRepaymentReserveCell::handleReserePaymentEvent(QVSender) {
    if (reserveBlock_) reserveBlock_();
    // Puts back the arrow that touch down had highlighted. It is set after the block has run; on a
    // tap the lock taken in repayCellsConnect still holds the cell, so arrow_ is valid whatever
    // the block did.
    arrow_->setImage(platform::media::Image::named(kRepayArrowImage));
}

// ---- Existing booking

void QVCreditCardRepaymentReserveRepayDataCell::init() {
    TableViewCell::init();
    repayCellsPlain(*this);
    icon_ = View::make<ImageView>();
    contentView()->addSubview(icon_);
    info_ = repayCellsLabel(13, 0xFF333333);
    info_->setAccessibilityIdentifier("creditCardRepayReserveInfo");
    contentView()->addSubview(info_);
    cancel_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    cancel_->setAccessibilityIdentifier("creditCardRepayReserveCancel");
    cancel_->titleLabel()->setFont(QVFont::fontSize(13));
    contentView()->addSubview(cancel_);
    repayCellsConnect(cancel_, this,
                      &QVCreditCardRepaymentReserveRepayDataCell::handleCancelRepayEvent);
}

void QVCreditCardRepaymentReserveRepayDataCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    icon_->setFrame({15, (b.size.height - 20) / 2, 20, 20});
    // The text ends 97 before the right edge and the cancel button starts 90 before it, which
    // leaves a gap of 7.
    info_->setFrame({43, 0, b.size.width - 140, b.size.height});
    cancel_->setFrame({b.size.width - 90, 0, 75, b.size.height});
}

void QVCreditCardRepaymentReserveRepayDataCell::setReserveRepayDataItem(
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> item) {
    item_ = std::move(item);
    QVImageLoader::setImageWithURL(icon_, item_ ? item_->reserveIconUrl : std::string(),
                                   "creditcard_reserve_placeholder");
    info_->setText(item_ ? item_->reserveDesc : std::string());
    cancel_->setTitle(item_ ? item_->reservePrompt : std::string(), ControlStateNormal);
    // A null item is not locked, so its button is enabled and gold with an empty title. Colour and
    // enabled state both follow this one flag and are written on every call, so a reused cell does
    // not stay locked.
    const bool locked = item_ && item_->reserveStatus == 3;
    cancel_->setTitleColor(QVColor::colorWithValue(locked ? 0xFF333333 : 0xFFC8A556),
                           ControlStateNormal);
    cancel_->setEnabled(!locked);
}

void QVCreditCardRepaymentReserveRepayDataCell::handleCancelRepayEvent(QVSender) {
    if (cancelBlock_) cancelBlock_();
}

// ---- Failed booking

namespace {

// Shared by the layout and by the height calculation. Both must use the same numbers, or the text
// would wrap differently from what the row's height was worked out for.
constexpr double kRepayFailedTextX = 35;
constexpr double kRepayFailedButtonWidth = 64;
constexpr double kRepayFailedPad = 12;

// Takes off the text's left edge, the right margin of 15, the button and a gap of 8. A row 375
// wide leaves 375 - 35 - 15 - 64 - 8 = 253: the text ends at 288 and the button starts at 296.
double repayFailedTextWidth(double rowWidth) {
    return rowWidth - kRepayFailedTextX - 15 - kRepayFailedButtonWidth - 8;
}

// Used for the shown label and for the one that cellHeight measures with, so font and wrapping
// agree. Zero lines means no limit on their number.
std::shared_ptr<Label> repayFailedLabel() {
    auto label = repayCellsLabel(13, 0xFFF25A2B);
    label->setNumberOfLines(0);
    return label;
}

}  // namespace

void QVCreditCardRepaymentReserveFailedCell::init() {
    TableViewCell::init();
    repayCellsPlain(*this);
    // Replaces the white that repayCellsPlain has just set, so it has to come after that call.
    contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFF7E6));
    icon_ = View::make<ImageView>();
    icon_->setImage(platform::media::Image::named(kRepayWarningImage));
    contentView()->addSubview(icon_);
    label_ = repayFailedLabel();
    label_->setAccessibilityIdentifier("creditCardRepayReserveFailed");
    contentView()->addSubview(label_);
    rebook_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    rebook_->setAccessibilityIdentifier("creditCardRepayRebook");
    rebook_->setTitle(kRebookTitle, ControlStateNormal);
    rebook_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    rebook_->titleLabel()->setFont(QVFont::fontSize(13));
    contentView()->addSubview(rebook_);
    repayCellsConnect(rebook_, this, &QVCreditCardRepaymentReserveFailedCell::handleRebookEvent);
}

void QVCreditCardRepaymentReserveFailedCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    const double width = repayFailedTextWidth(b.size.width);
    // Asks how high the text gets when wrapped at this width; 1000 is just a generous upper bound
    // for the answer.
    const double height = label_->sizeThatFits({width, 1000}).height;
    // The extra 2 sets the icon slightly below the text's top edge, beside its first line, however
    // many lines follow. The button is centred in the whole row instead.
    icon_->setFrame({15, kRepayFailedPad + 2, 14, 14});
    label_->setFrame({kRepayFailedTextX, kRepayFailedPad, width, height});
    rebook_->setFrame({b.size.width - 15 - kRepayFailedButtonWidth, (b.size.height - 30) / 2,
                       kRepayFailedButtonWidth, 30});
}

// Measures with a throwaway label, so the table can ask for the height before a cell exists. The
// text height is rounded up, so that no part of a line is lost, and padded by 12 above and below,
// with 50 as the least: a text 15.6 high gives 16 + 24 = 40 and so 50, one 47.3 high gives 48 + 24
// = 72.
double QVCreditCardRepaymentReserveFailedCell::cellHeight(const std::string& text) {
    auto label = repayFailedLabel();
    label->setText(text);
    // Uses the screen's width where layoutSubviews() uses the content view's, so the two agree as
    // long as the row spans the screen. In a narrower row the text would wrap sooner and need more
    // height than this returns.
    const double width = repayFailedTextWidth(QVDeviceInfo::screenWidth());
    return std::max(50.0,
                    std::ceil(label->sizeThatFits({width, 1000}).height) + 2 * kRepayFailedPad);
}

// Lays the label out again for the new text but does not change the row's height. The table has to
// take that from cellHeight with the same text.
void QVCreditCardRepaymentReserveFailedCell::setFailedText(const std::string& text) {
    label_->setText(text);
    setNeedsLayout();
}

void QVCreditCardRepaymentReserveFailedCell::handleRebookEvent(QVSender) {
    if (rebookBlock_) rebookBlock_();
}

// ---- Pay row

void QVCreditCardRepaymentImmediatelyPayCell::init() {
    TableViewCell::init();
    repayCellsClear(*this);
    payButton_ = View::make<QVCommonButton>();
    payButton_->setCommonButtonStyle(0);
    payButton_->setAccessibilityIdentifier("creditCardRepayPayButton");
    payButton_->setTitle(kPayTitle, ControlStateNormal);
    // Starts disabled, and nothing in this cell enables it; that is done through
    // immediatelyRepayButton().
    payButton_->setEnabled(false);
    contentView()->addSubview(payButton_);
    checkBox_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    checkBox_->setAccessibilityIdentifier("creditCardRepayAgreeBox");
    checkBox_->setImage(platform::media::Image::named("buy_protocol_unselected"),
                        ControlStateNormal);
    checkBox_->setImage(platform::media::Image::named("buy_protocol_selected"),
                        platform::ui::ControlStateSelected);
    // Agreed unless the user unticks it.
    checkBox_->setSelected(true);
    contentView()->addSubview(checkBox_);
    agree_ = repayCellsLabel(12, 0xFF999999);
    agree_->setText(kAgreeTitle);
    contentView()->addSubview(agree_);
    protocolButton_ = Button::buttonWithType(platform::ui::ButtonType::Custom);
    protocolButton_->setAccessibilityIdentifier("creditCardRepayProtocol");
    protocolButton_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    protocolButton_->titleLabel()->setFont(QVFont::fontSize(12));
    contentView()->addSubview(protocolButton_);
    repayCellsConnect(payButton_, this,
                      &QVCreditCardRepaymentImmediatelyPayCell::handleImmediatelyRepayEvent);
    repayCellsConnect(checkBox_, this,
                      &QVCreditCardRepaymentImmediatelyPayCell::handleCheckBoxBtnEvent);
    repayCellsConnect(protocolButton_, this,
                      &QVCreditCardRepaymentImmediatelyPayCell::handleClickProtocolBtnEvent);
}

void QVCreditCardRepaymentImmediatelyPayCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // At a scale of 1 this is 59 - 14 = 45, so the button runs from 10 to 55 and the agreement
    // line from 61 to 79. cellHeight() then gives 87, leaving 8 below.
    const double buttonHeight = std::ceil(59 * QVDeviceInfo::uiScaleForWidth()) - 14;
    payButton_->setFrame({15, 10, b.size.width - 30, buttonHeight});
    const double y = 10 + buttonHeight + 6;
    checkBox_->setFrame({15, y, 18, 18});
    agree_->setFrame({37, y, 100, 18});
    protocolButton_->setFrame({137, y, b.size.width - 152, 18});
}

double QVCreditCardRepaymentImmediatelyPayCell::cellHeight() {
    // Must use the same rounded term as layoutSubviews(). The content ends at that term plus 20,
    // so adding 28 keeps 8 free below the agreement line at any scale.
    return std::ceil(59 * QVDeviceInfo::uiScaleForWidth()) + 28;
}

// Shows the name now and keeps the record, because the link is read from it later, when the name
// is tapped.
void QVCreditCardRepaymentImmediatelyPayCell::setProtocolItem(
    std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> item) {
    item_ = std::move(item);
    protocolButton_->setTitle(item_ ? item_->protocolName : std::string(), ControlStateNormal);
}

void QVCreditCardRepaymentImmediatelyPayCell::handleImmediatelyRepayEvent(QVSender) {
    // Passes the tap on without looking at the check box; the agreement reaches the page
    // separately, through updateBlock_.
    if (payBlock_) payBlock_();
}

void QVCreditCardRepaymentImmediatelyPayCell::handleCheckBoxBtnEvent(QVSender) {
    // The flip comes before the report, so the block gets the new state: the first tap after
    // init() unticks the box and passes false.
    checkBox_->setSelected(!checkBox_->isSelected());
    if (updateBlock_) updateBlock_(checkBox_->isSelected());
}

void QVCreditCardRepaymentImmediatelyPayCell::handleClickProtocolBtnEvent(QVSender) {
    // Runs the block even when there is no record, with an empty string for the link, so the
    // page's block has to cope with that. The restriction row differs: it stays silent without a
    // record.
    if (protocolBlock_) protocolBlock_(item_ ? item_->protocolLinkUrl : std::string());
}

// ---- Warning line of the reservation page

void QVCreditCardRepaymentWarningCell::init() {
    TableViewCell::init();
    repayCellsClear(*this);
    repayCellsWarningLine(*this, tipsImage_, tipsLabel_, "creditCardReserveWarning");
}

void QVCreditCardRepaymentWarningCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    tipsImage_->setFrame({15, (b.size.height - 14) / 2, 14, 14});
    // The same line as in the reserve row, but with no button beside it, so the text may run up to
    // 15 before the right edge.
    tipsLabel_->setFrame({33, 0, b.size.width - 48, b.size.height});
}

// ---- The bill row

double QVCreditCardRepaymentBillRowHeight(
    const std::shared_ptr<QVCreditCardRepaymentBillInfoItem>& bill) {
    // A null bill is looked up as type 0, here and in QVCreditCardRepaymentBillRowCell alike. A
    // type added to one switch must be added to the other, or a row would get a height without a
    // cell or the reverse.
    switch (bill ? bill->billType : 0) {
        case QVCreditCardRepaymentBillTypeUnchecked:
            return QVCreditCardRepaymentBillUncheckCell::cellHeight();
        case QVCreditCardRepaymentBillTypePaidOff:
            return QVCreditCardRepaymentBillPaidOffCell::cellHeight();
        case QVCreditCardRepaymentBillTypeUnpaid:
            return QVCreditCardRepaymentBillUnpaidCell::cellHeight();
        default:
            return 0;
    }
}

std::shared_ptr<platform::ui::TableViewCell> QVCreditCardRepaymentBillRowCell(
    platform::ui::TableView& tableView,
    const std::shared_ptr<QVCreditCardRepaymentBillInfoItem>& bill,
    std::function<void()> onImport) {
    switch (bill ? bill->billType : 0) {
        case QVCreditCardRepaymentBillTypeUnchecked: {
            auto cell =
                QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentBillUncheckCell>(tableView);
            // Set on every call, since a cell taken from the table for reuse still holds the block
            // of its earlier use. The other forms take no tap, so there onImport is dropped
            // unused.
            cell->setClickBlock(std::move(onImport));
            return cell;
        }
        case QVCreditCardRepaymentBillTypePaidOff: {
            auto cell =
                QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentBillPaidOffCell>(tableView);
            cell->setBillInfoItem(bill);
            return cell;
        }
        case QVCreditCardRepaymentBillTypeUnpaid: {
            auto cell =
                QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentBillUnpaidCell>(tableView);
            cell->setBillInfoItem(bill);
            return cell;
        }
        default:
            // The partner of the height 0 above: callers have to expect null and leave the bill
            // row out.
            return nullptr;
    }
}
