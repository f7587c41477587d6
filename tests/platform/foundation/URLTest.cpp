/*
 * Checks the URL helpers with inputs and their exact expected results: percent-encoding, query
 * strings, splitting a URL into parts and matching its host against a domain. The tests share no
 * state and need no fixture. Encoding and query building are also run backwards, so text must
 * survive the round trip, and the host tests show that a match rests on the parsed host rather
 * than on the text of the URL.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/URL.h"

using namespace platform;

namespace {

// Holds std::string rather than character pointers, so that the case with a zero byte keeps its
// full length.
struct EncodingCase {
    std::string plain;
    std::string encoded;
};

TEST(URLEncoding, EncodesEverythingOutsideTheUnreservedSet) {
    const EncodingCase cases[] = {
        {"", ""},
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"1+1", "1%2B1"},
        {"a&b=c", "a%26b%3Dc"},
        {"/path/?q", "%2Fpath%2F%3Fq"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {"100%", "100%25"},
        {"#[]@!$'()*,;:", "%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A"},
        {std::string("\0\n\x7f", 3), "%00%0A%7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEncode(c.plain), c.encoded) << c.plain;
        EXPECT_EQ(percentDecode(c.encoded), c.plain) << c.encoded;
    }
}

TEST(URLEncoding, KeepSetLeavesNamedCharactersAlone) {
    // The second argument adds characters to leave alone: "/" and "?" stay, while the space and
    // "&" are still escaped.
    EXPECT_EQ(percentEncode("a/b?c d&e", "/?"), "a/b?c%20d%26e");
}

TEST(URLEncoding, DecodingRejectsMalformedEscapesAndBadUTF8) {
    EXPECT_EQ(percentDecode("%e4%b8%ad"), "中");  // lower-case hex is fine
    EXPECT_EQ(percentDecode("a+b"), "a+b");
    // A plus sign means a space only when the caller asks for it; by default it stays a plus.
    EXPECT_EQ(percentDecode("a+b", true), "a b");
    // The first four are cut short or not hexadecimal. The others decode to bytes that are not
    // valid UTF-8: FF never occurs, E4 B8 lacks its third byte, C0 AF is an overlong slash and ED
    // A0 80 is a surrogate.
    for (const char* bad : {"%", "%2", "%zz", "a%g1", "%FF", "%E4%B8", "%C0%AF", "%ED%A0%80"})
        EXPECT_FALSE(percentDecode(bad).has_value()) << bad;
}

TEST(URLQuery, BuildAndParseRoundTrip) {
    const QueryItems items = {
        {"name", "张三 & 李四"}, {"sum", "1+1=2"},  {"path", "/a/b?c"},
        {"empty", ""},           {"name", "again"},  // repeated names keep their order
    };
    std::string query = buildQuery(items);
    EXPECT_EQ(query.find(' '), std::string::npos);
    EXPECT_EQ(parseQuery(query), items);
    // Form bodies read a plus as a space, so each builder goes with its own parser. The sum
    // "1+1=2" comes back whole only if its plus was escaped.
    EXPECT_EQ(parseFormBody(buildFormBody(items)), items);
}

TEST(URLQuery, ParsingToleratesLooseInput) {
    // Empty pieces between separators are skipped, a name without "=" gets an empty value, and
    // only the first "=" splits, so "c=x=y" keeps "x=y" as its value.
    EXPECT_EQ(parseQuery("a=1&&b&c=x=y&"), (QueryItems{{"a", "1"}, {"b", ""}, {"c", "x=y"}}));
    EXPECT_EQ(parseQuery("q=a+b%20c"), (QueryItems{{"q", "a+b c"}}));
    EXPECT_EQ(parseFormBody("q=a+b%20c"), (QueryItems{{"q", "a b c"}}));
    // Undecodable text is kept as written rather than dropped.
    EXPECT_EQ(parseQuery("p=100%"), (QueryItems{{"p", "100%"}}));
    EXPECT_TRUE(parseQuery("").empty());
}

TEST(URLQuery, AppendQueryPicksTheSeparatorAndKeepsTheFragment) {
    EXPECT_EQ(appendQuery("https://h/p", "a=1"), "https://h/p?a=1");
    EXPECT_EQ(appendQuery("https://h/p?x=0", "a=1"), "https://h/p?x=0&a=1");
    // The query goes in before the fragment, as anything after "#" would belong to the fragment.
    EXPECT_EQ(appendQuery("https://h/p#top", "a=1"), "https://h/p?a=1#top");
    EXPECT_EQ(appendQuery("https://h/p", ""), "https://h/p");
}

TEST(URLParse, SplitsIntoParts) {
    // Scheme and host come back in lower case, while the user keeps its case and the path keeps
    // its escapes.
    auto url = URL::parse("HTTPS://User@M.Example.com:8443/app/v1/x%20y?a=1&b=2#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->user, "User");
    EXPECT_EQ(url->host, "m.example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->effectivePort(), 8443);
    EXPECT_EQ(url->path, "/app/v1/x%20y");
    EXPECT_EQ(url->query, "a=1&b=2");
    EXPECT_EQ(url->fragment, "frag");

    auto bare = URL::parse("http://127.0.0.1");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->host, "127.0.0.1");
    EXPECT_EQ(bare->path, "");
    // An absent port stays absent in the parts; effectivePort then falls back on the scheme, which
    // gives 80 for http.
    EXPECT_FALSE(bare->port);
    EXPECT_EQ(bare->effectivePort(), 80);
    EXPECT_FALSE(bare->query);

    auto v6 = URL::parse("https://[::1]:9/");
    ASSERT_TRUE(v6);
    // The brackets stay part of the host, keeping the colons of the address apart from the one
    // before the port.
    EXPECT_EQ(v6->host, "[::1]");
    EXPECT_EQ(v6->port, 9);
    EXPECT_EQ(v6->effectivePort(), 9);

    // Without "//" there is no host, so everything after the colon becomes the path.
    auto opaque = URL::parse("tel:10086");
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->scheme, "tel");
    EXPECT_EQ(opaque->host, "");
    EXPECT_EQ(opaque->path, "10086");
}

TEST(URLParse, RejectsTextThatIsNotAURL) {
    // Covers a missing or badly formed scheme, raw spaces and non-ASCII text, a port above 65535
    // or with letters, a broken escape, a backslash, an unclosed bracket, a second "#" and a line
    // break.
    for (const char* bad :
         {"", "no scheme", "://host", "1http://h", "http://h/a b", "http://h/中", "http://h:99999/",
          "http://h:8x/", "http://h/%zz", "http://evil.net\\@example.com/", "http://h/<script>",
          "http://[::1/", "http://a#b#c", "http://h\r\n/"})
        EXPECT_FALSE(URL::parse(bad).has_value()) << bad;
}

TEST(URLHost, MatchesWholeLabelsOnly) {
    struct Case {
        const char* host;
        bool matches;
    };
    // A match needs the whole domain, or a dot right before it: "m.example.com" passes and
    // "notexample.com" does not, though both end in the same text. Case and one trailing dot on
    // the host make no difference.
    const Case cases[] = {
        {"example.com", true},
        {"EXAMPLE.com", true},
        {"m.example.com", true},
        {"a.b.Example.COM", true},
        {"example.com.", true},
        {"evil-example.com", false},
        {"example.com.evil.net", false},
        {"notexample.com", false},
        {"example.co", false},
        {"com", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostMatchesDomain(c.host, "Example.com"), c.matches) << c.host;
    // An empty domain matches nothing, although as plain text it is the ending of every host.
    EXPECT_FALSE(hostMatchesDomain("example.com", ""));
}

TEST(URLHost, MatchesTheParsedHostNotTheText) {
    EXPECT_TRUE(urlHostMatchesDomain("https://m.example.com/p?x=example.net", "example.com"));
    // The text mentions the domain, but the host is elsewhere.
    EXPECT_FALSE(urlHostMatchesDomain("https://evil.net/?r=https://example.com", "example.com"));
    // What stands before "@" is the user part, so the host here is evil.net.
    EXPECT_FALSE(urlHostMatchesDomain("https://example.com@evil.net/", "example.com"));
    EXPECT_FALSE(urlHostMatchesDomain("https://example.com.evil.net/", "example.com"));
    EXPECT_FALSE(urlHostMatchesDomain("not a url example.com", "example.com"));
    auto url = URL::parse("http://WWW.Example.com:80/");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->hostIsOrIsSubdomainOf("example.COM"));
}

}  // namespace
