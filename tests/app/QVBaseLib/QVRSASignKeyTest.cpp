// Every request signs with the app's certificate: it is read once, and a bad or missing
// file still fails closed.
#include <gtest/gtest.h>

#include <string>

#include "QVBaseLib/QVSecurity/QVRSASign.h"
#include "QVCoreTestEnvironment.h"
#include "QVSourcePaths.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"

namespace {

class QVRSASignKeyTest : public QVCoreTest {
  protected:
    std::string folder(const std::string& name) {
        std::string path = platform::FileUtil::join(home_, name);
        EXPECT_TRUE(platform::FileUtil::createDirectories(path));
        return path;
    }
    static std::string certificate() {
        return platform::FileUtil::readFile(std::string(KQVAppResourcesDir) + "/public_key.der")
            .value_or("");
    }
};

TEST_F(QVRSASignKeyTest, TheCertificateIsReadOnceUntilTheProcessEnds) {
    const std::string resources = folder("bundle");
    const std::string file = platform::FileUtil::join(resources, "public_key.der");
    ASSERT_TRUE(platform::FileUtil::writeAtomically(file, certificate()));
    platform::Sandbox::setResourcesPath(resources);
    ASSERT_TRUE(QVRSASign::encryptWithRSA("6222020000000000"));

    // Gone from the folder: the key read before still signs.
    ASSERT_TRUE(platform::FileUtil::removeItem(file));
    EXPECT_TRUE(QVRSASign::encryptWithRSA("6222020000000000"));
    EXPECT_TRUE(QVRSASign::getPublicKey());

    // A new process reads the bundle again and finds nothing.
    platform::ProcessState::resetAll();
    platform::Sandbox::setResourcesPath(resources);
    EXPECT_FALSE(QVRSASign::getPublicKey());
    EXPECT_FALSE(QVRSASign::encryptWithRSA("6222020000000000"));
}

// Read ahead on its own thread: the key is there even once the file is gone, and a missing
// file read ahead still fails closed and is looked for again.
TEST_F(QVRSASignKeyTest, TheCertificateReadAheadServesTheFirstRequest) {
    const std::string resources = folder("ahead");
    const std::string file = platform::FileUtil::join(resources, "public_key.der");
    ASSERT_TRUE(platform::FileUtil::writeAtomically(file, certificate()));
    platform::Sandbox::setResourcesPath(resources);
    QVRSASign::preparePublicKey();
    QVRSASign::preparePublicKey();  // a second call while the first runs changes nothing
    const auto key = QVRSASign::getPublicKey();
    ASSERT_TRUE(platform::FileUtil::removeItem(file));
    ASSERT_TRUE(key);
    EXPECT_TRUE(QVRSASign::encryptWithRSA("6222020000000000"));

    platform::ProcessState::resetAll();
    platform::Sandbox::setResourcesPath(resources);
    QVRSASign::preparePublicKey();
    EXPECT_FALSE(QVRSASign::getPublicKey());
    ASSERT_TRUE(platform::FileUtil::writeAtomically(file, certificate()));
    EXPECT_TRUE(QVRSASign::getPublicKey());
}

TEST_F(QVRSASignKeyTest, ABadFileFailsClosedEveryTimeAndAGoodOneIsTakenWhenItComes) {
    const std::string resources = folder("broken");
    const std::string file = platform::FileUtil::join(resources, "public_key.der");
    platform::Sandbox::setResourcesPath(resources);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case bad[] = {
        {"not a certificate", "not a certificate"},
        {"a certificate cut short", certificate().substr(0, 100)},
        {"empty", ""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::FileUtil::writeAtomically(file, c.bytes));
        for (int call = 0; call < 2; ++call) {
            EXPECT_FALSE(QVRSASign::getPublicKey());
            EXPECT_FALSE(QVRSASign::encrypotoDataWithRSA("6222020000000000"));
        }
    }
    ASSERT_TRUE(platform::FileUtil::writeAtomically(file, certificate()));
    EXPECT_TRUE(QVRSASign::encryptWithRSA("6222020000000000"));

    // Another bundle is another key: the one kept is not used for it.
    platform::Sandbox::setResourcesPath(folder("empty"));
    EXPECT_FALSE(QVRSASign::getPublicKey());
}

}  // namespace
