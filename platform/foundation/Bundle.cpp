/*
 * Holds one process-wide dictionary in an optional that stays empty until something is written.
 * While it is empty, reads are answered from Sandbox's current identifier; the first setInfoValue
 * turns that answer into a stored dictionary, and reset empties it again. One mutex guards every
 * access.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Sandbox.h"

namespace platform {

namespace {
nlohmann::json initialInfo() {
    nlohmann::json info = nlohmann::json::object();
    std::string identifier = Sandbox::bundleIdentifier();
    if (!identifier.empty()) info[kBundleIdentifierKey] = identifier;
    return info;
}
}  // namespace

Bundle& Bundle::mainBundle() {
    static Bundle bundle;
    return bundle;
}

nlohmann::json Bundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    return info_ ? *info_ : initialInfo();
}

std::optional<nlohmann::json> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    // Looked up in place: callers ask for single values often (analytics, per event).
    std::lock_guard lock(mutex_);
    // Must give the same answer as looking the key up in initialInfo().
    if (!info_) {
        if (key != kBundleIdentifierKey) return std::nullopt;
        std::string identifier = Sandbox::bundleIdentifier();
        if (identifier.empty()) return std::nullopt;
        return nlohmann::json(identifier);
    }
    auto it = info_->find(key);
    if (it == info_->end()) return std::nullopt;
    return *it;
}

std::optional<std::string> Bundle::stringForInfoDictionaryKey(const std::string& key) const {
    auto value = objectForInfoDictionaryKey(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

void Bundle::setInfoDictionary(const nlohmann::json& info) {
    // Keeps a stored info_ an object; erase by key and operator[] would throw on an array or a
    // string.
    if (!info.is_object()) return;
    std::lock_guard lock(mutex_);
    info_ = info;
}

void Bundle::setInfoValue(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    // Filling in the initial entries first keeps the identifier when another key is set.
    if (!info_) info_ = initialInfo();
    if (value.is_null()) {
        info_->erase(key);
    } else {
        (*info_)[key] = value;
    }
}

void Bundle::reset() {
    std::lock_guard lock(mutex_);
    info_.reset();
}

}  // namespace platform
