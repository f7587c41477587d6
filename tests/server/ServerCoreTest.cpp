// Real round trips against the server core on 127.0.0.1, with a client made of the
// platform's HttpClient and crypto, as the app builds its requests.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "server/HttpConnections.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// A plain TCP connection to the server (loopback), to see what happens on one connection;
// with tls, a TLS session over it that trusts that context's certificate.
class RawConnection {
  public:
    // The delegated constructor opens the TCP socket first. When that fails, this one returns with
    // ssl_ still null, so connected() stays false and the destructor has only the descriptor to
    // release.
    RawConnection(int port, SSL_CTX* tls) : RawConnection(port) {
        if (!connected_) return;
        const int one = 1;  // the handshake's last flight goes out at once
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ssl_ = SSL_new(tls);
        // The order matters: each step needs the one before it, and && stops at the first failure.
        // connected_ is set anew here, so for a TLS connection it means that the whole handshake
        // went through, with the certificate check if the context asks for one, and not just that
        // TCP connected. The receive timeout set on the socket also bounds the reads of the
        // handshake.
        connected_ = ssl_ && SSL_set_fd(ssl_, fd_) == 1 && SSL_connect(ssl_) == 1;
    }
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        timeval timeout{5, 0};  // a server that stops answering fails the test, not hangs it
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect leaves connected_ false and throws nothing, so tests assert connected()
        // before they send anything.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() {
        // SSL_free accepts null, which covers plain connections. It does not close a descriptor
        // given through SSL_set_fd, so the close below is still needed. No TLS closing message is
        // sent: the server just sees the TCP connection end.
        SSL_free(ssl_);
        ::close(fd_);
    }
    bool connected() const { return connected_; }

    // Sends one GET and reads its reply (head and body by Content-Length); "" when the
    // connection ends first.
    std::string get(const std::string& path) {
        // The blank line ends the head, so this is a whole request. It carries no session or
        // device headers, and it does not ask for the connection to be closed, which lets a test
        // call get again on the same connection.
        return finish("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    // Sends part of a request; false when it cannot.
    bool sendPart(const std::string& bytes) {
        // In its default mode SSL_write on a blocking socket reports success only once all the
        // bytes are written, so a positive result is enough. The plain send has to compare the
        // count, since it may take fewer. MSG_NOSIGNAL turns a write to a closed connection into a
        // false return; without it SIGPIPE would end the whole test process.
        if (ssl_) return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) > 0;
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Sends the rest of a request and reads its reply.
    std::string finish(const std::string& rest) {
        if (!sendPart(rest)) return {};
        std::string reply;
        std::size_t headEnd = std::string::npos;
        std::size_t length = 0;
        // Reading goes on until the head is complete and the promised body has followed it. With
        // the blank line found at offset 100 and a Content-Length of 20, the loop stops once 100 +
        // 4 + 20 = 124 bytes are there. Without a Content-Length the length stays 0, and the reply
        // counts as complete at the end of its head.
        while (headEnd == std::string::npos || reply.size() < headEnd + 4 + length) {
            char buffer[4096];
            const ssize_t n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                                   : ::recv(fd_, buffer, sizeof buffer, 0);
            // End of stream, an error and the 5 s receive timeout all end here. What had arrived
            // is thrown away, so a cut reply cannot pass for a whole one: the tests look for a
            // status line at its start, and "" has none.
            if (n <= 0) return {};
            reply.append(buffer, static_cast<std::size_t>(n));
            // The search covers the whole reply gathered so far, so a blank line split over two
            // reads is still found. Once headEnd is set, the first half of the condition keeps the
            // head from being parsed again.
            if (headEnd == std::string::npos &&
                (headEnd = reply.find("\r\n\r\n")) != std::string::npos) {
                // The name is matched in exactly this spelling. Comparing with headEnd rules out a
                // match inside the body as well as npos, which is larger than any offset. The 16
                // skips "Content-Length: " itself, and stoul stops at the carriage return after
                // the digits.
                auto at = reply.find("Content-Length: ");
                if (at < headEnd) length = std::stoul(reply.substr(at + 16));
            }
        }
        return reply;
    }
    // True when the server closed the connection (end of stream).
    bool closedByServer() {
        char byte = 0;
        // Only an orderly close gives 0. A timeout or a reset gives -1 and an unread byte gives 1,
        // and both count as not closed. Call it once the last reply has been read in full, since
        // it takes a byte from the stream if there is one.
        return ::recv(fd_, &byte, 1, 0) == 0;
    }

  private:
    int fd_;
    // Null means a plain connection: sendPart and finish choose between the TLS calls and the
    // socket calls by it.
    SSL* ssl_ = nullptr;
    bool connected_ = false;
};

}  // namespace

TEST_F(ServerTest, NewProtocolPostRoundTrip) {
    nlohmann::json params = {{"amount", "100.00"}, {"name", "张三"}, {"count", 3}};
    // The echo route hands back the parameters and the user it worked out, so one exchange proves
    // both directions: the server could read the request, and the client can read the reply. The
    // Chinese name checks that text outside ASCII survives both.
    auto response = send(newRequest(HttpMethod::Post, "test/echo", params));
    EXPECT_EQ(response.headers.get("Content-Type"), "application/gzip+encrypt+json");
    auto envelope = envelopeOf(response);
    EXPECT_EQ(envelope["control"]["error"], 0);
    EXPECT_EQ(envelope["control"]["type"], 0);
    EXPECT_EQ(envelope["control"]["serverTime"], kNow);
    EXPECT_EQ(envelope["data"]["params"], params);
    EXPECT_EQ(envelope["data"]["userId"], user_.userId);

    // The reply alone would not show what the server took in, so its own log is checked too. The
    // path there includes the "/app" prefix, and the parameters are the readable ones, not the
    // encoded body.
    auto seen = core_->lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->path, "/app/test/echo");
    EXPECT_EQ(seen->params, params);
    EXPECT_EQ(seen->header("authorization"), authorization(user_.userId, user_.token));
}

