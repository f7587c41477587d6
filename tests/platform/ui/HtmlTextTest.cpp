/*
 * Parses short pieces of HTML and checks what a reader would see: the lines of text, the styled
 * runs and links, the list items, the pictures and the title. Most tests pass a style holding the
 * page's address, which relative links and pictures are resolved against and which decides the
 * pictures that are kept. Results are read back by searching the finished text for a word and
 * asking for the attributes there. The later tests put HTML into a label and look up links by
 * point, compare origins, and check how a very long paragraph is divided into blocks.
 */
#include <gtest/gtest.h>

#include "platform/ui/HtmlText.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

constexpr const char kBase[] = "https://m.qvwealth.test/h5/page.html";

HtmlStyle pageStyle() {
    HtmlStyle s;
    s.baseURL = kBase;
    return s;
}

// The attributes of the first occurrence of `needle` (which must be there).
TextAttributes attributesOf(const AttributedString& text, const std::string& needle) {
    auto at = text.string().find(needle);
    EXPECT_NE(at, std::string::npos) << needle << " in " << text.string();
    // find() counts UTF-8 bytes while attributes are indexed in UTF-16 units: in "第0句加粗" the bold
    // word starts at byte 7 but at unit 3. A missing needle falls back to offset 0, so the test
    // reports the failure above instead of passing npos on.
    return text.attributesAt(utf16OffsetForUtf8(text.string(), at == std::string::npos ? 0 : at));
}

// The UTF-16 range of the run that carries `link`.
std::optional<TextRange> linkRange(const AttributedString& text, const std::string& link) {
    // Gives the first matching run only, so a link whose text has several styles would come back
    // as just its first part.
    for (const auto& run : text.runs())
        if (run.attributes.link == link) return run.range;
    return std::nullopt;
}

}  // namespace

TEST(HtmlTextTest, TextComesOutAsABrowserShowsIt) {
    // Two results are easy to misread. A list item with no text shows no line but still uses up
    // its number, so a list starting at 3 with an empty second item reads 3, 5. A break at the
    // very end of a paragraph adds no empty line.
    struct Case {
        const char* name;
        const char* html;
        const char* text;
    } cases[] = {
        {"whitespace collapses", "<p>  one \n\t two   </p>", "one two"},
        {"blocks are lines", "<h1>Title</h1><p>a</p><div>b</div>", "Title\na\nb"},
        {"a break inside a paragraph", "<p>a<br>b<br></p>", "a\nb"},
        {"entities", "<p>&lt;a&gt; &amp; &#20013;&#x6587; &quot;x&quot;</p>", "<a> & 中文 \"x\""},
        {"no-break space stays", "<p>a&nbsp;&nbsp;b</p>",
         "a\xC2\xA0\xC2\xA0"
         "b"},
        {"scripts, styles and head are never text",
         "<html><head><title>T</title><style>p{color:red}</style></head><body>"
         "<script>alert(1)</script><p>shown</p><noscript>no</noscript></body></html>",
         "shown"},
        {"unknown tags keep their text",
         "<p>a <blink>b</blink> <table><tr><td>c</td></tr></table></p>", "a b\nc"},
        {"unclosed tags", "<p>one<p>two <b>bold", "one\ntwo bold"},
        {"badly nested tags", "<p><b>a<i>b</b>c</i></p>", "abc"},
        {"lists", "<ul><li>x</li><li>y</li></ul><ol start=\"3\"><li>z</li><li></li><li>w</li></ol>",
         "• x\n• y\n3. z\n5. w"},
        {"nested lists", "<ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>", "1. a\n• b\n2. c"},
        {"a script link is only text", "<a href=\"javascript:alert(1)\">go</a>", "go"},
        {"an image elsewhere leaves its words",
         "<p>x<img src=\"https://cdn.other.test/a.png\" "
         "alt=\"logo\">y</p>",
         "xlogoy"},
        {"text outside any element", "plain &amp; simple", "plain & simple"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseHtmlDocument(c.html, pageStyle()).plainText(), c.text) << c.name;
    }
}

