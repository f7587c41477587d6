/*
 * Checks that the general pasteboard is one shared object whose string is absent after clear(),
 * while an empty string that was set counts as present and replaces the earlier one.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Pasteboard.h"

using platform::Pasteboard;

namespace {

TEST(PasteboardTest, GeneralPasteboardKeepsTheLastString) {
    auto& board = Pasteboard::generalPasteboard();
    board.clear();
    EXPECT_EQ(board.string(), std::nullopt);
    board.setString("qv-official");
    board.setString("");
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), "");
    board.clear();
    EXPECT_EQ(board.string(), std::nullopt);
}

}  // namespace
