#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "server/ServerClock.h"
#include "server/Store.h"
#include "tests/server/FullDisk.h"

using namespace qvserver;

namespace {

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qv-store-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_TRUE(mkdtemp(buffer.data()));
        dir_ = buffer.data();
        clock_.setFixedMs(1767225600000);
        store_ = Store::open(dir_, clock_);
        ASSERT_TRUE(store_);
    }
    void TearDown() override {
        store_.reset();
        platform::FileUtil::removeItem(dir_);
    }

    std::string dir_;
    ServerClock clock_;
    std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, SmsCodeIsAcceptedOnceAndOnlyWhileValid) {
    const std::string phone = "13800001234";
    std::string code = store_->issueSmsCode(phone, 1);
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(store_->lastSmsCode(phone), code);
    EXPECT_FALSE(store_->consumeSmsCode(phone, 6, code));  // another purpose
    EXPECT_FALSE(store_->consumeSmsCode("13800009999", 1, code));
    EXPECT_FALSE(store_->consumeSmsCode(phone, 1, ""));
    EXPECT_TRUE(store_->consumeSmsCode(phone, 1, code));
    EXPECT_FALSE(store_->consumeSmsCode(phone, 1, code));  // checked once

    // A new code supersedes the previous one.
    std::string first = store_->issueSmsCode(phone, 1);
    std::string second = store_->issueSmsCode(phone, 1);
    if (first != second) {
        EXPECT_FALSE(store_->consumeSmsCode(phone, 1, first));
    }
    EXPECT_TRUE(store_->consumeSmsCode(phone, 1, second));

    // Expiry on the server clock.
    std::string late = store_->issueSmsCode(phone, 1);
    clock_.setFixedMs(1767225600000 + Store::kSmsCodeLifetimeMs);
    EXPECT_FALSE(store_->consumeSmsCode(phone, 1, late));
}

// Many strangers, each within its own share, still send a number no more than their side's
// ceiling in a day; the owner's own sends stay open.
TEST_F(StoreTest, StrangersSendsToANumberMeetACeilingThatLeavesTheOwnersOwn) {
    const std::string phone = "13800009999";
    for (int i = 0; i < Store::kSmsSendsPerNumberFromOthers; ++i) {
        const SmsCaller stranger{"id:s" + std::to_string(i),
                                 "10.0." + std::to_string(i / 50) + "." + std::to_string(i % 50),
                                 ""};
        const auto gate = store_->smsSendGate(phone, 1, stranger);
        ASSERT_TRUE(gate == Store::SmsSendGate::Open || gate == Store::SmsSendGate::CaptchaNeeded)
            << i;
        store_->recordSmsSend(phone, 1, stranger);
    }
    EXPECT_EQ(store_->smsSendGate(phone, 1, SmsCaller{"id:late", "10.9.9.9", ""}),
              Store::SmsSendGate::DeviceLimit);
    EXPECT_EQ(store_->smsSendGate(phone, 1, SmsCaller{"id:owner", "10.8.8.8", "u-owner", true}),
              Store::SmsSendGate::Open);
}

TEST_F(StoreTest, WrongGuessesVoidASmsCode) {
    const std::string phone = "13800001234";
    for (int wrong : {Store::kSmsCodeWrongTries - 1, Store::kSmsCodeWrongTries}) {
        std::string code = store_->issueSmsCode(phone, 1);
        std::string guess = code == "000000" ? "111111" : "000000";
        for (int i = 0; i < wrong; ++i) EXPECT_FALSE(store_->consumeSmsCode(phone, 1, guess));
        // One guess fewer than the limit leaves the code usable; the limit voids it.
        EXPECT_EQ(store_->consumeSmsCode(phone, 1, code), wrong < Store::kSmsCodeWrongTries)
            << wrong << " wrong guesses";
    }
    // A new code starts counting afresh.
    std::string code = store_->issueSmsCode(phone, 1);
    EXPECT_TRUE(store_->consumeSmsCode(phone, 1, code));
}

TEST_F(StoreTest, SessionsAreReplacedByANewLoginAndEndedOnce) {
    auto user = store_->createUser("13800001234", {{"isBindCard", 1}});
    ASSERT_TRUE(user);
    EXPECT_FALSE(store_->createUser("13800001234"));  // phone taken
    EXPECT_EQ(store_->userByPhone("13800001234")->userId, user->userId);

    auto first = store_->startSession(user->userId);
    auto second = store_->startSession(user->userId);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(store_->session(*first)->status, SessionStatus::Replaced);
    EXPECT_EQ(store_->session(*second)->status, SessionStatus::Active);
    EXPECT_TRUE(store_->endSession(*second));
    EXPECT_FALSE(store_->endSession(*second));
    EXPECT_EQ(store_->session(*second)->status, SessionStatus::Ended);
    EXPECT_FALSE(store_->session("unknown"));
    EXPECT_FALSE(store_->startSession("no such user"));

    EXPECT_TRUE(
        store_->updateUserState(user->userId, {{"approvalStatus", 3}, {"isBindCard", nullptr}}));
    auto state = store_->userById(user->userId)->state;
    EXPECT_EQ(state, nlohmann::json({{"approvalStatus", 3}}));
}

