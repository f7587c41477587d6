/*
 * Runs HTTP requests on a libcurl multi handle driven by one I/O thread and hands the results to
 * the main run loop. HttpClient::send checks a request and queues it in HttpClientCore as a
 * Command; the I/O thread turns it into a Transfer, drives it, and posts an HttpResponse that
 * deliver passes to the completion. Requests refused early take the same posted path.
 * HttpTaskState is shared by the caller's task, the transfer and the delivery, and its atomic
 * flags settle races between a reply and a cancellation. The offline, loopback and timeout
 * switches are process-wide and read when a request is sent.
 */
#include "platform/foundation/HttpClient.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/foundation/HttpTimeoutLimit.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Folds only ASCII letters, so a match does not depend on the locale. HttpHeaders compares names
// with it, which makes content-type and Content-Type one field.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The result is a view into s and lives no longer than that text. Line ends are cut from the back
// only, as curl hands over header lines with their CR LF attached.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Field names are tokens; values may not break the header block.
bool validHeaderField(std::string_view name, std::string_view value) {
    // A colon would move the split between name and value, and a semicolon is refused because
    // start() ends a name with one to send an empty value. An empty value itself is accepted.
    if (name.empty()) return false;
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == ':' || c == ';') return false;
    }
    // A CR or LF would begin another header line, and a NUL would cut short the C string that
    // start() gives to curl.
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// Keeps a form or file name inside its quoted string: a quote would close it and a line break
// would end the header line. For example a"b becomes a%22b. Other bytes, the percent sign
// included, pass unchanged.
std::string escapeDispositionValue(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out.push_back(c);
    }
    return out;
}

const char* messageFor(long code) {
    switch (code) {
        case URLErrorCancelled:
            return "cancelled";
        case URLErrorBadURL:
            return "unsupported URL";
        case URLErrorTimedOut:
            return "The request timed out.";
        case URLErrorCannotFindHost:
            return "A server with the specified hostname could not be found.";
        case URLErrorCannotConnectToHost:
            return "Could not connect to the server.";
        case URLErrorNetworkConnectionLost:
            return "The network connection was lost.";
        case URLErrorNotConnectedToInternet:
            return "The Internet connection appears to be offline.";
        case URLErrorBadServerResponse:
            return "The server returned an invalid response.";
        case URLErrorSecureConnectionFailed:
            return "An SSL error has occurred and a secure connection to the server cannot be "
                   "made.";
        case URLErrorServerCertificateUntrusted:
            return "The certificate for this server is invalid.";
        default:
            return "An unknown error occurred.";
    }
}

// An empty message picks the standard text for the code. Callers pass their own where the code
// says too little, as with URLErrorUnknown for a file that cannot be written.
Error urlError(long code, std::string message = {}) {
    return Error{kURLErrorDomain, code, message.empty() ? messageFor(code) : std::move(message)};
}

// Folds curl's many results into the few codes callers see. A certificate that fails verification
// stands apart from other TLS failures, and a connection that broke midway counts as lost. Results
// not listed, such as CURLE_TOO_MANY_REDIRECTS, become URLErrorUnknown.
long codeForCurl(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return URLErrorBadURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return URLErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            return URLErrorCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT:
            return URLErrorTimedOut;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return URLErrorNetworkConnectionLost;
        case CURLE_PEER_FAILED_VERIFICATION:
            return URLErrorServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return URLErrorSecureConnectionFailed;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return URLErrorBadServerResponse;
        default:
            return URLErrorUnknown;
    }
}

HttpResponse failure(const std::string& url, Error error) {
    HttpResponse response;
    response.url = url;
    response.error = std::move(error);
    return response;
}

// Process-wide switches and the network-activity count.
std::atomic<bool> gOffline{false};
// One lock covers both values, so a reader cannot pair a new URL part with an old limit.
std::mutex gTimeoutLimitMutex;
std::string gTimeoutLimitUrlPart;  // guarded by gTimeoutLimitMutex
double gTimeoutLimitSeconds = 0;   // guarded by gTimeoutLimitMutex

// The limit only shortens a timeout: with a limit of 5 seconds, 60 becomes 5 and 3 stays 3. An
// empty URL part means no limit and has to be tested first, since find() would match it in every
// URL.
double limitedTimeout(const std::string& url, double timeout) {
    std::lock_guard lock(gTimeoutLimitMutex);
    if (gTimeoutLimitUrlPart.empty() || url.find(gTimeoutLimitUrlPart) == std::string::npos)
        return timeout;
    return std::min(timeout, gTimeoutLimitSeconds);
}

// Read once, when the static below is initialised; a later change of the environment has no
// effect, while setLoopbackOnly() does.
bool loopbackOnlyFromEnvironment() {
    const char* value = std::getenv("QV_LOOPBACK_ONLY");
    return value && std::string(value) == "1";
}
std::atomic<bool> gLoopbackOnly{loopbackOnlyFromEnvironment()};
std::mutex gRefusedMutex;
std::vector<std::string> gRefusedHosts;

