#pragma once
// Server HTML as attributed text: the web view draws pages with it, and labels and cells
// show the short HTML texts the server sends.
//
// Only a small, safe subset is honoured:
//  - blocks: h1-h6, p, div, li (in ul / ol), br for a line break inside a block;
//  - inline: b / strong, i / em, u, span, a href (a link range), font color / size;
//  - style="color; font-size; font-weight; text-align" on any of them;
//  - img src: a block of its own, listed with its resolved address; an image on another
//    origin than the base URL's (or without a base URL) is dropped, so it is never fetched.
// Every other element is dropped and keeps its text; script, style, head and the other
// elements whose content is not text (frames, objects, form fields) are dropped whole.
// Links with a "javascript:" address keep their text but are not links.
//
// Guarantees:
//  - A paragraph longer than 400 UTF-16 units becomes several text blocks, cut after a
//    sentence near the limit where there is one, so no single layout is long.
//  - Parsing fetches nothing and runs nothing (libxml2 without network or outside
//    entities). Entities are decoded; whitespace collapses as in a browser; malformed and
//    unclosed tags are repaired by the parser, never rejected.
//  - parseHtmlDocument and attributedStringFromHtml may run on any thread; measuring,
//    linkAtPoint and setHtmlText belong to the main thread (text measuring is shared).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class Label;

// The defaults the HTML's own styles start from.
struct HtmlStyle {
    Font font = Font::systemFont(15);
    Color textColor = Color::fromRGB(0x333333);
    Color linkColor = Color::fromRGB(0x1F6FD6);
    TextAlignment alignment = TextAlignment::Natural;
    // Relative links and images resolve against it; images need its origin.
    std::string baseURL;
    // The page's character set (empty: UTF-8).
    std::string encoding;
};

struct HtmlBlock {
    enum class Kind { Text, Image };
    Kind kind = Kind::Text;
    // Text: one paragraph or a slice of a long one (list items carry their marker); links
    // are runs with `link` set.
    AttributedString text;
    TextAlignment alignment = TextAlignment::Natural;
    double spaceBefore = 0;
    double spaceAfter = 0;
    double indent = 0;  // points, for nested lists
    // Image: the resolved address (same origin as the base URL), its size when the tag
    // gives one (0: the image's own), and its alternative text.
    std::string imageURL;
    double imageWidth = 0;
    double imageHeight = 0;
    std::string alt;
};

struct HtmlDocument {
    std::string title;
    std::vector<HtmlBlock> blocks;

    // The text blocks joined by line feeds (images are left out).
    AttributedString attributedText() const;
    std::string plainText() const { return attributedText().string(); }
    // The addresses of the images, in document order.
    std::vector<std::string> imageURLs() const;
};

HtmlDocument parseHtmlDocument(std::string_view html, const HtmlStyle& style = {});
// The entry point for labels and cells: the document's text with its attributes.
AttributedString attributedStringFromHtml(std::string_view html, const HtmlStyle& style = {});
// Shows the HTML in the label, starting from the label's own font, colour and alignment.
void setHtmlText(Label& label, std::string_view html);

// The link drawn at `point` (label coordinates), none when the point is on plain text or
// outside the text.
std::optional<std::string> linkAtPoint(const Label& label, Point point);

// Whether `url` has the same scheme, host and port as `pageURL` (both http or https).
bool isSameOrigin(const std::string& url, const std::string& pageURL);

}  // namespace platform::ui
