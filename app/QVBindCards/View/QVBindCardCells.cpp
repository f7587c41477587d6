/*
 * Builds the rows of a bank-card form and positions their contents by hand. In each cell, init
 * creates the subviews and layoutSubviews computes their frames from the current width, so a
 * resize needs no new views. Static titles and separators have no members and are found again by
 * tag, which ties the tag numbers in the two methods together. Taps travel from a button through a
 * weak reference to the cell and on to a block that the host has stored there. The two bank rows
 * share one base class, which wires its buttons to virtual hooks and leaves the position of the
 * phone and code lines to the subclass.
 */
#include "QVBindCards/View/QVBindCardCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"
#include "platform/ui/TextMeasure.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
constexpr double kBindCardMargin = 15;
constexpr double kBindCardLabelWidth = 90;
// The form rows are stacked in units of this height, while the header's cellHeight values are
// plain numbers. Three lines make the 150 of one bank row, four make the 200 of the other, and 70
// + 2 * 50 makes the 170 of the top cell. Changing it means changing those numbers too.
constexpr double kBindCardLineHeight = 50;
constexpr std::uint32_t kBindCardTextColor = 0xFF333333;
constexpr std::uint32_t kBindCardHintColor = 0xFF999999;
constexpr std::uint32_t kBindCardLineColor = 0xFFE5E5E5;
constexpr std::uint32_t kBindCardWarningColor = 0xFFFF6A4D;

template <class T>
std::shared_ptr<T> dequeueBindCardCell(TableView& tableView, const char* identifier) {
    // The cast yields null both when the queue has no cell and when the queued cell is of another
    // type, so either case falls through to a new cell.
    if (auto cell =
            std::dynamic_pointer_cast<T>(tableView.dequeueReusableCellWithIdentifier(identifier)))
        return cell;
    // The new cell carries the same identifier that was asked for, which is what lets a later
    // dequeue find it.
    return View::make<T>(TableViewCellStyle::Default, identifier);
}

// Gives button handlers a reference that does not keep the cell alive. shared_from_this needs a
// cell already owned by a shared_ptr, so this is called from init and must not move into a
// constructor.
template <class T>
std::weak_ptr<T> weakCell(T* cell) {
    return std::static_pointer_cast<T>(cell->shared_from_this());
}

void prepareBindCardCell(TableViewCell& cell, double height) {
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(Color::white());
    // The width of 375 is only a starting value, as layoutSubviews works from the actual bounds.
    // Callers that need another height or background must set it after this call, or it is
    // overwritten here.
    cell.setFrame(Rect{0, 0, 375, height});
}

std::shared_ptr<Label> makeBindCardLabel(const std::string& text, double size,
                                         std::uint32_t color) {
    auto label = View::make<Label>();
    label->setText(text);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

std::shared_ptr<QVTextField> makeBindCardField(const std::string& placeholder,
                                               const std::string& identifier) {
    auto field = View::make<QVTextField>();
    field->setFont(QVFont::fontSize(15));
    field->setTextColor(QVColor::colorWithValue(kBindCardTextColor));
    field->setPlaceholder(placeholder);
    field->setAccessibilityIdentifier(identifier);
    return field;
}

std::shared_ptr<View> makeBindCardLine() {
    auto line = View::make<View>();
    line->setBackgroundColor(QVColor::colorWithValue(kBindCardLineColor));
    return line;
}

// A button running the cell's handler (the cell held weakly).
template <class T>
std::shared_ptr<Button> makeBindCardButton(T* cell, void (T::*handler)(),
                                           const std::string& identifier) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setAccessibilityIdentifier(identifier);
    // The cell owns the button and the button owns its handler, so a strong capture here would
    // close a cycle and the cell would never be freed.
    auto weak = weakCell(cell);
    button->addTarget(
        [weak, handler](Control&) {
            // The locked pointer keeps the cell alive while the handler runs. The call through a
            // pointer to a virtual member dispatches on the real type, so a handler named in the
            // base class reaches the subclass's override.
            if (auto self = weak.lock()) ((*self).*handler)();
        },
        ControlEventTouchUpInside);
    return button;
}

