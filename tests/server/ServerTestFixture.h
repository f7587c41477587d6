#pragma once
// The server core on 127.0.0.1 with a client made of the platform's HttpClient and crypto,
// building its requests as the app does; shared by the server's test programs.

#include <QVBuildSettings.h>
#include <QVSourcePaths.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "server/Ledger.h"
#include "server/Protocol.h"
#include "server/QVTestServer.h"
#include "server/ServerCore.h"
#include "tests/support/QVLoopbackWait.h"

namespace qvserver::fixture {

using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using namespace std::chrono_literals;

constexpr std::int64_t kNow = 1767225600000;  // the server's fixed time in these tests
constexpr const char kDeviceSign[] = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char kPhone[] = "13800001234";

inline std::string makeTempDir() {
    std::string pattern = ::testing::TempDir() + "qv-server-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

inline bool pumpUntil(const std::function<bool()>& done) { return qvRunLoopUntil(done); }

// RSA with the app's certificate, Base64 in 64-character lines, as the client sends it.
inline std::string rsaField(std::string_view plain) {
    static const std::string der =
        platform::FileUtil::readFile(platform::FileUtil::join(KQVAppResourcesDir, "public_key.der"))
            .value_or("");
    auto result = platform::rsaEncryptWithCertificate(der, plain);
    EXPECT_TRUE(result.ok());
    return platform::base64Encode(result.bytes, 64, "\r\n");
}

inline std::string verificationSign(std::int64_t timeMs) {
    return rsaField(std::string(kDeviceSign) + "|" + std::to_string(timeMs));
}

inline std::string deviceSignHeader(std::int64_t timeMs) {
    std::string sign = verificationSign(timeMs);
    std::erase(sign, '\r');
    std::erase(sign, '\n');
    return sign;
}

inline std::string authorization(const std::string& userId, const std::string& token) {
    return "basic " + platform::base64Encode(userId + ":" + token);
}

// The upper-case MD5 of a payment password, as the app sends it.
inline std::string md5Upper(const std::string& digits) {
    return platform::toHex(platform::md5(digits), true);
}

inline std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir();
        ASSERT_FALSE(dir_.empty());
        core_ = std::make_unique<ServerCore>(ServerOptions{.stateDir = dir_});
        Handler echo = [](RequestContext& ctx) {
            return Reply::ok({{"params", ctx.params}, {"userId", ctx.userId.value_or("")}});
        };
        core_->router().add(
            {.method = "ANY", .path = "test/echo", .auth = Auth::Optional, .handler = echo});
        core_->router().add(
            {.method = "GET", .path = "test/throws", .handler = [](RequestContext&) -> Reply {
                 throw std::runtime_error("boom");
             }});
        core_->router().add({.protocol = Protocol::Old,
                             .method = "POST",
                             .path = "/test/oldEcho",
                             .auth = Auth::Required,
                             .connectionType = 150,
                             .rsaFields = {"secret"},
                             .handler = echo});
        addRoutes(core_->router());
        core_->clock().setFixedMs(kNow);
        std::string error;
        ASSERT_TRUE(core_->start(&error)) << error;
        auto user = core_->createUserWithSession(kPhone);
        ASSERT_TRUE(user);
        user_ = *user;
    }
    // A test's own routes, added before the server starts.
    virtual void addRoutes(Router&) {}
    // Every test ends with the ledger's rules holding for every user: whatever money routes
    // it ran, alone or at once, made or lost nothing and left no position below zero.
    void TearDown() override {
        if (core_) {
            const auto broken = core_->ledger().invariantViolations();
            EXPECT_TRUE(broken.empty()) << "the ledger's rules break: " << broken.front();
        }
        core_.reset();
        platform::FileUtil::removeItem(dir_);
    }

    // A demand-product trade in the ledger that moves the holding by `delta` fen.
    std::string postDemandTrade(const char* kind, std::int64_t delta, const std::string& userId,
                                TradeStatus status = TradeStatus::Succeeded) {
        TradeRecord trade;
        trade.userId = userId;
        trade.kind = kind;
        trade.product = "demand";
        trade.amountFen = delta < 0 ? -delta : delta;
        trade.holdingDeltaFen = delta;
        trade.status = status;
        EXPECT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
        return trade.orderNo;
    }
    // The same for the signed-in user, dated `atMs`; the clock goes back to kNow.
    void moveHoldingAt(const char* kind, std::int64_t delta, std::int64_t atMs) {
        core_->clock().setFixedMs(atMs);
        postDemandTrade(kind, delta, user_.userId);
        core_->clock().setFixedMs(kNow);
    }

