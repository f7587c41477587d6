#include "QVBaseLib/QVCommon/QVFMDeviceMgr.h"

#include "QVBuildSettings.h"
#include "platform/services/Services.h"

void QVFMDeviceMgr::handleFingerprintInit() {
    nlohmann::json options = {{"allowd", "allowd"}, {"partner", KQVPartnerCode}};
    platform::services::Services::shared().deviceFingerprint().initWithOptions(options);
}

std::optional<std::string> QVFMDeviceMgr::getBlackBox() {
    auto& client = platform::services::Services::shared().deviceFingerprint();
    auto status = client.getInitStatus();
    // No status means the client raised; both cases leave the request without a box.
    if (!status || *status == platform::services::kFingerprintStatusUninit) return std::nullopt;
    return client.getDeviceInfo();
}