// Loopback by name or address; anything else would need a name lookup or leave the machine.
bool isLoopbackHost(std::string host) {
    // An IPv6 host may come in brackets, so [::1] is reduced to ::1 before the comparisons.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    for (auto& c : host) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "::1") return true;
    // The suffix has 10 characters, so asking for more than 10 demands something before the dot:
    // app.localhost passes, .localhost alone does not.
    if (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0) return true;
    if (host.rfind("127.", 0) != 0) return false;
    return host.find_first_not_of("0123456789.") == std::string::npos;
}
std::mutex gActivityMutex;
int gActivityCount = 0;
std::function<void(int)> gActivityHandler;

// A request adds one in send() and takes it back once: in deliver(), or in PendingDelivery's
// destructor when the delivery was dropped unrun. The exchange on finished makes sure that only
// one of the two does so.
void changeActivity(int delta, bool notify = true) {
    std::lock_guard lock(gActivityMutex);
    gActivityCount += delta;
    if (!notify || !gActivityHandler) return;
    // Posted under the lock so the handler sees the counts in the order they happened.
    int value = gActivityCount;
    // The count is captured now, but the handler is looked up when the task runs, so one replaced
    // or cleared in the meantime is respected.
    RunLoop::main().post([value] {
        std::function<void(int)> handler;
        {
            std::lock_guard lock(gActivityMutex);
            handler = gActivityHandler;
        }
        // Called on a copy, without the lock: a handler that asks for networkActivityCount() would
        // otherwise deadlock on the mutex.
        if (handler) handler(value);
    });
}

}  // namespace

// The system's roots followed by the extra ones, as one PEM text. Handing curl the whole set
// as a blob (rather than editing its store) also keeps connections and TLS sessions made
// under one trust set from being reused under another. Outside the anonymous namespace, as
// HttpClientCore holds one.
struct TrustedCertificates {
    // Not changed once shared. Curl reads this text in place, so new trust settings make a new
    // object and running transfers keep the old one.
    std::string pem;
};

namespace {

// Here ok reports only whether the file could be opened, which is how a caller tells an empty file
// from a missing one.
std::string readWholeFile(const std::string& path, bool* ok = nullptr) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (ok) *ok = f != nullptr;
    if (!f) return text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Stops at the first PEM certificate and checks only that it parses, not its dates or issuer. The
// BIO reads pem in place, without a copy.
bool holdsCertificate(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    bool found = cert != nullptr;
    X509_free(cert);
    BIO_free(bio);
    // A failed parse leaves entries in OpenSSL's per-thread error queue, where a later call on
    // this thread could take them for its own.
    ERR_clear_error();
    return found;
}

// Prefers the bundle path curl was built with and keeps the fixed path when curl names none. The
// path is copied before the probe handle that owns it is freed. An unreadable bundle gives an
// empty string.
std::string systemRootsPEM() {
    std::string path = "/etc/ssl/certs/ca-certificates.crt";
    if (CURL* probe = curl_easy_init()) {
        char* builtIn = nullptr;
        if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &builtIn) == CURLE_OK && builtIn)
            path = builtIn;
        curl_easy_cleanup(probe);
    }
    return readWholeFile(path);
}

}  // namespace

// ---- HttpHeaders -------------------------------------------------------------------------

const char* httpMethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
        case HttpMethod::Head:
            return "HEAD";
    }
    return "GET";
}

// Keeps fields of the same name side by side in the order they came, as repeated reply headers
// such as Set-Cookie need. Replacing is left to set().
void HttpHeaders::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

// Replaces in place: the first field of the name keeps its position and later ones go. With A: 1,
// B: 2, a: 3, setting A to 9 leaves A: 9, B: 2.
void HttpHeaders::set(std::string name, std::string value) {
    auto first = std::find_if(fields_.begin(), fields_.end(),
                              [&](const Field& f) { return equalsIgnoringCase(f.first, name); });
    if (first == fields_.end()) {
        fields_.emplace_back(std::move(name), std::move(value));
        return;
    }
    first->first = std::move(name);
    first->second = std::move(value);
    // The parameter name has been moved from, so the stored copy is compared instead. The removal
    // starts after this element, which therefore stays where it is and keeps the view valid.
    std::string_view kept = first->first;
    auto index = first - fields_.begin();
    fields_.erase(std::remove_if(fields_.begin() + index + 1, fields_.end(),
                                 [&](const Field& f) { return equalsIgnoringCase(f.first, kept); }),
                  fields_.end());
}

void HttpHeaders::remove(std::string_view name) {
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [&](const Field& f) { return equalsIgnoringCase(f.first, name); }),
                  fields_.end());
}

// The first match wins, and nullopt tells an absent field from one with an empty value.
std::optional<std::string> HttpHeaders::get(std::string_view name) const {
    for (const auto& f : fields_)
        if (equalsIgnoringCase(f.first, name)) return f.second;
    return std::nullopt;
}

bool HttpHeaders::has(std::string_view name) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [&](const Field& f) { return equalsIgnoringCase(f.first, name); });
}

std::vector<std::string> HttpHeaders::getAll(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& f : fields_)
        if (equalsIgnoringCase(f.first, name)) values.push_back(f.second);
    return values;
}

// ---- MultipartForm -----------------------------------------------------------------------

