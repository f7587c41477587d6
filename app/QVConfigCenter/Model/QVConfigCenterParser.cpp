/*
 * Copies the config-center reply into one long-lived item and a separate optional domain list.
 */
#include "QVConfigCenter/Model/QVConfigCenterParser.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

QVConfigCenterParser::QVConfigCenterParser() : item_(std::make_shared<QVConfigCenterItem>()) {}

std::shared_ptr<QVConfigCenterParser> QVConfigCenterParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVConfigCenterParser>();
}

// Drops only the list; both switches keep their values until the next parse.
void QVConfigCenterParser::clearData() { h5DomainNameList_.reset(); }

void QVConfigCenterParser::parseData(const nlohmann::json& data) {
    using namespace QVSafety;
    // Written in place, so holders of the shared item see the new values.
    item_->showPraiseType = integerValueForKey(data, "showPraise");
    item_->showAdvertisementType = integerValueForKey(data, "showAdvertisement");
    h5DomainNameList_ = arrayValueForKey(data, "h5DomainNameList");
}
