/*
 * Builds the add-card rows from fixed offsets and the screen width. Each init() runs the base
 * set-up, sizes the row through a shared helper and then adds its controls. Taps travel from a
 * button or gesture through a weak pointer to a handler, which calls the page's block if one is
 * set. The card-number and bank rows finish init() by calling their own setter, so first display
 * and later updates share one path. Cells with taps must already be owned by a shared_ptr when
 * init() runs.
 */
#include "QVCreditCardPayment/View/CreditCardBind/QVCreditCardBindCells.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"

using namespace platform::ui;

namespace {

// Shared by titles and contents: whatever follows a title starts at x = 15 + 90 = 105, so changing
// this moves fields, logo and bank name together.
constexpr double kBindRowTitleWidth = 90;

// Gives the cell and its content view the same size, because the rows place their controls against
// the screen width. Call it before changing the background, which it paints white.
void creditCardBindRowFrame(TableViewCell& cell, double height) {
    const double width = QVDeviceInfo::screenWidth();
    cell.setFrame(Rect{0, 0, width, height});
    cell.contentView()->setFrame(Rect{0, 0, width, height});
    cell.contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
}

std::shared_ptr<Label> creditCardBindTitle(TableViewCell& cell, const char* text, double y) {
    auto label = View::make<Label>(Rect{15, y, kBindRowTitleWidth, 50});
    label->setText(text);
    label->setFont(Font::systemFont(15));
    label->setTextColor(QVColor::colorWithValue(0xFF333333));
    cell.contentView()->addSubview(label);
    return label;
}

// The trailing value is the space kept free on the right. On a 375-point screen with trailing 50,
// the field is 375 - 105 - 50 = 220 points wide.
std::shared_ptr<QVTextField> creditCardBindField(TableViewCell& cell, const char* placeholder,
                                                 const char* identifier, double y,
                                                 double trailing) {
    const double width = QVDeviceInfo::screenWidth();
    const double x = 15 + kBindRowTitleWidth;
    auto field = View::make<QVTextField>(Rect{x, y, width - x - trailing, 50});
    field->setPlaceholder(placeholder);
    field->setFont(Font::systemFont(15));
    field->setTextColor(QVColor::colorWithValue(0xFF333333));
    field->setAccessibilityIdentifier(identifier);
    cell.contentView()->addSubview(field);
    return field;
}

}  // namespace

// ---- Holder

void QVCreditCardBindOwnerCell::init() {
    TableViewCell::init();
    creditCardBindRowFrame(*this, cellHeight());
    // The 170 points are split by hand: header 0 to 40, name 40 to 90, line at 95, ID number 100
    // to 150, then 20 points of space.
    auto header = View::make<Label>(Rect{15, 0, 200, 40});
    header->setText("持卡人信息");
    header->setFont(Font::systemFont(13));
    header->setTextColor(QVColor::colorWithValue(0xFF999999));
    contentView()->addSubview(header);
    creditCardBindTitle(*this, "持卡人", 40);
    // Trailing 50 ends the field 5 points before the question button, which starts at width - 45.
    textFieldCardOwner =
        creditCardBindField(*this, "请输入持卡人姓名", "creditCardOwnerField", 40, 50);
    creditCardBindTitle(*this, "身份证号", 100);
    textFieldOwnerIDNumber =
        creditCardBindField(*this, "请输入持卡人身份证号", "creditCardOwnerIdField", 100, 15);
    const double width = QVDeviceInfo::screenWidth();
    auto line = View::make<View>(Rect{15, 95, width - 15, 0.5});
    line->setBackgroundColor(QVColor::colorWithValue(0xFFEEEEEE));
    contentView()->addSubview(line);
    questionButton = Button::buttonWithType(ButtonType::Custom);
    questionButton->setFrame(Rect{width - 45, 45, 40, 40});
    questionButton->setImage(platform::media::Image::named("icon_question"), ControlStateNormal);
    questionButton->setAccessibilityIdentifier("creditCardOwnerQuestion");
    contentView()->addSubview(questionButton);
    // The cell holds the button and the button holds the callback, so a strong capture would keep
    // the cell alive for good. shared_from_this() needs an existing shared_ptr owner, so init()
    // cannot be called from a constructor.
    std::weak_ptr<QVCreditCardBindOwnerCell> weak =
        std::static_pointer_cast<QVCreditCardBindOwnerCell>(shared_from_this());
    questionButton->addTarget(
        [weak](Control&) {
            // The locked pointer keeps the cell alive until the handler returns; if the cell is
            // already gone, the tap does nothing.
            if (auto cell = weak.lock()) cell->handleQustionButtonEvent();
        },
        ControlEventTouchUpInside);
}

void QVCreditCardBindOwnerCell::handleQustionButtonEvent() {
    if (questionEventBlock_) questionEventBlock_();
}

// ---- Card number

