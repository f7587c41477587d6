/*
 * Stateless helpers fill, wire and animate the cells and panels handed to them, while the calling
 * form keeps the state. The field helpers set delegates and keyboards, cap the SMS code and judge
 * whether a scanned number is long enough. The countdown is split into computing the seconds,
 * wording them and putting the words on the buttons. The class methods at the end first store the
 * keyboard distances for the screen and then apply them to fields, in that order.
 */
#include "QVBindCards/Controller/QVBindCardFormSupport.h"

#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace QVBindCardFormSupport {

namespace {
constexpr std::size_t kSmsCodeLength = 6;
// The grouped text: 12 digits show as 14 characters.
constexpr std::size_t kLookupLength = 14;
}  // namespace

// Only the space character goes; tabs and line breaks stay. Working byte by byte is fine for
// UTF-8, where the space byte never occurs inside a longer character.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

std::vector<std::string> splitAtBlanks(const std::string& text) {
    // Starting with one empty part means parts.back() is valid from the first character, and an
    // empty text gives one empty part rather than none.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ' ')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::pair<std::string, std::string> provinceAndCity(const std::string& area) {
    const auto parts = splitAtBlanks(area);
    // A doubled blank makes three parts and so yields two empty strings, while "a " makes two
    // parts and yields "a" with an empty city.
    if (parts.size() != 2) return {};
    return {parts[0], parts[1]};
}

// ---- Layout

KeyboardDistances keyboardDistances(long screenSizeType) {
    switch (screenSizeType) {
        // From the code field the keyboard keeps the tips row and the whole of 提交 in sight;
        // from the phone field too where the screen has the room (not on the 480-point one,
        // where 提交 waits for the code anyway).
        case 1:
            return {110, 150, 125};
        case 2:
            return {230, 175, 125};
        case 4:
            return {371, 276, 226};
        default:
            // These equal the initial values of the distance fields in QVBindCardFormCells, so a
            // form that has not asked for its screen class behaves like this case.
            return {302, 207, 157};
    }
}

ServiceFooter addServiceFooter(const std::shared_ptr<View>& view, double bottom,
                               const std::string& text) {
    const auto bounds = view->bounds();
    ServiceFooter footer;
    // With a view 667 high and bottom 0, the picture spans y 587 to 637 and the label 647 to 667,
    // a gap of 10 between them.
    footer.imageView = View::make<ImageView>(
        Rect{15, bounds.size.height - bottom - 80, bounds.size.width - 30, 50});
    footer.imageView->setImage(Image::named("bindcard_advertisement"));
    footer.label =
        View::make<Label>(Rect{15, bounds.size.height - bottom - 20, bounds.size.width - 30, 20});
    footer.label->setText(text);
    footer.label->setFont(Font::systemFont(11));
    footer.label->setTextColor(QVColor::colorWithValue(0xFF999999));
    footer.label->setTextAlignment(TextAlignment::Center);
    // Index 0 puts both behind whatever the view already holds, so a table added earlier covers
    // them.
    view->insertSubview(footer.imageView, 0);
    view->insertSubview(footer.label, 0);
    const long sizeType = QVDeviceInfo::deviceScreenSizeType();
    // On the small classes the two views are still made and only hidden, so the returned pointers
    // are set on every screen.
    const bool small = sizeType == 1 || sizeType == 2;
    footer.imageView->setHidden(small);
    footer.label->setHidden(small);
    return footer;
}

void setPhoneBarItem(QVNavigationBar& bar, QVTargetAction action) {
    // The bar gets a text only when the picture cannot be loaded; otherwise the text is left unset
    // and the icon stands alone.
    const bool hasPhoneIcon = Image::named("bindcard_phone") != nullptr;
    bar.setRightBarItemText(hasPhoneIcon ? std::nullopt : std::optional<std::string>("客服"),
                            std::string("bindcard_phone"), std::string("bindcard_phone"),
                            std::move(action));
}

// ---- Cells

void fillHolder(QVBindCardTopCell& cell, const std::string& name, const std::string& idNo,
                const std::shared_ptr<TextFieldDelegate>& delegate) {
    // Both values must be known. If just one is, neither is written and both fields stay open for
    // typing.
    if (!name.empty() && !idNo.empty()) {
        cell.textFieldCardOwner->setText(name);
        cell.textFieldOwnerIDNumber->setText(idNo);
        cell.textFieldCardOwner->setEnabled(false);
        cell.textFieldOwnerIDNumber->setEnabled(false);
        return;
    }
    // Enabling explicitly undoes the lock an earlier call with a known holder may have left on the
    // same cell.
    cell.textFieldCardOwner->setEnabled(true);
    cell.textFieldOwnerIDNumber->setEnabled(true);
    cell.textFieldCardOwner->setTextFieldType(1);
    cell.textFieldOwnerIDNumber->setTextFieldType(4);
    cell.textFieldCardOwner->setDelegate(delegate);
    cell.textFieldOwnerIDNumber->setDelegate(delegate);
}

