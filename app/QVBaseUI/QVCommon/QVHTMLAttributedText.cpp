/*
 * Turns HTML into attributed text by parsing it with libxml2 and walking the node tree depth
 * first. Builder carries a Style down the tree: an element adjusts its own copy, and text nodes
 * are appended with the attributes that copy yields. Block elements ask for line breaks around
 * their content, and white space is collapsed against the text already written, so nodes must be
 * visited in document order. The output is taken once the walk is over, when trailing breaks are
 * removed.
 */
#include "QVBaseUI/QVCommon/QVHTMLAttributedText.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

using platform::ui::AttributedString;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::TextAttributes;

namespace {

// The formatting in force at one point of the tree. Empty optionals mean that the HTML has set
// nothing, which is kept apart from a set value so that the label's defaults can apply.
struct Style {
    std::optional<double> size;
    bool bold = false;
    std::optional<Color> color;
    bool underline = false;
    bool strike = false;
    std::optional<std::string> link;

    TextAttributes attributes() const {
        TextAttributes a;
        if (size || bold) {
            // Weight cannot be given without a size here, so bold text with no size of its own
            // gets 12 points. With neither set, the font stays empty.
            a.font =
                Font::systemFont(size.value_or(12), bold ? FontWeight::Bold : FontWeight::Regular);
        }
        a.foregroundColor = color;
        if (underline) a.underlineStyle = platform::ui::UnderlineStyleSingle;
        if (strike) a.strikethroughStyle = platform::ui::UnderlineStyleSingle;
        a.link = link;
        return a;
    }
};

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Accepts a listed name, #rgb, #rrggbb or rgb(r,g,b), ignoring case and outer blanks. Anything
// else gives nullopt, and callers then keep the inherited colour.
std::optional<Color> parseColor(std::string text) {
    text = lower(trim(text));
    static const std::map<std::string, std::uint32_t> names = {
        {"black", 0x000000},  {"white", 0xFFFFFF},  {"red", 0xFF0000},  {"green", 0x008000},
        {"blue", 0x0000FF},   {"gray", 0x808080},   {"grey", 0x808080}, {"orange", 0xFFA500},
        {"yellow", 0xFFFF00}, {"purple", 0x800080},
    };
    if (auto it = names.find(text); it != names.end()) return Color::fromRGB(it->second);
    if (!text.empty() && text[0] == '#') {
        std::string hex = text.substr(1);
        // Each digit of the short form is doubled: "f80" becomes "ff8800".
        if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
        if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
            return std::nullopt;
        }
        return Color::fromRGB(static_cast<std::uint32_t>(std::strtoul(hex.c_str(), nullptr, 16)));
    }
    if (text.rfind("rgb(", 0) == 0) {
        int r = 0, g = 0, b = 0;
        if (std::sscanf(text.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) == 3 ||
            std::sscanf(text.c_str(), "rgb(%d, %d, %d)", &r, &g, &b) == 3) {
            // Components outside the range are clamped before scaling, so 300 counts as 255 and
            // gives 1.0.
            auto c = [](int v) { return std::clamp(v, 0, 255) / 255.0; };
            return Color::rgba(c(r), c(g), c(b));
        }
    }
    return std::nullopt;
}

std::optional<double> parseLength(const std::string& text) {
    char* end = nullptr;
    std::string t = trim(text);
    // strtod stops at the first character that is not part of the number, so "14px" gives 14; the
    // unit is not looked at. Text with no number, zero and negative values give nullopt.
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || v <= 0) return std::nullopt;
    return v;
}

// Splits the text at semicolons and each declaration at its first colon. Declarations are applied
// from left to right, so a later valid colour or size replaces an earlier one; a piece without a
// colon is skipped.
void applyInlineStyle(const std::string& css, Style& style) {
    std::size_t pos = 0;
    while (pos < css.size()) {
        std::size_t semi = css.find(';', pos);
        std::string decl =
            css.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        pos = semi == std::string::npos ? css.size() : semi + 1;
        std::size_t colon = decl.find(':');
        if (colon == std::string::npos) continue;
        std::string name = lower(trim(decl.substr(0, colon)));
        std::string value = trim(decl.substr(colon + 1));
        if (name == "color") {
            if (auto c = parseColor(value)) style.color = c;
        } else if (name == "font-size") {
            if (auto s = parseLength(value)) style.size = s;
        } else if (name == "font-weight") {
            std::string v = lower(value);
            // Assigned in both directions, so "normal" or "400" switches off a bold inherited from
            // a parent. Keywords read as 0 in atoi, and numbers count as bold from 600 up.
            style.bold = v == "bold" || v == "bolder" || std::atoi(v.c_str()) >= 600;
        } else if (name == "text-decoration") {
            std::string v = lower(value);
            if (v.find("underline") != std::string::npos) style.underline = true;
            if (v.find("line-through") != std::string::npos) style.strike = true;
        }
    }
}

