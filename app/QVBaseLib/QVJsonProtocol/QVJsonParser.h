#pragma once
// Base of the older protocol's reply parsers. setSourceData() reads the envelope (control
// type, error, version, message, serverTime), hands "data" to parseData() when it is an
// object (whatever the error) and then, for a non-zero error, posts
// KQVNetworkAbnormalNotification.
//
// Every setSourceData() reads the envelope afresh: a reply without a "control" object
// reads as type 0 and error 0, so a reused parser never reports a field of the previous
// reply (callers then see a type that is not the one they sent).
//
// A subclass declares
//     static std::shared_ptr<QVFooParser> jsonParserWithSelfClass() {
//         return jsonParserWithClass<QVFooParser>();
//     }
// (its one reused instance under KQVJsonParserCacheIdentifier) and may answer clearData(),
// which the cache calls each time it hands the instance out again. The base's own
// jsonParserWithSelfClass() returns a new plain parser every time. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVCache/QVCacheMgr.h"

class QVJsonParser {
  public:
    QVJsonParser() = default;
    virtual ~QVJsonParser() = default;

    static std::shared_ptr<QVJsonParser> jsonParserWithSelfClass();

    template <class T>
    static std::shared_ptr<T> jsonParserWithClass() {
        return QVCacheMgr::sharedCacheMgr().objectFromCache<T>(KQVJsonParserCacheIdentifier);
    }

    void setSourceData(const nlohmann::json& sourceData);
    // Reads the "data" object; the base does nothing.
    virtual void parseData(const nlohmann::json& data);

    const std::optional<nlohmann::json>& sourceData() const { return sourceData_; }
    // The server echoes the request's connection type here.
    std::int64_t type() const { return type_; }
    std::int64_t error() const { return error_; }
    const std::optional<std::string>& version() const { return version_; }
    const std::optional<std::string>& message() const { return message_; }
    double hostServerTime() const { return hostServerTime_; }
    bool isSuccess() const { return error_ == 0; }

  protected:
    // For a parser handed the "data" object alone: the server time its envelope carried.
    void setHostServerTime(double serverTime) { hostServerTime_ = serverTime; }

  private:
    std::optional<nlohmann::json> sourceData_;
    std::int64_t type_ = 0;
    std::int64_t error_ = 0;
    std::optional<std::string> version_;
    std::optional<std::string> message_;
    double hostServerTime_ = 0;
};
