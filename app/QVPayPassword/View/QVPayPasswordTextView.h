#pragma once
// QVPayPasswordTextView
// The six-box digit entry of the payment password: a hidden number-pad field behind six
// boxes that show a dot per typed digit. Digits only, at most six; every change runs the
// text-change block with the text.
//
// For now the entry the phone change needs; the full view comes with its feature.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class QVPayPasswordTextView : public platform::ui::View, public platform::ui::TextFieldDelegate {
  public:
    using TextInputChangeBlock = std::function<void(const std::string& text)>;
    static constexpr std::size_t kLength = 6;

    using platform::ui::View::View;
    void init() override;

    long payPasswordTextViewUIType() const { return uiType_; }
    void setPayPasswordTextViewUIType(long type) { uiType_ = type; }
    void setTextInputChangeBlock(TextInputChangeBlock block) {
        textInputChangeBlock_ = std::move(block);
    }
    // YES raises the number pad (the hidden field becomes first responder), NO lowers it.
    void setIsShowTextField(bool show);
    bool isShowTextField() const;
    void clearText();
    const std::string& text() const;

    std::shared_ptr<platform::ui::TextField> textField() const { return textField_; }

    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    void touchesEnded(const std::vector<platform::ui::Touch>& touches) override;

  private:
    void refreshBoxes();

    long uiType_ = 0;
    TextInputChangeBlock textInputChangeBlock_;
    std::shared_ptr<platform::ui::TextField> textField_;
    std::vector<std::shared_ptr<platform::ui::Label>> boxes_;
};