MultipartForm::MultipartForm(std::string boundary) : boundary_(std::move(boundary)) {
    // A boundary from the caller is used as it stands. It must not occur in the data of a part, as
    // encode() does not look for it there.
    if (boundary_.empty()) {
        static constexpr char kChars[] =
            "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::random_device random;
        // Both ends of the distribution are included. The array holds 62 characters and a closing
        // NUL, so sizeof is 63 and the highest index drawn is 61, the letter Z.
        std::uniform_int_distribution<int> pick(0, sizeof(kChars) - 2);
        boundary_ = "----QVFormBoundary";
        for (int i = 0; i < 16; ++i) boundary_.push_back(kChars[pick(random)]);
    }
}

void MultipartForm::addField(std::string name, std::string_view value) {
    // The missing file name marks a plain field, for which encode() writes no Content-Type.
    parts_.push_back(Part{std::move(name), std::nullopt, {}, {value.begin(), value.end()}});
}

void MultipartForm::addFile(std::string name, std::string filename, std::string contentType,
                            std::vector<std::uint8_t> data) {
    parts_.push_back(
        Part{std::move(name), std::move(filename), std::move(contentType), std::move(data)});
}

std::string MultipartForm::contentType() const {
    return "multipart/form-data; boundary=" + boundary_;
}

// A part is a delimiter line, its headers, an empty line, the raw bytes and a CR LF; two more
// dashes mark the closing delimiter. Data is copied byte for byte and may hold NULs. A form
// without parts gives just the closing delimiter.
std::vector<std::uint8_t> MultipartForm::encode() const {
    std::vector<std::uint8_t> out;
    auto append = [&out](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
    for (const Part& part : parts_) {
        append("--" + boundary_ + "\r\n");
        append("Content-Disposition: form-data; name=\"" + escapeDispositionValue(part.name) +
               "\"");
        if (part.filename) {
            append("; filename=\"" + escapeDispositionValue(*part.filename) + "\"\r\n");
            std::string type =
                part.contentType.empty() ? "application/octet-stream" : part.contentType;
            // This value is not quoted, so line breaks become spaces; left in, they would begin
            // another header line in the part.
            for (char& c : type)
                if (c == '\r' || c == '\n') c = ' ';
            append("Content-Type: " + type + "\r\n\r\n");
        } else {
            append("\r\n\r\n");
        }
        out.insert(out.end(), part.data.begin(), part.data.end());
        append("\r\n");
    }
    append("--" + boundary_ + "--\r\n");
    return out;
}

// ---- The client ----------------------------------------------------------------------------

namespace detail {

// Shared by the caller's HttpTask, the queued command, the transfer and the pending delivery, and
// freed with the last of them. The id is the transfer's key in active_. The flags are atomic
// because callers, the I/O thread and the main loop read or set them without a lock.
struct HttpTaskState {
    std::uint64_t id = 0;
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string downloadPath;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    HttpClient::Completion completion;  // taken on the main loop when it runs
};

namespace {

// Main loop only: the single place a completion runs, so each runs once. A download's
// temporary file is moved into place here, where cancellation is decided too.
void deliver(const std::shared_ptr<HttpTaskState>& state, HttpResponse response,
             const std::string& tempPath) {
    // One request can have two deliveries: a reply, and a cancellation queued just after it was
    // posted. The first to run ends the request; the later one only removes its temporary file, if
    // it has one.
    if (state->finished.exchange(true)) {
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
        return;
    }
    // Here cancel() came after the reply was posted but before this ran. The caller then gets the
    // cancellation although a whole reply is at hand.
    if (state->cancelled && !(response.error && response.error->code == URLErrorCancelled))
        response = failure(state->url, urlError(URLErrorCancelled));
    if (!tempPath.empty()) {
        // A 404 page, say, is not moved to the download path: its file is deleted, and the
        // response keeps its status without an error.
        bool ok = !response.error && response.statusCode >= 200 && response.statusCode < 300;
        // The temporary file was made beside its target, so the rename stays in one directory and
        // replaces an existing file in a single step.
        if (ok && std::rename(tempPath.c_str(), state->downloadPath.c_str()) == 0) {
            response.downloadPath = state->downloadPath;
        } else {
            ::unlink(tempPath.c_str());
            if (ok) response.error = urlError(URLErrorUnknown, "cannot move the downloaded file");
        }
    }
    // Moved out before the call, so that what the completion captured is freed when this function
    // ends, even if the caller keeps the task.
    HttpClient::Completion completion = std::move(state->completion);
    state->completion = nullptr;
    changeActivity(-1);
    if (completion) completion(std::move(response));
}

// A delivery on its way to the main run loop. One the run loop drops unrun (the process's
// state ended first) still lets go of the completion, so a caller that keeps its own task
// alive from inside the completion is not left in a cycle with it.
struct PendingDelivery {
    std::shared_ptr<HttpTaskState> state;
    HttpResponse response;
    std::string tempPath;
    bool delivered = false;

    ~PendingDelivery() {
        if (delivered || !state) return;
        state->completion = nullptr;
        // The request is over all the same; the run loop that would tell the handler is gone.
        if (!state->finished.exchange(true)) changeActivity(-1, false);
    }
};

// The closure holds the delivery by shared pointer, so its destructor runs once, when the last
// copy of the closure goes, and can tell from delivered whether the closure ever ran.
void postDelivery(std::shared_ptr<HttpTaskState> state, HttpResponse response,
                  std::string tempPath = {}) {
    auto pending = std::make_shared<PendingDelivery>();
    pending->state = std::move(state);
    pending->response = std::move(response);
    pending->tempPath = std::move(tempPath);
    TaskOrigin origin{"http reply", std::source_location::current(), {}};
    if (RunLoop::main().isTracing()) origin.detail = pending->state->url;
    RunLoop::main().post(
        [pending] {
            assertIsMainThread();
            // From here on deliver() does the bookkeeping, and the destructor must leave the state
            // alone.
            pending->delivered = true;
            deliver(pending->state, std::move(pending->response), pending->tempPath);
        },
        std::move(origin));
}

}  // namespace

// Outside the anonymous namespace, as HttpClientCore holds them.
struct Transfer {
    // Curl holds raw pointers into this object: the callbacks' user data, the error buffer, the
    // request body, the header list and the certificate text. It therefore sits behind a
    // unique_ptr at a fixed address and must outlive the curl transfer.
    std::shared_ptr<HttpTaskState> state;
    HttpRequest request;
    std::shared_ptr<const TrustedCertificates> trusted;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpHeaders responseHeaders;
    std::vector<std::uint8_t> responseBody;
    // Set only for a download to a path; the body then goes here and responseBody stays empty.
    std::FILE* file = nullptr;
    std::string tempPath;
    bool writeFailed = false;
    SteadyClock::time_point lastActivity;
    // Starts at -1 so that the first progress report counts as activity even when it says 0 bytes.
    curl_off_t lastBytes = -1;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first, as it still points at the header list and the error buffer. It is
        // null here when keepEasy() took it over.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        if (file) std::fclose(file);
    }

    double timeoutSeconds() const { return request.timeout > 0 ? request.timeout : 60.0; }
    // This limits silence, not the whole transfer: the callbacks move lastActivity on, so a long
    // download may run as long as bytes keep coming. With a timeout of 60, a transfer last active
    // at second 100 expires at 160.
    SteadyClock::time_point deadline() const {
        return lastActivity + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(timeoutSeconds()));
    }
};

