// Request bodies arrive in the connection loop, never on a worker: clients that announce a
// body and then hold it back (after "Expect: 100-continue", or part way through) keep no one
// else waiting, a body a route does not read is refused at its head, and one client address
// cannot take the room every other client's uploads need.

#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/HttpConnections.h"
#include "server/RequestBodyRules.h"
#include "server/collector/CollectorRoutes.h"
#include "tests/server/LoopbackRawClient.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

std::string headOf(const std::string& path, std::size_t length, bool expectContinue,
                   const std::string& contentType = "multipart/form-data; boundary=b",
                   const std::string& moreLines = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType +
           "\r\nAccept: application/gzip+encrypt+json\r\nContent-Length: " +
           std::to_string(length) + "\r\n" + (expectContinue ? "Expect: 100-continue\r\n" : "") +
           moreLines + "\r\n";
}

// The status of a reply (skipping an interim 100), its content type and its body.
struct RawReply {
    int status = 0;
    bool continued = false;  // a "100 Continue" came first
    std::string contentType;
    std::string body;
};

RawReply parseReply(std::string text) {
    RawReply reply;
    if (text.rfind(kContinueReply, 0) == 0) {
        reply.continued = true;
        text.erase(0, sizeof kContinueReply - 1);
    }
    if (text.rfind("HTTP/1.1 ", 0) != 0) return reply;
    reply.status = std::atoi(text.c_str() + 9);
    const std::size_t head = text.find("\r\n\r\n");
    if (head == std::string::npos) return reply;
    if (auto at = text.find("Content-Type: "); at < head)
        reply.contentType = text.substr(at + 14, text.find("\r\n", at) - at - 14);
    reply.body = text.substr(head + 4);
    return reply;
}

nlohmann::json envelopeIn(const RawReply& reply) {
    auto plain = decodeReply(reply.body, reply.contentType);
    auto json = plain ? platform::Json::parse(*plain) : std::nullopt;
    return json.value_or(nlohmann::json::object());
}

// A signed-in request on a new connection, as the app sends it; how long its answer took
// is only recorded.
void probeIsServed(ServerCore& core, const NewUserSession& user, platform::HttpClient& client,
                   const std::string& figureName) {
    HttpRequest request;
    request.url = core.baseURL() + "v1/cash/withdrawals";
    request.headers.set("Accept", "application/gzip+encrypt+json");
    request.headers.set("DeviceSign", deviceSignHeader(kNow));
    request.headers.set("Authorization", authorization(user.userId, user.token));
    request.timeout = 15;  // a guard only: a held server lets it wait 20 s
    std::optional<HttpResponse> response;
    const auto started = std::chrono::steady_clock::now();
    client.send(std::move(request), [&](HttpResponse r) { response = std::move(r); });
    ASSERT_TRUE(pumpUntil([&] { return response.has_value(); }));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    ::testing::Test::RecordProperty(figureName, std::to_string(waited.count()));
    ASSERT_FALSE(response->error) << response->error->message;
    ASSERT_EQ(response->statusCode, 200);
    auto plain =
        decodeReply(response->bodyText(), response->headers.get("Content-Type").value_or(""));
    ASSERT_TRUE(plain);
    EXPECT_EQ(platform::Json::parse(*plain).value_or(nullptr)["control"]["error"], 0);
}

// 64 clients, each from an address of its own, announce a picture upload and hold its body
// back: after "Expect: 100-continue" they send nothing, or they send 330 KB of it and stop.
// A signed-in request on a new connection is answered while all 64 are still held.
void sixtyFourHeldBodiesLeaveRoomForAProbe(ServerCore& core, const NewUserSession& user,
                                           SSL_CTX* tls, platform::HttpClient& probeClient) {
    constexpr std::size_t kAnnounced = 512 * 1024;
    const std::string part(330 * 1024, 'x');
    for (const bool expectContinue : {true, false}) {
        SCOPED_TRACE(expectContinue ? "100-continue, then nothing" : "330 KB, then nothing");
        std::vector<std::unique_ptr<LoopbackRawClient>> held;
        // Addresses of their own each time: the last time's room may not be given back yet,
        // and an address holding room takes no more of its kept part.
        const int firstAddress = expectContinue ? 2 : 66;
        for (int i = 0; i < 64; ++i) {
            held.push_back(std::make_unique<LoopbackRawClient>(
                core.port(), "127.0.0." + std::to_string(firstAddress + i), tls));
            ASSERT_TRUE(held.back()->connected());
            ASSERT_TRUE(held.back()->send(
                headOf("/app/uploadHeadImageByStream", kAnnounced, expectContinue)));
            if (expectContinue) {
                ASSERT_EQ(held.back()->readReply(), kContinueReply) << "the body will be read";
            } else {
                ASSERT_TRUE(held.back()->send(part));
            }
        }
        probeIsServed(core, user, probeClient,
                      std::string(tls ? "tls" : "plain") + (expectContinue ? "Continue" : "Part") +
                          "ProbeWaitMs");
        for (auto& client : held) {
            EXPECT_EQ(client->pending(), "");
            EXPECT_FALSE(client->closed()) << "still held when the probe was answered";
        }
    }
}

