/*
 * Maps one bank's JSON object to a record. The bank-list and card-prefix parsers both build their
 * banks here, so the two replies share one set of keys.
 */
#include "QVBindCards/Model/QVBankInfo.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVSafety.h"

std::shared_ptr<QVBankInfo> QVBankInfo::bankInfoWithDictionary(const nlohmann::json& dictionary) {
    auto bank = std::make_shared<QVBankInfo>();
    // The result is never null, so the card-prefix parser can write tips and bankInfoStatus into
    // it without a check.
    if (!dictionary.is_object()) return bank;
    using namespace QVSafety;
    bank->bankName = stringValueForKey(dictionary, "bankName");
    bank->bankIconImageUrl = stringValueForKey(dictionary, "bankIconImageUrl");
    bank->bankLimit = stringValueForKey(dictionary, "bankLimit");
    bank->bankShortLimit = stringValueForKey(dictionary, "bankShortLimit");
    bank->bankSimpleCode = stringValueForKey(dictionary, "bankSimpleCode");
    bank->tips = stringValueForKey(dictionary, "tips");
    bank->showBankAccountArea = integerValueForKey(dictionary, "showBankAccountArea", 0);
    bank->bankInfoStatus = integerValueForKey(dictionary, "bankInfoStatus", 0);
    return bank;
}
