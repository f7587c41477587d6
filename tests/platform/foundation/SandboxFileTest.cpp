/*
 * Tests the app's folder layout, its resource lookup and its file helpers against the real file
 * system. The fixture holds a SandboxTestHome, so its tests work in a temporary home, and file()
 * places names in that home's Documents folder. Many tests write with writeAtomically, read the
 * result back, and then list the folder to show that nothing extra was left behind. The backup
 * mark is tested twice, with extended attributes in use and with them switched off.
 */
#include <QVBuildSettings.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "tests/platform/foundation/SandboxTestHome.h"

using platform::FileUtil;
using platform::Sandbox;

namespace {

class SandboxFileTest : public ::testing::Test {
  protected:
    // The switch is static and would carry over into later tests. Resetting it here also covers a
    // test that a failed assertion ended early.
    void TearDown() override { FileUtil::setExtendedAttributesDisabledForTesting(false); }
    std::string file(const std::string& name) const {
        return FileUtil::join(Sandbox::documentsPath(), name);
    }
    // Built before the test body and destroyed after TearDown, which removes the whole folder
    // tree.
    platform::testing::SandboxTestHome home;
};

TEST_F(SandboxFileTest, HomeHoldsTheStandardFoldersAndIsNeverTheUsersHome) {
    const std::string h = home.path();
    const char* userHome = std::getenv("HOME");
    // The check asks that the path does not start with the user's home. It is skipped for "/" and
    // "/tmp", because a temporary folder may well lie below those and would fail for no reason.
    if (userHome && std::string(userHome) != "/" && std::string(userHome) != "/tmp") {
        EXPECT_NE(h.rfind(userHome, 0), 0u) << h;
    }
    struct Case {
        std::string path, relative;
    } cases[] = {{Sandbox::documentsPath(), "Documents"},
                 {Sandbox::libraryPath(), "Library"},
                 {Sandbox::cachesPath(), "Library/Caches"},
                 {Sandbox::preferencesPath(), "Library/Preferences"},
                 {Sandbox::tmpPath(), "tmp"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, h + "/" + c.relative);
        EXPECT_TRUE(FileUtil::isDirectory(c.path)) << c.path;
    }

    // setHome with a trailing slash names the same home and makes missing folders.
    std::string other = h + "/nested/home/";
    // The nested home lies inside the fixture's own folder, so the fixture's cleanup removes it as
    // well.
    EXPECT_TRUE(Sandbox::setHome(other));
    EXPECT_EQ(Sandbox::home(), h + "/nested/home");
    EXPECT_TRUE(FileUtil::isDirectory(h + "/nested/home/Library/Caches"));
}

TEST(SandboxIdentity, OneBundleIdentifierFromTheBuildSettings) {
    // The preferences file and the package name the server sees both follow it.
    EXPECT_EQ(Sandbox::bundleIdentifier(), KQVBundleIdentifier);
    EXPECT_EQ(
        platform::Bundle::mainBundle().stringForInfoDictionaryKey(platform::kBundleIdentifierKey),
        KQVBundleIdentifier);
}

TEST_F(SandboxFileTest, PathForResourceFindsFilesInsideTheBundleOnly) {
    std::string bundle = FileUtil::join(home.path(), "Bundle");
    ASSERT_TRUE(FileUtil::createDirectories(bundle + "/sub"));
    ASSERT_TRUE(FileUtil::writeAtomically(bundle + "/QVArea.plist", std::string_view("x")));
    ASSERT_TRUE(FileUtil::writeAtomically(bundle + "/sub/a.png", std::string_view("x")));
    // Placed one level above the bundle. The file exists, so the nullopt results for it below come
    // from the rule that lookups stay inside the bundle, not from a missing file.
    ASSERT_TRUE(FileUtil::writeAtomically(home.path() + "/secret.txt", std::string_view("x")));
    Sandbox::setResourcesPath(bundle + "/");

    EXPECT_EQ(Sandbox::pathForResource("QVArea", "plist"), bundle + "/QVArea.plist");
    EXPECT_EQ(Sandbox::pathForResource("sub/a", "png"), bundle + "/sub/a.png");
    EXPECT_EQ(Sandbox::pathForResource("QVArea", "json"), std::nullopt);
    EXPECT_EQ(Sandbox::pathForResource("sub", ""), std::nullopt);  // a folder
    EXPECT_EQ(Sandbox::pathForResource("../secret", "txt"), std::nullopt);
    // This path starts inside the bundle and climbs out later, so looking only at how the path
    // begins would not be enough.
    EXPECT_EQ(Sandbox::pathForResource("sub/../../secret", "txt"), std::nullopt);
    EXPECT_EQ(Sandbox::pathForResource("/etc/passwd", ""), std::nullopt);
    // The resources path is static too, so it is set again here to keep this test's bundle from
    // staying in force for later tests.
    Sandbox::setResourcesPath("");
}

TEST_F(SandboxFileTest, AtomicWriteRoundTripsBytesAndAppliesTheMode) {
    // The length is given because the text contains a zero byte, where a plain literal would end
    // after "a". The five bytes are a, 0, b, 0xff and a newline.
    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(FileUtil::writeAtomically(file("data.bin"), binary, 0600));
    EXPECT_EQ(FileUtil::readFile(file("data.bin")), binary);
    EXPECT_EQ(FileUtil::fileSize(file("data.bin")), 5u);
    struct stat st {};
    ASSERT_EQ(::stat(file("data.bin").c_str(), &st), 0);
    // The mask drops the file type bits, leaving only the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::vector<std::uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(FileUtil::writeAtomically(file("data.bin"), std::span(bytes)));
    EXPECT_EQ(FileUtil::readBytes(file("data.bin")), bytes);
    ASSERT_TRUE(FileUtil::writeAtomically(file("empty"), std::string_view()));
    // An empty file reads as an empty string, which callers can tell apart from the nullopt that a
    // missing file or a folder gives.
    EXPECT_EQ(FileUtil::readFile(file("empty")), "");

    EXPECT_EQ(FileUtil::readFile(file("missing")), std::nullopt);
    EXPECT_EQ(FileUtil::readFile(Sandbox::documentsPath()), std::nullopt);
    EXPECT_EQ(FileUtil::fileSize(Sandbox::documentsPath()), std::nullopt);
}

TEST_F(SandboxFileTest, FailedAtomicWriteKeepsTheTargetAndLeavesNoTemporaryFile) {
    // The target is a folder: the rename fails after the data was written.
    ASSERT_TRUE(FileUtil::createDirectories(file("target/inside")));
    EXPECT_FALSE(FileUtil::writeAtomically(file("target"), std::string_view("new")));
    EXPECT_TRUE(FileUtil::isDirectory(file("target/inside")));
    // Only the folder itself may be listed; a temporary file left next to the target would show up
    // here.
    EXPECT_EQ(FileUtil::listDirectory(Sandbox::documentsPath()),
              std::vector<std::string>{"target"});

    // Missing parent folders are not created on the way: the write simply fails.
    EXPECT_FALSE(FileUtil::writeAtomically(file("no/such/folder/x"), std::string_view("new")));
    EXPECT_FALSE(FileUtil::writeAtomically("", std::string_view("new")));
}

TEST_F(SandboxFileTest, ReadersSeeTheOldOrTheNewContentNeverAPart) {
    const std::string path = file("state.plist");
    // The two contents differ in both letter and length, so a mixture or a shortened read equals
    // neither of them.
    const std::string oldContent(256 * 1024, 'a');
    const std::string newContent(300 * 1024, 'b');
    ASSERT_TRUE(FileUtil::writeAtomically(path, oldContent));

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            auto seen = FileUtil::readFile(path);
            // A missing file counts as torn as well. The path must exist at every moment, which
            // rules out deleting the old file before the new one is in place.
            if (!seen || (*seen != oldContent && *seen != newContent)) ++torn;
        }
    });
    for (int i = 0; i < 20; ++i) {
        // Even rounds write the new content and odd rounds the old, starting with the new one, so
        // each write really changes the file.
        ASSERT_TRUE(FileUtil::writeAtomically(path, i % 2 ? oldContent : newContent));
    }
    // Must be set before the join, since the reader loops until it sees this flag.
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(FileUtil::listDirectory(Sandbox::documentsPath()),
              std::vector<std::string>{"state.plist"});
}

