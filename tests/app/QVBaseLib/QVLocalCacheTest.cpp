/*
 * Exercises the cache that keeps server replies on disk, encrypted in one property list and looked
 * up by entry name and optional user id. Stores and clears are queued, and with the queues in test
 * mode they wait for drain, so the tests write, drain and then read. Resetting the QVLocalCache
 * instance plays a relaunch: the next access builds a new one that has just the file to go by.
 * Besides round trips, the tests cover empty inputs, clearing by prefix and files or entries that
 * cannot be read.
 */
#include <gtest/gtest.h>

#include <string>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBuildSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/QVTestEnvironment.h"

using platform::BackgroundQueues;
using platform::FileUtil;

namespace {

class QVLocalCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { BackgroundQueues::setTestMode(true); }
    // Draining comes first so that no queued write is left over to run in a later test. The
    // environment member is destroyed after TearDown, so this work still runs inside it.
    void TearDown() override {
        BackgroundQueues::drain();
        BackgroundQueues::setTestMode(false);
    }
    // Looked up on each call instead of being stored in the fixture, because a reference taken
    // before resetInstance would still mean the old instance.
    QVLocalCache& cache() { return QVLocalCache::sharedLocalCache(); }
    std::string path() { return cache().fileFullPath(); }
    std::optional<std::string> fileBytes() { return FileUtil::readFile(path()); }

    qvtest::QVTestEnvironment env_;
};

// Reply bytes of every value 0..255 repeated, so nothing depends on text.
std::string binaryReply(std::size_t size) {
    std::string s(size, '\0');
    // 31 is odd, so 256 bytes in a row hold each value once: the bytes start 7, 38, 69, reach 255
    // at index 8 and go on with 30 at index 9. The zero byte comes at index 231, so the 1024-byte
    // reply contains zeros and would be cut by code that treats it as a C string.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 31 + 7);
    return s;
}

TEST_F(QVLocalCacheTest, SharedAndPerUserEntriesRoundTripAcrossARelaunch) {
    EXPECT_EQ(path(), FileUtil::join(platform::Sandbox::documentsPath(), "localCache.plist"));
    const std::string shared = R"({"control":{"error":0},"data":{"rate":"3.10"}})";
    const std::string mine = binaryReply(1024);
    const std::string theirs = binaryReply(17);
    // One shared entry and two under the same name for different users; the different contents
    // show that the users do not get each other's reply.
    cache().saveToLocalFile(shared, KQVLocalCacheHomeUnLogin, 1000);
    cache().saveToLocalFile(mine, KQVLocalCacheHomeLogin, 1000, "u1");
    cache().saveToLocalFile(theirs, KQVLocalCacheHomeLogin, 1000, "u2");
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin));  // still queued
    BackgroundQueues::drain();

    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin), shared);
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheHomeLogin, "u1"), mine);
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheHomeLogin, "u2"), theirs);
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheHomeLogin));  // no shared entry

    // The file: an XML plist of encrypted data elements under the entry names.
    auto xml = fileBytes();
    ASSERT_TRUE(xml);
    // A user's entry is stored under the name, an underscore and the user id.
    EXPECT_NE(xml->find("<key>KQVLocalCacheHomeLogin_u1</key>"), std::string::npos);
    // "rate" is part of the shared reply's plain text and must not show up in the file.
    EXPECT_EQ(xml->find("rate"), std::string::npos);
    auto plist = platform::Plist::readFile(path());
    ASSERT_TRUE(plist);
    // get_binary throws if the element is not data, so this line also checks the type in which the
    // entry was written.
    const auto& bin = (*plist)["KQVLocalCacheHomeUnLogin"].get_binary();
    EXPECT_EQ(
        QVAppSign::decryptedAES256Data(std::string(bin.begin(), bin.end()), KQVLocalCacheFileKey),
        shared);

    // The earlier reads could be answered from memory; after the reset the reply has to come from
    // the file.
    platform::ProcessState::resetInstance("QVLocalCache");
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheHomeLogin, "u1"), mine);
    EXPECT_TRUE(FileUtil::isExcludedFromBackup(path()));
}

TEST_F(QVLocalCacheTest, EmptyInputsStoreNothingAndKeepTheOlderEntry) {
    cache().saveToLocalFile("old", KQVLocalCacheAccount, 1, "u1");
    cache().saveToLocalFile("shared-old", KQVLocalCacheEvents, 1);
    BackgroundQueues::drain();

    // Each of these five calls has one empty input: the reply, the name or the user id. An empty
    // user id is refused, not taken as a request for the shared entry.
    cache().saveToLocalFile("", KQVLocalCacheAccount, 2, "u1");
    cache().saveToLocalFile("new", "", 2, "u1");
    cache().saveToLocalFile("new", KQVLocalCacheAccount, 2, "");
    cache().saveToLocalFile("", KQVLocalCacheEvents, 2);
    cache().saveToLocalFile("new", "", 2);
    BackgroundQueues::drain();

    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheAccount, "u1"), "old");
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheEvents), "shared-old");
    EXPECT_FALSE(cache().cacheFromLocalFile(""));
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheAccount, ""));
    EXPECT_FALSE(cache().cacheFromLocalFile("", "u1"));
    EXPECT_FALSE(cache().cacheFromLocalFile("_u1"));  // "" + "_" + user id was never stored
}

