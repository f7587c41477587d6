#pragma once
// The device-fingerprint (risk-control) client: started once with its options; it reports
// an initialisation status ("uninit" until it is ready) and the device's black box.
//
// Ordering and threading:
//  - initWithOptions returns at once; the client becomes ready later, when its start answer
//    runs on the main loop. Until then (and for ever after a failed start) the status is
//    "uninit" and getDeviceInfo gives nullopt.
//  - getInitStatus and getDeviceInfo may be asked from any thread. nullopt from either means
//    the client raised (the stand-in can be told to); callers treat that as "no box".

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

inline constexpr const char* kFingerprintStatusUninit = "uninit";
inline constexpr const char* kFingerprintStatusSuccessful = "successful";

class DeviceFingerprint {
  public:
    virtual ~DeviceFingerprint() = default;
    virtual void initWithOptions(const nlohmann::json& options) = 0;
    virtual std::optional<std::string> getInitStatus() = 0;
    // The black box: a secret-ish device token; never log it.
    virtual std::optional<std::string> getDeviceInfo() = 0;
};

class DeviceFingerprintStandIn : public StandIn, public DeviceFingerprint {
  public:
    DeviceFingerprintStandIn();

    void initWithOptions(const nlohmann::json& options) override;
    std::optional<std::string> getInitStatus() override;
    std::optional<std::string> getDeviceInfo() override;

    // The start's answer: success carries the black box (default "stand-in-black-box");
    // failure or cancel leave the client "uninit".
    AnswerScript<std::string>& startAnswers() { return startAnswers_; }
    // While set, both queries raise (answer nullopt).
    void setRaises(bool raises);

  protected:
    void resetState() override;

  private:
    bool raises_ = false;
    std::string status_ = kFingerprintStatusUninit;
    std::optional<std::string> blackBox_;
    AnswerScript<std::string> startAnswers_;
};

}  // namespace platform::services
