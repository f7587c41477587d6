/*
 * Declares a request with one fixed parameter and the parser that holds what its reply brought.
 * The parser owns the header record, the days and the scale, and hands them out through getters,
 * so what a caller sees changes with the next parse.
 */
#pragma once
// The current product's seven-days annualised rate history: the request
// ("v1/project/returnRates", GET, "upgradeVersion" 1), the reused parser and its records.
// Rates stay the server's decimal texts (percent); only bar lengths use their doubles.
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

struct QVLoadHistoryAnnualizedRateHeaderInfo {
    std::string hisAnnualizedRateTitle;
    std::string hisAnnualizedRate;  // percent
    std::string maxHisAnnualizedRate;
    std::string minHisAnnualizedRate;
};

// The virtual destructor lets a day be deleted correctly through a pointer to this base.
class QVLoadHistoryAnnualizedRateInfoProtocol {
  public:
    virtual ~QVLoadHistoryAnnualizedRateInfoProtocol() = default;
};

struct QVLoadHistoryAnnualizedRateInfo : QVLoadHistoryAnnualizedRateInfoProtocol {
    std::string hisAnnualizedRate;  // percent
    std::string date;               // as sent
};

// Has no cursor or count: the history is asked for in one piece, not in pages.
class QVLoadHistoryAnnualizedRateRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "v1/project/returnRates"; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"upgradeVersion", 1}};
    }
};

class QVLoadHistoryAnnualizedRateParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVLoadHistoryAnnualizedRateParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadHistoryAnnualizedRateParser>();
    }

    void parseData(const std::optional<nlohmann::json>& data) override;

    // Hands out the parser's own record, not a copy; a later parseData rewrites its texts in place
    // for everyone holding it.
    std::shared_ptr<QVLoadHistoryAnnualizedRateHeaderInfo> loadHistoryAnnualizedRateHeaderInfo()
        const {
        return headerInfo_;
    }
    // The reference follows the parser, and the next parse replaces the vector behind it. Copy the
    // vector to keep the days of one reply.
    const std::vector<std::shared_ptr<QVLoadHistoryAnnualizedRateInfo>>& listData() const {
        return listData_;
    }
    // Is 0 before the first parse and when no day rate is above 0, so code that divides by it has
    // to handle 0.
    double maxLoadHistoryAnnualizedRate() const { return maxLoadHistoryAnnualizedRate_; }

  private:
    std::shared_ptr<QVLoadHistoryAnnualizedRateHeaderInfo> headerInfo_ =
        std::make_shared<QVLoadHistoryAnnualizedRateHeaderInfo>();
    std::vector<std::shared_ptr<QVLoadHistoryAnnualizedRateInfo>> listData_;
    double maxLoadHistoryAnnualizedRate_ = 0;
};
