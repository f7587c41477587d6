/*
 * Builds in code the table cells for importing card bills, from mailbox or online bank, for
 * showing the imported bills and for deleting mailboxes. Registration stores a factory under each
 * cell's class name; a cell made by it creates its subviews in init, takes its data through
 * setters and reports taps through blocks set by its owner. init must run before setters such as
 * setMailItem, because they write to subviews that do not exist earlier. A tap whose block is
 * unset is ignored, apart from any tick the cell flips itself.
 */
#include "QVCreditCardPayment/View/CreditCardBill/QVCreditCardBillCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

namespace {

// Left and right margin of a row. The widths below write both margins together as the literal 30,
// so changing this value means changing those numbers as well.
constexpr double kBillCellMargin = 15;

// The caller sets text, alignment and resizing; without a frame the label starts with an empty
// one.
std::shared_ptr<Label> billCellLabel(double size, std::uint32_t color, Rect frame = {}) {
    auto label = View::make<Label>(frame);
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(QVColor::colorWithValue(color));
    return label;
}

// Sends the action on touch-up inside while the cell lives.
template <class Cell>
void billCellConnect(const std::shared_ptr<Control>& control, Cell* cell,
                     void (Cell::*action)(QVSender)) {
    // shared_from_this needs a shared_ptr that already owns the cell. That is why the cells
    // connect their buttons in init and not in their constructors, where no owner exists yet.
    std::weak_ptr<View> weak = cell->shared_from_this();
    // The control is held by the cell's view tree, so a strong pointer captured here would form a
    // cycle and keep the cell alive for good. The weak one is locked per tap, and a cell that is
    // gone makes the tap do nothing.
    control->addTarget(
        weak,
        [weak, action](Control& sender) {
            if (auto owner = std::static_pointer_cast<Cell>(weak.lock()))
                ((*owner).*action)(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
}

// Leaves the frame to the caller, because some cells place the button once in init and the
// completion cell places it at each layout.
std::shared_ptr<QVCommonButton> billCellCommonButton(const char* title, const char* identifier) {
    auto button = View::make<QVCommonButton>();
    button->setCommonButtonStyle(0);
    button->setTitle(std::string(title), ControlStateNormal);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

// A cell that has no size yet is laid out as if it were 375 wide, which keeps widths such as w -
// 30 positive (345). The autoresizing masks then adapt the subviews when the real width arrives.
double billCellWidth(const View& cell) {
    const double w = cell.bounds().size.width;
    return w > 0 ? w : 375;
}

// Registers a factory in place of an interface file. The lambda makes a new cell per call, so no
// two rows share one.
template <class Cell>
void billCellRegister(const char* name) {
    // A name that is already known is left alone, so each page may call the registration without
    // replacing earlier entries.
    if (QVBaseUICommon::hasNib(name)) return;
    QVBaseUICommon::registerNib(
        name, [] { return std::vector<std::shared_ptr<View>>{View::make<Cell>()}; });
}

}  // namespace

// Each name has to equal the identifier that the cell's constructor passes to TableViewCell, since
// it is written out in both places. A new cell needs its line here and the same string in its
// constructor.
void QVCreditCardBillCells::registerInterfaceFiles() {
    billCellRegister<QVCreditCardBillMailIntroductionCell>("QVCreditCardBillMailIntroductionCell");
    billCellRegister<QVCreditCardBillMailInputCell>("QVCreditCardBillMailInputCell");
    billCellRegister<QVCreditCardBillMailSubmitCell>("QVCreditCardBillMailSubmitCell");
    billCellRegister<QVCreditCardBillMailAddCell>("QVCreditCardBillMailAddCell");
    billCellRegister<QVCreditCardMailListCell>("QVCreditCardMailListCell");
    billCellRegister<QVCreditCardBillEbankInputCell>("QVCreditCardBillEbankInputCell");
    billCellRegister<QVCreditCardBillEbankWarningCell>("QVCreditCardBillEbankWarningCell");
    billCellRegister<QVCreditCardBillEbankSubmitCell>("QVCreditCardBillEbankSubmitCell");
    billCellRegister<QVCreditCardBillInfoImageTipsCell>("QVCreditCardBillInfoImageTipsCell");
    billCellRegister<QVCreditCardBillInfoDescriptionCell>("QVCreditCardBillInfoDescriptionCell");
    billCellRegister<QVCreditCardBillInfoChangeWayCell>("QVCreditCardBillInfoChangeWayCell");
    billCellRegister<QVCreditCardBillInfoBankCell>("QVCreditCardBillInfoBankCell");
    billCellRegister<QVCreditCardBillInfoCompleteCell>("QVCreditCardBillInfoCompleteCell");
    billCellRegister<QVCreditCardBillMailDeleteCell>("QVCreditCardBillMailDeleteCell");
    billCellRegister<QVCreditCardBillMailDeleteSubmitCell>("QVCreditCardBillMailDeleteSubmitCell");
}

// ---- Mailbox page

QVCreditCardBillMailIntroductionCell::QVCreditCardBillMailIntroductionCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillMailIntroductionCell") {}

void QVCreditCardBillMailIntroductionCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double w = billCellWidth(*this);
    auto title = billCellLabel(16, 0xFF333333, {kBillCellMargin, 20, w - 30, 24});
    title->setText("登录邮箱，导入信用卡账单");
    title->setAutoresizingMask(FlexibleWidth);
    auto body = billCellLabel(13, 0xFF999999, {kBillCellMargin, 54, w - 30, 100});
    // Zero lifts the limit on the number of lines, so the long notice wraps inside its 100-point
    // height instead of being cut after one line.
    body->setNumberOfLines(0);
    body->setAutoresizingMask(FlexibleWidth);
    body->setText(
        "请使用接收信用卡电子账单的邮箱登录。我们只读取银行发送的账单邮件，"
        "邮箱密码仅用于本次导入，不会在手机上保存。");
    contentView()->addSubview(title);
    contentView()->addSubview(body);
}

QVCreditCardBillMailInputCell::QVCreditCardBillMailInputCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillMailInputCell") {}

// Stacks two 44-point fields, at 5 and at 51, which leaves a 2-point gap and ends at 95. The row
// height given by the table has to cover that.
void QVCreditCardBillMailInputCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double w = billCellWidth(*this);
    userName_ = View::make<TextField>(Rect{kBillCellMargin, 5, w - 30, 44});
    userName_->setPlaceholder("邮箱账号");
    userName_->setKeyboardType(KeyboardType::EmailAddress);
    // Mail accounts are typed as they are; automatic capitals would change the first letter.
    userName_->setAutocapitalizationType(TextAutocapitalizationType::None);
    userName_->setAccessibilityIdentifier("billMailAccountField");
    password_ = View::make<TextField>(Rect{kBillCellMargin, 51, w - 30, 44});
    password_->setPlaceholder("邮箱密码");
    password_->setSecureTextEntry(true);
    password_->setAccessibilityIdentifier("billMailPasswordField");
    for (const auto& field : {userName_, password_}) {
        field->setFont(QVFont::fontSize(15));
        field->setAutoresizingMask(FlexibleWidth);
        contentView()->addSubview(field);
    }
}

// Delegates to the constructor with an identifier, which exists so that a subclass can reuse the
// whole cell under a name of its own.
QVCreditCardBillMailSubmitCell::QVCreditCardBillMailSubmitCell()
    : QVCreditCardBillMailSubmitCell("QVCreditCardBillMailSubmitCell") {}

QVCreditCardBillMailSubmitCell::QVCreditCardBillMailSubmitCell(const char* identifier)
    : TableViewCell(TableViewCellStyle::Default, identifier) {}

// Lays out the agreement line above the submit button. The online-bank cell inherits this method,
// so a change here shows on both pages.
void QVCreditCardBillMailSubmitCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    const double w = billCellWidth(*this);
    checkBoxButton_ = View::make<Button>(Rect{kBillCellMargin, 14, 140, 24});
    // The box is drawn as part of the title, one text per state, so switching the selected state
    // is enough to redraw it.
    checkBoxButton_->setTitle(std::string("☐ 我已阅读并同意"), ControlStateNormal);
    checkBoxButton_->setTitle(std::string("☑ 我已阅读并同意"), ControlStateSelected);
    checkBoxButton_->setTitleColor(QVColor::colorWithValue(0xFF666666), ControlStateNormal);
    // Starts ticked without calling checkBlock_. The owner has to assume true at first, because
    // the block reports later taps only.
    checkBoxButton_->setSelected(true);
    checkBoxButton_->setAccessibilityIdentifier("billAgreementCheckBox");
    checkBoxButton_->titleLabel()->setFont(Font::systemFont(13));
    // Begins where the check box ends, at 155, and stops at the right margin: with w = 375 it is
    // 205 wide and ends at 360.
    protocolButton_ = View::make<Button>(Rect{kBillCellMargin + 140, 14, w - 170, 24});
    protocolButton_->titleLabel()->setFont(Font::systemFont(13));
    protocolButton_->setTitle(std::string("《账单导入服务协议》"), ControlStateNormal);
    protocolButton_->setTitleColor(QVColor::colorWithValue(0xFF3D8BFF), ControlStateNormal);
    protocolButton_->setAccessibilityIdentifier("billAgreementLink");
    submitButton_ = billCellCommonButton("导入账单", "billSubmitButton");
    submitButton_->setFrame({kBillCellMargin, 60, w - 30, 45});
    submitButton_->setAutoresizingMask(FlexibleWidth);
    // Starts disabled, and the tick does not change that by itself: handleCheckBoxBtnEvent only
    // reports the new state to the block.
    submitButton_->setEnabled(false);
    billCellConnect(checkBoxButton_, this, &QVCreditCardBillMailSubmitCell::handleCheckBoxBtnEvent);
    billCellConnect(protocolButton_, this,
                    &QVCreditCardBillMailSubmitCell::handleClickProtocolBtnEvent);
    billCellConnect(submitButton_, this, &QVCreditCardBillMailSubmitCell::handleSubmitBtnEvent);
    contentView()->addSubview(checkBoxButton_);
    contentView()->addSubview(protocolButton_);
    contentView()->addSubview(submitButton_);
}

void QVCreditCardBillMailSubmitCell::handleCheckBoxBtnEvent(QVSender sender) {
    (void)sender;
    // Flipped before the block is called, so the block receives the state the user now sees.
    checkBoxButton_->setSelected(!checkBoxButton_->isSelected());
    if (checkBlock_) checkBlock_(checkBoxButton_->isSelected());
}

void QVCreditCardBillMailSubmitCell::handleSubmitBtnEvent(QVSender sender) {
    (void)sender;
    if (submitBlock_) submitBlock_();
}

void QVCreditCardBillMailSubmitCell::handleClickProtocolBtnEvent(QVSender sender) {
    (void)sender;
    // Without an address there is no page to open, so the tap is dropped rather than opening an
    // empty web view.
    if (bankProtocolUrl_.empty()) return;
    QVBaseUICommon::showWebViewControllerWithUrl(bankProtocolUrl_);
}

QVCreditCardBillMailAddCell::QVCreditCardBillMailAddCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillMailAddCell") {}

// Draws a white button on a clear cell, so that it stands apart from the rows around it; the 30
// points above it are part of the row.
void QVCreditCardBillMailAddCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    const double w = billCellWidth(*this);
    actionButton_ = View::make<Button>(Rect{kBillCellMargin, 30, w - 30, 50});
    actionButton_->setAutoresizingMask(FlexibleWidth);
    actionButton_->setTitle(std::string("+ 添加其他邮箱"), ControlStateNormal);
    actionButton_->setTitleColor(QVColor::colorWithValue(0xFFFF5A5A), ControlStateNormal);
    actionButton_->setBackgroundColor(Color::white());
    actionButton_->setAccessibilityIdentifier("billMailAddButton");
    const auto size = QVDeviceInfo::deviceScreenSizeType();
    // The two comparisons are joined before the choice is made, so both small screen classes get a
    // radius of 8 and other sizes get 10.
    actionButton_->layer().setCornerRadius(
        size == KQVDeviceScreenSize4S || size == KQVDeviceScreenSize5S ? 8 : 10);
    actionButton_->setClipsToBounds(true);
    billCellConnect(actionButton_, this, &QVCreditCardBillMailAddCell::addMailAction);
    contentView()->addSubview(actionButton_);
}

