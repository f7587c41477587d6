/*
 * Turns the bill import's JSON replies into records and the request objects' members into JSON
 * parameters. A reader's parseData turns away data that is absent or not an object, then either
 * hands it to a model's fromJSON or, for a started task, reads the one text it needs. Models build
 * their nested items through the items' own fromJSON and keep the usable ones. In the other
 * direction, requestParameters builds a new object on each call from members set at construction.
 */
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;
using nlohmann::json;

// ---- Records

std::shared_ptr<QVCreditCardBillCheckItem> QVCreditCardBillCheckItem::fromJSON(const json& j) {
    // Tested before a key is read, because an array element may be of any JSON kind; nullptr is
    // how the model's loop below learns to skip it.
    if (!j.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardBillCheckItem>();
    item->title = stringValueForKey(j, "title");
    // The reply's key is "type", not the field's name. 0 is the fallback, so a 0 here can also
    // mean that the key gave no number.
    item->billCheckType = unsignedIntegerValueForKey(j, "type", 0);
    return item;
}

std::shared_ptr<QVCreditCardBillCheckModel> QVCreditCardBillCheckModel::fromJSON(const json& j) {
    if (!j.is_object()) return nullptr;
    auto model = std::make_shared<QVCreditCardBillCheckModel>();
    if (auto ways = arrayValueForKey(j, "queryMode")) {
        // Elements that are not objects are dropped, so queryMode holds no null pointers and may
        // be shorter than the reply's array: [{...}, 5, {...}] gives two entries, and the third
        // element ends up at index 1.
        for (const auto& element : *ways)
            if (auto item = QVCreditCardBillCheckItem::fromJSON(element))
                model->queryMode.push_back(std::move(item));
    }
    model->smsNumber = stringValueForKey(j, "smsNumber");
    model->smsMessage = stringValueForKey(j, "smsMessage");
    return model;
}

std::shared_ptr<QVCreditCardBillQueryStatusItem> QVCreditCardBillQueryStatusItem::fromJSON(
    const json& j) {
    if (!j.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardBillQueryStatusItem>();
    // A missing key is no error: the item is still returned, with 0 here and empty texts below, so
    // a non-null item does not prove that the reply named a phase.
    item->proceedPhase = integerValueForKey(j, "proceedPhase", 0);
    item->imageData = stringValueForKey(j, "imageData");
    item->popMessage = stringValueForKey(j, "popMessage");
    return item;
}

std::shared_ptr<QVCreditCardBillMailItem> QVCreditCardBillMailItem::fromJSON(const json& j) {
    if (!j.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardBillMailItem>();
    item->mailName = stringValueForKey(j, "mailName");
    item->lastImportTime = stringValueForKey(j, "lastImportTime");
    item->mailId = stringValueForKey(j, "mailId");
    return item;
}

std::shared_ptr<QVCreditCardBillQueryMailListModel> QVCreditCardBillQueryMailListModel::fromJSON(
    const json& j) {
    if (!j.is_object()) return nullptr;
    auto model = std::make_shared<QVCreditCardBillQueryMailListModel>();
    // The array is held in the scope of the if, which keeps it valid through the loop; when the
    // getter yields nothing, the list stays empty and the fields below are still read.
    if (auto mails = arrayValueForKey(j, "mailList")) {
        for (const auto& element : *mails)
            if (auto item = QVCreditCardBillMailItem::fromJSON(element))
                model->mailList.push_back(std::move(item));
    }
    model->showAddMail = integerValueForKey(j, "showAddMail", 0);
    model->mailProtocolUrl = stringValueForKey(j, "mailProtocolUrl");
    return model;
}

std::shared_ptr<QVCreditCardBillSupportSearchWayItem>
QVCreditCardBillSupportSearchWayItem::fromJSON(const json& j) {
    if (!j.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardBillSupportSearchWayItem>();
    item->searchWay = integerValueForKey(j, "searchWay", 0);
    item->wayName = stringValueForKey(j, "wayName");
    item->accountDesc = stringValueForKey(j, "accountDesc");
    item->passwordDesc = stringValueForKey(j, "passwordDesc");
    item->accountContent = stringValueForKey(j, "accountContent");
    item->accountHint = stringValueForKey(j, "accountHint");
    item->passwordHint = stringValueForKey(j, "passwordHint");
    item->rememberCode = integerValueForKey(j, "rememberCode", 0);
    return item;
}

std::shared_ptr<QVCreditCardBillSearchWaysListModel> QVCreditCardBillSearchWaysListModel::fromJSON(
    const json& j) {
    if (!j.is_object()) return nullptr;
    auto model = std::make_shared<QVCreditCardBillSearchWaysListModel>();
    if (auto ways = arrayValueForKey(j, "supportSearchWays")) {
        for (const auto& element : *ways)
            if (auto item = QVCreditCardBillSupportSearchWayItem::fromJSON(element))
                model->supportSearchWays.push_back(std::move(item));
    }
    model->bankProtocolUrl = stringValueForKey(j, "bankProtocolUrl");
    return model;
}

std::shared_ptr<QVCreditCardBillItem> QVCreditCardBillItem::fromJSON(const json& j) {
    if (!j.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardBillItem>();
    item->bankIconUrl = stringValueForKey(j, "bankIconUrl");
    item->bankName = stringValueForKey(j, "bankName");
    item->cardTailNo = stringValueForKey(j, "cardTailNo");
    // Taken as text, so code that wants to calculate with it has to convert it first.
    item->billNum = stringValueForKey(j, "billNum");
    return item;
}

std::shared_ptr<QVCreditCardBillListModel> QVCreditCardBillListModel::fromJSON(const json& j) {
    if (!j.is_object()) return nullptr;
    auto model = std::make_shared<QVCreditCardBillListModel>();
    if (auto bills = arrayValueForKey(j, "billList")) {
        for (const auto& element : *bills)
            if (auto item = QVCreditCardBillItem::fromJSON(element))
                model->billList.push_back(std::move(item));
    }
    model->matchingInfo = stringValueForKey(j, "matchingInfo");
    return model;
}

// ---- Requests

std::optional<json> QVCreditCardBillCheckRequest::requestParameters() const {
    // nlohmann::json reads a braced list of pairs that each start with a text as an object, so the
    // doubled braces give {"creditCardId": "12"}. With single braces the result would be the array
    // ["creditCardId", "12"].
    return json{{"creditCardId", creditCardId_}};
}

std::optional<json> QVCreditCardBillQueryStatusRequest::requestParameters() const {
    // The two texts go in as JSON strings and the three ways and types as numbers. The order of
    // the pairs has no effect, since nlohmann::json keeps object keys sorted.
    return json{{"verifyCode", verifyCode_},
                {"taskId", taskId_},
                {"useWay", useWay_},
                {"searchWay", searchWay_},
                {"codeType", codeType_}};
}

std::optional<json> QVCreditCardBillQueryMailListRequest::requestParameters() const {
    return json{{"creditCardId", creditCardId_}};
}

std::optional<json> QVCreditCardBillMailVerifyRequest::requestParameters() const {
    // The wire keys differ from the members' names: mailAccount_ goes out as "account" and
    // mailPwd_ as "password".
    return json{{"creditCardId", creditCardId_}, {"account", mailAccount_}, {"password", mailPwd_}};
}

std::optional<json> QVCreditCardMailVerifyRequest::requestParameters() const {
    return json{{"mailId", mailId_}, {"creditCardId", creditCardId_}};
}

std::optional<json> QVCreditCardBillPasswordVerifyRequest::requestParameters() const {
    return json{{"mailId", mailId_}, {"mailCode", mailCode_}, {"creditCardId", creditCardId_}};
}

std::optional<json> QVCreditCardBillMailDeleteRequest::requestParameters() const {
    return json{{"mailIds", mailIds_}};
}

std::optional<json> QVCreditCardBillSearchWaysRequest::requestParameters() const {
    return json{{"creditCardId", creditCardId_}};
}

std::optional<json> QVCreditCardBillEbankVerifyRequest::requestParameters() const {
    // An empty password_ is still sent as "password": "". Leaving the pair out would take away the
    // signal that asks the server for the password it keeps.
    return json{{"searchWay", searchWay_},
                {"account", account_},
                {"password", password_},
                {"savePwd", savePwd_},
                {"creditCardId", creditCardId_}};
}

std::optional<json> QVCreditCardBillQueryRequest::requestParameters() const {
    return json{{"creditCardId", creditCardId_}, {"taskId", taskId_}};
}

// ---- Readers

void QVCreditCardBillCheckParser::parseData(const std::optional<json>& data) {
    // The optional is tested first, so is_object() is not called through an empty one; a JSON null
    // does have a value and is turned away by the second test.
    if (!data || !data->is_object()) return;
    // fromJSON gives nullptr only for a non-object, which the guard has already turned away, so a
    // reply that gets here replaces the stored model with a new, non-null one.
    creditCardBillCheckModel_ = QVCreditCardBillCheckModel::fromJSON(*data);
}

void QVCreditCardBillQueryStatusParser::parseData(const std::optional<json>& data) {
    if (!data || !data->is_object()) return;
    queryStatusItem_ = QVCreditCardBillQueryStatusItem::fromJSON(*data);
}

void QVCreditCardBillVerifyParser::parseData(const std::optional<json>& data) {
    if (!data || !data->is_object()) return;
    // Unlike the other readers, this one overwrites a plain text: an object without "taskId"
    // clears the identifier to "", while data that is no object keeps the old one.
    taskId_ = stringValueForKey(*data, "taskId");
}

void QVCreditCardBillQueryMailListParser::parseData(const std::optional<json>& data) {
    if (!data || !data->is_object()) return;
    queryMailListModel_ = QVCreditCardBillQueryMailListModel::fromJSON(*data);
}

void QVCreditCardBillSearchWaysParser::parseData(const std::optional<json>& data) {
    if (!data || !data->is_object()) return;
    searchWaysListModel_ = QVCreditCardBillSearchWaysListModel::fromJSON(*data);
}

void QVCreditCardBillQueryParser::parseData(const std::optional<json>& data) {
    if (!data || !data->is_object()) return;
    // An object without "billList" also replaces the earlier bills, leaving an empty list and not
    // the old one.
    billListModel_ = QVCreditCardBillListModel::fromJSON(*data);
}
