/*
 * Builds and runs a dimmed pop-up with one input box whose look depends on viewType_: a plain
 * field, a masked field, or a picture with its own field. A host sets the kind, title, picture and
 * button blocks, then puts the page over its own view as a child controller. Typed text is
 * rewritten on the way in, and the OK and Cancel taps hand control back to the host through blocks
 * that are dropped before they run. Setters that touch the controls first call view(), since the
 * controls are made in viewDidLoad.
 */
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillVerifyCodeViewController.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/foundation/Base64.h"
#include "platform/media/Image.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

constexpr double kBillCodeBoxWidth = 280, kBillCodeBoxHeight = 210;
constexpr double kBillCodePlaceholderSize = 15;

// Removes the last UTF-8 character of the text.
void billCodeDropLast(std::string& text) {
    // On an empty text size() - 1 would wrap around to a huge index.
    if (text.empty()) return;
    // Continuation bytes have the form 10xxxxxx, so the loop walks back to the lead byte of the
    // last character. For "a验", four bytes long, i goes 3, 2, 1 and the erase from 1 leaves "a".
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
}

// Counts lead bytes, so "验 证" gives 3 although it is seven bytes long. The spacing rule in
// textField depends on characters, not bytes.
std::size_t billCodeCharacterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::shared_ptr<TextField> billCodeField(const std::string& identifier) {
    auto field = View::make<TextField>();
    field->setFont(QVFont::fontSize(16));
    field->setBorderStyle(TextBorderStyle::Line);
    field->setAccessibilityIdentifier(identifier);
    return field;
}

}  // namespace

void QVCreditCardBillVerifyCodeViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    auto root = view();
    root->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    auto self =
        std::static_pointer_cast<QVCreditCardBillVerifyCodeViewController>(shared_from_this());
    // The page owns its views and the views own the button blocks, so a strong reference in a
    // block would keep the page alive for good.
    std::weak_ptr<QVCreditCardBillVerifyCodeViewController> weak = self;

    // Added before the box, this full-size button lies beneath it and catches the taps outside the
    // box.
    auto background = View::make<Button>(root->bounds());
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    background->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock()) page->handleDismissEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    root->addSubview(background);

    boxView_ = View::make<View>(Rect{0, 0, kBillCodeBoxWidth, kBillCodeBoxHeight});
    boxView_->setBackgroundColor(Color::white());
    boxView_->layer().setCornerRadius(8);
    boxView_->setAccessibilityIdentifier("billVerifyCodeBox");
    root->addSubview(boxView_);

    titleLabel_ = View::make<Label>(Rect{15, 15, kBillCodeBoxWidth - 30, 40});
    titleLabel_->setFont(QVFont::fontSize(16));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setAccessibilityIdentifier("billVerifyCodeTitle");
    boxView_->addSubview(titleLabel_);

    verifyCodeTextField_ = billCodeField("billVerifyCodeField");
    verifyCodeTextField_->setFrame({20, 70, kBillCodeBoxWidth - 40, 40});
    verifyCodeTextField_->setDelegate(self);
    boxView_->addSubview(verifyCodeTextField_);

    // Starts 8 points above the plain field so that its own controls, 8 points down, sit at the
    // same height: 62 + 8 = 70. setViewType shows one of the two and hides the other.
    imageDataView_ = View::make<View>(Rect{20, 62, kBillCodeBoxWidth - 40, 56});
    imageDataView_->setHidden(true);
    imageDataImageView_ = View::make<ImageView>(Rect{0, 8, 90, 40});
    imageDataImageView_->setAccessibilityIdentifier("billVerifyCodeImage");
    imageDataView_->addSubview(imageDataImageView_);
    imageDataTextField_ = billCodeField("billVerifyCodeImageField");
    imageDataTextField_->setFrame({100, 8, kBillCodeBoxWidth - 140, 40});
    imageDataTextField_->setPlaceholder("请输入图中字符");
    imageDataTextField_->setDelegate(self);
    imageDataView_->addSubview(imageDataTextField_);
    boxView_->addSubview(imageDataView_);

    warningView_ = View::make<View>(Rect{20, 116, kBillCodeBoxWidth - 40, 24});
    warningView_->setHidden(true);
    warningView_->setAccessibilityIdentifier("billVerifyCodeWarning");
    auto warning = View::make<Label>(Rect{0, 0, kBillCodeBoxWidth - 40, 24});
    warning->setText("输入有误，请重新输入");
    warning->setFont(QVFont::fontSize(12));
    warning->setTextColor(QVColor::colorWithValue(0xFFFF5A5A));
    warningView_->addSubview(warning);
    boxView_->addSubview(warningView_);

    // The member pointer picks the handler, which runs if the page still exists. In a box 280
    // wide, OK starts at 280 - 130 = 150 and ends at 260, which leaves the same 20 points at the
    // right that Cancel has at the left.
    auto makeButton = [&](const char* title, const char* identifier, double x,
                          void (QVCreditCardBillVerifyCodeViewController::*action)(QVSender)) {
        auto button = View::make<Button>(Rect{x, kBillCodeBoxHeight - 54, 110, 40});
        button->setTitle(std::string(title), ControlStateNormal);
        button->setAccessibilityIdentifier(identifier);
        button->layer().setCornerRadius(4);
        button->addTarget(
            [weak, action](Control& sender) {
                if (auto page = weak.lock()) ((*page).*action)(sender.shared_from_this());
            },
            ControlEventTouchUpInside);
        boxView_->addSubview(button);
        return button;
    };
    cancelButton_ = makeButton("取消", "billVerifyCodeCancel", 20,
                               &QVCreditCardBillVerifyCodeViewController::handleCancelEvent);
    cancelButton_->setTitleColor(QVColor::colorWithValue(0xFF666666), ControlStateNormal);
    cancelButton_->setBackgroundColor(QVColor::colorWithValue(0xFFEEEEEE));
    okButton_ = makeButton("确定", "billVerifyCodeOK", kBillCodeBoxWidth - 130,
                           &QVCreditCardBillVerifyCodeViewController::handleOKEvent);
    okButton_->setTitleColor(Color::white(), ControlStateNormal);
    okButton_->setBackgroundColor(QVColor::colorWithValue(0xFFFF5A5A));

    // Replaces the size 16 given by billCodeField.
    for (const auto& field : {verifyCodeTextField_, imageDataTextField_})
        field->setFont(Font::systemFont(kBillCodePlaceholderSize));
    layoutPopup();
}