TEST_F(StoreTest, StateSurvivesReopening) {
    auto user = store_->createUser("13800001234");
    auto token = store_->startSession(user->userId);
    std::string code = store_->issueSmsCode("13800001234", 1);
    store_ = Store::open(dir_, clock_);
    ASSERT_TRUE(store_);
    EXPECT_EQ(store_->session(*token)->userId, user->userId);
    EXPECT_TRUE(store_->consumeSmsCode("13800001234", 1, code));
}

// Each account's uploads: one per path and slot (a new one replaces the last), and no more
// than the account's ceiling; a refused upload changes nothing, and another account's own
// uploads are not held back by it.
TEST_F(StoreTest, AnAccountsUploadsReplaceTheirSlotAndStayUnderTheCeiling) {
    auto upload = [](const std::string& userId, const std::string& plan, std::size_t bytes) {
        UploadRecord record;
        record.userId = userId;
        record.path = "dreamPlan/picture/change";
        record.fields = {{"dreamPlanId", plan}};
        record.fileBytes = std::string(bytes, 'p');
        return record;
    };
    constexpr std::size_t kPicture = 1536u << 10;
    // Forty pictures of one plan: the last one stays.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(store_->addUpload(upload("u1", "plan-0", kPicture), "dreamPlanId").kept,
                  UploadKept::Kept);
    EXPECT_EQ(store_->uploadsOf("u1"), std::make_pair(std::int64_t{1}, std::int64_t{kPicture}));

    // Forty plans' pictures: taken up to the ceiling, refused beyond it.
    int refused = 0;
    for (int i = 1; i <= 40; ++i) {
        const auto outcome =
            store_->addUpload(upload("u1", "plan-" + std::to_string(i), kPicture), "dreamPlanId");
        if (outcome.kept == UploadKept::AccountFull)
            ++refused;
        else
            ASSERT_EQ(outcome.kept, UploadKept::Kept);
    }
    const auto [count, bytes] = store_->uploadsOf("u1");
    EXPECT_LE(count, Store::kUploadsPerAccount);
    EXPECT_LE(bytes, Store::kUploadBytesPerAccount);
    EXPECT_EQ(bytes, count * std::int64_t{kPicture});
    EXPECT_EQ(refused, 41 - count);
    EXPECT_GT(refused, 0) << "the ceiling was reached";
    // A full account may still replace a picture it has; another account is not held back.
    EXPECT_EQ(store_->addUpload(upload("u1", "plan-1", kPicture / 2), "dreamPlanId").kept,
              UploadKept::Kept);
    EXPECT_EQ(store_->addUpload(upload("u2", "plan-1", kPicture), "dreamPlanId").kept,
              UploadKept::Kept);
}

// A write the file has no room for is told as such and undone whole: the picture it was to
// replace stays.
TEST_F(StoreTest, AnUploadTheDiskRefusesKeepsTheOneBefore) {
    UploadRecord record;
    record.userId = "u1";
    record.path = "uploadHeadImageByStream";
    record.fileBytes = "first";
    const auto first = store_->addUpload(record);
    ASSERT_EQ(first.kept, UploadKept::Kept);
    ASSERT_TRUE(fixture::leaveRoomForPages(store_->database(), 4));
    // Inside a transaction other writes share (as requests share one): theirs stay.
    auto tx = store_->transaction();
    UploadRecord other = record;
    other.userId = "u2";
    other.fileBytes = "other";
    const auto beside = store_->addUpload(other);
    ASSERT_EQ(beside.kept, UploadKept::Kept);
    record.fileBytes = std::string(1u << 20, 'x');
    EXPECT_EQ(store_->addUpload(record).kept, UploadKept::StorageFull);
    EXPECT_TRUE(tx.commit());
    EXPECT_TRUE(store_->uploadById(beside.id));
    auto kept = store_->uploadById(first.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->fileBytes, "first");
    EXPECT_EQ(store_->uploadsOf("u1"), std::make_pair(std::int64_t{1}, std::int64_t{5}));

    ASSERT_TRUE(fixture::endFullDisk(store_->database()));
    const auto second = store_->addUpload(record);
    EXPECT_EQ(second.kept, UploadKept::Kept);
    EXPECT_FALSE(store_->uploadById(first.id)) << "the picture it replaced went";
}
}  // namespace