TEST_F(SandboxFileTest, FoldersListSortedAndRemoveRecursively) {
    ASSERT_TRUE(FileUtil::createDirectories(file("pack/images")));
    ASSERT_TRUE(FileUtil::writeAtomically(file("pack/b.png"), std::string_view("1")));
    ASSERT_TRUE(FileUtil::writeAtomically(file("pack/a.png"), std::string_view("1")));
    EXPECT_EQ(FileUtil::listDirectory(file("pack")),
              (std::vector<std::string>{"a.png", "b.png", "images"}));
    // A missing folder lists as empty, so the list alone does not tell it from a folder with
    // nothing in it.
    EXPECT_TRUE(FileUtil::listDirectory(file("missing")).empty());

    EXPECT_TRUE(FileUtil::removeItem(file("pack")));
    EXPECT_FALSE(FileUtil::exists(file("pack")));
    EXPECT_TRUE(FileUtil::removeItem(file("pack")));  // nothing left is success
}

// One way of storing the mark. The name becomes the last part of the test's name, so it may hold
// only letters, digits and underscores.
struct BackupCase {
    const char* name;
    bool xattrsDisabled;
};

class BackupMarkTest : public SandboxFileTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(BackupMarkTest, MarkNeedsAnItemSurvivesRewritesAndClears) {
    FileUtil::setExtendedAttributesDisabledForTesting(GetParam().xattrsDisabled);
    const std::string path = file("userInfo.dat");
    EXPECT_FALSE(FileUtil::setExcludedFromBackup(path));  // first start: no file yet
    EXPECT_FALSE(FileUtil::isExcludedFromBackup(path));

