// Where qv-server's keys come from: the environment or a key file only the server's user can
// read, outside the state folder; a test edition makes the file at its first start, a release
// server refuses to start without one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/foundation/FileUtil.h"
#include "server/ServerSecrets.h"
#include "tests/server/ServerTestFixture.h"

namespace qvserver::fixture {
namespace {

class InstallationKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir();
        ASSERT_FALSE(dir_.empty());
        for (const char* name : kEnv) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
        platform::FileUtil::removeItem(dir_);
    }
    std::string path(const std::string& name) const { return platform::FileUtil::join(dir_, name); }
    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    static constexpr const char* kEnv[] = {"QV_SERVER_SEAL_KEY", "QV_SERVER_LOOKUP_KEY",
                                           "QV_FACE_VERDICT_KEY", "QV_SERVER_RETIRED_SEAL_KEYS"};
    std::string dir_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(InstallationKeysTest, ATestEditionMakesItsKeyFileOnceAndAReleaseServerNeedsOne) {
    const std::string keys = path("config/qv-server/keys.json"), state = path("state");
    auto release = loadServerSecrets(keys, false, state);
    EXPECT_FALSE(release.secrets);
    EXPECT_NE(release.error.find("no installation keys"), std::string::npos) << release.error;
    EXPECT_FALSE(platform::FileUtil::exists(keys));

    auto first = loadServerSecrets(keys, true, state);
    ASSERT_TRUE(first.secrets) << first.error;
    EXPECT_TRUE(first.created);
    EXPECT_EQ(modeOf(keys), 0600u);
    EXPECT_EQ(first.secrets->sealKey.size(), 32u);
    EXPECT_EQ(first.secrets->lookupKey.size(), 32u);
    EXPECT_NE(first.secrets->sealKey, first.secrets->lookupKey);

    // The next start, of either edition, reads the same keys.
    auto again = loadServerSecrets(keys, false, state);
    ASSERT_TRUE(again.secrets) << again.error;
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.secrets->sealKey, first.secrets->sealKey);
    EXPECT_EQ(again.secrets->lookupKey, first.secrets->lookupKey);
    EXPECT_EQ(again.secrets->faceVerdictKey, first.secrets->faceVerdictKey);
}

TEST_F(InstallationKeysTest, AKeyFileOthersCanReadOrOneInTheStateFolderIsRefused) {
    const std::string keys = path("keys.json");
    ASSERT_TRUE(loadServerSecrets(keys, true, path("state")).secrets);
    ASSERT_EQ(::chmod(keys.c_str(), 0644), 0);
    auto open = loadServerSecrets(keys, true, path("state"));
    EXPECT_FALSE(open.secrets);
    EXPECT_NE(open.error.find("chmod 600"), std::string::npos) << open.error;

    // Whoever copies the state folder must not get its keys with it.
    auto beside = loadServerSecrets(path("state/keys.json"), true, path("state"));
    EXPECT_FALSE(beside.secrets);
    EXPECT_FALSE(platform::FileUtil::exists(path("state/keys.json")));
}

TEST_F(InstallationKeysTest, TheEnvironmentsKeysWinAndMustBeWhole) {
    const std::string hex64(64, 'a'), other(64, 'b'), third(64, 'c');
    ::setenv("QV_SERVER_SEAL_KEY", hex64.c_str(), 1);
    ::setenv("QV_SERVER_LOOKUP_KEY", other.c_str(), 1);
    auto partial = loadServerSecrets(path("keys.json"), true, path("state"));
    EXPECT_FALSE(partial.secrets) << "two of three keys";
    EXPECT_FALSE(platform::FileUtil::exists(path("keys.json")));

    ::setenv("QV_FACE_VERDICT_KEY", third.c_str(), 1);
    ::setenv("QV_SERVER_RETIRED_SEAL_KEYS", (other + "," + third).c_str(), 1);
    auto whole = loadServerSecrets(path("keys.json"), false, path("state"));
    ASSERT_TRUE(whole.secrets) << whole.error;
    EXPECT_EQ(whole.secrets->sealKey, std::string(32, '\xaa'));
    EXPECT_EQ(whole.secrets->retiredSealKeys.size(), 2u);
    EXPECT_FALSE(platform::FileUtil::exists(path("keys.json")));
}

}  // namespace
}  // namespace qvserver::fixture