TEST_F(ServerTest, RepliesTakeTheFormTheAcceptHeaderAsks) {
    // The four types are the combinations of compressed or not and encrypted or not. The reply
    // must name the very type that was asked for and also decode to the same data, so a right
    // label on a wrongly encoded body fails as well.
    for (const char* accept : {"application/gzip+encrypt+json", "application/encrypt+json",
                               "application/gzip+json", "application/json"}) {
        SCOPED_TRACE(accept);
        auto request = newRequest(HttpMethod::Get, "test/echo", {{"q", "1"}});
        request.headers.set("Accept", accept);
        auto response = send(std::move(request));
        EXPECT_EQ(response.headers.get("Content-Type"), accept);
        EXPECT_EQ(envelopeOf(response)["data"]["params"]["q"], "1");
    }
}

TEST_F(ServerTest, SessionChecks) {
    auto other = core_->createUserWithSession("13900001111");
    auto ended = core_->createUserWithSession("13900002222");
    auto replaced = core_->createUserWithSession("13900003333");
    ASSERT_TRUE(other && ended && replaced);
    // These two steps retire a session in different ways, and the table below expects different
    // errors for them: an ended one is just invalid, while one pushed out by a newer login tells
    // the client that it was kicked offline. The variable replaced keeps the older token, since
    // the result of startSession is only checked for success.
    ASSERT_TRUE(core_->store().endSession(ended->token));
    ASSERT_TRUE(core_->store().startSession(replaced->userId));  // a newer login elsewhere

    struct Case {
        const char* name;
        std::optional<std::string> header;
        long error;
    };
    // Each row spoils one thing. In "token of another user" both the user id and the token exist,
    // but they do not belong together, so a check of the token alone would let it pass. "signed
    // out" is the header with an empty id and an empty token around the colon.
    const Case cases[] = {
        {"valid", authorization(user_.userId, user_.token), 0},
        {"no header", std::nullopt, KQVErrorCodeTokenInvalid},
        {"signed out", "basic " + platform::base64Encode(":"), KQVErrorCodeTokenInvalid},
        {"unknown token", authorization(user_.userId, "00FF"), KQVErrorCodeTokenInvalid},
        {"token of another user", authorization(user_.userId, other->token),
         KQVErrorCodeTokenInvalid},
        {"ended session", authorization(ended->userId, ended->token), KQVErrorCodeTokenInvalid},
        {"replaced session", authorization(replaced->userId, replaced->token),
         KQVErrorCodeKickedOffline},
        {"not basic", "bearer " + user_.token, KQVErrorCodeTokenInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = newRequest(HttpMethod::Get, "v1/cash/withdrawals");
        // No value means that the header is taken off, because newRequest has already put one on
        // for the fixture's user. Skipping this step would send a valid session and the "no
        // header" case would test nothing.
        if (c.header) {
            request.headers.set("Authorization", *c.header);
        } else {
            request.headers.remove("Authorization");
        }
        auto envelope = envelopeOf(send(std::move(request)));
        EXPECT_EQ(envelope["control"]["error"], c.error);
        if (c.error != 0) {
            EXPECT_FALSE(envelope["control"]["message"].get<std::string>().empty());
        }
    }
}

TEST_F(ServerTest, DeviceSignTimeMustBeNearTheServerClock) {
    const std::int64_t minute = 60 * 1000;
    struct Case {
        const char* name;
        std::optional<std::string> header;
        long error;
    };
    // A header that can be read but whose time is off gives the time difference error, and one
    // that cannot be read gives bad request. The rows at 4 and 6 minutes put the limit somewhere
    // between them, on both sides of the clock. A time in seconds is a thousandth of the expected
    // value, so it lies far behind rather than being unreadable.
    const Case cases[] = {
        {"now", deviceSignHeader(kNow), 0},
        {"4 min ahead", deviceSignHeader(kNow + 4 * minute), 0},
        {"4 min behind", deviceSignHeader(kNow - 4 * minute), 0},
        {"6 min ahead", deviceSignHeader(kNow + 6 * minute), KQVErrorCodeTimeDifference},
        {"6 min behind", deviceSignHeader(kNow - 6 * minute), KQVErrorCodeTimeDifference},
        {"in seconds", deviceSignHeader(kNow / 1000), KQVErrorCodeTimeDifference},
        {"empty", std::string(), KQVErrorCodeBadRequest},
        {"missing", std::nullopt, KQVErrorCodeBadRequest},
        {"not RSA", platform::base64Encode(std::string(kDeviceSign) + "|" + std::to_string(kNow)),
         KQVErrorCodeBadRequest},
        {"RSA of other text",
         platform::base64Encode(platform::base64DecodeLenient(rsaField("hello")).value()),
         KQVErrorCodeBadRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = newRequest(HttpMethod::Get, "v1/operation/banners", {{"bannerType", 2}});
        // An empty header and a missing one are separate cases, so the optional decides between
        // set and remove, and an empty string still goes out as a header.
        if (c.header) {
            request.headers.set("DeviceSign", *c.header);
        } else {
            request.headers.remove("DeviceSign");
        }
        auto envelope = envelopeOf(send(std::move(request)));
        EXPECT_EQ(envelope["control"]["error"], c.error);
        EXPECT_EQ(envelope["control"]["serverTime"], kNow);  // the client re-syncs from it
    }
}

TEST_F(ServerTest, RechargeStatusAndWithdrawalsFollowTheUsersState) {
    // This first call reads the account before any state is written for it, so the values below
    // are its defaults. The phone number comes back masked, with just its first three and last
    // four digits.
    auto status = envelopeOf(send(newRequest(HttpMethod::Get, "v1/recharge/status",
                                             {{"latitude", "0"}, {"longitude", "0"}})));
    EXPECT_EQ(status["control"]["error"], 0);
    EXPECT_EQ(status["data"]["isBindCard"], 0);
    EXPECT_EQ(status["data"]["demandStatus"], 1);
    EXPECT_EQ(status["data"]["payCheck"]["checkType"], 1);
    EXPECT_EQ(status["data"]["phoneNumber"], "138****1234");

    ASSERT_TRUE(core_->store().updateUserState(user_.userId, {{"isBindCard", 1},
                                                              {"approvalStatus", 4},
                                                              {"paymentPasswordStatus", 1},
                                                              {"buyStatus", 1},
                                                              {"buyMessage", "今日额度已满"}}));
    // The same request is sent again with the same session. The changed answers show that the
    // route reads the stored state on each call and does not keep what it found at login or at the
    // first call.
    status = envelopeOf(send(newRequest(HttpMethod::Get, "v1/recharge/status",
                                        {{"latitude", "0"}, {"longitude", "0"}})));
    EXPECT_EQ(status["control"]["error"], 0);  // a refusal is a success with a message
    EXPECT_EQ(status["control"]["message"], "今日额度已满");
    EXPECT_EQ(status["data"]["isBindCard"], 1);
    EXPECT_EQ(status["data"]["buyStatus"], 1);
    EXPECT_EQ(status["data"]["payCheck"]["checkType"], 2);

    // A different route must report the same two members, so both read one state. A change that
    // gives either route a copy of its own would show here.
    auto withdrawals = envelopeOf(send(newRequest(HttpMethod::Get, "v1/cash/withdrawals")));
    EXPECT_EQ(withdrawals["data"]["isBindCard"], 1);
    EXPECT_EQ(withdrawals["data"]["approvalStatus"], 4);
}

TEST_F(ServerTest, OperationBanners) {
    core_->store().setBanner(4, {"https://img.example/b.png", "https://m.example/p", 1});
    auto set =
        envelopeOf(send(newRequest(HttpMethod::Get, "v1/operation/banners", {{"bannerType", 4}})));
    EXPECT_EQ(set["data"], nlohmann::json({{"imageUrl", "https://img.example/b.png"},
                                           {"linkUrl", "https://m.example/p"},
                                           {"bannerStatus", 1}}));
    // Type 6 was not set, and that is no error: the reply has the same three members with empty
    // addresses and status 0, so the client can read it in the same way. A type that is missing or
    // is not a number is refused instead.
    auto unset =
        envelopeOf(send(newRequest(HttpMethod::Get, "v1/operation/banners", {{"bannerType", 6}})));
    EXPECT_EQ(unset["data"],
              nlohmann::json({{"imageUrl", ""}, {"linkUrl", ""}, {"bannerStatus", 0}}));
    EXPECT_EQ(errorOf(send(newRequest(HttpMethod::Get, "v1/operation/banners"))),
              KQVErrorCodeBadRequest);
    EXPECT_EQ(
        errorOf(send(newRequest(HttpMethod::Get, "v1/operation/banners", {{"bannerType", "x"}}))),
        KQVErrorCodeBadRequest);
}

TEST_F(ServerTest, UnreadableBodiesAnswerBadRequestAndTheServerGoesOn) {
    // The text is properly encrypted and encoded, so a body made with this gets past the outer
    // layers and is refused for what is inside it: broken JSON, an array where an object is
    // needed, or too much nesting.
    auto cipherOf = [](std::string_view plain) {
        return platform::base64Encode(*bodyEncrypt(plain));
    };
    // Each level adds the five characters {"a": in front and one brace behind, which makes 250,000
    // + 1 + 50,000 = 300,001 characters. The braces balance, so this is well-formed JSON and its
    // depth is the only reason to refuse it.
    std::string deep;
    for (int i = 0; i < 50000; ++i) deep += "{\"a\":";
    deep += "1" + std::string(50000, '}');
    // The cases fail at successive layers: text that is not base64, base64 of too few bytes, bytes
    // that were not encrypted, and then encrypted text with the wrong content. The three-byte body
    // gives its length because it starts with a zero byte, at which a plain C string would end.
    const std::string bodies[] = {"%%% not base64 %%%", platform::base64Encode("short"),
                                  platform::base64Encode(std::string(48, '\0')),
                                  cipherOf("{\"a\":"), cipherOf("[1]"),
                                  std::string("\0\xff\xfe", 3),
                                  // An object nested 50,000 deep, which once took the server
                                  // down while its parameters were copied.
                                  cipherOf(deep)};
    for (const auto& body : bodies) {
        // The label is cut to 64 characters so that a failure does not print the whole of the
        // deeply nested body.
        SCOPED_TRACE(body.substr(0, 64));
        auto request = newRequest(HttpMethod::Post, "test/echo");
        request.body = bytesOf(body);
        auto envelope = envelopeOf(send(std::move(request)));
        EXPECT_EQ(envelope["control"]["error"], KQVErrorCodeBadRequest);
        EXPECT_EQ(envelope["control"]["message"], kMessageBadRequest);
        // Nothing of a refused body is kept.
        auto logged = core_->lastRequest();
        ASSERT_TRUE(logged);
        EXPECT_TRUE(logged->body.empty());
        EXPECT_TRUE(logged->bodyDropped);
    }
    // A good request after all the refused ones shows that the server still works. Its body is
    // kept in the log, so the empty bodies above come from the refusal and not from a log that
    // holds none.
    EXPECT_EQ(errorOf(send(newRequest(HttpMethod::Post, "test/echo", {{"a", 1}}))), 0);
    EXPECT_FALSE(core_->lastRequest()->body.empty());

    // Large bodies are answered but not held: the log stays small whatever comes.
    for (int i = 0; i < 3; ++i) {
        // 3u << 19 is 1,572,864, so each value is 1.5 MiB of text. Kept in that form, a single one
        // would already break the limit of 1 MiB (1u << 20) that is checked below for the whole
        // log.
        auto request =
            newRequest(HttpMethod::Post, "test/echo", {{"a", std::string(3u << 19, 'x')}});
        EXPECT_EQ(errorOf(send(std::move(request))), 0);
        EXPECT_TRUE(core_->lastRequest()->bodyDropped);
    }
    std::size_t held = 0;
    for (const auto& r : core_->requests()) held += r.body.size();
    EXPECT_LT(held, 1u << 20);
}

TEST_F(ServerTest, HandlerFailureAndUnknownPaths) {
    // The handler throws, yet the client still gets a readable envelope with an error code. The
    // unknown paths and the wrong method below are refused on the HTTP level, with a 404 and no
    // error code to read.
    EXPECT_EQ(errorOf(send(newRequest(HttpMethod::Get, "test/throws"))), KQVErrorCodeServerBusy);
    EXPECT_EQ(send(newRequest(HttpMethod::Get, "v9/none")).statusCode, 404);
    EXPECT_EQ(send(newRequest(HttpMethod::Post, "v1/cash/withdrawals")).statusCode,
              404);  // GET only
    auto outside = newRequest(HttpMethod::Get, "x");
    // The path exists under "/app/", but this URL leaves out that prefix. The 404 shows that
    // routes are matched with the prefix and not by their tail. The rest of the request keeps the
    // usual headers.
    outside.url = core_->origin() + "/v1/cash/withdrawals";
    EXPECT_EQ(send(std::move(outside)).statusCode, 404);
}

TEST_F(ServerTest, OldProtocolSmsCodeRequest) {
    // The client's sign: MD5 of the plain phone and "MM-dd HH:mm:ss" of the time it sends.
    const std::string time = "2026-01-01 08:00:00";
    // substr(5) cuts "2026-" off and leaves "01-01 08:00:00". The same time goes out whole in the
    // form's time field, so the server can work out the same sign from the request.
    const std::string sign =
        platform::toHex(platform::md5(std::string(kPhone) + time.substr(5)), true);
    // The helper keeps phoneNumber as the first field, since the cases below overwrite it through
    // index 0. Moving it would make them change another field without any compile error.
    auto form = [&](std::string type, std::string signValue) {
        return platform::QueryItems{{"phoneNumber", rsaField(kPhone)},
                                    {"type", type},
                                    {"channel", "1"},
                                    {"statistics", "iPhone|375*667|wifi|5.3.0"},
                                    {"packageName", KQVBundleIdentifier},
                                    {"validateCode", ""},
                                    {"openId", ""},
                                    {"sign", signValue},
                                    {"time", time}};
    };
    auto response = send(oldRequest("v5/sendAuthCode?", form("1", sign)));
    EXPECT_EQ(response.headers.get("Content-Type"), "application/json;charset=UTF-8");
    auto envelope = envelopeOf(response);
    EXPECT_EQ(envelope["control"]["type"], 208);
    EXPECT_EQ(envelope["control"]["error"], 0);
    EXPECT_EQ(envelope["control"]["serverTime"], kNow);
    EXPECT_FALSE(envelope["data"].contains("isNew"));  // the fixture's user has an account
    // The code is read from the store, as the reply is not where the test gets it. Below it is
    // consumed for the same phone and for type 1, the type of the request. The device "id:5.3.0"
    // takes its last part from the statistics field, after the final bar.
    auto code = core_->store().lastSmsCode(kPhone);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), 6u);
    EXPECT_EQ(core_->lastRequest()->params["phoneNumber"], kPhone);  // decrypted
    // The code is the requester's: the device its statistics name, at its address.
    EXPECT_TRUE(core_->store().consumeSmsCode(kPhone, 1, *code, {"id:5.3.0", "127.0.0.1", ""}));

    // A number without an account is told so, for the new-account row.
    auto fresh = form("1", platform::toHex(platform::md5("13900001111" + time.substr(5)), true));
    // The form was built with the fixture's phone, so the number has to be replaced here, while
    // the sign above is already computed for the new one. Both must change together, because a
    // sign over another number would be refused before the account is looked up.
    fresh[0].second = rsaField("13900001111");
    auto isNew = envelopeOf(send(oldRequest("v5/sendAuthCode?", fresh)));
    EXPECT_EQ(isNew["control"]["error"], 0);
    EXPECT_EQ(isNew["data"]["isNew"], 1);
    // A missing description reads as "" and fails this check just as an empty one does.
    EXPECT_FALSE(isNew["data"].value("description", "").empty());

    // Errors still echo the connection type.
    auto badSign = envelopeOf(send(oldRequest("v5/sendAuthCode?", form("1", "00"))));
    EXPECT_EQ(badSign["control"]["type"], 208);
    EXPECT_EQ(badSign["control"]["error"], KQVErrorCodeBadRequest);
    // Type 6 needs no sign, as a later case confirms with an encrypted phone. The empty sign is
    // therefore not what gets this form refused, which leaves the unencrypted number as the cause.
    auto plainPhone = form("6", "");
    plainPhone[0].second = kPhone;  // sent in clear: refused
    EXPECT_EQ(errorOf(send(oldRequest("v5/sendAuthCode?", plainPhone))), KQVErrorCodeBadRequest);
    EXPECT_EQ(errorOf(send(oldRequest("v5/sendAuthCode?", form("6", "")))),
              0);  // no sign for type 6
    EXPECT_EQ(errorOf(send(oldRequest("v5/sendAuthCode?", form("3", "")))),
              KQVErrorCodeTokenInvalid);

    // Type 3 was just refused for want of a session. The same form with these three fields added
    // is accepted, so they are what that type needs. Keep verificationSign last: the next case
    // replaces it through back().
    auto withSession = form("3", "");
    withSession.insert(withSession.end(), {{"userId", user_.userId},
                                           {"token", user_.token},
                                           {"verificationSign", verificationSign(kNow)}});
    EXPECT_EQ(errorOf(send(oldRequest("v5/sendAuthCode?", withSession))), 0);
    // Only the time moves, by 600,000 ms, while the user and the token stay valid. The time
    // difference error therefore comes from the age of the sign alone.
    withSession.back().second = verificationSign(kNow - 10 * 60 * 1000);
    EXPECT_EQ(errorOf(send(oldRequest("v5/sendAuthCode?", withSession))),
              KQVErrorCodeTimeDifference);
}

