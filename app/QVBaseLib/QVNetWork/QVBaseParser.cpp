/*
 * Keeps the given data, then hands the kept copy to parseData() even when there is none;
 * parseData() here ignores it.
 */
#include "QVBaseLib/QVNetWork/QVBaseParser.h"

std::shared_ptr<QVBaseParser> QVBaseParser::jsonParserWithSelfClass() {
    return std::make_shared<QVBaseParser>();
}

void QVBaseParser::setDataDictionary(const std::optional<nlohmann::json>& dataDictionary) {
    dataDictionary_ = dataDictionary;
    parseData(dataDictionary_);
}

void QVBaseParser::parseData(const std::optional<nlohmann::json>& data) { (void)data; }