// Calling an empty std::function throws, so a button whose block was not set does nothing instead.
void runBindCardBlock(const QVBindCardCellBlock& block) {
    if (block) block();
}

// A cell that has no width yet is laid out as if 375 wide. With 0 the subtractions in the layout
// code would turn negative, for instance 0 - 105 - 47 = -152 for the card number field.
double bindCardWidth(const TableViewCell& cell) {
    const double width = cell.bounds().size.width;
    return width > 0 ? width : 375;
}
}  // namespace

// ---- Top: holder's name and ID number

void QVBindCardTopCell::init() {
    TableViewCell::init();
    prepareBindCardCell(*this, cellHeight());
    auto content = contentView();
    textFieldCardOwner = makeBindCardField("请输入持卡人姓名", "bindCardOwnerName");
    textFieldOwnerIDNumber = makeBindCardField("请输入持卡人身份证号", "bindCardOwnerIdNo");
    content->addSubview(textFieldCardOwner);
    content->addSubview(textFieldOwnerIDNumber);
    // Both handlers below copy this weak reference. They read the block from the cell at the time
    // of the tap, so a block set or replaced after init is the one that runs.
    auto weak = weakCell(this);
    cardHolderDescButton = Button::buttonWithType(ButtonType::Custom);
    cardHolderDescButton->setTitle("持卡人说明", ControlStateNormal);
    cardHolderDescButton->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    // Sized to its own 70 points, which leave the holder's field room for its whole
    // placeholder on a 320-point phone.
    cardHolderDescButton->titleLabel()->setFont(QVFont::fontSize(13));
    cardHolderDescButton->setAccessibilityIdentifier("bindCardHolderHelpButton");
    cardHolderDescButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock())
                runBindCardBlock(self->bindCardCardHolderDescCellButtonBlock_);
        },
        ControlEventTouchUpInside);
    supportCardListButton = Button::buttonWithType(ButtonType::Custom);
    supportCardListButton->setTitle("支持银行", ControlStateNormal);
    supportCardListButton->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    supportCardListButton->titleLabel()->setFont(QVFont::fontSize(14));
    supportCardListButton->setAccessibilityIdentifier("bindCardSupportBanksButton");
    supportCardListButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock())
                runBindCardBlock(self->bindCardCheckSupportCardListButtonBlock_);
        },
        ControlEventTouchUpInside);
    content->addSubview(cardHolderDescButton);
    content->addSubview(supportCardListButton);
    auto title = makeBindCardLabel("请绑定持卡人本人的储蓄卡", 13, kBindCardHintColor);
    // Tags 1 to 4 are how layoutSubviews finds these views again. They must stay distinct within
    // this cell and match the numbers used there, because a lookup that fails just skips the
    // frame.
    title->setTag(1);
    content->addSubview(title);
    auto nameLabel = makeBindCardLabel("持卡人", 15, kBindCardTextColor);
    nameLabel->setTag(2);
    content->addSubview(nameLabel);
    auto idLabel = makeBindCardLabel("身份证", 15, kBindCardTextColor);
    idLabel->setTag(3);
    content->addSubview(idLabel);
    auto line = makeBindCardLine();
    line->setTag(4);
    content->addSubview(line);
}

void QVBindCardTopCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bindCardWidth(*this);
    auto content = contentView();
    // At a width of 375 the title runs from 15 to 280, exactly where the 80-point bank list button
    // begins.
    if (auto title = content->viewWithTag(1))
        title->setFrame(Rect{kBindCardMargin, 20, width - 2 * kBindCardMargin - 80, 30});
    supportCardListButton->setFrame(Rect{width - kBindCardMargin - 80, 20, 80, 30});
    // The two input lines start here and take 50 points each, so they fill 70 to 170, the bottom
    // of the cell.
    const double top = 70;
    if (auto label = content->viewWithTag(2))
        label->setFrame(Rect{kBindCardMargin, top, kBindCardLabelWidth, kBindCardLineHeight});
    // The title's own width (its font grows on the 414-point phone), 70 points at least.
    const double kHolderHelpWidth = std::max(
        70.0,
        std::ceil(measureText(cardHolderDescButton->titleForState(ControlStateNormal).value_or(""),
                              cardHolderDescButton->titleLabel()->font())
                      .size.width) +
            4);
    // The field gives up whatever the help button needs, plus a gap of 5. At a width of 375 with a
    // 70-point button it is 375 - 30 - 90 - 70 - 5 = 180 wide and ends at 285, and the button
    // starts at 290. At 320 the field still has 125. A title measured at 71.2 would make the
    // button 72 + 4 = 76 wide.
    textFieldCardOwner->setFrame(
        Rect{kBindCardMargin + kBindCardLabelWidth, top,
             width - 2 * kBindCardMargin - kBindCardLabelWidth - kHolderHelpWidth - 5,
             kBindCardLineHeight});
    cardHolderDescButton->setFrame(Rect{width - kBindCardMargin - kHolderHelpWidth, top,
                                        kHolderHelpWidth, kBindCardLineHeight});
    // The separator is inset on the left only and runs to the right edge of the cell.
    if (auto line = content->viewWithTag(4))
        line->setFrame(
            Rect{kBindCardMargin, top + kBindCardLineHeight, width - kBindCardMargin, 0.5});
    if (auto label = content->viewWithTag(3))
        label->setFrame(Rect{kBindCardMargin, top + kBindCardLineHeight, kBindCardLabelWidth,
                             kBindCardLineHeight});
    textFieldOwnerIDNumber->setFrame(
        Rect{kBindCardMargin + kBindCardLabelWidth, top + kBindCardLineHeight,
             width - 2 * kBindCardMargin - kBindCardLabelWidth, kBindCardLineHeight});
}

std::shared_ptr<QVBindCardTopCell> QVBindCardTopCell::cellWithTableView(TableView& tableView) {
    return dequeueBindCardCell<QVBindCardTopCell>(tableView, kIdentifier);
}

// ---- Card number

void QVBindCardNumberCell::init() {
    TableViewCell::init();
    prepareBindCardCell(*this, cellHeight());
    auto content = contentView();
    auto label = makeBindCardLabel("卡号", 15, kBindCardTextColor);
    label->setTag(1);
    content->addSubview(label);
    cardNumberTextField = makeBindCardField("请输入银行卡号", "bindCardNumber");
    content->addSubview(cardNumberTextField);
    ocrImageView = View::make<ImageView>();
    // The image is kept in a variable because its absence also decides whether the button below
    // gets a text title.
    auto cameraIcon = Image::named("bindcard_camera");
    ocrImageView->setImage(cameraIcon);
    content->addSubview(ocrImageView);
    auto weak = weakCell(this);
    eventButton = Button::buttonWithType(ButtonType::Custom);
    eventButton->setAccessibilityIdentifier("bindCardScanButton");
    // Without the icon among the resources the button says what it does.
    if (!cameraIcon) {
        eventButton->setTitle("扫描", ControlStateNormal);
        eventButton->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
        eventButton->titleLabel()->setFont(QVFont::fontSize(13));
    }
    eventButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) runBindCardBlock(self->bindCardNumberCellOcrEventBlock_);
        },
        ControlEventTouchUpInside);
    // Added after the field and the icon, so the button lies on top of them and receives the taps
    // made on the icon.
    content->addSubview(eventButton);
}

void QVBindCardNumberCell::setTrailingConstantOfTextField(double constant) {
    // The value is stored first because layoutSubviews reads it, and the forced layout then
    // applies it before this method returns. Only the field changes: the icon and the scan button
    // keep their frames and visibility, and the value stays with the cell until it is set again.
    trailingConstantOfTextField_ = constant;
    setNeedsLayout();
    layoutIfNeeded();
}

void QVBindCardNumberCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bindCardWidth(*this);
    if (auto label = contentView()->viewWithTag(1))
        label->setFrame(Rect{kBindCardMargin, 0, kBindCardLabelWidth, cellHeight()});
    const double left = kBindCardMargin + kBindCardLabelWidth;
    // With the default gap of 47 and a width of 375 the field is 375 - 105 - 47 = 223 wide and
    // ends at 328, where the scan button starts.
    cardNumberTextField->setFrame(
        Rect{left, 0, width - left - trailingConstantOfTextField_, cellHeight()});
    ocrImageView->setFrame(Rect{width - 37, 13, 24, 24});
    // The tap area is larger than the icon: at 375 it covers 328 to 375 over the full height,
    // while the icon occupies only 338 to 362.
    eventButton->setFrame(Rect{width - 47, 0, 47, cellHeight()});
}

std::shared_ptr<QVBindCardNumberCell> QVBindCardNumberCell::cellWithTableView(
    TableView& tableView) {
    return dequeueBindCardCell<QVBindCardNumberCell>(tableView, kIdentifier);
}

// ---- Bank rows

void QVBindCardBankCellBase::init() {
    TableViewCell::init();
    // 150 is the height for the bank, phone and code lines. A subclass with more lines sets its
    // own frame after calling this init.
    prepareBindCardCell(*this, 150);
    auto content = contentView();
    auto bankTitle = makeBindCardLabel("银行", 15, kBindCardTextColor);
    bankTitle->setTag(1);
    content->addSubview(bankTitle);
    bankPlaceHolderLabel = makeBindCardLabel("请选择银行", 15, kBindCardHintColor);
    content->addSubview(bankPlaceHolderLabel);
    bankInfoView = View::make<View>();
    // Starts in the same state that setBankInfo produces for a null bank: placeholder visible,
    // bank details hidden.
    bankInfoView->setHidden(true);
    // The logo gets its only frame here, since layoutSubviews does not touch it. The coordinates
    // are relative to bankInfoView, and 13 centres 24 points in a 50-point line.
    bankLogo = View::make<ImageView>(Rect{0, 13, 24, 24});
    bankNameLabel = makeBindCardLabel("", 15, kBindCardTextColor);
    bankNameLabel->setAccessibilityIdentifier("bindCardBankName");
    bankDescriptionLabel = makeBindCardLabel("", 11, kBindCardHintColor);
    bankInfoView->addSubview(bankLogo);
    bankInfoView->addSubview(bankNameLabel);
    bankInfoView->addSubview(bankDescriptionLabel);
    content->addSubview(bankInfoView);
    bankArrowImageView = View::make<ImageView>();
    bankArrowImageView->setImage(Image::named("bank_left_icon"));
    content->addSubview(bankArrowImageView);
    // The handler is a pure virtual hook, so one button set up here runs the block of whichever
    // subclass the cell belongs to.
    bankButton = makeBindCardButton<QVBindCardBankCellBase>(
        this, &QVBindCardBankCellBase::runSelectBank, "bindCardBankButton");
    // Lies above the placeholder, the bank details and the arrow, so a tap anywhere on the bank
    // line opens the selection.
    content->addSubview(bankButton);

    auto phoneTitle = makeBindCardLabel("手机号", 15, kBindCardTextColor);
    phoneTitle->setTag(2);
    content->addSubview(phoneTitle);
    phoneNumberTextField = makeBindCardField("银行预留手机号", "bindCardPhone");
    content->addSubview(phoneNumberTextField);
    phoneTipsButton = makeBindCardButton<QVBindCardBankCellBase>(
        this, &QVBindCardBankCellBase::runShowTips, "bindCardPhoneHelpButton");
    phoneTipsButton->setTitle("?", ControlStateNormal);
    phoneTipsButton->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    content->addSubview(phoneTipsButton);

    auto codeTitle = makeBindCardLabel("验证码", 15, kBindCardTextColor);
    codeTitle->setTag(3);
    content->addSubview(codeTitle);
    verifyCodeTextField = makeBindCardField("短信验证码", "bindCardSmsCode");
    content->addSubview(verifyCodeTextField);
    verifyCodeButton = makeBindCardButton<QVBindCardBankCellBase>(
        this, &QVBindCardBankCellBase::runVerifyCode, "bindCardGetCodeButton");
    verifyCodeButton->setTitle("获取验证码", ControlStateNormal);
    // The disabled state has a title of its own, so a new title for the normal state alone does
    // not show while the button is disabled.
    verifyCodeButton->setTitle("获取验证码", ControlStateDisabled);
    verifyCodeButton->setTitleColor(QVColor::colorWithValue(0xFFF5A623), ControlStateNormal);
    verifyCodeButton->setTitleColor(QVColor::colorWithValue(kBindCardHintColor),
                                    ControlStateDisabled);
    content->addSubview(verifyCodeButton);
    // Tag 10 is the separator under the bank line, placed by this class's layoutSubviews. Tags 11
    // and 12 belong to the phone and code lines and get their frames in layoutPhoneAndCode.
    for (int tag = 10; tag < 13; ++tag) {
        auto line = makeBindCardLine();
        line->setTag(tag);
        content->addSubview(line);
    }
    // Small screens keep the two fields on one line each.
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    if (sizeType == 1 || sizeType == 2) {
        phoneNumberTextField->setFont(Font::systemFont(13));
        verifyCodeTextField->setFont(Font::systemFont(13));
    }
}