TEST_F(ServerTest, OldProtocolSessionAndRsaFields) {
    // The values hold &, = and +, which have a meaning of their own in a form body, and the note
    // adds a space and a Chinese character. They must come back unchanged, both in a field sent as
    // it is and in one that is encrypted first.
    auto form = [&](const std::string& token) {
        return platform::QueryItems{{"userId", user_.userId},
                                    {"token", token},
                                    {"verificationSign", verificationSign(kNow)},
                                    {"secret", rsaField("card 6222&=+")},
                                    {"note", "a&b=c+d 中"}};
    };
    // The route path starts with "/", so the URL holds "/app//test/oldEcho".
    auto envelope = envelopeOf(send(oldRequest("/test/oldEcho", form(user_.token))));
    EXPECT_EQ(envelope["control"]["type"], 150);
    EXPECT_EQ(envelope["control"]["error"], 0);
    EXPECT_EQ(envelope["data"]["params"]["secret"], "card 6222&=+");
    EXPECT_EQ(envelope["data"]["params"]["note"], "a&b=c+d 中");

    ASSERT_TRUE(core_->store().startSession(user_.userId));  // logged in elsewhere
    EXPECT_EQ(errorOf(send(oldRequest("/test/oldEcho", form(user_.token)))),
              KQVErrorCodeKickedOffline);
    // The user's older session was replaced just before, but an empty token names no session at
    // all. It gives the plain invalid error and not the kicked offline one.
    EXPECT_EQ(errorOf(send(oldRequest("/test/oldEcho", form("")))), KQVErrorCodeTokenInvalid);
}

