// qv-server's handling of outside requests: routing, both protocols' decoding (encrypted JSON
// bodies, query strings, forms with RSA fields, multipart uploads), the sign and session
// checks and every handler behind them. One server runs for the whole process, its state
// growing from input to input as a real one's does; every request must get an answer, and an
// answer from a route under /app/ must be an envelope the client can read.
//
// The first byte picks how the rest is sent; its first line is the request target (path and
// query), the remainder the body:
//   0 new protocol, POST: the body is JSON text, sent encrypted as the app sends it;
//   1 new protocol, GET: the body is ignored (the query carries the parameters);
//   2 older protocol, form POST: the body is a form; its RSA fields (phoneNumber,
//     deviceSign, ...) are encrypted with the app's certificate first;
//   3 raw: the first line is "METHOD target", header lines follow up to an empty line, then
//     the body as it is.
// Modes 0 to 2 carry the fuzz user's session and a fresh device sign.

#include <QVSourcePaths.h>

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"
#include "server/Protocol.h"
#include "server/ServerCore.h"

namespace {

constexpr std::int64_t kNowMs = 1767225600000;
constexpr char kDeviceSign[] = "0123456789ABCDEF0123456789ABCDEF";
constexpr std::array<const char*, 8> kRsaFields = {"phoneNumber",  "deviceSign", "cardNo", "idNo",
                                                   "identityCard", "password",   "secret", "name"};

struct Fixture {
    std::string dir = platform::FileUtil::join(qvfuzz::scratchHome(), "qv-server");
    std::unique_ptr<qvserver::ServerCore> core;
    qvserver::NewUserSession user;
    std::string certificate;

    Fixture() {
        core = std::make_unique<qvserver::ServerCore>(qvserver::ServerOptions{.stateDir = dir});
        core->clock().setFixedMs(kNowMs);
        std::string error;
        if (!core->start(&error)) {
            std::fprintf(stderr, "qv-server did not start: %s\n", error.c_str());
            std::abort();
        }
        auto made = core->createUserWithSession(
            "13800001234", {{"userName", "张三"}, {"identityCard", "11010119900307777X"}});
        QV_FUZZ_CHECK(made.has_value());
        user = *made;
        certificate = platform::FileUtil::readFile(
                          platform::FileUtil::join(KQVAppResourcesDir, "public_key.der"))
                          .value_or("");
        QV_FUZZ_CHECK(!certificate.empty());
    }
    std::string rsa(std::string_view plain) const {
        auto sealed = platform::rsaEncryptWithCertificate(certificate, plain);
        return sealed.ok() ? platform::base64Encode(sealed.bytes) : std::string();
    }
    std::string deviceSign() const {
        return rsa(std::string(kDeviceSign) + "|" + std::to_string(kNowMs));
    }
    std::string authorization() const {
        return "basic " + platform::base64Encode(user.userId + ":" + user.token);
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The payload's first line and the rest.
std::pair<std::string, std::string> firstLine(std::string_view payload) {
    const auto end = payload.find('\n');
    if (end == std::string_view::npos) return {std::string(payload), {}};
    return {std::string(payload.substr(0, end)), std::string(payload.substr(end + 1))};
}

std::string appTarget(const std::string& line) {
    return line.rfind("/", 0) == 0 ? line : "/app/" + line;
}

qvserver::InProcessRequest raw(std::string_view payload) {
    qvserver::InProcessRequest request;
    auto [head, rest] = firstLine(payload);
    const auto space = head.find(' ');
    request.method = space == std::string::npos ? head : head.substr(0, space);
    request.target = space == std::string::npos ? "/" : head.substr(space + 1);
    std::string_view remaining = rest;
    while (!remaining.empty()) {
        const auto end = remaining.find('\n');
        std::string_view line = remaining.substr(0, end);
        remaining = end == std::string_view::npos ? std::string_view() : remaining.substr(end + 1);
        if (line.empty()) break;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    request.body = std::string(remaining);
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fixture& f = fixture();
    auto input = qvfuzz::splitInput(data, size, 4);
    qvserver::InProcessRequest request;
    bool app = false;
    bool newProtocol = false;
    if (input.mode == 3) {
        request = raw(input.payload);
        app = request.target.rfind("/app/", 0) == 0;
    } else {
        auto [target, body] = firstLine(input.payload);
        request.target = appTarget(target);
        app = request.target.rfind("/app/", 0) == 0;
        request.headers = {{"DeviceSign", f.deviceSign()}, {"Authorization", f.authorization()}};
        if (input.mode == 0) {
            newProtocol = true;
            request.method = "POST";
            request.headers.emplace_back("Content-Type", "application/encrypt+json");
            request.headers.emplace_back("Accept", "application/gzip+encrypt+json");
            auto json = platform::Json::parse(body);
            request.body = qvserver::encryptRequestBody(json ? *json : nlohmann::json::object());
        } else if (input.mode == 1) {
            newProtocol = true;
            request.method = "GET";
            request.headers.emplace_back("Accept", "application/json");
        } else {
            request.method = "POST";
            auto form = platform::parseFormBody(body);
            for (auto& [name, value] : form) {
                for (const char* field : kRsaFields)
                    if (name == field) value = f.rsa(value);
            }
            form.insert(form.end(), {{"userId", f.user.userId},
                                     {"token", f.user.token},
                                     {"verificationSign", f.deviceSign()}});
            request.body = platform::buildFormBody(form);
            request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        }
    }
    const auto response = f.core->serveInProcess(request);
    QV_FUZZ_CHECK(response.status >= 200 && response.status < 600);
    QV_FUZZ_CHECK(response.status != 500);
    // A routed request's answer is an envelope the client decodes.
    if (app && response.status == 200 && (newProtocol || input.mode == 2)) {
        auto plain = qvserver::decodeReply(response.body, response.contentType);
        auto json = plain ? platform::Json::parse(*plain) : std::nullopt;
        QV_FUZZ_CHECK(json && json->is_object() && json->contains("control"));
    }
    return 0;
}
