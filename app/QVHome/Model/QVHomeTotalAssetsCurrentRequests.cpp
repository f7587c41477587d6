/*
 * Names the address of the current-assets page request and turns its reply into a title record, a
 * filter state, a closing tip and a list of entries. The parser creates the title record in its
 * constructor and parseData writes into that same object, while entries are made anew for each
 * reply. Callers read the results through the accessors after parseData, and must expect the next
 * parse or clearData to empty the list.
 */
#include "QVHome/Model/QVHomeTotalAssetsCurrentRequests.h"

namespace {

// A whole number, or a text that starts with one; 0 otherwise.
long currentAssetsInteger(const nlohmann::json& object, const char* key) {
    // A fraction is cut toward zero, so 1.9 gives 1. Text is read in base 10 up to its first
    // non-digit: "12abc" gives 12 and "abc" gives 0.
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return static_cast<long>(it->get<std::int64_t>());
    if (it->is_number_unsigned()) return static_cast<long>(it->get<std::uint64_t>());
    if (it->is_number_float()) return static_cast<long>(it->get<double>());
    if (it->is_string()) return std::strtol(it->get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

}  // namespace

std::shared_ptr<QVHomeLoadTotalAssetsCurrentRequest>
QVHomeLoadTotalAssetsCurrentRequest::initWithStartIndex(std::int64_t startIndex,
                                                        std::int64_t count) {
    return std::make_shared<QVHomeLoadTotalAssetsCurrentRequest>(startIndex, count);
}

std::string QVHomeLoadTotalAssetsCurrentRequest::requestUrl() const {
    return KQVLoadTotalAssetsCurrentPath;
}

QVHomeLoadTotalAssetsCurrentParser::QVHomeLoadTotalAssetsCurrentParser()
    : homeTotalAssetsTitleItem_(std::make_shared<QVHomeTotalAssetsTitleItem>()) {}

std::shared_ptr<QVHomeLoadTotalAssetsCurrentParser>
QVHomeLoadTotalAssetsCurrentParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVHomeLoadTotalAssetsCurrentParser>();
}

void QVHomeLoadTotalAssetsCurrentParser::clearData() { homeTotalAssetsCurrentItemList_.clear(); }

void QVHomeLoadTotalAssetsCurrentParser::parseData(const std::optional<nlohmann::json>& data) {
    const nlohmann::json empty = nlohmann::json::object();
    // With no data, or data that is not an object, the parse still runs on an empty object, so old
    // results are overwritten instead of kept. The reference avoids copying the reply.
    const nlohmann::json& reply = data && data->is_object() ? *data : empty;
    homeTotalAssetsTitleItem_->amountTitle = QVHomeReplyText(reply, "currentAssets");
    homeTotalAssetsTitleItem_->linkUrl = QVHomeReplyText(reply, "linkUrl");
    loadAllDataTip_ = QVHomeReplyText(reply, "loadAllDataTip");
    const long filter = currentAssetsInteger(reply, "filterSwitch");
    // The sign is tested before the cast because -1 as an unsigned long would become a huge value;
    // it is stored as 0.
    chooseStatus_ = filter > 0 ? static_cast<unsigned long>(filter) : 0;

    // Cleared ahead of the early return, so a reply without a "listData" array leaves no entries
    // from the page before.
    homeTotalAssetsCurrentItemList_.clear();
    auto list = reply.find("listData");
    if (list == reply.end() || !list->is_array()) return;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        auto entry = std::make_shared<QVHomeTotalAssetsCurrentItem>();
        entry->indexId = QVHomeReplyCursor(element);
        entry->currentAssetsId = QVHomeReplyText(element, "investid");
        entry->currentAssetsTitle = QVHomeReplyText(element, "currentAssetsTitle");
        entry->currentAssetsDate = QVHomeReplyText(element, "currentAssetsDate");
        entry->currentAssetsAmount = QVHomeReplyText(element, "currentAssetsAmountIos");
        entry->investProtocolUrl = QVHomeReplyText(element, "investProtocolUrl");
        entry->investmentAgreementType = currentAssetsInteger(element, "hasInvestmentAgreement");
        homeTotalAssetsCurrentItemList_.push_back(std::move(entry));
    }
}
