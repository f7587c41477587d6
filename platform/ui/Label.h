#pragma once
// A label: plain or attributed text drawn in its bounds.
//
// Guarantees:
//  - Main thread only.
//  - setText keeps the plain properties (font, colour, alignment, line break mode) and
//    drops any attributed text; setAttributedText replaces the text with its string.
//    attributedText() always returns what is drawn: the attributed text when set,
//    otherwise the text with the plain properties applied.
//  - Sizes come from TextMeasure (the renderer's own layout), rounded up to whole points.
//  - With adjustsFontSizeToFitWidth and one line, the font shrinks down to
//    minimumScaleFactor to fit the width; fontScale() reports the factor in use.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Label : public View {
  public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // What is drawn (see above).
    AttributedString attributedText() const;
    bool hasAttributedText() const { return attributed_.has_value(); }
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> c) { highlightedTextColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool v);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double f);
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double w);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

    // Layout of the text in the given bounds (for drawing and tests).
    TextLayoutParams layoutParams(Size bounds) const;
    // Shrink factor applied to the fonts at the current width (1 when not shrinking).
    double fontScale() const;
    // The rectangle the text occupies in `bounds`, vertically centred as on the phone.
    Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // Whether the current text is cut short in the current bounds.
    bool isTruncated() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    std::vector<std::string> displayTexts() const override;
    std::string stateDescription() const override;

  private:
    void textChanged();

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    bool highlighted_ = false;
    bool enabled_ = true;
};

}  // namespace platform::ui
