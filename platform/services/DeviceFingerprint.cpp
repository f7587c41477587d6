/*
 * Plays the fingerprint client as a small state machine: it begins as "uninit", and a posted start
 * answer moves it to "successful" together with its black box. The two queries read that state
 * under the lock and record each call.
 */
#include "platform/services/DeviceFingerprint.h"

namespace platform::services {

namespace {
const char* const kDefaultBlackBox = "stand-in-black-box";
}

DeviceFingerprintStandIn::DeviceFingerprintStandIn()
    : StandIn("deviceFingerprint"), startAnswers_(Answer<std::string>::success(kDefaultBlackBox)) {}

void DeviceFingerprintStandIn::resetState() {
    raises_ = false;
    status_ = kFingerprintStatusUninit;
    blackBox_.reset();
    startAnswers_ = AnswerScript<std::string>(Answer<std::string>::success(kDefaultBlackBox));
}

void DeviceFingerprintStandIn::initWithOptions(const nlohmann::json& options) {
    std::lock_guard lock(mutex_);
    record("initWithOptions", {{"options", options}});
    Answer<std::string> answer = startAnswers_.next();
    answerLocked([this, answer] {
        std::lock_guard lock(mutex_);
        // A success with an empty box counts as no start. Returning early also leaves the result
        // of an earlier good start untouched.
        if (answer.outcome != Outcome::Success || answer.value.empty()) return;
        status_ = kFingerprintStatusSuccessful;
        blackBox_ = answer.value;
    });
}

std::optional<std::string> DeviceFingerprintStandIn::getInitStatus() {
    std::lock_guard lock(mutex_);
    record("getInitStatus");
    // Raising only hides the state: once it is switched off, the status and box show again.
    if (raises_) return std::nullopt;
    return status_;
}

std::optional<std::string> DeviceFingerprintStandIn::getDeviceInfo() {
    std::lock_guard lock(mutex_);
    record("getDeviceInfo");
    if (raises_) return std::nullopt;
    return blackBox_;
}

void DeviceFingerprintStandIn::setRaises(bool raises) {
    std::lock_guard lock(mutex_);
    raises_ = raises;
}

}  // namespace platform::services
