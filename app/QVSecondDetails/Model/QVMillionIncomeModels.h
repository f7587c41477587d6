#pragma once
// Income per ten thousand yuan of the current product: the request
// ("v1/project/extremeIncomes", GET, no parameters), the reused parser and its records.
// Figures stay the server's decimal texts; only bar lengths use their double values.
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

struct QVMillionIncomeHeaderInfo {
    std::string millionIncomeTitle;  // "extremeIncomeTitle"
    std::string millionIncome;       // "extremeIncomeValue"
};

struct QVMillionIncomeMaxAndMinInfo {
    std::string maxExtremeIncomeRate;
    std::string minExtremeIncomeRate;
};

class QVMillionIncomeInfoProtocol {
  public:
    virtual ~QVMillionIncomeInfoProtocol() = default;
};

struct QVMillionIncomeInfo : QVMillionIncomeInfoProtocol {
    std::string time;           // "date", as sent
    std::string millionIncome;  // "extremeIncome"
};

class QVLoadMillionIncomeRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "v1/project/extremeIncomes"; }
};

class QVMillionIncomeParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVMillionIncomeParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVMillionIncomeParser>();
    }

    void parseData(const std::optional<nlohmann::json>& data) override;
    // Empties the list and the scale (the cache calls it when it hands the parser out).
    void clearData();

    std::shared_ptr<QVMillionIncomeHeaderInfo> millionIncomeHeaderInfo() const {
        return millionIncomeHeaderInfo_;
    }
    std::shared_ptr<QVMillionIncomeMaxAndMinInfo> millionIncomeMaxAndMinInfo() const {
        return millionIncomeMaxAndMinInfo_;
    }
    const std::vector<std::shared_ptr<QVMillionIncomeInfo>>& listData() const { return listData_; }
    // The largest day figure of the reply (bar scale), 0 when there is none.
    double maxMillionIncome() const { return maxMillionIncome_; }

  private:
    std::shared_ptr<QVMillionIncomeHeaderInfo> millionIncomeHeaderInfo_ =
        std::make_shared<QVMillionIncomeHeaderInfo>();
    std::shared_ptr<QVMillionIncomeMaxAndMinInfo> millionIncomeMaxAndMinInfo_ =
        std::make_shared<QVMillionIncomeMaxAndMinInfo>();
    std::vector<std::shared_ptr<QVMillionIncomeInfo>> listData_;
    double maxMillionIncome_ = 0;
};
