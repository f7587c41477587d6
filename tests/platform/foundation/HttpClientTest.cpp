/*
 * Runs the HTTP client against real httplib servers on the loopback address and checks what its
 * completions receive. Servers answer on their own threads, the client does its transfers on an
 * I/O thread, and completions run when the test turns the main run loop, so a test sends, pumps
 * until the completion has been called, then looks at the recorded response. The fixture owns the
 * servers, their shared state and one client, and its teardown order matters: blocked handlers are
 * let go first, then the client is destroyed, then the servers stop. Offline mode, the activity
 * handler and the main run loop are process-wide and are put back after each test.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "tests/support/QVLoopbackWait.h"

using namespace platform;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs main-loop turns until done() or the real-time deadline: the wait is for socket I/O.
bool pumpUntil(const std::function<bool()>& done) { return qvRunLoopUntil(done); }

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// 7 is odd, so i * 7 runs through all 256 byte values in each block of 256. The i / 256 term
// shifts every block by one: index 0 gives 0 and index 256 gives 1, so a block lost or repeated in
// transfer changes the data.
std::vector<std::uint8_t> allByteValues(std::size_t size) {
    std::vector<std::uint8_t> v(size);
    for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return v;
}

// A file that cannot be opened reads as an empty string, so comparisons on content or size also
// catch a missing file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects the completions of one request.
struct Outcome {
    std::vector<HttpResponse> calls;
    // The callback keeps a pointer to this Outcome, which therefore must stay in place until the
    // request has completed. Calls are appended rather than overwritten, so a second completion
    // can be noticed.
    HttpClient::Completion completion() {
        return [this](HttpResponse r) { calls.push_back(std::move(r)); };
    }
    bool done() const { return !calls.empty(); }
    // Needs a completed request: front() on an empty vector is undefined, so wait for done()
    // first. code() has the same condition and gives 0 when the response carries no error.
    const HttpResponse& response() const { return calls.front(); }
    long code() const { return calls.front().error ? calls.front().error->code : 0; }
};

// A self-signed certificate for 127.0.0.1 written as PEM files.
void writeSelfSignedCertificate(const fs::path& certPath, const fs::path& keyPath) {
    // The ASSERT macros return from this helper alone, which is why it returns void. The caller
    // learns whether the files are usable from the TLS server's is_valid().
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    // Versions are encoded from zero, so 2 means X.509 v3, the version that allows the extensions
    // added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(::getpid()));
    // The validity starts an hour ago, so a small difference between clocks does not make the
    // certificate not yet valid, and ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, and the certificate is signed with its own key below:
    // that makes it self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        ASSERT_NE(ext, nullptr);
        // X509_add_ext stores a copy, so the extension made here is still ours to free. Position
        // -1 appends it.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the fields and extensions set above; a
    // change made afterwards would invalidate it. The result is the signature's length, and 0
    // means failure.
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    std::FILE* f = std::fopen(certPath.c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(keyPath.c_str(), "wb");
    // No cipher and no password: the key is written in the clear, so the server can load it
    // without asking.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// Gives each test a temporary folder, a running plain server and a client. The TLS server is made
// only by the test that needs it, with the same routes and so the same counters and flags.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tasks left over from an earlier test would otherwise run during this one and disturb its
        // counts.
        RunLoop::main().reset();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/qv-http-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        addRoutes(server);
        port = startServer(server, serverThread);
        base = "http://127.0.0.1:" + std::to_string(port);
    }

    void TearDown() override {
        // Handlers waiting in /slow hold server threads that a stop has to wait for; letting them
        // go first keeps teardown short.
        release();
        clientOwner.reset();
        stopServer(server, serverThread);
        if (tlsServer) stopServer(*tlsServer, tlsThread);
        HttpClient::setOffline(false);
        // The handler is process-wide and may capture a finished test's locals, so it must not
        // outlive the test.
        HttpClient::setNetworkActivityHandler(nullptr);
        RunLoop::main().reset();
        fs::remove_all(dir);
    }

    // The port is known once bound, but requests have to wait until the server is running, hence
    // the loop. The thread refers to s, so s must live until stopServer has joined it.
    static int startServer(httplib::Server& s, std::thread& thread) {
        s.set_tcp_nodelay(true);  // else small replies wait on delayed ACKs
        int p = s.bind_to_any_port("127.0.0.1");
        thread = std::thread([&s] { s.listen_after_bind(); });
        while (!s.is_running()) std::this_thread::yield();
        return p;
    }
    static void stopServer(httplib::Server& s, std::thread& thread) {
        s.stop();
        // When SetUp stops early no thread was started, and TearDown still runs; joining such a
        // thread would throw.
        if (thread.joinable()) thread.join();
    }

    void addRoutes(httplib::Server& s) {
        s.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Counts /echo requests only. Tests use it to prove that a refused request never
            // reached the server. It is atomic because handlers run on server threads.
            ++hits;
            res.set_header("X-Reply", "yes");
            // The reply is method|X-Token|q, with missing parts left empty: a GET with q=moved and
            // no token reads "GET||moved".
            res.set_content(
                req.method + "|" + req.get_header_value("X-Token") + "|" + req.get_param_value("q"),
                "text/plain");
        });
        s.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            // The remote port is the client's end of the connection, so two requests that report
            // the same port came over the same connection.
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/echo?q=moved");
        });
        s.Post("/body", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, req.get_header_value("Content-Type").c_str());
        });
        auto method = [](const httplib::Request& req, httplib::Response& res) {
            // The method is repeated in a header because a HEAD reply carries no body. httplib
            // answers HEAD from the GET routes, so it needs no registration of its own.
            res.set_header("X-Method", req.method);
            res.set_content(req.method + ":" + req.body, "text/plain");
        };
        s.Get("/method", method);
        s.Post("/method", method);
        s.Put("/method", method);
        s.Delete("/method", method);
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            // Long and repetitive text, so that the server finds it worth compressing for a client
            // that accepts that.
            res.set_content(std::string(20000, 'z') + "end", "text/plain");
        });
        s.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            auto data = allByteValues(100000);
            res.set_content(std::string(data.begin(), data.end()), "application/octet-stream");
        });
        s.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test reads the map on its own, so both
            // sides take the mutex.
            std::lock_guard lock(mutex);
            uploaded = req.files;
            res.set_content("ok", "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // Waits for release(), but 2 seconds at the most, so a test that never releases cannot
            // block the server for good. A request arriving after the release passes straight
            // through, because the flag stays set.
            releaseSignal.wait_for(lock, 2s, [this] { return released; });
            res.set_content("late", "text/plain");
        });
    }

    void release() {
        {
            // The flag changes under the mutex the handler waits with. Otherwise the notification
            // could fall between the handler's check and its sleep and be missed.
            std::lock_guard lock(mutex);
            released = true;
        }
        releaseSignal.notify_all();
    }

    // Fills in the URL alone and leaves the method at its default, which is GET; tests that need
    // another method set it on the result.
    HttpRequest get(const std::string& path) {
        HttpRequest r;
        r.url = base + path;
        return r;
    }

    // Sends and turns the main loop until the completion has run, so the outcome is complete when
    // it is returned. It must be called on the thread that runs the main loop.
    Outcome run(HttpClient& client, HttpRequest request) {
        Outcome outcome;
        client.send(std::move(request), outcome.completion());
        EXPECT_TRUE(pumpUntil([&] { return outcome.done(); }));
        return outcome;
    }

    fs::path dir;
    httplib::Server server;
    std::thread serverThread;
    std::unique_ptr<httplib::SSLServer> tlsServer;
    std::thread tlsThread;
    int port = 0;
    std::string base;
    std::atomic<int> hits{0};

    std::mutex mutex;
    std::condition_variable releaseSignal;
    bool released = false;
    httplib::MultipartFormDataMap uploaded;

    // Destroyed before the servers stop, so no kept-alive connection holds them up.
    std::unique_ptr<HttpClient> clientOwner = std::make_unique<HttpClient>();
    // A reference into clientOwner, which is why it is declared after it. It is no longer valid
    // once TearDown has reset the owner.
    HttpClient& client = *clientOwner;
};

TEST_F(HttpClientTest, GetSendsHeadersAndQueryAndReadsTheReply) {
    // The value holds an ampersand, spaces and non-ASCII text. Unencoded, the ampersand would end
    // the parameter, and the server would see q without its tail.
    auto request = get("/echo?q=" + percentEncode("中文 & more"));
    request.headers.add("X-Token", "t-1");
    Outcome outcome = run(client, request);
    ASSERT_EQ(outcome.calls.size(), 1u);
    const HttpResponse& r = outcome.response();
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.bodyText(), "GET|t-1|中文 & more");
    EXPECT_EQ(r.headers.get("x-reply"), "yes");  // any case
    EXPECT_EQ(r.headers.get("CONTENT-TYPE"), "text/plain");
    // The request has already left the count by the time its completion has been run.
    EXPECT_EQ(HttpClient::networkActivityCount(), 0);

    // The redirect is followed without the caller's help, and the response reports the final URL,
    // not the one asked for.
    Outcome moved = run(client, get("/redirect"));
    EXPECT_EQ(moved.response().statusCode, 200);
    EXPECT_EQ(moved.response().bodyText(), "GET||moved");
    EXPECT_EQ(moved.response().url, base + "/echo?q=moved");
}

// A server that keeps connections alive sees the next request on the same connection.
TEST_F(HttpClientTest, RequestsOneAfterAnotherReuseTheConnection) {
    auto first = run(client, get("/port"));
    auto second = run(client, get("/port"));
    ASSERT_FALSE(first.response().error);
    ASSERT_FALSE(second.response().error);
    // Two empty bodies would also compare equal below, so the port must first be shown to be
    // there.
    EXPECT_FALSE(first.response().bodyText().empty());
    EXPECT_EQ(second.response().bodyText(), first.response().bodyText());
}

TEST_F(HttpClientTest, PostBodyRoundTripsEveryByteValue) {
    HttpRequest request = get("/body");
    request.method = HttpMethod::Post;
    // The data includes NUL, CR and LF, so a body handled as text or as a C string would come back
    // changed or short.
    request.body = allByteValues(70000);
    request.headers.add("Content-Type", "application/encrypt+json");
    Outcome outcome = run(client, request);
    EXPECT_EQ(outcome.response().statusCode, 200);
    EXPECT_EQ(outcome.response().body, request.body);
    EXPECT_EQ(outcome.response().headers.get("Content-Type"), "application/encrypt+json");

    // Without a Content-Type the phone's default for a body applies.
    HttpRequest form = get("/body");
    form.method = HttpMethod::Post;
    form.body = bytes("a=1&b=2");
    Outcome formOutcome = run(client, form);
    EXPECT_EQ(formOutcome.response().headers.get("Content-Type"),
              "application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, EachMethodReachesTheServerByName) {
    struct Case {
        HttpMethod method;
        std::string expectedBody;
    };
    const Case cases[] = {
        {HttpMethod::Get, "GET:"},        {HttpMethod::Post, "POST:x"}, {HttpMethod::Put, "PUT:x"},
        {HttpMethod::Delete, "DELETE:x"}, {HttpMethod::Head, ""},
    };
    for (const auto& c : cases) {
        HttpRequest request = get("/method");
        request.method = c.method;
        // The body is set for GET and HEAD too. The expected "GET:" shows that it is not sent with
        // a GET, while POST, PUT and DELETE return the "x".
        request.body = bytes("x");
        Outcome outcome = run(client, request);
        SCOPED_TRACE(httpMethodName(c.method));
        EXPECT_EQ(outcome.response().statusCode, 200);
        // For HEAD the body is empty by nature, so this header is the proof that the right method
        // arrived.
        EXPECT_EQ(outcome.response().headers.get("X-Method"), httpMethodName(c.method));
        EXPECT_EQ(outcome.response().bodyText(), c.expectedBody);
    }
}

// Transfers one after another share the client's handles: nothing one request set (its
// method, body, headers, a file to write) reaches the next.
TEST_F(HttpClientTest, NothingOfARequestCarriesOverToTheNext) {
    struct Case {
        const char* name;
        HttpMethod method;
        const char* path;
        const char* token;  // X-Token, or none
        std::string expectedBody;
    };
    // The order is the point of the table: each request comes after one whose settings would spoil
    // it, such as a GET after a HEAD, which would lose its body, or a request without a token
    // after one with it.
    const Case cases[] = {
        {"head", HttpMethod::Head, "/method", nullptr, ""},
        {"get after head", HttpMethod::Get, "/method", nullptr, "GET:"},
        {"put", HttpMethod::Put, "/method", nullptr, "PUT:x"},
        {"post after put", HttpMethod::Post, "/method", nullptr, "POST:x"},
        {"get with a token", HttpMethod::Get, "/echo", "t-9", "GET|t-9|"},
        {"get without", HttpMethod::Get, "/echo", nullptr, "GET||"},
    };
    // A second round also places the HEAD request after a download and an in-memory reply.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            HttpRequest request = get(c.path);
            request.method = c.method;
            if (c.method != HttpMethod::Get && c.method != HttpMethod::Head)
                request.body = bytes("x");
            if (c.token) request.headers.add("X-Token", c.token);
            Outcome outcome = run(client, request);
            EXPECT_EQ(outcome.response().statusCode, 200);
            EXPECT_EQ(outcome.response().bodyText(), c.expectedBody);
        }
        // A download, then a reply that must come back in memory, not in the file.
        HttpRequest download = get("/file");
        download.downloadPath = (dir / "carried.bin").string();
        Outcome saved = run(client, download);
        ASSERT_FALSE(saved.response().failed());
        ASSERT_TRUE(fs::exists(download.downloadPath));
        const auto size = fs::file_size(download.downloadPath);
        Outcome after = run(client, get("/echo?q=mem"));
        EXPECT_EQ(after.response().bodyText(), "GET||mem");
        // Had the download target carried over, the short "GET||mem" reply would have changed the
        // size of this file.
        EXPECT_EQ(fs::file_size(download.downloadPath), size);
        // Removed so that the existence check in the next round proves a new download and not the
        // old file.
        fs::remove(download.downloadPath);
    }
}

TEST_F(HttpClientTest, ErrorStatusIsDeliveredAsAReply) {
    Outcome outcome = run(client, get("/missing"));
    // failed() is about the transfer, not the status: a 404 that arrived is a reply, with its code
    // and body, and callers have to check statusCode themselves.
    EXPECT_FALSE(outcome.response().failed());
    EXPECT_EQ(outcome.response().statusCode, 404);
    EXPECT_EQ(outcome.response().bodyText(), "nope");
}

TEST_F(HttpClientTest, CompressedReplyIsDecoded) {
    Outcome outcome = run(client, get("/text"));
    // The header stays in the response although the body has been decoded. It proves that the
    // server did compress, without which the next check would say nothing.
    EXPECT_TRUE(outcome.response().headers.has("Content-Encoding"));
    EXPECT_EQ(outcome.response().bodyText(), std::string(20000, 'z') + "end");
}

TEST_F(HttpClientTest, MultipartFieldsAndFileArriveIntact) {
    auto image = allByteValues(5000);  // holds CR, LF, NUL and boundary-like dashes
    // The method is left at GET, yet /upload is registered for POST only. The "ok" reply thus
    // shows that setting a multipart form makes the request a POST.
    HttpRequest request = get("/upload");
    MultipartForm form;
    form.addField("token", "abc 中文");
    form.addField("empty", "");
    form.addFile("file", "filename.jpg", "image/jpeg", image);
    request.multipart = form;
    Outcome outcome = run(client, request);
    EXPECT_EQ(outcome.response().bodyText(), "ok") << outcome.response().statusCode;

    std::lock_guard lock(mutex);
    ASSERT_EQ(uploaded.count("token"), 1u);
    EXPECT_EQ(uploaded.find("token")->second.content, "abc 中文");
    EXPECT_EQ(uploaded.find("empty")->second.content, "");
    ASSERT_EQ(uploaded.count("file"), 1u);
    const auto& file = uploaded.find("file")->second;
    EXPECT_EQ(file.filename, "filename.jpg");
    EXPECT_EQ(file.content_type, "image/jpeg");
    EXPECT_EQ(file.content, std::string(image.begin(), image.end()));
}

TEST(MultipartFormTest, EncodesTheWireFormWithAGivenBoundary) {
    // The wire form puts two dashes before the boundary, so "--B" appears as "----B" between
    // parts, and with two more dashes at the end as "----B--".
    MultipartForm form("--B");
    form.addField("id", "7");
    form.addFile("file", "a.jpg", "image/jpg,image/png", bytes("\x01\x02"));
    EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=--B");
    const std::string expected =
        "----B\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\n7\r\n"
        "----B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n"
        "Content-Type: image/jpg,image/png\r\n\r\n\x01\x02\r\n"
        "----B--\r\n";
    auto encoded = form.encode();
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), expected);

    // A name cannot close its quotes or start a header of its own.
    MultipartForm hostile("b");
    // The quote and the line break in these names are percent-encoded as %22, %0D and %0A. Written
    // raw they would end the quoted value or begin a header line of their own.
    hostile.addFile("f\"; x=\"1", "evil\r\nContent-Type: text/html", "image/png", {});
    auto text = hostile.encode();
    std::string s(text.begin(), text.end());
    EXPECT_NE(s.find("name=\"f%22; x=%221\"; filename=\"evil%0D%0AContent-Type: text/html\""),
              std::string::npos);
    EXPECT_FALSE(MultipartForm().boundary().empty());
    // Forms made without a boundary get one each, and two of them must differ.
    EXPECT_NE(MultipartForm().boundary(), MultipartForm().boundary());
}

TEST_F(HttpClientTest, DownloadWritesTheFileAndFailuresLeaveNone) {
    const fs::path target = dir / "pack.bin";
    HttpRequest request = get("/file");
    request.downloadPath = target.string();
    Outcome outcome = run(client, request);
    EXPECT_FALSE(outcome.response().failed());
    EXPECT_EQ(outcome.response().downloadPath, target.string());
    // The bytes went to the file; the response names its path and does not hold a second copy in
    // memory.
    EXPECT_TRUE(outcome.response().body.empty());
    auto expected = allByteValues(100000);
    EXPECT_EQ(readFile(target), std::string(expected.begin(), expected.end()));

    // A 404 and a refused connection leave the earlier file as it was and nothing else.
    for (std::string url : {base + "/missing", std::string("http://127.0.0.1:1/x")}) {
        HttpRequest failing;
        failing.url = url;
        failing.downloadPath = target.string();
        Outcome failed = run(client, failing);
        // An empty downloadPath tells the caller that nothing was saved, for an error status as
        // well as for a failed connection.
        EXPECT_TRUE(failed.response().downloadPath.empty()) << url;
        EXPECT_EQ(readFile(target).size(), 100000u) << url;
    }
    const fs::path fresh = dir / "fresh.bin";
    HttpRequest missing = get("/missing");
    missing.downloadPath = fresh.string();
    // Here no earlier file exists, and the body of the 404 must not be saved as if it were the
    // download.
    run(client, missing);
    EXPECT_FALSE(fs::exists(fresh));

    HttpRequest cancelled = get("/slow");
    cancelled.downloadPath = fresh.string();
    Outcome cancelOutcome;
    auto task = client.send(cancelled, cancelOutcome.completion());
    // /slow is still waiting at this point, so the download is cancelled before a reply arrives.
    task->cancel();
    ASSERT_TRUE(pumpUntil([&] { return cancelOutcome.done(); }));
    EXPECT_EQ(cancelOutcome.code(), URLErrorCancelled);

    // Only the first download's file is in the folder: no temporary files stay behind.
    std::vector<fs::path> entries{fs::directory_iterator(dir), fs::directory_iterator()};
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], target);
}

TEST_F(HttpClientTest, SilentServerTimesOut) {
    HttpRequest request = get("/slow");
    // Well below the 2 seconds that /slow waits, so the client's timeout ends the request and not
    // a late reply.
    request.timeout = 0.5;
    auto started = std::chrono::steady_clock::now();
    Outcome outcome = run(client, request);
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(outcome.code(), URLErrorTimedOut);
    EXPECT_EQ(outcome.response().error->domain, kURLErrorDomain);
    // No reply means no status: 0 sets a failed transfer apart from an error status sent by the
    // server.
    EXPECT_EQ(outcome.response().statusCode, 0);
    EXPECT_GE(elapsed, 0.45);  // the silent server never answers: the timeout ended it
}

TEST_F(HttpClientTest, CancelCompletesOnceWithCancelled) {
    Outcome outcome;
    auto task = client.send(get("/slow"), outcome.completion());
    EXPECT_FALSE(task->isFinished());
    task->cancel();
    EXPECT_TRUE(outcome.calls.empty());  // never inside cancel()
    ASSERT_TRUE(pumpUntil([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.code(), URLErrorCancelled);
    EXPECT_TRUE(task->isFinished());
    task->cancel();  // too late: nothing more happens

    // Lets the handler answer the cancelled request, so that a late reply has the chance to cause
    // a second completion. The extra request and the idle run give the I/O thread and the main
    // loop time to deliver it.
    release();
    run(client, get("/echo"));  // the transfer has had every chance to report by now
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome.calls.size(), 1u);
}

TEST_F(HttpClientTest, CancelAfterTheReplyArrivedDeliversNoBody) {
    Outcome outcome;
    auto task = client.send(get("/echo"), outcome.completion());
    // Wait until the I/O thread has posted the reply, without running it.
    ASSERT_TRUE(qvtest::waitWithoutRunning([] { return RunLoop::main().pendingCount() > 0; }));
    // The reply is already queued on the main loop but has not been delivered. Cancelling still
    // wins up to that moment: the completion gets the cancelled error, and the body and status are
    // dropped.
    task->cancel();
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(outcome.calls.size(), 1u);
    EXPECT_EQ(outcome.code(), URLErrorCancelled);
    EXPECT_TRUE(outcome.response().body.empty());
    EXPECT_EQ(outcome.response().statusCode, 0);
}

TEST_F(HttpClientTest, NetworkActivityCountsRequestsInFlight) {
    std::vector<int> seen;
    HttpClient::setNetworkActivityHandler([&](int count) { seen.push_back(count); });
    Outcome first, second;
    auto a = client.send(get("/slow"), first.completion());
    // The returned task is not kept, and the request runs on without it.
    client.send(get("/slow"), second.completion());
    // send() counts the request before it returns; no turn of the run loop is needed.
    EXPECT_EQ(HttpClient::networkActivityCount(), 2);
    a->cancel();
    ASSERT_TRUE(pumpUntil([&] { return first.done(); }));
    EXPECT_EQ(HttpClient::networkActivityCount(), 1);  // the other still runs
    release();
    ASSERT_TRUE(pumpUntil([&] { return second.done(); }));
    EXPECT_EQ(second.response().bodyText(), "late");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(HttpClient::networkActivityCount(), 0);
    // Two sends, the cancel and the late reply each report the new count once: 1, 2, 1, 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 0}));
}

// A reply the run loop drops unrun (its state reset, as at a relaunch) still ends the request's
// activity, so the count does not stay up for good.
TEST_F(HttpClientTest, DroppedReplyEndsItsActivity) {
    Outcome outcome;
    // /body is registered for POST only, so this GET is answered with an error status. Any reply
    // will do, as it is never delivered.
    client.send(get("/body"), outcome.completion());
    EXPECT_EQ(HttpClient::networkActivityCount(), 1);
    // Whatever reaches the run loop is dropped unrun, the reply's delivery among it; another
    // task may arrive first (a late one of the client's), so the wait ends on the count alone.
    ASSERT_TRUE(qvtest::waitWithoutRunning([] {
        if (RunLoop::main().pendingCount() > 0) RunLoop::main().reset();
        return HttpClient::networkActivityCount() == 0;
    }));
    // The activity has ended although the completion never ran, so the count cannot depend on
    // completions being called.
    EXPECT_FALSE(outcome.done());
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithCannotConnect) {
    // A bound socket that never listens refuses connections, and keeps its port ours.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one and getsockname below reads it back.
    // The socket stays open until the request has finished, or another process could take the
    // port.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    Outcome outcome = run(client, request);
    ::close(fd);
    EXPECT_EQ(outcome.code(), URLErrorCannotConnectToHost);
    EXPECT_EQ(outcome.response().error->domain, kURLErrorDomain);
}

TEST_F(HttpClientTest, OfflineFailsFastWithoutTouchingTheNetwork) {
    HttpClient::setOffline(true);
    EXPECT_TRUE(HttpClient::isOffline());
    Outcome outcome = run(client, get("/echo"));
    EXPECT_EQ(outcome.code(), URLErrorNotConnectedToInternet);
    // The route's counter is the evidence that the request was refused before a connection was
    // used. The same request gets through below once offline mode is off.
    EXPECT_EQ(hits, 0);
    HttpClient::setOffline(false);
    EXPECT_EQ(run(client, get("/echo")).response().statusCode, 200);
    EXPECT_EQ(hits, 1);
}

TEST_F(HttpClientTest, LoopbackOnlyRefusesOtherHostsWithoutALookup) {
    ASSERT_TRUE(HttpClient::isLoopbackOnly());  // the test main turns it on
    struct Row {
        std::string url;
        bool refused;
    };
    const std::string port = std::to_string(this->port);
    // The third host merely begins with the loopback address, so comparing a prefix would let it
    // through. The last one shows that the name is matched without regard to case.
    const Row rows[] = {
        {"http://api.test4.qvwealth.test/app/x", true},
        {"https://example.com/", true},
        {"http://127.0.0.1.example.com:" + port + "/echo", true},
        {"http://10.0.0.1:" + port + "/echo", true},
        {"http://127.0.0.1:" + port + "/echo", false},
        {"http://LocalHost:" + port + "/echo", false},
    };
    for (const Row& row : rows) {
        HttpRequest request;
        request.url = row.url;
        Outcome outcome = run(client, request);
        // Taking the list also empties it: the accepted rows come after refused ones and still
        // find 0 entries.
        auto refused = HttpClient::takeRefusedHosts();
        EXPECT_EQ(refused.size(), row.refused ? 1u : 0u) << row.url;
        if (row.refused) {
            EXPECT_EQ(outcome.code(), URLErrorCannotFindHost) << row.url;
        } else {
            EXPECT_EQ(outcome.response().statusCode, 200) << row.url;
        }
    }
    // The two loopback rows, and nothing else, reached the server.
    EXPECT_EQ(hits, 2);
}

TEST_F(HttpClientTest, ADeliveryDroppedUnrunLetsGoOfItsCompletion) {
    // A caller that keeps its own task alive from its completion forms a cycle that only the
    // delivery breaks; a run loop that ends first must not leave it behind.
    std::weak_ptr<int> alive;
    {
        auto token = std::make_shared<int>(1);
        alive = token;
        // The completion owns holder and holder owns the task, so they can keep one another alive.
        // token is owned by the completion too, and the weak pointer shows when that has been
        // destroyed.
        auto holder = std::make_shared<std::shared_ptr<HttpTask>>();
        HttpRequest request;
        request.url = "not a url";  // fails at once: the failure is posted, not yet run
        *holder = client.send(request, [holder, token](HttpResponse) {});
    }
    // The locals are gone by now, so what keeps token alive is the completion waiting with the
    // posted failure.
    EXPECT_FALSE(alive.expired());
    RunLoop::main().reset();
    EXPECT_TRUE(alive.expired());
}

TEST_F(HttpClientTest, BadURLsAndForgedHeadersAreRefusedBeforeSending) {
    // In order: an empty URL, two schemes that are not HTTP, a URL without a host, and a raw space
    // in the query. The last uses the live server, so the refusal is due to the space alone.
    for (std::string url :
         {std::string(), std::string("ftp://127.0.0.1/"), std::string("file:///etc/passwd"),
          std::string("http:///x"), base + "/echo?q=a b"}) {
        HttpRequest request;
        request.url = url;
        EXPECT_EQ(run(client, request).code(), URLErrorBadURL) << url;
    }
    HttpRequest forged = get("/echo");
    // Sent as it stands, the line break would end the X-Token header and begin another one. The
    // request is refused instead, with the same code as a bad URL.
    forged.headers.add("X-Token", "a\r\nX-Admin: 1");
    EXPECT_EQ(run(client, forged).code(), URLErrorBadURL);
    EXPECT_EQ(hits, 0);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWhatRuns) {
    Outcome outcome;
    {
        HttpClient local;
        local.send(get("/slow"), outcome.completion());
    }
    // The client no longer exists here, yet its completion still arrives through the main loop,
    // once and with the cancelled error. What a completion refers to must therefore outlive the
    // client.
    ASSERT_TRUE(pumpUntil([&] { return outcome.done(); }));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome.calls.size(), 1u);
    EXPECT_EQ(outcome.code(), URLErrorCancelled);
}

// What a decoding made goes back to the I/O thread, which frees it at its next turn; a
// client shutting down frees it at once.
TEST_F(HttpClientTest, ReleasedLeftoversAreFreedOnTheIOThread) {
    struct Probe {
        Probe(std::atomic<bool>& f, std::atomic<bool>& m) : freed(f), onMain(m) {}
        ~Probe() {
            onMain = std::this_thread::get_id() == main;
            // Set last: whoever sees freed as true can also rely on onMain having been written.
            freed = true;
        }
        std::atomic<bool>& freed;
        std::atomic<bool>& onMain;
        std::thread::id main = std::this_thread::get_id();
    };
    // onMain starts as true, so the check below passes only if the destructor ran and found itself
    // on another thread.
    std::atomic<bool> freed{false}, onMain{true};
    ASSERT_FALSE(run(client, get("/echo")).response().error);
    client.releaseOnIOThread(std::make_shared<Probe>(freed, onMain));
    // The next request's turn frees it, once that request is under way.
    ASSERT_FALSE(run(client, get("/echo")).response().error);
    ASSERT_TRUE(pumpUntil([&] { return freed.load(); }));
    EXPECT_FALSE(onMain);

    std::atomic<bool> freedLocal{false}, onMainLocal{false};
    {
        HttpClient local;
        local.releaseOnIOThread(std::make_shared<Probe>(freedLocal, onMainLocal));
    }
    // No loop is turned in between: the object must be freed by the time the client's destructor
    // returns.
    EXPECT_TRUE(freedLocal);
}

TEST_F(HttpClientTest, HttpsVerifiesTheServerAgainstTrustedCertificates) {
    const fs::path cert = dir / "cert.pem", key = dir / "key.pem";
    writeSelfSignedCertificate(cert, key);
    tlsServer = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    ASSERT_TRUE(tlsServer->is_valid());
    addRoutes(*tlsServer);
    int tlsPort = startServer(*tlsServer, tlsThread);
    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(tlsPort) + "/echo?q=tls";

    // Separate clients, so that neither the certificates one accepts nor its open connections
    // affect another.
    HttpClient untrusting;
    EXPECT_EQ(run(untrusting, request).code(), URLErrorServerCertificateUntrusted);

    HttpClient trusting;
    // A file that cannot be used is reported at once by the return value, not by a later request.
    EXPECT_FALSE(trusting.setTrustedCertificateFile((dir / "absent.pem").string()));
    ASSERT_TRUE(trusting.setTrustedCertificateFile(cert.string()));
    Outcome ok = run(trusting, request);
    EXPECT_FALSE(ok.response().failed());
    EXPECT_EQ(ok.response().bodyText(), "GET||tls");
    // Dropping the trust also stops reuse of the connection made under it.
    ASSERT_TRUE(trusting.setTrustedCertificateFile(""));
    // Succeeding here would mean that the connection from the request before had been used again
    // without checking the certificate anew.
    EXPECT_EQ(run(trusting, request).code(), URLErrorServerCertificateUntrusted);

    // Trust covers the certificate, not the name: the certificate names only 127.0.0.1.
    HttpClient trustingByName;
    ASSERT_TRUE(trustingByName.setTrustedCertificateFile(cert.string()));
    HttpRequest wrongName;
    // localhost passes the loopback-only rule and leads to the same server, so the name missing
    // from the certificate is what makes this fail.
    wrongName.url = "https://localhost:" + std::to_string(tlsPort) + "/echo";
    EXPECT_EQ(run(trustingByName, wrongName).code(), URLErrorServerCertificateUntrusted);
}

}  // namespace
