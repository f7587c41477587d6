// The collector stand-in on its own: what it refuses and how it reads a batch.
#include <httplib.h>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPointDataUploadBuilder.h"
#include "QVBaseLib/QVBuriedPoint/QVJsonHepler.h"
#include "QVBuriedPointTestEnvironment.h"
#include "platform/foundation/Json.h"

namespace {

// Each test gets its own collector and talks to it over real HTTP on the loopback address, so
// tickets and stored batches never carry over between tests.
class CollectorRoutesTest : public ::testing::Test {
  protected:
    // A failed connection, a status other than 200 and an unreadable body all give null. Looking
    // up "status" in that null yields null again, which equals no expected number, so the check
    // fails instead of throwing.
    nlohmann::json post(const std::string& route, const std::string& body) {
        httplib::Client http("127.0.0.1", port());
        auto reply = http.Post("/collector/" + route, body, "application/x-www-form-urlencoded");
        if (!reply || reply->status != 200) return nullptr;
        return platform::Json::parse(reply->body).value_or(nullptr);
    }
    int port() {
        const std::string url = server_.rootUrl();
        return std::stoi(url.substr(url.rfind(':') + 1));
    }
    // Packs a value with the app's own builder, so the collector is tested against the encoding
    // the client really sends.
    static std::string field(const nlohmann::json& value) {
        return QVBuriedPointDataUploadBuilder::handleGZipJsonDataStringEvent(
            *QVJsonHepler::getJsonStringWithObject(value));
    }
    nlohmann::json access() {
        return post("report/access", std::string("userid=&appKey=") + kTestCollectorAppKey +
                                         "&rid=3&version=2.300000");
    }

    QVCollectorTestServer server_;
};

// The key decides: a user id with a wrong key is refused, an empty user id with the right key is
// accepted.
TEST_F(CollectorRoutesTest, AccessNeedsTheAppKey) {
    EXPECT_EQ(post("report/access", "userid=1&appKey=nope&rid=1&version=2.300000")["status"], 0);
    auto accepted = access();
    EXPECT_EQ(accepted["status"], 1);
    EXPECT_TRUE(accepted["result"]["ticket"].is_string());
    EXPECT_EQ(accepted["result"]["module"]["creditcard02"], true);
    EXPECT_EQ(accepted["result"]["module"].size(), 51u);
}

TEST_F(CollectorRoutesTest, UploadChecksTicketAndBatch) {
    auto granted = access();
    // The rid sits at the top level of the reply, the ticket inside "result"; an upload must
    // present both.
    const std::string rid = std::to_string(granted["rid"].get<long>());
    const std::string ticket = granted["result"]["ticket"];
    const nlohmann::json events = {{{"module", "buy"}, {"activityType", "buy001"}}};
    const nlohmann::json pub = {{"userId", "u"}, {"tranceId", ""}, {"tempUid", ""}};
    auto upload = [&](const std::string& r, const std::string& t, const std::string& data) {
        return post("report/upload", "rid=" + r + "&version=2.300000&ticket=" + t +
                                         "&data=" + data + "&public=" + field(pub) + "&view=");
    };
    // A wrong ticket or rid answers -2, an unusable batch 0. Appending a digit turns an rid of 12
    // into 129, which no longer matches the ticket.
    EXPECT_EQ(upload(rid, "forged", field(events))["status"], -2);
    EXPECT_EQ(upload(rid + "9", ticket, field(events))["status"], -2);
    EXPECT_EQ(upload(rid, ticket, "not%20base64")["status"], 0);
    EXPECT_EQ(upload(rid, ticket, field(nlohmann::json::array()))["status"], 0);
    // Checked before the first accepted upload, while any stored batch could only come from a
    // refused one.
    EXPECT_TRUE(server_.service().batches().empty());

    EXPECT_EQ(upload(rid, ticket, field(events))["status"], 1);
    EXPECT_EQ(server_.service().events(), events);
    EXPECT_EQ(server_.service().batches()[0].publicRecord, pub);

    server_.service().expireTickets();
    // The same request was accepted just before, so only the expiry can explain the refusal.
    EXPECT_EQ(upload(rid, ticket, field(events))["status"], -2);
}

}  // namespace