TEST_F(ServerTest, ImageUploadAsTheAppSendsIt) {
    // The boundary begins with two dashes of its own, so each delimiter line in the body starts
    // with four. A parser that strips dashes from the name would no longer find them.
    const std::string boundary = "--WebKitFormBoundaryqRL9PfS8f0kLqJF0";
    std::string image = "\xff\xd8\xff\xe0";
    // 31 is odd, so i * 31 cut to one byte runs through all 256 values before it repeats, 16 times
    // in 4096 steps. The file thus holds zero bytes, carriage returns and line feeds, and a parser
    // that treats it as text or splits it into lines would damage it.
    for (int i = 0; i < 4096; ++i) image.push_back(static_cast<char>(i * 31));
    // The data ends with a near miss: a line break, two dashes and the first eight characters of
    // the boundary, "--WebKit". A parser that settles for a partial match would end the file here
    // and lose the last bytes.
    image += "\r\n--" + boundary.substr(0, 8) + "\xff\xd9";
    auto uploadRequest = [&](bool withFile) {
        std::string body =
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"payToken\"\r\n\r\nPT\r\n";
        if (withFile) {
            body +=
                "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"filename.jpg\"\r\n"
                "Content-Type: image/jpg,image/png, image/jpeg, image/pjpeg, image/pjpeg\r\n\r\n" +
                image + "\r\n";
        }
        body += "--" + boundary + "--";  // no CRLF after the closing line
        auto request = newRequest(HttpMethod::Post, "uploadHeadImageByStream");
        request.headers.set("Content-Type", "multipart/form-data; boundary=" + boundary);
        request.headers.set("Content-Length", std::to_string(body.size()));
        request.body = bytesOf(body);
        return request;
    };
    auto envelope = envelopeOf(send(uploadRequest(true)));
    EXPECT_EQ(envelope["control"]["error"], 0);
    auto upload = core_->store().lastUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->userId, user_.userId);
    EXPECT_EQ(upload->filename, "filename.jpg");
    // Comparing all the bytes also shows that the line break before the next delimiter is not
    // counted as part of the file.
    EXPECT_EQ(upload->fileBytes, image);
    EXPECT_EQ(upload->fields.value("payToken", ""), "PT");
    EXPECT_EQ(upload->fields.value("servedKey", "").size(), 32u) << "its random address";
    EXPECT_EQ(core_->lastRequest()->header("Content-Type"),
              "multipart/form-data; boundary=" + boundary);

    EXPECT_EQ(errorOf(send(uploadRequest(false))), KQVErrorCodeBadRequest);
    auto truncated = uploadRequest(true);
    // This removes the closing line exactly: the boundary's 36 characters plus two dashes on
    // either side, 40 bytes. The file part itself is still whole, so the refusal is for the
    // missing end of the form. The Content-Length must go too, as it still states the full size
    // and the server would wait for bytes that do not come.
    truncated.body.resize(truncated.body.size() - boundary.size() - 4);
    truncated.headers.remove("Content-Length");
    EXPECT_EQ(errorOf(send(std::move(truncated))), KQVErrorCodeBadRequest);
}