    HttpResponse send(HttpRequest request) {
        std::optional<HttpResponse> response;
        client_.send(std::move(request), [&](HttpResponse r) { response = std::move(r); });
        EXPECT_TRUE(pumpUntil([&] { return response.has_value(); }));
        return response.value_or(HttpResponse{});
    }
    // The width and height of the PNG the server serves at `url` ({0, 0} for anything else).
    std::pair<std::uint32_t, std::uint32_t> servedPngSize(const std::string& url) {
        HttpRequest request;
        request.url = url;
        const auto response = send(std::move(request));
        const std::string png = response.bodyText();
        if (response.statusCode != 200 || png.size() < 24 || png.substr(1, 3) != "PNG")
            return {0, 0};
        auto be = [&](std::size_t at) {
            return (std::uint32_t(std::uint8_t(png[at])) << 24) |
                   (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
                   (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint8_t(png[at + 3]);
        };
        return {be(16), be(20)};  // IHDR
    }

    // A new-protocol request as the app sends it.
    HttpRequest newRequest(HttpMethod method, const std::string& path,
                           const nlohmann::json& params = nullptr,
                           std::optional<std::int64_t> signTime = kNow) {
        HttpRequest request;
        request.method = method;
        request.url = core_->baseURL() + path;
        request.headers.set("Content-Type", "application/encrypt+json");
        request.headers.set("Accept", "application/gzip+encrypt+json");
        request.headers.set("DeviceSign", signTime ? deviceSignHeader(*signTime) : std::string());
        request.headers.set("Authorization", authorization(user_.userId, user_.token));
        if (method == HttpMethod::Post && params.is_object()) {
            request.body = bytesOf(encryptRequestBody(params));
        } else if (params.is_object()) {
            platform::QueryItems items;
            for (const auto& [k, v] : params.items())
                items.emplace_back(k, v.is_string() ? v.get<std::string>() : v.dump());
            request.url = platform::appendQuery(request.url, platform::buildQuery(items));
        }
        return request;
    }

    // The signed-in user's head picture upload, multipart as the app sends it.
    HttpRequest headPictureUpload(const std::string& picture) {
        const std::string boundary = "--WebKitFormBoundaryqRL9PfS8f0kLqJF0";
        const std::string body =
            "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"filename.jpg\"\r\n"
            "Content-Type: image/jpeg\r\n\r\n" +
            picture + "\r\n--" + boundary + "--";
        auto request = newRequest(HttpMethod::Post, "uploadHeadImageByStream");
        request.headers.set("Content-Type", "multipart/form-data; boundary=" + boundary);
        request.body = bytesOf(body);
        return request;
    }

    // An older-protocol form request; every value escaped.
    HttpRequest oldRequest(const std::string& path, const platform::QueryItems& form) {
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = core_->baseURL() + path;
        request.headers.set(
            "Accept", "application/json,text/json,text/javascript,text/html,application/x-gzip");
        request.body = bytesOf(platform::buildFormBody(form));
        return request;
    }

    // An older-protocol request of the signed-in user with the given fields, as the app
    // sends it (user fragment first, statistics and package name last); its envelope.
    nlohmann::json signedOldCall(const std::string& path, const platform::QueryItems& fields) {
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)}};
        form.insert(form.end(), fields.begin(), fields.end());
        form.insert(form.end(), {{"statistics", "iPhone|375*667|wifi|5.3.0"},
                                 {"packageName", KQVBundleIdentifier}});
        return envelopeOf(send(oldRequest(path, form)));
    }

    static nlohmann::json envelopeOf(const HttpResponse& response) {
        EXPECT_EQ(response.statusCode, 200);
        auto plain =
            decodeReply(response.bodyText(), response.headers.get("Content-Type").value_or(""));
        EXPECT_TRUE(plain) << "reply does not decode as its content type says";
        auto json = plain ? platform::Json::parse(*plain) : std::nullopt;
        EXPECT_TRUE(json && json->is_object());
        return json.value_or(nlohmann::json::object());
    }
    static long errorOf(const HttpResponse& response) {
        return envelopeOf(response)["control"].value("error", 1L);
    }

    std::string dir_;
    std::unique_ptr<ServerCore> core_;
    NewUserSession user_;
    platform::HttpClient client_;
};

}  // namespace qvserver::fixture
