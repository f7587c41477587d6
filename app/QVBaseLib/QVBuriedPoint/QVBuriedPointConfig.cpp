/*
 * Keeps one configuration object for the process, whose text and number fields are read and
 * written under a single mutex. Getters return copies, so a caller holds no reference into guarded
 * state after the lock is released. Each setter also advances a counter, which lets a caller
 * notice that text it built from these fields is out of date.
 */
#include "QVBaseLib/QVBuriedPoint/QVBuriedPointConfig.h"

#include "platform/foundation/ProcessState.h"

QVBuriedPointConfig& QVBuriedPointConfig::sharedInstance() {
    return *platform::sharedInstance<QVBuriedPointConfig>("QVBuriedPointConfig", [] {
        // The constructor is private, so make_shared could not reach it; plain new inside this
        // member can.
        return std::shared_ptr<QVBuriedPointConfig>(new QVBuriedPointConfig());
    });
}

// Generates a locked getter and setter pair per text field. The counter moves inside the same lock
// as the write: a reader that loads generation() first may pair newer fields with an older number,
// costing a rebuild, but not older fields with a newer number.
#define QV_CONFIG_TEXT(getter, setter, member)                       \
    std::optional<std::string> QVBuriedPointConfig::getter() const { \
        std::lock_guard lock(mutex_);                                \
        return member;                                               \
    }                                                                \
    void QVBuriedPointConfig::setter(std::string value) {            \
        std::lock_guard lock(mutex_);                                \
        member = std::move(value);                                   \
        generation_.fetch_add(1, std::memory_order_release);         \
    }

QV_CONFIG_TEXT(appKey, setAppKey, appKey_)
QV_CONFIG_TEXT(rootUrl, setRootUrl, rootUrl_)
QV_CONFIG_TEXT(userId, setUserId, userId_)
QV_CONFIG_TEXT(netType, setNetType, netType_)
QV_CONFIG_TEXT(channelId, setChannelId, channelId_)
QV_CONFIG_TEXT(tranceId, setTranceId, tranceId_)
QV_CONFIG_TEXT(tempUid, setTempUid, tempUid_)

#undef QV_CONFIG_TEXT

QVBuriedPointConfig::RecordFields QVBuriedPointConfig::recordFields() const {
    // One lock covers the five copies, so a setter cannot run between them.
    std::lock_guard lock(mutex_);
    return {latitude_, longitude_, userId_, netType_, tranceId_};
}

double QVBuriedPointConfig::latitude() const {
    std::lock_guard lock(mutex_);
    return latitude_;
}

void QVBuriedPointConfig::setLatitude(double value) {
    std::lock_guard lock(mutex_);
    latitude_ = value;
    generation_.fetch_add(1, std::memory_order_release);
}

double QVBuriedPointConfig::longitude() const {
    std::lock_guard lock(mutex_);
    return longitude_;
}

void QVBuriedPointConfig::setLongitude(double value) {
    std::lock_guard lock(mutex_);
    longitude_ = value;
    generation_.fetch_add(1, std::memory_order_release);
}
