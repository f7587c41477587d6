/*
 * Keeps two optional strings behind one mutex; the getters return copies made under the lock, so a
 * caller's value stays intact when another thread sets a new one.
 */
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"

#include "platform/foundation/ProcessState.h"

QVNetworkConfig& QVNetworkConfig::sharedInstance() {
    // The constructor is private, so the lambda uses new; std::make_shared could not reach it.
    return *platform::sharedInstance<QVNetworkConfig>(
        "QVNetworkConfig", [] { return std::shared_ptr<QVNetworkConfig>(new QVNetworkConfig()); });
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
