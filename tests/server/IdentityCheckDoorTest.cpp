// The holder's ID number cannot be found by trying: the contract's ID check and the payment
// password reset's identity step share one counter and one lock, and a locked check refuses
// even the right number, saying so.

#include "server/ErrorCodes.h"
#include "server/Store.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "tests/server/ServerTestFixture.h"

namespace qvserver::fixture {
namespace {

// Both numbers have 18 characters and differ only in the last four, so a wrong try fails on its
// value and not on its length.
constexpr char kHolderId[] = "11010119900307777X";
constexpr char kWrongId[] = "110101199003070000";

class IdentityCheckDoorTest : public ServerTest {
  protected:
    // The base set-up must run first, since the write below uses its core_ and user_.
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(core_->store().updateUserState(
            user_.userId, {{"userName", "张三"}, {"identityCard", kHolderId}}));
    }
    nlohmann::json contract(const std::string& id) {
        return envelopeOf(send(newRequest(HttpMethod::Post, "v1/user/contract/verify/identityCard",
                                          {{"identityCard", id}})));
    }
    // The name matches the one stored in SetUp, so the ID number alone decides the outcome; this
    // route takes it in base64, the contract's as it is.
    nlohmann::json reset(const std::string& id) {
        return signedOldCall("password/forgetPaymentPassword",
                             {{"identityCard", platform::base64Encode(id)}, {"name", "张三"}});
    }
    // A missing error field reads as 1, so a malformed reply cannot pass for a success.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    static std::string message(const nlohmann::json& envelope) {
        return envelope["control"].value("message", "");
    }
};

TEST_F(IdentityCheckDoorTest, TheContractsCheckLocksAfterTheBoundAndSaysSo) {
    // Starting at 1 makes one try fewer than the bound: were it 5, four tries get the plain
    // message and the fifth, after the loop, locks.
    for (int i = 1; i < kHolderIdentityTries; ++i) {
        const auto wrong = contract(kWrongId);
        EXPECT_NE(error(wrong), 0);
        EXPECT_EQ(message(wrong), "身份证号码不正确") << "try " << i;
    }
    EXPECT_EQ(message(contract(kWrongId)), kMessageHolderIdentityLocked) << "the last try locks";
    const auto right = contract(kHolderId);
    EXPECT_NE(error(right), 0);
    EXPECT_EQ(message(right), kMessageHolderIdentityLocked);
    EXPECT_FALSE(right["data"].contains("openId")) << "a locked check hands out no agreement id";
}

TEST_F(IdentityCheckDoorTest, TheContractAndTheResetShareOneCounter) {
    struct Case {
        const char* name;
        int contractWrong;
        int resetWrong;
    };
    // The wrong tries of each case add up to exactly the bound, split over both routes, so
    // separate counters would leave both unlocked.
    const Case cases[] = {
        {"contract first", kHolderIdentityTries - 1, 1},
        {"reset first", 1, kHolderIdentityTries - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same user serves both cases, and the one before ends locked.
        ASSERT_TRUE(core_->store().updateUserState(user_.userId,
                                                   {{"paymentPasswordIdentityErrorCount", 0}}));
        for (int i = 0; i < c.contractWrong; ++i) contract(kWrongId);
        for (int i = 0; i < c.resetWrong; ++i) reset(kWrongId);
        // The right number is sent, so only the lock can explain a refusal.
        EXPECT_EQ(message(contract(kHolderId)), kMessageHolderIdentityLocked);
        EXPECT_EQ(message(reset(kHolderId)), kMessageHolderIdentityLocked);
    }
    // Below the bound a right answer passes and starts the count again.
    ASSERT_TRUE(
        core_->store().updateUserState(user_.userId, {{"paymentPasswordIdentityErrorCount", 0}}));
    // Each route clears the count the other ran up. If the reset's success left it standing, the
    // next round of wrong tries would reach the bound and the contract's right answer would be
    // refused.
    for (int i = 1; i < kHolderIdentityTries; ++i) contract(kWrongId);
    EXPECT_EQ(error(reset(kHolderId)), 0);
    for (int i = 1; i < kHolderIdentityTries; ++i) reset(kWrongId);
    const auto passed = contract(kHolderId);
    EXPECT_EQ(error(passed), 0) << message(passed);
    EXPECT_FALSE(passed["data"].value("openId", "").empty());
}

}  // namespace
}  // namespace qvserver::fixture
