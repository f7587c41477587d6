/*
 * Turns one page of the records reply into list items that callers read through itemList(). Rows
 * keep the order of the reply, and rows that are not objects are left out.
 */
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanRecordsRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

void QVSalaryPlanTradeRecordParser::parseData(const std::optional<nlohmann::json>& data) {
    // Emptied before the checks, so a missing or malformed reply leaves an empty list instead of
    // the previous page.
    itemList_.clear();
    if (!data || !data->is_object()) return;
    const Json list = arrayValueForKey(*data, "salaryPlanRecordList").value_or(Json::array());
    for (const auto& row : list) {
        if (!row.is_object()) continue;
        auto item = std::make_shared<QVSalaryPlanRecordListItem>();
        item->indexId = stringValueForKey(row, "indexId");
        item->recordId = stringValueForKey(row, "recordId");
        item->planRecordId = stringValueForKey(row, "planRecordId");
        item->title = stringValueForKey(row, "title");
        item->date = stringValueForKey(row, "date");
        item->amount = stringValueForKey(row, "amount");
        item->statusDescription = stringValueForKey(row, "statusDescription");
        item->tradeStatus = unsignedIntegerValueForKey(row, "tradeStatus", 0);
        item->tradeType = unsignedIntegerValueForKey(row, "tradeType", 0);
        // This assignment overwrites the struct's own default title, so the same fallback is
        // passed again here.
        item->pageTitle = stringValueForKey(row, "pageTitle", "交易详情");
        itemList_.push_back(item);
    }
}