void QVCreditCardBillMailAddCell::addMailAction(QVSender sender) {
    (void)sender;
    if (addMailBlock_) addMailBlock_();
}

QVCreditCardMailListCell::QVCreditCardMailListCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardMailListCell") {}

// The labels end at w - 115 and the button starts at w - 100, so they stay 15 points apart; at 375
// that is 260 and 275.
void QVCreditCardMailListCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double w = billCellWidth(*this);
    mailNameLabel_ = billCellLabel(16, 0xFF333333, {kBillCellMargin, 14, w - 130, 24});
    lastImportLabel_ = billCellLabel(12, 0xFF999999, {kBillCellMargin, 42, w - 130, 18});
    mailButton_ = View::make<Button>(Rect{w - 100, 20, 85, 34});
    // Only the left margin stretches, which keeps the button 15 points from the right edge when
    // the cell becomes wider.
    mailButton_->setAutoresizingMask(FlexibleLeftMargin);
    mailButton_->setTitle(std::string("导入"), ControlStateNormal);
    mailButton_->setTitleColor(QVColor::colorWithValue(0xFFFF5A5A), ControlStateNormal);
    mailButton_->layer().setBorderWidth(1);
    mailButton_->layer().setCornerRadius(4);
    billCellConnect(mailButton_, this, &QVCreditCardMailListCell::handleMailListButtonEvent);
    contentView()->addSubview(mailNameLabel_);
    contentView()->addSubview(lastImportLabel_);
    contentView()->addSubview(mailButton_);
}

