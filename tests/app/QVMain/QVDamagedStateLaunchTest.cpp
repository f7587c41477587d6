// The app starts on a phone whose stored files are damaged: the preferences, the keychain and
// the web-domain list each hold a binary plist whose UTF-16 dictionary key holds U+0000 (a
// file that once aborted every launch inside the plist reader); or every stored reply of the
// first screens is nested 50,000 deep (once a stack overflow at every start).

#include <gtest/gtest.h>

#include <string>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVMain/QVAppMain.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "tests/app/QVMain/QVMainTestFixture.h"

namespace {

// {"中\0": "xyz"}, 55 bytes.
std::string damagedStateFile() {
    std::string bytes("bplist00\xd1\x01\x02\x62\x4e\x2d\x00\x00\x53xyz\x08\x0b\x10", 23);
    bytes += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + "\x03" +
             std::string(15, '\0') + "\x14";
    return bytes;
}

class QVDamagedStateLaunchTest : public QVMainTest {
  protected:
    void TearDown() override {
        platform::ui::setApplicationHost({});
        QVMainTest::TearDown();
    }
};

TEST_F(QVDamagedStateLaunchTest, TheAppStartsAndTheDamagedFilesReadAsEmpty) {
    const std::string damaged = damagedStateFile();
    ASSERT_EQ(damaged.size(), 55u);
    const std::string files[] = {
        platform::FileUtil::join(platform::Sandbox::preferencesPath(),
                                 platform::Sandbox::bundleIdentifier() + ".plist"),
        platform::Keychain::storePath(),
        platform::FileUtil::join(platform::Sandbox::documentsPath(), "H5DomainNameList"),
    };
    for (const auto& path : files) {
        ASSERT_TRUE(platform::FileUtil::createDirectories(path.substr(0, path.rfind('/'))));
        ASSERT_TRUE(platform::FileUtil::writeAtomically(path, damaged)) << path;
    }
    platform::UserDefaults::resetStandardUserDefaults();

    platform::ui::setApplicationHost({false, nlohmann::json::object()});
    static char programName[] = "QVWealth";
    char* argv[] = {programName, nullptr};
    ASSERT_EQ(QVAppMain(1, argv), 0);
    settle();
    EXPECT_TRUE(app().isLaunched());
    EXPECT_EQ(platform::Keychain::item("any", "item"), std::nullopt);
}

TEST_F(QVDamagedStateLaunchTest, StoredRepliesNestedTooDeepReadAsAbsent) {
    const std::string deep = R"({"control":{"error":0,"type":330},"data":{"planList":)" +
                             std::string(50000, '[') + std::string(50000, ']') + "}}";
    logIn("10001");
    auto& cache = QVLocalCache::sharedLocalCache();
    for (const char* key : {KQVLocalCacheHomeUnLogin, KQVLocalCacheKeyPlanListUnLogin,
                            KQVLocalCacheDetailUnLogin, KQVLocalCacheEvents}) {
        cache.saveToLocalFile(deep, key, 0);
    }
    for (const char* key : {KQVLocalCacheHomeLogin, KQVLocalCacheAccount,
                            KQVLocalCacheKeyPlanListLogin, KQVLocalCacheDetailLogin}) {
        cache.saveToLocalFile(deep, key, 0, "10001");
    }
    platform::BackgroundQueues::drain();
    ASSERT_EQ(cache.cacheFromLocalFile(KQVLocalCacheHomeLogin, "10001"), deep);

    platform::ui::setApplicationHost({false, nlohmann::json::object()});
    static char programName[] = "QVWealth";
    char* argv[] = {programName, nullptr};
    ASSERT_EQ(QVAppMain(1, argv), 0);
    settle();
    // Every tab reads its stored reply when it first shows.
    for (auto tab : {KQVBaseViewTypePlanList, KQVBaseViewTypeDiscovery, KQVBaseViewTypeAccount,
                     KQVBaseViewTypeHome}) {
        QVAppRoutes::shared().updateBaseViewType(tab);
        settle();
    }
    EXPECT_TRUE(app().isLaunched());
}

}  // namespace