void QVBindCardBankCellBase::layoutSubviews() {
    // Places the bank line only. A subclass calls this and then layoutPhoneAndCode with its own
    // top edge; without the second call the phone and code views have no position.
    TableViewCell::layoutSubviews();
    const double width = bindCardWidth(*this);
    auto content = contentView();
    const double left = kBindCardMargin + kBindCardLabelWidth;
    if (auto title = content->viewWithTag(1))
        title->setFrame(Rect{kBindCardMargin, 0, kBindCardLabelWidth, kBindCardLineHeight});
    // The placeholder and the bank details share one frame because only one of them is visible at
    // a time. At a width of 375 it spans 105 to 335, leaving the arrow at 345 free.
    bankPlaceHolderLabel->setFrame(Rect{left, 0, width - left - 40, kBindCardLineHeight});
    bankInfoView->setFrame(Rect{left, 0, width - left - 40, kBindCardLineHeight});
    // Relative to bankInfoView: the name starts 6 points after the 24-point logo, and 30 + 200
    // fills the 230 points available at a width of 375. The name takes 4 to 28 vertically and the
    // limit text follows from 28 to 46.
    bankNameLabel->setFrame(Rect{30, 4, width - left - 70, 24});
    bankDescriptionLabel->setFrame(Rect{30, 28, width - left - 70, 18});
    bankArrowImageView->setFrame(Rect{width - 30, 18, 14, 14});
    bankButton->setFrame(Rect{0, 0, width, kBindCardLineHeight});
    if (auto line = content->viewWithTag(10))
        line->setFrame(Rect{kBindCardMargin, kBindCardLineHeight, width - kBindCardMargin, 0.5});
}

void QVBindCardBankCellBase::layoutPhoneAndCode(double top) {
    // Uses two lines, 100 points, from the given top. A top of 50 ends at 150 and a top of 100
    // ends at 200, which are the heights of the two bank cells.
    const double width = bindCardWidth(*this);
    auto content = contentView();
    const double left = kBindCardMargin + kBindCardLabelWidth;
    if (auto title = content->viewWithTag(2))
        title->setFrame(Rect{kBindCardMargin, top, kBindCardLabelWidth, kBindCardLineHeight});
    phoneNumberTextField->setFrame(Rect{left, top, width - left - 50, kBindCardLineHeight});
    phoneTipsButton->setFrame(Rect{width - 50, top, 50, kBindCardLineHeight});
    if (auto line = content->viewWithTag(11))
        line->setFrame(
            Rect{kBindCardMargin, top + kBindCardLineHeight, width - kBindCardMargin, 0.5});
    const double codeTop = top + kBindCardLineHeight;
    if (auto title = content->viewWithTag(3))
        title->setFrame(Rect{kBindCardMargin, codeTop, kBindCardLabelWidth, kBindCardLineHeight});
    verifyCodeTextField->setFrame(Rect{left, codeTop, width - left - 110, kBindCardLineHeight});
    // The button is 30 high with 10 points above and below, so it sits in the middle of the line,
    // and it starts where the code field ends.
    verifyCodeButton->setFrame(Rect{width - 110, codeTop + 10, 100, 30});
    // Pulled up by half a point so that the closing line stays inside the cell, at 149.5 in a
    // 150-point row. Unlike the other separators it spans the full width.
    if (auto line = content->viewWithTag(12))
        line->setFrame(Rect{0, codeTop + kBindCardLineHeight - 0.5, width, 0.5});
}

