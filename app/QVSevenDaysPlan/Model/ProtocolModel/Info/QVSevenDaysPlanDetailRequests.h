#pragma once
// The product page's requests:
//  - "v2/sevenDaysPlan/detail/info" (GET, no parameters): the sale state as the server sees
//    it for the caller (a visitor sends empty credentials);
//  - "v2/sevenDaysPlan/reserve" (POST, {"planTime": "yyyy-MM-dd"}): books the next sale.
//
// The parsers are one reused instance per class. A detail reply whose "data" is not an
// object changes nothing; otherwise every record is rebuilt from it. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVSevenDaysPlan/Model/ItemModel/QVSevenDaysDetailItems.h"

inline constexpr const char KQVSevenDaysPlanDetailPath[] = "v2/sevenDaysPlan/detail/info";
inline constexpr const char KQVSevenDaysPlanReservePath[] = "v2/sevenDaysPlan/reserve";

class QVSevenDaysPlanDetailRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return KQVSevenDaysPlanDetailPath; }
};

class QVSevenDaysPlanDetailParser : public QVBaseParser {
  public:
    QVSevenDaysPlanDetailParser();
    static std::shared_ptr<QVSevenDaysPlanDetailParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSevenDaysPlanDetailParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    const std::string& sevenDaysPlanId() const { return sevenDaysPlanId_; }
    std::uint64_t buyButtonStatus() const { return buyButtonStatus_; }
    std::uint64_t productSaleStatus() const { return productSaleStatus_; }
    std::uint64_t sevenDayPlanStatus() const { return sevenDayPlanStatus_; }
    const QVTodaySalesStatusItem& todaySalesStatusItem() const { return todaySalesStatusItem_; }
    const QVNextTermSalesStatusItem& nextTermSalesStatusItem() const {
        return nextTermSalesStatusItem_;
    }
    // None when the reply had no "lockInfo" object.
    std::shared_ptr<QVDetailCenterContentItem> detailCenterContentItem() const {
        return detailCenterContentItem_;
    }
    const std::vector<std::shared_ptr<QVProductIntroduceItem>>& productIntroduceList() const {
        return productIntroduceList_;
    }

  private:
    std::string sevenDaysPlanId_;
    std::uint64_t buyButtonStatus_ = 0;
    std::uint64_t productSaleStatus_ = 0;
    std::uint64_t sevenDayPlanStatus_ = 0;
    QVTodaySalesStatusItem todaySalesStatusItem_;
    QVNextTermSalesStatusItem nextTermSalesStatusItem_;
    std::shared_ptr<QVDetailCenterContentItem> detailCenterContentItem_;
    std::vector<std::shared_ptr<QVProductIntroduceItem>> productIntroduceList_;
};

class QVSevenDaysPlanReservationRequest : public QVBaseRequest {
  public:
    explicit QVSevenDaysPlanReservationRequest(std::string planTime)
        : planTime_(std::move(planTime)) {}
    // None given is sent as "".
    static std::shared_ptr<QVSevenDaysPlanReservationRequest> initProjectForPostDataWithPlanTime(
        const std::optional<std::string>& planTime) {
        return std::make_shared<QVSevenDaysPlanReservationRequest>(planTime.value_or(""));
    }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::string requestUrl() const override { return KQVSevenDaysPlanReservePath; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"planTime", planTime_}};
    }
    const std::string& planTime() const { return planTime_; }

    // "yyyy-MM-dd" of the sale's day on the server's calendar (China time), whatever the
    // device's zone, for a time in milliseconds.
    static std::string planTimeForSaleTime(double nextSaleTimeMilliseconds);

  private:
    std::string planTime_;
};

class QVSevenDaysPlanReservationParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSevenDaysPlanReservationParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSevenDaysPlanReservationParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const QVSevenDayReservationItem& sevenDayReservationItem() const {
        return sevenDayReservationItem_;
    }

  private:
    QVSevenDayReservationItem sevenDayReservationItem_;
};
