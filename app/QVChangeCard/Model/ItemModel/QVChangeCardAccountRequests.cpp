/*
 * Turns the replies of the two account requests into values the replacement screens can read. The
 * entry's parser builds a whole new model for each reply, while the asset-details parser refills
 * its own fields after clearing them. The amounts remain texts throughout, so a check for money
 * left on the account goes through the digit scan at the end rather than a numeric conversion.
 */
#include "QVChangeCard/Model/ItemModel/QVChangeCardAccountRequests.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

std::shared_ptr<QVChangeCardAccountModel> QVChangeCardAccountModel::modelWithDictionary(
    const nlohmann::json& object) {
    // The result is never null: input that is no object gives a model with its default values.
    auto model = std::make_shared<QVChangeCardAccountModel>();
    if (!object.is_object()) return model;
    model->assetsStatus = unsignedIntegerValueForKey(object, "assetsStatus", 0);
    model->assetsWithdrawStatus = unsignedIntegerValueForKey(object, "assetsWithdrawStatus", 0);
    model->securityLevel = unsignedIntegerValueForKey(object, "securityLevel", 0);
    model->notChangeCardTips = stringValueForKey(object, "notChangeCardTips");
    return model;
}

void QVLoadChangeCardAccountParser::parseData(const std::optional<nlohmann::json>& data) {
    // A fresh record each time: the screen may still hold the previous one, and a reply
    // without an object must not show another account's panels.
    changeCardAccountModel_ = QVChangeCardAccountModel::modelWithDictionary(
        data && data->is_object() ? *data : nlohmann::json::object());
}

void QVLoadAccountAssetInfoParser::clearData() {
    fixedAsset.clear();
    currentAsset.clear();
    withDrawDealing.clear();
    fixedRollOutDealing.clear();
    operation = 0;
    operationDesc.clear();
    addRateSwitch = 0;
}

void QVLoadAccountAssetInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    clearData();
    if (!data || !data->is_object()) return;
    // Only the four amounts are nested under "accountAsset"; without it they read as empty, while
    // the operation fields still come from the outer object.
    const nlohmann::json asset =
        dictionaryValueForKey(*data, "accountAsset", nlohmann::json::object());
    fixedAsset = stringValueForKey(asset, "fixedAsset");
    currentAsset = stringValueForKey(asset, "currentAsset");
    withDrawDealing = stringValueForKey(asset, "withDrawDealing");
    fixedRollOutDealing = stringValueForKey(asset, "fixedRollOutDealing");
    operation = integerValueForKey(*data, "operation", 0);
    operationDesc = stringValueForKey(*data, "operationDesc");
    addRateSwitch = integerValueForKey(*data, "addRateSwitch", 0);
}

// Scans digits instead of converting, so a long or tiny amount can't overflow or round to zero.
// "0.01" gives true at its last digit; "0.00" and "-5" give false.
bool QVChangeCardAmountIsAboveZero(const std::string& amount) {
    std::size_t i = 0;
    while (i < amount.size() && (amount[i] == ' ' || amount[i] == '\t')) ++i;
    bool negative = false;
    if (i < amount.size() && (amount[i] == '+' || amount[i] == '-')) negative = amount[i++] == '-';
    bool nonZeroDigit = false;
    bool sawPoint = false;
    for (; i < amount.size(); ++i) {
        const char ch = amount[i];
        if (ch >= '0' && ch <= '9') {
            nonZeroDigit = nonZeroDigit || ch != '0';
        } else if (ch == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            // Text after the number is ignored: "12abc" counts as 12, and "0.0.5" stops at its
            // second point and counts as zero.
            break;
        }
    }
    return nonZeroDigit && !negative;
}