TEST(HtmlTextTest, InlineStylesBecomeRunsAndLinksCoverOnlyTheirText) {
    HtmlStyle style = pageStyle();
    // Set explicitly because the last check needs to know the size that unreadable styles fall
    // back to.
    style.font = Font::systemFont(15);
    auto text = attributedStringFromHtml(
        "<p>see <a href=\"/h5/next.html\">the next page</a> or <b>bold</b> <u>under</u> "
        "<span style=\"color:#FF0000; font-size:20px; font-weight:700\">red</span> "
        "<font color=\"#0000ff\" size=\"5\">blue</font> "
        "<span style=\"color: rgb(0, 128, 0)\">green</span> "
        "<span style=\"color:nonsense; font-size:-3px\">plain</span></p>",
        style);

    // The href was "/h5/next.html"; the run carries the address already resolved against the
    // page's.
    auto range = linkRange(text, "https://m.qvwealth.test/h5/next.html");
    ASSERT_TRUE(range);
    EXPECT_EQ(utf16Substring(text.string(), *range), "the next page");
    auto link = attributesOf(text, "next");
    EXPECT_EQ(link.foregroundColor, style.linkColor);
    EXPECT_EQ(link.underlineStyle, UnderlineStyleSingle);

    EXPECT_EQ(attributesOf(text, "bold").font->weight, FontWeight::Bold);
    EXPECT_EQ(attributesOf(text, "see").font->weight, FontWeight::Regular);
    EXPECT_EQ(attributesOf(text, "under").underlineStyle, UnderlineStyleSingle);
    // An absent value, not a style that means "none".
    EXPECT_FALSE(attributesOf(text, "see").underlineStyle);

    auto red = attributesOf(text, "red");
    EXPECT_EQ(red.foregroundColor, Color::fromRGB(0xFF0000));
    EXPECT_EQ(red.font->pointSize, 20);
    // The numeric weight 700 maps to the same Bold as the b tag.
    EXPECT_EQ(red.font->weight, FontWeight::Bold);
    auto blue = attributesOf(text, "blue");
    EXPECT_EQ(blue.foregroundColor, Color::fromRGB(0x0000FF));
    // The font tag's size is a step on a scale, not a point size: 5 comes out as 24.
    EXPECT_EQ(blue.font->pointSize, 24);
    // 128 is 0x80, so rgb(0, 128, 0) equals 0x008000.
    EXPECT_EQ(attributesOf(text, "green").foregroundColor, Color::fromRGB(0x008000));
    // What cannot be read leaves the defaults.
    auto plain = attributesOf(text, "plain");
    EXPECT_EQ(plain.foregroundColor, style.textColor);
    EXPECT_EQ(plain.font->pointSize, 15);
}

TEST(HtmlTextTest, BlocksCarryHeadingsAlignmentListsAndPictures) {
    auto doc = parseHtmlDocument(
        "<h2>Head</h2><p style=\"text-align:center\">mid <span style=\"text-align:right\">x</span>"
        "</p><ul><li>one<ul><li>inner</li></ul></li></ul>"
        "<p>before<img src=\"/img/a.png\" width=\"40\" height=\"20\" alt=\"A\">after</p>"
        "<img src=\"https://m.qvwealth.test:8443/b.png\"><img "
        "src=\"http://m.qvwealth.test/c.png\">",
        pageStyle());
    // Heading, centred paragraph, two list items, then the text before the picture, the picture
    // and the text after it. The last two images add nothing: one differs from the page in port,
    // the other in scheme, and neither has alt words to leave behind. This has to stop the test on
    // failure, since the blocks are indexed below.
    ASSERT_EQ(doc.blocks.size(), 7u);
    const auto& head = doc.blocks[0];
    EXPECT_EQ(head.text.string(), "Head");
    EXPECT_EQ(head.text.runs().front().attributes.font->weight, FontWeight::Bold);
    EXPECT_GT(head.text.runs().front().attributes.font->pointSize, 15);

    const auto& mid = doc.blocks[1];
    // The text-align on the inner span is ignored; alignment belongs to the block, and its runs
    // repeat it in their paragraph style.
    EXPECT_EQ(mid.alignment, TextAlignment::Center);
    EXPECT_EQ(mid.text.runs().front().attributes.paragraphStyle->alignment, TextAlignment::Center);

    EXPECT_EQ(doc.blocks[2].text.string(), "• one");
    EXPECT_EQ(doc.blocks[3].text.string(), "• inner");
    // A nested item is a block of its own, and its depth shows only in the indent, not in the
    // text.
    EXPECT_GT(doc.blocks[3].indent, doc.blocks[2].indent);

    // A picture splits its paragraph; only the page's own origin is kept.
    EXPECT_EQ(doc.blocks[4].text.string(), "before");
    const auto& picture = doc.blocks[5];
    EXPECT_EQ(picture.kind, HtmlBlock::Kind::Image);
    EXPECT_EQ(picture.imageURL, "https://m.qvwealth.test/img/a.png");
    EXPECT_EQ(picture.imageWidth, 40);
    EXPECT_EQ(picture.imageHeight, 20);
    EXPECT_EQ(doc.blocks[6].text.string(), "after");
    EXPECT_EQ(doc.imageURLs(), std::vector<std::string>{"https://m.qvwealth.test/img/a.png"});

    // Without a page address no picture is ever listed.
    EXPECT_TRUE(
        parseHtmlDocument("<img src=\"https://m.qvwealth.test/a.png\">").imageURLs().empty());
}

