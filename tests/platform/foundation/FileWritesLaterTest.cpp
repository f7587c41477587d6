// Writes handed to the file writer's queue: the last bytes win, the process reads what it
// wrote at once, and nothing waiting is lost when the app flushes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/SandboxTestHome.h"

using platform::BackgroundQueues;
using platform::FileUtil;

namespace {

// What is on disk, bypassing FileUtil's view of waiting writes.
std::optional<std::string> onDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class FileWritesLaterTest : public ::testing::Test {
  protected:
    void SetUp() override { BackgroundQueues::setTestMode(true); }
    void TearDown() override {
        FileUtil::flushPendingWrites();
        BackgroundQueues::reset();
        BackgroundQueues::setTestMode(false);
    }
    std::string file(const char* name) const { return FileUtil::join(home.path(), name); }

    platform::testing::SandboxTestHome home;
};

TEST_F(FileWritesLaterTest, TheLastWriteWinsAndIsReadBackBeforeItLands) {
    const std::string path = file("list.plist");
    ASSERT_TRUE(FileUtil::writeAtomically(path, std::string_view("on disk")));
    for (const char* bytes : {"first", "second", "third"})
        ASSERT_TRUE(FileUtil::writeAtomicallyLater(path, bytes));

    EXPECT_EQ(onDisk(path), "on disk");
    EXPECT_EQ(FileUtil::readFile(path), "third");
    EXPECT_EQ(FileUtil::fileSize(path), 5u);
    EXPECT_EQ(FileUtil::pendingWriteCount(), 1u);
    EXPECT_TRUE(FileUtil::exists(file("never.plist")) == false);

    BackgroundQueues::drain();
    EXPECT_EQ(onDisk(path), "third");
    EXPECT_EQ(FileUtil::pendingWriteCount(), 0u);
}

// The app flushes at background and terminate; the queue's tasks may be gone by then (a
// relaunch drops them), the waiting bytes are not.
TEST_F(FileWritesLaterTest, AFlushWritesWhatWaitsEvenWhenTheQueueNeverRuns) {
    const std::string a = file("a.plist");
    const std::string b = file("b.plist");
    FileUtil::writeAtomicallyLater(a, "a1");
    FileUtil::writeAtomicallyLater(b, "b1");
    FileUtil::writeAtomicallyLater(a, "a2");
    BackgroundQueues::reset();

    FileUtil::flushPendingWrites();
    EXPECT_EQ(onDisk(a), "a2");
    EXPECT_EQ(onDisk(b), "b1");
    EXPECT_EQ(BackgroundQueues::drain(), 0u);
}

// A later direct write or a removal of the file (or of its folder) is not undone by the
// write that was still waiting.
TEST_F(FileWritesLaterTest, ALaterWriteOrRemovalOverridesTheWaitingWrite) {
    struct Case {
        const char* name;
        void (*after)(const std::string& path, const std::string& folder);
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"direct write",
         [](const std::string& path, const std::string&) {
             FileUtil::writeAtomically(path, std::string_view("direct"));
         },
         "direct"},
        {"file removed",
         [](const std::string& path, const std::string&) { FileUtil::removeItem(path); },
         std::nullopt},
        {"folder removed",
         [](const std::string&, const std::string& folder) { FileUtil::removeItem(folder); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = file(c.name);
        ASSERT_TRUE(FileUtil::createDirectories(folder));
        const std::string path = FileUtil::join(folder, "x.plist");
        FileUtil::writeAtomicallyLater(path, "waiting");
        c.after(path, folder);
        BackgroundQueues::drain();
        EXPECT_EQ(onDisk(path), c.expected);
        EXPECT_EQ(FileUtil::readFile(path), c.expected);
    }
}

TEST_F(FileWritesLaterTest, SynchronizedDefaultsSurviveARelaunchBeforeAndAfterTheDiskWrite) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject("v1", "key");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setObject("v2", "key");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(onDisk(defaults.path()).has_value());

    platform::UserDefaults::resetStandardUserDefaults();  // relaunch, nothing on disk yet
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("key"), "v2");

    FileUtil::flushPendingWrites();
    const std::string path = platform::UserDefaults::standardUserDefaults().path();
    ASSERT_TRUE(onDisk(path).has_value());
    EXPECT_NE(onDisk(path)->find("v2"), std::string::npos);
}

}  // namespace