void QVBindCardBankCellBase::setBankInfo(const std::shared_ptr<QVBankInfo>& bankInfo) {
    // Without a bank only the visibility changes. The previous name, limit and logo stay in the
    // hidden view until the next bank replaces them.
    if (!bankInfo) {
        bankPlaceHolderLabel->setHidden(false);
        bankInfoView->setHidden(true);
        return;
    }
    bankPlaceHolderLabel->setHidden(true);
    bankInfoView->setHidden(false);
    // The record itself is not stored, so a host that changes or replaces it has to call this
    // method again. The phone and code fields are left as they are.
    bankNameLabel->setText(bankInfo->bankName);
    bankDescriptionLabel->setText(bankInfo->bankLimit);
    QVImageLoader::replaceImageWithURL(bankLogo, bankInfo->bankIconImageUrl);
}

void QVBindCardOtherBankCell::layoutSubviews() {
    QVBindCardBankCellBase::layoutSubviews();
    // There is no line between bank and phone here, so the phone line starts directly under the
    // bank line.
    layoutPhoneAndCode(kBindCardLineHeight);
}

std::shared_ptr<QVBindCardOtherBankCell> QVBindCardOtherBankCell::cellWithTableView(
    TableView& tableView) {
    return dequeueBindCardCell<QVBindCardOtherBankCell>(tableView, kIdentifier);
}

// These overrides are the targets of the buttons created in the base class's init. The blocks live
// in the subclass, so setting them on one kind of bank cell has no effect on the other.
void QVBindCardOtherBankCell::runSelectBank() { runBindCardBlock(selectBankBlock_); }
void QVBindCardOtherBankCell::runVerifyCode() { runBindCardBlock(verifyCodeBlock_); }
void QVBindCardOtherBankCell::runShowTips() { runBindCardBlock(showTipsBlock_); }

void QVBindCardCommunicationsBankCell::init() {
    // Must come first: it sets the frame to a height of 150, which the next line raises to 200 for
    // the extra area line.
    QVBindCardBankCellBase::init();
    setFrame(Rect{0, 0, 375, cellHeight()});
    auto content = contentView();
    auto title = makeBindCardLabel("开户地区", 15, kBindCardTextColor);
    // Tags 20 and 21 stay clear of 1 to 3 and 10 to 12, which the base class already uses in the
    // same content view.
    title->setTag(20);
    content->addSubview(title);
    // The label starts as a hint in the hint colour. Nothing in this cell changes it later, and
    // setBankInfo does not reset it, so the text and colour for a chosen area are up to the host.
    areaLabel = makeBindCardLabel("请选择开户省份和城市", 15, kBindCardHintColor);
    areaLabel->setAccessibilityIdentifier("bindCardAreaLabel");
    content->addSubview(areaLabel);
    areaArrowImageView = View::make<ImageView>();
    areaArrowImageView->setImage(Image::named("bank_left_icon"));
    content->addSubview(areaArrowImageView);
    // The base class has no hook for the area line, so this button reads its block from the cell
    // directly, again through a weak reference.
    auto weak = weakCell(this);
    areaButton = Button::buttonWithType(ButtonType::Custom);
    areaButton->setAccessibilityIdentifier("bindCardAreaButton");
    areaButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) runBindCardBlock(self->selectAreaBlock_);
        },
        ControlEventTouchUpInside);
    content->addSubview(areaButton);
    auto line = makeBindCardLine();
    line->setTag(21);
    content->addSubview(line);
}