// Writes both labels even for a null item, so a reused cell does not go on showing the previous
// mailbox.
void QVCreditCardMailListCell::setMailItem(const std::shared_ptr<QVCreditCardBillMailItem>& item) {
    mailItem_ = item;
    mailNameLabel_->setText(item ? item->mailName : "");
    lastImportLabel_->setText(item ? item->lastImportTime : "");
    // The mailbox name makes the identifier differ from row to row, so a test can find the button
    // of one mailbox; a null item leaves just the prefix.
    mailButton_->setAccessibilityIdentifier("billMailImport:" + (item ? item->mailName : ""));
}

void QVCreditCardMailListCell::handleMailListButtonEvent(QVSender sender) {
    (void)sender;
    if (buttonBlock_) buttonBlock_();
}

// ---- Online-bank login form

QVCreditCardBillEbankInputCell::QVCreditCardBillEbankInputCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillEbankInputCell") {}

// Puts descriptions and fields in two columns. The fields start at 100 and are w - 115 wide, 260
// on a 375 cell, so they end at the same right margin as the rows elsewhere.
void QVCreditCardBillEbankInputCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double w = billCellWidth(*this);
    accountDesc_ = billCellLabel(15, 0xFF333333, {kBillCellMargin, 5, 80, 44});
    passwordDesc_ = billCellLabel(15, 0xFF333333, {kBillCellMargin, 51, 80, 44});
    account_ = View::make<QVTextField>(Rect{100, 5, w - 115, 44});
    account_->setAccessibilityIdentifier("billEbankAccountField");
    password_ = View::make<TextField>(Rect{100, 51, w - 115, 44});
    password_->setSecureTextEntry(true);
    password_->setAccessibilityIdentifier("billEbankPasswordField");
    // The element type is spelled out because account_ is a QVTextField and password_ a plain
    // TextField; a bare braced list of two pointer types would not compile in this loop.
    for (const auto& field : std::vector<std::shared_ptr<TextField>>{account_, password_}) {
        field->setFont(QVFont::fontSize(15));
        field->setAutoresizingMask(FlexibleWidth);
    }
    for (const auto& v :
         std::vector<std::shared_ptr<View>>{accountDesc_, passwordDesc_, account_, password_})
        contentView()->addSubview(v);
}

