/*
 * Turns one reply into parser state in a fixed order: the envelope fields are cleared, refilled
 * from "control", then "data" goes to parseData(), and last a non-zero error is announced.
 */
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"

std::shared_ptr<QVJsonParser> QVJsonParser::jsonParserWithSelfClass() {
    return std::make_shared<QVJsonParser>();
}

void QVJsonParser::setSourceData(const nlohmann::json& sourceData) {
    using namespace QVResponseEnvelope;
    sourceData_ = sourceData;
    // Read afresh: a reply without "control" must not inherit the previous reply's fields.
    type_ = 0;
    error_ = 0;
    version_.reset();
    message_.reset();
    hostServerTime_ = 0;
    if (!sourceData.is_object()) return;
    auto control = sourceData.find("control");
    if (control != sourceData.end() && control->is_object()) {
        auto field = [&](const char* name) -> const nlohmann::json* {
            auto it = control->find(name);
            return it == control->end() ? nullptr : &*it;
        };
        type_ = integerValue(field("type"));
        error_ = integerValue(field("error"));
        version_ = stringValue(field("version"));
        message_ = stringValue(field("message"));
        hostServerTime_ = doubleValue(field("serverTime"));
    }
    // Without a "data" object parseData() is not called, so a reused parser's own fields stay as
    // they were unless something else clears them.
    auto data = sourceData.find("data");
    if (data != sourceData.end() && data->is_object()) parseData(*data);
    // Posted last, so the envelope and the parsed data are already in place when the notification
    // goes out.
    if (error_ != 0) postNetworkAbnormalNotification(error_, message_, hostServerTime_);
}

void QVJsonParser::parseData(const nlohmann::json& data) { (void)data; }
