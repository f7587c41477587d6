#include "QVPayPassword/View/QVPayPasswordTextView.h"

#include <algorithm>
#include <cctype>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

void QVPayPasswordTextView::init() {
    View::init();
    const auto size = bounds().size;
    // The field stays out of sight; the boxes show the digits.
    textField_ = View::make<TextField>(Rect{0, 0, 1, 1});
    textField_->setAlpha(0);
    textField_->setKeyboardType(KeyboardType::NumberPad);
    textField_->setSecureTextEntry(true);
    textField_->setAccessibilityIdentifier("payPasswordTextField");
    addSubview(textField_);
    const double boxWidth = size.width / kLength;
    for (std::size_t i = 0; i < kLength; ++i) {
        auto box = View::make<Label>(Rect{boxWidth * i, 0, boxWidth, size.height});
        box->setTextAlignment(TextAlignment::Center);
        box->setFont(QVFont::fontSize(20));
        box->layer().setBorderWidth(0.5);
        box->layer().setBorderColor(QVColor::colorWithValue(0xFFDDDDDD));
        box->setUserInteractionEnabled(false);
        addSubview(box);
        boxes_.push_back(box);
    }
    auto self = std::static_pointer_cast<QVPayPasswordTextView>(shared_from_this());
    std::weak_ptr<QVPayPasswordTextView> weak = self;
    textField_->setDelegate(self);
    textField_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control&) {
            auto strong = weak.lock();
            if (!strong) return;
            strong->refreshBoxes();
            if (strong->textInputChangeBlock_) strong->textInputChangeBlock_(strong->text());
        },
        ControlEventEditingChanged);
}

bool QVPayPasswordTextView::textField(TextField& field, TextRange range,
                                      const std::string& string) {
    if (!std::all_of(string.begin(), string.end(),
                     [](unsigned char c) { return std::isdigit(c); })) {
        return false;
    }
    const std::size_t resulting =
        field.text().size() - std::min(field.text().size(), range.length) + string.size();
    return resulting <= kLength;
}

void QVPayPasswordTextView::setIsShowTextField(bool show) {
    if (show) {
        textField_->becomeFirstResponder();
    } else {
        textField_->resignFirstResponder();
    }
}

bool QVPayPasswordTextView::isShowTextField() const { return textField_->isFirstResponder(); }

void QVPayPasswordTextView::clearText() {
    textField_->setText("");
    refreshBoxes();
}

const std::string& QVPayPasswordTextView::text() const { return textField_->text(); }

void QVPayPasswordTextView::touchesEnded(const std::vector<Touch>& touches) {
    View::touchesEnded(touches);
    setIsShowTextField(true);
}

void QVPayPasswordTextView::refreshBoxes() {
    const std::size_t typed = textField_->text().size();
    for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setText(i < typed ? "●" : "");
}
