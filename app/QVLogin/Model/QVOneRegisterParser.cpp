/*
 * Builds a complete item from a send-code reply and assigns it over the shared one, so holders of
 * the pointer see the new values and nothing of an earlier reply is left.
 */
#include "QVLogin/Model/QVOneRegisterParser.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

std::shared_ptr<QVOneRegisterParser> QVOneRegisterParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVOneRegisterParser>();
}

void QVOneRegisterParser::parseData(const nlohmann::json& data) {
    using namespace QVSafety;
    QVOneRegisterItem item;
    item.registerUserType = integerValueForKey(data, "isNew", 0);
    item.experienceGoldMessage = stringValueForKey(data, "experienceGoldMessage");
    item.showOver = integerValueForKey(data, "showOver", 0);
    item.showOverMsm = stringValueForKey(data, "showOverMsm");
    item.authCodedDescription = stringValueForKey(data, "description");
    *item_ = std::move(item);
}
