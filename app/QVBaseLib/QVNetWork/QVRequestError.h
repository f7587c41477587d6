#pragma once
// The error value new-protocol completion blocks receive: a domain, a code and an
// information dictionary holding "code" (decimal text) and "msg" (the user message).
// A plain value: copy it freely, on any thread.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

inline constexpr const char KQVRequestErrorServerDomain[] = "com.tolvar";
inline constexpr const char KQVRequestErrorDefaultDomain[] = "com.marrowind";
inline constexpr const char KQVRequestErrorNetMessage[] = "网络连接失败，请稍后重试";

class QVRequestError {
  public:
    QVRequestError() = default;
    QVRequestError(std::string domain, long code, nlohmann::json userInfo);

    // From a transport or reader error; none gives domain "com.marrowind", code -1 and the
    // fixed message. The given error's message travels as "NSLocalizedDescription".
    static QVRequestError errorWithNSError(const std::optional<platform::Error>& error);
    // A server-reported error: domain "com.tolvar", "code" the code in decimal, "msg" the
    // message when there is one.
    static QVRequestError errorWithCode(long code, const std::optional<std::string>& errorMessage);

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    // An object (possibly empty).
    const nlohmann::json& userInfo() const { return userInfo_; }

    // The text to show: the fixed text for URL, POSIX and CFNetwork errors; else "msg";
    // else the fixed text.
    std::string messageForError() const;
    // True exactly for NSURLErrorDomain -1009 (no connection).
    bool isNetError() const;

  private:
    std::string domain_;
    long code_ = 0;
    nlohmann::json userInfo_ = nlohmann::json::object();
};
