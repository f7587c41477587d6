#include "platform/ui/TextMeasure.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasureWarmup.h"

namespace platform::ui {

namespace {

const char* kFamily = "Noto Sans CJK SC";

// One private font map and context, so measuring does not depend on what the renderer (or
// anyone else) sets on Pango's default map.
PangoContext* makeMeasuringContext() {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    g_object_unref(map);  // the context keeps it
    configureContext(c);
    return c;
}

// The fonts (weight and absolute size) this process has laid text out in, in the order of
// first use, and how many of them its launch used. They are written to the record file
// named to prepareTextMeasuring(), so the next start loads them off the main thread, the
// launch's own first.
std::mutex gFontsUsedMutex;
std::set<std::pair<int, int>> gFontsUsed;  // Pango weight, size in Pango units
std::vector<std::pair<int, int>> gFontsUsedInOrder;
std::optional<std::size_t> gLaunchFontCount;
std::string gFontsRecordPath;
Size gFontsRecordScreen;
constexpr std::size_t kFontsRecordLimit = 64;

// Caller holds gFontsUsedMutex.
void writeFontsRecord() {
    if (gFontsRecordPath.empty()) return;
    std::string record;
    if (gLaunchFontCount) record += "launch " + std::to_string(*gLaunchFontCount) + "\n";
    // Sizes follow the screen's width: each line names the screen it was seen on.
    const std::string screen = " " + std::to_string(int(gFontsRecordScreen.width)) + "x" +
                               std::to_string(int(gFontsRecordScreen.height));
    for (const auto& [weight, size] : gFontsUsedInOrder)
        record += std::to_string(weight) + " " + std::to_string(size) + screen + "\n";
    FileUtil::writeAtomicallyLater(gFontsRecordPath, std::move(record));
}

void noteFontUsed(const PangoFontDescription* d) {
    const std::pair<int, int> font{int(pango_font_description_get_weight(d)),
                                   pango_font_description_get_size(d)};
    std::lock_guard lock(gFontsUsedMutex);
    if (gFontsRecordPath.empty() || gFontsUsed.size() >= kFontsRecordLimit ||
        !gFontsUsed.insert(font).second)
        return;
    gFontsUsedInOrder.push_back(font);
    writeFontsRecord();
}

// The number of fonts a record says its launch used; absent in a record without it.
std::optional<std::size_t> recordedLaunchFontCount(const std::string& record) {
    std::istringstream lines(record);
    std::string word;
    std::size_t count = 0;
    if (lines >> word && word == "launch" && lines >> count) return count;
    return std::nullopt;
}

// A font to warm: a recorded one (Pango weight and size), or, with size 0, the system font
// in that weight.
using WarmFont = std::pair<int, int>;

PangoFontDescription* warmFontDescription(WarmFont font) {
    if (font.second == 0)
        return createFontDescription(Font::systemFont(14, FontWeight(font.first)));
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, kFamily);
    pango_font_description_set_weight(d, PangoWeight(font.first));
    pango_font_description_set_absolute_size(d, font.second);
    return d;
}

// Lays a sample out in the font: its font set, files and the sample's glyphs are then
// cached in the context's font map.
void warmFont(PangoContext* c, WarmFont font) {
    PangoLayout* layout = pango_layout_new(c);
    PangoFontDescription* d = warmFontDescription(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    // Latin, digits and Chinese: the fonts, their tables and the shaper are ready for the
    // first label.
    pango_layout_set_text(layout,
                          font.second == 0 ? "Aa0.9%¥ 登录首页我的资产理财发现"
                                           : "0123456789.,%¥元 登录首页我的资产理财收益",
                          -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
}

// Asks for the font's font sets without loading them: Pango matches and sorts the fonts for
// them on the font map's own thread, so the font's first use finds that done or under way.
// Latin letters are laid out in a language of their own (a weekday, a month, a bank's
// name), with a font set of its own.
void requestFont(PangoContext* c, WarmFont font) {
    PangoFontDescription* d = warmFontDescription(font);
    for (PangoLanguage* language :
         {pango_context_get_language(c), pango_script_get_sample_language(PANGO_SCRIPT_LATIN)})
        if (PangoFontset* set = pango_context_load_fontset(c, d, language))
            g_object_unref(set);  // the font map keeps it
    pango_font_description_free(d);
}

// The context prepared off the main thread, when prepareTextMeasuring() ran. The preparing
// thread owns it alone while it makes it (the font configuration) and loads the launch's
// fonts, no lock held; then it hands it over (ready), posts the tasks that waited for that
// and ends. The fonts left are loaded on the main loop, one task each, so no task waits for
// the fonts of screens not yet shown.
struct PreparedContext {
    std::mutex mutex;
    std::condition_variable progressed;
    PangoContext* context = nullptr;  // set when ready
    bool started = false;
    bool ready = false;
    bool taken = false;
    Size screen;                 // the fonts' sizes are this screen's
    std::vector<WarmFont> left;  // next first
    std::vector<std::pair<std::function<void()>, TaskOrigin>> whenReady;
    std::function<void()> afterFont;
    std::future<void> thread;
};

PreparedContext& prepared() {
    static PreparedContext p;
    return p;
}

// The measuring context once made on the main thread or taken over; main thread only.
PangoContext* gMeasuringContext = nullptr;

void warmLeftFonts(PangoContext* c, std::shared_ptr<std::vector<WarmFont>> left) {
    if (left->empty()) return;
    RunLoop::main().post(
        [c, left] {
            // A context prepared afresh since has fonts of its own.
            if (c != gMeasuringContext) return;
            // The next one is asked for first, so Pango's thread sorts it meanwhile.
            if (left->size() > 1) requestFont(c, (*left)[1]);
            warmFont(c, left->front());
            left->erase(left->begin());
            warmLeftFonts(c, left);
        },
        "font loading");
}

PangoContext* takePreparedContext() {
    auto& p = prepared();
    std::unique_lock lock(p.mutex);
    if (!p.started) return nullptr;
    // Only a measurement before the launch's fonts are in waits here: the app's launch runs
    // once they are (postWhenTextMeasuringReady).
    p.progressed.wait(lock, [&] { return p.ready; });
    p.taken = true;
    auto left = std::make_shared<std::vector<WarmFont>>(std::exchange(p.left, {}));
    lock.unlock();
    warmLeftFonts(p.context, std::move(left));
    return p.context;
}

PangoContext* measuringContext() {
    if (!gMeasuringContext) {
        PangoContext* c = takePreparedContext();
        gMeasuringContext = c ? c : makeMeasuringContext();
    }
    return gMeasuringContext;
}

PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
        case FontWeight::UltraLight:
            return PANGO_WEIGHT_ULTRALIGHT;
        case FontWeight::Thin:
            return PANGO_WEIGHT_THIN;
        case FontWeight::Light:
            return PANGO_WEIGHT_LIGHT;
        case FontWeight::Regular:
            return PANGO_WEIGHT_NORMAL;
        case FontWeight::Medium:
            return PANGO_WEIGHT_MEDIUM;
        case FontWeight::Semibold:
            return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::Bold:
            return PANGO_WEIGHT_BOLD;
        case FontWeight::Heavy:
            return PANGO_WEIGHT_ULTRABOLD;
        case FontWeight::Black:
            return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

guint16 pangoChannel(double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

void insertAttr(PangoAttrList* list, PangoAttribute* a, guint start, guint end) {
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(list, a);
}

PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center:
            return PANGO_ALIGN_CENTER;
        case TextAlignment::Right:
            return PANGO_ALIGN_RIGHT;
        default:
            return PANGO_ALIGN_LEFT;
    }
}

bool ellipsizes(LineBreakMode m) {
    return m == LineBreakMode::TruncatingHead || m == LineBreakMode::TruncatingTail ||
           m == LineBreakMode::TruncatingMiddle;
}

PangoEllipsizeMode pangoEllipsize(LineBreakMode m) {
    switch (m) {
        case LineBreakMode::TruncatingHead:
            return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncatingMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncatingTail:
            return PANGO_ELLIPSIZE_END;
        default:
            return PANGO_ELLIPSIZE_NONE;
    }
}

const ParagraphStyle* firstParagraphStyle(const AttributedString& text) {
    for (auto& r : text.runs()) {
        if (r.attributes.paragraphStyle) return &*r.attributes.paragraphStyle;
    }
    return nullptr;
}

// Fills the layout with text, attributes and paragraph settings (no size limits yet).
void fill(PangoLayout* layout, const AttributedString& text, const TextLayoutParams& params) {
    const std::string& s = text.string();
    pango_layout_set_text(layout, s.data(), int(s.size()));

    PangoFontDescription* base = createFontDescription(params.defaultFont, params.fontScale);
    if (text.runs().empty() || !text.runs().front().attributes.font) noteFontUsed(base);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);

    PangoAttrList* list = pango_attr_list_new();
    for (auto& run : text.runs()) {
        auto start = guint(utf8OffsetForUtf16(s, run.range.location));
        auto end = guint(utf8OffsetForUtf16(s, run.range.end()));
        const TextAttributes& a = run.attributes;
        if (a.font) {
            PangoFontDescription* d = createFontDescription(*a.font, params.fontScale);
            noteFontUsed(d);
            insertAttr(list, pango_attr_font_desc_new(d), start, end);
            pango_font_description_free(d);
        }
        if (a.foregroundColor) {
            const Color& c = *a.foregroundColor;
            insertAttr(list,
                       pango_attr_foreground_new(pangoChannel(c.red), pangoChannel(c.green),
                                                 pangoChannel(c.blue)),
                       start, end);
            // Pango reads an alpha of 0 as "not set" (opaque): clear text keeps the least
            // alpha it can say, which draws nothing.
            insertAttr(list,
                       pango_attr_foreground_alpha_new(std::max<guint16>(1, pangoChannel(c.alpha))),
                       start, end);
        }
        if (a.backgroundColor && a.backgroundColor->alpha > 0) {
            const Color& c = *a.backgroundColor;
            insertAttr(list,
                       pango_attr_background_new(pangoChannel(c.red), pangoChannel(c.green),
                                                 pangoChannel(c.blue)),
                       start, end);
            insertAttr(list, pango_attr_background_alpha_new(pangoChannel(c.alpha)), start, end);
        }
        if (a.kern) {
            insertAttr(list,
                       pango_attr_letter_spacing_new(
                           int(std::lround(*a.kern * params.fontScale * PANGO_SCALE))),
                       start, end);
        }
        if (a.baselineOffset) {
            insertAttr(list, pango_attr_rise_new(int(std::lround(*a.baselineOffset * PANGO_SCALE))),
                       start, end);
        }
        if (a.underlineStyle && *a.underlineStyle != UnderlineStyleNone) {
            PangoUnderline u = (*a.underlineStyle & 0xFF) == UnderlineStyleDouble
                                   ? PANGO_UNDERLINE_DOUBLE
                                   : PANGO_UNDERLINE_SINGLE;
            insertAttr(list, pango_attr_underline_new(u), start, end);
            if (a.underlineColor) {
                const Color& c = *a.underlineColor;
                insertAttr(list,
                           pango_attr_underline_color_new(
                               pangoChannel(c.red), pangoChannel(c.green), pangoChannel(c.blue)),
                           start, end);
            }
        }
        if (a.strikethroughStyle && *a.strikethroughStyle != UnderlineStyleNone) {
            insertAttr(list, pango_attr_strikethrough_new(TRUE), start, end);
            if (a.strikethroughColor) {
                const Color& c = *a.strikethroughColor;
                insertAttr(list,
                           pango_attr_strikethrough_color_new(
                               pangoChannel(c.red), pangoChannel(c.green), pangoChannel(c.blue)),
                           start, end);
            }
        }
        if (a.paragraphStyle) {
            const ParagraphStyle& ps = *a.paragraphStyle;
            if (ps.lineHeightMultiple > 0)
                insertAttr(list, pango_attr_line_height_new(ps.lineHeightMultiple), start, end);
            if (ps.minimumLineHeight > 0 || ps.maximumLineHeight > 0) {
                // Pango has one absolute line height; the phone's min == max is the common use.
                double h = ps.maximumLineHeight > 0 ? ps.maximumLineHeight : ps.minimumLineHeight;
                insertAttr(list,
                           pango_attr_line_height_new_absolute(int(std::lround(h * PANGO_SCALE))),
                           start, end);
            }
        }
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);

    const ParagraphStyle* ps = firstParagraphStyle(text);
    const TextAlignment align = drawnAlignment(text, params.alignment);
    pango_layout_set_alignment(layout, pangoAlignment(align));
    pango_layout_set_justify(layout, align == TextAlignment::Justified);
    if (ps) {
        pango_layout_set_spacing(layout, int(std::lround(ps->lineSpacing * PANGO_SCALE)));
        if (ps->firstLineHeadIndent != ps->headIndent) {
            pango_layout_set_indent(
                layout, int(std::lround((ps->firstLineHeadIndent - ps->headIndent) * PANGO_SCALE)));
        }
    }
}

// Pango trims half the letter spacing at each end of a line once the line is set, but counts
// the whole of it when it breaks lines: a width measured from the set line wraps the last
// letter. The phone keeps the spacing after the last letter too, so the text's width carries
// it.
double letterSpacingOverhang(const AttributedString& text, const TextLayoutParams& params) {
    double most = 0;
    for (auto& run : text.runs())
        if (run.attributes.kern) most = std::max(most, *run.attributes.kern);
    return most * params.fontScale;
}

struct Built {
    PangoLayout* layout = nullptr;
    TextMeasurement m;
};

// Lays the text out under the params: wraps at the width, keeps at most numberOfLines
// lines (and only lines that fit in the height), ellipsizing when the mode says so.
Built build(PangoContext* ctx, const AttributedString& text, const TextLayoutParams& params) {
    Built b;
    b.layout = pango_layout_new(ctx);
    fill(b.layout, text, params);
    if (text.empty()) return b;

    LineBreakMode mode = params.lineBreakMode;
    if (const ParagraphStyle* ps = firstParagraphStyle(text);
        ps && params.lineBreakMode == LineBreakMode::WordWrapping) {
        mode = ps->lineBreakMode;
    }
    bool singleLine = params.numberOfLines == 1;
    bool wraps = params.width > 0 && !(singleLine && !ellipsizes(mode));
    if (wraps) {
        pango_layout_set_width(b.layout, int(std::lround(params.width * PANGO_SCALE)));
        pango_layout_set_wrap(
            b.layout, mode == LineBreakMode::CharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }

    // Line bottoms of the full layout.
    std::vector<int> bottoms;
    PangoLayoutIter* it = pango_layout_get_iter(b.layout);
    do {
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        bottoms.push_back(y1);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);

    int total = int(bottoms.size());
    int visible = total;
    if (params.numberOfLines > 0) visible = std::min(visible, params.numberOfLines);
    if (params.height > 0) {
        int limit = int(std::lround(params.height * PANGO_SCALE));
        int fit = 0;
        while (fit < visible && bottoms[std::size_t(fit)] <= limit) ++fit;
        visible = std::max(1, fit);
    }
    b.m.totalLineCount = total;
    b.m.lineCount = visible;
    b.m.truncated = visible < total;

    PangoRectangle logical;
    if (b.m.truncated && ellipsizes(mode) && params.width > 0) {
        pango_layout_set_ellipsize(b.layout, pangoEllipsize(mode));
        pango_layout_set_height(b.layout, bottoms[std::size_t(visible - 1)]);
    }
    pango_layout_get_extents(b.layout, nullptr, &logical);
    const double overhang = letterSpacingOverhang(text, params);
    double width = double(logical.width) / PANGO_SCALE + overhang;
    if (params.width > 0 && width > params.width) {
        if (singleLine && width - overhang > params.width) b.m.truncated = true;
        width = params.width;
    }
    double height = double(bottoms[std::size_t(visible - 1)]) / PANGO_SCALE;
    b.m.size = Size{width, height};
    b.m.firstBaseline = double(pango_layout_get_baseline(b.layout)) / PANGO_SCALE;
    return b;
}

// Laying text out is the dearest part of layout, and screens measure the same titles and
// labels on every pass: measurements are kept by their whole input. The entries are
// dropped all at once when there are many, which keeps the bookkeeping trivial.
struct MeasureKey {
    AttributedString text;
    TextLayoutParams params;
    bool operator==(const MeasureKey& o) const {
        const auto& a = params;
        const auto& b = o.params;
        return a.width == b.width && a.height == b.height && a.numberOfLines == b.numberOfLines &&
               a.lineBreakMode == b.lineBreakMode && a.alignment == b.alignment &&
               a.defaultFont == b.defaultFont && a.fontScale == b.fontScale && text == o.text;
    }
};

struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.text.string());
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<double>{}(k.params.width));
        mix(std::hash<double>{}(k.params.height));
        mix(std::hash<int>{}(k.params.numberOfLines));
        mix(std::hash<double>{}(k.params.defaultFont.pointSize));
        mix(k.text.runs().size());
        return h;
    }
};

