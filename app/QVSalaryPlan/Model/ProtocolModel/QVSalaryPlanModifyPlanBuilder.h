#pragma once
// Changing the salary plan, older protocol "plan/salaryPlan/v3/modifySalaryPlan"
// (connection type 423): the session fields, the statistics, the package name, then planId,
// planDetailId, turnInSalary, turnInDate, payToken and startType. Every value is
// percent-escaped, so a token or amount holding "&", "=" or "+" reaches the server as sent.
// The reply's "modifySuccessTips" is kept as sent ("##" stays). Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeSalaryPlanModify = 423;
inline constexpr const char KQVSalaryPlanModifyPath[] = "plan/salaryPlan/v3/modifySalaryPlan";

class QVSalaryPlanModifyPlanBuilder : public QVJsonBuilder {
  public:
    QVSalaryPlanModifyPlanBuilder();
    static std::shared_ptr<QVSalaryPlanModifyPlanBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVSalaryPlanModifyPlanBuilder>();
    }
    void buildPostDataWithPlanId(const std::string& planId, const std::string& planDetailId,
                                 const std::string& turnInSalary, const std::string& turnInDate,
                                 const std::string& payToken, long startType);
};

class QVSalaryPlanModifyPlanParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVSalaryPlanModifyPlanParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSalaryPlanModifyPlanParser>();
    }
    void parseData(const nlohmann::json& data) override;
    const std::string& modifySuccessTips() const { return modifySuccessTips_; }

  private:
    std::string modifySuccessTips_;
};
