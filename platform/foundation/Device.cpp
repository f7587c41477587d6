/*
 * Keeps the phone's model, system version and notification mask in one process-wide object,
 * created on first use. Getters copy and setters assign under one mutex, so a string is never read
 * while it is being replaced; the system name is constant and needs no lock.
 */
#include "platform/foundation/Device.h"

namespace platform {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

std::string Device::model() const {
    std::lock_guard lock(mutex_);
    return model_;
}

std::string Device::systemName() const { return "iOS"; }

std::string Device::systemVersion() const {
    std::lock_guard lock(mutex_);
    return systemVersion_;
}

int Device::allowedNotificationTypes() const {
    std::lock_guard lock(mutex_);
    return notificationTypes_;
}

void Device::setModel(const std::string& model) {
    std::lock_guard lock(mutex_);
    model_ = model;
}

void Device::setSystemVersion(const std::string& version) {
    std::lock_guard lock(mutex_);
    systemVersion_ = version;
}

void Device::setAllowedNotificationTypes(int types) {
    std::lock_guard lock(mutex_);
    notificationTypes_ = types;
}

// Repeats the initial values of the members in the class, so a changed default must be changed in
// both places.
void Device::reset() {
    std::lock_guard lock(mutex_);
    model_ = "iPhone";
    systemVersion_ = "11.2";
    notificationTypes_ =
        UserNotificationTypeBadge | UserNotificationTypeSound | UserNotificationTypeAlert;
}

}  // namespace platform