TEST_F(ServerTest, InjectedFaults) {
    core_->injectFault({.kind = Fault::Kind::HttpStatus, .httpStatus = 503, .path = "test/echo"});
    // A fault with a path waits for a request to that path. This one passes by untouched and
    // leaves the fault in place for the next.
    EXPECT_EQ(send(newRequest(HttpMethod::Get, "v1/cash/withdrawals")).statusCode,
              200);  // other path
    EXPECT_EQ(send(newRequest(HttpMethod::Get, "test/echo")).statusCode, 503);
    EXPECT_EQ(send(newRequest(HttpMethod::Get, "test/echo")).statusCode, 200);  // once only

    core_->injectFault({.kind = Fault::Kind::Garbage});
    // Status and content type look like those of a normal reply and only the body is unusable. A
    // client that trusts the headers gets as far as decoding, and it has to fail there.
    auto garbage = send(newRequest(HttpMethod::Get, "test/echo"));
    EXPECT_EQ(garbage.statusCode, 200);
    EXPECT_EQ(garbage.headers.get("Content-Type"), "application/gzip+encrypt+json");
    EXPECT_FALSE(decodeReply(garbage.bodyText(), "application/gzip+encrypt+json"));

    // With a count of 2 both requests of the loop get the error. It comes inside a normal
    // envelope, so the client sees a server's refusal and not a failed connection.
    core_->injectFault({.kind = Fault::Kind::Error,
                        .errorCode = KQVErrorCodePortLocked,
                        .message = "请升级",
                        .count = 2});
    for (int i = 0; i < 2; ++i) {
        auto envelope = envelopeOf(send(newRequest(HttpMethod::Get, "test/echo")));
        EXPECT_EQ(envelope["control"]["error"], KQVErrorCodePortLocked);
        EXPECT_EQ(envelope["control"]["message"], "请升级");
    }

    core_->injectFault({.kind = Fault::Kind::Delay, .delaySeconds = 3600});  // stop() ends it
    auto slow = newRequest(HttpMethod::Get, "test/echo");
    // The client gives up after 0.2 s, long before the hour is over. The error must be the
    // time-out code, which tells a slow server from one that closed the connection.
    slow.timeout = 0.2;
    auto timedOut = send(std::move(slow));
    ASSERT_TRUE(timedOut.error);
    EXPECT_EQ(timedOut.error->code, platform::URLErrorTimedOut);
}