void QVBindCardCommunicationsBankCell::layoutSubviews() {
    // The base places the bank line at 0 to 50. The area line follows at 50 to 100, the phone at
    // 100 to 150 and the code at 150 to 200.
    QVBindCardBankCellBase::layoutSubviews();
    const double width = bindCardWidth(*this);
    auto content = contentView();
    const double top = kBindCardLineHeight;
    const double left = kBindCardMargin + kBindCardLabelWidth;
    if (auto title = content->viewWithTag(20))
        title->setFrame(Rect{kBindCardMargin, top, kBindCardLabelWidth, kBindCardLineHeight});
    areaLabel->setFrame(Rect{left, top, width - left - 40, kBindCardLineHeight});
    areaArrowImageView->setFrame(Rect{width - 30, top + 18, 14, 14});
    areaButton->setFrame(Rect{0, top, width, kBindCardLineHeight});
    if (auto line = content->viewWithTag(21))
        line->setFrame(
            Rect{kBindCardMargin, top + kBindCardLineHeight, width - kBindCardMargin, 0.5});
    layoutPhoneAndCode(2 * kBindCardLineHeight);
}

std::shared_ptr<QVBindCardCommunicationsBankCell>
QVBindCardCommunicationsBankCell::cellWithTableView(TableView& tableView) {
    return dequeueBindCardCell<QVBindCardCommunicationsBankCell>(tableView, kIdentifier);
}

void QVBindCardCommunicationsBankCell::runSelectBank() { runBindCardBlock(selectBankBlock_); }
void QVBindCardCommunicationsBankCell::runVerifyCode() { runBindCardBlock(verifyCodeBlock_); }
void QVBindCardCommunicationsBankCell::runShowTips() { runBindCardBlock(showTipsBlock_); }

// ---- Tips

void QVBindCardTipsCell::init() {
    TableViewCell::init();
    prepareBindCardCell(*this, cellHeight());
    // Has to follow prepareBindCardCell, which paints the cell white.
    setBackgroundColor(Color::clear());
    auto content = contentView();
    tipsView = View::make<View>();
    // The warning and the no-code button start hidden and are shown independently. Setting the
    // text of tipsLabel is not enough, because the label is inside this hidden view.
    tipsView->setHidden(true);
    tipsLabel = makeBindCardLabel("", 12, kBindCardWarningColor);
    tipsLabel->setAccessibilityIdentifier("bindCardWarningLabel");
    // A bank's limit warning or a refusal takes two lines beside the no-code button on a
    // narrow phone.
    tipsLabel->setNumberOfLines(2);
    tipsView->addSubview(tipsLabel);
    content->addSubview(tipsView);
    auto weak = weakCell(this);
    didNotGetCodeButton = Button::buttonWithType(ButtonType::Custom);
    didNotGetCodeButton->setTitle("收不到验证码？", ControlStateNormal);
    didNotGetCodeButton->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    didNotGetCodeButton->titleLabel()->setFont(QVFont::fontSize(12));
    didNotGetCodeButton->setAccessibilityIdentifier("bindCardNoCodeButton");
    didNotGetCodeButton->setHidden(true);
    didNotGetCodeButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) runBindCardBlock(self->bindCardDidnotGetVerifyCodeBlock_);
        },
        ControlEventTouchUpInside);
    content->addSubview(didNotGetCodeButton);
}

void QVBindCardTipsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bindCardWidth(*this);
    // The row's own height: the credit-card form keeps a single-line row.
    const double height = bounds().size.height > 0 ? bounds().size.height : cellHeight();
    // At a width of 375 the warning takes 15 to 260 and the no-code button 260 to 360. The label's
    // frame is relative to tipsView, hence its origin of 0 and the same size.
    tipsView->setFrame(Rect{kBindCardMargin, 0, width - 2 * kBindCardMargin - 100, height});
    tipsLabel->setFrame(Rect{0, 0, width - 2 * kBindCardMargin - 100, height});
    didNotGetCodeButton->setFrame(Rect{width - kBindCardMargin - 100, 0, 100, height});
}

std::shared_ptr<QVBindCardTipsCell> QVBindCardTipsCell::cellWithTableView(TableView& tableView) {
    return dequeueBindCardCell<QVBindCardTipsCell>(tableView, kIdentifier);
}