// Fills the form for one way of logging in: descriptions, hints and the stored account come from
// the item, and its searchWay then picks the keyboard.
void QVCreditCardBillEbankInputCell::setSupportSearchWayItem(
    const std::shared_ptr<QVCreditCardBillSupportSearchWayItem>& item) {
    item_ = item;
    // With a null item the stored pointer is cleared, but the texts on screen stay as they were.
    if (!item) return;
    accountDesc_->setText(item->accountDesc);
    passwordDesc_->setText(item->passwordDesc);
    account_->setText(item->accountContent);
    // A kept password is stood for by a mask; the real one never comes to the phone.
    if (item->rememberCode == 1) password_->setText("******");
    account_->setPlaceholder(item->accountHint);
    password_->setPlaceholder(item->passwordHint);
    updateSubviews(item->searchWay);
}

// Fits the account field to the kind of account asked for. Field type and keyboard are set as a
// pair, and ways 3 and 4 share the number pad while differing in field type.
void QVCreditCardBillEbankInputCell::updateSubviews(std::int64_t searchWay) {
    switch (searchWay) {
        case 1:
            account_->setTextFieldType(4);
            account_->setKeyboardType(KeyboardType::ASCIICapable);
            break;
        case 2:
            account_->setTextFieldType(0);
            account_->setKeyboardType(KeyboardType::Default);
            break;
        case 3:
            account_->setTextFieldType(2);
            account_->setKeyboardType(KeyboardType::NumberPad);
            break;
        case 4:
            account_->setTextFieldType(3);
            account_->setKeyboardType(KeyboardType::NumberPad);
            break;
        // An unknown way changes nothing, so the field keeps the type and keyboard it had before.
        default:
            break;
    }
}

