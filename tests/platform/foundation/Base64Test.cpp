// Base64 decoding goes group by group through a table for whole groups and takes the last
// group apart; these cases hit a fault at each place: in the fast groups, at the seam and in
// the padded tail, for both decoders.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/Base64.h"

using platform::base64Decode;
using platform::base64DecodeLenient;
using platform::base64Encode;

namespace {

std::string allBytes(std::size_t length, unsigned seed) {
    std::string s(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 3)) & 0xFF);
    return s;
}

TEST(Base64Blocks, EveryLengthRoundTripsThroughBothDecoders) {
    for (std::size_t length = 0; length <= 200; ++length) {
        SCOPED_TRACE(length);
        const std::string data = allBytes(length, static_cast<unsigned>(length));
        const std::string plain = base64Encode(data);
        EXPECT_EQ(base64Decode(plain), data);
        EXPECT_EQ(base64DecodeLenient(plain), data);
        // Line breaks at 64 and 76 characters: only the lenient decoder takes them.
        EXPECT_EQ(base64DecodeLenient(base64Encode(data, 64)), data);
        EXPECT_EQ(base64DecodeLenient(base64Encode(data, 76, "\n")), data);
        if (length > 48) {
            EXPECT_EQ(base64Decode(base64Encode(data, 64)), std::nullopt);
        }
    }
}

TEST(Base64Blocks, StrictDecodingRejectsAFaultWhereverItIs) {
    const std::string good = base64Encode(allBytes(30, 3));  // 40 characters, no padding
    ASSERT_EQ(good.size(), 40u);
    struct Fault {
        const char* what;
        char replacement;
    };
    const Fault faults[] = {
        {"space", ' '},      {"line break", '\n'},  {"padding", '='},    {"minus", '-'},
        {"underscore", '_'}, {"high byte", '\xC3'}, {"zero byte", '\0'},
    };
    for (const auto& f : faults) {
        for (std::size_t at = 0; at < good.size(); ++at) {
            // "=" is fine in the last two places of the text (given the rules on the tail).
            if (f.replacement == '=' && at >= good.size() - 2) continue;
            std::string text = good;
            text[at] = f.replacement;
            EXPECT_EQ(base64Decode(text), std::nullopt) << f.what << " at " << at;
        }
    }
}

TEST(Base64Blocks, TailsAndLengths) {
    struct Case {
        std::string text;
        std::optional<std::string> strict;
        std::optional<std::string> lenient;
    };
    const Case cases[] = {
        {"Zm9vYmFy", "foobar", "foobar"},
        {"Zm9vYmE=", "fooba", "fooba"},
        {"Zm9vYg==", "foob", "foob"},
        {"Zm9vYg=A", std::nullopt, std::string("foob\0", 5)},  // text after padding
        {"Zm9v=g==", std::nullopt, std::nullopt},
        {"Zm9vYmF", std::nullopt,
         "foob"
         "a"},                                  // short final group
        {"Zm9vY", std::nullopt, std::nullopt},  // one sextet cannot make a byte
        {"Zm9v\r\nYmFy", std::nullopt, "foobar"},
        {"Zm9vYmFyZm9vYmFyZm9v\nYmFy", std::nullopt, "foobarfoobarfoobar"},
        {"Zm9vYmFy====", std::nullopt, "foobar"},
        {"====", std::nullopt, ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64Decode(c.text), c.strict);
        EXPECT_EQ(base64DecodeLenient(c.text), c.lenient);
    }
}

}  // namespace
