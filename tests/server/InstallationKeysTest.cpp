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

// Each test gets its own temporary folder and starts with the four key variables unset, so keys
// exported in the developer's shell can't change a result.
class InstallationKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir();
        ASSERT_FALSE(dir_.empty());
        for (const char* name : kEnv) {
            const char* value = std::getenv(name);
            // A variable that was not set is saved as nullopt, which keeps it apart from one set
            // to an empty string; TearDown unsets the first and restores the second.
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
    // 64 hex digits of 32 bytes counting up from first.
    static std::string keyHex(unsigned first) {
        std::string bytes;
        // keyHex(0xa0) gives the bytes a0, a1 up to bf. Neighbouring bytes always differ, so such
        // a key is not one byte repeated; the mask wraps a start above 0xe0 round to 00.
        for (unsigned i = 0; i < 32; ++i) bytes += static_cast<char>((first + i) & 0xff);
        return platform::toHex(bytes);
    }
    // Leaves QV_SERVER_RETIRED_SEAL_KEYS as it is; callers that need a clean environment again
    // unset everything in kEnv.
    void setEnvKeys(const std::string& seal, const std::string& lookup,
                    const std::string& verdict) {
        ::setenv("QV_SERVER_SEAL_KEY", seal.c_str(), 1);
        ::setenv("QV_SERVER_LOOKUP_KEY", lookup.c_str(), 1);
        ::setenv("QV_FACE_VERDICT_KEY", verdict.c_str(), 1);
    }
    // Permission bits only, without the file type. A file that can't be read by stat gives 0, so a
    // missing file fails a comparison with 0600.
    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    static constexpr const char* kEnv[] = {"QV_SERVER_SEAL_KEY", "QV_SERVER_LOOKUP_KEY",
                                           "QV_FACE_VERDICT_KEY", "QV_SERVER_RETIRED_SEAL_KEYS"};
    std::string dir_;
    // The names point at the literals in kEnv, which outlive every test, so keeping bare pointers
    // is fine.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(InstallationKeysTest, ATestEditionMakesItsKeyFileOnceAndAReleaseServerNeedsOne) {
    const std::string keys = path("config/qv-server/keys.json"), state = path("state");
    // The release load comes first, while no file exists: its refusal is then about the missing
    // keys, and the check after it shows that a refusal leaves no file behind.
    auto release = loadServerSecrets(keys, false, state);
    EXPECT_FALSE(release.secrets);
    EXPECT_NE(release.error.find("no installation keys"), std::string::npos) << release.error;
    EXPECT_FALSE(platform::FileUtil::exists(keys));

    auto first = loadServerSecrets(keys, true, state);
    ASSERT_TRUE(first.secrets) << first.error;
    EXPECT_TRUE(first.created);
    // Compared exactly, so any extra permission bit for group or others fails.
    EXPECT_EQ(modeOf(keys), 0600u);
    EXPECT_EQ(first.secrets->sealKey.size(), 32u);
    EXPECT_EQ(first.secrets->lookupKey.size(), 32u);
    EXPECT_NE(first.secrets->sealKey, first.secrets->lookupKey);

    // The next start, of either edition, reads the same keys.
    auto again = loadServerSecrets(keys, false, state);
    // Loaded as a release server, which can't make keys, so equal keys here must have come from
    // the file.
    ASSERT_TRUE(again.secrets) << again.error;
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.secrets->sealKey, first.secrets->sealKey);
    EXPECT_EQ(again.secrets->lookupKey, first.secrets->lookupKey);
    EXPECT_EQ(again.secrets->faceVerdictKey, first.secrets->faceVerdictKey);
}

TEST_F(InstallationKeysTest, AKeyFileOthersCanReadOrOneInTheStateFolderIsRefused) {
    const std::string keys = path("keys.json");
    ASSERT_TRUE(loadServerSecrets(keys, true, path("state")).secrets);
    // The first load made a file that is accepted; only its mode changes here, so the mode is the
    // one possible reason for the refusal.
    ASSERT_EQ(::chmod(keys.c_str(), 0644), 0);
    auto open = loadServerSecrets(keys, true, path("state"));
    EXPECT_FALSE(open.secrets);
    EXPECT_NE(open.error.find("chmod 600"), std::string::npos) << open.error;

    // Whoever copies the state folder must not get its keys with it.
    auto beside = loadServerSecrets(path("state/keys.json"), true, path("state"));
    // A test edition could make a missing file, yet here it must neither return keys nor create
    // one.
    EXPECT_FALSE(beside.secrets);
    EXPECT_FALSE(platform::FileUtil::exists(path("state/keys.json")));
}