constexpr std::size_t kMeasureCacheLimit = 2048;
std::mutex gMeasureCacheMutex;
std::unordered_map<MeasureKey, TextMeasurement, MeasureKeyHash> gMeasureCache;

}  // namespace

const char* systemFontFamily() { return kFamily; }

void configureContext(PangoContext* context) {
    pango_cairo_context_set_resolution(context, 72.0);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, opts);
    cairo_font_options_destroy(opts);
    pango_context_set_round_glyph_positions(context, FALSE);
    PangoLanguage* lang = pango_language_from_string("zh-cn");
    pango_context_set_language(context, lang);
}

FontWeight weightForFontName(const std::string& name) {
    auto dash = name.rfind('-');
    if (dash == std::string::npos) return FontWeight::Regular;
    std::string style;
    for (char c : name.substr(dash + 1)) style += char(std::tolower(static_cast<unsigned char>(c)));
    struct Entry {
        const char* suffix;
        FontWeight weight;
    };
    static const Entry kTable[] = {
        {"ultralight", FontWeight::UltraLight},
        {"extralight", FontWeight::UltraLight},
        {"thin", FontWeight::Thin},
        {"light", FontWeight::Light},
        {"regular", FontWeight::Regular},
        {"medium", FontWeight::Medium},
        {"semibold", FontWeight::Semibold},
        {"demibold", FontWeight::Semibold},
        {"bold", FontWeight::Bold},
        {"heavy", FontWeight::Heavy},
        {"extrabold", FontWeight::Heavy},
        {"black", FontWeight::Black},
    };
    for (auto& e : kTable) {
        if (style == e.suffix) return e.weight;
    }
    return FontWeight::Regular;
}

