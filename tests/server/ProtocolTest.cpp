/*
 * Checks the formats that requests and replies travel in: reply encoding, the encrypted request
 * body, the authorization header, the signature text, query and form parameters, the reply
 * envelope and multipart uploads. The tests call the functions directly, without a server or a
 * session. Where there is a matching pair, such as encodeReply and decodeReply, the data goes
 * through both and must come back unchanged. The parsers are also given damaged input, which they
 * have to answer with an empty result.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Json.h"
#include "server/Multipart.h"
#include "server/Protocol.h"

using namespace qvserver;

TEST(ServerProtocol, ReplyFormsRoundTripInTheOrderTheClientUndoesThem) {
    const std::string json = R"({"control":{"error":0},"data":{"name":"钱包"}})";
    struct Case {
        const char* accept;
        const char* contentType;
        bool gzip;
        bool encrypt;
    };
    // The last three rows show how the header is read: case, other types and parameters such as q
    // don't matter, and an empty or wildcard header falls back to plain JSON.
    const Case cases[] = {
        {"application/gzip+encrypt+json", "application/gzip+encrypt+json", true, true},
        {"application/encrypt+json", "application/encrypt+json", false, true},
        {"application/gzip+json", "application/gzip+json", true, false},
        {"application/json", "application/json", false, false},
        {"text/html, Application/Encrypt+JSON; q=0.9", "application/encrypt+json", false, true},
        {"", "application/json", false, false},
        {"*/*", "application/json", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accept);
        ReplyForm form = replyFormForAccept(c.accept);
        EXPECT_EQ(form.contentType, c.contentType);
        auto bytes = encodeReply(json, form);
        ASSERT_TRUE(bytes);
        // The outermost layer is the first token: gzip bytes, else Base64 text, else JSON.
        EXPECT_EQ(platform::isGzip(*bytes), c.gzip);
        // With gzip on the outside the bytes are not Base64 text, so this layer can be looked at
        // directly only without it.
        if (c.encrypt && !c.gzip) {
            EXPECT_TRUE(platform::base64Decode(*bytes));
        }
        if (!c.encrypt && !c.gzip) {
            EXPECT_EQ(*bytes, json);
        }
        if (c.encrypt && c.gzip) {
            auto inner = platform::gzipUncompress(*bytes);
            ASSERT_TRUE(inner);
            EXPECT_TRUE(platform::base64Decode(*inner));  // encrypted before it was gzipped
        }
        // The form is chosen from the content type alone, and the charset added here must not keep
        // it from being recognised.
        auto decoded = decodeReply(*bytes, std::string(form.contentType) + "; charset=UTF-8");
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, json);
    }
}

TEST(ServerProtocol, RequestBodyCipherRejectsEveryBrokenLayer) {
    nlohmann::json params = {{"a", 1}, {"b", "两"}};
    // The good body comes first: it shows that the cipher works both ways, so the refusals below
    // are due to the damage in each body.
    auto good = encryptRequestBody(params);
    ASSERT_FALSE(good.empty());
    EXPECT_EQ(decryptRequestBody(good), params);

    // The text is properly encrypted and encoded, so the bodies made with it fail only when the
    // JSON is read.
    auto cipherOf = [](std::string_view plain) {
        return platform::base64Encode(*bodyEncrypt(plain));
    };
    // The bodies are ordered by how far they get, from Base64 through the cipher to the JSON.
    // Fifteen bytes don't fill whole blocks, while 32 do and so get as far as the padding.
    const std::string broken[] = {
        "",                                            // nothing
        "%%% not base64 %%%",                          // not Base64
        platform::base64Encode("fifteen bytes!!"),     // not whole cipher blocks
        platform::base64Encode(std::string(32, 'x')),  // bad padding after decryption
        cipherOf("not json"),
        cipherOf("[1,2,3]"),  // JSON but not an object
    };
    for (const auto& body : broken) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(decryptRequestBody(body));
    }
}

TEST(ServerProtocol, AuthorizationHeader) {
    auto header = [](std::string_view text) { return "basic " + platform::base64Encode(text); };
    EXPECT_EQ(parseAuthorization(header("10000001:ABC")),
              std::make_pair(std::string("10000001"), std::string("ABC")));
    // The scheme's case doesn't matter, and the text is split at the first colon only, so a token
    // may contain colons itself.
    EXPECT_EQ(parseAuthorization("Basic " + platform::base64Encode("u:t:with:colons"))->second,
              "t:with:colons");
    EXPECT_FALSE(parseAuthorization(header(":")));  // a signed-out user
    // A user without a token is refused too, so a caller who gets a result has a token to look up.
    EXPECT_FALSE(parseAuthorization(header("u:")));
    EXPECT_FALSE(parseAuthorization(header("no colon")));
    EXPECT_FALSE(parseAuthorization("bearer abc"));
    EXPECT_FALSE(parseAuthorization("basic !!!"));
    EXPECT_FALSE(parseAuthorization(""));
}

TEST(ServerProtocol, VerificationSignText) {
    auto sign = parseVerificationSign("0123456789ABCDEF0123456789ABCDEF|1767225600123");
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->deviceSign, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(sign->timeMs, 1767225600123);
    // Each text breaks one rule: both halves must be there, the sign must be hexadecimal, the time
    // must be digits to its end, and the separator must be "|".
    for (const char* bad : {"", "|123", "ABC|", "ABC|12x", "XYZ|123", "ABC 123"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseVerificationSign(bad));
    }
}

