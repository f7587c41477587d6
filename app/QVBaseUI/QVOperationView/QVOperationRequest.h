#pragma once
// The operation-banner request: asks whether a promotional banner is to be shown at a
// place of the app (the banner type) and with which picture and link.
// New-protocol GET "v1/operation/banners" with the one parameter "bannerType".
// Main thread only, as every request.

#include <cstdint>
#include <memory>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

class QVOperationRequest : public QVBaseRequest {
  public:
    explicit QVOperationRequest(std::uint64_t bannerType) : bannerType_(bannerType) {}

    static std::shared_ptr<QVOperationRequest> initOperationProjectWithBannerType(
        std::uint64_t bannerType);

    std::uint64_t bannerType() const { return bannerType_; }

    std::string requestUrl() const override;
    // {"bannerType": <type as an unsigned number>}
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::uint64_t bannerType_;
};
