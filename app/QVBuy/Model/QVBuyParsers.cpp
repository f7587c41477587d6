/*
 * Turns the server's JSON replies into the records the purchase flow reads: one parser for the
 * page's data, one for the routing check before a purchase and one for the purchase reply. Each
 * parse first puts defaults in place and then overwrites them from the reply, so nothing from an
 * earlier reply survives a missing or malformed one. Small helpers shared by the parsers read the
 * nested parts.
 */
#include "QVBuy/Model/QVBuyParsers.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {
// Lives at namespace scope because buyObjectOrEmpty returns references to it, which must outlive
// the call.
const nlohmann::json kBuyEmptyObject = nlohmann::json::object();

// A dictionary member, or an empty object when it is missing or of another kind (the
// steps that read through a missing part anyway get the getters' defaults).
const nlohmann::json& buyObjectOrEmpty(const nlohmann::json& dict, const char* key) {
    // The result refers into dict or to the shared empty object, so it is valid only as long as
    // the reply being parsed.
    const auto it = dict.find(key);
    return it != dict.end() && it->is_object() ? *it : kBuyEmptyObject;
}

// The success part of a purchase reply.
void buyParseResultBlock(const nlohmann::json& d, QVBuyResultBlock& out) {
    out.handleResultItemList = QVResultItemsFromDescriptionList(d);
    auto share = dictionaryValueForKey(d, "shareInfo");
    out.buySubmitBuyResultShareInfo =
        share ? QVBuySubmitBuyResultShareInfo::fromJSON(*share) : nullptr;
    // Covers both a missing shareInfo and a fromJSON that yields null, so the record is there
    // either way; the result and activity records below follow the same rule.
    if (!out.buySubmitBuyResultShareInfo)
        out.buySubmitBuyResultShareInfo = std::make_shared<QVBuySubmitBuyResultShareInfo>();
    // Written only when present. The caller clears the whole block beforehand, otherwise an
    // earlier reply's button would stay.
    if (auto seven = dictionaryValueForKey(d, "sevenDayBtnInfo"))
        out.sevenDayBtnInfo = QVSevenDayBtnInfo::fromJSON(*seven);
    // Read from the reply's top level, not from a nested object.
    out.resultItem = QVBuySubmitBuyResultItem::fromJSON(d);
    if (!out.resultItem) out.resultItem = std::make_shared<QVBuySubmitBuyResultItem>();
    auto activity = dictionaryValueForKey(d, "activityInfo");
    out.activityItem = activity ? QVBuyActivityItem::fromJSON(*activity) : nullptr;
    if (!out.activityItem) out.activityItem = std::make_shared<QVBuyActivityItem>();
}

// The two replies name the check type differently, "checkType" for routing and "payCheckType" for
// the purchase, hence the key parameter. The amount is not read here; the purchase parser adds it.
std::shared_ptr<QVPayCheckInfo> buyParsePayCheck(const nlohmann::json& pay, const char* typeKey) {
    auto info = std::make_shared<QVPayCheckInfo>();
    info->payCheckType = integerValueForKey(pay, typeKey);
    info->phoneNumber = stringValueForKey(pay, "phoneNumber");
    info->smsPrompt = stringValueForKey(pay, "smsPrompt");
    info->smsCountDownTime = integerValueForKey(pay, "smsCountDownTime");
    info->buyToken = stringValueForKey(pay, "buyToken");
    return info;
}
}  // namespace

// Makes new records instead of clearing the old ones, so a holder of a record from an earlier
// parse sees no change in it. The authorization item alone becomes null, which stands for a reply
// without authInfo.
void QVLoadBuyParser::reset() {
    paymentPasswordStatus_ = 0;
    textInputItem_ = std::make_shared<QVBuyTextInputItem>();
    userTipsItem_ = std::make_shared<QVBuyNewsUserTipsItem>();
    operationRewardItem_ = std::make_shared<QVBuyOperationRewardItem>();
    actionItem_ = std::make_shared<QVBuyActionItem>();
    buyProtocolItemlist_.clear();
    tipsItem_ = std::make_shared<QVBuyTipsItem>();
    maintenanceInfoItem_ = std::make_shared<QVBankMaintenanceInfoItem>();
    buyPaymentItem_ = std::make_shared<QVBuyPaymentItem>();
    authorizeInfoItem_.reset();
    complianceLayerItem_ = std::make_shared<QVComplianceLayerItem>();
}

