#pragma once
// The collector client's process-wide configuration: what every event, page and collector
// request draws on (app key, collector address, user, network type, session ids) and the
// list of pages open now.
//
// Threading: the start-up configuration writes the text and number fields from a
// background queue while the main thread records events, so those fields are guarded by
// a lock and read as copies. The open-page list belongs to the main thread only.
//
// Before the first configuration every text field is absent; records write "" for it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class QVBuriedPointConfig {
  public:
    static QVBuriedPointConfig& sharedInstance();

    std::optional<std::string> appKey() const;
    void setAppKey(std::string value);
    // The collector's base address; ends in "/".
    std::optional<std::string> rootUrl() const;
    void setRootUrl(std::string value);
    double latitude() const;
    void setLatitude(double value);
    double longitude() const;
    void setLongitude(double value);
    // "" when nobody is signed in.
    std::optional<std::string> userId() const;
    void setUserId(std::string value);
    // "wifi", "2G/3G" or "" when not reachable.
    std::optional<std::string> netType() const;
    void setNetType(std::string value);
    // Stored, never read.
    std::optional<std::string> channelId() const;
    void setChannelId(std::string value);
    // The analytics session id and the advertising-identifier text it was made from.
    std::optional<std::string> tranceId() const;
    void setTranceId(std::string value);
    std::optional<std::string> tempUid() const;
    void setTempUid(std::string value);

    // What every event record carries of the configuration, read under one lock.
    struct RecordFields {
        double latitude = 0;
        double longitude = 0;
        std::optional<std::string> userId;
        std::optional<std::string> netType;
        std::optional<std::string> tranceId;
    };
    RecordFields recordFields() const;
    // Moves with every write of a field above; read before the fields, so text made from
    // fields read after it never outlives a later write.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

    // Open page records, oldest first (main thread only; memory only).
    std::vector<nlohmann::json>& buriedPointArray() { return buriedPointArray_; }

  private:
    QVBuriedPointConfig() = default;

    mutable std::mutex mutex_;
    std::optional<std::string> appKey_;
    std::optional<std::string> rootUrl_;
    double latitude_ = 0;
    double longitude_ = 0;
    std::optional<std::string> userId_;
    std::optional<std::string> netType_;
    std::optional<std::string> channelId_;
    std::optional<std::string> tranceId_;
    std::optional<std::string> tempUid_;
    std::vector<nlohmann::json> buriedPointArray_;
    std::atomic<std::uint64_t> generation_{1};  // written under mutex_
};
