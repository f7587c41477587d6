// Draws, when the app is built, every picture listed in tools/artwork/pictures.txt into the
// build's resources folder, after copying the committed pictures of app/Resources there: one
// run makes the whole bundle. Icons are glyphs of the Material Icons font (Debian's
// fonts-material-design-icons-iconfont) set with Pango; plates, buttons, banners and empty
// states are Cairo shapes carrying their titles. Each picture is written at 2x and 3x
// (".webp" names once, at 2x, as the pages that read them expect). Pictures of kind
// "served" are the stand-in back end's (banners, tiles, the tab icon pack): one PNG each at
// `scale=` (default 1) under SERVER_FOLDER, named by the path qv-server serves.
//
//   make-pictures MANIFEST GLYPH_MAP SOURCE_RESOURCES OUT_FOLDER SERVER_FOLDER
//
// GLYPH_MAP is the font package's SCSS map of icon names to code points.

#include <cairo.h>
#include <pango/pangocairo.h>
#include <webp/encode.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Channels run from 0 to 1 and are not multiplied by alpha, the form cairo_set_source_rgba takes.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// Reads #RRGGBB or #RRGGBBAA, alpha last. A wrong length or a missing "#" gives nullopt, while
// text with no hex digit after the "#" makes stoul throw.
std::optional<Rgba> parseColor(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    unsigned long v = std::stoul(text.substr(1), nullptr, 16);
    // Adds an opaque alpha so both forms unpack alike: #C8A556 becomes 0xC8A556FF.
    if (text.size() == 7) v = (v << 8) | 0xFF;
    return Rgba{((v >> 24) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                (v & 0xFF) / 255.0};
}

// One line of the manifest: kind, name, size and key=value settings.
struct Picture {
    std::string name;
    // In points; render multiplies them by the scale to get pixels.
    double width = 0, height = 0;
    // The settings as raw text, plus the line's first word under "kind". They are converted only
    // when asked for.
    std::map<std::string, std::string> keys;
    // The manifest line, kept for main's error messages.
    int line = 0;

    std::string get(const std::string& key, const std::string& otherwise = "") const {
        auto it = keys.find(key);
        return it == keys.end() ? otherwise : it->second;
    }
    // A missing key gives the fallback, but a value that does not start with a number makes stod
    // throw, which ends the run in main.
    double number(const std::string& key, double otherwise) const {
        auto it = keys.find(key);
        return it == keys.end() ? otherwise : std::stod(it->second);
    }
    // A missing key is nullopt, which callers take as "don't draw this part". A key with a
    // malformed colour throws instead, so a typing slip is not mistaken for an omitted part.
    std::optional<Rgba> color(const std::string& key) const {
        auto it = keys.find(key);
        if (it == keys.end()) return std::nullopt;
        auto c = parseColor(it->second);
        if (!c) throw std::runtime_error("bad colour " + it->second);
        return c;
    }
};

// Words split on blanks; "..." keeps blanks in a value.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    // any records that a word has begun, even an empty one, so a bare "" still counts as a word
    // while a run of blanks produces none.
    bool quoted = false, any = false;
    for (char c : line) {
        // The quotes themselves are dropped and may open mid-word: title="a b" line=2 gives the
        // two words title=a b and line=2.
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) out.push_back(word);
    return out;
}

// Parses the manifest in file order and throws on the first malformed line, so drawing starts only
// from a list that was read whole.
std::vector<Picture> readManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Picture> pictures;
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        if (auto hash = raw.find('#'); hash != std::string::npos) {
            // A colour's "#" follows "=": only a "#" at a word's start begins a comment.
            bool comment = hash == 0 || raw[hash - 1] == ' ' || raw[hash - 1] == '\t';
            if (comment) raw.erase(hash);
        }
        auto w = words(raw);
        if (w.empty()) continue;
        if (w.size() < 3) throw std::runtime_error(path + ":" + std::to_string(n) + ": too short");
        Picture p;
        p.line = n;
        // Stored beside the settings so that render and main can ask for it with get("kind").
        p.keys["kind"] = w[0];
        p.name = w[1];
        // Both halves are read as doubles, so 24x24 and 37.5x20 are both accepted.
        auto x = w[2].find('x');
        if (x == std::string::npos) throw std::runtime_error("size WxH expected: " + w[2]);
        p.width = std::stod(w[2].substr(0, x));
        p.height = std::stod(w[2].substr(x + 1));
        for (std::size_t i = 3; i < w.size(); ++i) {
            // Splits at the first "=", so a value may contain more of them. A key given twice
            // keeps its last value.
            auto eq = w[i].find('=');
            if (eq == std::string::npos) throw std::runtime_error("key=value expected: " + w[i]);
            p.keys[w[i].substr(0, eq)] = w[i].substr(eq + 1);
        }
        pictures.push_back(std::move(p));
    }
    return pictures;
}