TEST_F(QVLocalCacheTest, ClearByPrefixRemovesEveryUsersEntriesOnly) {
    cache().saveToLocalFile("h1", KQVLocalCacheHomeLogin, 1, "u1");
    cache().saveToLocalFile("h2", KQVLocalCacheHomeLogin, 1, "u2");
    cache().saveToLocalFile("a1", KQVLocalCacheAccount, 1, "u1");
    cache().saveToLocalFile("guest", KQVLocalCacheHomeUnLogin, 1);
    cache().saveToLocalFile("plans", KQVLocalCacheKeyPlanListLogin, 1, "u1");
    BackgroundQueues::drain();

    // A prefix covers the entries of every user: KQVLocalCacheHomeLogin matches the names ending
    // in _u1 and _u2. KQVLocalCacheHomeUnLogin does not begin with it and stays.
    cache().clearUserCache({KQVLocalCacheHomeLogin, KQVLocalCacheAccount});
    // Clearing is queued like storing, so the reads below must wait for this drain.
    BackgroundQueues::drain();
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheHomeLogin, "u1"));
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheHomeLogin, "u2"));
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheAccount, "u1"));
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin), "guest");
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheKeyPlanListLogin, "u1"), "plans");

    // The file followed the table.
    platform::ProcessState::resetInstance("QVLocalCache");
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheHomeLogin, "u2"));
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin), "guest");
}

TEST_F(QVLocalCacheTest, ClearWithoutMatchLeavesTheFileUntouched) {
    cache().saveToLocalFile("guest", KQVLocalCacheHomeUnLogin, 1);
    // The store has to reach the disk before the sentinel does; a write still in the queue would
    // overwrite it later and look like a clear.
    BackgroundQueues::drain();
    // Replace the file behind the cache's back: an effective clear would rewrite it.
    ASSERT_TRUE(FileUtil::writeAtomically(path(), std::string("sentinel")));
    // Every name begins with the empty string, so an empty prefix has to be ignored or it would
    // clear the whole cache.
    cache().clearUserCache({"KQVLocalCacheNothing", ""});
    BackgroundQueues::drain();
    EXPECT_EQ(fileBytes(), "sentinel");
    // The file now holds no property list, so this answer comes from the table in memory.
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin), "guest");
}

TEST_F(QVLocalCacheTest, ServerTimeDoesNotChangeTheFile) {
    cache().saveToLocalFile("same", KQVLocalCacheDetailLogin, 1000);
    BackgroundQueues::drain();
    auto first = fileBytes();
    cache().saveToLocalFile("same", KQVLocalCacheDetailLogin, 2000.5);
    BackgroundQueues::drain();
    // The whole files are compared, so neither the new server time nor anything else about the
    // second store may alter a byte.
    EXPECT_EQ(fileBytes(), first);
}

TEST_F(QVLocalCacheTest, DamagedFileReadsAsEmptyCacheAndIsReplacedByTheNextStore) {
    // An entry nested 50,000 deep.
    std::string deepEntry =
        "<?xml version=\"1.0\"?><plist><dict><key>KQVLocalCacheHomeUnLogin</key>";
    // A reader that calls itself once per level without a limit could run out of stack on this
    // depth.
    for (int i = 0; i < 50000; ++i) deepEntry += "<array>";
    for (int i = 0; i < 50000; ++i) deepEntry += "</array>";
    deepEntry += "</dict></plist>";
    // In order: an empty file, a list cut off in the middle, a valid list whose root is an array,
    // bytes that are no XML, and the deep nesting. The fourth gives its length of 10 because it
    // begins with a zero byte and would otherwise become an empty string.
    const std::string damaged[] = {
        "",
        "<?xml version=\"1.0\"?><plist><dict><key>x</key><data>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>",
        std::string("\x00\xff\x10garbage", 10),
        deepEntry,
    };
    for (const std::string& bytes : damaged) {
        // Cut to 80 bytes because the nested file is about 750 KB and would flood the output of a
        // failure.
        SCOPED_TRACE(bytes.substr(0, 80));
        ASSERT_TRUE(FileUtil::writeAtomically(path(), bytes));
        platform::ProcessState::resetInstance("QVLocalCache");
        EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin));
        cache().saveToLocalFile("fresh", KQVLocalCacheHomeUnLogin, 1);
        BackgroundQueues::drain();
        // The second reset makes the new instance read the file just written, so "fresh" shows
        // that the damaged bytes were replaced on disk and not merely in memory.
        platform::ProcessState::resetInstance("QVLocalCache");
        EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin), "fresh");
    }
}

TEST_F(QVLocalCacheTest, UndecryptableEntryReadsAsNothingUntilReplaced) {
    // Two ways for one entry to be unreadable in an otherwise valid list: five bytes, less than
    // one 16-byte AES block, and a text where data is expected.
    nlohmann::json plist = {
        {KQVLocalCacheEvents, nlohmann::json::binary({1, 2, 3, 4, 5})},
        {KQVLocalCacheHomeUnLogin, "a text, not data"},
    };
    ASSERT_TRUE(platform::Plist::writeFile(path(), plist));
    platform::ProcessState::resetInstance("QVLocalCache");
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheEvents));
    EXPECT_FALSE(cache().cacheFromLocalFile(KQVLocalCacheHomeUnLogin));
    // A bad entry does not block its name: the next store puts a readable one in its place.
    cache().saveToLocalFile("events", KQVLocalCacheEvents, 1);
    BackgroundQueues::drain();
    EXPECT_EQ(cache().cacheFromLocalFile(KQVLocalCacheEvents), "events");
}

}  // namespace
