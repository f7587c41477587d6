/*
 * Checks the network layer's gzip helpers, its content encoding numbers and its activity
 * indicator. Data is compressed and inflated back over several lengths, and odd inputs such as
 * empty, truncated or plain text are tried. The indicator depends on a task count shared by the
 * process, so its test drains that count first.
 */
#include <gtest/gtest.h>

#include <string>

#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVNetworkActivityIndicator.h"
#include "platform/ui/Application.h"

namespace {
std::string sample(std::size_t length) {
    // Builds a repeatable byte pattern; the i / 13 term shifts it slowly, so it does not simply
    // repeat after 256 bytes.
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>((i * 7 + i / 13) & 0xFF));
    return text;
}
}  // namespace

TEST(QVGzipTest, RoundTripsOverManyLengths) {
    // The lengths sit just below, at and above 1024, where an error at a buffer edge would show.
    for (std::size_t length : {1u, 16u, 1023u, 1024u, 1025u, 65536u}) {
        std::string input = sample(length);
        auto compressed = QVGzipCompress(input);
        ASSERT_TRUE(compressed) << length;
        EXPECT_TRUE(QVIsGzipCompress(*compressed));
        auto inflated = QVGzipUncompress(*compressed);
        ASSERT_TRUE(inflated) << length;
        EXPECT_EQ(*inflated, input) << length;
    }
}

TEST(QVGzipTest, EdgeInputs) {
    // Empty input is a success with empty output, not a failure.
    EXPECT_EQ(QVGzipCompress("").value(), "");
    EXPECT_EQ(QVGzipUncompress("").value(), "");
    EXPECT_FALSE(QVGzipUncompress("{\"control\":{}}"));  // not gzip
    EXPECT_FALSE(QVIsGzipCompress("\x1f"));
    EXPECT_FALSE(QVIsGzipCompress(""));
    // The two magic bytes alone are enough; the check does not look for a complete stream.
    EXPECT_TRUE(QVIsGzipCompress("\x1f\x8b"));

    // A truncated stream gives what was inflated so far.
    std::string input = sample(20000);
    auto compressed = QVGzipCompress(input).value();
    auto partial = QVGzipUncompress(compressed.substr(0, compressed.size() / 2));
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->empty());
    // What was inflated must be an exact prefix of the input, not just something non-empty.
    EXPECT_EQ(input.compare(0, partial->size(), *partial), 0);
}

TEST(QVGzipTest, ContentEncodingTypes) {
    EXPECT_EQ(QVGetContentEncodingType("compress"), 0);
    EXPECT_EQ(QVGetContentEncodingType("gzip"), 1);
    EXPECT_EQ(QVGetContentEncodingType("deflate"), 2);
    EXPECT_EQ(QVGetContentEncodingType("br"), 4);
}

TEST(QVGzipTest, ActivityIndicatorFollowsTheCountAndNeverGoesNegative) {
    auto& app = platform::ui::Application::sharedApplication();
    while (QVSharedNetTaskCount() > 0) QVNetworkActivityIndicatorStop();
    // A stop without a start leaves the count at 0; a negative count would swallow the next start.
    QVNetworkActivityIndicatorStop();
    EXPECT_EQ(QVSharedNetTaskCount(), 0);
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    QVNetworkActivityIndicatorStarted();
    QVNetworkActivityIndicatorStarted();
    // Two starts need two stops: after this one the count is 1 and the indicator stays on.
    QVNetworkActivityIndicatorStop();
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    QVNetworkActivityIndicatorStop();
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    EXPECT_EQ(QVSharedNetTaskCount(), 0);
}
