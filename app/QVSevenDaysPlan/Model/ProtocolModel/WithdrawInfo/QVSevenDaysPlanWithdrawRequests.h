#pragma once
// The exit page's requests:
//  - "v1/sevenDaysPlan/turnOut/info" (GET, no parameters): today's limits;
//  - "v1/sevenDaysPlan/turnOut/submit" (POST, "amount", "password", "passwordType"): the
//    exit. The password is the MD5 of the payment password that the pop-up handed over; the
//    request keeps it only until it is sent and never prints it.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVSevenDaysPlan/Model/ItemModel/WithdrawInfo/QVWithdrawItems.h"

inline constexpr const char KQVSevenDaysPlanWithdrawInfoPath[] = "v1/sevenDaysPlan/turnOut/info";
inline constexpr const char KQVSevenDaysPlanWithdrawSubmitPath[] =
    "v1/sevenDaysPlan/turnOut/submit";

class QVSevenDaysPlanWithdrawInfoRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return KQVSevenDaysPlanWithdrawInfoPath; }
};

// Fills its three records only when "data" is an object.
class QVWithdrawInfoParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVWithdrawInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVWithdrawInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const QVWithdrawItem& withdrawItem() const { return withdrawItem_; }
    const QVWithdrawAmountItem& withdrawAmountItem() const { return withdrawAmountItem_; }
    const QVWithdrawTipsItem& withdrawTipsItem() const { return withdrawTipsItem_; }

  private:
    QVWithdrawItem withdrawItem_;
    QVWithdrawAmountItem withdrawAmountItem_;
    QVWithdrawTipsItem withdrawTipsItem_;
};

class QVSevenDaysPlanWithdrawSubmitRequest : public QVBaseRequest {
  public:
    QVSevenDaysPlanWithdrawSubmitRequest(std::string amount, std::string password,
                                         std::int64_t passwordType)
        : amount_(std::move(amount)), password_(std::move(password)), passwordType_(passwordType) {}
    ~QVSevenDaysPlanWithdrawSubmitRequest() override;
    // Missing texts are sent as "".
    static std::shared_ptr<QVSevenDaysPlanWithdrawSubmitRequest> initWithAmount(
        const std::optional<std::string>& amount, const std::optional<std::string>& password,
        std::int64_t passwordType) {
        return std::make_shared<QVSevenDaysPlanWithdrawSubmitRequest>(
            amount.value_or(""), password.value_or(""), passwordType);
    }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::string requestUrl() const override { return KQVSevenDaysPlanWithdrawSubmitPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& amount() const { return amount_; }
    std::int64_t passwordType() const { return passwordType_; }

  private:
    std::string amount_;
    std::string password_;
    std::int64_t passwordType_;
};

// "businessId" of a submit reply (the exit's trade, for the success page).
class QVSevenDaysWithdrawSubmitParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSevenDaysWithdrawSubmitParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSevenDaysWithdrawSubmitParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::string& businessId() const { return businessId_; }

  private:
    std::string businessId_;
};
