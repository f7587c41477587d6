#pragma once
// Changing a dream plan from its detail page:
//  - the manual save-in, older protocol "plan/addDreamPlan" (connection type 418): the
//    session fields, the statistics, the package name, the plan id, the pay token and the
//    amount in yuan ("300.00"); none of its fields is RSA-encrypted;
//  - the stop, new protocol "v1/plan/dreamPlan/stop" (POST): with a pay token it is of
//    type 2; with the empty token it is the signed stop of type 1, carrying the local time
//    "yyyy-MM-dd HH:mm:ss" and the upper-case MD5 of the plan id followed by the
//    "MM-dd HH:mm:ss" of the same second.
//
// Builder and parsers are the reused instances of the per-class cache and their records
// live as long as they do: a save-in reply without "completionInfo" keeps the previous
// finished-dialog texts, and a reply without a "data" object keeps every field. The stop
// request is made afresh per stop; its time and signature are taken when it is sent.
// Main thread only.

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

inline constexpr QVConnectionType QVConnectionTypeDreamPlanSavingMoney = 418;
inline constexpr const char KQVDreamPlanSavingMoneyPath[] = "plan/addDreamPlan";
inline constexpr const char KQVDreamPlanStopPath[] = "v1/plan/dreamPlan/stop";

// The dream finished dialog's texts, from a save-in reply's "completionInfo".
struct QVDreamPlanDetailDialogFinishedItem {
    std::string title;
    std::string subTitle;
    std::string operationContent;
    // 1 shows operationContent; any other value leaves that line empty.
    std::int64_t showOperationStatus = 0;
};

// The stop result page's texts, formed from the stop reply.
struct QVDreamPlanStopResultItem {
    std::string title;
    std::string subTitle;
    std::string stopDescription;
    // "梦想终止时间: %@"
    std::string dreamPlanStopTime;
    // "梦想添加时间: %@"
    std::string dreamPlanCreateTime;
    // "已攒入金额: %@元" with the amount grouped, two decimals.
    std::string savedMoney;
};

class QVDreamPlanSavingMoneyBuilder : public QVJsonBuilder {
  public:
    QVDreamPlanSavingMoneyBuilder();
    static std::shared_ptr<QVDreamPlanSavingMoneyBuilder> jsonBuilderWithSelfClass();
    void buildPostDataWithDreamPlanId(const std::string& dreamPlanId, const std::string& payToken,
                                      const std::string& savedMoney);
};

class QVDreamPlanSavingMoneyParser : public QVJsonParser {
  public:
    QVDreamPlanSavingMoneyParser();
    static std::shared_ptr<QVDreamPlanSavingMoneyParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;

    // 1 still saving, 2 this deposit reached the goal.
    std::uint64_t dreamStatus() const { return dreamStatus_; }
    const std::string& successDescription() const { return successDescription_; }
    std::shared_ptr<QVDreamPlanDetailDialogFinishedItem> dialogFinishedItem() const {
        return dialogFinishedItem_;
    }

  private:
    std::uint64_t dreamStatus_ = 0;
    std::string successDescription_;
    std::shared_ptr<QVDreamPlanDetailDialogFinishedItem> dialogFinishedItem_;
};

class QVDreamPlanStopRequest : public QVBaseRequest {
  public:
    QVDreamPlanStopRequest(std::string dreamPlanId, std::string payToken)
        : dreamPlanId_(std::move(dreamPlanId)), payToken_(std::move(payToken)) {}
    // The plan id and the pay token ("" for the signed stop without password).
    static std::shared_ptr<QVDreamPlanStopRequest> initWithCheckPowerId(std::string dreamPlanId,
                                                                        std::string payToken) {
        return std::make_shared<QVDreamPlanStopRequest>(std::move(dreamPlanId),
                                                        std::move(payToken));
    }
    std::string requestUrl() const override { return KQVDreamPlanStopPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

    const std::string& dreamPlanId() const { return dreamPlanId_; }
    const std::string& payToken() const { return payToken_; }

  private:
    std::string dreamPlanId_;
    std::string payToken_;
};

class QVDreamPlanStopParser : public QVBaseParser {
  public:
    QVDreamPlanStopParser() : stopResultItem_(std::make_shared<QVDreamPlanStopResultItem>()) {}
    static std::shared_ptr<QVDreamPlanStopParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVDreamPlanStopParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVDreamPlanStopResultItem> stopResultItem() const { return stopResultItem_; }

  private:
    std::shared_ptr<QVDreamPlanStopResultItem> stopResultItem_;
};
