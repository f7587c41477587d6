/*
 * Shows a typed code by copying the text of an invisible field into a row of buttons. init builds
 * the boxes, and layoutSubviews places them and makes the field if nothing has asked for it
 * before. Each text change then reaches textDidChange, which refills every box from the whole text
 * and looks for completion. passwordLength_ ties these together: it sets the number of boxes, the
 * typing limit and the completion point. Making the field uses shared_from_this, so a shared_ptr
 * must already own the view by the first layout or input call.
 */
#include "QVBaseUI/QVLoginPasswordView/QVLoginPasswordView.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {
// Border and box lines: red 139, green 116, blue 71.
const Color kLineColor = Color::rgba(139 / 255.0, 116 / 255.0, 71 / 255.0, 1);
constexpr double kBorderOpacity = 0.6;
constexpr double kBorderWidth = 0.5;
constexpr double kCornerRadius = 4;
constexpr std::uint32_t kDigitColor = 0xFFEED8A5;
constexpr double kDigitFontSize = 26;
constexpr double kLineWidth = 0.5;
constexpr double kLineHeight = 60;

// The characters of a UTF-8 text, one string each (a code point).
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xE6 is 11100110, and shifted right by 4 it is
        // 14, so three bytes. A byte that fits no pattern counts as one character, so the loop
        // always moves on.
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 1;
        // A sequence cut off at the end of the text is shortened to the bytes that are left.
        len = std::min(len, s.size() - i);
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}
}  // namespace

QVLoginPasswordView::QVLoginPasswordView() = default;

QVLoginPasswordView::QVLoginPasswordView(const Rect& frame) : View(frame) {}

void QVLoginPasswordView::init() {
    View::init();
    setClipsToBounds(true);
    layer().setBorderWidth(kBorderWidth);
    layer().setBorderColor(kLineColor.withAlpha(kBorderOpacity));
    layer().setCornerRadius(kCornerRadius);
    passwordLength_ = kDefaultPasswordLength;
    buildBoxes();
}

std::shared_ptr<QVLoginPasswordTextField> QVLoginPasswordView::passwordTextField() {
    if (passwordTextField_) return passwordTextField_;
    passwordTextField_ = View::make<QVLoginPasswordTextField>(bounds());
    passwordTextField_->setKeyboardType(KeyboardType::NumberPad);
    passwordTextField_->setTextColor(Color::clear());
    passwordTextField_->setTintColor(Color::clear());
    // The view outlives nothing it hands out: the field holds its delegate weakly.
    auto self = std::static_pointer_cast<QVLoginPasswordView>(shared_from_this());
    // This pointer shares ownership with the view but points at its TextFieldDelegate base, so the
    // delegate lives exactly as long as the view.
    passwordTextField_->setDelegate(
        std::shared_ptr<TextFieldDelegate>(self, static_cast<TextFieldDelegate*>(this)));
    // Behind the boxes.
    insertSubview(passwordTextField_, 0);
    std::weak_ptr<QVLoginPasswordView> weak = self;
    const TextField* field = passwordTextField_.get();
    // The observer gets this notification from other text fields too, so the sender is compared
    // with our own. `field` is only compared, never dereferenced, and the weak capture keeps the
    // observer from holding the view alive.
    textChangeObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        TextFieldTextDidChangeNotification, [weak, field](const platform::Notification& note) {
            auto sender = note.objectAs<std::shared_ptr<TextField>>();
            if (!sender || sender->get() != field) return;
            if (auto s = weak.lock()) s->textDidChange();
        });
    return passwordTextField_;
}

std::string QVLoginPasswordView::password() const {
    // Reads the member directly, so asking for the password does not create the field.
    return passwordTextField_ ? passwordTextField_->text() : std::string();
}

void QVLoginPasswordView::setPasswordLength(long length) {
    // At least 1, so that an empty text can never count as a complete code in textDidChange.
    passwordLength_ = std::max(1L, length);
    buildBoxes();
    setNeedsLayout();
}