PangoFontDescription* createFontDescription(const Font& font, double scale) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, kFamily);
    FontWeight w = font.weight;
    if (!font.family.empty() && w == FontWeight::Regular) w = weightForFontName(font.family);
    pango_font_description_set_weight(d, pangoWeight(w));
    double size = std::max(0.5, font.pointSize * scale);
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    return d;
}

PangoLayout* createLayout(PangoContext* context, const AttributedString& text,
                          const TextLayoutParams& params) {
    return build(context ? context : measuringContext(), text, params).layout;
}

TextAlignment drawnAlignment(const AttributedString& text, TextAlignment fallback) {
    const ParagraphStyle* ps = firstParagraphStyle(text);
    return ps && ps->alignment != TextAlignment::Natural ? ps->alignment : fallback;
}

TextMeasurement measureText(const AttributedString& text, const TextLayoutParams& params) {
    MeasureKey key{text, params};
    {
        std::lock_guard lock(gMeasureCacheMutex);
        if (auto found = gMeasureCache.find(key); found != gMeasureCache.end())
            return found->second;
    }
    Built b = build(measuringContext(), text, params);
    g_object_unref(b.layout);
    std::lock_guard lock(gMeasureCacheMutex);
    if (gMeasureCache.size() >= kMeasureCacheLimit) gMeasureCache.clear();
    gMeasureCache.emplace(std::move(key), b.m);
    return b.m;
}