QVCreditCardBillEbankWarningCell::QVCreditCardBillEbankWarningCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillEbankWarningCell") {}

// Shares one 34-point row between the remember tick on the left and the wrong-password warning on
// the right.
void QVCreditCardBillEbankWarningCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    const double w = billCellWidth(*this);
    rememberImage_ = View::make<ImageView>(Rect{kBillCellMargin, 9, 16, 16});
    rememberImage_->setImage(platform::media::Image::named("icon_checkbox_unchecked"));
    tipsLabel_ = billCellLabel(12, 0xFF666666, {kBillCellMargin + 22, 7, 120, 20});
    tipsLabel_->setText("记住网银密码");
    // A button without a title that spans 15 to 165, over both the 16-point image and its label,
    // so a tap on either counts. It is added after them, which puts it on top.
    rememberButton_ = View::make<Button>(Rect{kBillCellMargin, 0, 150, 34});
    rememberButton_->setAccessibilityIdentifier("billEbankRememberButton");
    warningView_ = View::make<View>(Rect{170, 0, w - 185, 34});
    warningView_->setAutoresizingMask(FlexibleWidth);
    // Hidden until shown from outside; its label is a child, so one call on the view hides or
    // shows the whole warning.
    warningView_->setHidden(true);
    warningView_->setAccessibilityIdentifier("billEbankWarningView");
    auto warning = billCellLabel(12, 0xFFFF5A5A, {0, 7, w - 185, 20});
    warning->setAutoresizingMask(FlexibleWidth);
    warning->setText("网银密码有误，请重新输入");
    warningView_->addSubview(warning);
    billCellConnect(rememberButton_, this,
                    &QVCreditCardBillEbankWarningCell::handleRememberBtnEvent);
    for (const auto& v : std::vector<std::shared_ptr<View>>{rememberImage_, tipsLabel_,
                                                            rememberButton_, warningView_})
        contentView()->addSubview(v);
}

