/*
 * Turns parts of a server reply into exact amounts and into the authorisation record. An amount is
 * first brought to decimal text, whichever JSON type it came as, and one helper then cuts and
 * parses that text, so numbers and strings follow the same rule. No state is kept between calls.
 */
#include "QVBuy/Model/QVBuyRecords.h"

#include <cstdio>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {
// A reply number or decimal text as exact money, cut to whole fen (never rounded up).
std::optional<QVMoney> buyMoneyFromText(std::string text) {
    // Keeps the point and two digits after it: "5000.129" has its point at index 4, so it is cut
    // to 7 characters, "5000.12".
    const auto point = text.find('.');
    if (point != std::string::npos && text.size() > point + 3) text.resize(point + 3);
    // A text such as "12." goes to the parser as "12".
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
        // Printed straight from the integer, so a large value loses no digits by passing through a
        // double.
        text = it->dump();
    } else if (it->is_number_float()) {
        // Printed with enough digits that a value such as 5000.1 keeps its fen.
        char buffer[64];
        // Cutting the text avoids binary error: 0.29 * 100 is 28.999999999999996 as a double and
        // would cut to 28 fen, while "0.290000" gives 29.
        std::snprintf(buffer, sizeof buffer, "%.6f", it->get<double>());
        text = buffer;
    } else if (it->is_string()) {
        text = it->get<std::string>();
    } else {
        return {};
    }
    return buyMoneyFromText(std::move(text)).value_or(QVMoney());
}

std::shared_ptr<QVAuthorizeInfoItem> QVAuthorizeInfoItemFromJSON(const nlohmann::json& d) {
    if (!d.is_object()) return nullptr;
    auto item = std::make_shared<QVAuthorizeInfoItem>();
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
    // Without a "protocolInfo" object the setter is not called, so no agreement is set.
    if (auto protocol = dictionaryValueForKey(d, "protocolInfo")) {
        auto p = std::make_shared<QVBuyPayProtocolItem>();
        p->protocolName = stringValueForKey(*protocol, "protocolName");
        p->protocolLinkUrl = stringValueForKey(*protocol, "protocolLinkUrl");
        item->setProtocolItem(std::move(p));
    }
    return item;
}
