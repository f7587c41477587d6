#pragma once
// A failure as a value: where it came from, its code and a message for people.

#include <string>

namespace platform {

struct Error {
    std::string domain;
    long code = 0;
    std::string message;

    bool operator==(const Error&) const = default;
};

// Domains the platform layer reports in.
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kPlatformErrorDomain = "platform";

// Codes of kURLErrorDomain, as the phone's URL loading reports them.
enum URLErrorCode : long {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorNotConnectedToInternet = -1009,
    URLErrorBadServerResponse = -1011,
    URLErrorSecureConnectionFailed = -1200,
    URLErrorServerCertificateUntrusted = -1202,
};

}  // namespace platform