TEST_F(InstallationKeysTest, TheEnvironmentsKeysWinAndMustBeWhole) {
    const std::string hex64 = keyHex(0xa0), other = keyHex(0xb0), third = keyHex(0xc0);
    ::setenv("QV_SERVER_SEAL_KEY", hex64.c_str(), 1);
    ::setenv("QV_SERVER_LOOKUP_KEY", other.c_str(), 1);
    // A test edition with no key file would normally make one. With some variables set and one
    // missing it must fail instead of falling back to a new file.
    auto partial = loadServerSecrets(path("keys.json"), true, path("state"));
    EXPECT_FALSE(partial.secrets) << "two of three keys";
    EXPECT_FALSE(platform::FileUtil::exists(path("keys.json")));

    ::setenv("QV_FACE_VERDICT_KEY", third.c_str(), 1);
    ::setenv("QV_SERVER_RETIRED_SEAL_KEYS", (other + "," + third).c_str(), 1);
    // A release server and no key file: the environment is the only place these keys can come
    // from.
    auto whole = loadServerSecrets(path("keys.json"), false, path("state"));
    ASSERT_TRUE(whole.secrets) << whole.error;
    // The variable holds 64 hex digits, the secret the 32 bytes they stand for.
    EXPECT_EQ(whole.secrets->sealKey, platform::fromHex(hex64));
    EXPECT_EQ(whole.secrets->retiredSealKeys.size(), 2u);
    EXPECT_FALSE(platform::FileUtil::exists(path("keys.json")));
}

// Keys that are one byte repeated, or one key for two purposes, are refused from the
// environment and from a key file alike.
TEST_F(InstallationKeysTest, WeakOrSharedKeysAreRefused) {
    // Three acceptable keys with no byte in common (10 to 2f, 50 to 6f, 90 to af); each case below
    // spoils one of them.
    const std::string seal = keyHex(0x10), lookup = keyHex(0x50), verdict = keyHex(0x90);
    struct Case {
        const char* name;
        std::string seal, lookup, verdict;
        const char* says;
    };
    // 64 times '7' is 32 bytes of 77. The last case writes the lookup key's a to f digits in
    // capitals, so the texts differ and only a comparison of the decoded bytes finds the match.
    const Case cases[] = {
        {"a seal key of zeros", std::string(64, '0'), lookup, verdict, "sealKey is one byte"},
        {"a lookup key of one byte", seal, std::string(64, '7'), verdict, "lookupKey is one byte"},
        {"a verdict key of ff", seal, lookup, std::string(64, 'f'), "faceVerdictKey is one byte"},
        {"seal and lookup alike", seal, seal, verdict, "sealKey and lookupKey are the same"},
        {"lookup and verdict alike, in capitals", seal, lookup,
         platform::toHex(*platform::fromHex(lookup), true), "lookupKey and faceVerdictKey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setEnvKeys(c.seal, c.lookup, c.verdict);
        auto fromEnv = loadServerSecrets(path("keys.json"), false, path("state"));
        EXPECT_FALSE(fromEnv.secrets);
        EXPECT_NE(fromEnv.error.find(c.says), std::string::npos) << fromEnv.error;
        // The environment wins over a file, so the variables must go before the same keys are
        // tried from a file.
        for (const char* name : kEnv) ::unsetenv(name);

        const std::string file = path("weak.json");
        {
            // The inner scope closes the stream, so the whole text is on disk before the file is
            // loaded.
            std::ofstream out(file);
            out << nlohmann::json{{"sealKey", c.seal},
                                  {"lookupKey", c.lookup},
                                  {"faceVerdictKey", c.verdict}}
                       .dump();
        }
        // Without this the file could be refused for its mode, and the key check would go
        // untested.
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        for (bool testEdition : {false, true}) {
            auto fromFile = loadServerSecrets(file, testEdition, path("state"));
            EXPECT_FALSE(fromFile.secrets);
            EXPECT_NE(fromFile.error.find(c.says), std::string::npos) << fromFile.error;
        }
        platform::FileUtil::removeItem(file);
    }
    // The counterpart to the cases: the same three keys unspoiled are accepted, so each refusal
    // came from the key that was changed.
    setEnvKeys(seal, lookup, verdict);
    EXPECT_TRUE(loadServerSecrets(path("keys.json"), false, path("state")).secrets);
}

// A release server knows the source tree's test RSA key by its public half, under its own
// path or copied anywhere under any name; a test edition still starts with it.
TEST_F(InstallationKeysTest, AReleaseServerRefusesTheTestRsaKeyUnderAnyName) {
    const std::string repositoryKey = platform::FileUtil::join(KQVServerKeysDir, "private_key.pem");
    const std::string copy = path("installation-rsa.key");
    const auto pem = platform::FileUtil::readFile(repositoryKey);
    ASSERT_TRUE(pem);
    ASSERT_TRUE(platform::FileUtil::writeAtomically(copy, *pem));
    for (const std::string& key : {repositoryKey, copy}) {
        SCOPED_TRACE(key);
        // Fresh secrets are passed in, so the RSA key is what stops the start, as the error text
        // confirms.
        ServerCore release({.stateDir = path("state"),
                            .privateKeyPath = key,
                            .releaseEdition = true,
                            .secrets = ServerSecrets::generate()});
        std::string error;
        EXPECT_FALSE(release.start(&error));
        EXPECT_NE(error.find("test key"), std::string::npos) << error;
    }
    ServerCore noKey({.stateDir = path("state"), .releaseEdition = true});
    std::string error;
    EXPECT_FALSE(noKey.start(&error));

    // Without releaseEdition the very copy refused above is accepted.
    ServerCore testEdition({.stateDir = path("state"), .privateKeyPath = copy});
    EXPECT_TRUE(testEdition.start(&error)) << error;
    testEdition.stop();
}

}  // namespace
}  // namespace qvserver::fixture