TextMeasurement measureText(const std::string& text, const Font& font,
                            const TextLayoutParams& params) {
    TextAttributes a;
    a.font = font;
    return measureText(AttributedString(text, a), params);
}

double fitFontScale(const AttributedString& text, const TextLayoutParams& params,
                    double minimumScale) {
    if (params.width <= 0 || text.empty()) return 1.0;
    minimumScale = std::clamp(minimumScale, 0.01, 1.0);
    TextLayoutParams p = params;
    p.numberOfLines = 1;
    p.lineBreakMode = LineBreakMode::Clipping;
    p.width = 0;
    auto widthAt = [&](double scale) {
        p.fontScale = scale;
        return measureText(text, p).size.width;
    };
    if (widthAt(1.0) <= params.width) return 1.0;
    if (widthAt(minimumScale) > params.width) return minimumScale;
    // Width grows with the scale; bisect to a hundredth.
    double lo = minimumScale, hi = 1.0;
    for (int i = 0; i < 12 && hi - lo > 0.005; ++i) {
        double mid = (lo + hi) / 2;
        if (widthAt(mid) <= params.width)
            lo = mid;
        else
            hi = mid;
    }
    return std::max(minimumScale, std::floor(lo * 100) / 100);
}

std::vector<std::pair<int, int>> recordedFonts(const std::string& record, Size screen) {
    std::vector<std::pair<int, int>> fonts;
    std::istringstream lines(record);
    std::string line;
    while (fonts.size() < kFontsRecordLimit && std::getline(lines, line)) {
        std::istringstream fields(line);
        int weight = 0, size = 0;
        if (!(fields >> weight >> size)) continue;
        if (size <= 0 || size > 400 * PANGO_SCALE || weight < 100 || weight > 1000) continue;
        // Sizes that follow the screen's width are kept for the screen they were seen on.
        std::string on;
        if (fields >> on) {
            double w = 0, h = 0;
            char x = 0;
            std::istringstream dims(on);
            if (!(dims >> w >> x >> h) || x != 'x' || w != screen.width || h != screen.height)
                continue;
        }
        fonts.emplace_back(weight, size);
    }
    return fonts;
}

