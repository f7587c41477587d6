#pragma once
// The home tab's older-protocol request builders: the home feed ("v3/home/info", sent with
// connection type 113, the same body for visitors and users) and the page of assets
// waiting to be matched ("profile/v2/loadWaitMatchAssets", type 181, paged by the last
// transaction id, 20 a page).
//
// Each builder is reused (jsonBuilderWithSelfClass); every build overwrites postData.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeHomeInfo = 113;
inline constexpr QVConnectionType QVConnectionTypeLoadWaitMatchAssets = 181;
inline constexpr const char KQVHomeInfoPath[] = "v3/home/info";
inline constexpr const char KQVLoadWaitMatchAssetsPath[] = "profile/v2/loadWaitMatchAssets";

class QVHomeBuilder : public QVJsonBuilder {
  public:
    QVHomeBuilder();
    static std::shared_ptr<QVHomeBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVHomeBuilder>();
    }
    // "%@&imageType=%ld&splashImageType=%ld&%@&packageName=%@&registrationID=%@": the
    // user fragment, the screen scale + 1, the splash size code, the statistics, the
    // package name and the push registration id ("" when there is none).
    void buildPostData() override;
    // The splash size code of a screen-size class (5 is sent as 6; unknown as 3).
    static long splashImageTypeForScreenSizeType(long screenSizeType);
};

class QVLoadToBeMatchAssetsBuilder : public QVJsonBuilder {
  public:
    QVLoadToBeMatchAssetsBuilder();
    static std::shared_ptr<QVLoadToBeMatchAssetsBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVLoadToBeMatchAssetsBuilder>();
    }
    // "%@&packageName=%@&%@&startIndex=%@&count=%ld" with the cursor ("-1" for the first
    // page) and the page size.
    void buildPostData(const std::string& startIndex, long count);
    using QVJsonBuilder::buildPostData;
};