void QVLoadBuyParser::parseData(const std::optional<nlohmann::json>& data) {
    reset();
    // A missing or non-object reply ends here with the defaults from reset.
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    paymentPasswordStatus_ = unsignedIntegerValueForKey(d, "paymentPasswordStatus", 0);

    const auto& reward = buyObjectOrEmpty(d, "newUserRewardInfo");
    userTipsItem_->showStatus = integerValueForKey(reward, "showStatus");
    userTipsItem_->buyNewUserRewardImageUrl = stringValueForKey(reward, "newUserRewardImageUrl");

    const auto& operation = buyObjectOrEmpty(d, "operationRewardInfo");
    operationRewardItem_->showStatus = integerValueForKey(operation, "showStatus");
    operationRewardItem_->operationImageUrl = stringValueForKey(operation, "operationImageUrl");
    operationRewardItem_->operationContent = stringValueForKey(operation, "operationContent");
    operationRewardItem_->operationLinkUrl = stringValueForKey(operation, "operationLinkUrl");

    const auto protocols = arrayValueForKey(d, "protocolList", nlohmann::json::array());
    for (std::size_t i = 0; i < protocols.size(); ++i) {
        const auto& entry = protocols[i].is_object() ? protocols[i] : kBuyEmptyObject;
        // The first protocol goes to the action item and the others to the list, so three entries
        // give a list of two. A malformed first entry still uses up its place: the action item
        // gets the getters' defaults and the second entry is not moved up.
        if (i == 0) {
            actionItem_->protocolName = stringValueForKey(entry, "protocolName");
            actionItem_->protocolLinkUrl = stringValueForKey(entry, "protocolLinkUrl");
            continue;
        }
        auto item = std::make_shared<QVBuyPayProtocolItem>();
        item->protocolName = stringValueForKey(entry, "protocolName");
        item->protocolLinkUrl = stringValueForKey(entry, "protocolLinkUrl");
        buyProtocolItemlist_.push_back(std::move(item));
    }

    const auto& maintenance = buyObjectOrEmpty(d, "bankMaintenanceInfo");
    maintenanceInfoItem_->maintenanceStatus =
        integerValueForKey(maintenance, "maintenanceStatus", 0);
    maintenanceInfoItem_->maintenanceTips = stringValueForKey(maintenance, "maintenanceTips");

    const auto& bank = buyObjectOrEmpty(d, "bankInfo");
    buyPaymentItem_->paymentIcon = stringValueForKey(bank, "bankIcon", std::nullopt);
    buyPaymentItem_->paymentName = stringValueForKey(bank, "bankName", std::nullopt);
    buyPaymentItem_->singleLimit = stringValueForKey(bank, "singleLimit", std::nullopt);
    buyPaymentItem_->canRechargeAmount = QVBuyMoneyValueForKey(bank, "canRechargeAmount");
    buyPaymentItem_->singleLimitNumber = QVBuyMoneyValueForKey(bank, "singleLimitNumber");
    buyPaymentItem_->singleDayLimitNumber = QVBuyMoneyValueForKey(bank, "singleDayLimitNumber");
    buyPaymentItem_->minInvestAmount = QVBuyMoneyValueForKey(bank, "minInvestAmount");
    // The bind status comes from the top level of the reply, unlike the bank fields around it.
    buyPaymentItem_->bindCardStatus = integerValueForKey(d, "isBindCard");

    // Without a value here the text input item keeps its own default minimum. The contains test
    // must come first, since indexing a const JSON object with an absent key is undefined. This
    // minimum is separate from the one read from bankInfo above.
    if (d.contains("minInvestAmount") && !d["minInvestAmount"].is_null())
        textInputItem_->minInvestAmount = QVBuyMoneyValueForKey(d, "minInvestAmount");

    std::string tips;
    const std::string rule = stringValueForKey(d, "rechargeRule");
    std::size_t start = 0;
    // Splits the rule at each "##" and ends every piece with a blank line: "a##b" becomes
    // "a\n\nb\n\n". The last piece is added before the break, so an empty rule still yields
    // "\n\n".
    while (true) {
        const auto at = rule.find("##", start);
        tips += rule.substr(start, at == std::string::npos ? std::string::npos : at - start);
        tips += "\n\n";
        if (at == std::string::npos) break;
        start = at + 2;
    }
    tipsItem_->tips = std::move(tips);

    if (auto auth = dictionaryValueForKey(d, "authInfo"))
        authorizeInfoItem_ = QVAuthorizeInfoItemFromJSON(*auth);

    // Without this part the item stays a default record, not null. With it but without a duration,
    // the 0 stored here makes the layer's holdTime fall back to its default.
    if (auto layer = dictionaryValueForKey(d, "complianceLayer")) {
        complianceLayerItem_->status = integerValueForKey(*layer, "status");
        complianceLayerItem_->imageUrl = stringValueForKey(*layer, "imageUrl", std::nullopt);
        complianceLayerItem_->desc = stringValueForKey(*layer, "desc", std::nullopt);
        complianceLayerItem_->duration = doubleValueForKey(*layer, "duration", 0);
        complianceLayerItem_->bankBuyStatus = integerValueForKey(*layer, "bankBuyStatus");
    }
}

