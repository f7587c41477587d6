/*
 * Turns the typing in one text field, covered by six boxes, into stored text, dots and callbacks.
 * init stacks the field, the boxes and the separators in that order and connects them to the view
 * through weak pointers. Each edit reaches handleTextDidChange, which updates text_, may run the
 * block, redraws the dots and then tells the delegate. The field and text_ hold separate copies of
 * the digits, so emptying the view means clearing both.
 */
#include "QVPayPassword/View/QVPayPasswordTextView.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {
constexpr unsigned kBorderColor = 0xFFCCCCCC;
// Serves as the border width, the separator width and the gap above the boxes, which keeps them
// below the top border.
constexpr double kLineWidth = 0.5;
}  // namespace

void QVPayPasswordTextView::init() {
    View::init();
    setBackgroundColor(Color::white());
    // The field lies under the boxes and takes the typing; its number pad offers digits and
    // delete only. The boxes take the touches (a tap on one brings the keyboard back).
    textField_ = View::make<TextField>(bounds());
    textField_->setUserInteractionEnabled(false);
    textField_->setAutoresizingMask(FlexibleWidth);
    textField_->setKeyboardType(KeyboardType::NumberPad);
    textField_->setSecureTextEntry(true);
    textField_->setAccessibilityIdentifier("payPasswordTextField");
    addSubview(textField_);

    // shared_from_this works only once a shared_ptr owns the view, so this wiring belongs in init
    // and not in a constructor.
    auto self = std::static_pointer_cast<QVPayPasswordTextView>(shared_from_this());
    // The view owns the field and the boxes, and they hold these handlers; a strong pointer here
    // would be a cycle that keeps the view alive forever.
    std::weak_ptr<QVPayPasswordTextView> weak = self;
    textField_->setDelegate(self);
    textField_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control&) {
            if (auto strong = weak.lock()) strong->handleTextDidChange();
        },
        ControlEventEditingChanged);

    for (std::size_t i = 0; i < kLength; ++i) {
        auto box = View::make<Button>(Rect{});
        box->setBackgroundColor(Color::white());
        box->setAccessibilityIdentifier("payPasswordBox" + std::to_string(i));
        box->addTarget(
            std::weak_ptr<const void>(self),
            [weak](Control&) {
                if (auto strong = weak.lock()) strong->setIsShowTextField(true);
            },
            ControlEventTouchUpInside);
        addSubview(box);
        buttonList_.push_back(box);
        auto line = View::make<ImageView>(Rect{});
        line->setBackgroundColor(QVColor::colorWithValue(kBorderColor));
        // The first separator would sit on the outer border: made, never shown.
        if (i > 0) addSubview(line);
        // The unshown first line is stored too, so that imageList_[i] always belongs to
        // buttonList_[i] in placeBoxes.
        imageList_.push_back(line);
    }
    placeBoxes();
    setIsShowTextField(true);
    applyBorder();
}

void QVPayPasswordTextView::layoutSubviews() {
    View::layoutSubviews();
    textField_->setFrame(bounds());
    placeBoxes();
}

// Each separator shares the left edge of its box. At a width of 345 a box is 57.5 points wide, so
// box 2 starts at 115; where widths are rounded up, 58 * 6 = 348 sticks out by 3.
void QVPayPasswordTextView::placeBoxes() {
    const auto size = bounds().size;
    double w = size.width / static_cast<double>(kLength);
    // 414-point screens round each box up, so the row may stick out a little.
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize6Plus) w = std::ceil(w);
    // A view without height yet would otherwise give the boxes a negative height of -0.5.
    const double height = std::max(0.0, size.height - kLineWidth);
    double x = 0;
    for (std::size_t i = 0; i < buttonList_.size(); ++i) {
        buttonList_[i]->setFrame(Rect{x, kLineWidth, w, height});
        imageList_[i]->setFrame(Rect{x, kLineWidth, kLineWidth, height});
        x += w;
    }
}

void QVPayPasswordTextView::applyBorder() {
    if (uiType_ == QVPayPasswordTextViewUITypeRounded) {
        layer().setCornerRadius(5);
        setClipsToBounds(true);
    }
    layer().setBorderWidth(kLineWidth);
    layer().setBorderColor(QVColor::colorWithValue(kBorderColor));
}

void QVPayPasswordTextView::setPayPasswordTextViewUIType(QVPayPasswordTextViewUIType type) {
    uiType_ = type;
    applyBorder();
}

void QVPayPasswordTextView::setIsShowTextField(bool show) {
    // Records the last request only; whether the field really gained or lost the keyboard is not
    // read back.
    isShowTextField_ = show;
    if (show) {
        textField_->becomeFirstResponder();
    } else {
        textField_->resignFirstResponder();
    }
}

void QVPayPasswordTextView::clearText() {
    textField_->setText("");
    // Cleared directly and not through handleTextDidChange, which would report an empty string to
    // the delegate.
    text_.clear();
    refreshDots();
}

void QVPayPasswordTextView::handleTextDidChange() {
    const std::string& typed = textField_->text();
    if (typed.size() <= kLength) {
        text_ = typed;
        // The block receives a reference to text_, so a block that calls clearText must copy the
        // digits first. It runs before the dots and the delegate, which then see whatever text it
        // left behind.
        if (textInputChangeBlock_ && text_.size() == kLength) textInputChangeBlock_(text_);
    } else {
        // The field keeps the longer content; only the first six count.
        text_ = typed.substr(0, kLength);
    }
    refreshDots();
    if (auto delegate = delegate_.lock()) delegate->notifyQVTextInputChange(text_);
}

void QVPayPasswordTextView::refreshDots() {
    const std::size_t filled = std::min(text_.size(), kLength);
    auto dot = platform::media::Image::named(kDotImageName);
    for (std::size_t i = 0; i < buttonList_.size(); ++i) {
        // Boxes past the typed length get a null image, which removes the dot after a deletion:
        // with "123", boxes 0 to 2 show one and 3 to 5 are emptied.
        buttonList_[i]->setImage(i < filled ? dot : nullptr, ControlStateNormal);
    }
}

// Every edit is accepted; the limit of six is applied afterwards, in handleTextDidChange.
bool QVPayPasswordTextView::textField(TextField&, TextRange, const std::string&) { return true; }

bool QVPayPasswordTextView::textFieldShouldBeginEditing(TextField&) {
    switch (passwordTextViewType_) {
        case QVPasswordTextViewTypeModifyCurrent:
            QVBuriedPointTool::changePasswordModuleBuriedPointEvent("changePassword01002");
            break;
        case QVPasswordTextViewTypeModifyNew:
            QVBuriedPointTool::changePasswordModuleBuriedPointEvent("changePassword01003");
            break;
        case QVPasswordTextViewTypeResetNew:
            QVBuriedPointTool::findPasswordModuleBuriedPointEvent("findPassword01006");
            break;
        // The two "next" types record nothing here, because
        // handleNextInputPasswordBuriedPointEvent reports them when the owner calls it.
        default:
            break;
    }
    return true;
}

void QVPayPasswordTextView::handleNextInputPasswordBuriedPointEvent(QVPasswordTextViewType type) {
    if (type == QVPasswordTextViewTypeModifyNext) {
        QVBuriedPointTool::changePasswordModuleBuriedPointEvent("changePassword01004");
    } else if (type == QVPasswordTextViewTypeResetNext) {
        QVBuriedPointTool::findPasswordModuleBuriedPointEvent("findPassword01007");
    }
}
