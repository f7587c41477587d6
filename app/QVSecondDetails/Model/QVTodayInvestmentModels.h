#pragma once
// Today's investments in the current product: the request ("v1/project/investmentList",
// GET), the reused parser (older-protocol envelope reader) and its records.
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVUtils/QVMoney.h"

inline constexpr long KQVTodayInvestmentPageCount = 20;

// The row of column titles; no fields.
struct QVTodayInvestmentHeaderInfoItem {};

class QVTodayInvestmentInfoProtocol {
  public:
    virtual ~QVTodayInvestmentInfoProtocol() = default;
};

struct QVTodayInvestmentInfo : QVTodayInvestmentInfoProtocol {
    std::string investTime;
    std::string userMobile;  // masked for display (QVSecondDetailsFormat)
    std::int64_t indexID = 0;
    QVMoney amountDescription;  // yuan
};

class QVLoadTodayInvestmentRequest : public QVBaseRequest {
  public:
    // Keeps the cursor only when given, the count only when not 0.
    static std::shared_ptr<QVLoadTodayInvestmentRequest> initWithStartIndex(
        std::optional<std::string> startIndex, int count);

    std::string requestUrl() const override { return "v1/project/investmentList"; }
    std::optional<nlohmann::json> requestParameters() const override;

    const std::optional<std::string>& startIndex() const { return startIndex_; }
    int count() const { return count_; }

  private:
    std::optional<std::string> startIndex_;
    int count_ = 0;
};

class QVLoadTodayInvestmentParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadTodayInvestmentParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadTodayInvestmentParser>();
    }

    void parseData(const nlohmann::json& data) override;

    std::shared_ptr<QVTodayInvestmentHeaderInfoItem> headerInfoItem() const {
        return headerInfoItem_;
    }
    const std::vector<std::shared_ptr<QVTodayInvestmentInfo>>& listData() const {
        return listData_;
    }

  private:
    std::shared_ptr<QVTodayInvestmentHeaderInfoItem> headerInfoItem_ =
        std::make_shared<QVTodayInvestmentHeaderInfoItem>();
    std::vector<std::shared_ptr<QVTodayInvestmentInfo>> listData_;
};
