#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "server/ServerClock.h"
#include "server/Store.h"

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

}  // namespace
