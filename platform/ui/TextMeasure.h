#pragma once
// Text measuring with Pango: the same layout the renderer draws.
//
// Guarantees:
//  - Deterministic: one private font map at 72 dpi (1 Pango point = 1 view point), no
//    hinting, no metric rounding; the same text and constraints give the same sizes.
//  - Every family maps to "Noto Sans CJK SC"; a named font's weight comes from its name
//    ("PingFangSC-Medium" -> Medium, "...-Bold" -> Bold); the system font keeps its weight.
//  - Main thread only (the measuring context is shared). The renderer may call
//    createLayout with its own Cairo context's Pango context on the main thread.
//  - Sizes are rounded up to whole points where the phone's label sizing does (sizeThatFits);
//    measureText itself returns fractional points.

#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

// Pango types, declared as Pango does, so callers need not include Pango.
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace platform::ui {

struct TextLayoutParams {
    double width = 0;       // <= 0: no wrapping width
    double height = 0;      // <= 0: unbounded (lines beyond are dropped)
    int numberOfLines = 0;  // 0: unlimited
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    TextAlignment alignment = TextAlignment::Natural;  // when no paragraph style says
    Font defaultFont = Font::systemFont(17);           // for runs without a font
    double fontScale = 1.0;                            // shrink-to-fit factor applied to every font
};

struct TextMeasurement {
    Size size;                 // used width and height, points
    int lineCount = 0;         // lines laid out (after the numberOfLines limit)
    int totalLineCount = 0;    // lines the text needs without the limit
    bool truncated = false;    // text did not fit in numberOfLines / height
    double firstBaseline = 0;  // from the top
};

TextMeasurement measureText(const AttributedString& text, const TextLayoutParams& params);
// The alignment the lines are drawn with: the text's own paragraph style where it names
// one, else `fallback` (the label's or field's).
TextAlignment drawnAlignment(const AttributedString& text, TextAlignment fallback);
// Plain text with a font.
TextMeasurement measureText(const std::string& text, const Font& font,
                            const TextLayoutParams& params = {});

// The largest scale in [minimumScale, 1] at which the text fits on one line of `width`
// (adjustsFontSizeToFitWidth); minimumScale when even that does not fit.
double fitFontScale(const AttributedString& text, const TextLayoutParams& params,
                    double minimumScale);

// ---- For the renderer
// A Pango font description for the font (caller frees with pango_font_description_free).
PangoFontDescription* createFontDescription(const Font& font, double scale = 1.0);
// Builds the layout the measurer uses for this text in `context` (nullptr: the measuring
// context, which is the simplest way to draw exactly what was measured). Caller releases
// it with g_object_unref. Colours and decorations are set as Pango attributes, so
// pango_cairo_show_layout draws the text as measured. Ellipsized text is cut in the
// layout; text cut without an ellipsis (clipping and wrapping modes) keeps every line, so
// draw it clipped to the measured height.
PangoLayout* createLayout(PangoContext* context, const AttributedString& text,
                          const TextLayoutParams& params);
// Applies the measuring settings (72 dpi, no hinting) to a context the renderer made.
void configureContext(PangoContext* context);
// The family every font is drawn with.
const char* systemFontFamily();
// Weight of a named font from its style suffix.
FontWeight weightForFontName(const std::string& name);

}  // namespace platform::ui
