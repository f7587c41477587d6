/*
 * Turns the two JSON replies of the account tab into records and lists that callers share through
 * pointers. Both parsers check that the data is an object, read its groups through the QVSafety
 * helpers, and end in the same list filler. That filler only appends, so clearData has to run
 * between two parses of one instance. The lists stay the same vectors throughout, so a holder sees
 * them emptied and refilled.
 */
#include "QVAccount/Model/QVAccountParsers.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// A group's text member: absent when the whole group is, else the text ("" when missing).
std::optional<std::string> accountGroupText(const std::optional<nlohmann::json>& group,
                                            const char* key) {
    // An "account" of {} gives "" for headImageUrl, while a reply without "account" gives nullopt,
    // so readers can tell the two apart.
    if (!group) return std::nullopt;
    return stringValueForKey(*group, key);
}

// Unlike the text helper, this loses the difference between a missing group and a missing member:
// both give 0, the same as a sent 0.
std::int64_t accountGroupInteger(const std::optional<nlohmann::json>& group, const char* key) {
    return group ? integerValueForKey(*group, key, 0) : 0;
}

std::uint64_t accountGroupUnsigned(const std::optional<nlohmann::json>& group, const char* key) {
    return group ? unsignedIntegerValueForKey(*group, key, 0) : 0;
}

// Appends a record per object of the array under key; anything else is skipped.
void fillAccountLists(const nlohmann::json& data, QVAccountPlanList& plans,
                      QVAccountOperationList& operations) {
    // With [{...}, 5, {...}] two plans are appended. They are copies, so they outlive the reply.
    if (auto list = arrayValueForKey(data, "planlist")) {
        for (const auto& element : *list)
            if (element.is_object()) plans.push_back(element);
    }
    if (auto list = arrayValueForKey(data, "operationArray")) {
        for (const auto& element : *list)
            if (element.is_object())
                operations.push_back(QVAccountOperationItem::fromDictionary(element));
    }
}

}  // namespace

// The record and both lists exist from the start because the other methods dereference them
// unchecked. vipUserItem_ stays null until a reply brings "vipInfo".
QVUpdateAccountParser::QVUpdateAccountParser()
    : updateAccountInfoItem_(std::make_shared<QVUpdateAccountInfoItem>()),
      planItemList_(std::make_shared<QVAccountPlanList>()),
      operationArray_(std::make_shared<QVAccountOperationList>()) {}

std::shared_ptr<QVUpdateAccountParser> QVUpdateAccountParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVUpdateAccountParser>();
}

// Empties the vectors in place instead of replacing them, so pointers already handed out stay
// current. The account and VIP records keep their last values.
void QVUpdateAccountParser::clearData() {
    planItemList_->clear();
    operationArray_->clear();
}

// The object check comes before the server time is stored, so rejected data leaves the old time in
// place too.
void QVUpdateAccountParser::setSourceData(const nlohmann::json& data, double serverTime) {
    if (!data.is_object()) return;
    setHostServerTime(serverTime);
    // A reference to the shared record: every assignment below is seen at once by whoever holds
    // it.
    auto& item = *updateAccountInfoItem_;
    item.helpLinkUrl = stringValueForKey(data, "helpLinkUrl");
    item.weChatHelpUrl = stringValueForKey(data, "weChatHelpUrl");
    auto vip = dictionaryValueForKey(data, "vipInfo");
    // A holder of the earlier VIP record keeps the old values and has to ask vipUserItem() again
    // after a parse.
    vipUserItem_ = vip ? QVAccountVipUserItem::fromDictionary(*vip) : nullptr;

    const auto account = dictionaryValueForKey(data, "account");
    item.headImageUrl = accountGroupText(account, "headImageUrl");
    item.totalAssets = accountGroupText(account, "totalAssets");
    item.totalAssetsLinkUrl = accountGroupText(account, "totalAssetsLinkUrl");
    item.invitationLinkUrl = accountGroupText(account, "invitationLinkUrl");
    item.isBindCard = accountGroupInteger(account, "isBindCard");
    item.paymentPasswordStatus = accountGroupInteger(account, "paymentPasswordStatus");
    item.experienceGoldUrl = accountGroupText(account, "experienceGoldUrl");
    item.toBeActivatedExpMoney = accountGroupText(account, "toBeActivatedExpMoney");
    item.wechatBindStatus = accountGroupUnsigned(account, "wechatBindStatus");
    item.wechatNickName = accountGroupText(account, "wechatNickName");
    item.birthdayStatus = accountGroupUnsigned(account, "birthdayStatus");
    item.earningsArrivedDesc = accountGroupText(account, "earningsArrivedDesc");
    item.phoneStatus = accountGroupUnsigned(account, "phoneStatus");
    item.notCertifiedMessage = accountGroupText(account, "notCertifiedMessage");
    item.examiningPhoneNumber = accountGroupText(account, "examiningPhoneNumber");
    item.showCertification = accountGroupInteger(account, "showCertification");
    item.certificationInfo = accountGroupText(account, "certificationInfo");

    // Read from the top level of the data, not from "account", and under a key that differs from
    // the field's name.
    item.newInterestStatus = integerValueForKey(data, "openNewInterestType", 0);

    const auto tips = dictionaryValueForKey(data, "headTips");
    item.headTipTitle = accountGroupText(tips, "headTipTitle");
    item.headTipDescription = accountGroupText(tips, "headTipDescription");
    item.headTipBackgroundImageUrl = accountGroupText(tips, "headTipBackgroundImageUrl");

    const auto envelope = dictionaryValueForKey(data, "redEnvelope");
    item.redEnvelopeId = accountGroupText(envelope, "redEnvelopeId");
    item.redEnvelopeImageUrl = accountGroupText(envelope, "redEnvelopeImageUrl");
    item.redEnvelopeLinkUrl = accountGroupText(envelope, "redEnvelopeLinkUrl");
    item.redEnvelopeStatus = accountGroupUnsigned(envelope, "redEnvelopeStatus");

    const auto examination = dictionaryValueForKey(data, "financeExamination");
    item.examinationStatus = accountGroupUnsigned(examination, "examinationStatus");
    item.examinationLinkUrl = accountGroupText(examination, "examinationLinkUrl");

    // Appends to what the lists hold: parsing three plans twice without clearData leaves six.
    fillAccountLists(data, *planItemList_, *operationArray_);
}

QVUpdateAccountWithOutLoginParser::QVUpdateAccountWithOutLoginParser()
    : updateAccountWithOutLoginInfo_(std::make_shared<QVUpdateAccountWithOutLoginInfo>()),
      planItemList_(std::make_shared<QVAccountPlanList>()),
      operationArray_(std::make_shared<QVAccountOperationList>()) {}

std::shared_ptr<QVUpdateAccountWithOutLoginParser>
QVUpdateAccountWithOutLoginParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVUpdateAccountWithOutLoginParser>();
}

// Leaves the visitor record alone, so it still shows the previous reply until the next successful
// parse.
void QVUpdateAccountWithOutLoginParser::clearData() {
    planItemList_->clear();
    operationArray_->clear();
}

void QVUpdateAccountWithOutLoginParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    // The pointer is swapped, not the contents, so callers must fetch the record again after a
    // parse, whereas list pointers remain valid.
    updateAccountWithOutLoginInfo_ = QVUpdateAccountWithOutLoginInfo::fromDictionary(data);
    fillAccountLists(data, *planItemList_, *operationArray_);
}
