// The analytics collector answers on the same server as the app's protocols.

#include <QVBuildSettings.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/foundation/RunLoop.h"
#include "server/QVTestServer.h"
#include "server/ServerCore.h"
#include "server/collector/CollectorRoutes.h"

namespace {

// The key the collector must accept, taken from the settings of the edition this build is for. An
// edition other than 1 or 3 falls to edition 2's settings, so a new edition with its own key needs
// a case here, or the test below sends the wrong one.
std::string editionCollectorKey() {
    switch (KQVBuildEdition) {
        case 1:
            return KQVEdition1Settings.buriedPointAppKey;
        case 3:
            return KQVEdition3Settings.buriedPointAppKey;
        default:
            return KQVEdition2Settings.buriedPointAppKey;
    }
}

TEST(CollectorMount, AuthenticationIsAnsweredUnderTheCollectorPathOnly) {
    platform::RunLoop::main().useManualClock();
    QVTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    httplib::Client client("127.0.0.1", server.port());

    const std::string body = "userid=&appKey=" + editionCollectorKey() + "&rid=7&version=2.300000";
    auto accepted =
        client.Post("/collector/report/access", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    // Parsing with exceptions off turns a malformed body into a discarded value, which fails the
    // object check with the body printed instead of throwing out of the test.
    auto reply = nlohmann::json::parse(accepted->body, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << accepted->body;
    EXPECT_EQ(reply.value("status", 0), 1);
    ASSERT_EQ(server.core().collector()->accessRequests().size(), 1u);

    auto wrongKey = client.Post("/collector/report/access", "userid=&appKey=nope&rid=8&version=2.3",
                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrongKey);
    // The default of -1 keeps a reply without a status from passing for a refusal, which is 0.
    EXPECT_EQ(nlohmann::json::parse(wrongKey->body, nullptr, false).value("status", -1), 0);

    // Outside the collector's prefix the app's own routes (and their 404) apply.
    auto elsewhere = client.Post("/report/access", body, "application/x-www-form-urlencoded");
    // The body still carries the accepted key, so the path alone makes the difference.
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(elsewhere->status, 200);
}

}  // namespace
