#pragma once
// The withdrawal page's information request "v1/cash/withdrawals" (GET, no parameters)
// and its parser. For now only what the pre-withdrawal check reads: whether a debit card
// is bound and the review state of the card binding. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

struct QVWithdrawalInfoItem {
    std::int64_t isBindCard = 0;       // not 0: a debit card is bound
    std::uint64_t approvalStatus = 0;  // review state of the card binding, 0 to 4
};

class QVLoadWithdrawalsRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override;
};

class QVWithdrawalsParser : public QVBaseParser {
  public:
    QVWithdrawalsParser();

    static std::shared_ptr<QVWithdrawalsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVWithdrawalsParser>();
    }

    // A "data" value that is not an object leaves the item as it was.
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVWithdrawalInfoItem> withdrawalInfoItem() const { return withdrawalInfoItem_; }

  private:
    std::shared_ptr<QVWithdrawalInfoItem> withdrawalInfoItem_;
};
