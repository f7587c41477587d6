#pragma once
// HTTP and HTTPS requests on libcurl: one I/O thread per client drives every transfer.
//
// Guarantees:
//  - send() and HttpTask::cancel() may be called from any thread.
//  - Every sent request completes exactly once, and the completion always runs on the main
//    run loop (RunLoop::main()), never inside send() or cancel() and never on the I/O thread.
//  - A cancelled request completes with kURLErrorDomain / URLErrorCancelled (-999), no
//    status and no body, even when its reply had already arrived but not yet been delivered.
//  - Transport failures come back as an Error in kURLErrorDomain with the phone's codes
//    (Error.h); an HTTP error status is not a transport failure: status, headers and body
//    are delivered as for 200.
//  - The timeout is an inactivity limit, as on the phone: the request fails with
//    URLErrorTimedOut when no byte moves for that many seconds (measured on the real clock).
//  - TLS peer and host-name verification are always on. setTrustedCertificateFile adds
//    certificates to the system's roots; it never switches verification off.
//  - Redirects are followed (http and https only); the response names the final URL.
//  - Replies with a Content-Encoding (gzip, deflate, ...) are decoded; headers stay as sent.
//  - A request's decodeOffMain runs on the I/O thread, in the order replies arrive, so
//    completions keep that order with their decoding done off the main loop.
//  - The network-activity count is the number of requests sent and not yet completed, over
//    every client of the process. Its handler runs on the main run loop, once per change,
//    with the count of that change, in order.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {

enum class HttpMethod { Get, Post, Put, Delete, Head };
const char* httpMethodName(HttpMethod method);

// Header fields in their order; names compare ASCII case-insensitively and may repeat.
class HttpHeaders {
  public:
    using Field = std::pair<std::string, std::string>;

    // Appends a field, keeping any of the same name.
    void add(std::string name, std::string value);
    // Replaces every field of that name by one (at the place of the first).
    void set(std::string name, std::string value);
    void remove(std::string_view name);
    // The first field of that name.
    std::optional<std::string> get(std::string_view name) const;
    std::vector<std::string> getAll(std::string_view name) const;
    bool has(std::string_view name) const;

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }

  private:
    std::vector<Field> fields_;
};

// A multipart/form-data body: text fields and file parts in the order added. Quotes, CR and
// LF in names and file names are escaped (%22, %0D, %0A) so a part cannot forge headers.
class MultipartForm {
  public:
    struct Part {
        std::string name;
        std::optional<std::string> filename;  // present for file parts
        std::string contentType;              // file parts only
        std::vector<std::uint8_t> data;
    };

    // An empty boundary picks a random one.
    explicit MultipartForm(std::string boundary = {});

    void addField(std::string name, std::string_view value);
    void addFile(std::string name, std::string filename, std::string contentType,
                 std::vector<std::uint8_t> data);

    const std::string& boundary() const { return boundary_; }
    const std::vector<Part>& parts() const { return parts_; }
    // "multipart/form-data; boundary=" and the boundary.
    std::string contentType() const;
    // Each part: "--" boundary CRLF, headers, CRLF, content, CRLF; then "--" boundary "--"
    // CRLF, as browsers send it.
    std::vector<std::uint8_t> encode() const;

  private:
    std::string boundary_;
    std::vector<Part> parts_;
};

struct HttpResponse;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    // Sent for POST, PUT and DELETE; a POST without a Content-Type header goes out as
    // application/x-www-form-urlencoded, as on the phone.
    std::vector<std::uint8_t> body;
    // Seconds without any byte moving before the request fails with URLErrorTimedOut.
    double timeout = 60.0;
    // When present the body and Content-Type come from this form; the method becomes POST
    // unless it is PUT.
    std::optional<MultipartForm> multipart;
    // When not empty the reply body goes to this file instead of HttpResponse::body. It is
    // written to a temporary file beside it and moved into place only when the transfer
    // succeeds with a 2xx status; otherwise no file is left behind (an existing file at the
    // path stays as it was).
    std::string downloadPath;
    // Runs on the I/O thread once a reply has come in without a transfer error, before its
    // completion is posted, so heavy decoding (decrypting, parsing) stays off the main loop.
    // It may change the response (take the body) and leave its result in
    // HttpResponse::decoded. It must not throw and must touch nothing the main thread owns.
    // Not run for a download or a request already cancelled.
    std::function<void(HttpResponse&)> decodeOffMain;
};

struct HttpResponse {
    long statusCode = 0;  // 0 when no reply arrived
    HttpHeaders headers;
    std::vector<std::uint8_t> body;
    std::string url;           // final URL after redirects
    std::string downloadPath;  // the file written, when a download succeeded
    std::optional<Error> error;
    // What the request's decodeOffMain left; empty without one.
    std::any decoded;

    bool failed() const { return error.has_value(); }
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

namespace detail {
struct HttpTaskState;
class HttpClientCore;
}  // namespace detail

class HttpTask {
  public:
    // Stops the transfer; the completion then runs once with URLErrorCancelled. Does
    // nothing once the completion has run.
    void cancel();
    bool isCancelled() const;
    // True once the completion has run (read it on the main thread).
    bool isFinished() const;
    const std::string& url() const;
    HttpMethod method() const;

  private:
    friend class HttpClient;
    HttpTask(std::shared_ptr<detail::HttpTaskState> state,
             std::weak_ptr<detail::HttpClientCore> core)
        : state_(std::move(state)), core_(std::move(core)) {}

    std::shared_ptr<detail::HttpTaskState> state_;
    std::weak_ptr<detail::HttpClientCore> core_;
};

class HttpClient {
  public:
    using Completion = std::function<void(HttpResponse)>;

    // The process-wide client.
    static HttpClient& shared();

    HttpClient();
    // Requests still running complete with URLErrorCancelled.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<HttpTask> send(HttpRequest request, Completion completion);

    // Lets go of what a decodeOffMain made, once nothing else holds it, on the I/O thread
    // just before it decodes the next reply (no wake-up of its own; within a second when
    // idle): a large decoded tree costs the main thread twice as much to free as the thread
    // whose memory and cache it is in, and the next tree reuses its blocks. Released at once
    // when the client is shutting down.
    void releaseOnIOThread(std::shared_ptr<const void> leftovers);

    // Trusts the certificates of a PEM file besides the system's roots, for requests sent
    // afterwards; an empty path drops them. Returns false (and changes nothing) when the
    // file holds no readable certificate.
    bool setTrustedCertificateFile(const std::string& pemPath);

    // Stand-in for "no network": while on, every request fails fast with
    // URLErrorNotConnectedToInternet (-1009) without touching the network.
    static void setOffline(bool offline);
    static bool isOffline();

    // Hermetic runs (tests, e2e scripts): while on, a request to a host other than loopback
    // fails fast with URLErrorCannotFindHost and no name lookup, and the host is recorded
    // so the test harness can fail the test that tried. Starts on when the environment has
    // QV_LOOPBACK_ONLY=1.
    static void setLoopbackOnly(bool on);
    static bool isLoopbackOnly();
    // The refused hosts since the last call, oldest first; clears the record.
    static std::vector<std::string> takeRefusedHosts();

    static int networkActivityCount();
    // Runs on the main run loop after each change of the count; nullptr removes it.
    static void setNetworkActivityHandler(std::function<void(int count)> handler);

  private:
    std::shared_ptr<detail::HttpClientCore> core_;
};

}  // namespace platform
