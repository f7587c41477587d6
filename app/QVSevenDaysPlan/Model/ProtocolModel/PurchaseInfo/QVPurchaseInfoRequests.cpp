/*
 * Builds the parameters of the join page's requests: the values are fixed when a request is
 * constructed, and requestParameters puts them into a new JSON object on each call.
 */
#include "QVSevenDaysPlan/Model/ProtocolModel/PurchaseInfo/QVPurchaseInfoRequests.h"

#include "platform/ui/Screen.h"

// The cast drops the fraction: a scale of 2.0 gives 3, and 2.625 gives 3.625 and so 3 as well.
QVSevenDaysPlanPurchaseInfoRequest::QVSevenDaysPlanPurchaseInfoRequest()
    : imageType_(static_cast<std::int64_t>(platform::ui::Screen::mainScreen().scale() + 1.0)) {}

std::optional<nlohmann::json> QVSevenDaysPlanPurchaseInfoRequest::requestParameters() const {
    return nlohmann::json{{"imageType", imageType_}};
}

std::optional<nlohmann::json> QVSevenDayPaymentRequest::requestParameters() const {
    return nlohmann::json{{"amount", amount_}};
}

QVSevenDaysSubmitRequestBase::QVSevenDaysSubmitRequestBase(std::string amount, std::string payToken,
                                                           std::string experienceGoldId,
                                                           std::int64_t passwordType)
    : amount_(std::move(amount)),
      payToken_(std::move(payToken)),
      experienceGoldId_(std::move(experienceGoldId)),
      passwordType_(passwordType) {}

std::optional<nlohmann::json> QVSevenDaysSubmitRequestBase::requestParameters() const {
    // All four keys go out even when a text is empty; the amount travels as a string, passwordType
    // as a JSON number.
    return nlohmann::json{{"amount", amount_},
                          {"payToken", payToken_},
                          {"experienceGoldId", experienceGoldId_},
                          {"passwordType", passwordType_}};
}