void QVCheckRoutingStatusParser::reset() {
    bankCardStatus_ = 0;
    bankStatus_ = 0;
    bankMessage_.clear();
    bindCardStatus_ = 0;
    paymentPasswordStatus_ = 0;
    demandStatus_ = 0;
    payCheckInfo_ = std::make_shared<QVPayCheckInfo>();
    buyTipViewItem_ = std::make_shared<QVBuyTipViewItem>();
}

void QVCheckRoutingStatusParser::parseData(const std::optional<nlohmann::json>& data) {
    reset();
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    // The card status is carried under the key "verifyStatus"; bankStatus is a separate value.
    bankCardStatus_ = unsignedIntegerValueForKey(d, "verifyStatus", 0);
    bankStatus_ = integerValueForKey(d, "bankStatus");
    bankMessage_ = stringValueForKey(d, "bankMessage");
    bindCardStatus_ = integerValueForKey(d, "isBindCard");
    paymentPasswordStatus_ = unsignedIntegerValueForKey(d, "paymentPasswordStatus", 0);
    demandStatus_ = integerValueForKey(d, "demandStatus");
    // A missing payCheck is parsed as an empty object, so the record exists and holds the getters'
    // defaults.
    payCheckInfo_ = buyParsePayCheck(buyObjectOrEmpty(d, "payCheck"), "checkType");
    const auto& tip = buyObjectOrEmpty(d, "tipViewInfo");
    buyTipViewItem_->isShowTipViewStatus = integerValueForKey(tip, "isShowTipView");
    buyTipViewItem_->tipViewTitle = stringValueForKey(tip, "tipViewTitle");
    buyTipViewItem_->tipViewDescription = stringValueForKey(tip, "tipViewDescription");
}

void QVBuyRechargeParser::parseData(const std::optional<nlohmann::json>& data) {
    tradeStatus_ = 0;
    payCheckInfo_ = std::make_shared<QVPayCheckInfo>();
    failedInfo_ = std::make_shared<QVBuyFailedInfo>();
    // Drops the previous purchase's result, including the optional seven-day button that
    // buyParseResultBlock leaves alone when absent.
    result_ = {};
    if (!data || !data->is_object()) {
        // This path returns before buyParseResultBlock, so the three records it guarantees are
        // created here and readers find them non-null after either path.
        result_.resultItem = std::make_shared<QVBuySubmitBuyResultItem>();
        result_.activityItem = std::make_shared<QVBuyActivityItem>();
        result_.buySubmitBuyResultShareInfo = std::make_shared<QVBuySubmitBuyResultShareInfo>();
        return;
    }
    const auto& d = *data;
    tradeStatus_ = unsignedIntegerValueForKey(d, "tradeStatus", 0);
    // Read whatever tradeStatus says; without the part, the empty record made above stays.
    if (auto failed = dictionaryValueForKey(d, "failedInfo")) {
        failedInfo_->failedTitle = stringValueForKey(*failed, "failedTitle", std::nullopt);
        failedInfo_->failedDescription =
            stringValueForKey(*failed, "failedDescription", std::nullopt);
        failedInfo_->failedButtonStr = stringValueForKey(*failed, "failedButtonStr", std::nullopt);
    }
    // Without payCheck the default record stays. The amount is converted from whole fen, so 1234
    // fen is stored as 12.34.
    if (auto pay = dictionaryValueForKey(d, "payCheck")) {
        payCheckInfo_ = buyParsePayCheck(*pay, "payCheckType");
        // The record keeps the amount as the shared record types it; it is read exactly.
        payCheckInfo_->payAmount =
            static_cast<double>(QVBuyMoneyValueForKey(*pay, "payAmount").fen()) / 100;
    }
    // Runs for every trade status, so a failed purchase also leaves non-null result, activity and
    // share records.
    buyParseResultBlock(d, result_);
}
