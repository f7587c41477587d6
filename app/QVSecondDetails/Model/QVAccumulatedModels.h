#pragma once
// The current product's accumulated turnover: the request ("v1/project/turnover", GET,
// "startIndex" and "count"), the reused parser (older-protocol envelope reader) and its
// records. Amounts are exact (QVMoney).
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

inline constexpr std::int64_t KQVAccumulatedFirstStartIndex = -1;
inline constexpr int KQVAccumulatedPageCount = 30;

struct QVAccumulatedHeaderInfo {
    // Yuan; nullopt when the reply has none or it does not read as an amount.
    std::optional<QVMoney> accumulatedTurnOver;
};

class QVAccumulatedInfoProtocol {
  public:
    virtual ~QVAccumulatedInfoProtocol() = default;
};

struct QVAccumulatedInfo : QVAccumulatedInfoProtocol {
    std::string date;                          // as sent
    std::optional<QVMoney> amountDescription;  // yuan
    std::int64_t indexID = 0;                  // "id"
};

class QVLoadAccumulatedRequest : public QVBaseRequest {
  public:
    // Keeps each value only when it is not 0.
    static std::shared_ptr<QVLoadAccumulatedRequest> initWithStartIndex(std::int64_t startIndex,
                                                                        int count);

    std::string requestUrl() const override { return "v1/project/turnover"; }
    std::optional<nlohmann::json> requestParameters() const override;

    std::int64_t startIndex() const { return startIndex_; }
    int count() const { return count_; }

  private:
    std::int64_t startIndex_ = 0;
    int count_ = 0;
};

class QVLoadAccumulatedParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadAccumulatedParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadAccumulatedParser>();
    }

    void parseData(const nlohmann::json& data) override;

    std::shared_ptr<QVAccumulatedHeaderInfo> accumulatedHeaderInfo() const {
        return accumulatedHeaderInfo_;
    }
    const std::vector<std::shared_ptr<QVAccumulatedInfo>>& listData() const { return listData_; }

  private:
    std::shared_ptr<QVAccumulatedHeaderInfo> accumulatedHeaderInfo_ =
        std::make_shared<QVAccumulatedHeaderInfo>();
    std::vector<std::shared_ptr<QVAccumulatedInfo>> listData_;
};