namespace {

// 8 MiB, or 8388608 bytes. A reply that announces 2000 bytes reserves 2000; one that announces 100
// MB reserves this much and grows from there.
constexpr curl_off_t kMostBodyReservedAhead = 8 << 20;

// Curl calls this on the I/O thread for each piece of the body. A return value other than n makes
// it end the transfer with a write error.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    if (t->file) {
        if (std::fwrite(data, 1, n, t->file) != n) {
            // Lets finish() report a file error in its own words, where curl's result would only
            // map to the unknown error.
            t->writeFailed = true;
            return 0;
        }
    } else {
        // Asked with the first piece, when the headers are already in. A reply of unknown length,
        // such as a chunked one, leaves announced at -1 and the vector grows by itself.
        if (t->responseBody.empty()) {
            // Room for the announced length at once, within a bound a reply's header cannot
            // push past.
            curl_off_t announced = -1;
            if (t->easy &&
                curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                    CURLE_OK &&
                announced > 0)
                t->responseBody.reserve(static_cast<std::size_t>(
                    std::min<curl_off_t>(announced, kMostBodyReservedAhead)));
        }
        t->responseBody.insert(t->responseBody.end(), data, data + n);
    }
    return n;
}

// Called for one header line at a time. The data has no closing NUL, so the view takes its length
// from the arguments.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        // A new status line: a redirect or an interim reply came before; keep the last.
        t->responseHeaders = HttpHeaders();
        return n;
    }
    // Splits at the first colon, since values such as URLs and times hold colons too. The empty
    // line that ends the headers has none and is skipped.
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        t->responseHeaders.add(std::string(trim(line.substr(0, colon))),
                               std::string(trim(line.substr(colon + 1))));
    return n;
}

// Curl calls this now and then even while nothing moves, so only a changed byte total counts as
// activity; otherwise a silent transfer would never expire. It also notices upload progress, which
// the other callbacks do not see. A non-zero return would abort the transfer.
int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    curl_off_t moved = dlnow + ulnow;
    if (moved != t->lastBytes) {
        t->lastBytes = moved;
        t->lastActivity = SteadyClock::now();
    }
    return 0;
}

}  // namespace

// Splits its members in two: those under mutex_ are shared with callers, the others belong to the
// I/O thread while it runs. Callers queue work and wake the thread but do not drive curl
// themselves, because a multi handle must not be used by two threads at once.
class HttpClientCore {
  public:
    HttpClientCore() {
        static std::once_flag once;
        // The global set-up has to be complete before other curl calls, and clients constructed on
        // several threads at once must not run it together.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        // Non-blocking, so neither wake() nor the read in run() can hang. On failure the
        // descriptor is -1 and wake() turns to curl's own wakeup.
        wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // Started last, as run() uses the multi handle and the descriptor straight away.
        thread_ = std::thread([this] { run(); });
    }

