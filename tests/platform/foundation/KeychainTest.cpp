/*
 * Checks the file-backed keychain: items are kept by service and account, plain and protected
 * items are told apart, and a damaged file counts as empty. A saved item is visible to reads at
 * once, while the file is written later on a background queue. Tests that look at the file itself
 * therefore have to flush or drain that queue first. The last test also switches the process-wide
 * queues to test mode and has to switch them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Plist.h"
#include "tests/platform/foundation/SandboxTestHome.h"

using platform::FileUtil;
using platform::Keychain;

namespace {

using Bytes = std::vector<std::uint8_t>;

class KeychainTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so each one gets a home of its own.
    platform::testing::SandboxTestHome home;
};

TEST_F(KeychainTest, ItemsAreKeptPerServiceAndAccountInAnOwnerOnlyFile) {
    // Zero and bytes above 0x7f show that items are kept as raw bytes and not as text.
    const Bytes pattern{0, 1, 2, 0xfe, 0xff};
    const Bytes other{9};
    ASSERT_TRUE(Keychain::setItem("qv", "localGesturePassword", pattern));
    ASSERT_TRUE(Keychain::setItem("qv", "other", other));
    ASSERT_TRUE(Keychain::setItem("another service", "localGesturePassword", Bytes{}));

    EXPECT_EQ(Keychain::item("qv", "localGesturePassword"), pattern);
    EXPECT_EQ(Keychain::item("qv", "other"), other);
    // An item stored with no bytes exists and reads back empty, unlike a missing one, which gives
    // nullopt.
    EXPECT_EQ(Keychain::item("another service", "localGesturePassword"), Bytes{});
    EXPECT_EQ(Keychain::item("qv", "missing"), std::nullopt);
    EXPECT_EQ(Keychain::item("missing", "other"), std::nullopt);

    FileUtil::flushPendingWrites();  // the store reaches the disk off the caller's thread
    struct stat st {};
    ASSERT_EQ(::stat(Keychain::storePath().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string folder = Keychain::storePath().substr(0, Keychain::storePath().rfind('/'));
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const Bytes replaced{7, 7};
    ASSERT_TRUE(Keychain::setItem("qv", "localGesturePassword", replaced));
    EXPECT_EQ(Keychain::item("qv", "localGesturePassword"), replaced);
    EXPECT_TRUE(Keychain::removeItem("qv", "localGesturePassword"));
    // Removing an item that is already gone still counts as success.
    EXPECT_TRUE(Keychain::removeItem("qv", "localGesturePassword"));
    EXPECT_EQ(Keychain::item("qv", "localGesturePassword"), std::nullopt);
    EXPECT_EQ(Keychain::item("qv", "other"), other);

    EXPECT_TRUE(Keychain::removeAllItems());
    EXPECT_EQ(Keychain::item("qv", "other"), std::nullopt);
}

TEST_F(KeychainTest, DamagedStoreReadsAsEmpty) {
    // A truncated file, and a binary plist whose UTF-16 key holds U+0000 ({"中\0": "xyz"}).
    const std::string damaged[] = {
        std::string("bplist00\x01"),
        std::string("bplist00\xd1\x01\x02\x62\x4e\x2d\x00\x00\x53xyz\x08\x0b\x10", 23) +
            std::string(6, '\0') + std::string("\x01\x01", 2) + std::string(7, '\0') +
            std::string("\x03", 1) + std::string(15, '\0') + std::string("\x14", 1),
    };
    // The text holds zero bytes, so its pieces are built with explicit lengths; without them a
    // piece would end at its first zero. The total guards against a wrong length.
    ASSERT_EQ(damaged[1].size(), 55u);
    for (const auto& bytes : damaged) {
        // The item is stored before the file is overwritten, so getting nothing back shows that
        // the read follows the damaged file and not a remembered value.
        ASSERT_TRUE(Keychain::setItem("qv", "a", Bytes{1}));
        ASSERT_TRUE(FileUtil::writeAtomically(Keychain::storePath(), bytes));
        EXPECT_EQ(Keychain::item("qv", "a"), std::nullopt);
        // A damaged file must not block saving: the next write starts a usable store again.
        ASSERT_TRUE(Keychain::setItem("qv", "a", Bytes{2}));
        EXPECT_EQ(Keychain::item("qv", "a"), Bytes{2});
    }
}

TEST_F(KeychainTest, AProtectedItemKeepsItsAccessControlAndIsNotReadAsAPlainItem) {
    const Bytes secret{'a', 'b', 'c'};
    ASSERT_TRUE(Keychain::setItem("qv", "plain", Bytes{1}));
    ASSERT_TRUE(Keychain::setProtectedItem("qv", "guarded", secret, 0x2));
    // The plain read acts as if the item were absent; just the call for authentication returns its
    // bytes, together with the flags it was stored with.
    EXPECT_FALSE(Keychain::item("qv", "guarded"));
    auto guarded = Keychain::protectedItemForAuthentication("qv", "guarded");
    ASSERT_TRUE(guarded);
    EXPECT_EQ(guarded->bytes, secret);
    EXPECT_EQ(guarded->accessFlags, 0x2u);
    // A plain item is no protected one, and replacing or removing works on both kinds.
    EXPECT_FALSE(Keychain::protectedItemForAuthentication("qv", "plain"));
    // Both kinds share one place per service and account, so a plain write also takes the
    // protection away, and a protected write replaces a plain item.
    ASSERT_TRUE(Keychain::setItem("qv", "guarded", Bytes{7}));
    EXPECT_EQ(Keychain::item("qv", "guarded"), Bytes{7});
    EXPECT_FALSE(Keychain::protectedItemForAuthentication("qv", "guarded"));
    ASSERT_TRUE(Keychain::setProtectedItem("qv", "plain", secret, 0x10));
    EXPECT_TRUE(Keychain::removeItem("qv", "plain"));
    EXPECT_FALSE(Keychain::protectedItemForAuthentication("qv", "plain"));
}

// The main loop saves the session's items: the caller never waits for the disk, reads see the
// new item at once, and the file holds it once the writer has run.
TEST_F(KeychainTest, ASavedItemIsReadAtOnceAndReachesTheDiskOffTheCallersThread) {
    // What the tests before left waiting or running on the writer's queue ends first.
    FileUtil::flushPendingWrites();
    ASSERT_TRUE(platform::BackgroundQueues::waitUntilIdle(30));
    // In test mode the queued write waits for drain(), which lets the test look at the state
    // between saving and writing.
    platform::BackgroundQueues::setTestMode(true);
    const Bytes token{4, 2};
    ASSERT_TRUE(Keychain::setItem("qv", "token", token));
    EXPECT_EQ(FileUtil::pendingWriteCount(), 1u);
    // One write is still pending here, so this value cannot have come from the file.
    EXPECT_EQ(Keychain::item("qv", "token"), token);

    platform::BackgroundQueues::drain();
    EXPECT_EQ(FileUtil::pendingWriteCount(), 0u);
    // Reads the file directly, because Keychain::item would also succeed with a value that never
    // reached the disk.
    auto stored = platform::Plist::readFile(Keychain::storePath());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains("qv"));
    // The queues are shared by the whole process, so later tests would otherwise find their
    // background work held back.
    platform::BackgroundQueues::reset();
    platform::BackgroundQueues::setTestMode(false);
}

}  // namespace
