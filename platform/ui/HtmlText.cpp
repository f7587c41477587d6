/*
 * Turns HTML into styled text blocks and image blocks, and finds the link under a point in a
 * label. parseHtmlDocument has libxml2 build a tree, which HtmlBuilder walks depth first, copying
 * an HtmlContext of inherited attributes for an element so that its changes end with it. Text
 * gathers in fragments until a new block, a picture or the end of the document calls flush, which
 * joins them, cuts long paragraphs and pushes blocks into the HtmlDocument. The value parsers
 * return nullopt for what they can't read, and the inherited value then stays. A builder's state
 * is moved out at the end, so one instance serves one document.
 */
#include "platform/ui/HtmlText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <pango/pango.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/foundation/URL.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasure.h"

namespace platform::ui {

namespace {

// Points added for a list inside another list; with no indent around them, lists at depth one, two
// and three sit at 0, 16 and 32.
constexpr double kListIndent = 16;

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimAscii(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Tests single bytes for ASCII white space, so a non-breaking space, two bytes above 127 in UTF-8,
// is not matched and survives collapsing.
bool isHtmlSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A missing attribute and an empty one both come back as an empty string. xmlGetProp hands over a
// copy that the caller must release with xmlFree, so it is copied into a std::string first.
std::string propOf(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// Falls back to the address as written when there is no base or when libxml2 can't combine the
// two, so the result is never null and the caller need not handle failure.
std::string resolveAgainst(const std::string& href, const std::string& base) {
    if (base.empty()) return href;
    xmlChar* r = xmlBuildURI(reinterpret_cast<const xmlChar*>(href.c_str()),
                             reinterpret_cast<const xmlChar*>(base.c_str()));
    if (!r) return href;
    std::string out(reinterpret_cast<const char*>(r));
    xmlFree(r);
    return out;
}

// Reads the number at the front and ignores what follows it, so "120px" gives 120. from_chars does
// not depend on the locale and takes no leading plus sign. Empty or overflowing input gives
// nullopt, and so do the "inf" and "nan" spellings, through the isfinite test.
std::optional<double> parseNumber(std::string_view s) {
    s = trimAscii(s);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end == s.data() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> hexValue(std::string_view s) {
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    // Unlike parseNumber, this needs the whole text to be digits, so a colour with a stray
    // character is refused rather than cut short.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<Color> parseCssColor(std::string_view text) {
    std::string s = lowerAscii(trimAscii(text));
    if (s.empty()) return std::nullopt;
    if (s[0] == '#') {
        std::string_view h(s);
        h.remove_prefix(1);
        if (h.size() == 3) {
            auto v = hexValue(h);
            if (!v) return std::nullopt;
            // Each digit is doubled by multiplying by 17: #1af gives 1, 10 and 15, which become
            // 17, 170 and 255, the same as #11aaff.
            std::uint32_t r = (*v >> 8) & 0xF, g = (*v >> 4) & 0xF, b = *v & 0xF;
            return Color::fromRGB((r * 17) << 16 | (g * 17) << 8 | (b * 17));
        }
        if (h.size() == 6) {
            if (auto v = hexValue(h)) return Color::fromRGB(*v);
        }
        return std::nullopt;
    }
    // The prefix matches rgba( as well; the number of parts, not the name, decides whether there
    // is an alpha.
    if (s.rfind("rgb", 0) == 0) {
        auto open = s.find('('), close = s.find(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            return std::nullopt;
        std::vector<double> parts;
        std::string_view inner(s.data() + open + 1, close - open - 1);
        while (!inner.empty()) {
            auto comma = inner.find(',');
            // With no comma left, substr(0, npos) takes the whole remainder, and the break below
            // ends the loop after that last part.
            auto part = inner.substr(0, comma);
            auto v = parseNumber(part);
            if (!v) return std::nullopt;
            parts.push_back(*v);
            if (comma == std::string_view::npos) break;
            inner.remove_prefix(comma + 1);
        }
        if (parts.size() < 3) return std::nullopt;
        // Channels are clamped and scaled to 0..1, so 51 becomes 0.2 and 300 becomes 1. Alpha is
        // already on that scale and is only clamped.
        auto channel = [](double v) { return std::clamp(v, 0.0, 255.0) / 255.0; };
        double alpha = parts.size() > 3 ? std::clamp(parts[3], 0.0, 1.0) : 1.0;
        return Color::rgba(channel(parts[0]), channel(parts[1]), channel(parts[2]), alpha);
    }
    static const std::pair<const char*, std::uint32_t> kNamed[] = {
        {"black", 0x000000},  {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"green", 0x008000},
        {"blue", 0x0000FF},   {"gray", 0x808080},   {"grey", 0x808080},   {"orange", 0xFFA500},
        {"yellow", 0xFFFF00}, {"purple", 0x800080}, {"silver", 0xC0C0C0}, {"maroon", 0x800000},
        {"navy", 0x000080},   {"teal", 0x008080},
    };
    for (const auto& [name, rgb] : kNamed)
        if (s == name) return Color::fromRGB(rgb);
    return std::nullopt;
}

// A CSS font size in points, relative sizes taken from `current`.
std::optional<double> parseCssFontSize(std::string_view text, double current) {
    std::string s = lowerAscii(trimAscii(text));
    static const std::pair<const char*, double> kKeywords[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},    {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32},
    };
    for (const auto& [name, size] : kKeywords)
        if (s == name) return size;
    if (s == "smaller") return current / 1.2;
    if (s == "larger") return current * 1.2;
    // Splits the number from its unit: "1.5em" gives 1.5 and "em", which at a current size of 16
    // makes 24. Without a unit the position is npos and substr takes the whole text.
    auto unitAt = s.find_first_not_of("0123456789.+-");
    auto value = parseNumber(std::string_view(s).substr(0, unitAt));
    // Zero and negative sizes are refused here, before the clamp below could turn them into 1.
    if (!value || *value <= 0) return std::nullopt;
    std::string unit = unitAt == std::string::npos ? "" : s.substr(unitAt);
    double pts = 0;
    // A CSS pixel is a point on the phone.
    if (unit.empty() || unit == "px") {
        pts = *value;
    } else if (unit == "pt") {
        pts = *value * 4.0 / 3.0;
    } else if (unit == "em" || unit == "rem") {
        pts = *value * current;
    } else if (unit == "%") {
        pts = *value * current / 100.0;
    } else {
        return std::nullopt;
    }
    // Keeps an extreme size from the page within 1 to 200 points; "500px" gives 200.
    return std::clamp(pts, 1.0, 200.0);
}

// <font size="1".."7" | "+n" | "-n">, as browsers map it.
std::optional<double> fontTagSize(std::string_view text) {
    static constexpr double kSizes[] = {10, 13, 16, 18, 24, 32, 48};
    auto s = trimAscii(text);
    if (s.empty()) return std::nullopt;
    int base = 0;
    // A sign makes the value relative to size 3: "+2" gives 5 and so 24 points, "-1" gives 2 and
    // so 13. An unsigned "9" is clamped to 7, which gives 48. The plus is cut off below because
    // parseNumber does not take one, while the minus is left for it to read.
    if (s[0] == '+' || s[0] == '-') base = 3;
    auto v = parseNumber(s[0] == '+' ? s.substr(1) : s);
    if (!v) return std::nullopt;
    int n = std::clamp(base + static_cast<int>(*v), 1, 7);
    return kSizes[n - 1];
}

// An unknown word gives nullopt, so the caller keeps the alignment inherited from the parent.
std::optional<TextAlignment> parseAlignment(std::string_view text) {
    std::string s = lowerAscii(trimAscii(text));
    if (s == "left" || s == "start") return TextAlignment::Left;
    if (s == "center") return TextAlignment::Center;
    if (s == "right" || s == "end") return TextAlignment::Right;
    if (s == "justify") return TextAlignment::Justified;
    return std::nullopt;
}

// Decides how HtmlBuilder::element treats a tag. Dropped, LineBreak and Image are dealt with
// before any context is copied; the others reach its switch, where Inline takes the default branch
// and begins no block.
enum class ElementKind { Inline, Block, List, ListItem, Heading, LineBreak, Image, Dropped };

// Expects a lower-case name, as the comparisons are exact. Unknown tags count as Inline, which
// keeps their text and walks their children.
ElementKind kindOf(const std::string& name) {
    static const char* const kDropped[] = {
        "script",   "style",  "head",     "title",  "noscript", "template", "iframe", "frame",
        "frameset", "object", "embed",    "applet", "svg",      "math",     "canvas", "video",
        "audio",    "select", "textarea", "input",  "meta",     "link",     "base",
    };
    for (const char* d : kDropped)
        if (name == d) return ElementKind::Dropped;
    if (name == "p" || name == "div") return ElementKind::Block;
    if (name == "ul" || name == "ol") return ElementKind::List;
    if (name == "li") return ElementKind::ListItem;
    // The range check on the digit also protects the scale table in element, which is indexed with
    // name[1] - '1'. It keeps "hr" out of the headings too.
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return ElementKind::Heading;
    if (name == "br") return ElementKind::LineBreak;
    if (name == "img") return ElementKind::Image;
    return ElementKind::Inline;
}

// The formatting inherited down the tree. The font inside attributes must be set, since element
// and applyStyle dereference it without a test; build fills it in the root and the copies carry it
// on.
struct HtmlContext {
    TextAttributes attributes;
    TextAlignment alignment = TextAlignment::Natural;
    double indent = 0;
};

// One open list. next is the number for the coming item and is used up by ordered lists only.
struct ListState {
    bool ordered = false;
    long next = 1;
};

// Appending re-merges every run, so the parts are joined pairwise: n log n, not n squared.
AttributedString joined(std::vector<AttributedString> parts) {
    if (parts.empty()) return {};
    while (parts.size() > 1) {
        std::vector<AttributedString> next;
        next.reserve(parts.size() / 2 + 1);
        // Joins neighbours and carries an odd last part over unchanged, so order is kept: five
        // parts become three, then two, then one.
        for (std::size_t i = 0; i < parts.size(); i += 2) {
            if (i + 1 < parts.size()) parts[i].append(parts[i + 1]);
            next.push_back(std::move(parts[i]));
        }
        parts = std::move(next);
    }
    return std::move(parts.front());
}

// A paragraph longer than this is drawn in several blocks, cut after a sentence where one
// ends near the limit, so no single text layout takes long on the main loop.
constexpr std::size_t kMaxBlockUnits = 400;

// Lengths and ranges of the attributed text count UTF-16 units while searches in its string use
// UTF-8 bytes, so positions are converted both ways. The slices are contiguous: 1000 units without
// a sentence end or a space give 400, 400 and 200.
std::vector<AttributedString> splitLongText(const AttributedString& text) {
    if (text.length() <= kMaxBlockUnits) return {text};
    static const char* const kSentenceEnds[] = {"。", "！", "？", "；", ". ", "! ", "? ", "\n"};
    const std::string& s = text.string();
    std::vector<AttributedString> out;
    std::size_t startUnits = 0;
    while (text.length() - startUnits > kMaxBlockUnits) {
        // Cuts are looked for only in the second half of the window, from 200 to 400 units after
        // the start. That keeps a cut slice from being very short and makes each pass move
        // forward, so the loop ends.
        const std::size_t from = utf8OffsetForUtf16(s, startUnits + kMaxBlockUnits / 2);
        const std::size_t limit = utf8OffsetForUtf16(s, startUnits + kMaxBlockUnits);
        std::size_t cut = std::string::npos;
        for (const char* end : kSentenceEnds) {
            // The search starts early enough for the whole mark to fit before the limit. The
            // latest mark of any kind wins: with sentences ending at 250 and 390 units, the cut is
            // at 390.
            auto at = s.rfind(end, limit - std::strlen(end));
            if (at != std::string::npos && at >= from) {
                const std::size_t after = at + std::strlen(end);
                if (cut == std::string::npos || after > cut) cut = after;
            }
        }
        if (cut == std::string::npos) {
            // With no sentence end in the window, the cut goes after the last space there, and
            // failing that exactly at the limit. Starting at limit - 1 keeps the space itself
            // inside the slice.
            auto space = s.rfind(' ', limit - 1);
            cut = space != std::string::npos && space >= from ? space + 1 : limit;
        }
        const std::size_t cutUnits = utf16OffsetForUtf8(s, cut);
        out.push_back(text.substring(TextRange{startUnits, cutUnits - startUnits}));
        startUnits = cutUnits;
    }
    out.push_back(text.substring(TextRange{startUnits, text.length() - startUnits}));
    return out;
}

// Builds the document while walking the tree. Between calls, cur_ holds the properties of the open
// paragraph, fragments_ its styled text and curText_ the same text without styles; flush empties
// them together, and they must stay in step.
class HtmlBuilder {
  public:
    explicit HtmlBuilder(const HtmlStyle& style) : style_(style) {}

    HtmlDocument build(xmlDocPtr doc) {
        HtmlContext root;
        root.attributes.font = style_.font;
        root.attributes.foregroundColor = style_.textColor;
        root.alignment = style_.alignment;
        // A block is opened first so that text outside any block element has one with the root's
        // alignment.
        startBlock(root, 0, 0);
        if (xmlNode* top = xmlDocGetRootElement(doc)) {
            // The title is looked up separately because walk drops head and title with their
            // contents.
            findTitle(top);
            walk(top, root);
        }
        // Nothing else writes out a paragraph still open when the tree ends.
        flush();
        return std::move(doc_);
    }

  private:
    // Searches siblings and their children depth first and ends with the first title that has
    // text; an empty one lets the search go on further up the tree.
    void findTitle(xmlNode* n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (lowerAscii(reinterpret_cast<const char*>(n->name)) == "title") {
                xmlChar* v = xmlNodeGetContent(n);
                if (v) {
                    doc_.title = collapsed(reinterpret_cast<const char*>(v));
                    xmlFree(v);
                }
                return;
            }
            findTitle(n->children);
            if (!doc_.title.empty()) return;
        }
    }

    static std::string collapsed(std::string_view s) {
        std::string out;
        bool space = false;
        for (unsigned char c : s) {
            if (isHtmlSpace(c)) {
                // A space is only noted here and written when another character follows, which
                // drops leading and trailing space: "  a \n b " becomes "a b".
                space = !out.empty();
                continue;
            }
            if (space) out += ' ';
            space = false;
            out += static_cast<char>(c);
        }
        return out;
    }

    // Visits a node and its following siblings in document order. Node types other than text,
    // CDATA and elements, such as comments, add nothing.
    void walk(xmlNode* first, const HtmlContext& parent) {
        for (xmlNode* n = first; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                if (n->content) text(reinterpret_cast<const char*>(n->content), parent.attributes);
                continue;
            }
            if (n->type == XML_ELEMENT_NODE && n->name) element(n, parent);
        }
    }

    // Applies a tag's own formatting first and its style attribute second, so a style can change
    // the colour of a link or the size of a heading. Block elements then begin their own block,
    // walk their children and reopen one with the parent's properties for the text that follows.
    void element(xmlNode* n, const HtmlContext& parent) {
        const std::string name = lowerAscii(reinterpret_cast<const char*>(n->name));
        const ElementKind kind = kindOf(name);
        if (kind == ElementKind::Dropped) return;
        if (kind == ElementKind::LineBreak) {
            lineBreak(parent.attributes);
            return;
        }
        if (kind == ElementKind::Image) {
            image(n, parent);
            return;
        }
        HtmlContext ctx = parent;
        if (kind == ElementKind::Heading) {
            static constexpr double kScale[] = {1.6, 1.4, 1.2, 1.07, 1.0, 0.9};
            // Scales the document's base font, not the inherited size, so nested tags don't
            // compound: with a base of 15, h1 is 24 and h2 is 21.
            ctx.attributes.font->pointSize = style_.font.pointSize * kScale[name[1] - '1'];
            ctx.attributes.font->weight = FontWeight::Bold;
        } else if (name == "b" || name == "strong") {
            ctx.attributes.font->weight = FontWeight::Bold;
        } else if (name == "u") {
            ctx.attributes.underlineStyle = UnderlineStyleSingle;
        } else if (name == "a") {
            link(n, ctx);
        } else if (name == "font") {
            if (auto c = parseCssColor(propOf(n, "color"))) ctx.attributes.foregroundColor = c;
            if (auto s = fontTagSize(propOf(n, "size"))) ctx.attributes.font->pointSize = *s;
        }
        // i / em are known but drawn upright: the platform's one font family has no italic.
        applyStyle(propOf(n, "style"), ctx, ctx.attributes.font->pointSize);
        // The align attribute is ignored on inline elements, since alignment belongs to a whole
        // paragraph.
        if (auto a = parseAlignment(propOf(n, "align")); a && kind != ElementKind::Inline)
            ctx.alignment = *a;

        switch (kind) {
            case ElementKind::Block:
                startBlock(ctx, 0, name == "p" ? 10 : 0);
                walk(n->children, ctx);
                startBlock(parent, 0, 0);
                break;
            case ElementKind::Heading:
                startBlock(ctx, 6, 8);
                walk(n->children, ctx);
                startBlock(parent, 0, 0);
                break;
            case ElementKind::List: {
                // Pushed before the children so that their items find this list on top, and popped
                // before the closing block so that the test there sees whether an outer list is
                // still open.
                lists_.push_back(ListState{name == "ol", 1});
                if (auto start = parseNumber(propOf(n, "start")))
                    lists_.back().next = static_cast<long>(*start);
                ctx.indent = parent.indent + (lists_.size() > 1 ? kListIndent : 0);
                startBlock(ctx, 0, 0);
                walk(n->children, ctx);
                lists_.pop_back();
                // The spacing of the outermost list reaches its last item through flush: if a new
                // block follows directly, the empty one opened here raises that item's spaceAfter
                // from 4 to 8.
                startBlock(parent, 0, lists_.empty() ? 8 : 0);
                break;
            }
            case ElementKind::ListItem: {
                // Must come before the marker is added, because flush clears the text and
                // markerBytes_.
                startBlock(ctx, 0, 4);
                std::string marker = "• ";
                if (!lists_.empty() && lists_.back().ordered)
                    marker = std::to_string(lists_.back().next++) + ". ";
                appendFragment(marker, ctx.attributes);
                // Remembers where the marker ends, so hasContent can tell it from the item's own
                // text. An li with nothing in it gives no block, though in an ordered list it has
                // used up a number.
                markerBytes_ = curText_.size();
                walk(n->children, ctx);
                startBlock(parent, 0, 0);
                break;
            }
            default:
                walk(n->children, ctx);
                break;
        }
    }

    // Leaves the context untouched when there is no usable address, so the words keep the look of
    // the text around them. The scheme is tested on the resolved address in lower case, so
    // capitals in it make no difference.
    void link(xmlNode* n, HtmlContext& ctx) {
        std::string href = std::string(trimAscii(propOf(n, "href")));
        if (href.empty()) return;
        std::string resolved = resolveAgainst(href, style_.baseURL);
        // Scripts never run: such a link is only text.
        if (lowerAscii(resolved).rfind("javascript:", 0) == 0) return;
        ctx.attributes.link = resolved;
        ctx.attributes.foregroundColor = style_.linkColor;
        ctx.attributes.underlineStyle = UnderlineStyleSingle;
    }

    // Reads declarations from left to right, a later one replacing an earlier one; those without a
    // colon, with an unknown property or with an unreadable value change nothing. fontSize is the
    // size before the style is applied, so two relative font-size declarations don't build on each
    // other.
    void applyStyle(const std::string& style, HtmlContext& ctx, double fontSize) {
        std::string_view rest(style);
        while (!rest.empty()) {
            auto semi = rest.find(';');
            auto decl = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            auto colon = decl.find(':');
            if (colon == std::string_view::npos) continue;
            std::string prop = lowerAscii(trimAscii(decl.substr(0, colon)));
            std::string_view value = trimAscii(decl.substr(colon + 1));
            if (auto bang = value.find('!'); bang != std::string_view::npos)
                value = trimAscii(value.substr(0, bang));  // "!important"
            if (prop == "color") {
                if (auto c = parseCssColor(value)) ctx.attributes.foregroundColor = c;
            } else if (prop == "font-size") {
                if (auto s = parseCssFontSize(value, fontSize)) ctx.attributes.font->pointSize = *s;
            } else if (prop == "font-weight") {
                // Numbers map to three weights: 600 and up is bold, 500 to 599 medium, anything
                // lower regular. An unknown word leaves the inherited weight.
                std::string w = lowerAscii(value);
                auto n = parseNumber(w);
                if (w == "bold" || w == "bolder" || (n && *n >= 600))
                    ctx.attributes.font->weight = FontWeight::Bold;
                else if (n && *n >= 500)
                    ctx.attributes.font->weight = FontWeight::Medium;
                else if (w == "normal" || w == "lighter" || (n && *n < 500))
                    ctx.attributes.font->weight = FontWeight::Regular;
            } else if (prop == "text-align") {
                if (auto a = parseAlignment(value)) ctx.alignment = *a;
            }
        }
    }

    // Breaks the open paragraph in two around the picture. Text gathered so far becomes its own
    // block first, which keeps document order.
    void image(xmlNode* n, const HtmlContext& ctx) {
        std::string src = std::string(trimAscii(propOf(n, "src")));
        std::string alt = collapsed(propOf(n, "alt"));
        std::string resolved = src.empty() ? std::string() : resolveAgainst(src, style_.baseURL);
        if (resolved.empty() || !isSameOrigin(resolved, style_.baseURL)) {
            // Never fetched; its words stand in for it.
            if (!alt.empty()) text(alt, ctx.attributes);
            return;
        }
        const HtmlBlock saved = cur_;  // its text is still in the fragments
        // flush resets cur_, which is why its properties were copied beforehand.
        flush();
        HtmlBlock img;
        img.kind = HtmlBlock::Kind::Image;
        img.alignment = ctx.alignment;
        img.indent = ctx.indent;
        img.spaceAfter = 4;
        img.imageURL = resolved;
        img.alt = alt;
        // A missing, unreadable or negative size becomes 0.
        img.imageWidth = std::max(0.0, parseNumber(propOf(n, "width")).value_or(0));
        img.imageHeight = std::max(0.0, parseNumber(propOf(n, "height")).value_or(0));
        doc_.blocks.push_back(std::move(img));
        // The paragraph goes on after the picture.
        cur_ = HtmlBlock{};
        // Alignment, indent and closing space carry on, but spaceBefore stays 0, as the paragraph
        // has already begun.
        cur_.alignment = saved.alignment;
        cur_.indent = saved.indent;
        cur_.spaceAfter = saved.spaceAfter;
    }

    // Collapses white space across calls: a space at the end of one text node waits in
    // pendingSpace_ until a word follows, perhaps in another element. In "see <a>this</a>" the
    // space is written when "this" arrives, but with the attributes of "see".
    void text(std::string_view s, const TextAttributes& attributes) {
        std::string out;
        std::size_t i = 0;
        while (i < s.size()) {
            if (isHtmlSpace(static_cast<unsigned char>(s[i]))) {
                // A collapsed space keeps the attributes of the text it stood in (so a
                // space beside a link is never part of it).
                if (!pendingSpace_) spaceAttributes_ = attributes;
                pendingSpace_ = true;
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < s.size() && !isHtmlSpace(static_cast<unsigned char>(s[end]))) ++end;
            // A waiting space is dropped at the start of a paragraph, right after a list marker
            // and after a line break.
            if (pendingSpace_ && (hasContent() || !out.empty()) && !endsWithLineBreak(out)) {
                if (out.empty())
                    appendFragment(" ", spaceAttributes_);
                else
                    out += ' ';
            }
            pendingSpace_ = false;
            out.append(s.substr(i, end - i));
            i = end;
        }
        if (!out.empty()) appendFragment(std::move(out), attributes);
    }

    // Fragments of equal attributes join at once; the paragraph is made whole in flush, so a
    // paragraph of many runs costs no more than its length.
    void appendFragment(std::string text, const TextAttributes& attributes) {
        // Copied before the text is moved into a fragment below; the other order would add an
        // empty string here.
        curText_ += text;
        if (!fragments_.empty() && fragments_.back().second == attributes)
            fragments_.back().first += text;
        else
            fragments_.emplace_back(std::move(text), attributes);
    }

    bool hasContent() const { return curText_.size() > markerBytes_; }

    // Looks at text not yet appended first, since it would come after curText_.
    bool endsWithLineBreak(const std::string& pending) const {
        if (!pending.empty()) return pending.back() == '\n';
        return !curText_.empty() && curText_.back() == '\n';
    }

    // Drops a space waiting before the break, while one after it is dropped by text. The feed goes
    // straight to appendFragment because text would collapse it.
    void lineBreak(const TextAttributes& attributes) {
        appendFragment("\n", attributes);
        pendingSpace_ = false;
    }

    // Ends the paragraph being built and begins the next with these properties.
    void startBlock(const HtmlContext& ctx, double spaceBefore, double spaceAfter) {
        flush();
        cur_ = HtmlBlock{};
        cur_.alignment = ctx.alignment;
        cur_.indent = ctx.indent;
        cur_.spaceBefore = spaceBefore;
        cur_.spaceAfter = spaceAfter;
    }

    // Writes the open paragraph to doc_ as one or more blocks and resets the paragraph state.
    // Calling it with nothing gathered is harmless to the text but may widen the spacing of the
    // last block.
    void flush() {
        pendingSpace_ = false;
        if (hasContent()) {
            // A break at the end of a paragraph draws nothing.
            while (!fragments_.empty()) {
                // Feeds are stripped back through as many fragments as needed, since breaks with
                // different attributes lie in separate ones; a fragment left empty is removed.
                auto& last = fragments_.back().first;
                while (!last.empty() && last.back() == '\n') last.pop_back();
                if (!last.empty()) break;
                fragments_.pop_back();
            }
            std::vector<AttributedString> parts;
            parts.reserve(fragments_.size());
            for (auto& [text, attributes] : fragments_) {
                // Natural alignment leaves the paragraph style unset. The style is added only now
                // because alignment belongs to the block, so fragments are compared without it
                // while text gathers.
                if (cur_.alignment != TextAlignment::Natural) {
                    ParagraphStyle ps;
                    ps.alignment = cur_.alignment;
                    attributes.paragraphStyle = ps;
                }
                parts.emplace_back(std::move(text), attributes);
            }
            AttributedString whole = joined(std::move(parts));
            // Reached when the paragraph held nothing but line breaks; it then leaves neither a
            // block nor spacing.
            if (whole.empty()) {
                cur_ = HtmlBlock{};
                fragments_.clear();
                curText_.clear();
                markerBytes_ = 0;
                return;
            }
            for (auto& slice : splitLongText(whole)) {
                HtmlBlock block = cur_;
                block.text = std::move(slice);
                doc_.blocks.push_back(std::move(block));
                // The slices of one paragraph sit close together.
                doc_.blocks.back().spaceAfter = 0;
                // Only the first slice keeps the space before, and the line after the loop gives
                // the space after to the last one. splitLongText returns at least one slice, so
                // that last block exists.
                cur_.spaceBefore = 0;
            }
            doc_.blocks.back().spaceAfter = cur_.spaceAfter;
        } else if (!doc_.blocks.empty()) {
            // An empty paragraph still keeps its spacing.
            doc_.blocks.back().spaceAfter =
                std::max(doc_.blocks.back().spaceAfter, cur_.spaceAfter);
        }
        cur_ = HtmlBlock{};
        fragments_.clear();
        curText_.clear();
        markerBytes_ = 0;
    }

    HtmlStyle style_;
    HtmlDocument doc_;
    HtmlBlock cur_;  // the paragraph's properties; its text is in the fragments
    std::vector<std::pair<std::string, TextAttributes>> fragments_;
    std::string curText_;
    // Length of the marker at the front of curText_, in bytes; 0 outside a list item.
    std::size_t markerBytes_ = 0;  // a list marker alone is no content
    bool pendingSpace_ = false;
    // Meaningful only while pendingSpace_ is set.
    TextAttributes spaceAttributes_;
    // Open lists, the innermost last. An li found while this is empty gets a bullet.
    std::vector<ListState> lists_;
};

// Parsing may start on several threads at once, and call_once makes the late ones wait until
// libxml2's global setup is complete.
void initParserOnce() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

// Puts a line feed between text blocks, none before the first or after the last. The feed takes
// the attributes of the run that follows it.
AttributedString HtmlDocument::attributedText() const {
    AttributedString out;
    bool first = true;
    for (const auto& b : blocks) {
        if (b.kind != HtmlBlock::Kind::Text) continue;
        if (!first)
            out.append("\n",
                       b.text.runs().empty() ? TextAttributes{} : b.text.runs().front().attributes);
        out.append(b.text);
        first = false;
    }
    return out;
}

// Keeps repeats: a picture used twice is listed twice.
std::vector<std::string> HtmlDocument::imageURLs() const {
    std::vector<std::string> out;
    for (const auto& b : blocks)
        if (b.kind == HtmlBlock::Kind::Image) out.push_back(b.imageURL);
    return out;
}

HtmlDocument parseHtmlDocument(std::string_view html, const HtmlStyle& style) {
    if (html.empty()) return {};
    initParserOnce();
    // RECOVER yields a tree from broken markup, NOERROR and NOWARNING silence the messages about
    // it, NONET forbids network access and NODEFDTD adds no default doctype.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NONET | HTML_PARSE_NODEFDTD;
    // The length parameter is an int, so larger input is cut at INT32_MAX instead of overflowing.
    // The result is owned here and must be freed.
    htmlDocPtr doc =
        htmlReadMemory(html.data(), static_cast<int>(std::min<std::size_t>(html.size(), INT32_MAX)),
                       style.baseURL.empty() ? nullptr : style.baseURL.c_str(),
                       style.encoding.empty() ? "UTF-8" : style.encoding.c_str(), options);
    if (!doc) return {};
    HtmlDocument out = HtmlBuilder(style).build(doc);
    // Can be freed at this point because the builder copies names, attributes and text into its
    // own strings.
    xmlFreeDoc(doc);
    return out;
}

AttributedString attributedStringFromHtml(std::string_view html, const HtmlStyle& style) {
    return parseHtmlDocument(html, style).attributedText();
}

// Sets no base URL, so relative links stay as written in the HTML.
void setHtmlText(Label& label, std::string_view html) {
    HtmlStyle style;
    style.font = label.font();
    style.textColor = label.textColor();
    style.alignment = label.textAlignment();
    label.setAttributedText(attributedStringFromHtml(html, style));
}

// Lays the text out again with the label's current size, line limit and font scale, then asks
// Pango which character lies under the point. The answer holds only as long as these parameters
// match those used for drawing.
std::optional<std::string> linkAtPoint(const Label& label, Point point) {
    AttributedString text = label.attributedText();
    if (text.empty()) return std::nullopt;
    Rect b = label.bounds();
    TextLayoutParams p = label.layoutParams(b.size);
    p.fontScale = label.fontScale();
    Rect tr = label.textRectForBounds(b, label.numberOfLines());
    PangoLayout* layout = createLayout(nullptr, text, p);
    // Drawn at the text rect's top; a layout without a width is placed at its left.
    const double x = point.x - (p.width > 0 ? b.x() : tr.x());
    const double y = point.y - tr.y();
    // Pango works in units of PANGO_SCALE to the point and returns a UTF-8 byte index, which is
    // converted below because attributesAt counts UTF-16 units.
    int index = 0, trailing = 0;
    const bool inside =
        pango_layout_xy_to_index(layout, static_cast<int>(x * PANGO_SCALE),
                                 static_cast<int>(y * PANGO_SCALE), &index, &trailing);
    g_object_unref(layout);
    // index is filled in even for a point outside the text, with the nearest position, so without
    // this test a tap beside a link would open it.
    if (!inside || x < 0 || y < 0) return std::nullopt;
    auto at = utf16OffsetForUtf8(text.string(), static_cast<std::size_t>(index));
    return text.attributesAt(at).link;
}

// An address that doesn't parse or isn't http or https matches nothing. The scheme counts too, so
// an http picture on an https page is on another origin.
bool isSameOrigin(const std::string& url, const std::string& pageURL) {
    auto a = URL::parse(url);
    auto b = URL::parse(pageURL);
    if (!a || !b || !a->isHTTP() || !b->isHTTP() || a->host.empty()) return false;
    return a->scheme == b->scheme && a->host == b->host && a->effectivePort() == b->effectivePort();
}

}  // namespace platform::ui
