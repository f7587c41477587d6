#pragma once
// A multi-line editable text view with the same editing model as TextField: typing comes
// from insertText/deleteBackward/setMarkedText/unmarkText; "\n" inserts a line break.
//
// Guarantees:
//  - Main thread only. Offsets and ranges are UTF-16 units of text().
//  - A user edit asks the delegate's textView(view, range, text) with the real range and
//    changes the text only on yes; then textViewDidChange runs and
//    TextViewTextDidChangeNotification is posted. setText asks nobody and tells nobody.
//  - Marked text shows in text() but is committed (and the delegate asked) by unmarkText.
//  - Not editable: typing is refused and it cannot become first responder.
//  - The delegate is held weakly.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform::ui {

class TextView;

inline constexpr const char* TextViewTextDidBeginEditingNotification =
    "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* TextViewTextDidChangeNotification =
    "UITextViewTextDidChangeNotification";
inline constexpr const char* TextViewTextDidEndEditingNotification =
    "UITextViewTextDidEndEditingNotification";

class TextViewDelegate {
  public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& textView) {
        (void)textView;
        return true;
    }
    virtual bool textViewShouldEndEditing(TextView& textView) {
        (void)textView;
        return true;
    }
    virtual void textViewDidBeginEditing(TextView& textView) { (void)textView; }
    virtual void textViewDidEndEditing(TextView& textView) { (void)textView; }
    // textView:shouldChangeTextInRange:replacementText:
    virtual bool textView(TextView& textView, TextRange range, const std::string& text) {
        (void)textView;
        (void)range;
        (void)text;
        return true;
    }
    virtual void textViewDidChange(TextView& textView) { (void)textView; }
    virtual void textViewDidChangeSelection(TextView& textView) { (void)textView; }
};

class TextView : public View {
  public:
    TextView();
    explicit TextView(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Attributed text: its string becomes the text; the runs are kept for drawing until
    // the next edit or setText.
    std::optional<AttributedString> attributedText() const { return attributed_; }
    void setAttributedText(std::optional<AttributedString> text);
    bool hasText() const { return !text_.empty(); }
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool e);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool s) { scrollEnabled_ = s; }
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(const EdgeInsets& e) { inset_ = e; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
    std::shared_ptr<View> inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
    std::shared_ptr<View> inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> v) { inputAccessoryView_ = std::move(v); }
    // The gap keyboard avoidance keeps below this view (KeyboardAvoidance.h); absent: the
    // manager's default.
    std::optional<double> keyboardDistanceFromTextField() const { return keyboardDistance_; }
    void setKeyboardDistanceFromTextField(std::optional<double> d) { keyboardDistance_ = d; }

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextViewDelegate>& d) { delegate_ = d; }

    bool isEditing() const { return editing_; }
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    bool insertText(const std::string& text);
    bool deleteBackward();
    void setMarkedText(const std::string& text,
                       std::optional<TextRange> selectedRange = std::nullopt);
    bool unmarkText();
    std::optional<TextRange> markedTextRange() const { return marked_; }
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange r);

    Size sizeThatFits(Size size) const override;
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

  private:
    friend bool endEditing(View& view, bool force);
    bool replace(TextRange range, const std::string& replacement, bool ask);
    void textDidChange();
    void post(const char* name);

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true;
    bool selectable_ = true;
    bool scrollEnabled_ = true;
    EdgeInsets inset_{8, 0, 8, 0};
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    std::shared_ptr<View> inputView_, inputAccessoryView_;
    std::weak_ptr<TextViewDelegate> delegate_;
    std::optional<double> keyboardDistance_;
    bool editing_ = false;
    bool forceEnd_ = false;
    TextRange selection_;
    std::optional<TextRange> marked_;
};

}  // namespace platform::ui
