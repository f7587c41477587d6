// One new-protocol request against a loopback server in a child process: the whole client's
// CPU to build, sign and encrypt it, and to hand its reply of 24 records (about 10 KB of JSON,
// encrypted, Base64 and gzipped as qv-server sends "application/gzip+encrypt+json") to the
// completion, next to the bare work of the same reply bytes (zlib inflate, Base64,
// AES-128-CBC, JSON parse) done directly with zlib, OpenSSL and the app's own JSON reader
// (platform::Json, faster than the library's), so the reference is the least work those
// bytes need. Both are
// measured in turns in one run; the line printed is
//
//   GOAL request-cpu: measured <x> us, reference <y> us, ratio <x/y>
//
// with medians of per-request figures. The client's CPU is every thread of this process but
// the main one (the I/O and decoding threads), plus the main thread's start call and every
// main-loop task the run loop's trace saw until the completion ran: the main thread's
// waiting between turns is the bench's, not the app's. The server lives in its own process,
// so none of its CPU counts. A second line gives the floor that the wire and the kernel set
// under any client: the device sign's RSA encryption alone, and one round trip of a request
// of the client's size and the same reply on a bare blocking socket.
//
// With --two-cpus the client's threads and the reference run on the first CPU this process
// may use and the reply server on the last, and one line is printed, starting with two blanks.
// Free, the ratio moves by a quarter from run to run with the CPUs the threads land on (on a
// shared machine they run at different speeds); pinned, both sides run at one CPU's speed.
//
//   qv_bench_request [iterations] [--two-cpus]

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "QVBaseLib/QVSecurity/QVRSASign.h"
#include "QVBuildSettings.h"
#include "QVSourcePaths.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopTrace.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"

namespace {

double cpuOf(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double threadCpu() { return cpuOf(CLOCK_THREAD_CPUTIME_ID); }
double processCpu() { return cpuOf(CLOCK_PROCESS_CPUTIME_ID); }

// A reply as the back end sends it: an envelope with 24 records, about 10 KB of JSON.
std::string replyJson() {
    nlohmann::json records = nlohmann::json::array();
    for (int i = 0; i < 24; ++i) {
        records.push_back({{"id", 100000 + i},
                           {"productName", "稳健理财 " + std::to_string(i) + " 号"},
                           {"productCode", "QV" + std::to_string(5000 + i)},
                           {"amount", std::to_string(1000 + i * 37) + ".00"},
                           {"income", std::to_string(i * 3) + ".25"},
                           {"rate", "4.35%"},
                           {"status", i % 3},
                           {"statusText", "收益中"},
                           {"tradeTime", "2026-12-17 09:00:00"},
                           {"bankName", "招商银行"},
                           {"cardTail", "8888"},
                           {"memo", std::string(200, 'm')}});
    }
    nlohmann::json reply = {
        {"control", {{"error", 0}, {"message", ""}, {"serverTime", 1797498000000.0}}},
        {"data", {{"total", 24}, {"list", records}}}};
    return reply.dump();
}

std::string bodyKey() { return platform::fitToLength(KQVBodyAESKey, 16); }
std::string bodyIV() { return platform::fitToLength(KQVBodyAESIV, 16); }

// The CPUs this process may run on, lowest first.
std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

// This thread, and the threads it starts from now on, on one CPU.
bool pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// The reply server, in a child process: its CPU is not the client's. serverCpu >= 0 pins it.
struct ReplyServer {
    pid_t child = -1;
    int port = 0;

    ReplyServer(const std::string& body, int serverCpu) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return;
        child = ::fork();
        if (child == 0) {
            if (serverCpu >= 0 && !pinTo(serverCpu)) ::_exit(1);
            ::close(pipeEnds[0]);
            httplib::Server server;
            server.set_tcp_nodelay(true);
            // Connections kept alive as qv-server keeps them: the client pays no new
            // connection every few requests.
            server.set_keep_alive_max_count(1000);
            server.Post("/app/bench/records",
                        [&body](const httplib::Request&, httplib::Response& res) {
                            res.set_content(body, "application/gzip+encrypt+json");
                        });
            int bound = server.bind_to_any_port("127.0.0.1");
            (void)!::write(pipeEnds[1], &bound, sizeof bound);
            ::close(pipeEnds[1]);
            server.listen_after_bind();
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        if (child < 0 || ::read(pipeEnds[0], &port, sizeof port) != sizeof port) port = 0;
        ::close(pipeEnds[0]);
    }
    ~ReplyServer() {
        if (child <= 0) return;
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
};

class RecordsRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "bench/records"; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"pageNo", 1}, {"pageSize", 24}, {"type", "all"}};
    }
};

// zlib's inflate of a whole gzip stream, into a buffer of the size its trailer states.
std::string bareGunzip(const std::string& packed) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return {};
    std::size_t stated = 0;
    if (packed.size() >= 18) {
        const auto* t = reinterpret_cast<const unsigned char*>(packed.data() + packed.size() - 4);
        stated = t[0] | (t[1] << 8) | (t[2] << 16) | (static_cast<std::size_t>(t[3]) << 24);
    }
    std::string out(stated > 0 ? stated : packed.size() * 4 + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.total_out == out.size()) out.resize(out.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        rc = inflate(&z, Z_NO_FLUSH);
    }
    out.resize(rc == Z_STREAM_END ? z.total_out : 0);
    inflateEnd(&z);
    return out;
}