// Acted, then dropped: the request reaches its route (it is logged as served), and the client
// sees the connection end before the reply's body. A late request counts while it waits.
TEST_F(ServerTest, ADroppedReplyAndALateOne) {
    core_->injectFault({.kind = Fault::Kind::Drop, .path = "test/echo"});
    auto dropped = send(newRequest(HttpMethod::Get, "test/echo"));
    ASSERT_TRUE(dropped.error) << "status " << dropped.statusCode;
    ASSERT_TRUE(core_->lastRequest());
    EXPECT_EQ(core_->lastRequest()->path, "/app/test/echo");
    EXPECT_EQ(send(newRequest(HttpMethod::Get, "test/echo")).statusCode, 200) << "once only";

    core_->injectFault({.kind = Fault::Kind::Delay, .delaySeconds = 3600});
    std::optional<HttpResponse> response;
    client_.send(newRequest(HttpMethod::Get, "test/echo"),
                 [&](HttpResponse r) { response = std::move(r); });
    // The send returns at once, and the reply comes through the callback while pumpUntil runs the
    // loop. Waiting for a count of 1 makes sure that releaseDelays meets a request that is really
    // being held.
    ASSERT_TRUE(pumpUntil([&] { return core_->delayedInFlight() == 1; }));
    core_->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return response.has_value(); }));
    EXPECT_EQ(response->statusCode, 200);
    // The reply can reach the client slightly before the server lowers its count, so this waits
    // for 0 instead of reading it once.
    EXPECT_TRUE(pumpUntil([&] { return core_->delayedInFlight() == 0; }));
}

// Every page the app opens under the web root is served (none ends on a "not found").
TEST_F(ServerTest, ThePagesTheAppOpensAreServed) {
    for (const char* path :
         {"/app/safety_tips.html", "/activity/team/index.html", "/app/convertgold.html",
          "/app/invite_circle.html", "/app/fingerprintProtocol.html", "/app/replacePhone.html",
          "/app/agreement_service.html", "/app/agreement_privacy.html", "/h5/about.html",
          "/h5/agreement/invest.html", "/h5/agreement/risk.html", "/h5/agreement/pay.html",
          "/h5/agreement/sevenDays.html", "/h5/creditCardList.html",
          "/h5/salaryPlanIntroduce.html"}) {
        SCOPED_TRACE(path);
        // The request is built bare, without the session and device headers that newRequest adds,
        // because these pages must open without them.
        HttpRequest request;
        request.url = core_->origin() + path;
        auto response = send(std::move(request));
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_NE(response.bodyText().find("<h"), std::string::npos) << "a page of its own";
    }
}

TEST_F(ServerTest, StopCutsADelayedReplyShort) {
    // An hour's delay: a stop that waited it out would end the test by its time limit.
    core_->injectFault({.kind = Fault::Kind::Delay, .delaySeconds = 3600});
    std::optional<HttpResponse> response;
    client_.send(newRequest(HttpMethod::Get, "test/echo"),
                 [&](HttpResponse r) { response = std::move(r); });
    // The request has taken the fault: it is in the server's delay (or about to be).
    ASSERT_TRUE(pumpUntil([&] { return core_->pendingFaultCount() == 0; }));
    core_->stop();
    // The callback has to run in either case. A request that stop left hanging would fail here,
    // and not at the status check below.
    ASSERT_TRUE(pumpUntil([&] { return response.has_value(); }));
    // Cut short either way: a 503, or the connection closed under it by the stop.
    EXPECT_TRUE(response->statusCode == 503 || response->statusCode == 0)
        << "the delayed request ends unanswered, not " << response->statusCode;
}

// The app's requests reuse a connection instead of opening one each; stop() closes one left
// idle at once instead of waiting for it to time out.
TEST_F(ServerTest, AConnectionServesRequestAfterRequestAndStopClosesItIdle) {
    RawConnection connection(core_->port());
    ASSERT_TRUE(connection.connected());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // No route has this path, so the 404 comes without a session. That makes it the cheapest
        // full round trip, and the tests of connections below use it for the same reason.
        const std::string reply = connection.get("/app/v9/none");
        // rfind with a start position of 0 can match only at the very beginning, so this asks
        // whether the reply starts with that text. An empty reply gives npos and fails.
        EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << reply;
        EXPECT_EQ(reply.find("Connection: close"), std::string::npos) << reply;
    }
    // The connection is left open and idle on purpose. If stop waited for it to run out, it would
    // take at least about kKeepAliveSeconds, so a shorter time shows that stop closed it itself.
    const auto started = std::chrono::steady_clock::now();
    core_->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(kKeepAliveSeconds));
    EXPECT_TRUE(connection.closedByServer());
}

// Workers start as requests come: a fresh server holds few threads, and connections held
// open at once are each served without waiting for another to close.
TEST_F(ServerTest, WorkersStartAsConnectionsNeedThem) {
    // Linux lists each thread of the process as an entry in this directory, and the entries that
    // begin with a dot are no threads. The count covers the whole process, with the test's own
    // threads as well as the server's.
    auto threads = [] {
        std::size_t count = 0;
        DIR* tasks = ::opendir("/proc/self/task");
        if (tasks == nullptr) return count;
        while (const dirent* entry = ::readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(tasks);
        return count;
    };
    EXPECT_LT(threads(), kConnectionWorkers / 2);
    // Holding pointers keeps a growing vector from copying connections. Copies would share one
    // descriptor, and the first to be destroyed would close it for the others.
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        open.push_back(std::make_unique<RawConnection>(core_->port()));
        ASSERT_TRUE(open.back()->connected());
        EXPECT_EQ(open.back()->get("/app/v9/none").rfind("HTTP/1.1 404", 0), 0u);
    }
    // The second round uses the same 20 connections, all still open, so none was dropped or left
    // without service when the others came.
    for (auto& connection : open)
        EXPECT_EQ(connection->get("/app/v9/none").rfind("HTTP/1.1 404", 0), 0u);
}

