/*
 * Builds what the add-rate purchase sends: a JSON request for the new protocol's submit, and form
 * bodies for the older submits, the pay-way query and the reservation. The JSON request copies its
 * inputs at construction and later only reads them back. Each builder sets its path in its
 * constructor, and its buildPostData joins the account fragment and the escaped pairs into one
 * text stored through setPostData, so buildPostData has to run before the stored body is read.
 */
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBuy/Model/QVBuyRequests.h"

namespace {
// Returns "" both for an empty text and for a failed encryption, so the field still goes out and
// the caller cannot tell the two cases apart.
std::string addRateRsaOrEmpty(const std::string& text) {
    if (text.empty()) return {};
    return QVAppSign::encryptWithRSA(text).value_or("");
}

// Goes first in each older body and is added without a separator, which is why every later piece
// brings its own leading "&".
std::string addRateAccountFragment() {
    return QVUserAccount::sharedUserAccount().postDataWithUserInfo();
}
}  // namespace

QVAddRateTurnInRequest::QVAddRateTurnInRequest(std::optional<std::string> rechargeAmount,
                                               std::optional<std::string> payToken,
                                               std::optional<std::string> buyToken,
                                               std::optional<std::string> addRatePeriodId,
                                               std::optional<std::string> experienceGoldId,
                                               std::uint64_t passwordType)
    : rechargeAmount_(rechargeAmount.value_or("")),
      payToken_(payToken.value_or("")),
      buyToken_(buyToken.value_or("")),
      passwordType_(passwordType),
      sign_(addRateRsaOrEmpty(QVUserAccount::sharedUserAccount().token())),
      addRatePeriodId_(addRatePeriodId.value_or("")),
      experienceGoldId_(experienceGoldId.value_or("")) {}

// nlohmann::json makes an object of this list because each entry is a pair led by a string; an
// entry of another shape would turn the whole body into an array.
std::optional<nlohmann::json> QVAddRateTurnInRequest::requestParameters() const {
    return nlohmann::json{{"rechargeAmount", rechargeAmount_},
                          {"payToken", payToken_},
                          {"buyToken", buyToken_},
                          {"passwordType", passwordType_},
                          {"sign", sign_},
                          {"addRatePeriodId", addRatePeriodId_},
                          {"experienceGoldId", experienceGoldId_}};
}

QVTurnInAddRateByBalanceBuilder::QVTurnInAddRateByBalanceBuilder() {
    setRequestPath(KQVTurnInAddRateByBalancePath);
}

void QVTurnInAddRateByBalanceBuilder::buildPostData(const std::string& periodId,
                                                    const std::string& money,
                                                    const std::string& experienceGoldId,
                                                    const std::string& payToken,
                                                    long passwordType) {
    std::string body = addRateAccountFragment();
    body += "&" + formPair("addRatePeriodId", periodId);
    body += "&" + formPair("rechargeAmount", money);
    body += "&" + formPair("payToken", payToken);
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    // Appended raw: passing it through formPair would escape the "=" it already contains.
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("experienceGoldId", experienceGoldId);
    // Digits need no escaping, so the number is appended directly: 1 gives "&passwordType=1".
    body += "&passwordType=" + std::to_string(passwordType);
    setPostData(std::move(body));
}

QVTurnInAddRateByQuickBuilder::QVTurnInAddRateByQuickBuilder() {
    setRequestPath(KQVTurnInAddRateByQuickPath);
}

// Apart from phoneNumberType the parameters are all texts, and their order differs from the body's
// (experienceGoldId comes third here but after the statistics below). Two swapped arguments would
// still compile, so check calls against this list.
void QVTurnInAddRateByQuickBuilder::buildPostData(
    const std::string& periodId, const std::string& money, const std::string& experienceGoldId,
    const std::string& payToken, const std::string& buyToken, const std::string& phoneNumber,
    long phoneNumberType, const std::string& smsCode, const std::string& orderNo,
    const std::string& quickCode, const std::string& sign) {
    std::string body = addRateAccountFragment();
    body += "&" + formPair("addRatePeriodId", periodId);
    body += "&" + formPair("rechargeAmount", money);
    body += "&" + formPair("payToken", payToken);
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("experienceGoldId", experienceGoldId);
    body += "&" + formPair("buyToken", buyToken);
    // Encrypted here, so the caller passes the plain number; formPair then escapes the Base64
    // text.
    body += "&" + formPair("phoneNumber", addRateRsaOrEmpty(phoneNumber));
    body += "&phoneNumberType=" + std::to_string(phoneNumberType);
    body += "&" + formPair("smsCode", smsCode);
    body += "&" + formPair("orderNo", orderNo);
    body += "&" + formPair("projectId", QVCurrentProductProjectId());
    body += "&" + formPair("quickCode", quickCode);
    // Unlike the phone number, the sign is sent as given, so the caller must pass it already
    // encrypted.
    body += "&" + formPair("sign", sign);
    setPostData(std::move(body));
}

QVAddRateTurnInWayBuilder::QVAddRateTurnInWayBuilder() { setRequestPath(KQVAddRateTurnInWayPath); }

void QVAddRateTurnInWayBuilder::buildPostData(const std::string& periodId,
                                              const std::string& AndRechargeAmount) {
    std::string body = addRateAccountFragment();
    body += "&" + formPair("addRatePeriodId", periodId);
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + QVBaseLibCommon::statistics();
    // In this body the amount follows the statistics, while the two submits place it before them.
    body += "&" + formPair("rechargeAmount", AndRechargeAmount);
    setPostData(std::move(body));
}

QVOrderAddRateBuilder::QVOrderAddRateBuilder() { setRequestPath(KQVOrderAddRatePath); }

// Needs no arguments, so it overrides the base method itself; the other builders add overloads
// with parameters beside it.
void QVOrderAddRateBuilder::buildPostData() {
    setPostData(addRateAccountFragment() + "&" + formPair("packageName", QVAppInfo::packageName()) +
                "&" + QVBaseLibCommon::statistics());
}