FontsToLoad fontsToLoad(const std::optional<std::string>& ownRecord,
                        const std::optional<std::string>& shippedRecord, Size screen) {
    FontsToLoad out;
    // The app's own record stands for this screen only if it names fonts of it (one written
    // on another screen, or a first start, has none): the shipped one stands in then.
    for (const auto* record : {&ownRecord, &shippedRecord}) {
        if (!*record) continue;
        out.fonts = recordedFonts(**record, screen);
        if (out.fonts.empty()) continue;
        // Without a count, the whole record is the launch's.
        out.launchCount = std::min(recordedLaunchFontCount(**record).value_or(out.fonts.size()),
                                   out.fonts.size());
        return out;
    }
    // Without a record, the system font's usual weights stand in for the fonts to come.
    for (FontWeight weight : {FontWeight::Regular, FontWeight::Medium, FontWeight::Bold})
        out.fonts.emplace_back(int(weight), 0);
    return out;
}

std::vector<std::pair<int, int>> fontsOpenedAhead(const FontsToLoad& load) {
    std::set<int> weights;
    for (std::size_t i = 0; i < load.launchCount && i < load.fonts.size(); ++i)
        weights.insert(load.fonts[i].first);
    std::vector<std::pair<int, int>> ahead;
    for (std::size_t i = load.launchCount; i < load.fonts.size(); ++i)
        if (weights.insert(load.fonts[i].first).second) ahead.push_back(load.fonts[i]);
    return ahead;
}

