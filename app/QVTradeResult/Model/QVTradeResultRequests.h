#pragma once
// The requests of the result pages:
//  - "v1/trade/results" (GET, "businessId"): the timeline rows and the activity of a
//    finished add-rate turn-in or seven-days join or exit, read by QVRegularDisplayParser;
//  - "v1/withdraw/remarks/submit" (POST, "tradeRecordId", "labelContent"): a remark;
//  - "v1/sevenDaysPlan/status" (GET): the seven-days plan's sale status;
//  - "v1/recharge/auth" (POST, nothing): the user grants the purchase authorisation;
//  - older protocol "cmbc/v2/loadCertification", connection type 219: real-name check.
// A missing text parameter is sent as an empty text.
//
// Parsers are one reused instance per class; each parse starts from empty records, so a
// reply never shows what an earlier one said. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

inline constexpr const char KQVTradeResultsPath[] = "v1/trade/results";
inline constexpr const char KQVWithdrawRemarksSubmitPath[] = "v1/withdraw/remarks/submit";
inline constexpr const char KQVSevenDaysPlanStatusPath[] = "v1/sevenDaysPlan/status";
inline constexpr const char KQVRechargeAuthPath[] = "v1/recharge/auth";
inline constexpr const char KQVLoadCertificationPath[] = "cmbc/v2/loadCertification";
inline constexpr QVConnectionType QVConnectionTypeLoadCertification = 219;

class QVRegularDisplayRequest : public QVBaseRequest {
  public:
    explicit QVRegularDisplayRequest(std::optional<std::string> businessId)
        : businessId_(businessId.value_or("")) {}
    static std::shared_ptr<QVRegularDisplayRequest> initWithBusinessId(
        std::optional<std::string> businessId) {
        return std::make_shared<QVRegularDisplayRequest>(std::move(businessId));
    }
    std::string requestUrl() const override { return KQVTradeResultsPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& businessId() const { return businessId_; }

  private:
    std::string businessId_;
};

class QVRegularDisplayParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVRegularDisplayParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVRegularDisplayParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVTradeDescriptionListModel> listModel() const { return listModel_; }
    std::shared_ptr<QVBuyActivityItem> activityItem() const { return activityItem_; }

  private:
    std::shared_ptr<QVTradeDescriptionListModel> listModel_;
    std::shared_ptr<QVBuyActivityItem> activityItem_;
};

class QVWithDrawRemarksRequest : public QVBaseRequest {
  public:
    QVWithDrawRemarksRequest(std::optional<std::string> tradeRecordId,
                             std::optional<std::string> labelContent)
        : tradeRecordId_(tradeRecordId.value_or("")), labelContent_(labelContent.value_or("")) {}
    static std::shared_ptr<QVWithDrawRemarksRequest> initWithTradeRecordId(
        std::optional<std::string> tradeRecordId, std::optional<std::string> labelContent) {
        return std::make_shared<QVWithDrawRemarksRequest>(std::move(tradeRecordId),
                                                          std::move(labelContent));
    }
    std::string requestUrl() const override { return KQVWithdrawRemarksSubmitPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& tradeRecordId() const { return tradeRecordId_; }
    const std::string& labelContent() const { return labelContent_; }

  private:
    std::string tradeRecordId_;
    std::string labelContent_;
};

class QVSevenDaysPlanStatusRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVSevenDaysPlanStatusRequest> initWithProjectForStatus() {
        return std::make_shared<QVSevenDaysPlanStatusRequest>();
    }
    std::string requestUrl() const override { return KQVSevenDaysPlanStatusPath; }
};

class QVSevenDaysPlanStatusParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSevenDaysPlanStatusParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSevenDaysPlanStatusParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // 1 on sale (back to the join page), 2 back to the detail page; 0 when unknown.
    std::int64_t sevenDaysPlanStatus() const { return sevenDaysPlanStatus_; }

  private:
    std::int64_t sevenDaysPlanStatus_ = 0;
};

class QVAuthorizeRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVAuthorizeRequest> init() {
        return std::make_shared<QVAuthorizeRequest>();
    }
    std::string requestUrl() const override { return KQVRechargeAuthPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
};

// The real-name check's body: the user fragment, "realName", "idNumber" (both handed in
// RSA-encrypted), "sign" (the token, RSA-encrypted here), "packageName", statistics.
class QVAuthenticationBuilder : public QVJsonBuilder {
  public:
    QVAuthenticationBuilder();
    static std::shared_ptr<QVAuthenticationBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVAuthenticationBuilder>();
    }
    void buildPostData(const std::string& realName, const std::string& cardNumber);
    using QVJsonBuilder::buildPostData;
};

class QVAuthenticationParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVAuthenticationParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAuthenticationParser>();
    }
    void parseData(const nlohmann::json& data) override;
    void clearData() { errorMessage_.clear(), gotoBindCardMessage_.clear(); }
    const std::string& errorMessage() const { return errorMessage_; }
    const std::string& gotoBindCardMessage() const { return gotoBindCardMessage_; }

  private:
    std::string errorMessage_;
    std::string gotoBindCardMessage_;
};
