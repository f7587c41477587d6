/*
 * Loads the user's bound cards over two protocols and reads both replies with one routine,
 * QVMyBankCardListRecords::parse. The GET request and the older post-data builder each send a
 * dataType, and their parsers hold separate records and merely forward the data. A parse empties
 * the records, then adds one QVMyBankCardInfo per card object and the certification data.
 * listData() hands out a reference to the parser's own vector, so the next parse changes what its
 * holder sees.
 */
#include "QVBindCards/Model/QVMyBankCardListRequests.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

using namespace QVSafety;

// Returns a record even for a non-object, then with all defaults. bindStatus is not checked
// against QVMyBankCardBindStatus, so an unlisted number passes through and callers must cope with
// it.
std::shared_ptr<QVMyBankCardInfo> QVMyBankCardInfo::infoWithDictionary(
    const nlohmann::json& object) {
    auto info = std::make_shared<QVMyBankCardInfo>();
    if (!object.is_object()) return info;
    info->bankIconImageUrl = stringValueForKey(object, "bankIconImageUrl");
    info->bankName = stringValueForKey(object, "bankName");
    info->singleMonthLimit = stringValueForKey(object, "singleMonthLimit");
    info->singleDayLimit = stringValueForKey(object, "singleDayLimit");
    info->singleTimeLimit = stringValueForKey(object, "singleTimeLimit");
    info->bindStatus = unsignedIntegerValueForKey(object, "bindStatus", 0);
    info->cardType = integerValueForKey(object, "cardType", 0);
    info->cardNumber = stringValueForKey(object, "cardNumber");
    info->cardHolderName = stringValueForKey(object, "cardHolderName");
    info->withdrawalsAmount = stringValueForKey(object, "withdrawalsAmount");
    info->personalIdentificationNum = stringValueForKey(object, "personalIdentificationNum");
    info->hasCanWithDrawCash = integerValueForKey(object, "hasCanWithDrawCash", 0);
    info->isNewCard = integerValueForKey(object, "isNewCard", 0);
    info->simpleCardName = stringValueForKey(object, "simpleCardName");
    info->bankSimpleCode = stringValueForKey(object, "bankSimpleCode");
    return info;
}

void QVMyBankCardListRecords::parse(const nlohmann::json* data) {
    // New records each time: a caller may still hold those of the previous reply.
    hint.clear();
    // Clearing drops only the vector's own references; a card whose shared_ptr a caller copied
    // lives on.
    listData.clear();
    authenticationInfo = std::make_shared<QVMyBankAuthenticationInfo>();
    // Comes after the emptying on purpose: clearData passes null and relies on this return to
    // leave blank records.
    if (!data || !data->is_object()) return;
    hint = stringValueForKey(*data, "hint");
    auto cards = data->find("cardList");
    if (cards != data->end() && cards->is_array()) {
        for (const auto& card : *cards) {
            // infoWithDictionary would turn a non-object into a blank card, so such elements are
            // filtered here: [{...}, null, 7] yields one record.
            if (card.is_object()) listData.push_back(QVMyBankCardInfo::infoWithDictionary(card));
        }
    }
    authenticationInfo->showAuthenticationStatus =
        integerValueForKey(*data, "showCertification", 0);
    // Name and ID number are copied only when the flag is exactly 1; with 0 or 2 they stay empty
    // even if the reply carries them.
    if (authenticationInfo->showAuthenticationStatus == 1) {
        authenticationInfo->name = stringValueForKey(*data, "realName");
        authenticationInfo->idCard = stringValueForKey(*data, "idNumber");
    }
}

std::string QVBankCardLoadListRequest::requestUrl() const { return "v1/user/bankCards"; }

QVRequestMethod QVBankCardLoadListRequest::requestMethod() const { return QVRequestMethodGet; }

std::optional<nlohmann::json> QVBankCardLoadListRequest::requestParameters() const {
    return nlohmann::json{{"dataType", dataType_}};
}

void QVBankCardLoadListParser::parseData(const std::optional<nlohmann::json>& data) {
    // An absent value becomes a null pointer, which parse handles like a non-object. The pointer
    // is used only during the call, so nothing refers to data afterwards.
    records_.parse(data ? &*data : nullptr);
}

QVLoadMyBankCardListBuilder::QVLoadMyBankCardListBuilder() {
    setRequestPath("profile/v3/loadMyBankCardList");
}

void QVLoadMyBankCardListBuilder::buildPostData(long dataType) {
    // The user fragment leads and the separators are added here; a dataType of 1 gives
    // "&dataType=1&" before the statistics.
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() +
                "&dataType=" + std::to_string(dataType) + "&" + QVBaseLibCommon::statistics() +
                "&packageName=" + QVAppInfo::packageName());
}

// The address of a reference is not null, but a JSON null still fails the object check in parse
// and leaves the records empty.
void QVLoadMyBankCardListParser::parseData(const nlohmann::json& data) { records_.parse(&data); }
