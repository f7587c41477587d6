#pragma once
// The set-up data of a rent or mortgage plan, new protocol GET
// "v1/plan/rentOrMortgagePlan/setting" (no parameters: the user comes from the session),
// read by QVRentOrMortgagePlanLoadSettingDataParser into four shared records.
//
// The parser is the reused instance of the per-class cache; its records are created with
// it and refilled in place, so the set-up page and its steps see every reload. A reply
// without "bankInfo" keeps the earlier card record; one without "restrictionInfo" clears
// the window. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingItems.h"

inline constexpr const char KQVRentOrMortgagePlanSettingPath[] =
    "v1/plan/rentOrMortgagePlan/setting";

class QVNewRentOrMortgagePlanSettingRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVNewRentOrMortgagePlanSettingRequest> initWithProject() {
        return std::make_shared<QVNewRentOrMortgagePlanSettingRequest>();
    }
    std::string requestUrl() const override { return KQVRentOrMortgagePlanSettingPath; }
};

class QVRentOrMortgagePlanLoadSettingDataParser : public QVBaseParser {
  public:
    QVRentOrMortgagePlanLoadSettingDataParser();
    static std::shared_ptr<QVRentOrMortgagePlanLoadSettingDataParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVRentOrMortgagePlanLoadSettingDataParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVRentOrMortageSettingBasicItem> rentOrMortageSettingBasicItem() const {
        return basicItem_;
    }
    std::shared_ptr<QVRentOrMortageSettingProtocolItem> rentOrMortageSettingProtocolItem() const {
        return protocolItem_;
    }
    std::shared_ptr<QVRentOrMortgagePlanLimitDateItem> rentOrMortgagePlanLimitDateItem() const {
        return limitDateItem_;
    }
    std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> rentOrMortgagePlanSettingBankInfoItem()
        const {
        return bankInfoItem_;
    }

  private:
    std::shared_ptr<QVRentOrMortageSettingBasicItem> basicItem_;
    std::shared_ptr<QVRentOrMortageSettingProtocolItem> protocolItem_;
    std::shared_ptr<QVRentOrMortgagePlanLimitDateItem> limitDateItem_;
    std::shared_ptr<QVRentOrMortgagePlanSettingBankInfoItem> bankInfoItem_;
};

// An amount in yuan sent as a number or a numeric text, to the fen (a text with more
// decimals is rounded half up; anything unreadable is 0).
QVMoney QVRentOrMortgagePlanMoneyForKey(const nlohmann::json& data, const char* key);
