/*
 * Checks Plist in both directions: JSON values written as XML and read back, and binary plists
 * read from fixed bytes or from bytes built here. Parsing yields an optional, so damaged, too deep
 * or too large input must come back empty rather than crash or give a null. Writing is just as
 * strict, and a refused value must leave an existing file as it was. The helpers make hostile
 * input on purpose: hex text for small exact documents, and a chain of arrays for depth, fan-out
 * and cycles.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Sandbox.h"
#include "tests/platform/foundation/SandboxTestHome.h"

using nlohmann::json;
using platform::FileUtil;
using platform::Plist;

namespace {

// {blob: <00 01 ff>, count: -42, list: [1, "two"], name: "qv", on: true, ratio: 0.25,
//  when: 2001-01-01T00:00:10Z} as a binary plist.
const std::uint8_t kBinaryPlist[] = {
    0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd7, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
    0x08, 0x09, 0x0a, 0x0d, 0x0e, 0x0f, 0x10, 0x54, 0x62, 0x6c, 0x6f, 0x62, 0x55, 0x63, 0x6f, 0x75,
    0x6e, 0x74, 0x54, 0x6c, 0x69, 0x73, 0x74, 0x54, 0x6e, 0x61, 0x6d, 0x65, 0x52, 0x6f, 0x6e, 0x55,
    0x72, 0x61, 0x74, 0x69, 0x6f, 0x54, 0x77, 0x68, 0x65, 0x6e, 0x43, 0x00, 0x01, 0xff, 0x13, 0xff,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xd6, 0xa2, 0x0b, 0x0c, 0x10, 0x01, 0x53, 0x74, 0x77, 0x6f,
    0x52, 0x71, 0x76, 0x09, 0x23, 0x3f, 0xd0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x33, 0x40, 0x24,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x17, 0x1c, 0x22, 0x27, 0x2c, 0x2f, 0x35, 0x3a, 0x3e,
    0x47, 0x4a, 0x4c, 0x50, 0x53, 0x54, 0x5d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x66};

// The length is passed explicitly because the data holds NUL bytes, at which a view made from the
// pointer alone would end. The view stays valid because the array has static storage.
std::string_view binaryPlist() {
    return {reinterpret_cast<const char*>(kBinaryPlist), sizeof kBinaryPlist};
}

// json::binary makes a value of its own kind. A plain braced list would become an array of numbers
// and compare unequal to plist data.
json bytes(std::initializer_list<std::uint8_t> b) {
    return json::binary(json::binary_t::container_type(b));
}

TEST(PlistTest, EveryValueKindSurvivesAnXmlRoundTrip) {
    // The lowest 64-bit integer is written as a subtraction because its magnitude does not fit a
    // signed literal. One third has no finite binary or decimal form, so it comes back equal only
    // if enough digits are written.
    const json cases[] = {
        json::object(),
        json::array(),
        json("中文 <&> \"quoted\""),
        json(std::int64_t{-9223372036854775807 - 1}),
        json(std::int64_t{9223372036854775807}),
        json(0.1),
        json(1.0 / 3.0),
        json(true),
        bytes({}),
        bytes({0, 1, 2, 0xff}),
        json{{"KQVShowHomeAmountKey", true},
             {"list", json::array({"a", 1, 2.5, false, bytes({7})})},
             {"nested", {{"deeper", {{"n", -3}}}}}},
    };
    for (const auto& value : cases) {
        auto xml = Plist::toXML(value);
        ASSERT_TRUE(xml) << value.dump();
        EXPECT_NE(xml->find("<plist"), std::string::npos);
        auto back = Plist::parse(*xml);
        ASSERT_TRUE(back) << *xml;
        EXPECT_EQ(*back, value) << *xml;
        // nlohmann compares numbers across types, so 1 equals 1.0. Without the type check, an
        // integer that came back as a real would pass.
        EXPECT_EQ(back->type(), value.type()) << *xml;
    }
}

TEST(PlistTest, ReadsBinaryPlistsWithDatesAsSecondsSince1970) {
    auto value = Plist::parse(binaryPlist());
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["name"], "qv");
    EXPECT_EQ((*value)["count"], -42);
    EXPECT_EQ((*value)["ratio"], 0.25);
    EXPECT_EQ((*value)["on"], true);
    EXPECT_EQ((*value)["blob"], bytes({0, 1, 0xff}));
    EXPECT_EQ((*value)["list"], json::array({1, "two"}));
    // Plist dates count from the start of 2001, which is 978307200 seconds after the start of
    // 1970. The sample lies ten seconds later.
    EXPECT_DOUBLE_EQ((*value)["when"].get<double>(), 978307210.0);
}

TEST(PlistTest, DamagedInputReadsAsNothing) {
    const std::string xml = *Plist::toXML(json{{"a", json::array({1, 2, 3})}, {"b", "text"}});
    std::string deep;
    // These arrays are never closed inside the document, so the input is both deeply nested and
    // malformed.
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    const std::string cases[] = {
        "",
        "not a plist at all",
        xml.substr(0, xml.size() / 2),
        xml.substr(0, xml.size() - 10),
        std::string(binaryPlist().substr(0, 8)),
        std::string(binaryPlist().substr(0, 60)),
        std::string(binaryPlist().substr(0, binaryPlist().size() - 1)),
        std::string("bplist00") + std::string(200, '\xff'),
        "<?xml version=\"1.0\"?><plist><dict><key>a</key></dict></plist>",
        "<plist>" + deep + "</plist>",
        std::string(1, '\0'),
    };
    for (const auto& input : cases) {
        auto value = Plist::parse(input);
        // Either nothing or a value; never a crash. Truncations of the samples give nothing.
        if (value) {
            EXPECT_FALSE(value->is_null());
        }
    }
    // The loop accepts any non-null value, so the inputs that must yield nothing are asserted
    // again here.
    EXPECT_FALSE(Plist::parse(xml.substr(0, xml.size() / 2)));
    EXPECT_FALSE(Plist::parse(std::string(binaryPlist().substr(0, 60))));
    EXPECT_FALSE(Plist::parse("not a plist at all"));
    EXPECT_FALSE(Plist::parse(""));
}

TEST(PlistTest, EverySingleByteCorruptionIsSurvived) {
    // Each byte of both forms set to values that upset parsers: NUL inside strings and
    // keys, huge lengths and offsets, markers of other object kinds.
    const std::string samples[] = {
        std::string(binaryPlist()),
        *Plist::toXML(json{{"key", json::array({"text", 1, 2.5, true, bytes({1, 2})})}}),
    };
    for (const auto& sample : samples) {
        for (std::size_t i = 0; i < sample.size(); ++i) {
            // A plain char may be signed, so the bytes are given as char literals, which avoids a
            // narrowing conversion.
            for (char replacement : {'\0', '\x7f', '\xff', '<', 'D'}) {
                // A fresh copy each time keeps the damage to one byte, so a failure points to a
                // single position.
                std::string damaged = sample;
                damaged[i] = replacement;
                auto value = Plist::parse(damaged);
                if (value) {
                    // Some changes still leave a valid document, for example one letter swapped
                    // inside a string, so a value is allowed. A null is not, since plists have no
                    // null.
                    EXPECT_FALSE(value->is_null());
                }
            }
        }
    }
}

// Bytes from a hex text.
std::string plistBytesFromHex(std::string_view hex) {
    std::string out;
    // Takes two digits at a time, so "0a" becomes the byte 10. An odd last digit is ignored, and
    // std::stoi throws if a pair does not begin with a hex digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// A binary plist of `levels` arrays, each naming the next one `fanOut` times, around an
// integer. With a fan-out of 2 a few hundred bytes stand for 2^levels nodes.
std::string bplistChain(int levels, int fanOut, bool cycle = false) {
    // Appends the low `size` bytes of v with the highest first, as the format requires: 0x0102 in
    // four bytes becomes 00 00 01 02.
    auto be = [](std::string& out, std::uint64_t v, int size) {
        for (int i = size - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (int i = 0; i < levels; ++i) {
        offsets.push_back(out.size());
        // The low half of the marker holds the element count. This works for fan-outs below 15
        // only, because 15 means that the count follows separately.
        out += static_cast<char>(0xA0 | fanOut);
        // Object i refers to object i + 1, and the last array to the integer at index `levels`.
        // With `cycle` the last one points back to object 0, so three levels run 0, 1, 2, 0 and
        // never reach the integer.
        const int next = cycle && i + 1 == levels ? 0 : i + 1;
        // References take four bytes because 50,000 levels would not fit in one. The trailer must
        // state the same size.
        for (int k = 0; k < fanOut; ++k) be(out, next, 4);
    }
    offsets.push_back(out.size());
    out += "\x10\x01";
    const std::uint64_t tableAt = out.size();
    for (auto at : offsets) be(out, at, 4);
    // The trailer has a fixed length of 32 bytes: these six, two one-byte sizes and three
    // eight-byte numbers. Readers find it from the end of the data, so nothing may be appended
    // after it.
    out += std::string(6, '\0');
    out += static_cast<char>(4);  // offset size
    out += static_cast<char>(4);  // reference size
    be(out, offsets.size(), 8);
    be(out, 0, 8);  // top object
    be(out, tableAt, 8);
    return out;
}

// Documents that would cost libplist its stack or the memory are refused before it builds
// them; the same shapes within the limits still read.
TEST(PlistTest, DeepOrExplosiveDocumentsAreRefused) {
    auto xmlArrays = [](int depth) {
        std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < depth; ++i) text += "<array>";
        text += "<true/>";
        for (int i = 0; i < depth; ++i) text += "</array>";
        return text + "</plist>";
    };
    std::string manyValues = "<plist><array>";
    // The values sit side by side in a single array, so nesting stays shallow and only their
    // number can cause the refusal.
    for (int i = 0; i < 500'001; ++i) manyValues += "<true/>";
    manyValues += "</array></plist>";
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
    };
    // Size on disk says little about cost. Forty arrays with two references each take 360 bytes
    // and the whole document 566, yet expanding it would give about 10^12 integers. Ten such
    // arrays give 1,024, which still reads.
    const Case cases[] = {
        {"XML 256 deep", xmlArrays(256), true},
        {"XML 50,000 deep", xmlArrays(50000), false},
        {"XML with more values than allowed", manyValues, false},
        {"markup hides no nesting", "<plist><!-- <array> --><array><dict/><true/></array></plist>",
         true},
        {"binary 200 deep", bplistChain(200, 1), true},
        {"binary 50,000 deep", bplistChain(50000, 1), false},
        {"binary, 2^10 nodes from 10 arrays", bplistChain(10, 2), true},
        {"binary, 2^40 nodes from 40 arrays", bplistChain(40, 2), false},
        {"binary reference cycle", bplistChain(3, 1, /*cycle=*/true), false},
    };
    for (const auto& c : cases) {
        auto value = Plist::parse(c.bytes);
        EXPECT_EQ(value.has_value(), c.read) << c.what;
        if (value) {
            // A document accepted by the reader must also be accepted by the writer, so the depth
            // that can be read can be written too.
            EXPECT_TRUE(Plist::toXML(*value)) << c.what;
        }
    }
}

