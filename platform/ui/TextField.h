#pragma once
// A one-line text field with the phone's editing model, driven by calls a driver (the
// simulator's keyboard) makes: insertText, deleteBackward, setMarkedText/unmarkText.
//
// Guarantees:
//  - Main thread only. Offsets and ranges are UTF-16 units of text().
//  - A user edit asks the delegate's textField(field, range, replacement) with the real
//    range (the selection, or the marked text, or the character before the caret) and
//    changes the text only when it answers yes; then the caret follows the inserted text,
//    ControlEventEditingChanged is sent and TextFieldTextDidChangeNotification posted.
//  - Marked text (input-method composition) is part of text() while composing but is
//    only committed by unmarkText(), which asks the delegate for it; marked updates send
//    the editing-changed event with markedTextRange() set, so handlers can wait.
//  - setText (programmatic) asks nobody and sends no event, as on the phone; the caret
//    moves to the end.
//  - Editing begins with becomeFirstResponder (or a tap): textFieldShouldBeginEditing,
//    then the previous first responder resigns, textFieldDidBeginEditing, the editing-did-
//    begin event and notification. Ending is the mirror (textFieldShouldEndEditing can
//    refuse); marked text is committed first.
//  - Secure entry: descriptions show one "•" per character, never the text.
//  - The delegate is held weakly.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace platform::ui {

class TextField;

inline constexpr const char* TextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification =
    "UITextFieldTextDidChangeNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
    ASCIICapableNumberPad,
};
enum class ReturnKeyType {
    Default,
    Go,
    Google,
    Join,
    Next,
    Route,
    Search,
    Send,
    Yahoo,
    Done,
    EmergencyCall,
    Continue
};
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

// endEditing: on a view: the first responder inside `view` (or `view` itself) resigns;
// `force` skips the delegates' shouldEndEditing. Returns whether nothing inside is still
// editing.
bool endEditing(View& view, bool force);

class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidBeginEditing(TextField& textField) { (void)textField; }
    virtual bool textFieldShouldEndEditing(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidEndEditing(TextField& textField) { (void)textField; }
    // textField:shouldChangeCharactersInRange:replacementString:
    virtual bool textField(TextField& textField, TextRange range, const std::string& string) {
        (void)textField;
        (void)range;
        (void)string;
        return true;
    }
    virtual bool textFieldShouldClear(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual bool textFieldShouldReturn(TextField& textField) {
        (void)textField;
        return true;
    }
};

class TextField : public Control {
  public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;
    void init() override;

    // ---- Content
    const std::string& text() const { return text_; }
    void setText(std::string text);
    bool hasText() const { return !text_.empty(); }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p);
    std::optional<AttributedString> attributedPlaceholder() const { return attributedPlaceholder_; }
    void setAttributedPlaceholder(std::optional<AttributedString> p);
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool v) { adjustsFontSize_ = v; }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) { delegate_ = d; }

    // ---- Input traits
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; }
    TextAutocapitalizationType autocapitalizationType() const { return autocap_; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { autocap_ = t; }
    TextAutocorrectionType autocorrectionType() const { return autocorrect_; }
    void setAutocorrectionType(TextAutocorrectionType t) { autocorrect_ = t; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool v) { clearsOnBeginEditing_ = v; }

    // ---- Accessory views
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> v);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode m) {
        leftViewMode_ = m;
        setNeedsLayout();
    }
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> v);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode m) {
        rightViewMode_ = m;
        setNeedsLayout();
    }
    // A custom keyboard (picker) and a bar above it; shown while editing.
    std::shared_ptr<View> inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
    std::shared_ptr<View> inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> v) { inputAccessoryView_ = std::move(v); }
    // The gap keyboard avoidance keeps below this field (KeyboardAvoidance.h); absent: the
    // manager's default.
    std::optional<double> keyboardDistanceFromTextField() const { return keyboardDistance_; }
    void setKeyboardDistanceFromTextField(std::optional<double> d) { keyboardDistance_ = d; }
    // Whether the clear button shows now (mode, editing state and non-empty text).
    bool isClearButtonVisible() const;
    bool isLeftViewVisible() const;
    bool isRightViewVisible() const;

    // ---- Editing
    bool isEditing() const { return editing_; }
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Typing, as the keyboard does it. Each returns whether the text changed.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // Replaces the marked text (or the selection) with `text` as marked text; the
    // selection within it is at its end unless given (UTF-16, relative to the marked text).
    void setMarkedText(const std::string& text,
                       std::optional<TextRange> selectedRange = std::nullopt);
    // Commits the marked text (asks the delegate); returns whether it stayed.
    bool unmarkText();
    std::optional<TextRange> markedTextRange() const { return marked_; }
    // The return key: asks textFieldShouldReturn, then sends editing-did-end-on-exit.
    // Returns the delegate's answer.
    bool returnKey();
    // The clear button: asks textFieldShouldClear, then empties the text (an edit: the
    // editing-changed event and notification follow). Returns whether it cleared.
    bool clearButtonTapped();

    // Selection (caret when empty), UTF-16 offsets in text(). Clamped.
    TextRange selectedTextRange() const { return selection_; }
    void setSelectedTextRange(TextRange r);
    std::size_t caretPosition() const { return selection_.location; }
    void setCaretPosition(std::size_t offset) { setSelectedTextRange({offset, 0}); }

    // What the field shows: the text (bullets when secure) or the placeholder.
    std::string displayedText() const;
    bool isShowingPlaceholder() const { return text_.empty(); }

    // Layout rectangles, as the phone's overridable look-ups.
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const;
    virtual Rect placeholderRectForBounds(const Rect& bounds) const;
    virtual Rect leftViewRectForBounds(const Rect& bounds) const;
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;

  protected:
    void endTracking(Point location) override;

  private:
    friend bool endEditing(View& view, bool force);
    // Applies an edit of `range` by `replacement`, asking the delegate when `ask`.
    bool replace(TextRange range, const std::string& replacement, bool ask);
    void textDidChange();

    std::string text_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool adjustsFontSize_ = false;
    double minimumFontSize_ = 0;
    std::weak_ptr<TextFieldDelegate> delegate_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool secure_ = false;
    TextAutocapitalizationType autocap_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrect_ = TextAutocorrectionType::Default;
    bool clearsOnBeginEditing_ = false;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> leftView_, rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> inputView_, inputAccessoryView_;
    std::optional<double> keyboardDistance_;
    bool editing_ = false;
    bool forceEnd_ = false;
    TextRange selection_;
    std::optional<TextRange> marked_;
};

}  // namespace platform::ui