// Sets state and image together without calling rememberBlock_, so a page can restore a saved
// choice and not receive it back as if the user had tapped.
void QVCreditCardBillEbankWarningCell::setRemember(bool remember) {
    isRemember_ = remember;
    rememberImage_->setImage(platform::media::Image::named(
        isRemember_ ? "icon_checkbox_checked" : "icon_checkbox_unchecked"));
}

void QVCreditCardBillEbankWarningCell::handleRememberBtnEvent(QVSender sender) {
    (void)sender;
    // Goes through setRemember so that image and flag cannot differ, then reports the new value.
    setRemember(!isRemember_);
    if (rememberBlock_) rememberBlock_(isRemember_);
}

// Reuses the agreement line, button and handlers of the mailbox cell; only the identifier differs,
// so the table keeps the two kinds in separate reuse queues.
QVCreditCardBillEbankSubmitCell::QVCreditCardBillEbankSubmitCell()
    : QVCreditCardBillMailSubmitCell("QVCreditCardBillEbankSubmitCell") {}

// ---- Imported bills page

QVCreditCardBillInfoImageTipsCell::QVCreditCardBillInfoImageTipsCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillInfoImageTipsCell") {}

void QVCreditCardBillInfoImageTipsCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double w = billCellWidth(*this);
    statusImage_ = View::make<ImageView>(Rect{(w - 80) / 2, 40, 80, 80});
    // Both side margins stretch, so the image stays centred: it starts at 147.5 on a 375 cell and
    // moves by half of any added width.
    statusImage_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    statusLabel_ = billCellLabel(17, 0xFF333333, {0, 140, w, 30});
    statusLabel_->setAutoresizingMask(FlexibleWidth);
    statusLabel_->setTextAlignment(TextAlignment::Center);
    statusLabel_->setAccessibilityIdentifier("billInfoStatusLabel");
    contentView()->addSubview(statusImage_);
    contentView()->addSubview(statusLabel_);
    // Comes last because it writes to the image and label created above. Until told otherwise, the
    // cell shows the failure state.
    setSuccessFlag(false);
}

// One flag picks both picture and text, so they cannot contradict each other.
void QVCreditCardBillInfoImageTipsCell::setSuccessFlag(bool success) {
    successFlag_ = success;
    statusImage_->setImage(platform::media::Image::named(success ? "changeCard_bindCardSuccess"
                                                                 : "trade_result_warning"));
    statusLabel_->setText(success ? "获取账单数据成功" : "未获取到最新的账单数据");
}

QVCreditCardBillInfoDescriptionCell::QVCreditCardBillInfoDescriptionCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillInfoDescriptionCell") {}

void QVCreditCardBillInfoDescriptionCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    label_ = billCellLabel(13, 0xFF999999, {kBillCellMargin, 0, billCellWidth(*this) - 30, 38});
    label_->setAutoresizingMask(FlexibleWidth);
    label_->setAccessibilityIdentifier("billInfoDescriptionLabel");
    contentView()->addSubview(label_);
}

// Keeps the text as well as showing it, so it can be held without reading it back from the label.
void QVCreditCardBillInfoDescriptionCell::setDescriptionString(const std::string& text) {
    description_ = text;
    label_->setText(text);
}

QVCreditCardBillInfoChangeWayCell::QVCreditCardBillInfoChangeWayCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillInfoChangeWayCell") {}

void QVCreditCardBillInfoChangeWayCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double w = billCellWidth(*this);
    wayName_ = billCellLabel(15, 0xFF333333, {kBillCellMargin, 0, w - 30, 50});
    wayName_->setAutoresizingMask(FlexibleWidth);
    // Fills the last point of the 50-point row and runs from the left margin to the right edge,
    // like a separator between rows.
    line_ = View::make<View>(Rect{kBillCellMargin, 49, w - kBillCellMargin, 1});
    line_->setAutoresizingMask(FlexibleWidth);
    line_->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    // Covers the full row and is added last, so a tap anywhere on it, including on the name,
    // reaches the button.
    button_ = View::make<Button>(Rect{0, 0, w, 50});
    button_->setAutoresizingMask(FlexibleWidth);
    billCellConnect(button_, this, &QVCreditCardBillInfoChangeWayCell::handleChangeWayButtonEvent);
    contentView()->addSubview(wayName_);
    contentView()->addSubview(line_);
    contentView()->addSubview(button_);
}

// Selects which alternative the row offers: 1 is the online bank, with the line below it, and 2 is
// another mailbox, without the line. Other values are stored in type_ but leave name, line and
// identifier unchanged.
void QVCreditCardBillInfoChangeWayCell::setChangeWayType(long type) {
    type_ = type;
    if (type == 1) {
        wayName_->setText("网银导入");
        line_->setHidden(false);
        button_->setAccessibilityIdentifier("billInfoChangeWayEbank");
    } else if (type == 2) {
        wayName_->setText("换一个邮箱");
        line_->setHidden(true);
        button_->setAccessibilityIdentifier("billInfoChangeWayMail");
    }
}

void QVCreditCardBillInfoChangeWayCell::handleChangeWayButtonEvent(QVSender sender) {
    (void)sender;
    if (block_) block_();
}

QVCreditCardBillInfoBankCell::QVCreditCardBillInfoBankCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillInfoBankCell") {}

// Places the icon, the bank's name and the bill count in one 50-point row.
void QVCreditCardBillInfoBankCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double w = billCellWidth(*this);
    bankImage_ = View::make<ImageView>(Rect{kBillCellMargin, 12, 26, 26});
    bankName_ = billCellLabel(15, 0xFF333333, {50, 0, w / 2, 50});
    billNumber_ = billCellLabel(14, 0xFF666666, {w / 2, 0, w / 2 - kBillCellMargin, 50});
    // The count is right-aligned and keeps its distance to the right edge, so it stays at the
    // margin on wider cells.
    billNumber_->setAutoresizingMask(FlexibleLeftMargin);
    billNumber_->setTextAlignment(TextAlignment::Right);
    for (const auto& v : std::vector<std::shared_ptr<View>>{bankImage_, bankName_, billNumber_})
        contentView()->addSubview(v);
}

// Shows one imported bill. A null item is stored but returns before the drawing, so the icon and
// texts stay as they were.
void QVCreditCardBillInfoBankCell::setBillItem(const std::shared_ptr<QVCreditCardBillItem>& item) {
    item_ = item;
    if (!item) return;
    QVImageLoader::setImageWithURL(bankImage_, item->bankIconUrl, "");
    // Name and card tail are joined with nothing between them, so any space or bracket has to be
    // part of the strings themselves.
    bankName_->setText(item->bankName + item->cardTailNo);
    billNumber_->setText(item->billNum);
}

QVCreditCardBillInfoCompleteCell::QVCreditCardBillInfoCompleteCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillInfoCompleteCell") {}

// Gives the button no frame here, because its top edge can change later; layoutSubviews sets it.
void QVCreditCardBillInfoCompleteCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    button_ = billCellCommonButton("完成", "billInfoCompleteButton");
    billCellConnect(button_, this, &QVCreditCardBillInfoCompleteCell::handleCompleteButtonEvent);
    contentView()->addSubview(button_);
}

// Recomputes the frame at each layout from the current width and top_, which is why this button
// needs no autoresizing mask.
void QVCreditCardBillInfoCompleteCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    button_->setFrame({kBillCellMargin, top_, billCellWidth(*this) - 30, 45});
}

// Only stores the distance and asks for a layout, so the button moves at the next layout pass and
// not during this call.
void QVCreditCardBillInfoCompleteCell::setCompleteButtonTopConstraint(double top) {
    top_ = top;
    setNeedsLayout();
}