TEST(PlistTest, KeysHoldingANulMakeABinaryPlistDamagedInsteadOfAbortingTheProcess) {
    struct Case {
        const char* what;
        const char* hex;
        bool damaged;
    };
    // The last case uses the first key without its NUL and must read. It shows that the others are
    // refused for the NUL, not for UTF-16 keys as such.
    const Case cases[] = {
        // {"中\0": "xyz"}: the 55-byte preferences file of the field report.
        {"UTF-16 key ending in U+0000",
         "62706c6973743030d10102624e2d00005378797a080b1000000000000001010000000000000003000000"
         "00000000000000000000000014",
         true},
        {"UTF-16 key beginning with U+0000, array value",
         "62706c6973743030d101026200004e2da1035161080b1012000000000000010100000000000000040000"
         "0000000000000000000000000014",
         true},
        // {"list": [{"a\0b": 1}]}: the key deeper down.
        {"ASCII key with a NUL in a nested dictionary",
         "62706c6973743030d10102546c697374a103d10405536100621001080b10121519000000000000010100"
         "000000000000060000000000000000000000000000001b",
         true},
        {"the same UTF-16 key without the NUL",
         "62706c6973743030d10102614e2d5378797a080b0e00000000000001010000000000000003000000000000"
         "00000000000000000012",
         false},
    };
    for (const auto& c : cases) {
        auto value = Plist::parse(plistBytesFromHex(c.hex));
        EXPECT_EQ(value.has_value(), !c.damaged) << c.what;
    }
}

