#pragma once
// The add-rate page information: its request ("v2/regular/info", new protocol) and its
// reader.
//
// QVAddRateInfoParser is the one reused instance of its class. Per reply the banner,
// current-status and picker records are new objects; the join-button, tips, operation,
// experience-gold and compliance records are created once and overwritten field by field,
// so a reply that lacks an "addRateTips" array, an "addRateOperation", "experienceGoldList"
// or "complianceLayer" keeps the earlier reply's values in that record. A "data" value that
// is not an object changes nothing. Values of the wrong type read as empty text or 0;
// entries of "holdingPeriod" or "experienceGoldList" that are not objects are skipped.
//
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBuy/Model/QVBuyRecords.h"

inline constexpr const char KQVAddRateInfoPath[] = "v2/regular/info";

// GET "v2/regular/info" with "imageType": the main screen's whole scale plus 1.
class QVAddRateInfoRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return KQVAddRateInfoPath; }
    std::optional<nlohmann::json> requestParameters() const override;
};

class QVAddRateInfoParser : public QVBaseParser {
  public:
    QVAddRateInfoParser();
    static std::shared_ptr<QVAddRateInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAddRateInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVAddRateInfoBannerItem> bannerItem() const { return bannerItem_; }
    std::shared_ptr<QVAddRateInfoCurrentStatusItem> currentStatusItem() const {
        return currentStatusItem_;
    }
    std::shared_ptr<QVAddRateInfoPickerItem> pickerItem() const { return pickerItem_; }
    std::shared_ptr<QVAddRateInfoJoinBtnItem> joinBtnItem() const { return joinBtnItem_; }
    std::shared_ptr<QVAddRateInfoTipsItem> tipsItem() const { return tipsItem_; }
    std::shared_ptr<QVAddRateInfoOperationItem> operationItem() const { return operationItem_; }
    std::shared_ptr<QVAddRateInfoExperienceGoldItem> experienceGoldItem() const {
        return experienceGoldItem_;
    }
    std::shared_ptr<QVComplianceLayerItem> complianceLayerItem() const {
        return complianceLayerItem_;
    }
    const std::string& encodeName() const { return encodeName_; }
    const std::string& addRateAssets() const { return addRateAssets_; }

  private:
    std::shared_ptr<QVAddRateInfoBannerItem> bannerItem_;
    std::shared_ptr<QVAddRateInfoCurrentStatusItem> currentStatusItem_;
    std::shared_ptr<QVAddRateInfoPickerItem> pickerItem_;
    std::shared_ptr<QVAddRateInfoJoinBtnItem> joinBtnItem_;
    std::shared_ptr<QVAddRateInfoTipsItem> tipsItem_;
    std::shared_ptr<QVAddRateInfoOperationItem> operationItem_;
    std::shared_ptr<QVAddRateInfoExperienceGoldItem> experienceGoldItem_;
    std::shared_ptr<QVComplianceLayerItem> complianceLayerItem_;
    std::string encodeName_;
    std::string addRateAssets_;
};