// ---- Reward

void QVBindCardNewUserRewardCell::init() {
    TableViewCell::init();
    prepareBindCardCell(*this, 42);
    // The row height can be 0 when there is no reward to show. The subviews keep their fixed
    // frames even then, and without clipping they would be drawn over the neighbouring row.
    setClipsToBounds(true);
    auto content = contentView();
    rewardImageView = View::make<ImageView>();
    rewardImageView->setImage(Image::named("bindcard_newUserReward"));
    content->addSubview(rewardImageView);
    rewardLabel = makeBindCardLabel("", 11, kBindCardTextColor);
    content->addSubview(rewardLabel);
}

void QVBindCardNewUserRewardCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bindCardWidth(*this);
    // 9 points above and below the 24-point image make up the 42-point row. The text starts 8
    // points after the image, at 47, and at a width of 375 ends at 360.
    rewardImageView->setFrame(Rect{kBindCardMargin, 9, 24, 24});
    rewardLabel->setFrame(Rect{kBindCardMargin + 32, 0, width - 2 * kBindCardMargin - 32, 42});
}

double QVBindCardNewUserRewardCell::cellHeight(
    const std::shared_ptr<QVBindCardNewUserRewardItem>& item) {
    // The null check comes first, so a missing item gives 0, as does an item with any showStatus
    // other than 1.
    return item && item->showStatus == 1 ? 42 : 0;
}

std::shared_ptr<QVBindCardNewUserRewardCell> QVBindCardNewUserRewardCell::cellWithTableView(
    TableView& tableView) {
    return dequeueBindCardCell<QVBindCardNewUserRewardCell>(tableView, kIdentifier);
}

void QVBindCardNewUserRewardCell::setRewardItem(
    const std::shared_ptr<QVBindCardNewUserRewardItem>& item) {
    // A null item is stored too, so rewardItem then returns null, but the image and text stay as
    // they were. Such a row is expected to be collapsed, since cellHeight gives 0 for a null item.
    rewardItem_ = item;
    if (!item) return;
    // The third argument is the same image name that init puts in the view.
    if (!item->rewardImageUrl.empty())
        QVImageLoader::setImageWithURL(rewardImageView, item->rewardImageUrl,
                                       "bindcard_newUserReward");
    if (!item->rewardContent.empty())
        QVBaseUICommon::fillGCDLable(rewardLabel, item->rewardContent, TextAlignment::Left,
                                     Font::boldSystemFont(11));
}

// ---- Submit button

void QVBindCardButtonCell::init() {
    TableViewCell::init();
    prepareBindCardCell(*this, cellHeight());
    // Set after the shared preparation for the same reason as in the tips cell: the white
    // background applied there would otherwise remain.
    setBackgroundColor(Color::clear());
    auto content = contentView();
    okButton = View::make<QVCommonButton>(Rect{kBindCardMargin, 30, 345, 45});
    okButton->setTitle("提交", ControlStateNormal);
    okButton->setAccessibilityIdentifier("bindCardSubmitButton");
    // No handler is attached here and the cell has no block for it, so the host has to add its own
    // target to okButton.
    content->addSubview(okButton);
    warningLabel = makeBindCardLabel("", 12, kBindCardHintColor);
    warningLabel->setTextAlignment(TextAlignment::Center);
    content->addSubview(warningLabel);
}

void QVBindCardButtonCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bindCardWidth(*this);
    okButton->setFrame(Rect{kBindCardMargin, 30, width - 2 * kBindCardMargin, 45});
    // Runs on every layout pass, so a different style set from outside lasts only until the next
    // one.
    okButton->setCommonButtonStyle(0);
    // Starts 3 points below the button, which ends at 75, and its 20 points reach exactly to the
    // cell's height of 98.
    warningLabel->setFrame(Rect{kBindCardMargin, 78, width - 2 * kBindCardMargin, 20});
}

std::shared_ptr<QVBindCardButtonCell> QVBindCardButtonCell::cellWithTableView(
    TableView& tableView) {
    return dequeueBindCardCell<QVBindCardButtonCell>(tableView, kIdentifier);
}
