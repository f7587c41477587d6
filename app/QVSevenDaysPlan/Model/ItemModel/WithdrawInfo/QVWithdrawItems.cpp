/*
 * Fills the exit page's three records by value from one and the same "data" object, with 0 or an
 * empty text as the fallback for each field.
 */
#include "QVSevenDaysPlan/Model/ItemModel/WithdrawInfo/QVWithdrawItems.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

QVWithdrawItem QVWithdrawItem::fromJSON(const nlohmann::json& data) {
    QVWithdrawItem item;
    item.sliderTitle = stringValueForKey(data, "sliderTitle", "");
    item.maxAssets = longLongValueForKey(data, "maxAssets", 0);
    item.baseAmount = longLongValueForKey(data, "baseAmount", 0);
    return item;
}

QVWithdrawAmountItem QVWithdrawAmountItem::fromJSON(const nlohmann::json& data) {
    QVWithdrawAmountItem item;
    // The same key also fills QVWithdrawItem::maxAssets, so the ruler's limit and the row's figure
    // agree when both are read from one reply.
    item.maxAssets = longLongValueForKey(data, "maxAssets", 0);
    item.maxAssetsTitle = stringValueForKey(data, "maxAssetsTitle", "");
    return item;
}

QVWithdrawTipsItem QVWithdrawTipsItem::fromJSON(const nlohmann::json& data) {
    QVWithdrawTipsItem item;
    item.tips = stringValueForKey(data, "tips", "");
    return item;
}
