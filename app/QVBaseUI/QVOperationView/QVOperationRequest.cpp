/*
 * Describes the banner query; the type is fixed at construction, and starting the request is
 * inherited.
 */
#include "QVBaseUI/QVOperationView/QVOperationRequest.h"

std::shared_ptr<QVOperationRequest> QVOperationRequest::initOperationProjectWithBannerType(
    std::uint64_t bannerType) {
    return std::make_shared<QVOperationRequest>(bannerType);
}

std::string QVOperationRequest::requestUrl() const { return "v1/operation/banners"; }

std::optional<nlohmann::json> QVOperationRequest::requestParameters() const {
    // The nested braces build an object, not an array: type 3 gives {"bannerType": 3}.
    return nlohmann::json{{"bannerType", bannerType_}};
}