namespace {

// Opens the files of the fonts on a thread of its own, once per process: the files stay
// open for every context (a start on another screen finds them so). The context is kept,
// and with it the files, and the thread is joined at exit.
void openFontsAhead(std::vector<WarmFont> fonts) {
    static std::once_flag once;
    static std::future<void> opening;
    if (fonts.empty()) return;
    std::call_once(once, [&] {
        opening = std::async(std::launch::async, [fonts = std::move(fonts)] {
            static PangoContext* kept = makeMeasuringContext();
            for (const WarmFont& font : fonts) warmFont(kept, font);
        });
    });
}

// Caller holds p.mutex; the context is not being prepared.
void startPreparing(PreparedContext& p, const std::string& fontsRecordPath,
                    const std::string& shippedRecordPath, Size screen) {
    p.started = true;
    p.screen = screen;
    {
        std::lock_guard fontsLock(gFontsUsedMutex);
        gFontsRecordPath = fontsRecordPath;
        gFontsRecordScreen = screen;
    }
    p.thread = std::async(std::launch::async, [&p, fontsRecordPath, shippedRecordPath, screen] {
        PangoContext* c = makeMeasuringContext();
        std::optional<std::string> own, shipped;
        if (!fontsRecordPath.empty()) {
            own = FileUtil::readFile(fontsRecordPath);
            if (!shippedRecordPath.empty()) shipped = FileUtil::readFile(shippedRecordPath);
        }
        const FontsToLoad load = fontsToLoad(own, shipped, screen);
        const auto& fonts = load.fonts;
        const std::size_t launchCount = load.launchCount;
        std::function<void()> afterFont;
        {
            std::lock_guard lock(p.mutex);
            afterFont = p.afterFont;
        }
        // Nobody else touches the context until it is handed over.
        const auto handOver = [&] {
            {
                std::lock_guard lock(p.mutex);
                p.context = c;
                p.left.assign(fonts.begin() + long(launchCount), fonts.end());
                p.ready = true;
                // Posted before anyone sees it ready, so a host that waited finds them queued.
                for (auto& [task, origin] : std::exchange(p.whenReady, {}))
                    RunLoop::main().post(std::move(task), std::move(origin));
            }
            p.progressed.notify_all();
        };
        // Each of the launch's fonts is asked for one ahead, so Pango's thread sorts it
        // meanwhile. (Not past them: a size the main thread meets first would queue behind.)
        if (launchCount > 0) requestFont(c, fonts.front());
        if (launchCount == 0) {
            openFontsAhead(fontsOpenedAhead(load));
            handOver();
        }
        for (std::size_t i = 0; i < launchCount; ++i) {
            if (i + 1 < launchCount) requestFont(c, fonts[i + 1]);
            warmFont(c, fonts[i]);
            // Once the launch's first file is read: the two do not take turns at the disk.
            if (i == 0) openFontsAhead(fontsOpenedAhead(load));
            if (i + 1 == launchCount) handOver();
            if (afterFont) afterFont();
        }
    });
}

}  // namespace

