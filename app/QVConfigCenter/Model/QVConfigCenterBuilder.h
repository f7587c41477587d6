#pragma once
// The config-center request of the older protocol: "loadAppConfigration" (the service's
// spelling), connection type 320. Its URL is fixed when the reused builder is created.
// Main thread only.

#include <memory>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeLoadAppConfigration = 320;
inline constexpr const char KQVLoadAppConfigrationPath[] = "loadAppConfigration";

class QVConfigCenterBuilder : public QVJsonBuilder {
  public:
    QVConfigCenterBuilder();

    static std::shared_ptr<QVConfigCenterBuilder> jsonBuilderWithSelfClass();

    // "<session>&packageName=<bundle id>&statistics=...&appId=<App Store id>&idfa=<ad id>".
    void buildPostData() override;
};
