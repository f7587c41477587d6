/*
 * Pairs each plan request with the parser for its reply. A request only stores its ids and answers
 * the base class's questions about path, method and parameters; it does no sending itself. The
 * parser's getters hand out shared pointers to its own records, not copies, so what a page holds
 * changes with the next parse. A page that needs the old values has to copy them first.
 */
#pragma once
// One rent or mortgage plan, new protocol:
//  - detail, GET "v1/plan/rentOrMortgagePlan/detail" ("planId", "rentOrMortgagePlanId"),
//    read by QVRentOrMortgagePlanDetailParser into infoItem and detailItem;
//  - stop, POST "v1/plan/rentOrMortgagePlan/stop" ("planId", "payToken",
//    "rentOrMortgagePlanId"), read by QVRentOrMortgagePlanStopPlanParser.
//
// The parsers are the reused instances of the per-class cache and keep their records for
// life; the detail parser's period list is emptied each time the cache hands it out, so a
// list never carries the periods of an earlier reply. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanDetailModel/QVRentOrMortgagePlanDetailItems.h"

// Relative paths; requestUrl returns them without a host.
inline constexpr const char KQVRentOrMortgagePlanDetailPath[] = "v1/plan/rentOrMortgagePlan/detail";
inline constexpr const char KQVRentOrMortgagePlanStopPath[] = "v1/plan/rentOrMortgagePlan/stop";

// Leaves requestMethod to the base class, unlike the stop request, which overrides it.
class QVLoadRentOrMortgagePlanDetailRequest : public QVBaseRequest {
  public:
    QVLoadRentOrMortgagePlanDetailRequest(std::string planId, std::string rentOrMortgagePlanId)
        : planId_(std::move(planId)), rentOrMortgagePlanId_(std::move(rentOrMortgagePlanId)) {}
    static std::shared_ptr<QVLoadRentOrMortgagePlanDetailRequest> initWithPlanId(
        std::string planId, std::string rentOrMortgagePlanId) {
        return std::make_shared<QVLoadRentOrMortgagePlanDetailRequest>(
            std::move(planId), std::move(rentOrMortgagePlanId));
    }
    std::string requestUrl() const override { return KQVRentOrMortgagePlanDetailPath; }
    // Built anew from the stored ids on each call. nlohmann turns the braces into an object
    // because each inner pair starts with a string; a list with one element of another shape would
    // become an array.
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"planId", planId_}, {"rentOrMortgagePlanId", rentOrMortgagePlanId_}};
    }
    const std::string& planId() const { return planId_; }
    const std::string& rentOrMortgagePlanId() const { return rentOrMortgagePlanId_; }

  private:
    std::string planId_;
    std::string rentOrMortgagePlanId_;
};

// Carries the pay token besides the two ids. The token is fixed at construction and has no getter,
// so another token needs a new request.
class QVStopRentOrMortgagePlanRequest : public QVBaseRequest {
  public:
    // Three strings in a row: swapped arguments still compile, so keep to the order planId,
    // rentOrMortgagePlanId, payToken.
    QVStopRentOrMortgagePlanRequest(std::string planId, std::string rentOrMortgagePlanId,
                                    std::string payToken)
        : planId_(std::move(planId)),
          rentOrMortgagePlanId_(std::move(rentOrMortgagePlanId)),
          payToken_(std::move(payToken)) {}
    static std::shared_ptr<QVStopRentOrMortgagePlanRequest> initWithPlanId(
        std::string planId, std::string rentOrMortgagePlanId, std::string payToken) {
        return std::make_shared<QVStopRentOrMortgagePlanRequest>(
            std::move(planId), std::move(rentOrMortgagePlanId), std::move(payToken));
    }
    std::string requestUrl() const override { return KQVRentOrMortgagePlanStopPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    // Both ids are sent along with the token. Key order here does not matter, since a default
    // nlohmann object sorts its keys.
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"planId", planId_},
                              {"payToken", payToken_},
                              {"rentOrMortgagePlanId", rentOrMortgagePlanId_}};
    }

  private:
    std::string planId_;
    std::string rentOrMortgagePlanId_;
    std::string payToken_;
};

// Owns two records filled from one reply: infoItem_ has the plan's amount, cycle and stop texts,
// detailItem_ the figures and periods to display.
class QVRentOrMortgagePlanDetailParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVRentOrMortgagePlanDetailParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVRentOrMortgagePlanDetailParser>();
    }
    // Empties only the period list, because parseData appends to it; the other fields are simply
    // overwritten. It acts on the shared record, so a page still holding detailItem sees its list
    // go empty too.
    void clearData() { detailItem_->itemList.clear(); }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVRentOrMortgagePlanInfoItem> infoItem() const { return infoItem_; }
    std::shared_ptr<QVRentOrMortgagePlanDetailItem> detailItem() const { return detailItem_; }

  private:
    // Created with the parser and not replaced afterwards, so infoItem and detailItem never return
    // null.
    std::shared_ptr<QVRentOrMortgagePlanInfoItem> infoItem_ =
        std::make_shared<QVRentOrMortgagePlanInfoItem>();
    std::shared_ptr<QVRentOrMortgagePlanDetailItem> detailItem_ =
        std::make_shared<QVRentOrMortgagePlanDetailItem>();
};

// Needs no clearData: its record has no list, and an object reply overwrites all four fields that
// parseData handles.
class QVRentOrMortgagePlanStopPlanParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVRentOrMortgagePlanStopPlanParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVRentOrMortgagePlanStopPlanParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVRentOrMortgagePlanStopPlanItem> stopPlanItem() const { return stopPlanItem_; }

  private:
    // The same object is returned before and after a parse; before the first one it holds just its
    // initial values.
    std::shared_ptr<QVRentOrMortgagePlanStopPlanItem> stopPlanItem_ =
        std::make_shared<QVRentOrMortgagePlanStopPlanItem>();
};