std::string attribute(xmlNode* node, const char* name) {
    // xmlGetProp returns an allocated copy that the caller must release with xmlFree, hence the
    // copy into a std::string first. A missing attribute and an empty one both come back as an
    // empty string.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

class Builder {
  public:
    // Visits a node and its following siblings; element() calls back here for the children. Node
    // types other than text, CDATA and elements, such as comments, add nothing.
    void walk(xmlNode* node, const Style& style) {
        for (xmlNode* n = node; n; n = n->next) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                appendText(reinterpret_cast<const char*>(n->content), style);
            } else if (n->type == XML_ELEMENT_NODE) {
                element(n, style);
            }
        }
    }

    AttributedString result() {
        // Trailing breaks from closing blocks are not part of the text.
        while (!out_.empty() && out_.string().back() == '\n') {
            out_.deleteCharacters({out_.length() - 1, 1});
        }
        return out_;
    }

  private:
    // The style is taken by value on purpose: changes reach this element's descendants but not its
    // siblings.
    void element(xmlNode* n, Style style) {
        std::string tag = lower(reinterpret_cast<const char*>(n->name));
        // Returning before the walk drops the whole subtree, so script source or a page title does
        // not end up in the visible text.
        if (tag == "script" || tag == "style" || tag == "head" || tag == "title" ||
            tag == "noscript" || tag == "iframe" || tag == "object" || tag == "img") {
            return;
        }
        if (tag == "br") {
            // Goes through appendRaw because appendText would collapse the newline into a blank.
            // Consecutive br elements therefore give consecutive line breaks.
            appendRaw("\n", style);
            return;
        }
        bool block = tag == "p" || tag == "div" || tag == "li" || tag == "ul" || tag == "ol" ||
                     tag == "tr" || tag == "table" ||
                     (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6');
        if (tag == "b" || tag == "strong" ||
            (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6')) {
            style.bold = true;
        }
        if (tag == "u" || tag == "ins") style.underline = true;
        if (tag == "s" || tag == "strike" || tag == "del") style.strike = true;
        if (tag == "a") {
            std::string href = attribute(n, "href");
            if (!href.empty()) style.link = href;
        }
        if (tag == "font") {
            if (auto c = parseColor(attribute(n, "color"))) style.color = c;
            std::string size = trim(attribute(n, "size"));
            if (!size.empty()) {
                static const double sizes[] = {10, 13, 16, 18, 24, 32, 48};
                // The size is a step from 1 to 7 that indexes the table, so clamping also keeps
                // the index in bounds: "3" gives 16 points, and "9" counts as 7 and gives 48.
                int s = std::clamp(std::atoi(size.c_str()), 1, 7);
                style.size = sizes[s - 1];
            }
        }
        // Applied after the tag's own effects so that inline style wins: a b element with
        // font-weight:normal is not bold.
        std::string css = attribute(n, "style");
        if (!css.empty()) applyInlineStyle(css, style);

        // Breaking before and after is harmless for neighbouring blocks, as breakLine adds nothing
        // at the start of the text or after a newline: two paragraphs "a" and "b" give "a\nb" once
        // result() has trimmed the end.
        if (block) breakLine(style);
        walk(n->children, style);
        if (block) breakLine(style);
    }

    void breakLine(const Style& style) {
        if (!out_.empty() && out_.string().back() != '\n') appendRaw("\n", style);
    }

    // HTML white space: runs of blanks and breaks show as one blank, none at a line start.
    void appendText(const char* text, const Style& style) {
        if (!text) return;
        std::string collapsed;
        // Starts from the end of the text written so far, so blanks also collapse across element
        // borders: "a " followed by a bold " b" gives "a b". Counting empty output and a newline
        // as a blank drops indentation between blocks.
        bool lastSpace =
            out_.empty() || out_.string().back() == '\n' || out_.string().back() == ' ';
        for (const char* p = text; *p; ++p) {
            char c = *p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                if (!lastSpace) collapsed += ' ';
                lastSpace = true;
            } else {
                collapsed += c;
                lastSpace = false;
            }
        }
        appendRaw(collapsed, style);
    }

    void appendRaw(const std::string& text, const Style& style) {
        if (text.empty()) return;
        out_.append(text, style.attributes());
    }

    AttributedString out_;
};

}  // namespace

std::optional<AttributedString> QVAttributedStringFromHTML(const std::string& html) {
    if (html.empty()) return std::nullopt;
    // The recover option lets malformed markup still yield a tree, and the no-network option keeps
    // the parser from fetching anything. The bytes are read as UTF-8.
    htmlDocPtr doc = htmlReadMemory(
        html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
        HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
    if (!doc) return std::nullopt;
    Builder builder;
    xmlNode* root = xmlDocGetRootElement(doc);
    // A document without a root element gives an empty attributed string, not nullopt.
    if (root) builder.walk(root, Style{});
    // The tree can be freed before result() because the text and links were copied into strings
    // during the walk.
    xmlFreeDoc(doc);
    return builder.result();
}
