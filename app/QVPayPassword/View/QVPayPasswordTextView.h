#pragma once
// QVPayPasswordTextView
// The six-box digit entry of the payment password. A number-pad field covers the view
// under six white boxes; each typed digit shows as a black dot in the next box and the
// digits themselves are never drawn. Five thin separators part the boxes.
//
//  - text mirrors the field's first six characters after every change of the field.
//  - The text-change block runs with text whenever, after a change, text has exactly six
//    characters (a seventh character does not run it; deleting back to six does).
//  - The delegate hears notifyQVTextInputChange after every change.
//  - A tap on any box raises the keyboard; the view raises it once when it is created.
//  - clearText empties the field, the dots and text, without telling block or delegate:
//    the digits are kept no longer than their owner needs them.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class QVPayPasswordTextViewDelegate {
  public:
    virtual ~QVPayPasswordTextViewDelegate() = default;
    virtual void notifyQVTextInputChange(const std::string& text) = 0;
};

// Which analytics events the view records (set by the screens that own it).
using QVPasswordTextViewType = std::uint64_t;
inline constexpr QVPasswordTextViewType QVPasswordTextViewTypeNone = 0;
inline constexpr QVPasswordTextViewType QVPasswordTextViewTypeModifyCurrent = 1;
inline constexpr QVPasswordTextViewType QVPasswordTextViewTypeModifyNew = 2;
inline constexpr QVPasswordTextViewType QVPasswordTextViewTypeModifyNext = 3;
inline constexpr QVPasswordTextViewType QVPasswordTextViewTypeResetNew = 4;
inline constexpr QVPasswordTextViewType QVPasswordTextViewTypeResetNext = 5;

// 0 square outer border, 1 rounded outer border.
using QVPayPasswordTextViewUIType = std::uint64_t;
inline constexpr QVPayPasswordTextViewUIType QVPayPasswordTextViewUITypeSquare = 0;
inline constexpr QVPayPasswordTextViewUIType QVPayPasswordTextViewUITypeRounded = 1;

class QVPayPasswordTextView : public platform::ui::View, public platform::ui::TextFieldDelegate {
  public:
    using TextInputChangeBlock = std::function<void(const std::string& text)>;
    static constexpr std::size_t kLength = 6;
    static constexpr const char* kDotImageName = "blackball";

    using platform::ui::View::View;
    void init() override;
    void layoutSubviews() override;

    QVPayPasswordTextViewUIType payPasswordTextViewUIType() const { return uiType_; }
    // Stores the type and applies the border again.
    void setPayPasswordTextViewUIType(QVPayPasswordTextViewUIType type);
    QVPasswordTextViewType passwordTextViewType() const { return passwordTextViewType_; }
    void setPasswordTextViewType(QVPasswordTextViewType type) { passwordTextViewType_ = type; }
    const TextInputChangeBlock& textInputChangeBlock() const { return textInputChangeBlock_; }
    void setTextInputChangeBlock(TextInputChangeBlock block) {
        textInputChangeBlock_ = std::move(block);
    }
    void setDelegate(std::weak_ptr<QVPayPasswordTextViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // YES raises the number pad (the field becomes first responder), NO lowers it.
    void setIsShowTextField(bool show);
    bool isShowTextField() const { return isShowTextField_; }
    void clearText();
    const std::string& text() const { return text_; }
    // Stores the value only; neither the field nor the dots change.
    void setText(std::string text) { text_ = std::move(text); }
    // The next-input event of the set-password screen (3 or 5); other values record nothing.
    void handleNextInputPasswordBuriedPointEvent(QVPasswordTextViewType type);

    std::shared_ptr<platform::ui::TextField> textField() const { return textField_; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& buttonList() const {
        return buttonList_;
    }
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& imageList() const {
        return imageList_;
    }

    // ---- Field delegate
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    bool textFieldShouldBeginEditing(platform::ui::TextField& textField) override;

  private:
    void handleTextDidChange();
    void refreshDots();
    void placeBoxes();
    void applyBorder();

    QVPayPasswordTextViewUIType uiType_ = QVPayPasswordTextViewUITypeSquare;
    QVPasswordTextViewType passwordTextViewType_ = QVPasswordTextViewTypeNone;
    bool isShowTextField_ = false;
    std::string text_;
    TextInputChangeBlock textInputChangeBlock_;
    std::weak_ptr<QVPayPasswordTextViewDelegate> delegate_;
    std::shared_ptr<platform::ui::TextField> textField_;
    std::vector<std::shared_ptr<platform::ui::Button>> buttonList_;
    std::vector<std::shared_ptr<platform::ui::ImageView>> imageList_;
};
