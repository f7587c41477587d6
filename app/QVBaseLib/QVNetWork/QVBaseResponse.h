#pragma once
// The reply envelope of both protocols: {"control": {version, type, error, message,
// serverTime}, "data": {...}}, and the broadcast a non-zero error triggers.
//
// KQVNetworkAbnormalNotification is posted on the default notification center,
// synchronously, while the envelope is read, so its observers act before the request's
// completion block runs. No sender object; user info "errorCode" (integer), "message"
// (string, absent when the envelope has none) and "serverTime" (double, as sent).
//
// Objects of this file are used on the thread that delivers the reply (the main thread).

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

inline constexpr const char KQVNetworkAbnormalNotification[] = "KQVNetworkAbnormalNotification";

// Reading rules shared by both envelope readers.
namespace QVResponseEnvelope {
// A number (truncated) or a numeric string (its leading integer); anything else 0.
std::int64_t integerValue(const nlohmann::json* value);
// A number or a numeric string; anything else 0.
double doubleValue(const nlohmann::json* value);
// A string as sent; anything else none.
std::optional<std::string> stringValue(const nlohmann::json* value);
// Posts KQVNetworkAbnormalNotification with the three keys.
void postNetworkAbnormalNotification(std::int64_t errorCode,
                                     const std::optional<std::string>& message, double serverTime);
}  // namespace QVResponseEnvelope

class QVBaseResponse {
  public:
    QVBaseResponse() = default;
    virtual ~QVBaseResponse() = default;

    // A new, empty envelope (used to read a cached reply back).
    static std::shared_ptr<QVBaseResponse> baseResponseWithSelfClass();

    // Reads the envelope; a non-zero error posts KQVNetworkAbnormalNotification.
    void setSourceData(const nlohmann::json& sourceData);
    void setSourceData(nlohmann::json&& sourceData);

    const std::optional<std::string>& version() const { return version_; }
    void setVersion(std::optional<std::string> v) { version_ = std::move(v); }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t t) { type_ = t; }
    std::int64_t error() const { return error_; }
    void setError(std::int64_t e) { error_ = e; }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> m) { message_ = std::move(m); }
    // "control"."serverTime" as sent (no scaling).
    double hostServerTime() const { return hostServerTime_; }
    void setHostServerTime(double t) { hostServerTime_ = t; }
    // "data" when it is an object.
    const std::optional<nlohmann::json>& data() const { return data_; }
    void setData(std::optional<nlohmann::json> d) {
        restoreSourceData();
        data_ = std::move(d);
    }
    // The whole parsed reply.
    const std::optional<nlohmann::json>& sourceData() const {
        restoreSourceData();
        return sourceData_;
    }

    bool isSuccess() const { return error_ == 0; }

  private:
    void readEnvelope();
    // "data" is moved out of the reply into data_ as the envelope is read (a copy of a large
    // reply costs the main thread); the whole reply gets a copy back only when asked for.
    void restoreSourceData() const;

    std::optional<std::string> version_;
    std::int64_t type_ = 0;
    std::int64_t error_ = 0;
    std::optional<std::string> message_;
    double hostServerTime_ = 0;
    std::optional<nlohmann::json> data_;
    mutable std::optional<nlohmann::json> sourceData_;
    mutable bool dataMovedOut_ = false;
};