void QVCreditCardBindCardNoCell::init() {
    TableViewCell::init();
    creditCardBindRowFrame(*this, cellHeight());
    creditCardBindTitle(*this, "卡号", 0);
    creditCardNoTextField =
        creditCardBindField(*this, "请输入信用卡卡号", "creditCardNumberField", 0, 15 + kScanWidth);
    const double width = QVDeviceInfo::screenWidth();
    ocrButton = Button::buttonWithType(ButtonType::Custom);
    ocrButton->setAccessibilityIdentifier("creditCardScanButton");
    contentView()->addSubview(ocrButton);
    ocrImageView = View::make<ImageView>(platform::media::Image::named("bindcard_camera"));
    ocrImageView->setContentMode(ContentMode::Center);
    ocrButton->addSubview(ocrImageView);
    std::weak_ptr<QVCreditCardBindCardNoCell> weak =
        std::static_pointer_cast<QVCreditCardBindCardNoCell>(shared_from_this());
    ocrButton->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleOCRButtonEvent();
        },
        ControlEventTouchUpInside);
    (void)width;
    // Must stay after the field, button and icon are created, since it dereferences all three. It
    // also gives the button and icon their first frames.
    setOcrButtonWidth(kScanWidth);
}

// Trades width between button and field while their edges keep touching. On a 375-point screen, 55
// puts the button at 305 with a 200-point field; 20 puts it at 340 with a 235-point field. Only
// frames change, so the icon's visibility and the button's enabled state are up to the caller.
// Call it only after init().
void QVCreditCardBindCardNoCell::setOcrButtonWidth(double width) {
    ocrButtonWidth_ = width;
    const double rowWidth = QVDeviceInfo::screenWidth();
    ocrButton->setFrame(Rect{rowWidth - 15 - width, 0, width, cellHeight()});
    ocrImageView->setFrame(Rect{0, 0, width, cellHeight()});
    const double x = 15 + kBindRowTitleWidth;
    creditCardNoTextField->setFrame(Rect{x, 0, rowWidth - x - 15 - width, cellHeight()});
}

void QVCreditCardBindCardNoCell::handleOCRButtonEvent() {
    if (ocrEventBlock_) ocrEventBlock_();
}

// ---- Space

void QVCreditCardBindSpaceCell::init() {
    TableViewCell::init();
    creditCardBindRowFrame(*this, cellHeight());
    // Comes after creditCardBindRowFrame, which would otherwise paint the content white again.
    // Both layers are cleared so that what lies behind the row shows through.
    contentView()->setBackgroundColor(Color::clear());
    setBackgroundColor(Color::clear());
}

// ---- Bank

void QVCreditCardBindBankCell::init() {
    TableViewCell::init();
    creditCardBindRowFrame(*this, cellHeight());
    creditCardBindTitle(*this, "发卡银行", 0);
    const double x = 15 + kBindRowTitleWidth;
    const double width = QVDeviceInfo::screenWidth();
    bankLogo = View::make<ImageView>(Rect{x, 15, 20, 20});
    bankLogo->setContentMode(ContentMode::ScaleAspectFit);
    contentView()->addSubview(bankLogo);
    // The name starts 28 points after the logo's left edge, 20 for the logo and 8 for the gap, and
    // stops 30 points short of the right edge.
    bankNameLabel = View::make<Label>(Rect{x + 28, 0, width - x - 28 - 30, cellHeight()});
    bankNameLabel->setFont(Font::systemFont(15));
    bankNameLabel->setAccessibilityIdentifier("creditCardBankName");
    contentView()->addSubview(bankNameLabel);
    setAccessibilityIdentifier("creditCardBankRow");
    std::weak_ptr<QVCreditCardBindBankCell> weak =
        std::static_pointer_cast<QVCreditCardBindBankCell>(shared_from_this());
    // The recognizer sits on the cell itself, so a tap on the logo, the name or the blank space
    // beside them leads to the same handler.
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->handleBankEvent();
    }));
    // Puts the row in its no-bank state; the logo and label must exist by now.
    setBankInfoItem(nullptr);
}

void QVCreditCardBindBankCell::setBankInfoItem(
    const std::shared_ptr<QVCreditCardBankInfoItem>& item) {
    // A null item and an item with an empty name both lead to the placeholder text. The icon is
    // decided separately: an item without a name still has its icon address passed on.
    const std::string name = item ? item->bankName : std::string();
    QVImageLoader::setImageWithURL(bankLogo, item ? item->bankIconUrl : std::string(),
                                   "buy_bank_logo");
    if (name.empty()) {
        // Each branch sets both text and colour, because the same label switches between them and
        // would otherwise keep the grey or dark of its last state.
        bankNameLabel->setText(kPlaceholderText);
        bankNameLabel->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
    } else {
        bankNameLabel->setText(name);
        bankNameLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    }
}

void QVCreditCardBindBankCell::handleBankEvent() {
    if (bankEventBlock_) bankEventBlock_();
}
