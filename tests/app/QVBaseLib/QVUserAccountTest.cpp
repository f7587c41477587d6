/*
 * Follows a login session through memory, the encrypted file on disk and a simulated restart, and
 * checks the request fragments built from it. Saving changes memory at once and queues the file
 * write, so a test drains the background queue before it looks at the file. A relaunch drops the
 * shared instance, after which the session can come back from the file alone. Asking whether the
 * user is logged in is not a pure read: it deletes the file of an incomplete session, so the order
 * of checks matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBuildSettings.h"
#include "QVSourcePaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/QVTestEnvironment.h"

using platform::BackgroundQueues;
using platform::FileUtil;

namespace {

class QVUserAccountTest : public ::testing::Test {
  protected:
    // In test mode queued work waits until drain() is called, which lets a test look at the state
    // before the write.
    void SetUp() override { BackgroundQueues::setTestMode(true); }
    void TearDown() override {
        // Pending writes are run while env_ still exists, so they cannot spill into the next test.
        BackgroundQueues::drain();
        BackgroundQueues::setTestMode(false);
    }

    // A new process on the same phone.
    void relaunch() { platform::ProcessState::resetInstance("QVUserAccount"); }
    // Fetched again on each use, so code after relaunch() does not keep a reference from before
    // it.
    QVUserAccount& account() { return QVUserAccount::sharedUserAccount(); }

    qvtest::QVTestEnvironment env_;

    // The sign is RSA-encrypted (random padding), so only its form can be checked: a
    // Base64 text whose "+", "/", "=" and line breaks are all escaped.
    // The sign goes as the Base64 text it is, never escaped.
    static void expectBase64Sign(const std::string& sign) {
        EXPECT_GT(sign.size(), 100u);
        // The percent sign is not in the allowed set, so an escaped sign would fail here. Line
        // breaks are allowed.
        EXPECT_EQ(sign.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n"),
                  std::string::npos)
            << sign;
    }
    std::string path() { return account().fileFullPath(); }

    // Writes the file directly, which lets a test store members that saveUserAccount would not
    // produce, such as a numeric phone. A failed ASSERT leaves this helper but not the calling
    // test.
    void writeSessionFile(const nlohmann::json& object, const char* key = KQVUserInfoFileKey) {
        auto encrypted = QVAppSign::encryptedAES256Data(object.dump(2), key);
        ASSERT_TRUE(encrypted);
        ASSERT_TRUE(FileUtil::writeAtomically(path(), *encrypted));
    }
};

TEST_F(QVUserAccountTest, FirstStartIsLoggedOutWithEmptyFragments) {
    EXPECT_EQ(path(), FileUtil::join(platform::Sandbox::documentsPath(), "userInfo.dat"));
    EXPECT_FALSE(account().isLoginned());
    EXPECT_TRUE(account().isSevenDayYieldAnimated());
    EXPECT_EQ(account().webViewPublicDataWithUserInfo(), "userId=&token=");

    const std::string post = account().postDataWithUserInfo();
    const std::string prefix = "userId=&token=&verificationSign=";
    // Starting the search at 0 and expecting 0 tests for a prefix; the sign after it differs on
    // each call and is checked by form.
    ASSERT_EQ(post.rfind(prefix, 0), 0u);
    expectBase64Sign(post.substr(prefix.size()));
}

TEST_F(QVUserAccountTest, SavedSessionSurvivesARelaunchEncrypted) {
    account().saveUserAccount("10086", "tok-secret-123", "13800138000");
    EXPECT_TRUE(account().isLoginned());     // at once in memory
    EXPECT_FALSE(FileUtil::exists(path()));  // the write is queued
    BackgroundQueues::drain();

    auto raw = FileUtil::readFile(path());
    ASSERT_TRUE(raw);
    // Neither the token nor the phone number may be readable in the raw bytes.
    EXPECT_EQ(raw->find("tok-secret-123"), std::string::npos);
    EXPECT_EQ(raw->find("13800138000"), std::string::npos);
    auto plain = QVAppSign::decryptedAES256Data(*raw, KQVUserInfoFileKey);
    ASSERT_TRUE(plain);
    auto object = nlohmann::json::parse(*plain);
    EXPECT_EQ(object,
              (nlohmann::json{
                  {"userId", "10086"}, {"token", "tok-secret-123"}, {"phone", "13800138000"}}));
    EXPECT_NE(plain->find('\n'), std::string::npos);  // pretty-printed

    // From here the values can come only from the file, as the instance that held them is gone.
    relaunch();
    EXPECT_TRUE(account().isLoginned());
    EXPECT_EQ(account().userId(), "10086");
    EXPECT_EQ(account().token(), "tok-secret-123");
    EXPECT_EQ(account().phoneNumber(), "13800138000");
    EXPECT_TRUE(FileUtil::isExcludedFromBackup(path()));
}

TEST_F(QVUserAccountTest, DamagedSessionFileReadsAsLoggedOutAndIsDeleted) {
    // A well-formed session under the right key, cut short below to make a damaged file.
    auto validCipher = *QVAppSign::encryptedAES256Data(
        nlohmann::json{{"userId", "1"}, {"token", "t"}, {"phone", "p"}}.dump(), KQVUserInfoFileKey);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The rows fail at different stages: bytes that are no usable cipher, a valid cipher under
    // another key, and text that decrypts but is not a JSON object. The length 24 is the 23
    // visible and control bytes plus the literal's closing zero.
    const Case cases[] = {
        {"empty file", ""},
        {"random bytes", std::string("\x01\x02\x03garbage-not-a-cipher", 24)},
        {"truncated cipher", validCipher.substr(0, validCipher.size() - 5)},
        {"other key", *QVAppSign::encryptedAES256Data(
                          nlohmann::json{{"userId", "1"}, {"token", "t"}, {"phone", "p"}}.dump(),
                          "another-key-of-thirty-five-chars!!")},
        {"json array", *QVAppSign::encryptedAES256Data("[\"1\",\"t\",\"p\"]", KQVUserInfoFileKey)},
        {"not json", *QVAppSign::encryptedAES256Data("userId=1", KQVUserInfoFileKey)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FileUtil::writeAtomically(path(), c.bytes));
        relaunch();
        // Logged-out state is asked first, and the file must be gone by the time it is looked for.
        EXPECT_FALSE(account().isLoginned());
        EXPECT_EQ(account().userId(), "");
        EXPECT_FALSE(FileUtil::exists(path()));
    }
}

TEST_F(QVUserAccountTest, MembersOfTheWrongKindAreLeftEmpty) {
    // The phone is a number instead of text. It is dropped rather than converted, while the two
    // valid members are kept, leaving a partial session.
    writeSessionFile({{"userId", "42"}, {"token", "tok"}, {"phone", 13800138000LL}});
    relaunch();
    EXPECT_EQ(account().userId(), "42");
    EXPECT_EQ(account().token(), "tok");
    EXPECT_EQ(account().phoneNumber(), "");
    // The first question answers NO and deletes the file of the partial session.
    EXPECT_TRUE(FileUtil::exists(path()));
    EXPECT_FALSE(account().isLoginned());
    EXPECT_FALSE(FileUtil::exists(path()));
    EXPECT_EQ(account().token(), "");
}

TEST_F(QVUserAccountTest, SaveWithEmptyTokenWritesNothingAndEndsThePreviousSession) {
    account().saveUserAccount("1", "old-token", "13800138000");
    BackgroundQueues::drain();
    ASSERT_TRUE(FileUtil::exists(path()));
    auto before = FileUtil::readFile(path());

    account().saveUserAccount("2", "", "13900139000");
    BackgroundQueues::drain();
    // Must be checked before isLoginned(), which deletes the file. Until then the earlier
    // session's bytes are still on disk, although memory already holds the empty token.
    EXPECT_EQ(FileUtil::readFile(path()), before);  // the write stopped
    EXPECT_FALSE(account().isLoginned());
    EXPECT_FALSE(FileUtil::exists(path()));
}

TEST_F(QVUserAccountTest, ClearAfterSaveAlwaysEndsWithoutAFile) {
    account().saveUserAccount("1", "t", "p");
    // The save is still waiting in the queue here. Running it during the drain must not bring the
    // file back, or the next launch would log the user in again.
    account().clearUserAccount();  // before the queued write runs
    BackgroundQueues::drain();
    EXPECT_FALSE(FileUtil::exists(path()));
    relaunch();
    EXPECT_FALSE(account().isLoginned());
}

TEST_F(QVUserAccountTest, LastOfSeveralSavesWins) {
    account().saveUserAccount("1", "t1", "p1");
    // Both writes are pending together, so this also checks that they take effect in the order of
    // the calls.
    account().saveUserAccount("2", "t2", "p2");
    BackgroundQueues::drain();
    relaunch();
    EXPECT_EQ(account().userId(), "2");
    EXPECT_EQ(account().token(), "t2");
}

TEST_F(QVUserAccountTest, ClearKeepsTheAccountTabFlags) {
    account().saveUserAccount("1", "t", "p");
    account().setIsBindCard(true);
    account().setPaymentPasswordStatus(1);
    account().setEncodeName("*三");
    // Clearing drops the encoded name but leaves the bound-card flag and the payment password
    // status, so code that switches users cannot count on it to reset those two.
    account().clearUserAccount();
    EXPECT_TRUE(account().isBindCard());
    EXPECT_EQ(account().paymentPasswordStatus(), 1);
    EXPECT_EQ(account().encodeName(), "");
}

// The web pages' fragment is escaped for an address; the form's goes as it is.
TEST_F(QVUserAccountTest, WebFragmentEscapesAndFormFragmentKeepsItsValues) {
    // The token holds the three special Base64 characters. For the web pages + becomes %2B, /
    // becomes %2F and = becomes %3D.
    account().saveUserAccount("u1", "t+k/=", "p");
    EXPECT_EQ(account().webViewPublicDataWithUserInfo(), "userId=u1&token=t%2Bk%2F%3D");
    const std::string post = account().postDataWithUserInfo();
    ASSERT_EQ(post.rfind("userId=u1&token=t+k/=&verificationSign=", 0), 0u);
    // "&verificationSign=" is 18 characters long, so the text after it is the sign alone.
    expectBase64Sign(post.substr(post.find("&verificationSign=") + 18));
}

}  // namespace
