#include "platform/ui/Font.h"

#include <pango/pangocairo.h>

#include <map>
#include <mutex>
#include <tuple>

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

// A face's metrics never change while the process runs, and asking Pango for them costs a
// font lookup each time: layout asks for the same few fonts thousands of times a screen.
const Metrics& cachedMetrics(const Font& font) {
    using Key = std::tuple<std::string, double, FontWeight>;
    static std::mutex mutex;
    static std::map<Key, Metrics> cache;
    Key key{font.family, font.pointSize, font.weight};
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    Metrics m = metricsFor(font);
    std::lock_guard lock(mutex);
    return cache.emplace(std::move(key), m).first->second;
}

}  // namespace

double Font::lineHeight() const { return cachedMetrics(*this).height; }
double Font::ascender() const { return cachedMetrics(*this).ascent; }
double Font::descender() const { return -cachedMetrics(*this).descent; }

}  // namespace platform::ui
