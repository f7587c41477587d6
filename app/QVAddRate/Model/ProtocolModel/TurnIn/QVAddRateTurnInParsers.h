#pragma once
// Readers of the add-rate purchase replies.
//
//   QVAddRateTurnInParser   new protocol, "v3/regular/agent/submit": the buy page hands it
//                           the response's "data", whatever the outcome
//   QVTurnInAddRateParser   older protocol, "v2/regular/submit" (445) and
//                           "v2/regular/quick/submit" (443): the whole reply, envelope
//                           included
//   QVOrderAddRateParser    older protocol, "vII/loadOrderAddRate" (168): the envelope only
//   QVAddRateTurnInWayParser older protocol, "regular/paymentInfo" (441): the pay ways
//
// Both turn-in readers read "data" the same way (QVAddRateTurnInData). Each reader is the
// one reused instance of its class. tradeStatus, taskStatus, businessId and the result rows
// are set afresh by every reply whose data is an object; failedInfo, payCheckInfo and
// activityItem are created once and overwritten field by field only when their object is
// present, and sevenDayBtnInfo is replaced only when present, so a reply without one of
// those groups keeps the previous reply's values there. A data value that is not an object
// changes nothing. Each turn-in reply also hands its new-user task flag to the pop-up
// layers (QVAppRoutes::setLayerTaskStatus).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVAddRate/Model/TurnIn/QVAddRateTurnInWayItem.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

// tradeStatus of a turn-in: 2 offers a quick (SMS) recharge, 4 failed, any other succeeded.
inline constexpr std::uint64_t KQVAddRateTradeStatusQuickRecharge = 2;
inline constexpr std::uint64_t KQVAddRateTradeStatusFailed = 4;

// What both turn-in readers hold.
class QVAddRateTurnInData {
  public:
    QVAddRateTurnInData();

    std::uint64_t tradeStatus() const { return tradeStatus_; }
    void setTradeStatus(std::uint64_t v) { tradeStatus_ = v; }
    std::uint64_t taskStatus() const { return taskStatus_; }
    void setTaskStatus(std::uint64_t v) { taskStatus_ = v; }
    std::shared_ptr<QVBuyFailedInfo> failedInfo() const { return failedInfo_; }
    void setFailedInfo(std::shared_ptr<QVBuyFailedInfo> v) { failedInfo_ = std::move(v); }
    std::shared_ptr<QVPayCheckInfo> payCheckInfo() const { return payCheckInfo_; }
    void setPayCheckInfo(std::shared_ptr<QVPayCheckInfo> v) { payCheckInfo_ = std::move(v); }
    // None before any reply carried "descriptionList" rows (read as empty).
    const QVAddRateHandleResultItemList& handleResultItemList() const {
        return handleResultItemList_;
    }
    void setHandleResultItemList(QVAddRateHandleResultItemList v) {
        handleResultItemList_ = std::move(v);
    }
    std::shared_ptr<QVBuyActivityItem> activityItem() const { return activityItem_; }
    void setActivityItem(std::shared_ptr<QVBuyActivityItem> v) { activityItem_ = std::move(v); }
    // nullptr until a reply carried a "sevenDayBtnInfo" object.
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo() const { return sevenDayBtnInfo_; }
    void setSevenDayBtnInfo(std::shared_ptr<QVSevenDayBtnInfo> v) {
        sevenDayBtnInfo_ = std::move(v);
    }
    const std::string& businessId() const { return businessId_; }
    void setBusinessId(std::string v) { businessId_ = std::move(v); }

    // Empties the result rows (the cache calls it when it hands the reader out again).
    void clearTurnInData() { handleResultItemList_.clear(); }

  protected:
    void parseTurnInData(const nlohmann::json& data);

  private:
    std::uint64_t tradeStatus_ = 0;
    std::uint64_t taskStatus_ = 0;
    std::shared_ptr<QVBuyFailedInfo> failedInfo_;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo_;
    QVAddRateHandleResultItemList handleResultItemList_;
    std::shared_ptr<QVBuyActivityItem> activityItem_;
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo_;
    std::string businessId_;
};

class QVAddRateTurnInParser : public QVBaseParser, public QVAddRateTurnInData {
  public:
    static std::shared_ptr<QVAddRateTurnInParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAddRateTurnInParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    void clearData() { clearTurnInData(); }
};

class QVTurnInAddRateParser : public QVJsonParser, public QVAddRateTurnInData {
  public:
    static std::shared_ptr<QVTurnInAddRateParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVTurnInAddRateParser>();
    }
    void parseData(const nlohmann::json& data) override;
    void clearData() { clearTurnInData(); }
};

class QVOrderAddRateParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVOrderAddRateParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVOrderAddRateParser>();
    }
    // The reservation is the envelope alone.
    void parseData(const nlohmann::json& data) override { (void)data; }
};

using QVAddRateTurnInWayItemList = std::vector<std::shared_ptr<QVAddRateTurnInWayItem>>;

// The pay ways of "regular/paymentInfo". Every reply whose data is an object starts a new
// list; a data value that is not an object leaves the announcement of the previous reply.
class QVAddRateTurnInWayParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVAddRateTurnInWayParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAddRateTurnInWayParser>();
    }
    void parseData(const nlohmann::json& data) override;

    const std::string& announcement() const { return announcement_; }
    const QVAddRateTurnInWayItemList& turnInWayItemList() const { return turnInWayItemList_; }

  private:
    std::string announcement_;
    QVAddRateTurnInWayItemList turnInWayItemList_;
};
