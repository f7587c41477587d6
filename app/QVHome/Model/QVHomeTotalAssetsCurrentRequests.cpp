#include "QVHome/Model/QVHomeTotalAssetsCurrentRequests.h"

namespace {

// Only a string counts; a value of another kind is missing.
std::string currentAssetsText(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A whole number, or a text that starts with one; 0 otherwise.
long currentAssetsInteger(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return static_cast<long>(it->get<std::int64_t>());
    if (it->is_number_unsigned()) return static_cast<long>(it->get<std::uint64_t>());
    if (it->is_number_float()) return static_cast<long>(it->get<double>());
    if (it->is_string()) return std::strtol(it->get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

// The entry cursor may come as a string or as a whole number.
std::string currentAssetsCursor(const nlohmann::json& object) {
    auto it = object.find("startIndex");
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    return {};
}

}  // namespace

QVHomeLoadTotalAssetsCurrentRequest::QVHomeLoadTotalAssetsCurrentRequest(std::int64_t startIndex,
                                                                         std::int64_t count)
    : startIndex_(startIndex), count_(count) {}

std::shared_ptr<QVHomeLoadTotalAssetsCurrentRequest>
QVHomeLoadTotalAssetsCurrentRequest::initWithStartIndex(std::int64_t startIndex,
                                                        std::int64_t count) {
    return std::make_shared<QVHomeLoadTotalAssetsCurrentRequest>(startIndex, count);
}

std::string QVHomeLoadTotalAssetsCurrentRequest::requestUrl() const {
    return KQVLoadTotalAssetsCurrentPath;
}

std::optional<nlohmann::json> QVHomeLoadTotalAssetsCurrentRequest::requestParameters() const {
    return nlohmann::json{{"startIndex", startIndex_}, {"count", count_}};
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
    const nlohmann::json& reply = data && data->is_object() ? *data : empty;
    homeTotalAssetsTitleItem_->amountTitle = currentAssetsText(reply, "currentAssets");
    homeTotalAssetsTitleItem_->linkUrl = currentAssetsText(reply, "linkUrl");
    loadAllDataTip_ = currentAssetsText(reply, "loadAllDataTip");
    const long filter = currentAssetsInteger(reply, "filterSwitch");
    chooseStatus_ = filter > 0 ? static_cast<unsigned long>(filter) : 0;

    homeTotalAssetsCurrentItemList_.clear();
    auto list = reply.find("listData");
    if (list == reply.end() || !list->is_array()) return;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        auto entry = std::make_shared<QVHomeTotalAssetsCurrentItem>();
        entry->indexId = currentAssetsCursor(element);
        entry->currentAssetsId = currentAssetsText(element, "investid");
        entry->currentAssetsTitle = currentAssetsText(element, "currentAssetsTitle");
        entry->currentAssetsDate = currentAssetsText(element, "currentAssetsDate");
        entry->currentAssetsAmount = currentAssetsText(element, "currentAssetsAmountIos");
        entry->investProtocolUrl = currentAssetsText(element, "investProtocolUrl");
        entry->investmentAgreementType = currentAssetsInteger(element, "hasInvestmentAgreement");
        homeTotalAssetsCurrentItemList_.push_back(std::move(entry));
    }
}