// Centres the box sideways and sets it 60 points above the vertical middle, but no higher than the
// top edge. A view of 320 by 568 puts it at x 20, y 119; a height of 320 would give -5, which is
// raised to 0.
void QVCreditCardBillVerifyCodeViewController::layoutPopup() {
    const auto bounds = view()->bounds();
    boxView_->setFrame({(bounds.size.width - kBillCodeBoxWidth) / 2,
                        std::max(0.0, (bounds.size.height - kBillCodeBoxHeight) / 2 - 60),
                        kBillCodeBoxWidth, kBillCodeBoxHeight});
    view()->layoutIfNeeded();
}

void QVCreditCardBillVerifyCodeViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    isShow_ = true;
}

void QVCreditCardBillVerifyCodeViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    isShow_ = false;
}

// The kind is stored even if it is unknown, and the other methods go by it: OK then checks no
// field, and typing is spaced as in kinds 1 to 3.
void QVCreditCardBillVerifyCodeViewController::setViewType(long viewType) {
    viewType_ = viewType;
    (void)view();
    switch (viewType) {
        case 1:
        case 3:
        case 4: {
            verifyCodeTextField_->setHidden(false);
            imageDataView_->setHidden(true);
            // Kind 4 shares the plain field with kinds 1 and 3, so placeholder, keyboard and
            // masking are set both ways; otherwise they would linger from the kind before.
            const bool password = viewType == 4;
            verifyCodeTextField_->setPlaceholder(password ? "请输邮箱密码" : "请输验证码");
            verifyCodeTextField_->setKeyboardType(password ? KeyboardType::Default
                                                           : KeyboardType::NumberPad);
            verifyCodeTextField_->setSecureTextEntry(password);
            break;
        }
        case 2:
            verifyCodeTextField_->setHidden(true);
            imageDataView_->setHidden(false);
            verifyCodeTextField_->setSecureTextEntry(false);
            break;
        default:
            break;
    }
    layoutPopup();
}

void QVCreditCardBillVerifyCodeViewController::updateTitleLabel(const std::string& title) {
    (void)view();
    titleLabel_->setText(title);
}

void QVCreditCardBillVerifyCodeViewController::updateImageData(const std::string& imageData) {
    (void)view();
    if (imageData.empty()) return;
    // Stays null when decoding fails, and setImage then clears the earlier picture.
    platform::media::ImagePtr image;
    if (auto bytes = platform::base64Decode(imageData)) {
        image = platform::media::Image::imageWithData(
            std::vector<std::uint8_t>(bytes->begin(), bytes->end()), Screen::mainScreen().scale());
    }
    imageDataImageView_->setImage(image);
}