    ~HttpClientCore() {
        {
            // Set under the lock, so a command is either queued before this and answered by run(),
            // or refused by submit() or cancel().
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        // Before it returns, run() takes its transfers out of the multi handle, so after the join
        // both the spare handles and the multi handle can be freed.
        thread_.join();
        for (CURL* e : spareEasy_) curl_easy_cleanup(e);
        curl_multi_cleanup(multi_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
    }

    void submit(std::shared_ptr<HttpTaskState> state, HttpRequest request) {
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                // The certificates are taken here: a request keeps the set that held when it was
                // sent, even if setTrusted() runs before it starts.
                commands_.push_back(Command{std::move(state), std::move(request), trusted_, false});
                wake();
                return;
            }
        }
        // No thread would take the command any more, so the cancellation is posted from the
        // calling thread.
        postDelivery(std::move(state), failure(request.url, urlError(URLErrorCancelled)));
    }

    // Returns false when the client is shutting down (which cancels everything anyway).
    bool cancel(std::shared_ptr<HttpTaskState> state) {
        // The caller gets its task only after submit(), so this command stands in the queue behind
        // the start of the same request.
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        commands_.push_back(Command{std::move(state), {}, nullptr, true});
        wake();
        return true;
    }

    // Returns false when the client is shutting down: the caller then lets go itself.
    bool release(std::shared_ptr<const void>& leftovers) {
        // On success the pointer is moved from; on refusal it stays with the caller. The thread is
        // not woken for this, since its poll lasts a second at most.
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        leftovers_.push_back(std::move(leftovers));
        return true;
    }

    void setTrusted(std::shared_ptr<const TrustedCertificates> trusted) {
        std::lock_guard lock(mutex_);
        trusted_ = std::move(trusted);
    }

  private:
    // An eventfd costs the sender one counter update, where curl's own wakeup writes to a
    // socket pair and the I/O thread reads it back twice.
    void wake() {
        if (wakeFd_ < 0) {
            curl_multi_wakeup(multi_);
            return;
        }
        // Several writes before the thread looks add up in the counter, and one read clears them
        // all. The result can be ignored: a write fails for a full counter only when the thread
        // has a wake waiting anyway.
        const std::uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
    }

    struct Command {
        std::shared_ptr<HttpTaskState> state;
        HttpRequest request;  // to start, unless cancel
        std::shared_ptr<const TrustedCertificates> trusted;
        bool cancel;
    };