TEST(ServerProtocol, QueryAndFormParameters) {
    // Keys ending in [] gather their values into a list and m[k] makes a nested object. A second
    // "?" belongs to the value, and values stay text even when they look like numbers.
    auto query = queryToParams("latitude=0&longitude=0&ids[]=1&ids[]=2&m[k]=v&s=a%2Fb?c&p=1+2");
    EXPECT_EQ(query["latitude"], "0");
    EXPECT_EQ(query["ids"], nlohmann::json::array({"1", "2"}));
    EXPECT_EQ(query["m"]["k"], "v");
    EXPECT_EQ(query["s"], "a/b?c");
    EXPECT_EQ(query["p"], "1+2");  // query strings keep "+"

    // Form values come percent-escaped (this app) or inserted as they are (Base64 with "+",
    // "/", "=" and line breaks): both read the same, and "+" is never a space.
    const std::pair<const char*, const char*> forms[] = {
        {"phoneNumber=ab%2Bc%2F%3D%0D%0Ad&statistics=a%7Cwifi%7C5.3.0&empty=&sp=a%20b"
         "&bankName=%E5%B7%A5%E5%95%86&typed=a%26b%3D1%25",
         "escaped"},
        {"phoneNumber=ab+c/=\r\nd&statistics=a|wifi|5.3.0&empty=&sp=a%20b&bankName=工商"
         "&typed=a%26b%3D1%25",
         "as they are"},
    };
    for (const auto& [body, name] : forms) {
        // Pairs have to be split before they are unescaped: "a%26b%3D1%25" becomes "a&b=1%", which
        // would fall apart into two parameters the other way round. The raw "=" inside phoneNumber
        // shows that only the first one in a pair separates key and value.
        auto form = formToParams(body);
        EXPECT_EQ(form["phoneNumber"], "ab+c/=\r\nd") << name;
        EXPECT_EQ(form["statistics"], "a|wifi|5.3.0") << name;
        EXPECT_EQ(form["empty"], "") << name;
        EXPECT_EQ(form["sp"], "a b") << name;
        EXPECT_EQ(form["bankName"], "工商") << name;
        EXPECT_EQ(form["typed"], "a&b=1%") << name;
    }
    EXPECT_EQ(formToParams("rate=5%&x=1")["rate"], "5%") << "a bare % is no escape";
    EXPECT_EQ(formToParams("p=1+2")["p"], "1+2");
}

TEST(ServerProtocol, EnvelopeShape) {
    // An array is passed as the data on purpose, to see it replaced by an empty object.
    auto envelope = makeEnvelope(208, -50302, "m", 1767225600000, nlohmann::json::array());
    EXPECT_EQ(envelope["control"]["type"], 208);
    EXPECT_EQ(envelope["control"]["error"], -50302);
    EXPECT_EQ(envelope["control"]["message"], "m");
    EXPECT_EQ(envelope["control"]["serverTime"], 1767225600000);
    EXPECT_EQ(envelope["control"]["version"], "1.0");
    EXPECT_EQ(envelope["data"], nlohmann::json::object());  // data is always an object
}

// The app's upload body: its closing line has no CRLF after it.
TEST(ServerMultipart, ParsesTheAppsBodyAndBrowserForms) {
    // The boundary itself begins with two dashes, so its lines in the body begin with four.
    const std::string boundary = "--WebKitFormBoundaryqRL9PfS8f0kLqJF0";
    // The image contains a line break, two dashes and the first ten characters of the boundary. A
    // parser that ends a part before it has matched the whole boundary would cut the file short
    // here.
    const std::string image =
        std::string("\xff\xd8\r\n--") + boundary.substr(0, 10) + "\r\n\0tail" + "\xff\xd9";
    std::string body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"payToken\"\r\n\r\nT1\r\n" +
        "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"filename.jpg\"\r\n" +
        "Content-Type: image/jpg,image/png, image/jpeg, image/pjpeg, image/pjpeg\r\n\r\n" + image +
        "\r\n--" + boundary + "--";
    // Text before the first boundary and after the closing one is ignored, and the line break
    // after the closing one is optional.
    for (const std::string& variant :
         {body, body + "\r\n", "preamble\r\n" + body + "\r\nepilogue"}) {
        auto parsed = parseMultipart(variant, boundary);
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->parts.size(), 2u);
        EXPECT_EQ(parsed->part("payToken")->data, "T1");
        // A plain field has no filename at all, which is how it differs from an uploaded file.
        EXPECT_FALSE(parsed->part("payToken")->filename);
        const auto* file = parsed->part("file");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->filename, "filename.jpg");
        EXPECT_EQ(file->data, image);
        // The app sends a list of types here, and it is kept as one text, neither split nor
        // corrected.
        EXPECT_EQ(file->contentType, "image/jpg,image/png, image/jpeg, image/pjpeg, image/pjpeg");
    }
    EXPECT_EQ(multipartBoundary("multipart/form-data; boundary=" + boundary), boundary);
    EXPECT_EQ(multipartBoundary("multipart/form-data; boundary=\"abc\""), "abc");
    // A boundary parameter is not enough: the type must be multipart/form-data.
    EXPECT_FALSE(multipartBoundary("application/json; boundary=abc"));
    EXPECT_FALSE(multipartBoundary("multipart/form-data"));
}

TEST(ServerMultipart, RejectsIncompleteBodies) {
    const std::string b = "XB";
    const std::string broken[] = {
        "",
        "no boundary at all",
        "--XB\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue",        // never closed
        "--XB\r\nContent-Disposition: form-data; name=\"a\"\r\nvalue\r\n--XB--",  // no blank line
        "--XB\r\nContent-Disposition: form-data; filename=\"f\"\r\n\r\nv\r\n--XB--",  // no name
        "--XBjunk",
    };
    for (const auto& body : broken) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(parseMultipart(body, b));
    }
    // A closing boundary alone is a complete body with no parts. It gives an empty list, unlike
    // the empty text above, which is refused.
    auto empty = parseMultipart("--XB--", b);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->parts.empty());
}