void QVCreditCardBillInfoCompleteCell::handleCompleteButtonEvent(QVSender sender) {
    (void)sender;
    if (block_) block_();
}

// ---- Mailbox management

QVCreditCardBillMailDeleteCell::QVCreditCardBillMailDeleteCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillMailDeleteCell") {}

// Builds a row that is ticked by a tap anywhere on it. The texts start at 50, to the right of the
// tick image, which ends at 35.
void QVCreditCardBillMailDeleteCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    const double w = billCellWidth(*this);
    selectedImage_ = View::make<ImageView>(Rect{kBillCellMargin, 27, 20, 20});
    selectedImage_->setImage(platform::media::Image::named("addRate_experienceGold_unselected"));
    mailName_ = billCellLabel(16, 0xFF333333, {50, 14, w - 65, 24});
    lastImport_ = billCellLabel(12, 0xFF999999, {50, 42, w - 65, 18});
    // As high as the whole 75-point row and added last, so it lies above the image and both labels
    // and receives their taps.
    button_ = View::make<Button>(Rect{0, 0, w, 75});
    button_->setAutoresizingMask(FlexibleWidth);
    billCellConnect(button_, this, &QVCreditCardBillMailDeleteCell::handleSelectedButtonEvent);
    for (const auto& v :
         std::vector<std::shared_ptr<View>>{selectedImage_, mailName_, lastImport_, button_})
        contentView()->addSubview(v);
}

// The owner passes the tick along with the mailbox, so it has to remember which mailboxes are
// chosen; this call overwrites whatever the cell held.
void QVCreditCardBillMailDeleteCell::setMailItem(
    const std::shared_ptr<QVCreditCardBillMailItem>& item, bool selected) {
    item_ = item;
    // The tick belongs to the mailbox, not to the reused cell.
    isSelected_ = selected;
    selectedImage_->setImage(platform::media::Image::named(
        selected ? "addRate_experienceGold_selected" : "addRate_experienceGold_unselected"));
    mailName_->setText(item ? item->mailName : "");
    lastImport_->setText(item ? item->lastImportTime : "");
    button_->setAccessibilityIdentifier("billMailTick:" + (item ? item->mailName : ""));
}

void QVCreditCardBillMailDeleteCell::handleSelectedButtonEvent(QVSender sender) {
    (void)sender;
    // Flips the tick at once, without waiting for the owner to reload the row. The owner must
    // record the reported value, or the next setMailItem brings the old one back.
    isSelected_ = !isSelected_;
    selectedImage_->setImage(platform::media::Image::named(
        isSelected_ ? "addRate_experienceGold_selected" : "addRate_experienceGold_unselected"));
    // Passes id and name along with the tick, so the block need not know which row was tapped.
    // Without a mailbox there is nothing to report and the block is not called.
    if (block_ && item_) block_(isSelected_, item_->mailId, item_->mailName);
}

QVCreditCardBillMailDeleteSubmitCell::QVCreditCardBillMailDeleteSubmitCell()
    : TableViewCell(TableViewCellStyle::Default, "QVCreditCardBillMailDeleteSubmitCell") {}

void QVCreditCardBillMailDeleteSubmitCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    button_ = billCellCommonButton("删除", "billMailDeleteButton");
    button_->setFrame({kBillCellMargin, 20, billCellWidth(*this) - 30, 45});
    button_->setAutoresizingMask(FlexibleWidth);
    // Disabled at first, as no mailbox has been reported as ticked yet; this cell does not follow
    // the ticks, so enabling is up to its owner.
    button_->setEnabled(false);
    billCellConnect(button_, this, &QVCreditCardBillMailDeleteSubmitCell::handleDeleteButtonEvent);
    contentView()->addSubview(button_);
}

// Deletes nothing itself: it passes the tap on, and the owner knows which mailboxes are ticked.
void QVCreditCardBillMailDeleteSubmitCell::handleDeleteButtonEvent(QVSender sender) {
    (void)sender;
    if (block_) block_();
}