void prepareTextMeasuring(const std::string& fontsRecordPath,
                          const std::string& shippedRecordPath) {
    auto& p = prepared();
    const Size screen = Screen::mainScreen().bounds().size;
    std::unique_lock lock(p.mutex);
    if (p.started) {
        // Started again on another screen (a host that swaps the phone keeps the process):
        // its pages scale to other sizes, so the context is prepared afresh, as at a start.
        if (screen == p.screen || !p.taken || !gMeasuringContext) return;
        lock.unlock();
        p.thread.wait();  // done since the hand-over but for its last step
        lock.lock();
        // The old one is kept: freeing its fonts takes a few milliseconds of a task, and a
        // phone swaps its screen seldom if ever.
        static std::vector<PangoContext*> earlier;
        earlier.push_back(std::exchange(gMeasuringContext, nullptr));
        p.context = nullptr;
        p.ready = false;
        p.taken = false;
        p.left.clear();
        {
            std::lock_guard fontsLock(gFontsUsedMutex);
            gFontsUsed.clear();
            gFontsUsedInOrder.clear();
            gLaunchFontCount.reset();
        }
        {
            // Measured anew, so the record names every font this screen's pages use.
            std::lock_guard cacheLock(gMeasureCacheMutex);
            gMeasureCache.clear();
        }
        startPreparing(p, fontsRecordPath, shippedRecordPath, screen);
        return;
    }
    // A context already made on the main thread needs no preparing.
    if (gMeasuringContext) {
        p.started = true;
        p.ready = true;
        std::lock_guard fontsLock(gFontsUsedMutex);
        gFontsRecordPath = fontsRecordPath;
        gFontsRecordScreen = screen;
        return;
    }
    startPreparing(p, fontsRecordPath, shippedRecordPath, screen);
}

bool textMeasuringReady() {
    auto& p = prepared();
    std::lock_guard lock(p.mutex);
    return gMeasuringContext || !p.started || p.ready;
}

bool waitUntilTextMeasuringReady(double timeoutSeconds) {
    auto& p = prepared();
    std::unique_lock lock(p.mutex);
    return p.progressed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return gMeasuringContext || !p.started || p.ready; });
}

void postWhenTextMeasuringReady(std::function<void()> task, const char* label,
                                std::source_location where) {
    auto& p = prepared();
    TaskOrigin origin{label, where, {}};
    {
        std::lock_guard lock(p.mutex);
        if (!(gMeasuringContext || !p.started || p.ready)) {
            p.whenReady.emplace_back(std::move(task), std::move(origin));
            return;
        }
    }
    RunLoop::main().post(std::move(task), std::move(origin));
}

void noteLaunchEnded() {
    std::lock_guard lock(gFontsUsedMutex);
    if (gLaunchFontCount) return;
    gLaunchFontCount = gFontsUsedInOrder.size();
    writeFontsRecord();
}

void setTextMeasuringWarmupHook(std::function<void()> afterFont) {
    auto& p = prepared();
    std::lock_guard lock(p.mutex);
    p.afterFont = std::move(afterFont);
}

}  // namespace platform::ui

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration and caches until the process ends; the leak checker
// of sanitizer builds would report them at exit. (Defined here because every program that
// measures or draws text links this file.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