// Connections idle between requests, and ones whose request comes slowly, wait without a
// worker: a client connecting meanwhile is served at once (the receive guard of 5 s fails it
// were it to wait for their time-outs), and a slow request that arrives whole is served.
TEST_F(ServerTest, SlowAndIdleConnectionsKeepNoOneWaiting) {
    std::vector<std::unique_ptr<RawConnection>> idle, slow;
    // Each of these has one request answered before it falls idle, so the server holds it as a
    // connection between requests and not as a new one that has sent nothing yet.
    for (int i = 0; i < 80; ++i) {
        idle.push_back(std::make_unique<RawConnection>(core_->port()));
        ASSERT_TRUE(idle.back()->connected());
        ASSERT_EQ(idle.back()->get("/app/v9/none").rfind("HTTP/1.1 404", 0), 0u);
    }
    for (int i = 0; i < 256; ++i) {
        slow.push_back(std::make_unique<RawConnection>(core_->port()));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->sendPart("GET /app/v9/none HTTP/1.1\r\n"));
    }
    // One more header line arrives on each, but not the blank line that would end the head. The
    // server has seen fresh bytes on all 256 connections and still has no complete request to
    // serve.
    for (auto& connection : slow) ASSERT_TRUE(connection->sendPart("Host: 127.0.0.1\r\n"));
    // The probe connects last, with 336 connections already open. The later checks finish one slow
    // request with its blank line and use one idle connection again, so neither kind was closed to
    // make room for the probe.
    RawConnection probe(core_->port());
    ASSERT_TRUE(probe.connected());
    EXPECT_EQ(probe.get("/app/v9/none").rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(slow.front()->finish("\r\n").rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(idle.front()->get("/app/v9/none").rfind("HTTP/1.1 404", 0), 0u);
}

// A burst of connections at start fits in the listen queue (the library's own is 5).
TEST_F(ServerTest, TheListenQueueHoldsAStartUpBurst) {
    std::optional<std::uint32_t> queue;
    DIR* fds = ::opendir("/proc/self/fd");
    ASSERT_NE(fds, nullptr);
    // The server runs in the test's own process, so its listening socket is among these
    // descriptors. Files and other kinds of socket drop out at the address checks. The state check
    // is needed as well, because a connection the server has accepted has the same local port as
    // the listening socket.
    while (const dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local{};
        socklen_t size = sizeof local;
        tcp_info info{};
        socklen_t infoSize = sizeof info;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == core_->port() &&
            ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize) == 0 &&
            info.tcpi_state == 10 /* TCP_LISTEN */) {
            queue = info.tcpi_sacked;  // a listening socket's queue length
        }
    }
    ::closedir(fds);
    ASSERT_TRUE(queue);
    // The kernel cuts a requested queue down to this system limit, so the expected length is the
    // smaller of the two: with a limit of 128, a larger request gives 128. If the file cannot be
    // opened, the value set here stays.
    int systemLimit = 4096;
    std::ifstream("/proc/sys/net/core/somaxconn") >> systemLimit;
    EXPECT_EQ(*queue, static_cast<std::uint32_t>(std::min(kListenBacklog, systemLimit)));
}

TEST(ServerAdminHttp, DrivesTheStateOverHttp) {
    std::string dir = makeTempDir();
    {
        ServerCore core(ServerOptions{.stateDir = dir, .adminHttp = true});
        ASSERT_TRUE(core.start());
        platform::HttpClient client;
        // It turns the asynchronous client into a plain call: send, run the loop until the
        // callback has stored the response, and return it. The response is captured by reference,
        // which works because the lambda waits for it before it returns.
        auto post = [&](const std::string& op, const nlohmann::json& body) {
            HttpRequest request;
            request.method = HttpMethod::Post;
            request.url = core.origin() + "/_admin/" + op;
            request.headers.set("Content-Type", "application/json");
            request.body = bytesOf(platform::Json::dump(body));
            std::optional<HttpResponse> response;
            client.send(std::move(request), [&](HttpResponse r) { response = std::move(r); });
            EXPECT_TRUE(pumpUntil([&] { return response.has_value(); }));
            return response.value_or(HttpResponse{});
        };
        auto created = post("users", {{"phone", kPhone}, {"state", {{"isBindCard", 1}}}});
        ASSERT_EQ(created.statusCode, 200);
        auto user = platform::Json::parse(created.bodyText()).value();
        // The token from the HTTP reply must open a session in the store for the same user. The
        // admin interface thus works on the live state that the routes use. The same phone a
        // second time is refused with 400.
        EXPECT_EQ(core.store().session(user["token"])->userId, user["userId"]);
        EXPECT_EQ(post("users", {{"phone", kPhone}}).statusCode, 400);
        EXPECT_EQ(post("clock", {{"fixedMs", kNow}}).statusCode, 200);
        EXPECT_EQ(core.clock().nowMs(), kNow);
        // The "how" member decides what becomes of the session: "replaced" marks it as pushed out
        // by another login, the status that the store reports below.
        EXPECT_EQ(post("sessions/end", {{"token", user["token"]}, {"how", "replaced"}}).statusCode,
                  200);
        EXPECT_EQ(core.store().session(user["token"])->status, SessionStatus::Replaced);
        // A bad value and a value of the wrong type are answered with 400, while an operation that
        // does not exist gives 404. A script can so tell a wrong argument from a wrong name.
        EXPECT_EQ(post("fault", {{"kind", "bogus"}}).statusCode, 400);
        EXPECT_EQ(post("fault", {{"kind", "status"}, {"httpStatus", "x"}}).statusCode, 400);
        EXPECT_EQ(post("nothing", nlohmann::json::object()).statusCode, 404);
    }
    platform::FileUtil::removeItem(dir);
}

TEST(ServerTls, ServesHttpsWithTheCertificateItWrites) {
    std::string dir = makeTempDir();
    {
        ServerCore core(ServerOptions{.stateDir = dir, .tls = true});
        std::string error;
        ASSERT_TRUE(core.start(&error)) << error;
        EXPECT_EQ(core.baseURL().rfind("https://127.0.0.1:", 0), 0u);
        EXPECT_TRUE(platform::FileUtil::exists(platform::FileUtil::join(dir, "tls-cert.pem")));
        // The client is a parameter so that the same request can go through two of them, which
        // differ only in the certificate they trust.
        auto get = [&](platform::HttpClient& client) {
            HttpRequest request;
            request.url = core.baseURL() + "v9/none";
            std::optional<HttpResponse> response;
            client.send(std::move(request), [&](HttpResponse r) { response = std::move(r); });
            EXPECT_TRUE(pumpUntil([&] { return response.has_value(); }));
            return response.value_or(HttpResponse{});
        };
        platform::HttpClient untrusting;
        EXPECT_TRUE(get(untrusting).error);  // verification stays on
        platform::HttpClient trusting;
        ASSERT_TRUE(trusting.setTrustedCertificateFile(core.tlsCertificatePath()));
        auto response = get(trusting);
        EXPECT_FALSE(response.error);
        // A 404 is the wanted result: an HTTP status can only arrive after the handshake and the
        // certificate check have passed.
        EXPECT_EQ(response.statusCode, 404);
    }
    platform::FileUtil::removeItem(dir);
}

