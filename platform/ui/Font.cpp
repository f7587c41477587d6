#include "platform/ui/Font.h"

#include <pango/pangocairo.h>

#include "platform/ui/TextMeasure.h"

namespace platform::ui {

namespace {

struct Metrics {
    double ascent, descent, height;
};

// Metrics of the face a font resolves to, through the measuring context.
Metrics metricsFor(const Font& font) {
    PangoLayout* layout = createLayout(nullptr, AttributedString(), TextLayoutParams{});
    PangoContext* ctx = pango_layout_get_context(layout);
    PangoFontDescription* d = createFontDescription(font);
    PangoFontMetrics* m = pango_context_get_metrics(ctx, d, pango_context_get_language(ctx));
    Metrics out{double(pango_font_metrics_get_ascent(m)) / PANGO_SCALE,
                double(pango_font_metrics_get_descent(m)) / PANGO_SCALE,
                double(pango_font_metrics_get_height(m)) / PANGO_SCALE};
    if (out.height <= 0) out.height = out.ascent + out.descent;
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    g_object_unref(layout);
    return out;
}

}  // namespace

double Font::lineHeight() const { return metricsFor(*this).height; }
double Font::ascender() const { return metricsFor(*this).ascent; }
double Font::descender() const { return -metricsFor(*this).descent; }

}  // namespace platform::ui
