#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

std::string QVLoadWithdrawalsRequest::requestUrl() const { return "v1/cash/withdrawals"; }

QVWithdrawalsParser::QVWithdrawalsParser()
    : withdrawalInfoItem_(std::make_shared<QVWithdrawalInfoItem>()) {}

void QVWithdrawalsParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    auto item = std::make_shared<QVWithdrawalInfoItem>();
    item->isBindCard = QVSafety::integerValueForKey(*data, "isBindCard", 0);
    item->approvalStatus =
        static_cast<std::uint64_t>(QVSafety::integerValueForKey(*data, "approvalStatus", 0));
    withdrawalInfoItem_ = std::move(item);
}