// The bare work on the reply bytes, without the app's code. The cipher is fetched once,
// before any timing, as the client keeps its own.
std::size_t bareDecode(const std::string& packed, const std::string& key, const std::string& iv,
                       const EVP_CIPHER* aes) {
    const std::string body = bareGunzip(packed);
    std::string cipher(body.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()),
                            reinterpret_cast<const unsigned char*>(body.data()),
                            static_cast<int>(body.size()));
    if (n < 0) return 0;
    std::size_t size = static_cast<std::size_t>(n);
    if (body.size() >= 1 && body[body.size() - 1] == '=') --size;
    if (body.size() >= 2 && body[body.size() - 2] == '=') --size;
    cipher.resize(size);
    std::string plain(cipher.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int out1 = 0, out2 = 0;
    EVP_DecryptInit_ex(ctx, aes, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &out1,
                      reinterpret_cast<const unsigned char*>(cipher.data()),
                      static_cast<int>(cipher.size()));
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + out1, &out2);
    EVP_CIPHER_CTX_free(ctx);
    plain.resize(static_cast<std::size_t>(out1 + out2));
    // The app's own reader, the fastest this machine has for these bytes: the client is
    // judged against the least it could possibly do.
    auto json = platform::Json::parse(plain);
    return json ? (*json)["data"]["list"].size() : 0;
}

// One kept connection to the reply server, written and read with plain blocking calls: the
// least a round trip of these bytes costs on this kernel.
class BareConnection {
  public:
    explicit BareConnection(int port) : port_(port) {
        // About the size of the client's own request (742 bytes when last counted).
        const std::string body(400, 'b');
        request_ =
            "POST /app/bench/records HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n" + std::string(240, 'h') + ": v\r\n\r\n" + body;
    }
    ~BareConnection() { disconnect(); }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;

