#pragma once
// The detail of one dream plan and the change of its picture:
//  - "v1/plan/dreamPlan/detail" (GET, "dreamPlanId"), read by QVDreamPlanDetailParser into
//    the records of QVDreamPlanDetailItems.h;
//  - "v2/plan/dreamPlan/template/change" (upload, "dreamPlanId", "templatePicId", the photo as
//    "file"), read by QVDreamPlanUpdateBgImageParser (which also reads the reply of a chosen
//    template, "v1/plan/dreamPlan/template/update").
//
// Parsers are one reused instance per class. The detail parser writes each reply into the
// same records, so two things may carry an earlier reply's values, possibly of another plan:
// the finished card's stop title and subtitle (kept unless "finishEndDescription" splits into
// exactly two parts) and the turn-in record (replaced only when "autoTurnInInfo" is an
// object). Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailItems.h"

inline constexpr const char KQVDreamPlanDetailPath[] = "v1/plan/dreamPlan/detail";
inline constexpr const char KQVDreamPlanTemplateUpdatePath[] = "v1/plan/dreamPlan/template/update";
inline constexpr const char KQVDreamPlanTemplateChangePath[] = "v2/plan/dreamPlan/template/change";

class QVLoadDreamPlanDetailRequest : public QVBaseRequest {
  public:
    explicit QVLoadDreamPlanDetailRequest(std::string dreamPlanId)
        : dreamPlanId_(std::move(dreamPlanId)) {}
    static std::shared_ptr<QVLoadDreamPlanDetailRequest> initWithWithDreamPlanId(
        std::string dreamPlanId) {
        return std::make_shared<QVLoadDreamPlanDetailRequest>(std::move(dreamPlanId));
    }
    std::string requestUrl() const override { return KQVDreamPlanDetailPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& dreamPlanId() const { return dreamPlanId_; }

  private:
    std::string dreamPlanId_;
};

class QVDreamPlanDetailParser : public QVBaseParser {
  public:
    QVDreamPlanDetailParser();
    static std::shared_ptr<QVDreamPlanDetailParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVDreamPlanDetailParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    // The header's picture for a progress fraction (the five tiers).
    static std::string progressTierImageName(double progress);

    std::shared_ptr<QVDreamPlanDetailItem> detailItem() const { return detailItem_; }
    std::shared_ptr<QVDreamPlanDetailProgerssItem> progressItem() const { return progressItem_; }
    std::shared_ptr<QVDreamPlanDetailOpreationItem> opreationItem() const { return opreationItem_; }
    std::shared_ptr<QVDreamPlanDetailSavingMoneyItem> savingMoneyItem() const {
        return savingMoneyItem_;
    }
    std::shared_ptr<QVDreamPlanDeatilSavingMoneyTipsItem> tipsItem() const { return tipsItem_; }
    std::shared_ptr<QVDreamPlanDetailAccelerateItem> accelerateItem() const {
        return accelerateItem_;
    }
    std::shared_ptr<QVDreamPlanAutoTurnInItem> dreamPlanAutoTurnInItem() const {
        return dreamPlanAutoTurnInItem_;
    }
    std::shared_ptr<QVDreamPlanDetailFinishedItem> finishedItem() const { return finishedItem_; }
    std::shared_ptr<QVDreamPlanDetailStopItem> stopItem() const { return stopItem_; }
    std::shared_ptr<QVDreamPlanDetailDialogStopItem> stopDialogItem() const {
        return stopDialogItem_;
    }

  private:
    std::shared_ptr<QVDreamPlanDetailItem> detailItem_;
    std::shared_ptr<QVDreamPlanDetailProgerssItem> progressItem_;
    std::shared_ptr<QVDreamPlanDetailOpreationItem> opreationItem_;
    std::shared_ptr<QVDreamPlanDetailSavingMoneyItem> savingMoneyItem_;
    std::shared_ptr<QVDreamPlanDeatilSavingMoneyTipsItem> tipsItem_;
    std::shared_ptr<QVDreamPlanDetailAccelerateItem> accelerateItem_;
    std::shared_ptr<QVDreamPlanAutoTurnInItem> dreamPlanAutoTurnInItem_;
    std::shared_ptr<QVDreamPlanDetailFinishedItem> finishedItem_;
    std::shared_ptr<QVDreamPlanDetailStopItem> stopItem_;
    std::shared_ptr<QVDreamPlanDetailDialogStopItem> stopDialogItem_;
};

// A reply amount in yuan (a number or a numeric text) to the nearest fen, halves away from
// zero (99.999 gives 100.00); 0 when missing or not a number.
QVMoney QVDreamPlanMoneyForKey(const nlohmann::json& data, const char* key);

// The upload of an own photo (the detail page sends an empty template id).
class QVDreamPlanBgImageUploadRequest : public QVBaseRequest {
  public:
    QVDreamPlanBgImageUploadRequest(std::string dreamPlanId, std::string templatePicId)
        : dreamPlanId_(std::move(dreamPlanId)), templatePicId_(std::move(templatePicId)) {}
    static std::shared_ptr<QVDreamPlanBgImageUploadRequest> initWithDreamPlanId(
        std::string dreamPlanId, std::string templatePicId) {
        return std::make_shared<QVDreamPlanBgImageUploadRequest>(std::move(dreamPlanId),
                                                                 std::move(templatePicId));
    }
    std::string requestUrl() const override { return KQVDreamPlanTemplateChangePath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string dreamPlanId_;
    std::string templatePicId_;
};

struct QVDreamPlanBgImageInfo {
    std::string imageUrl;
};

class QVDreamPlanUpdateBgImageParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVDreamPlanUpdateBgImageParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVDreamPlanUpdateBgImageParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVDreamPlanBgImageInfo> itemInfo() const { return itemInfo_; }

  private:
    std::shared_ptr<QVDreamPlanBgImageInfo> itemInfo_ = std::make_shared<QVDreamPlanBgImageInfo>();
};
