// A credit card already on the account is recognised again after qv-server restarts: its
// number's digest is keyed with a secret the state folder keeps, not one of the process.

#include "server/ErrorCodes.h"
#include "server/Store.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

class CreditCardRestartTest : public ServerTest {
  protected:
    // The refusal's message; empty when the card may be added.
    std::string verify(const std::string& number) {
        auto reply = envelopeOf(send(newRequest(HttpMethod::Post, "v2/creditCard/verify",
                                                {{"bankSimpleCode", "CMB"},
                                                 {"bankCardNo", number},
                                                 {"cardOwner", "张三"},
                                                 {"identifierNo", "11010119900307123X"}})));
        if (reply["control"].value("error", 1L) == 0) return {};
        return reply["control"].value("message", std::string("(no message)"));
    }
    void restart() {
        core_.reset();
        core_ = std::make_unique<ServerCore>(ServerOptions{.stateDir = dir_});
        core_->clock().setFixedMs(kNow);
        std::string error;
        ASSERT_TRUE(core_->start(&error)) << error;
    }
};

TEST_F(CreditCardRestartTest, TheSameCardIsRefusedAfterARestart) {
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId, {{"userName", "张三"}, {"identityCard", "11010119900307123X"}}));
    std::string error;
    ASSERT_TRUE(core_->seedAccount(
        user_.userId,
        {{"creditCards", {{{"bankSimpleCode", "CMB"}, {"cardNo", "6225880012345678"}}}}}, &error))
        << error;
    const std::string duplicate = "该信用卡已添加，请勿重复添加";
    EXPECT_EQ(verify("6225880012345678"), duplicate);
    EXPECT_EQ(verify("6225880087654321"), "") << "another card";

    restart();
    EXPECT_EQ(verify("6225880012345678"), duplicate);
    EXPECT_EQ(verify("6225880087654321"), "");
}

}  // namespace