    // The reply's body size, or 0 when the round trip failed. A connection the server closed
    // (it keeps one for a number of requests) is opened again once.
    std::size_t roundTrip() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd_ < 0 && !connectToServer()) return 0;
            if (std::size_t bytes = exchange()) return bytes;
            disconnect();
        }
        return 0;
    }

  private:
    bool connectToServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A reply server that stops answering fails the run, as a request's deadline does.
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
        disconnect();
        return false;
    }
    void disconnect() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::size_t exchange() {
        if (::send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request_.size()))
            return 0;
        reply_.clear();
        std::size_t headEnd = std::string::npos, whole = std::string::npos;
        char buffer[65536];
        while (whole == std::string::npos || reply_.size() < whole) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            reply_.append(buffer, static_cast<std::size_t>(n));
            if (headEnd != std::string::npos) continue;
            headEnd = reply_.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            const std::size_t field = reply_.find("Content-Length: ");
            if (field == std::string::npos || field > headEnd) return 0;
            whole = headEnd + 4 + std::strtoul(reply_.c_str() + field + 16, nullptr, 10);
        }
        return whole - headEnd - 4;
    }

    int port_;
    int fd_ = -1;
    std::string request_, reply_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = 300;
    bool twoCpus = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--two-cpus")
            twoCpus = true;
        else
            iterations = std::max(10, std::atoi(argv[i]));
    }
    int clientCpu = -1, serverCpu = -1;
    if (twoCpus) {
        const auto cpus = allowedCpus();
        if (cpus.size() < 2) {
            std::fprintf(stderr, "qv_bench_request: --two-cpus needs two CPUs\n");
            return 1;
        }
        clientCpu = cpus.front();
        serverCpu = cpus.back();
    }
    const int warmup = 20;

    const std::string json = replyJson();
    auto cipher = platform::aesCbcEncrypt(json, bodyKey(), bodyIV());
    if (!cipher.ok()) {
        std::fprintf(stderr, "qv_bench_request: cannot encrypt the reply\n");
        return 1;
    }
    auto packed = platform::gzipCompress(platform::base64Encode(cipher.bytes));
    if (!packed) {
        std::fprintf(stderr, "qv_bench_request: cannot gzip the reply\n");
        return 1;
    }
    const std::string body = *packed;
    // Forked before the app's threads start, which are pinned with this one.
    ReplyServer server(body, serverCpu);
    if (clientCpu >= 0 && !pinTo(clientCpu)) {
        std::fprintf(stderr, "qv_bench_request: cannot pin the client to CPU %d\n", clientCpu);
        return 1;
    }
    if (server.port == 0) {
        std::fprintf(stderr, "qv_bench_request: the reply server did not start\n");
        return 1;
    }
    const std::string home = platform::Sandbox::useTemporaryHome();
    platform::Sandbox::setResourcesPath(KQVAppResourcesDir);
    platform::ProcessState::resetAll();
    QVNetworkConfig::sharedInstance().setBaseUrl("http://127.0.0.1:" + std::to_string(server.port) +
                                                 "/app/");

    auto trace = std::make_shared<platform::RunLoopTrace>();
    auto& loop = platform::RunLoop::main();
    loop.setTrace(trace);

    std::vector<double> measured, mainThread, startCall, reference, sign, roundTrip;
    const auto signKey = QVRSASign::getPublicKey();
    if (!signKey) {
        std::fprintf(stderr, "qv_bench_request: no public key for the device sign\n");
        return 1;
    }
    const std::string key = bodyKey(), iv = bodyIV();
    EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    if (aes == nullptr) {
        std::fprintf(stderr, "qv_bench_request: no AES-128-CBC\n");
        return 1;
    }
    double lastMillisecond = -1;
    for (int i = 0; i < warmup + iterations; ++i) {
        // A request of its own: one sent in the millisecond the last one was signed in reuses
        // that one's device sign, which a request the user sends alone never does.
        while (std::floor(loop.now() * 1000.0) <= lastMillisecond)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The request: start, then turn the loop until its completion has run.
        trace->clear();
        bool done = false;
        std::size_t records = 0;
        auto request = std::make_shared<RecordsRequest>();
        const double processBefore = processCpu();
        const double before = threadCpu();
        request->startRequestWithCompletionBlock(
            [&](bool failed, std::shared_ptr<QVBaseResponse> response, auto) {
                if (!failed && response && response->data())
                    records = (*response->data())["list"].size();
                done = true;
            });
        const double startCpu = threadCpu() - before;
        request.reset();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            if (loop.runOnce() == 0) std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        if (!done || records != 24) {
            std::fprintf(stderr, "qv_bench_request: the request failed (%zu records)\n", records);
            return 1;
        }
        // Stragglers the request posted (activity updates) are its cost too.
        loop.runUntilIdle();
        lastMillisecond = std::floor(loop.now() * 1000.0);
        const double mainCpu = startCpu + trace->totalCpuSeconds();
        const double otherThreads = (processCpu() - processBefore) - (threadCpu() - before);
        const double requestCpu = mainCpu + std::max(0.0, otherThreads);

        // The reference: the same bytes, bare.
        const double refBefore = threadCpu();
        const std::size_t bare = bareDecode(body, key, iv, aes);
        const double referenceCpu = threadCpu() - refBefore;
        if (bare != 24) {
            std::fprintf(stderr, "qv_bench_request: the bare decode failed\n");
            return 1;
        }
        if (i >= warmup) {
            measured.push_back(requestCpu * 1e6);
            mainThread.push_back(mainCpu * 1e6);
            startCall.push_back(startCpu * 1e6);
            reference.push_back(referenceCpu * 1e6);
        }
    }
    // The floor, in a loop of its own after the requests, so that it changes nothing in what
    // the requests and the reference find in the caches. The pinned run prints no floor.
    BareConnection bare(server.port);
    for (int i = 0; i < (twoCpus ? 0 : warmup + iterations); ++i) {
        const std::string signText =
            std::string(32, 'd') + "|" + std::to_string(1797498000000LL + i);
        const double signBefore = threadCpu();
        const bool signed_ = signKey->encrypt(signText).ok();
        const double tripBefore = threadCpu();
        const std::size_t tripBytes = bare.roundTrip();
        const double tripAfter = threadCpu();
        if (!signed_ || tripBytes != body.size()) {
            std::fprintf(stderr, "qv_bench_request: the floor's sign or round trip failed\n");
            return 1;
        }
        if (i >= warmup) {
            sign.push_back((tripBefore - signBefore) * 1e6);
            roundTrip.push_back((tripAfter - tripBefore) * 1e6);
        }
    }
    EVP_CIPHER_free(aes);
    loop.setTrace(nullptr);
    platform::ProcessState::resetAll();
    platform::FileUtil::removeItem(home);

    const double m = median(measured), r = median(reference);
    if (twoCpus) {
        std::printf(
            "  on two CPUs, the client's threads and the reference on CPU %d and the reply server "
            "on CPU %d: measured %.1f us, reference %.1f us, ratio %.2f\n",
            clientCpu, serverCpu, m, r, r > 0 ? m / r : 0.0);
        return 0;
    }
    std::printf("GOAL request-cpu: measured %.1f us, reference %.1f us, ratio %.2f\n", m, r,
                r > 0 ? m / r : 0.0);
    std::printf(
        "  whole client (every thread), gzip+encrypt+json reply of %zu bytes, against bare "
        "zlib + OpenSSL + the app's JSON reader; main thread alone %.1f us (the start call "
        "%.1f us: the sign, the body, the hand-off)\n",
        body.size(), median(mainThread), median(startCall));
    const double floorCpu = median(sign) + median(roundTrip) + r;
    std::printf(
        "  floor under any client: the device sign's RSA encryption %.1f us and one round trip "
        "on a bare blocking socket %.1f us, with the reference %.1f us, ratio %.2f\n",
        median(sign), median(roundTrip), floorCpu, r > 0 ? floorCpu / r : 0.0);
    return 0;
}
