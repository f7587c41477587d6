// A handler that throws has its writes undone: the request is answered busy and the store
// is as it was, whatever the handler wrote before it threw.

#include "server/ErrorCodes.h"
#include "server/Store.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

class HandlerRollbackTest : public ServerTest {
  protected:
    void addRoutes(Router& router) override {
        router.add({.method = "GET",
                    .path = "test/writesThenThrows",
                    .auth = Auth::Required,
                    .handler = [](RequestContext& ctx) -> Reply {
                        ctx.store->updateUserState(*ctx.userId, {{"halfDone", 1}});
                        throw std::runtime_error("after the write");
                    }});
    }
};

TEST_F(HandlerRollbackTest, AThrowingHandlersWritesAreUndone) {
    EXPECT_EQ(errorOf(send(newRequest(HttpMethod::Get, "test/writesThenThrows"))),
              KQVErrorCodeServerBusy);
    auto user = core_->store().userById(user_.userId);
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->state.contains("halfDone"));
    // The session and the store still serve the next request.
    EXPECT_EQ(errorOf(send(newRequest(HttpMethod::Get, "test/echo"))), 0);
}

}  // namespace