    // A turn applies the queued commands, lets curl move data, reports what ended, expires silent
    // transfers, and then sleeps until a socket, a timer or wake() calls.
    void run() {
        while (true) {
            std::deque<Command> commands;
            bool stopping;
            {
                // Under the lock pointers and commands only change places. Curl's work and the
                // destructors of leftovers happen outside it, so callers do not wait for them.
                std::lock_guard lock(mutex_);
                commands.swap(commands_);
                if (releasing_.empty())
                    releasing_.swap(leftovers_);
                else
                    std::move(leftovers_.begin(), leftovers_.end(), std::back_inserter(releasing_));
                leftovers_.clear();
                stopping = stopping_;
            }
            for (Command& command : commands) {
                // During shutdown a queued start is handled like a cancel: abort() finds no
                // transfer for it and the request is reported as cancelled.
                if (command.cancel || stopping) {
                    // Reported only after the transfer and its temporary file are gone.
                    abort(command.state->id);
                    HttpResponse cancelled =
                        failure(command.state->url, urlError(URLErrorCancelled));
                    postDelivery(std::move(command.state), std::move(cancelled));
                } else {
                    start(std::move(command));
                }
            }
            // Comes after the commands, so that none taken from the queue goes unanswered.
            if (stopping) break;

            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
                // The result is passed by value because finish() removes the handle from the multi
                // handle, after which the message is no longer valid.
                finish(t->state->id, message->data.result);
            }
            // Runs after curl has handled its sockets, so that bytes just received have renewed a
            // deadline before it is checked.
            expireIdle();
            curl_waitfd woken{wakeFd_, CURL_WAIT_POLLIN, 0};
            const unsigned extra = wakeFd_ >= 0 ? 1 : 0;
            int events = 0;
            curl_multi_poll(multi_, extra ? &woken : nullptr, extra, waitMilliseconds(), &events);
            if (woken.revents & CURL_WAIT_POLLIN) {
                // Reading sets the counter back to zero; left standing, it would make the next
                // polls return at once.
                std::uint64_t count = 0;
                (void)!::read(wakeFd_, &count, sizeof count);
            }
            // A quiet wait: nothing came that would free them soon.
            if (events == 0) releasing_.clear();
        }
        releasing_.clear();
        // Shutting down: whatever still runs is cancelled.
        std::vector<std::uint64_t> ids;
        // The ids are gathered first because abort() erases from active_, which would invalidate
        // the iterator of a loop over it.
        for (auto& [id, t] : active_) ids.push_back(id);
        for (std::uint64_t id : ids) {
            // State and URL are copied out, as abort() destroys the transfer that holds them.
            auto state = active_[id]->state;
            std::string url = active_[id]->request.url;
            abort(id);
            postDelivery(std::move(state), failure(url, urlError(URLErrorCancelled)));
        }
    }

    void start(Command command) {
        auto t = std::make_unique<Transfer>();
        t->state = std::move(command.state);
        t->request = std::move(command.request);
        t->trusted = std::move(command.trusted);
        if (t->state->cancelled) return;  // the cancel command that follows reports it
        HttpRequest& r = t->request;

        if (!r.downloadPath.empty()) {
            // Creating the file replaces the six X characters with a unique suffix, so two
            // downloads to the same path do not write to one file. A target a.bin gets a name like
            // a.bin.partk3Xw9q.
            std::string pattern = r.downloadPath + ".partXXXXXX";
            int fd = ::mkstemp(pattern.data());
            if (fd < 0 || !(t->file = ::fdopen(fd, "wb"))) {
                if (fd >= 0) {
                    ::close(fd);
                    ::unlink(pattern.c_str());
                }
                postDelivery(t->state,
                             failure(r.url, urlError(URLErrorUnknown, "cannot create the file")));
                return;
            }
            // Set only once the file is open: abort() takes a non-empty path to mean an open file.
            t->tempPath = pattern;
        }

        CURL* e = t->easy = takeEasy();
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        // How run() gets from a finished curl handle back to its transfer. Moving the unique_ptr
        // into active_ later does not move the object itself.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // Keeps curl from using signals for its timeouts, which does not work in a process with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Curl follows redirects by itself, so their targets need the limit as well; a reply could
        // otherwise lead to another scheme that curl supports.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // The blob takes the place of curl's own bundle rather than adding to it, which is why the
        // text includes the system's roots. Without a set, curl uses its default.
        if (t->trusted) {
            curl_blob roots{const_cast<char*>(t->trusted->pem.data()), t->trusted->pem.size(),
                            CURL_BLOB_NOCOPY};  // the transfer keeps the text alive
            curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &roots);
        }
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        // Curl calls the progress function only when this option is 0, and the idle timeout of
        // uploads depends on it.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());

        switch (r.method) {
            case HttpMethod::Get:
                curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
                break;
            case HttpMethod::Head:
                curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
                break;
            case HttpMethod::Post:
            case HttpMethod::Put:
            case HttpMethod::Delete:
                // The custom request changes only the verb. Together with the body options below,
                // a PUT is a POST under another name, while a DELETE with no body skips those
                // options and sends none.
                if (r.method != HttpMethod::Post)
                    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, httpMethodName(r.method));
                if (r.method != HttpMethod::Delete || !r.body.empty()) {
                    // Curl does not copy the body, which stays in t->request for as long as the
                    // transfer lives. The size is given apart because the bytes may include NULs.
                    // An empty body still gets a non-null pointer, as a null one would make curl
                    // ask a read callback for data.
                    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                     static_cast<curl_off_t>(r.body.size()));
                    curl_easy_setopt(
                        e, CURLOPT_POSTFIELDS,
                        r.body.empty() ? "" : reinterpret_cast<const char*>(r.body.data()));
                }
                break;
        }

        for (const auto& [name, value] : r.headers.fields()) {
            // For curl, a name followed by a semicolon sends the field with an empty value,
            // whereas a name with a bare colon removes the field. X-Flag without a value thus
            // becomes "X-Flag;".
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, line.c_str());
        }
        // No "Expect: 100-continue" round trip before larger bodies, like the phone.
        if (!r.headers.has("Expect")) t->headerList = curl_slist_append(t->headerList, "Expect:");
        // Curl keeps the pointer, not a copy, so the list is freed only with the transfer.
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

        // Starts the idle clock. Left at its default, the time would lie far enough back for
        // expireIdle() to end the transfer in its first turn.
        t->lastActivity = SteadyClock::now();
        std::uint64_t id = t->state->id;
        curl_multi_add_handle(multi_, e);
        active_.emplace(id, std::move(t));
    }

    // A handle of an ended transfer, reset to no options, or a new one: the handle's set-up
    // costs more than the small request it carries.
    CURL* takeEasy() {
        if (spareEasy_.empty()) return curl_easy_init();
        CURL* e = spareEasy_.back();
        spareEasy_.pop_back();
        return e;
    }
    // Takes the handle of a transfer that left the multi handle, for the next transfer.
    void keepEasy(Transfer& t) {
        // The caller must have removed the handle from the multi handle. The reset drops the
        // pointers into the ended transfer, and clearing t.easy hands over ownership. When enough
        // spares are kept, the handle stays behind and the transfer's destructor frees it.
        if (!t.easy || spareEasy_.size() >= kMostSpareEasy) return;
        curl_easy_reset(t.easy);
        spareEasy_.push_back(t.easy);
        t.easy = nullptr;
    }

    // Removes a running transfer, if any, without reporting.
    void abort(std::uint64_t id) {
        // A request that has not started or has already ended is not in the map. That is no error,
        // and run() reports the cancellation either way.
        auto it = active_.find(id);
        if (it == active_.end()) return;
        // Removed first, so that no callback can write to the file closed next.
        curl_multi_remove_handle(multi_, it->second->easy);
        if (!it->second->tempPath.empty()) {
            std::fclose(it->second->file);
            it->second->file = nullptr;
            ::unlink(it->second->tempPath.c_str());
        }
        keepEasy(*it->second);
        active_.erase(it);
    }

    // A forced error, as from expireIdle(), takes precedence over result. Taking the transfer out
    // of active_ at the start means that it ends once; an unknown id does nothing.
    void finish(std::uint64_t id, CURLcode result, std::optional<Error> forced = {}) {
        auto it = active_.find(id);
        if (it == active_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active_.erase(it);
        curl_multi_remove_handle(multi_, t->easy);

        HttpResponse response;
        response.url = t->request.url;
        if (forced) {
            response.error = std::move(forced);
        } else if (result != CURLE_OK) {
            response.error = t->writeFailed ? urlError(URLErrorUnknown, "cannot write the file")
                                            : urlError(codeForCurl(result));
        } else {
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            // Points into memory of the curl handle, so it is copied into the response before
            // keepEasy() resets that handle. After redirects it is the last URL, not the requested
            // one.
            char* effective = nullptr;
            curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
            response.statusCode = status;
            if (effective) response.url = effective;
            response.headers = std::move(t->responseHeaders);
            response.body = std::move(t->responseBody);
        }
        if (t->file) {
            // Closing writes out what is still buffered, so a full disk may show only here. It
            // must come before the delivery is posted, as the main thread then renames the file.
            bool closed = std::fclose(t->file) == 0;
            t->file = nullptr;
            if (!closed && !response.error)
                response.error = urlError(URLErrorUnknown, "cannot write the file");
        }
        // Freed just before the next reply is decoded: the new tree takes the very blocks the
        // old one leaves, where freeing them earlier has the allocator merge them all first
        // for the reply's larger buffers.
        releasing_.clear();
        // A failed close can come after a good status was stored, so everything but the URL and
        // the error is emptied here: callers see no half-filled reply beside an error.
        if (response.error) {
            response.statusCode = 0;
            response.headers = HttpHeaders();
            response.body.clear();
        } else if (t->request.decodeOffMain && t->tempPath.empty() && !t->state->cancelled) {
            try {
                // Runs on the I/O thread, so the client's other transfers wait while it works. An
                // exception that left the thread's function would end the process, hence the
                // catch.
                t->request.decodeOffMain(response);
            } catch (...) {
                response.decoded.reset();  // the main thread decodes it then
            }
        }
        keepEasy(*t);
        // The temporary file's path goes along because deliver() decides whether to move the file
        // into place or delete it.
        postDelivery(t->state, std::move(response), t->tempPath);
    }

    void expireIdle() {
        auto now = SteadyClock::now();
        // Expired ids are gathered first, as finish() erases from the map that the loop walks.
        std::vector<std::uint64_t> expired;
        for (auto& [id, t] : active_)
            if (now >= t->deadline()) expired.push_back(id);
        for (std::uint64_t id : expired) finish(id, CURLE_OK, urlError(URLErrorTimedOut));
    }

    // The shortest of curl's own timer, the nearest idle deadline and one second. Curl gives -1
    // when it has no timer, which counts as the full second.
    int waitMilliseconds() {
        long curlWait = -1;
        curl_multi_timeout(multi_, &curlWait);
        long wait = (curlWait < 0 || curlWait > 1000) ? 1000 : curlWait;
        auto now = SteadyClock::now();
        for (auto& [id, t] : active_) {
            // The cast drops fractions, so 50.3 ms would give 50 and wake the thread just before
            // the deadline; the added 1 makes it 51. A deadline already past is raised to 0 below,
            // as a negative wait would be no wait time.
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(t->deadline() - now).count() +
                1;
            wait = std::min<long>(wait, std::max<long>(0, left));
        }
        return static_cast<int>(wait);
    }

    // Guards commands_, leftovers_, stopping_ and trusted_.
    std::mutex mutex_;
    std::deque<Command> commands_;
    std::vector<std::shared_ptr<const void>> leftovers_;
    std::vector<std::shared_ptr<const void>> releasing_;  // taken from leftovers_; I/O thread only
    bool stopping_ = false;
    std::shared_ptr<const TrustedCertificates> trusted_;
    CURLM* multi_ = nullptr;
    int wakeFd_ = -1;
    std::thread thread_;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> active_;  // I/O thread only
    static constexpr std::size_t kMostSpareEasy = 8;
    std::vector<CURL*> spareEasy_;  // I/O thread only
};

}  // namespace detail

