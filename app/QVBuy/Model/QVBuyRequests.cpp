/*
 * Builds the parameter objects of the buy page's requests from the values given at construction,
 * plus the screen scale, the project identifier and the encrypted session token. Those extras are
 * read when the parameters are asked for, not when the request is made.
 */
#include "QVBuy/Model/QVBuyRequests.h"

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBuildSettings.h"
#include "platform/ui/Screen.h"

namespace {
// A failed encryption gives "", so "sign" is still present in the body, only empty.
std::string buyRsaOrEmpty(const std::string& text) {
    return QVAppSign::encryptWithRSA(text).value_or("");
}

std::string buySign() { return buyRsaOrEmpty(QVUserAccount::sharedUserAccount().token()); }
}  // namespace

const char* QVCurrentProductProjectId() { return KQVCurrentProductProjectId; }

std::optional<nlohmann::json> QVLoadBuyRequest::requestParameters() const {
    // The cast drops any fraction before 1 is added: a scale of 2.0 sends 3, and 2.6 also sends 3.
    const auto scale = static_cast<long>(platform::ui::Screen::mainScreen().scale());
    return nlohmann::json{{"imageType", scale + 1}, {"projectId", QVCurrentProductProjectId()}};
}

QVCheckRoutingStatusRequest::QVCheckRoutingStatusRequest(std::string rechargeAmount,
                                                         QVRechargeType rechargeType)
    : rechargeAmount_(std::move(rechargeAmount)), rechargeType_(rechargeType) {}

std::optional<nlohmann::json> QVCheckRoutingStatusRequest::requestParameters() const {
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return nlohmann::json{{"rechargeAmount", rechargeAmount_},
                          {"longitude", "0.0"},
                          {"latitude", "0.0"},
                          {"rechargeType", static_cast<std::int64_t>(rechargeType_)}};
}

QVBuyRechargeRequest::QVBuyRechargeRequest(std::string rechargeAmount, std::int64_t passwordType,
                                           std::string password, std::string buyToken)
    : rechargeAmount_(std::move(rechargeAmount)),
      passwordType_(passwordType),
      password_(std::move(password)),
      buyToken_(std::move(buyToken)) {}

std::optional<nlohmann::json> QVBuyRechargeRequest::requestParameters() const {
    // The token is read and encrypted again on each call, so "sign" follows the session current at
    // that moment.
    return nlohmann::json{{"rechargeAmount", rechargeAmount_},
                          {"passwordType", passwordType_},
                          {"sign", buySign()},
                          {"password", password_},
                          {"buyToken", buyToken_}};
}