TEST(HtmlTextTest, TheTitleIsReadButNotDrawn) {
    auto doc = parseHtmlDocument("<html><head><title> 服务\n协议 </title></head><body><p>正文</p>",
                                 pageStyle());
    // The line break inside the title collapses to one space and the outer spaces go, as in body
    // text.
    EXPECT_EQ(doc.title, "服务 协议");
    EXPECT_EQ(doc.plainText(), "正文");
}

TEST(HtmlTextTest, ALabelShowsHtmlInItsOwnFontAndFindsTheLinkUnderAPoint) {
    auto label = View::make<Label>(Rect{0, 0, 300, 40});
    label->setFont(Font::systemFont(20));
    label->setTextColor(Color::fromRGB(0x666666));
    label->setNumberOfLines(0);
    // The label's font and colour serve as the defaults for the HTML, so the unstyled "now" comes
    // out at 20 points in 0x666666.
    setHtmlText(*label, "<b>Pay</b> now <a href=\"https://m.qvwealth.test/go\">here</a>");
    auto text = label->attributedText();
    EXPECT_EQ(text.string(), "Pay now here");
    EXPECT_EQ(attributesOf(text, "now").font->pointSize, 20);
    EXPECT_EQ(attributesOf(text, "now").foregroundColor, Color::fromRGB(0x666666));

    // Shrinks the label to its text, so that 4 points in from the right edge lands on "here", the
    // link, and 4 points from the left on "Pay". At the original width of 300 the right-hand point
    // could fall on empty space.
    label->setFrame(Rect{Point{0, 0}, label->sizeThatFits(Size{300, 0})});
    const double width = label->bounds().width();
    const double middle = label->bounds().height() / 2;
    EXPECT_EQ(linkAtPoint(*label, Point{width - 4, middle}), "https://m.qvwealth.test/go");
    EXPECT_FALSE(linkAtPoint(*label, Point{4, middle}));
    // The same x as the hit above, but below the label's bounds.
    EXPECT_FALSE(linkAtPoint(*label, Point{width - 4, middle + 100}));
}

TEST(HtmlTextTest, SameOriginNeedsSchemeHostAndPort) {
    struct Case {
        const char* url;
        bool same;
    } cases[] = {
        {"https://m.qvwealth.test/x.png", true},
        {"https://M.QVWEALTH.TEST:443/x.png", true},
        {"http://m.qvwealth.test/x.png", false},
        {"https://m.qvwealth.test:8443/x.png", false},
        {"https://cdn.qvwealth.test/x.png", false},
        {"data:image/png;base64,AAAA", false},
        {"/x.png", false},
    };
    // The comparison ignores the case of the host and treats 443 as the port https implies, so the
    // second address matches a page that names no port. A bare path is not resolved here and has
    // no origin to compare, so it is false.
    for (const auto& c : cases) EXPECT_EQ(isSameOrigin(c.url, kBase), c.same) << c.url;
}

TEST(HtmlTextTest, ALongParagraphIsCutAfterItsSentencesWithEveryRunKept) {
    std::string html = "<p>";
    std::string expected;
    // Each sentence is five characters plus its digits: 10 of 6, 90 of 7 and 20 of 8 make 850 in
    // all.
    for (int i = 0; i < 120; ++i) {
        html += "第" + std::to_string(i) + "句<b>加粗</b>。";
        expected += "第" + std::to_string(i) + "句加粗。";
    }
    html += "</p><p>next</p>";
    auto doc = parseHtmlDocument(html, pageStyle());
    // 850 characters at no more than 400 a block need at least three blocks, and the "next"
    // paragraph makes a fourth.
    ASSERT_GT(doc.blocks.size(), 3u);
    std::string whole;
    // Leaves out the last block, which is the separate paragraph; writing i + 1 on the left avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < doc.blocks.size(); ++i) {
        const auto& text = doc.blocks[i].text;
        EXPECT_LE(text.length(), 400u);
        EXPECT_TRUE(text.string().ends_with("。")) << i;
        EXPECT_EQ(attributesOf(text, "加粗").font->weight, FontWeight::Bold) << i;
        whole += text.string();
    }
    // Joined without separators, the pieces give back the paragraph exactly, so a cut neither
    // drops nor adds a character.
    EXPECT_EQ(whole, expected);
    EXPECT_EQ(doc.blocks.back().text.string(), "next");
}