void setUpCardNumberField(QVTextField& field, const std::shared_ptr<TextFieldDelegate>& delegate) {
    field.setKeyboardType(KeyboardType::NumberPad);
    field.setTextFieldType(3);
    field.setDelegate(delegate);
}

void setUpBankFields(QVBindCardBankCellBase& cell,
                     const std::shared_ptr<TextFieldDelegate>& delegate) {
    // No text field type is set for the code field; its length is held by capSmsCode instead.
    cell.verifyCodeTextField->setKeyboardType(KeyboardType::NumberPad);
    cell.verifyCodeTextField->setDelegate(delegate);
    cell.phoneNumberTextField->setKeyboardType(KeyboardType::NumberPad);
    cell.phoneNumberTextField->setTextFieldType(2);
    cell.phoneNumberTextField->setDelegate(delegate);
}

void takeOverBankFields(QVBindCardBankCellBase& made, const QVBindCardBankCellBase& other,
                        bool onlyEmpty) {
    // With onlyEmpty, a phone already in the new cell wins over the old one; without it, the old
    // text overwrites, even with an empty string.
    if (!onlyEmpty || made.phoneNumberTextField->text().empty())
        made.phoneNumberTextField->setText(other.phoneNumberTextField->text());
    if (!onlyEmpty || made.verifyCodeTextField->text().empty())
        made.verifyCodeTextField->setText(other.verifyCodeTextField->text());
    // The button's state is copied whatever onlyEmpty says, so a row rebuilt in mid-countdown
    // stays disabled and shows the same remaining seconds.
    made.verifyCodeButton->setEnabled(other.verifyCodeButton->isEnabled());
    made.verifyCodeButton->setTitle(other.verifyCodeButton->titleForState(ControlStateDisabled),
                                    ControlStateDisabled);
}

void fillTips(QVBindCardTipsCell& cell, const std::string& warning, bool bankRowShown) {
    cell.tipsLabel->setText(warning);
    cell.tipsView->setHidden(warning.empty());
    cell.didNotGetCodeButton->setHidden(!bankRowShown);
}

void showWarning(const std::shared_ptr<QVBindCardTipsCell>& cell, const std::string& text) {
    // Unlike fillTips, this leaves the didNotGetCodeButton as it is, so a warning can change
    // without knowing whether the bank row is shown.
    if (!cell) return;
    cell->tipsLabel->setText(text);
    cell->tipsView->setHidden(text.empty());
}

void showArea(QVBindCardCommunicationsBankCell& cell, const std::string& area) {
    cell.areaLabel->setText(area);
    cell.areaLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
}

void setBankArrows(const BankCells& cells, const char* imageName) {
    for (const auto& cell : cells)
        if (cell) cell->bankArrowImageView->setImage(Image::named(imageName));
}

void pickKeyboard(TextField& field, const std::shared_ptr<QVBindCardTopCell>& top) {
    // The field is recognised by its address, not by its content. Without a top cell nothing can
    // match and the field gets the number pad.
    if (top && &field == top->textFieldOwnerIDNumber.get())
        field.setKeyboardType(KeyboardType::ASCIICapableNumberPad);
    else if (top && &field == top->textFieldCardOwner.get())
        field.setKeyboardType(KeyboardType::Default);
    else
        field.setKeyboardType(KeyboardType::NumberPad);
}

// ---- Card number and scan

void setScanAffordance(const std::shared_ptr<QVBindCardNumberCell>& cell, bool available) {
    if (!cell) return;
    cell->ocrImageView->setHidden(!available);
    // Without its icon the button would be an empty spot that does nothing: it goes too.
    cell->eventButton->setHidden(!available);
    cell->eventButton->setEnabled(available);
    // The wider margin of 47 keeps the text clear of the icon; once the icon is hidden the field
    // takes the space back.
    cell->setTrailingConstantOfTextField(available ? 47 : 12);
}

bool takeScannedNumber(const std::shared_ptr<QVBindCardNumberCell>& cell,
                       const std::string& number) {
    if (!cell) return false;
    // The number is written before its length is checked, so a short scan still lands in the field
    // for the user to complete.
    cell->cardNumberTextField->setText(number);
    // The length counts the grouping blanks: "1234 5678 9012" has 14 characters and passes, while
    // the same 12 digits without blanks fall short.
    if (number.size() < kLookupLength) return false;
    setScanAffordance(cell, false);
    return true;
}