    ASSERT_TRUE(FileUtil::writeAtomically(path, std::string_view("v1")));
    EXPECT_FALSE(FileUtil::isExcludedFromBackup(path));
    ASSERT_TRUE(FileUtil::setExcludedFromBackup(path));
    EXPECT_TRUE(FileUtil::isExcludedFromBackup(path));

    ASSERT_TRUE(FileUtil::writeAtomically(path, std::string_view("v2")));
    // An atomic write puts a new file in place of the old one, so the mark has to be carried over
    // to it explicitly or it would be lost.
    EXPECT_TRUE(FileUtil::isExcludedFromBackup(path));
    // Holds in both runs: wherever the mark is kept when attributes are off, it must not appear in
    // the folder's listing.
    EXPECT_EQ(FileUtil::listDirectory(Sandbox::documentsPath()),
              std::vector<std::string>{"userInfo.dat"});

    ASSERT_TRUE(FileUtil::setExcludedFromBackup(path, false));
    EXPECT_FALSE(FileUtil::isExcludedFromBackup(path));

    // Folders take the mark too; removing the item removes the mark with it.
    ASSERT_TRUE(FileUtil::createDirectories(file("pack")));
    // Set with a trailing slash and read without one: both spellings must lead to the same mark.
    ASSERT_TRUE(FileUtil::setExcludedFromBackup(file("pack") + "/"));
    EXPECT_TRUE(FileUtil::isExcludedFromBackup(file("pack")));
    ASSERT_TRUE(FileUtil::removeItem(file("pack")));
    // A new folder at the old path must start unmarked. This matters most when the mark is stored
    // apart from the item, where it could outlive it.
    ASSERT_TRUE(FileUtil::createDirectories(file("pack")));
    EXPECT_FALSE(FileUtil::isExcludedFromBackup(file("pack")));
}

// Each case becomes a test of its own, for example
// Storage/BackupMarkTest.MarkNeedsAnItemSurvivesRewritesAndClears/Sidecar.
INSTANTIATE_TEST_SUITE_P(Storage, BackupMarkTest,
                         ::testing::Values(BackupCase{"ExtendedAttribute", false},
                                           BackupCase{"Sidecar", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SandboxFileTest, ExtendedAttributesSetReadAndRemove) {
    const std::string path = file("localCache.plist");
    ASSERT_TRUE(FileUtil::writeAtomically(path, std::string_view("x")));
    // The first write also serves as the probe: where the file system refuses the attribute, the
    // test is skipped rather than failed.
    if (!FileUtil::setExtendedAttribute(path, "com.apple.MobileBackup", std::string(1, '\1'))) {
        GTEST_SKIP() << "file system without user extended attributes";
    }
    EXPECT_EQ(FileUtil::extendedAttribute(path, "com.apple.MobileBackup"), std::string(1, '\1'));
    EXPECT_TRUE(FileUtil::removeExtendedAttribute(path, "com.apple.MobileBackup"));
    EXPECT_EQ(FileUtil::extendedAttribute(path, "com.apple.MobileBackup"), std::nullopt);
    // Removing an attribute that is already gone succeeds, but a missing file is still an error.
    EXPECT_TRUE(FileUtil::removeExtendedAttribute(path, "com.apple.MobileBackup"));
    EXPECT_FALSE(FileUtil::removeExtendedAttribute(file("missing"), "com.apple.MobileBackup"));
}

}  // namespace
