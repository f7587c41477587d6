/*
 * Sends a position and turns the pay-status reply into typed fields that callers read through the
 * parser's getters. The parser outlives a single reply, so parseData checks the data, then resets,
 * then fills, and that order decides what survives from before. Missing numbers fall back to 0.
 * The notice and the pay check live in shared records that each object reply replaces.
 */
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// A member taken as it comes: a text, or none.
std::optional<std::string> textMember(const nlohmann::json& object, const char* key) {
    // A value of another type counts as absent: {"bankMessage": 5} gives nullopt, not "5".
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

QVCheckBankStatusRequest::QVCheckBankStatusRequest(std::string latitude, std::string longitude)
    : latitude_(std::move(latitude)), longitude_(std::move(longitude)) {}

std::string QVCheckBankStatusRequest::requestUrl() const { return "v1/recharge/status"; }

std::optional<nlohmann::json> QVCheckBankStatusRequest::requestParameters() const {
    return nlohmann::json{{"latitude", latitude_}, {"longitude", longitude_}};
}

// The two shared records have no initializer in the class; reset creates them, so their getters
// return a record even before the first reply.
QVCheckBankStatusParser::QVCheckBankStatusParser() { reset(); }

void QVCheckBankStatusParser::reset() {
    buyStatus_ = 0;
    demandStatus_ = 0;
    bankCardStatus_ = 0;
    bankStatus_ = 0;
    bankMessage_.reset();
    authenticationStatus_ = 0;
    bindCardStatus_ = 0;
    paymentPasswordStatus_ = 0;
    phoneNumber_.clear();
    isBuyFirst_ = 0;
    // New records: a caller may still hold the ones of the previous reply.
    buyTipViewItem_ = std::make_shared<QVBuyTipViewItem>();
    payCheckInfo_ = std::make_shared<QVPayCheckInfo>();
}

void QVCheckBankStatusParser::parseData(const std::optional<nlohmann::json>& data) {
    // This check must stay ahead of reset, or a reply without an object would wipe the values it
    // is meant to keep.
    if (!data || !data->is_object()) return;
    const nlohmann::json& d = *data;
    reset();
    buyStatus_ = static_cast<std::uint64_t>(integerValueForKey(d, "buyStatus", 0));
    demandStatus_ = integerValueForKey(d, "demandStatus", 0);
    // Some reply keys differ from their fields: verifyStatus fills bankCardStatus_, and below
    // certificationStatus fills authenticationStatus_ and isBindCard fills bindCardStatus_.
    bankCardStatus_ = static_cast<std::uint64_t>(integerValueForKey(d, "verifyStatus", 0));
    bankStatus_ = integerValueForKey(d, "bankStatus", 0);
    // Stays optional, so a caller can tell a missing message from an empty one; the other texts
    // fall back to "".
    bankMessage_ = textMember(d, "bankMessage");
    authenticationStatus_ = integerValueForKey(d, "certificationStatus", 0);
    bindCardStatus_ = integerValueForKey(d, "isBindCard", 0);
    paymentPasswordStatus_ =
        static_cast<std::uint64_t>(integerValueForKey(d, "paymentPasswordStatus", 0));
    phoneNumber_ = stringValueForKey(d, "phoneNumber");
    isBuyFirst_ = static_cast<std::uint64_t>(integerValueForKey(d, "isBuyFirst", 0));

    buyTipViewItem_->isShowTipViewStatus = integerValueForKey(d, "isShowTipView", 0);
    buyTipViewItem_->tipViewTitle = textMember(d, "tipViewTitle").value_or("");
    buyTipViewItem_->tipViewDescription = textMember(d, "tipViewDescription").value_or("");

    // Without a payCheck object the record just made by reset keeps its defaults, so a buyToken
    // from an earlier reply is not carried over.
    auto payCheck = d.find("payCheck");
    if (payCheck != d.end() && payCheck->is_object()) {
        const nlohmann::json& p = *payCheck;
        payCheckInfo_->payCheckType = integerValueForKey(p, "checkType", 0);
        payCheckInfo_->phoneNumber = textMember(p, "phoneNumber").value_or("");
        payCheckInfo_->smsPrompt = textMember(p, "smsPrompt").value_or("");
        payCheckInfo_->smsCountDownTime = integerValueForKey(p, "smsCountDownTime", 0);
        payCheckInfo_->buyToken = textMember(p, "buyToken").value_or("");
    }
}
