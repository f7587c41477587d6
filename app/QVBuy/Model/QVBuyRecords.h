#pragma once
// The plain records of the buy page: what the payment information and the purchase reply
// carry between the parsers (QVBuyParsers.h), the buy manager, the page's rows and events
// and the compliance overlay. The records the trade-result pages read as well (result rows,
// activity, seven-days button, purchase extras, agreement and authorisation) are the
// trade-result feature's (QVTradeResultRecords.h); the parsers here fill those.
//
// Amounts are QVMoney (whole fen): every limit the page checks the typed amount against is
// exact. A reply amount with more than two decimals is cut to the fen below, so a limit is
// never raised by rounding.
//
// Plain records; filled and read on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

// The card that pays: one row of the buy page.
struct QVBuyPaymentItem {
    std::optional<std::string> paymentIcon;  // the bank's logo address
    std::optional<std::string> paymentName;
    QVMoney canRechargeAmount;               // what the card may still pay today
    QVMoney singleLimitNumber;               // the card's highest single payment
    std::optional<std::string> singleLimit;  // the limits as a text (row's second line)
    QVMoney singleDayLimitNumber;            // carried, not shown
    QVMoney minInvestAmount;                 // the lowest amount that may be bought
    std::int64_t bindCardStatus = 0;         // 1: the user has a bound card
};

// The first agreement of the payment information, shown in the buy-button row.
struct QVBuyActionItem {
    std::string protocolName;
    std::string protocolLinkUrl;
};

// The compliance overlay a purchase page lays over itself before an outcome.
struct QVComplianceLayerItem {
    std::int64_t status = 0;  // 1: the buy and add-rate pages show the overlay
    std::optional<std::string> imageUrl;
    std::optional<std::string> desc;
    double duration = 0;             // seconds; 0 or less means 2 s
    std::int64_t bankBuyStatus = 0;  // 1: the seven-days purchase page shows it
};

// Marker row: always the last row of the buy page.
struct QVBuyBottomTipItem {};

// The amount row; the minimum serves only the placeholder.
struct QVBuyTextInputItem {
    QVMoney minInvestAmount = QVMoney::fromFen(100 * 100);
};

// The rules text under the rows.
struct QVBuyTipsItem {
    std::string tips;
};

// The new-user reward row.
struct QVBuyNewsUserTipsItem {
    std::int64_t showStatus = 0;  // 1 shows the row
    std::string buyNewUserRewardImageUrl;
};

// The operation reward row.
struct QVBuyOperationRewardItem {
    std::int64_t showStatus = 0;  // 1 shows the row
    std::string operationImageUrl;
    std::string operationContent;  // HTML
    std::string operationLinkUrl;
};

// The bank-maintenance marquee.
struct QVBankMaintenanceInfoItem {
    std::int64_t maintenanceStatus = 0;  // 1: buying is blocked and the marquee runs
    std::string maintenanceTips;
};

// The offer to pay by bank SMS after a refused password payment.
struct QVBuyFailedInfo {
    std::optional<std::string> failedTitle;
    std::optional<std::string> failedDescription;
    std::optional<std::string> failedButtonStr;
};

// The "authInfo" object of the payment information (keys are the field names; its
// "protocolInfo" becomes protocolItem); nullptr when the value is not an object.
std::shared_ptr<QVAuthorizeInfoItem> QVAuthorizeInfoItemFromJSON(const nlohmann::json& dict);

// Reads a reply amount as exact money: a number or a decimal text, cut to whole fen;
// anything else (missing, null, not a number) gives zero.
QVMoney QVBuyMoneyValueForKey(const nlohmann::json& dict, const std::string& key);