TEST(PlistTest, WhatIsReadIsWrittenBackWholeOrNotAtAll) {
    // A UID as the top object: an integer before and after an XML round trip.
    auto uid =
        Plist::parse(plistBytesFromHex("62706c6973743030800708000000000000010100000000000000010000"
                                       "000000000000000000000000000a"));
    ASSERT_TRUE(uid);
    EXPECT_EQ(*uid, 7);
    auto xml = Plist::toXML(*uid);
    ASSERT_TRUE(xml);
    auto again = Plist::parse(*xml);
    ASSERT_TRUE(again);
    // nlohmann stores signed and unsigned integers as different types that still compare equal, so
    // the type is compared as well as the value.
    EXPECT_EQ(again->type(), uid->type());
    EXPECT_EQ(*again, *uid);

    // A NUL inside a string or key has no plist form: refused, never cut short.
    const json withNul[] = {
        json(std::string("a\0b", 3)),
        json::array({std::string("\0", 1)}),
        json{{std::string("k\0ey", 4), 1}},
        json{{"outer", {{std::string("\0", 1), "v"}}}},
    };
    // The strings above are built with explicit lengths, since a literal alone would end at the
    // NUL and "a\0b" would shrink to "a". They place it in a plain value, an array element, a key
    // and a nested key.
    for (const auto& value : withNul) EXPECT_FALSE(Plist::toXML(value)) << value.dump();
    EXPECT_TRUE(Plist::toXML(json{{"a", "b"}}));
}

TEST(PlistTest, ValuesWithoutAPlistFormAreRefusedAndTheFileIsKept) {
    platform::testing::SandboxTestHome home;
    const std::string path = FileUtil::join(platform::Sandbox::documentsPath(), "list.plist");
    // Gives the file known content first, so that the read below can tell a refused write from one
    // that emptied or replaced it.
    ASSERT_TRUE(Plist::writeFile(path, json::array({"kept"})));

    EXPECT_FALSE(Plist::toXML(nullptr));
    EXPECT_FALSE(Plist::toXML(json::array({1, nullptr})));
    // This is 2^64 - 1, beyond the signed 64-bit range, so it is refused rather than written as a
    // negative number.
    EXPECT_FALSE(Plist::toXML(json(std::uint64_t{18446744073709551615u})));
    EXPECT_FALSE(Plist::writeFile(path, json{{"a", nullptr}}));

    EXPECT_EQ(Plist::readFile(path), json::array({"kept"}));
    EXPECT_EQ(Plist::readFile(path + ".missing"), std::nullopt);
}

}  // namespace