class HeldBodiesTest : public ServerTest {};

TEST_F(HeldBodiesTest, SixtyFourHeldBodiesKeepNoOneWaiting) {
    sixtyFourHeldBodiesLeaveRoomForAProbe(*core_, user_, nullptr, client_);
}

TEST(HeldBodiesOverTls, SixtyFourHeldBodiesKeepNoOneWaiting) {
    const std::string dir = makeTempDir();
    {
        ServerCore core(ServerOptions{.stateDir = dir, .tls = true});
        core.clock().setFixedMs(kNow);
        std::string error;
        ASSERT_TRUE(core.start(&error)) << error;
        auto user = core.createUserWithSession(kPhone);
        ASSERT_TRUE(user);
        SSL_CTX* tls = SSL_CTX_new(TLS_client_method());
        ASSERT_TRUE(tls);
        SSL_CTX_set_verify(tls, SSL_VERIFY_PEER, nullptr);
        ASSERT_EQ(SSL_CTX_load_verify_locations(tls, core.tlsCertificatePath().c_str(), nullptr),
                  1);
        platform::HttpClient probeClient;
        ASSERT_TRUE(probeClient.setTrustedCertificateFile(core.tlsCertificatePath()));
        sixtyFourHeldBodiesLeaveRoomForAProbe(core, *user, tls, probeClient);
        SSL_CTX_free(tls);
    }
    platform::FileUtil::removeItem(dir);
}

// A body above what its route reads is refused at its head, in the route's own protocol,
// before any of it is sent: no "100 Continue" asks for it.
TEST_F(HeldBodiesTest, ABodyTooLargeForItsRouteIsRefusedAtItsHead) {
    struct Case {
        const char* name;
        std::string path;
        std::size_t length;
        std::string contentType;
    };
    const Case cases[] = {
        {"new protocol, no upload", "/app/test/echo", kPlainBodyLimit + 1,
         "application/encrypt+json"},
        {"old protocol form", "/app/test/oldEcho", kPlainBodyLimit + 1,
         "application/x-www-form-urlencoded"},
        {"picture upload", "/app/uploadHeadImageByStream", kUploadBodyLimit + 1,
         "multipart/form-data; boundary=b"},
        {"collector upload", "/collector/report/upload", collector::kMaxUploadBodyBytes + 1,
         "application/x-www-form-urlencoded"},
        {"collector access", "/collector/report/access", 1024 * 1024,
         "application/x-www-form-urlencoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackRawClient client(core_->port(), "127.0.0.2");
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(headOf(c.path, c.length, true, c.contentType)));
        const RawReply reply = parseReply(client.readReply());
        EXPECT_FALSE(reply.continued);
        EXPECT_EQ(reply.status, 413);
        if (c.path.rfind("/collector/", 0) == 0) {
            auto json = platform::Json::parse(reply.body).value_or(nullptr);
            EXPECT_EQ(json["status"], 0) << reply.body;
        } else {
            auto envelope = envelopeIn(reply);
            EXPECT_EQ(envelope["control"]["error"], KQVErrorCodeBadRequest) << reply.body;
            EXPECT_EQ(envelope["control"]["message"], kMessageBadRequest);
            if (c.path == "/app/test/oldEcho") {
                EXPECT_EQ(envelope["control"]["type"], 150);
            }
        }
        EXPECT_TRUE(client.closesNext());
    }

    // Within the limit, the body is asked for and read, and the route answers it.
    const std::string body = encryptRequestBody({{"note", std::string(40 * 1024, 'n')}});
    LoopbackRawClient client(core_->port(), "127.0.0.2");
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(headOf("/app/test/echo", body.size(), true, "application/encrypt+json",
                                   "DeviceSign: " + deviceSignHeader(kNow) + "\r\n")));
    ASSERT_EQ(client.readReply(), kContinueReply);
    ASSERT_TRUE(client.send(body));
    const RawReply reply = parseReply(client.readReply());
    EXPECT_FALSE(reply.continued) << "one interim reply only";
    EXPECT_EQ(reply.status, 200);
    auto echoed = envelopeIn(reply);
    EXPECT_EQ(echoed["control"]["error"], 0) << echoed["control"].dump();
    EXPECT_EQ(echoed["data"]["params"]["note"].dump().size(), 40u * 1024 + 2);
}

