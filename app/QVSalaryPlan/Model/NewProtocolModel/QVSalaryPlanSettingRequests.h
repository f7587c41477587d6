#pragma once
// Setting the salary plan up:
//  - "v1/plan/salaryPlan/setting" (GET), read by QVSalaryPlanSettingParser into four records
//    that the set-up page and both its step pages share;
//  - "v1/plan/salaryPlan/add" (POST: turnInSalary, planId, turnInDate, payToken), read by
//    QVSalaryPlanAddPlanParser.
//
// Parsers are the reused instances of the parser cache and refill the same records in
// place, so a page holding a record sees every reload. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

inline constexpr const char KQVSalaryPlanSettingPath[] = "v1/plan/salaryPlan/setting";
inline constexpr const char KQVSalaryPlanAddPath[] = "v1/plan/salaryPlan/add";

// The card's state for the plan: 1 none bound, 2 usable, 3 to be verified, 4 and 5 under
// review; 0 when the reply had none.
enum QVSalaryPlanBankCardStatus : std::uint64_t {
    QVSalaryPlanBankCardStatusNone = 1,
    QVSalaryPlanBankCardStatusUsable = 2,
    QVSalaryPlanBankCardStatusToVerify = 3,
    QVSalaryPlanBankCardStatusReviewing = 4,
    QVSalaryPlanBankCardStatusReviewingOther = 5,
};

struct QVSalaryPlanSettingItem {
    std::uint64_t bankCardStatus = 0;
    std::string salaryPlanIntroduceUrl;
    std::string backgroundImageUrl;
    std::string backgroundImageLinkUrl;
    std::string historicalPaymentRate;
    std::string inputLimitAmount;
    std::string singleLimitAmount;
    std::string singleLimitAmountDescription;
    std::string bottomSettingDescription;
    std::string bottomModifyDescription;
    std::string bankCardTips;
    // "HH:mm": the day's cut-off for transfers.
    std::string dealTime;
};

struct QVSalaryPlanSettingBankCardItem {
    std::uint64_t bankCardStatus = 0;
    std::string bankNameNumber;
    std::string bankIconImageUrl;
    // Derived from the status (checkDescriptionForStatus).
    std::string checkDescription;

    static std::string checkDescriptionForStatus(std::uint64_t status);
};

struct QVSalaryPlanSettingAddPlanItem {
    std::string salaryPlanServiceName;
    std::string salaryPlanServiceUrl;
    std::string jdPayServiceName;
    std::string jdPayServiceUrl;
};

// A window of server time (milliseconds since 1970 as decimal text, both ends included).
struct QVSalaryPlanRestrictionItem {
    std::string restrictionDescription;
    std::string startDate;
    std::string endDate;
};

class QVNewSalaryPlanSettingRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVNewSalaryPlanSettingRequest> initWithProject() {
        return std::make_shared<QVNewSalaryPlanSettingRequest>();
    }
    std::string requestUrl() const override { return KQVSalaryPlanSettingPath; }
};

class QVSalaryPlanSettingParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSalaryPlanSettingParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSalaryPlanSettingParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVSalaryPlanSettingItem> settingItem() const { return settingItem_; }
    std::shared_ptr<QVSalaryPlanSettingBankCardItem> bankCardItem() const { return bankCardItem_; }
    std::shared_ptr<QVSalaryPlanSettingAddPlanItem> addPlanItem() const { return addPlanItem_; }
    std::shared_ptr<QVSalaryPlanRestrictionItem> restrictionItem() const {
        return restrictionItem_;
    }

  private:
    std::shared_ptr<QVSalaryPlanSettingItem> settingItem_ =
        std::make_shared<QVSalaryPlanSettingItem>();
    std::shared_ptr<QVSalaryPlanSettingBankCardItem> bankCardItem_ =
        std::make_shared<QVSalaryPlanSettingBankCardItem>();
    std::shared_ptr<QVSalaryPlanSettingAddPlanItem> addPlanItem_ =
        std::make_shared<QVSalaryPlanSettingAddPlanItem>();
    std::shared_ptr<QVSalaryPlanRestrictionItem> restrictionItem_ =
        std::make_shared<QVSalaryPlanRestrictionItem>();
};

class QVSalaryPlanAddPlanRequest : public QVBaseRequest {
  public:
    QVSalaryPlanAddPlanRequest(std::string turnInSalary, std::string planId, std::string turnInDate,
                               std::string payToken)
        : turnInSalary_(std::move(turnInSalary)),
          planId_(std::move(planId)),
          turnInDate_(std::move(turnInDate)),
          payToken_(std::move(payToken)) {}
    static std::shared_ptr<QVSalaryPlanAddPlanRequest> initWithTurnInSalary(
        std::optional<std::string> turnInSalary, std::optional<std::string> planId,
        std::optional<std::string> turnInDate, std::optional<std::string> payToken) {
        return std::make_shared<QVSalaryPlanAddPlanRequest>(
            turnInSalary.value_or(""), planId.value_or(""), turnInDate.value_or(""),
            payToken.value_or(""));
    }
    std::string requestUrl() const override { return KQVSalaryPlanAddPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string turnInSalary_;
    std::string planId_;
    std::string turnInDate_;
    std::string payToken_;
};

class QVSalaryPlanAddPlanParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSalaryPlanAddPlanParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSalaryPlanAddPlanParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // "##" already turned into line breaks.
    const std::string& addSuccessTips() const { return addSuccessTips_; }
    const std::string& planDetailId() const { return planDetailId_; }

  private:
    std::string addSuccessTips_;
    std::string planDetailId_;
};

// Every "##" of text replaced by "\n".
std::string QVSalaryPlanLineBreaks(std::string text);
