/*
 * Hands the data of each reply to the one login record, which is refilled in place.
 */
#include "QVLogin/Model/QVLoginParser.h"

std::shared_ptr<QVLoginParser> QVLoginParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVLoginParser>();
}

void QVLoginParser::parseData(const nlohmann::json& data) { loginInfo_->setData(data); }