// Arms both buttons at once and replaces blocks not yet used; an empty function disarms its
// button.
void QVCreditCardBillVerifyCodeViewController::updateOkButtonBlock(ButtonBlock okButtonBlock,
                                                                   ButtonBlock cancelButtonBlock) {
    okButtonBlock_ = std::move(okButtonBlock);
    cancelButtonBlock_ = std::move(cancelButtonBlock);
}

void QVCreditCardBillVerifyCodeViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    if (!host) return;
    auto self = shared_from_this();
    host->addChildViewController(self);
    auto hostView = host->view();
    // The frame has to be set before layoutPopup, which centres the box in the view's bounds.
    view()->setFrame(hostView->bounds());
    layoutPopup();
    // With the host already on screen, the appearance calls are driven by hand around adding the
    // view, and viewWillAppear sets isShow_.
    const bool appearNow = host->isAppeared();
    if (appearNow) beginAppearanceTransition(true, false);
    hostView->addSubview(view());
    didMoveToParentViewController(host.get());
    if (appearNow) endAppearanceTransition();
    // Shown over a screen not on view yet, the pop-up still counts as up.
    if (!appearNow) isShow_ = true;
}

void QVCreditCardBillVerifyCodeViewController::hiddenSelf() {
    // Asking for view() would load it, so a pop-up without a view stops here.
    if (!isViewLoaded()) return;
    endEditing(*view(), true);
    // Read before the transition starts, because the same answer decides whether it has to be
    // ended.
    const bool wasAppeared = isAppeared();
    if (wasAppeared) beginAppearanceTransition(false, false);
    willMoveToParentViewController(nullptr);
    view()->removeFromSuperview();
    removeFromParentViewController();
    if (wasAppeared) endAppearanceTransition();
    // Needed for a pop-up that had not appeared: its transition is skipped, so viewWillDisappear
    // does not clear the flag.
    isShow_ = false;
}

void QVCreditCardBillVerifyCodeViewController::handleOKEvent(QVSender sender) {
    std::shared_ptr<TextField> field;
    if (viewType_ == 1 || viewType_ == 3 || viewType_ == 4) field = verifyCodeTextField_;
    if (viewType_ == 2) field = imageDataTextField_;
    // An unknown kind has no field, so it passes this check and the block still runs.
    if (field && field->text().empty()) return;
    if (!okButtonBlock_) return;
    // One answer per arming: a second tap waits for the host's next question.
    auto block = std::move(okButtonBlock_);
    // Cleared before the call so that the block can arm the pop-up again from inside; clearing
    // afterwards would wipe the new block. A moved-from std::function has no guaranteed state,
    // hence the explicit null.
    okButtonBlock_ = nullptr;
    block(sender);
}

void QVCreditCardBillVerifyCodeViewController::handleCancelEvent(QVSender sender) {
    if (!cancelButtonBlock_) return;
    // Same order as for OK, so this block too may arm a new pair. The OK block stays as it is.
    auto block = std::move(cancelButtonBlock_);
    cancelButtonBlock_ = nullptr;
    block(sender);
}

// A tap beside the box closes the keyboard and leaves the pop-up open.
void QVCreditCardBillVerifyCodeViewController::handleDismissEvent(QVSender sender) {
    (void)sender;
    endEditing(*view(), true);
}

bool QVCreditCardBillVerifyCodeViewController::textFieldShouldBeginEditing(TextField& textField) {
    // Masking follows the kind at the moment of focus, whichever field is tapped.
    textField.setSecureTextEntry(viewType_ == 4);
    return true;
}

// Applies the edit to the end of the text itself; the position in range is not used. Typing 1, 2,
// 3 in kinds 1 to 3 gives "1", "1 2", "1 2 3", because a blank goes in when the count so far is
// odd. Backspacing then takes 5 characters to 3, to 1 and to none.
bool QVCreditCardBillVerifyCodeViewController::textField(TextField& textField, TextRange range,
                                                         const std::string& string) {
    std::string text = textField.text();
    const bool spaced = viewType_ != 4;
    if (string.empty()) {
        if (text.empty()) textField.setFont(Font::systemFont(kBillCodePlaceholderSize));
        // One backspace at the end takes a character together with the blank before it.
        if (spaced && billCodeCharacterCount(text) > 2) {
            billCodeDropLast(text);
            billCodeDropLast(text);
        } else if (range.length > 0) {
            billCodeDropLast(text);
        }
    } else {
        if (spaced && billCodeCharacterCount(text) % 2 == 1) text += " ";
        text += string;
    }
    // The field's own edit would land at the old caret; the adjusted text is applied whole.
    textField.setText(text);
    textField.setCaretPosition(textField.text().size());
    // The field's own edit is refused by the false below, so listeners are told of the change
    // here.
    textField.sendActionsForControlEvents(ControlEventEditingChanged);
    return false;
}
