// Inflation watched piece by piece: the pieces are the output in order, none larger than
// 16 KB, and a watcher can stop it as soon as what came out passes its own bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "platform/foundation/Gzip.h"

namespace {

constexpr std::size_t kWatchedPiece = 16 * 1024;

// Builds n bytes, either a repeating nine-character text that packs very small or noise that
// hardly packs at all. The generator has a fixed seed, so the noise is the same on every run.
std::string watchedInput(std::size_t n, bool compressible) {
    std::mt19937 random(7);
    std::string out(n, ' ');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = compressible ? "records, "[i % 9] : static_cast<char>(random() & 0xff);
    return out;
}

TEST(GzipWatch, PiecesAreTheOutputInOrder) {
    for (const bool compressible : {true, false}) {
        // The sizes include a piece boundary and its neighbours (16383, 16384, 16385). With 0
        // bytes of output, the watcher must not be handed an empty piece.
        for (const std::size_t n :
             {std::size_t{0}, std::size_t{1}, kWatchedPiece - 1, kWatchedPiece, kWatchedPiece + 1,
              std::size_t{65536}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::to_string(n) + (compressible ? " text" : " noise"));
            const std::string input = watchedInput(n, compressible);
            const auto packed = platform::gzipCompress(input);
            ASSERT_TRUE(packed);
            std::string seen, out;
            std::size_t largest = 0;
            const auto status =
                platform::inflateInto(*packed, platform::CompressionFormat::Gzip, out,
                                      platform::kDefaultInflateLimit, [&](std::string_view piece) {
                                          EXPECT_FALSE(piece.empty());
                                          largest = std::max(largest, piece.size());
                                          seen += piece;
                                          return true;
                                      });
            EXPECT_EQ(status, platform::InflateStatus::Ok);
            EXPECT_EQ(out, input);
            EXPECT_EQ(seen, input);
            EXPECT_LE(largest, kWatchedPiece);
        }
    }
}

TEST(GzipWatch, AWatcherStopsItAtItsOwnBound) {
    // At 4 MiB the input is larger than the bound each case is meant to hit first, so each run has
    // to be cut short.
    const std::string input = watchedInput(4u << 20, true);
    const auto packed = platform::gzipCompress(input);
    ASSERT_TRUE(packed);
    // Whichever bound is met first ends the run. With a watcherBound of 100000, six full pieces
    // come to 98304 and pass; a seventh makes 114688 and is refused.
    struct Case {
        std::size_t watcherBound;  // the watcher refuses once it has seen more
        std::size_t maxOutput;
    };
    for (const Case c : {Case{100000, platform::kDefaultInflateLimit}, Case{1, 1u << 30},
                         Case{platform::kDefaultInflateLimit, 300000}}) {
        SCOPED_TRACE(std::to_string(c.watcherBound) + " / " + std::to_string(c.maxOutput));
        // Filled beforehand, so that an empty string afterwards shows the output was cleared on
        // failure.
        std::string out = "left over";
        std::size_t seen = 0, calls = 0, callsAfterRefusing = 0;
        bool refused = false;
        const auto status = platform::inflateInto(*packed, platform::CompressionFormat::Auto, out,
                                                  c.maxOutput, [&](std::string_view piece) {
                                                      // Tested before refused is updated, so the refusing
                                                      // call itself is not counted, only a call that
                                                      // follows it.
                                                      if (refused) ++callsAfterRefusing;
                                                      ++calls;
                                                      seen += piece.size();
                                                      refused = seen > c.watcherBound;
                                                      return !refused;
                                                  });
        // A watcher's refusal and the maxOutput limit give the same status.
        EXPECT_EQ(status, platform::InflateStatus::TooLarge);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(callsAfterRefusing, 0u);
        // It went no further than a piece past the first bound it met.
        EXPECT_LE(seen, std::min(c.watcherBound, c.maxOutput) + kWatchedPiece);
        // Without this, a watcher that was never called would pass, since seen would stay 0 and
        // meet the limit above.
        EXPECT_GT(calls, 0u);
    }
}

}  // namespace
