/*
 * Builds account records from JSON objects, each call returning a new shared record that keeps no
 * tie to the JSON. Missing texts become nullopt and missing numbers 0, so a partial object still
 * yields a record. The factories do not check that they were given an object; the parsers do that
 * before calling.
 */
#include "QVAccount/Model/QVAccountRecords.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// The explicit nullopt replaces the "" fallback that the signed-in parser's group texts use.
std::optional<std::string> accountRecordText(const nlohmann::json& dict, const char* key) {
    return stringValueForKey(dict, key, std::nullopt);
}

}  // namespace

std::shared_ptr<QVAccountVipUserItem> QVAccountVipUserItem::fromDictionary(
    const nlohmann::json& dict) {
    auto item = std::make_shared<QVAccountVipUserItem>();
    item->vipDesc = accountRecordText(dict, "vipDesc");
    item->vipLinkUrl = accountRecordText(dict, "vipLinkUrl");
    item->showVipStatus = unsignedIntegerValueForKey(dict, "showVipStatus", 0);
    return item;
}

std::shared_ptr<QVUpdateAccountWithOutLoginInfo> QVUpdateAccountWithOutLoginInfo::fromDictionary(
    const nlohmann::json& dict) {
    // The head tip texts are read from the top level here, while the signed-in reply nests them in
    // "headTips".
    auto info = std::make_shared<QVUpdateAccountWithOutLoginInfo>();
    info->helpLinkUrl = accountRecordText(dict, "helpLinkUrl");
    info->weChatHelpUrl = accountRecordText(dict, "weChatHelpUrl");
    info->experienceGoldUrl = accountRecordText(dict, "experienceGoldUrl");
    info->invitationLinkUrl = accountRecordText(dict, "invitationLinkUrl");
    info->headTipDescription = accountRecordText(dict, "headTipDescription");
    info->headTipBackgroundImageUrl = accountRecordText(dict, "headTipBackgroundImageUrl");
    return info;
}

std::shared_ptr<QVAccountOperationItem> QVAccountOperationItem::fromDictionary(
    const nlohmann::json& dict) {
    auto item = std::make_shared<QVAccountOperationItem>();
    item->operationImageUrl = accountRecordText(dict, "operationImageUrl");
    item->operationLinkUrl = accountRecordText(dict, "operationLinkUrl");
    item->planId = accountRecordText(dict, "planId");
    item->planDetailId = accountRecordText(dict, "planDetailId");
    // An empty object still gives an operation, with four absent texts and both numbers 0.
    item->operationType = integerValueForKey(dict, "operationType", 0);
    item->jumpGoal = integerValueForKey(dict, "jumpGoal", 0);
    return item;
}
