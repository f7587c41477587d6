#pragma once
// The two process-wide values of the new protocol: the base address (empty or unset:
// QVBaseLibCommon::baseURL() is used) and the "Statistics" header value, set once at
// start-up. Thread-safe.

#include <mutex>
#include <optional>
#include <string>

class QVNetworkConfig {
  public:
    static QVNetworkConfig& sharedInstance();

    std::optional<std::string> baseUrl() const;
    void setBaseUrl(std::optional<std::string> baseUrl);
    // Absent: no "Statistics" header is sent.
    std::optional<std::string> statistics() const;
    void setStatistics(std::optional<std::string> statistics);

  private:
    QVNetworkConfig() = default;
    mutable std::mutex mutex_;
    std::optional<std::string> baseUrl_;
    std::optional<std::string> statistics_;
};
