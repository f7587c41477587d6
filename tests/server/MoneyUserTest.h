#pragma once
// A server test whose users hold money: a fresh user with a balance, a bound card and a
// payment password, members seeded on top, a pay token granted, and a route's handler run
// as the user's request would run it, inside one transaction, at a given time.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "server/Router.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

namespace qvserver::fixture {

class MoneyUserTest : public ServerTest {
  protected:
    // `phone` with 5,000.00 on the balance, the card `cardNo` and the payment `password`.
    std::string newMoneyUser(const std::string& phone, const std::string& password,
                             const std::string& cardNo) {
        auto user = core_->createUserWithSession(phone);
        EXPECT_TRUE(user);
        if (!user) return {};
        EXPECT_TRUE(core_->store().updateUserState(
            user->userId,
            {{"paymentPasswordStatus", 1}, {"paymentPasswordMd5", md5Upper(password)}}));
        std::string error;
        EXPECT_TRUE(applyAccountMoney(
            core_->store(), core_->ledger(), user->userId,
            {{"demandFen", 500000}, {"debitCard", {{"bankName", "招商银行"}, {"cardNo", cardNo}}}},
            &error))
            << error;
        return user->userId;
    }
    void seed(const std::string& userId, const nlohmann::json& members) {
        std::string error;
        EXPECT_TRUE(core_->seedAccount(userId, members, &error)) << error;
    }
    void grantPayToken(const std::string& userId, std::int64_t checkType, std::int64_t issuedMs) {
        EXPECT_TRUE(core_->store().updateUserState(userId, {{"payToken", "PT"},
                                                            {"payTokenCheckType", checkType},
                                                            {"payTokenIssuedMs", issuedMs}}));
    }
    Reply callAt(std::int64_t nowMs, const std::string& userId, const std::string& path,
                 const nlohmann::json& params) {
        const Route* route = core_->router().find("POST", path);
        if (!route) route = core_->router().find("GET", path);
        if (!route) return Reply::fail(-1, "no route " + path);
        RequestContext ctx;
        ctx.protocol = route->protocol;
        ctx.method = route->method;
        ctx.path = path;
        ctx.params = params;
        ctx.userId = userId;
        ctx.nowMs = nowMs;
        ctx.origin = "http://127.0.0.1";
        ctx.store = &core_->store();
        ctx.ledger = &core_->ledger();
        ctx.clock = &core_->clock();
        auto tx = core_->store().transaction();
        Reply reply = route->handler(ctx);
        EXPECT_TRUE(tx.commit());
        return reply;
    }
};

}  // namespace qvserver::fixture
