/*
 * Builds the two POST bodies of the agreement e-mail flow and reads the reply of the identity
 * check. The openId from that reply is an argument of the sending request, so the check has to
 * come first. The factories turn an absent optional into an empty string, so the bodies carry
 * their full set of keys either way.
 */
#include "QVHome/Model/QVHomeProtocolEmailRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

std::shared_ptr<QVHomeLoadCheckIdentifyCardRequest>
QVHomeLoadCheckIdentifyCardRequest::initProjectForCheckIdentifyCard(
    const std::optional<std::string>& identityCard) {
    auto request = std::make_shared<QVHomeLoadCheckIdentifyCardRequest>();
    request->identityCard_ = identityCard.value_or("");
    return request;
}

std::optional<nlohmann::json> QVHomeLoadCheckIdentifyCardRequest::requestParameters() const {
    return nlohmann::json{{"identityCard", identityCard_}};
}

QVHomeLoadCheckIdentifyCardParser::QVHomeLoadCheckIdentifyCardParser()
    : checkIdentifyCardItem_(std::make_shared<QVHomeTotalAssetsCheckIdentifyCardItem>()) {}

void QVHomeLoadCheckIdentifyCardParser::parseData(const std::optional<nlohmann::json>& data) {
    // Cleared before the data is checked, because the parser instance is reused: a reply without
    // an object must not leave the openId of an earlier check behind.
    checkIdentifyCardItem_->openId.clear();
    if (!data || !data->is_object()) return;
    checkIdentifyCardItem_->openId = QVSafety::stringValueForKey(*data, "openId", "");
}

std::shared_ptr<QVSendInvestmentAgreementRequest>
QVSendInvestmentAgreementRequest::initWithInvestId(const std::optional<std::string>& investId,
                                                   const std::optional<std::string>& email,
                                                   std::int64_t protocolType,
                                                   const std::optional<std::string>& openId) {
    auto request = std::make_shared<QVSendInvestmentAgreementRequest>();
    request->investId_ = investId.value_or("");
    request->email_ = email.value_or("");
    request->protocolType_ = protocolType;
    request->openId_ = openId.value_or("");
    return request;
}

std::optional<nlohmann::json> QVSendInvestmentAgreementRequest::requestParameters() const {
    return nlohmann::json{{"investId", investId_},
                          {"email", email_},
                          {"protocolType", protocolType_},
                          {"openId", openId_}};
}

// Looks at length and characters only, not at the birth date or the check digit. A grouping space
// makes the number fail.
bool QVHomeIsWellFormedIdentityCard(const std::string& number) {
    if (number.size() != 15 && number.size() != 18) return false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        const bool digit = c >= '0' && c <= '9';
        // Index 17 is the eighteenth character. An X in either case passes there, while a number
        // of 15 characters must be digits throughout.
        const bool lastX = number.size() == 18 && i == 17 && (c == 'X' || c == 'x');
        if (!digit && !lastX) return false;
    }
    return true;
}