// ---- HttpTask ------------------------------------------------------------------------------

void HttpTask::cancel() {
    // The exchange lets only the first call go on. The flag is set before the command is queued,
    // so start() and deliver() can act on it ahead of the command.
    if (state_->finished || state_->cancelled.exchange(true)) return;
    // The I/O thread reports the cancellation once the transfer has stopped; a reply it
    // already posted turns into the cancellation when it runs.
    auto core = core_.lock();
    // The task holds the core weakly and does not keep a client alive. If the client is gone or
    // stopping, the cancellation is posted from here, and deliver() drops whichever delivery comes
    // second.
    if (!core || !core->cancel(state_))
        detail::postDelivery(state_, failure(state_->url, urlError(URLErrorCancelled)));
}

bool HttpTask::isCancelled() const { return state_->cancelled; }
bool HttpTask::isFinished() const { return state_->finished; }
const std::string& HttpTask::url() const { return state_->url; }
HttpMethod HttpTask::method() const { return state_->method; }

// ---- HttpClient ----------------------------------------------------------------------------

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    RunLoop::main();  // constructed first, so it outlives every client
    core_ = std::make_shared<detail::HttpClientCore>();
}

HttpClient::~HttpClient() = default;

std::shared_ptr<HttpTask> HttpClient::send(HttpRequest request, Completion completion) {
    // Shared by all clients, so an id is unique in the process.
    static std::atomic<std::uint64_t> nextId{1};
    auto state = std::make_shared<detail::HttpTaskState>();
    state->id = nextId++;
    state->url = request.url;
    state->downloadPath = request.downloadPath;
    state->completion = std::move(completion);
    std::shared_ptr<HttpTask> task(new HttpTask(state, core_));
    // Counted before the checks, because an early refusal also goes through a delivery that counts
    // down again.
    changeActivity(+1);

    if (request.multipart) {
        // A form needs a method with a body, so all but PUT become POST. Body and Content-Type
        // come from the same form object, which keeps their boundaries equal.
        if (request.method != HttpMethod::Put) request.method = HttpMethod::Post;
        request.body = request.multipart->encode();
        request.headers.set("Content-Type", request.multipart->contentType());
        request.multipart.reset();
    }
    // Stored after the form may have changed it, so that the task reports the verb that is sent.
    state->method = request.method;
    request.timeout = limitedTimeout(request.url, request.timeout > 0 ? request.timeout : 60.0);

    // The checks run in order and the first failure is kept. Later ones may rely on it: where
    // early is still empty, url is known to be parsed and to have a host.
    std::optional<Error> early;
    auto url = URL::parse(request.url);
    if (!url || !url->isHTTP() || url->host.empty()) early = urlError(URLErrorBadURL);
    for (const auto& [name, value] : request.headers.fields())
        if (!early && !validHeaderField(name, value))
            early = urlError(URLErrorBadURL, "invalid header field");
    if (!early && gOffline) early = urlError(URLErrorNotConnectedToInternet);
    if (!early && gLoopbackOnly && !isLoopbackHost(url->host)) {
        {
            std::lock_guard lock(gRefusedMutex);
            gRefusedHosts.push_back(url->host);
        }
        early =
            urlError(URLErrorCannotFindHost, "hosts outside loopback are off here: " + url->host);
    }
    if (early) {
        detail::postDelivery(state, failure(request.url, std::move(*early)));
        return task;
    }
    core_->submit(std::move(state), std::move(request));
    return task;
}

