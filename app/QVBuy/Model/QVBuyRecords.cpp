#include "QVBuy/Model/QVBuyRecords.h"

#include <cstdio>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {
// A reply number or decimal text as exact money, cut to whole fen (never rounded up).
std::optional<QVMoney> buyMoneyFromText(std::string text) {
    const auto point = text.find('.');
    if (point != std::string::npos && text.size() > point + 3) text.resize(point + 3);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return QVMoney::parse(text);
}
}  // namespace

QVMoney QVBuyMoneyValueForKey(const nlohmann::json& dict, const std::string& key) {
    if (!dict.is_object()) return {};
    const auto it = dict.find(key);
    if (it == dict.end()) return {};
    std::string text;
    if (it->is_number_integer()) {
        text = it->dump();
    } else if (it->is_number_float()) {
        // Printed with enough digits that a value such as 5000.1 keeps its fen.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6f", it->get<double>());
        text = buffer;
    } else if (it->is_string()) {
        text = it->get<std::string>();
    } else {
        return {};
    }
    return buyMoneyFromText(std::move(text)).value_or(QVMoney());
}

std::shared_ptr<QVAuthorizeInfoItem> QVAuthorizeInfoItem::modelWithJSON(const nlohmann::json& d) {
    auto item = std::make_shared<QVAuthorizeInfoItem>();
    if (!d.is_object()) return item;
    item->authSwitch = integerValueForKey(d, "authSwitch");
    item->authStatus = integerValueForKey(d, "authStatus");
    item->evaluateSwitch = integerValueForKey(d, "evaluateSwitch");
    item->evaluateStatus = integerValueForKey(d, "evaluateStatus");
    item->financialExaminationUrl = stringValueForKey(d, "financialExaminationUrl");
    item->notEvaluatedDesc = stringValueForKey(d, "notEvaluatedDesc");
    item->authorizeButtonTitle = stringValueForKey(d, "authorizeButtonTitle");
    item->imageUrl = stringValueForKey(d, "imageUrl");
    item->authTopDescription = stringValueForKey(d, "authTopDescription");
    item->realName = stringValueForKey(d, "realName");
    item->identityCard = stringValueForKey(d, "identityCard");
    item->phoneNumber = stringValueForKey(d, "phoneNumber");
    item->evaluationContent = stringValueForKey(d, "evaluationContent");
    item->evaluationLinkUrl = stringValueForKey(d, "evaluationLinkUrl");
    item->authBottomDescription = stringValueForKey(d, "authBottomDescription");
    if (auto protocol = dictionaryValueForKey(d, "protocolInfo")) {
        auto p = std::make_shared<QVBuyPayProtocolItem>();
        p->protocolName = stringValueForKey(*protocol, "protocolName");
        p->protocolLinkUrl = stringValueForKey(*protocol, "protocolLinkUrl");
        item->setProtocolItem(std::move(p));
    }
    return item;
}

std::map<std::string, std::string> QVBuyActivityItem::modelCustomPropertyMapper() {
    return {{"showActivityType", "showActivity"}, {"activityJumpType", "jumpType"}};
}

std::shared_ptr<QVBuyActivityItem> QVBuyActivityItem::modelWithJSON(const nlohmann::json& d) {
    auto item = std::make_shared<QVBuyActivityItem>();
    if (!d.is_object()) return item;
    const auto mapper = modelCustomPropertyMapper();
    item->showActivityType = integerValueForKey(d, mapper.at("showActivityType"));
    item->activityJumpType = integerValueForKey(d, mapper.at("activityJumpType"));
    item->activityImageUrl = stringValueForKey(d, "activityImageUrl", std::nullopt);
    item->activityTitle = stringValueForKey(d, "activityTitle", std::nullopt);
    item->activityDescription = stringValueForKey(d, "activityDescription", std::nullopt);
    item->activityButtonTitle = stringValueForKey(d, "activityButtonTitle", std::nullopt);
    item->activityLinkUrl = stringValueForKey(d, "activityLinkUrl", std::nullopt);
    item->setShareInfo(d);
    return item;
}

std::vector<std::shared_ptr<QVAddRateHandleResultItem>> QVAddRateHandleResultItem::listWithJSON(
    const nlohmann::json& list) {
    std::vector<std::shared_ptr<QVAddRateHandleResultItem>> rows;
    if (!list.is_array()) return rows;
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& entry = list[i];
        if (!entry.is_object()) continue;
        auto row = std::make_shared<QVAddRateHandleResultItem>();
        row->iconType = integerValueForKey(entry, "iconType");
        row->titleColorType = integerValueForKey(entry, "titleColorType");
        row->subTitleColorType = integerValueForKey(entry, "subTitleColorType");
        row->title = stringValueForKey(entry, "title", std::nullopt);
        row->subTitle = stringValueForKey(entry, "subTitle", std::nullopt);
        // The position in the reply's list, as the timeline draws it.
        row->cellType = i == 0 ? 0 : (i + 1 == count ? 2 : 1);
        rows.push_back(std::move(row));
    }
    return rows;
}