void QVLoginPasswordView::buildBoxes() {
    for (auto& b : boxes_) b->removeFromSuperview();
    boxes_.clear();
    // Stays empty until the next layoutSubviews fills it again, so buttonsArray() has no boxes
    // right after a rebuild.
    buttonsArray_.clear();
    for (long i = 0; i < passwordLength_; ++i) {
        auto box = Button::buttonWithType(ButtonType::Custom);
        box->setBackgroundColor(Color::clear());
        // The boxes lie over the field and the view, and must let taps through for input to begin.
        box->setUserInteractionEnabled(false);
        box->setTitleColor(QVColor::colorWithValue(kDigitColor), ControlStateNormal);
        box->titleLabel()->setFont(Font::boldSystemFont(kDigitFontSize));
        // Title and line are laid out apart (filling the box), so that a digit neither
        // moves the line nor sits off centre.
        box->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Fill);
        box->titleLabel()->setTextAlignment(TextAlignment::Center);
        addSubview(box);
        boxes_.push_back(box);
    }
}

void QVLoginPasswordView::layoutSubviews() {
    View::layoutSubviews();
    const double W = bounds().width(), H = bounds().height();
    const long n = long(boxes_.size());
    buttonsArray_.clear();
    if (n == 0) return;
    const double boxWidth = W / double(n);
    auto line = QVImage::imageWithColor(kLineColor, Rect{0, 0, kLineWidth, kLineHeight});
    for (long k = 0; k < n; ++k) {
        auto& box = boxes_[std::size_t(k)];
        box->setFrame(Rect{double(k) * boxWidth, 0, boxWidth, H});
        buttonsArray_.push_back(box);
        if (k + 1 < n) {
            // The line sits on the box's right edge.
            // The negative right inset keeps the filled image at the line's own width.
            box->setImage(line, ControlStateNormal);
            box->setImageEdgeInsets(
                EdgeInsets{0, boxWidth - kLineWidth, 0, -(boxWidth - kLineWidth)});
            box->setTitleEdgeInsets(EdgeInsets{0, -line->size().width, 0, 0});
        } else {
            box->setImage(nullptr, ControlStateNormal);
            box->setImageEdgeInsets(EdgeInsets{});
            box->setTitleEdgeInsets(EdgeInsets{});
        }
    }
    // The accessor creates the field on the first layout if it is not there yet.
    passwordTextField()->setFrame(bounds());
}

void QVLoginPasswordView::beginInput() { passwordTextField()->becomeFirstResponder(); }

void QVLoginPasswordView::endInput() { passwordTextField()->resignFirstResponder(); }

void QVLoginPasswordView::clearPassword() {
    passwordTextField()->setText("");
    // Called directly, so the boxes empty without depending on a notification for a text set in
    // code.
    textDidChange();
}

void QVLoginPasswordView::touchesBegan(const std::vector<Touch>& touches) {
    (void)touches;
    beginInput();
}

bool QVLoginPasswordView::textField(TextField& field, TextRange range, const std::string& string) {
    (void)range;
    // An empty replacement is a deletion and has to pass even when every box is full. Otherwise,
    // with six boxes, a sixth character is let in because 5 < 6, and a seventh is refused.
    if (string.empty()) return true;
    return long(characters(field.text()).size()) < passwordLength_;
}

void QVLoginPasswordView::textDidChange() {
    // A copy, so the text handed to the block stays valid even if the block calls clearPassword.
    const std::string text = password();
    auto chars = characters(text);
    for (std::size_t k = 0; k < boxes_.size(); ++k) {
        // Boxes past the end of the text are blanked, which is how a deletion shows: after "48"
        // becomes "4", box 1 gets an empty title.
        boxes_[k]->setTitle(k < chars.size() ? chars[k] : std::string(), ControlStateNormal);
    }
    // Without a block nothing happens here, and the keyboard stays up when the last box is filled.
    if (long(chars.size()) >= passwordLength_ && passwordCompletedBlock_) {
        passwordCompletedBlock_(text);
        endInput();
    }
}