// Over TLS as over plain HTTP: idle connections, ones whose request comes slowly and ones
// that never begin their handshake hold no worker, so a client connecting meanwhile is served.
TEST(ServerTls, SlowAndIdleConnectionsKeepNoOneWaiting) {
    std::string dir = makeTempDir();
    {
        ServerCore core(ServerOptions{.stateDir = dir, .tls = true});
        std::string error;
        ASSERT_TRUE(core.start(&error)) << error;
        SSL_CTX* tls = SSL_CTX_new(TLS_client_method());
        ASSERT_TRUE(tls);
        // An OpenSSL client does not check the server's certificate unless told to. With this set,
        // the handshake in RawConnection succeeds only against the certificate loaded below.
        SSL_CTX_set_verify(tls, SSL_VERIFY_PEER, nullptr);
        ASSERT_EQ(SSL_CTX_load_verify_locations(tls, core.tlsCertificatePath().c_str(), nullptr),
                  1);
        std::vector<std::unique_ptr<RawConnection>> idle, slow, silent;
        for (int i = 0; i < 72; ++i) {
            idle.push_back(std::make_unique<RawConnection>(core.port(), tls));
            ASSERT_TRUE(idle.back()->connected());
            ASSERT_EQ(idle.back()->get("/app/v9/none").rfind("HTTP/1.1 404", 0), 0u);
        }
        for (int i = 0; i < 72; ++i) {
            // This constructor stops after the TCP connect. The server has accepted a connection
            // and waits for the first message of a handshake that does not come.
            silent.push_back(std::make_unique<RawConnection>(core.port()));  // no handshake
            ASSERT_TRUE(silent.back()->connected());
        }
        for (int i = 0; i < 72; ++i) {
            slow.push_back(std::make_unique<RawConnection>(core.port(), tls));
            ASSERT_TRUE(slow.back()->connected());
            ASSERT_TRUE(slow.back()->sendPart("GET /app/v9/none HTTP/1.1\r\n"));
        }
        for (auto& connection : slow) ASSERT_TRUE(connection->sendPart("Host: 127.0.0.1\r\n"));
        // The probe needs a full handshake as well as a request, with 216 connections of the three
        // kinds open. Both must get through while those are waiting.
        RawConnection probe(core.port(), tls);
        ASSERT_TRUE(probe.connected());
        EXPECT_EQ(probe.get("/app/v9/none").rfind("HTTP/1.1 404", 0), 0u);
        EXPECT_EQ(slow.front()->finish("\r\n").rfind("HTTP/1.1 404", 0), 0u);
        EXPECT_EQ(idle.back()->get("/app/v9/none").rfind("HTTP/1.1 404", 0), 0u);
        idle.clear();
        slow.clear();
        silent.clear();
        // Each TLS session holds its own reference to the context, so this gives up only the
        // test's. The probe still exists at this point and keeps the context alive until it is
        // destroyed.
        SSL_CTX_free(tls);
    }
    platform::FileUtil::removeItem(dir);
}

TEST(QVTestServerFixture, FollowsTheRunLoopClockAndCleansUp) {
    std::string stateDir;
    {
        // From here on the main loop's time moves only when it is told to. The server follows it
        // in milliseconds: 1767225600.0 s reads as 1767225600000, and advancing by 90 s adds
        // 90,000.
        platform::RunLoop::main().useManualClock(1767225600.0);
        QVTestServer server;
        ASSERT_TRUE(server.isRunning()) << server.error();
        stateDir = server.stateDir();
        EXPECT_EQ(server.baseURL(), "http://127.0.0.1:" + std::to_string(server.port()) + "/app/");
        EXPECT_EQ(server.clock().nowMs(), 1767225600000);
        platform::RunLoop::main().advance(90);
        EXPECT_EQ(server.clock().nowMs(), 1767225690000);

        auto user = server.createUserWithSession(kPhone);
        ASSERT_TRUE(user);
        EXPECT_TRUE(server.endSession(user->token));
        // Ending the same session again returns false, so the result says whether there was an
        // open session to end.
        EXPECT_FALSE(server.endSession(user->token));
        // A time set by hand replaces the one that follows the run loop, and it is taken in
        // milliseconds, as it stands.
        server.setServerTimeMs(5);
        EXPECT_EQ(server.clock().nowMs(), 5);
    }
    // The main run loop is shared by the whole process. Without this, tests that run later would
    // stand on a clock that no longer moves by itself.
    platform::RunLoop::main().setClock(std::make_shared<platform::RealClock>());
    // The path was copied out of the block because the server is gone by now. Its end must have
    // removed the directory.
    EXPECT_FALSE(platform::FileUtil::exists(stateDir));
}

// Route files seed the members they own, in the order they were added; the first refusal
// stops the call with its reason.
TEST(ServerRouter, AccountSeedersRunInOrderUntilOneRefuses) {
    Router router;
    std::vector<std::string> seen;
    router.addAccountSeeder([&](RequestContext& ctx, const nlohmann::json& members, std::string*) {
        // Each seeder gets the whole object and picks its own members. A missing plan reads as "",
        // so the second call below leaves "plans:u1:" with nothing after the colon.
        seen.push_back("plans:" + ctx.userId.value_or("") + ":" + members.value("plan", ""));
        return true;
    });
    // This seeder both refuses and gives the reason, through the error pointer. It returns before
    // it adds to seen, so a refused call leaves no "records" entry.
    router.addAccountSeeder(
        [&](RequestContext&, const nlohmann::json& members, std::string* error) {
            if (members.contains("bad")) {
                *error = "bad is not a seedable member";
                return false;
            }
            seen.push_back("records");
            return true;
        });
    router.addAccountSeeder([&](RequestContext&, const nlohmann::json&, std::string*) {
        seen.push_back("last");
        return true;
    });
    RequestContext ctx;
    ctx.userId = "u1";
    std::string error;
    EXPECT_TRUE(router.seedAccount(ctx, {{"plan", "p"}}, &error));
    EXPECT_EQ(seen, (std::vector<std::string>{"plans:u1:p", "records", "last"}));
    // Cleared so that the list below shows the second call alone.
    seen.clear();
    EXPECT_FALSE(router.seedAccount(ctx, {{"bad", 1}}, &error));
    // The first seeder had already run when the second refused, and its entry stays: a refusal
    // ends the call but does not undo earlier seeders. The missing "last" shows that the third was
    // not reached.
    EXPECT_EQ(seen, (std::vector<std::string>{"plans:u1:"}));
    EXPECT_EQ(error, "bad is not a seedable member");
}