void HttpClient::releaseOnIOThread(std::shared_ptr<const void> leftovers) {
    if (leftovers) core_->release(leftovers);
    // Refused (shutting down): it goes here, as the caller's own would.
}

bool HttpClient::setTrustedCertificateFile(const std::string& pemPath) {
    if (pemPath.empty()) {
        // With no set stored, later requests use curl's default bundle again.
        core_->setTrusted(nullptr);
        return true;
    }
    bool readable = false;
    std::string extra = readWholeFile(pemPath, &readable);
    // On failure the set in force stays as it was.
    if (!readable || !holdsCertificate(extra)) return false;
    auto trusted = std::make_shared<TrustedCertificates>();
    // The line break keeps the last root's END line apart from the next BEGIN line when the bundle
    // does not end with one.
    trusted->pem = systemRootsPEM() + "\n" + extra;
    core_->setTrusted(std::move(trusted));
    return true;
}

// Checked in send() only, so requests already accepted carry on.
void HttpClient::setOffline(bool offline) { gOffline = offline; }

void setHttpTimeoutLimit(const std::string& urlPart, double seconds) {
    std::lock_guard lock(gTimeoutLimitMutex);
    // Zero or negative seconds store an empty URL part, which limitedTimeout() reads as no limit.
    gTimeoutLimitUrlPart = seconds > 0 ? urlPart : std::string();
    gTimeoutLimitSeconds = seconds;
}

bool HttpClient::isOffline() { return gOffline; }

void HttpClient::setLoopbackOnly(bool on) { gLoopbackOnly = on; }
bool HttpClient::isLoopbackOnly() { return gLoopbackOnly; }

std::vector<std::string> HttpClient::takeRefusedHosts() {
    std::lock_guard lock(gRefusedMutex);
    // Takes the list and leaves an empty one, so a refusal is reported once. A host refused twice
    // appears twice.
    return std::exchange(gRefusedHosts, {});
}

int HttpClient::networkActivityCount() {
    std::lock_guard lock(gActivityMutex);
    return gActivityCount;
}

void HttpClient::setNetworkActivityHandler(std::function<void(int count)> handler) {
    // The new handler is not told the present count; it hears of changes, including those posted
    // earlier that have not run yet.
    std::lock_guard lock(gActivityMutex);
    gActivityHandler = std::move(handler);
}

}  // namespace platform