// "name": hex code point lines of the font package's SCSS map.
std::map<std::string, std::uint32_t> readGlyphMap(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::map<std::string, std::uint32_t> map;
    // Matches lines such as "home": e88a, with lower-case names. Lines of any other form are
    // skipped. Being static, the pattern is compiled once.
    static const std::regex entry(R"re(^\s*"([a-z0-9_]+)"\s*:\s*([0-9a-fA-F]+))re");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, entry))
            map[m[1]] = static_cast<std::uint32_t>(std::stoul(m[2], nullptr, 16));
    // An existing file in some other format would match nothing; stopping here gives a clearer
    // message than a missing glyph later.
    if (map.empty()) throw std::runtime_error("no glyphs in " + path);
    return map;
}

// Encodes a code point in one, two or three bytes, which covers values up to 0xFFFF. For example,
// 0xE88A becomes EE A2 8A.
std::string utf8(std::uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// alpha scales the colour's own alpha, so 0.5 on a half-clear colour gives a quarter.
void setColor(cairo_t* cr, const Rgba& c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so the corner arcs can't overlap: a 100 × 40 box
    // with radius 50 gets 20 and becomes a pill.
    r = std::min(r, std::min(w, h) / 2);
    // Starts apart from any current point; otherwise Cairo would join that point to the first arc.
    // Between the arcs this joining is wanted, as it draws the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The outline of the picture's plate, in points.
void plateOutline(cairo_t* cr, const Picture& p) {
    // Only adds to the current path. The caller fills, strokes or clips it, and must clear what
    // remains.
    const std::string shape = p.get("shape", "rect");
    const double w = p.width, h = p.height;
    const double inset = p.number("inset", 0);
    const double x = inset, y = inset, iw = w - 2 * inset, ih = h - 2 * inset;
    if (shape == "circle") {
        cairo_arc(cr, w / 2, h / 2, std::min(iw, ih) / 2, 0, 2 * M_PI);
    } else if (shape == "halfcircle") {  // the round left end of a notice bar
        // Centred on the right edge and swept from the bottom through the left to the top, so the
        // flat side lies along that edge.
        cairo_arc(cr, w, h / 2, std::min(w, h / 2), M_PI / 2, 3 * M_PI / 2);
        cairo_close_path(cr);
    } else if (shape == "corner") {  // a ribbon across the top-right corner
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
    } else if (shape == "curve") {  // ground under an arc that bows upward
        cairo_move_to(cr, 0, h);
        // The control points lie on the top edge, but the curve itself rises only to a quarter of
        // the height from it.
        cairo_curve_to(cr, w * 0.25, 0, w * 0.75, 0, w, h);
        cairo_close_path(cr);
    } else if (shape == "ticket") {  // a coupon: notches on both long sides
        roundedRect(cr, x, y, iw, ih, p.number("radius", 6));
        // cut places the notches along the width: 0.7 of a 200-point ticket puts them at x = 140.
        const double notch = p.number("notch", 8), at = w * p.number("cut", 0.7);
        cairo_new_sub_path(cr);
        cairo_arc(cr, at, y, notch, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, at, y + ih, notch, 0, 2 * M_PI);
        // Under even-odd, the half of each notch that overlaps the body counts twice and is left
        // out, while the outer half falls off the picture when there is no inset. The rule stays
        // set on the context, so drawPlate restores it, and the bubbles' clip is undone by
        // cairo_restore.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    } else {
        roundedRect(cr, x, y, iw, ih, p.number("radius", 0));
    }
}

void drawPlate(cairo_t* cr, const Picture& p) {
    auto fill = p.color("fill");
    auto stroke = p.color("stroke");
    // A picture without fill or stroke has no plate, as for a bare glyph. fill2 alone draws
    // nothing, since it only turns a fill into a gradient.
    if (!fill && !stroke) return;
    plateOutline(cr, p);
    if (fill) {
        if (auto to = p.color("fill2")) {
            const std::string dir = p.get("dir", "v");
            // h runs left to right, d from corner to corner, and any other value top to bottom.
            // The gradient spans the whole picture, not the inset plate.
            cairo_pattern_t* g = dir == "h"   ? cairo_pattern_create_linear(0, 0, p.width, 0)
                                 : dir == "d" ? cairo_pattern_create_linear(0, 0, p.width, p.height)
                                              : cairo_pattern_create_linear(0, 0, 0, p.height);
            cairo_pattern_add_color_stop_rgba(g, 0, fill->r, fill->g, fill->b, fill->a);
            cairo_pattern_add_color_stop_rgba(g, 1, to->r, to->g, to->b, to->a);
            cairo_set_source(cr, g);
            // The context holds its own reference to the pattern, so ours can be released at once.
            cairo_pattern_destroy(g);
        } else {
            setColor(cr, *fill);
        }
        // Preserving the path lets the stroke follow the same outline, drawn over the fill.
        cairo_fill_preserve(cr);
    }
    if (stroke) {
        setColor(cr, *stroke);
        cairo_set_line_width(cr, p.number("line", 1));
        cairo_stroke_preserve(cr);
    }
    // Clears the preserved outline, which would otherwise become part of the next shape drawn, and
    // puts back the default fill rule after a ticket.
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Text of `size` points, centred on (cx, cy); returns false when Pango drew nothing.
void drawText(cairo_t* cr, const std::string& text, const std::string& family, double size,
              bool bold, const Rgba& color, double cx, double cy, double maxWidth) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    // An absolute size is in drawing units, not scaled by a font resolution. Under render's
    // cairo_scale that makes it the picture's points.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    // A maxWidth of 0 means no limit. Otherwise text that is too wide is cut with an ellipsis and
    // not wrapped.
    if (maxWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // Glyphs centre on their ink; words on their line box.
    const bool glyph = family == "Material Icons";
    const PangoRectangle& box = glyph ? ink : logical;
    setColor(cr, color);
    // Subtracting the box's own offset matters when a width is set, because Pango then centres the
    // text inside it. With width 90 and text 50 wide, box.x is 20, so the layout starts at cx - 45
    // and the text at cx - 25.
    cairo_move_to(cr, cx - box.x - box.width / 2.0, cy - box.y - box.height / 2.0);
    pango_cairo_show_layout(cr, layout);
    // The layout keeps its own copy of the description, so each is released separately.
    pango_font_description_free(font);
    g_object_unref(layout);
}

// What drawing needs besides the picture itself: icon names mapped to code points, filled once in
// main and only read afterwards.
struct Context {
    std::map<std::string, std::uint32_t> glyphs;
};

// Paints from back to front: plate, bubbles, ring, disc, glyph, then titles. Everything is
// measured in points, and each part is skipped when its key is absent.
void drawPicture(cairo_t* cr, const Picture& p, const Context& ctx) {
    drawPlate(cr, p);
    // Soft light circles over a banner's ground, clipped to the plate, for depth.
    if (auto bubble = p.color("bubbles")) {
        cairo_save(cr);
        // drawPlate has cleared its path, so the outline is built again to serve as the clip.
        // cairo_restore lifts the clip afterwards, leaving the later parts unclipped.
        plateOutline(cr, p);
        cairo_clip(cr);
        setColor(cr, *bubble);
        const double w = p.width, h = p.height;
        // Each row holds the centre as fractions of width and height, then the radius as a
        // fraction of height. On a banner 100 high the second circle is centred at -15 with radius
        // 50, so only its lower part shows, down to 35.
        const double circles[][3] = {{0.08, 0.95, 0.55}, {0.58, -0.15, 0.5}, {0.97, 0.9, 0.42}};
        for (const auto& c : circles) {
            cairo_arc(cr, w * c[0], h * c[1], h * c[2], 0, 2 * M_PI);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    // A thin circle inside the plate: the rim of a coin or a badge.
    if (auto ring = p.color("ring")) {
        setColor(cr, *ring);
        cairo_set_line_width(cr, p.number("ringline", 1));
        // ringsize is a diameter, by default 0.8 of the shorter side, hence the halving.
        cairo_arc(cr, p.width / 2, p.height / 2,
                  p.number("ringsize", std::min(p.width, p.height) * 0.8) / 2, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    const std::string glyphName = p.get("glyph");
    if (!glyphName.empty()) {
        auto it = ctx.glyphs.find(glyphName);
        // A misspelt icon name stops the run instead of leaving a picture without its glyph.
        if (it == ctx.glyphs.end()) throw std::runtime_error("no glyph named " + glyphName);
        const double size = p.number("glyphsize", std::min(p.width, p.height));
        auto color = p.color("color").value_or(Rgba{0.2, 0.2, 0.2, 1});
        cairo_save(cr);
        // gx and gy are fractions of the picture, so the default 0.5 puts the glyph in the middle.
        const double cx = p.width * p.number("gx", 0.5), cy = p.height * p.number("gy", 0.5);
        // A round badge behind the glyph, on a plate of its own shape (a tile's mark).
        if (auto disc = p.color("disc")) {
            setColor(cr, *disc);
            cairo_arc(cr, cx, cy, p.number("discsize", size * 1.6) / 2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        // Turns the glyph about its own centre: move that point to the origin, rotate, and move
        // back. Positive degrees turn clockwise, as y runs down. The restore below keeps the
        // titles upright.
        if (double turn = p.number("rotate", 0); turn != 0) {
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, turn * M_PI / 180);
            cairo_translate(cr, -cx, -cy);
        }
        drawText(cr, utf8(it->second), "Material Icons", size, false, color, cx, cy, 0);
        cairo_restore(cr);
    }
    const std::string title = p.get("title");
    const std::string subtitle = p.get("subtitle");
    const auto text = p.color("text").value_or(Rgba{1, 1, 1, 1});
    // The default title is 0.3 of the height but at most 18: a 40-point button gets 12 and
    // anything from 60 up gets 18. The subtitle defaults to 0.6 of that.
    const double titleSize = p.number("titlesize", std::min(18.0, p.height * 0.3));
    const double subSize = p.number("subsize", titleSize * 0.6);
    const double ty = p.height * p.number("ty", 0.5);
    const double tx = p.width * p.number("tx", 0.5);
    const double maxWidth = p.width * 0.9;
    const std::string family = "Noto Sans CJK SC";
    // A lone title is centred on (tx, ty). A subtitle without a title is not drawn.
    if (!title.empty() && subtitle.empty()) {
        drawText(cr, title, family, titleSize, true, text, tx, ty, maxWidth);
    } else if (!title.empty()) {
        // The two lines share ty as their middle. With sizes 18 and 10.8 the gap is 17.28, so the
        // title sits 8.64 above ty and the subtitle 10.26 below, including its small extra drop.
        const double gap = (titleSize + subSize) * 0.6;
        drawText(cr, title, family, titleSize, true, text, tx, ty - gap / 2, maxWidth);
        drawText(cr, subtitle, family, subSize, false, Rgba{text.r, text.g, text.b, text.a * 0.85},
                 tx, ty + gap / 2 + subSize * 0.15, maxWidth);
    }
}

// Expects an ARGB32 surface that has already been flushed, since it reads the pixels straight from
// memory.
bool writeWebP(cairo_surface_t* surface, const std::string& path) {
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t px;
            // Cairo stores each pixel as one native-endian 32-bit number, so it is read whole and
            // split by shifts, not by byte position. Rows are stepped by the stride, which may be
            // longer than w * 4.
            std::memcpy(&px, data + y * stride + x * 4, 4);
            const std::uint32_t a = px >> 24;
            // Cairo's colours are multiplied by alpha but WebP expects plain ones, so this divides
            // it out: 64 at alpha 128 becomes 127. Rounding could pass 255, hence the cap, and a
            // clear pixel gives 0.
            auto un = [a](std::uint32_t c) { return a ? std::min(255u, c * 255 / a) : 0u; };
            auto* o = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
            o[0] = static_cast<std::uint8_t>(un((px >> 16) & 0xFF));
            o[1] = static_cast<std::uint8_t>(un((px >> 8) & 0xFF));
            o[2] = static_cast<std::uint8_t>(un(px & 0xFF));
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
    std::uint8_t* out = nullptr;
    // Lossy encoding at quality 85. A size of 0 means the encoder failed, and then no file is
    // opened.
    const std::size_t size = WebPEncodeRGBA(rgba.data(), w, h, w * 4, 85, &out);
    bool ok = size > 0;
    if (ok) {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(size));
        ok = static_cast<bool>(file);
    }
    WebPFree(out);
    return ok;
}

// Draws one picture afresh at each of its scales and stops at the first that can't be written.
// main repeats these file names when it records what to keep, so a change of naming here must be
// made there too.
bool render(const Picture& p, const Context& ctx, const fs::path& folder) {
    const bool webp = p.name.ends_with(".webp");
    const bool served = p.get("kind") == "served";
    // served is tested first, so such a picture gets its single own scale whatever its name. The
    // scale is cut to a whole number.
    const std::vector<int> scales = served
                                        ? std::vector<int>{static_cast<int>(p.number("scale", 1))}
                                    : webp ? std::vector<int>{2}
                                           : std::vector<int>{2, 3};
    for (int scale : scales) {
        // Rounds to the nearest pixel: 24.5 points at 3x is 73.5, which gives 74.
        const int pw = static_cast<int>(std::lround(p.width * scale));
        const int ph = static_cast<int>(std::lround(p.height * scale));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
        cairo_t* cr = cairo_create(surface);
        // Lets drawPicture work in points at every scale, so text and curves are redrawn sharply
        // and not enlarged.
        cairo_scale(cr, scale, scale);
        drawPicture(cr, p, ctx);
        cairo_destroy(cr);
        // Cairo requires a flush before the pixel memory is read directly, as writeWebP does.
        cairo_surface_flush(surface);
        bool ok;
        if (webp) {
            ok = writeWebP(surface, (folder / p.name).string());
        } else {
            const auto file = folder / (served ? p.name + ".png"
                                               : p.name + "@" + std::to_string(scale) + "x.png");
            // A name may contain slashes, so the folders it needs are made first.
            fs::create_directories(file.parent_path());
            ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
        }
        // Released before the result is tested, so a failed write does not leak the surface.
        cairo_surface_destroy(surface);
        if (!ok) return false;
    }
    return true;
}

// The committed pictures and files, copied as they are; files the source no longer has are
// removed, so the bundle never keeps a stale picture.
void copyResources(const fs::path& source, const fs::path& out, std::set<fs::path>& written) {
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const auto rel = fs::relative(entry.path(), source);
        if (entry.is_directory()) {
            // The walk reaches a folder before its contents, so the target folder exists when its
            // files are copied.
            fs::create_directories(out / rel);
        } else if (entry.is_regular_file()) {
            // Copies only when the source is newer than the target, so unchanged files are left
            // alone on a repeated run.
            fs::copy_file(entry.path(), out / rel, fs::copy_options::update_existing);
            // Recorded even when the copy was skipped. main uses the set to detect name clashes
            // and to tell which files are stale.
            written.insert(rel);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: make-pictures MANIFEST GLYPH_MAP SOURCE_RESOURCES OUT_FOLDER "
                     "SERVER_FOLDER\n";
        // Exit code 2 means wrong arguments; failures during the work give 1.
        return 2;
    }
    try {
        // Both inputs are read before any folder is created, so an unreadable manifest or glyph
        // map changes nothing on disk.
        const auto pictures = readManifest(argv[1]);
        Context ctx{readGlyphMap(argv[2])};
        const fs::path source = argv[3], out = argv[4], serverOut = argv[5];
        fs::create_directories(out);
        fs::create_directories(serverOut);
        // The files each folder should hold, as paths relative to it. Anything else found there is
        // deleted at the end.
        std::set<fs::path> written, servedWritten;
        copyResources(source, out, written);
        std::set<std::string> names;
        // Names are checked picture by picture as they are drawn, so an error on a later line
        // leaves the earlier pictures written. The exception also skips the stale-file removal.
        for (const auto& p : pictures) {
            if (!names.insert(p.name).second)
                throw std::runtime_error("line " + std::to_string(p.line) + ": " + p.name +
                                         " listed twice");
            // One source per picture: a committed file of the same name would be overwritten.
            for (const char* suffix : {"", "@2x.png", "@3x.png", ".png", ".jpg"})
                if (written.contains(p.name + suffix))
                    throw std::runtime_error("line " + std::to_string(p.line) + ": " + p.name +
                                             " is also committed in app/Resources");
            if (p.get("kind") == "served") {
                if (!render(p, ctx, serverOut)) throw std::runtime_error("cannot write " + p.name);
                // Kept in its own set, because these files live in the server's folder and are
                // compared with that folder alone.
                servedWritten.insert(p.name + ".png");
                continue;
            }
            if (!render(p, ctx, out)) throw std::runtime_error("cannot write " + p.name);
            // Mirrors the names render produces. A drawn file missing from this set would be
            // removed again below as stale.
            if (p.name.ends_with(".webp")) {
                written.insert(p.name);
            } else {
                written.insert(p.name + "@2x.png");
                written.insert(p.name + "@3x.png");
            }
        }
        // Stale files are gathered first and removed afterwards, so the folders do not change
        // while they are being walked.
        std::vector<fs::path> stale;
        // Each folder is checked against its own set, subfolders included. Both must therefore be
        // used by this program alone, and neither may lie inside the other, or its files would
        // count as stale. Folders left empty are not removed.
        for (const auto& [folder, kept] : {std::pair{out, &written}, {serverOut, &servedWritten}})
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && !kept->contains(fs::relative(entry.path(), folder)))
                    stale.push_back(entry.path());
        for (const auto& path : stale) fs::remove(path);
        std::cout << "make-pictures: " << pictures.size() << " pictures drawn into " << out.string()
                  << "\n";
    } catch (const std::exception& e) {
        std::cerr << "make-pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
