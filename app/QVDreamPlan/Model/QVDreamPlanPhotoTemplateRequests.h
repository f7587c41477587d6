#pragma once
// A dream plan's background picture, new protocol:
//  - the template list "v1/plan/dreamPlan/template/list" (GET: "startIndex", "count" "100",
//    "imageType" = the screen's scale + 1), read by QVPhotosTemplateListParser;
//  - setting a template "v1/plan/dreamPlan/template/update" (POST: "dreamPlanId",
//    "templatePicId"), read by QVDreamPlanUpdateBgImageParser (QVDreamPlanDetailRequests.h),
//    which also reads the reply of an own photo's upload.
//
// The list parser is the reused instance of the per-class cache: a reply whose "data" is no
// object leaves the previous list. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailRequests.h"

inline constexpr const char KQVDreamPlanTemplateListPath[] = "v1/plan/dreamPlan/template/list";
inline constexpr const char KQVDreamPlanTemplateListCount[] = "100";

struct QVPhotosTemplateItem {
    // The grid's thumbnail, the full picture and the template's id.
    std::string thumbImageUrl;
    std::string imageUrl;
    std::string templatePicId;
};

class QVLoadDreamPlanPhotoTemplateRequest : public QVBaseRequest {
  public:
    explicit QVLoadDreamPlanPhotoTemplateRequest(std::string startIndex)
        : startIndex_(std::move(startIndex)) {}
    static std::shared_ptr<QVLoadDreamPlanPhotoTemplateRequest> initWithStartIndex(
        std::string startIndex) {
        return std::make_shared<QVLoadDreamPlanPhotoTemplateRequest>(std::move(startIndex));
    }
    std::string requestUrl() const override { return KQVDreamPlanTemplateListPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodGet; }
    std::optional<nlohmann::json> requestParameters() const override;
    // The screen's scale factor plus one, whole: 2, 3 or 4.
    static long imageTypeForScale(double scale);

  private:
    std::string startIndex_;
};

class QVDreamPlanBgImageUpdateRequest : public QVBaseRequest {
  public:
    QVDreamPlanBgImageUpdateRequest(std::string dreamPlanId, std::string templatePicId)
        : dreamPlanId_(std::move(dreamPlanId)), templatePicId_(std::move(templatePicId)) {}
    static std::shared_ptr<QVDreamPlanBgImageUpdateRequest> initWithDreamPlanId(
        std::string dreamPlanId, std::string templatePicId) {
        return std::make_shared<QVDreamPlanBgImageUpdateRequest>(std::move(dreamPlanId),
                                                                 std::move(templatePicId));
    }
    std::string requestUrl() const override { return KQVDreamPlanTemplateUpdatePath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string dreamPlanId_;
    std::string templatePicId_;
};

class QVPhotosTemplateListParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVPhotosTemplateListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVPhotosTemplateListParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::vector<QVPhotosTemplateItem>& itemList() const { return itemList_; }

  private:
    std::vector<QVPhotosTemplateItem> itemList_;
};
