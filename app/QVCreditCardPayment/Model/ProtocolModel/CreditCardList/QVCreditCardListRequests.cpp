/*
 * Reads the card list reply into one flat model and keeps the coupon marks. Each reply with object
 * data produces a fresh model that replaces the reader's last one. The marks work apart from the
 * reader: one function compares a coupon id with the one saved under a key, the other saves it.
 */
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardList/QVCreditCardListRequests.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// A text at a dotted path ("bindCardInfo.unBindCardDesc"); "" when any step is missing.
nlohmann::json creditCardListNested(const nlohmann::json& json, const char* object) {
    // Returns the nested object itself, or an empty object when it is missing, so the reads that
    // follow need no check.
    return dictionaryValueForKey(json, object, nlohmann::json::object());
}

}  // namespace

std::shared_ptr<QVCreditCardListModel> QVCreditCardListModel::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto model = std::make_shared<QVCreditCardListModel>();
    model->repayRecordLinkUrl = stringValueForKey(json, "repayRecordLinkUrl");
    model->repayCouponLinkUrl = stringValueForKey(json, "repayCouponLinkUrl");
    if (auto cards = arrayValueForKey(json, "creditCardList"))
        model->creditCardList = QVCreditCardBankInfoItemListFromJSON(*cards);
    model->addCardStatus = unsignedIntegerValueForKey(json, "addCardStatus", 0);
    // The nullopt default separates an absent id from an empty one, which a "" default would
    // merge.
    if (auto coupon = stringValueForKey(json, "latestCouponId", std::nullopt)) {
        model->latestCouponId = *coupon;
        model->hasLatestCouponId = true;
    }
    model->applicationStatus = integerValueForKey(json, "applicationStatus", 0);
    const auto bind = creditCardListNested(json, "bindCardInfo");
    model->bindCardStatus = integerValueForKey(bind, "bindCardStatus", 0);
    model->unBindCardDesc = stringValueForKey(bind, "unBindCardDesc");
    const auto apply = creditCardListNested(json, "cardApplication");
    model->title = stringValueForKey(apply, "title");
    model->applicationUrl = stringValueForKey(apply, "applicationUrl");
    return model;
}

void QVCreditCardListParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    creditCardListModel_ = QVCreditCardListModel::fromJSON(*data);
}

namespace QVCreditCardCouponMarks {

bool isNewerThanStored(const std::string& latestCouponId, const char* key) {
    if (latestCouponId.empty()) return false;
    auto stored = QVBaseLibCommon::stateObjectForKey(key);
    // A stored value that is not a string also counts as different.
    if (!stored || !stored->is_string()) return true;
    // Only inequality is tested, not order: with "12" stored, "9" still counts as newer.
    return stored->get<std::string>() != latestCouponId;
}

void remember(const std::optional<std::string>& latestCouponId, const char* key) {
    // An empty id is not absent: it is stored and replaces the previous one.
    if (!latestCouponId) return;
    QVBaseLibCommon::saveStateValue(*latestCouponId, key);
}

}  // namespace QVCreditCardCouponMarks