// Bodies above the free size hold room from their head until they are served: one address at
// most kBodiesPerAddress of them and its share of bytes, everyone kBodyRoomBytes, of which the
// last kBodyRoomKept only for an address's first body. A body refused for room is told "busy"
// at its head, and room comes back once a body is served.
TEST_F(HeldBodiesTest, OneAddressCannotTakeTheRoomOfAll) {
    const std::string upload = "/app/uploadHeadImageByStream";
    constexpr std::size_t kMb = 1024 * 1024;
    auto announce = [&](const std::string& from, std::size_t length) {
        auto client = std::make_unique<LoopbackRawClient>(core_->port(), from);
        EXPECT_TRUE(client->connected());
        EXPECT_TRUE(client->send(headOf(upload, length, true)));
        return client;
    };
    auto refusedAsBusy = [](LoopbackRawClient& client) {
        const RawReply reply = parseReply(client.readReply());
        EXPECT_FALSE(reply.continued);
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(envelopeIn(reply)["control"]["error"], KQVErrorCodeServerBusy) << reply.body;
    };
    std::vector<std::unique_ptr<LoopbackRawClient>> held;
    auto taken = [&](const std::string& from, std::size_t length) {
        held.push_back(announce(from, length));
        ASSERT_EQ(held.back()->readReply(), kContinueReply) << from << " " << length;
    };
    // One address: as many bodies as it may hold at once, and then one more.
    for (std::size_t i = 0; i < kBodiesPerAddress; ++i) taken("127.0.0.2", kMb);
    refusedAsBusy(*announce("127.0.0.2", kMb));
    // Its bytes: what is left of its share, and then a byte more.
    const std::size_t left = kBodyRoomPerAddress - kBodiesPerAddress * kMb;
    ASSERT_GT(left, kFreeBodyBytes);
    taken("127.0.0.3", left);
    taken("127.0.0.3", kBodyRoomPerAddress - left);
    refusedAsBusy(*announce("127.0.0.3", kFreeBodyBytes + 1));
    // Small bodies need no room.
    refusedAsBusy(*announce("127.0.0.2", kFreeBodyBytes + 1));
    {
        auto small = announce("127.0.0.2", kFreeBodyBytes);
        ASSERT_EQ(small->readReply(), kContinueReply);
    }
    // Everyone: with 24 MB taken, other addresses fill the room outside the kept part...
    static_assert(kBodyRoomBytes == 64 * kMb && kBodyRoomKept == 16 * kMb &&
                  kBodyRoomPerAddress == 16 * kMb && kUploadBodyLimit == 8 * kMb);
    taken("127.0.0.4", kUploadBodyLimit);
    taken("127.0.0.4", kUploadBodyLimit);
    taken("127.0.0.5", kUploadBodyLimit);
    // ...and then an address that holds room is refused more, though the kept part is free,
    refusedAsBusy(*announce("127.0.0.5", kUploadBodyLimit));
    // while addresses that hold none still get room for a body each, until all is taken.
    taken("127.0.0.6", kUploadBodyLimit);
    taken("127.0.0.7", kUploadBodyLimit);
    refusedAsBusy(*announce("127.0.0.8", kMb));

    // A body that arrives is served and gives its room back.
    ASSERT_TRUE(held.front()->send(std::string(kMb, 'x')));
    const RawReply served = parseReply(held.front()->readReply());
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(envelopeIn(served)["control"]["error"], KQVErrorCodeBadRequest) << "not multipart";
    // The room is given back just after the reply goes out: the next head may come first.
    EXPECT_TRUE(qvtest::waitWithoutRunning([&] {
        auto again = announce("127.0.0.8", kMb);
        if (parseReply(again->readReply()).status == 503) return false;
        held.push_back(std::move(again));
        return true;
    }));
}

// Four addresses announce eight 2 MB bodies each and hold them back: the room they get leaves
// a picture upload from another address served.
TEST_F(HeldBodiesTest, FourAddressesHoldingBodiesLeaveAPictureUploadServed) {
    std::vector<std::unique_ptr<LoopbackRawClient>> held;
    std::size_t continued = 0;
    for (int address = 2; address < 6; ++address) {
        for (std::size_t i = 0; i < kBodiesPerAddress; ++i) {
            held.push_back(std::make_unique<LoopbackRawClient>(
                core_->port(), "127.0.0." + std::to_string(address)));
            ASSERT_TRUE(held.back()->connected());
            ASSERT_TRUE(
                held.back()->send(headOf("/app/uploadHeadImageByStream", 2 * 1024 * 1024, true)));
            const std::string reply = held.back()->readReply();
            continued += reply == kContinueReply;
            if (reply != kContinueReply) {
                EXPECT_EQ(parseReply(reply).status, 503);
            }
        }
    }
    RecordProperty("heldBodies", std::to_string(continued));
    // A head picture of 1 MB (larger than the app sends, under the server's bound), from the
    // fixture's own address.
    std::string picture = "\xff\xd8\xff\xe0";
    picture.resize(1024 * 1024, 'p');
    picture += "\xff\xd9";
    const auto reply = send(headPictureUpload(picture));
    EXPECT_EQ(reply.statusCode, 200);
    EXPECT_EQ(errorOf(reply), 0);
}

}  // namespace