void capSmsCode(TextField& field, const BankCells& cells) {
    for (const auto& cell : cells) {
        // A field that is no cell's code field passes through untouched, so this can be called for
        // an edit in any field of the form.
        if (!cell || &field != cell->verifyCodeTextField.get()) continue;
        const std::string text = field.text();
        // "12345678" becomes "123456". Text within the limit is not set again, which spares the
        // field a needless rewrite on each keystroke.
        if (text.size() > kSmsCodeLength) field.setText(text.substr(0, kSmsCodeLength));
    }
}

// ---- Code countdown

std::string resendTitle(long seconds) {
    char buffer[32];
    // The fixed text takes 12 bytes in UTF-8, leaving 19 for the number; snprintf would cut a
    // longer result rather than overrun the buffer.
    std::snprintf(buffer, sizeof buffer, "%ld秒后重发", seconds);
    return buffer;
}

long secondsLeft(double countdown, double timeOffset) {
    // Rounding up keeps a started second on show: 60 - 0.4 = 59.6 gives 60, 60 - 59.5 = 0.5 gives
    // 1, and 0 comes only once the time is used up. The narrowing to float comes first and drops
    // tiny double noise, so 60.0000001 gives 60 and not 61. Well past the end the result is
    // negative.
    return static_cast<long>(std::ceil(static_cast<float>(countdown - timeOffset)));
}

void setVerifyCodeButtons(const BankCells& cells, bool enabled, const std::string& disabledTitle) {
    for (const auto& cell : cells) {
        if (!cell) continue;
        cell->verifyCodeButton->setEnabled(enabled);
        // Only the disabled title is set, so the wording of the enabled button survives the
        // countdown.
        cell->verifyCodeButton->setTitle(disabledTitle, ControlStateDisabled);
    }
}

// ---- Bottom panels

void slidePanelUp(const std::shared_ptr<View>& container, double height, double duration,
                  std::function<void(bool)> done) {
    const double width = QVDeviceInfo::screenWidth();
    const double screen = QVDeviceInfo::screenHeight();
    // The start frame is set outside the animation. On a 667-point screen a 260-point panel then
    // moves from y 667 to y 407, wherever it was left before.
    container->setFrame(Rect{0, screen, width, height});
    container->setHidden(false);
    View::animateWithDuration(
        duration,
        [container, width, screen, height] {
            container->setFrame(Rect{0, screen - height, width, height});
        },
        std::move(done));
}

void slidePanelDown(const std::shared_ptr<View>& container, double height, double duration,
                    const std::function<void()>& alongside, std::function<void(bool)> done) {
    const double width = QVDeviceInfo::screenWidth();
    const double screen = QVDeviceInfo::screenHeight();
    // The closures hold the container and their own copy of alongside, so both outlive this call.
    // The panel is hidden before done runs, and also when the animation was cut short.
    View::animateWithDuration(
        duration,
        [container, width, screen, height, alongside] {
            if (alongside) alongside();
            container->setFrame(Rect{0, screen, width, height});
        },
        [container, done = std::move(done)](bool finished) {
            // Parked below the screen it is out of everyone's way.
            container->setHidden(true);
            if (done) done(finished);
        });
}

// ---- Bank row

void reloadSettledRow(TableView& table, long row, long listed, TableViewRowAnimation animation) {
    // A count that differs from the form's means a change from queueRowChange has not reached the
    // table yet; reloading now would address rows the table does not have in that order.
    if (table.numberOfRowsInSection(0) != listed) return;
    table.reloadRowsAtIndexPaths({IndexPath::indexPathForRow(row, 0)}, animation);
}

}  // namespace QVBindCardFormSupport

void QVBindCardFormCells::setKeyboardDistancesForScreen() {
    const auto distances =
        QVBindCardFormSupport::keyboardDistances(QVDeviceInfo::deviceScreenSizeType());
    // Changing these does not touch fields already set up; the apply methods below have to run
    // again for each newly built cell.
    cardNumberKeyboardDistance_ = distances.cardNumber;
    phoneNumberKeyboardDistance_ = distances.phone;
    smsCodeKeyboardDistance_ = distances.smsCode;
}

void QVBindCardFormCells::applyCardNumberKeyboardDistance(QVTextField& cardNumber) const {
    cardNumber.setKeyboardDistanceFromTextField(cardNumberKeyboardDistance_);
}

void QVBindCardFormCells::applyBankKeyboardDistances(QVBindCardBankCellBase& cell) const {
    cell.verifyCodeTextField->setKeyboardDistanceFromTextField(smsCodeKeyboardDistance_);
    cell.phoneNumberTextField->setKeyboardDistanceFromTextField(phoneNumberKeyboardDistance_);
}
