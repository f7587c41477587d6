#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"

QVNetworkConfig& QVNetworkConfig::sharedInstance() {
    static QVNetworkConfig* instance = new QVNetworkConfig();
    return *instance;
}

std::optional<std::string> QVNetworkConfig::baseUrl() const {
    std::lock_guard lock(mutex_);
    return baseUrl_;
}

void QVNetworkConfig::setBaseUrl(std::optional<std::string> baseUrl) {
    std::lock_guard lock(mutex_);
    baseUrl_ = std::move(baseUrl);
}

std::optional<std::string> QVNetworkConfig::statistics() const {
    std::lock_guard lock(mutex_);
    return statistics_;
}

void QVNetworkConfig::setStatistics(std::optional<std::string> statistics) {
    std::lock_guard lock(mutex_);
    statistics_ = std::move(statistics);
}
