#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Keychain.h"
#include "tests/platform/foundation/SandboxTestHome.h"

using platform::FileUtil;
using platform::Keychain;

namespace {

using Bytes = std::vector<std::uint8_t>;

class KeychainTest : public ::testing::Test {
  protected:
    platform::testing::SandboxTestHome home;
};

TEST_F(KeychainTest, ItemsAreKeptPerServiceAndAccountInAnOwnerOnlyFile) {
    const Bytes pattern{0, 1, 2, 0xfe, 0xff};
    const Bytes other{9};
    ASSERT_TRUE(Keychain::setItem("qv", "localGesturePassword", pattern));
    ASSERT_TRUE(Keychain::setItem("qv", "other", other));
    ASSERT_TRUE(Keychain::setItem("another service", "localGesturePassword", Bytes{}));

    EXPECT_EQ(Keychain::item("qv", "localGesturePassword"), pattern);
    EXPECT_EQ(Keychain::item("qv", "other"), other);
    EXPECT_EQ(Keychain::item("another service", "localGesturePassword"), Bytes{});
    EXPECT_EQ(Keychain::item("qv", "missing"), std::nullopt);
    EXPECT_EQ(Keychain::item("missing", "other"), std::nullopt);

    struct stat st {};
    ASSERT_EQ(::stat(Keychain::storePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string folder = Keychain::storePath().substr(0, Keychain::storePath().rfind('/'));
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const Bytes replaced{7, 7};
    ASSERT_TRUE(Keychain::setItem("qv", "localGesturePassword", replaced));
    EXPECT_EQ(Keychain::item("qv", "localGesturePassword"), replaced);
    EXPECT_TRUE(Keychain::removeItem("qv", "localGesturePassword"));
    EXPECT_TRUE(Keychain::removeItem("qv", "localGesturePassword"));
    EXPECT_EQ(Keychain::item("qv", "localGesturePassword"), std::nullopt);
    EXPECT_EQ(Keychain::item("qv", "other"), other);

    EXPECT_TRUE(Keychain::removeAllItems());
    EXPECT_EQ(Keychain::item("qv", "other"), std::nullopt);
}

TEST_F(KeychainTest, DamagedStoreReadsAsEmpty) {
    ASSERT_TRUE(Keychain::setItem("qv", "a", Bytes{1}));
    ASSERT_TRUE(FileUtil::writeAtomically(Keychain::storePath(), std::string_view("bplist00\x01")));
    EXPECT_EQ(Keychain::item("qv", "a"), std::nullopt);
    ASSERT_TRUE(Keychain::setItem("qv", "a", Bytes{2}));
    EXPECT_EQ(Keychain::item("qv", "a"), Bytes{2});
}

TEST_F(KeychainTest, AProtectedItemKeepsItsAccessControlAndIsNotReadAsAPlainItem) {
    const Bytes secret{'a', 'b', 'c'};
    ASSERT_TRUE(Keychain::setItem("qv", "plain", Bytes{1}));
    ASSERT_TRUE(Keychain::setProtectedItem("qv", "guarded", secret, 0x2));
    EXPECT_FALSE(Keychain::item("qv", "guarded"));
    auto guarded = Keychain::protectedItemForAuthentication("qv", "guarded");
    ASSERT_TRUE(guarded);
    EXPECT_EQ(guarded->bytes, secret);
    EXPECT_EQ(guarded->accessFlags, 0x2u);
    // A plain item is no protected one, and replacing or removing works on both kinds.
    EXPECT_FALSE(Keychain::protectedItemForAuthentication("qv", "plain"));
    ASSERT_TRUE(Keychain::setItem("qv", "guarded", Bytes{7}));
    EXPECT_EQ(Keychain::item("qv", "guarded"), Bytes{7});
    EXPECT_FALSE(Keychain::protectedItemForAuthentication("qv", "guarded"));
    ASSERT_TRUE(Keychain::setProtectedItem("qv", "plain", secret, 0x10));
    EXPECT_TRUE(Keychain::removeItem("qv", "plain"));
    EXPECT_FALSE(Keychain::protectedItemForAuthentication("qv", "plain"));
}

}  // namespace
