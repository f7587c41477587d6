/*
 * Reads the shake answer into a record of plain fields and turns the earnings value into display
 * text. parserWithDictionary makes the record and hands it the data; parseData copies the fields,
 * sending the earnings through QVShakeEarningsText.
 */
#include "QVShake/Model/QVShakeJsonRequest.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVCommon/QVString.h"

using namespace QVSafety;

std::string QVShakeEarningsText(const nlohmann::json& value) {
    std::string digits;
    // A JSON number is taken as its printed digits rather than as a double, so 12.3 reaches the
    // money parser as "12.3" and comes out as "12.30元".
    if (value.is_number())
        digits = value.dump();
    else if (value.is_string())
        digits = value.get<std::string>();
    // Whole fen read exactly; anything finer (or not a number) is shown rounded.
    if (auto money = QVMoney::parse(digits)) return money->groupedText() + "元";
    return QVString::getCurrency(doubleValueForKey(nlohmann::json{{"v", value}}, "v", 0)) + "元";
}

std::shared_ptr<QVShakeJasonParser> QVShakeJasonParser::parserWithDictionary(
    const nlohmann::json& data) {
    auto parser = std::make_shared<QVShakeJasonParser>();
    parser->setDataDictionary(data);
    return parser;
}

void QVShakeJasonParser::parseData(const std::optional<nlohmann::json>& data) {
    // Missing or non-object data leaves the fields as they were, which for a new record means
    // their defaults.
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    eventStatus = integerValueForKey(d, "eventStatus", 0);
    soundType = integerValueForKey(d, "soundType", 0);  // missing: 0, the first sound
    yesterdayIncomeTitle = stringValueForKey(d, "yesterdayIncomeTitle");
    eventTitle = stringValueForKey(d, "eventTitle");
    eventDescription = stringValueForKey(d, "eventDescription");
    eventLinkUrl = stringValueForKey(d, "eventLinkUrl");
    eventImgUrl = stringValueForKey(d, "eventImgUrl");
    // An explicit null counts as a missing key, so the text stays empty instead of showing a zero
    // amount.
    if (auto it = d.find("yesterdayEarnings"); it != d.end() && !it->is_null())
        yesterdayEarnings = QVShakeEarningsText(*it);
}
