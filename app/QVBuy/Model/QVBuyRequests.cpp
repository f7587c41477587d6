#include "QVBuy/Model/QVBuyRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBuildSettings.h"
#include "platform/ui/Screen.h"

namespace {
std::string buyRsaOrEmpty(const std::string& text) {
    return QVAppSign::encryptWithRSA(text).value_or("");
}

std::string buySign() { return buyRsaOrEmpty(QVUserAccount::sharedUserAccount().token()); }

// The common tail of the older bodies: package name, then the statistics fragment.
std::string buyBodyTail() {
    return "&" + QVJsonBuilder::formPair("packageName", QVAppInfo::packageName()) + "&" +
           QVBaseLibCommon::statistics();
}
}  // namespace

const char* QVCurrentProductProjectId() { return KQVCurrentProductProjectId; }

std::optional<nlohmann::json> QVLoadBuyRequest::requestParameters() const {
    const auto scale = static_cast<long>(platform::ui::Screen::mainScreen().scale());
    return nlohmann::json{{"imageType", scale + 1}, {"projectId", QVCurrentProductProjectId()}};
}

QVCheckRoutingStatusRequest::QVCheckRoutingStatusRequest(std::string rechargeAmount,
                                                         QVRechargeType rechargeType)
    : rechargeAmount_(std::move(rechargeAmount)), rechargeType_(rechargeType) {}

std::optional<nlohmann::json> QVCheckRoutingStatusRequest::requestParameters() const {
    return nlohmann::json{{"rechargeAmount", rechargeAmount_},
                          {"longitude", "0.0"},
                          {"latitude", "0.0"},
                          {"rechargeType", static_cast<std::int64_t>(rechargeType_)}};
}

QVBuyRechargeRequest::QVBuyRechargeRequest(std::string rechargeAmount, std::int64_t passwordType,
                                           std::string password)
    : rechargeAmount_(std::move(rechargeAmount)),
      passwordType_(passwordType),
      password_(std::move(password)) {}

std::optional<nlohmann::json> QVBuyRechargeRequest::requestParameters() const {
    return nlohmann::json{{"rechargeAmount", rechargeAmount_},
                          {"passwordType", passwordType_},
                          {"sign", buySign()},
                          {"password", password_}};
}

QVFirstBuyWithSmsSendRequest::QVFirstBuyWithSmsSendRequest(std::uint64_t businessType,
                                                           std::string amount, std::string date)
    : businessType_(businessType), amount_(std::move(amount)), date_(std::move(date)) {}

std::optional<nlohmann::json> QVFirstBuyWithSmsSendRequest::requestParameters() const {
    return nlohmann::json{{"businessType", businessType_}, {"amount", amount_}, {"date", date_}};
}

QVSevenDaysQuickSendRequest::QVSevenDaysQuickSendRequest(QVMoney tradeAmount,
                                                         std::int64_t isResendSms,
                                                         std::string orderNo,
                                                         std::int64_t tradeType)
    : tradeAmount_(tradeAmount),
      isResendSms_(isResendSms),
      orderNo_(std::move(orderNo)),
      tradeType_(tradeType) {}

std::optional<nlohmann::json> QVSevenDaysQuickSendRequest::requestParameters() const {
    // The wire wants a number; it is printed from the exact text.
    return nlohmann::json{{"tradeAmount", nlohmann::json::parse(tradeAmount_.text())},
                          {"isResendSms", isResendSms_},
                          {"orderNo", orderNo_},
                          {"tradeType", tradeType_}};
}

QVLoadPaySmsBuilder::QVLoadPaySmsBuilder() { setRequestPath(KQVLoadPaySmsPath); }

std::shared_ptr<QVLoadPaySmsBuilder> QVLoadPaySmsBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVLoadPaySmsBuilder>();
}

void QVLoadPaySmsBuilder::buildPostData(QVMoney amount, const std::string& buyToken,
                                        const std::string& phoneNumber,
                                        std::int64_t phoneNumberType, const std::string& orderNo,
                                        std::int64_t isResendSms) {
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&rechargeAmount=" + amount.text() + "0000";
    body += "&" + formPair("sign", buySign());
    body += "&" + formPair("buyToken", buyToken);
    body += "&" + formPair("phoneNumber", buyRsaOrEmpty(phoneNumber));
    body += "&phoneNumberType=" + std::to_string(phoneNumberType);
    body += "&" + formPair("orderNo", orderNo);
    body += "&isResendSms=" + std::to_string(isResendSms);
    body += buyBodyTail();
    setPostData(std::move(body));
}

QVSubmitSmsBuyBuilder::QVSubmitSmsBuyBuilder() { setRequestPath(KQVSubmitSmsBuyPath); }

std::shared_ptr<QVSubmitSmsBuyBuilder> QVSubmitSmsBuyBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVSubmitSmsBuyBuilder>();
}

void QVSubmitSmsBuyBuilder::buildPostData(QVMoney amount, const std::string& buyToken,
                                          const std::string& phoneNumber,
                                          const std::string& smsCode, std::int64_t phoneNumberType,
                                          const std::string& orderNo, std::int64_t quickCode) {
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&rechargeAmount=" + amount.text();
    body += "&" + formPair("sign", buySign());
    body += "&" + formPair("buyToken", buyToken);
    body += "&" + formPair("phoneNumber", buyRsaOrEmpty(phoneNumber));
    body += "&" + formPair("smsCode", smsCode);
    body += "&phoneNumberType=" + std::to_string(phoneNumberType);
    body += "&" + formPair("orderNo", orderNo);
    body += "&" + formPair("projectId", QVCurrentProductProjectId());
    body += "&quickCode=" + std::to_string(quickCode);
    body += buyBodyTail();
    setPostData(std::move(body));
}

QVAuthenticationBuilder::QVAuthenticationBuilder() { setRequestPath(KQVAuthenticationPath); }

std::shared_ptr<QVAuthenticationBuilder> QVAuthenticationBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVAuthenticationBuilder>();
}

void QVAuthenticationBuilder::buildPostData(const std::string& realName,
                                            const std::string& cardNumber) {
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + formPair("realName", realName);
    body += "&" + formPair("idNumber", cardNumber);
    body += "&" + formPair("sign", buySign());
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + QVBaseLibCommon::statistics();
    setPostData(std::move(body));
}
