#pragma once
// The plain records of a purchase: what the payment information, the routing check and the
// purchase replies carry between the parsers (QVBuyParsers.h), the buy manager, the buy
// page's rows and events, the compliance overlay and the trade-result pages. They hold no
// logic beyond two fields made on first read and one key mapping.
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

// One agreement (an entry of "protocolList" after the first, or the authorisation's own).
struct QVBuyPayProtocolItem {
    std::string protocolName;
    std::string protocolLinkUrl;
};

// The first agreement of the payment information, shown in the buy-button row.
struct QVBuyActionItem {
    std::string protocolName;
    std::string protocolLinkUrl;
};

// The user's authorisation and risk-evaluation state (1 = on, or done).
struct QVAuthorizeInfoItem {
    std::int64_t authSwitch = 0;
    std::int64_t authStatus = 0;
    std::int64_t evaluateSwitch = 0;
    std::int64_t evaluateStatus = 0;
    std::string financialExaminationUrl;
    std::string notEvaluatedDesc;
    std::string authorizeButtonTitle;  // set by the buy manager before the pop-up shows
    std::string imageUrl;
    std::string authTopDescription;
    std::string realName;
    std::string identityCard;
    std::string phoneNumber;
    std::string evaluationContent;
    std::string evaluationLinkUrl;
    std::string authBottomDescription;

    // The authorisation agreement; made empty (and kept) on the first read when none is set.
    std::shared_ptr<QVBuyPayProtocolItem> protocolItem() {
        if (!protocolItem_) protocolItem_ = std::make_shared<QVBuyPayProtocolItem>();
        return protocolItem_;
    }
    void setProtocolItem(std::shared_ptr<QVBuyPayProtocolItem> item) {
        protocolItem_ = std::move(item);
    }

    // The JSON-to-record mapping of the "authInfo" object (keys are the field names; its
    // "protocolInfo" becomes protocolItem).
    static std::shared_ptr<QVAuthorizeInfoItem> modelWithJSON(const nlohmann::json& dict);

  private:
    std::shared_ptr<QVBuyPayProtocolItem> protocolItem_;
};

// The compliance overlay a purchase page lays over itself before an outcome.
struct QVComplianceLayerItem {
    std::int64_t status = 0;  // 1: the buy and add-rate pages show the overlay
    std::optional<std::string> imageUrl;
    std::optional<std::string> desc;
    double duration = 0;             // seconds; 0 or less means 2 s
    std::int64_t bankBuyStatus = 0;  // 1: the seven-days purchase page shows it
};

// The activity offered after a trade.
struct QVBuyActivityItem {
    std::int64_t showActivityType = 0;  // 1: show the activity overlay
    std::int64_t activityJumpType = 0;  // 1 share, 2 open activityLinkUrl
    std::optional<std::string> activityImageUrl;
    std::optional<std::string> activityTitle;
    std::optional<std::string> activityDescription;
    std::optional<std::string> activityButtonTitle;
    std::optional<std::string> activityLinkUrl;

    // What sharing the activity sends: the reply's whole dictionary, read by the share kit
    // (QVShareInfo::modelWithJSON). Made empty (and kept) on the first read.
    nlohmann::json& shareInfo() {
        if (!shareInfo_.is_object()) shareInfo_ = nlohmann::json::object();
        return shareInfo_;
    }
    void setShareInfo(nlohmann::json data) { shareInfo_ = std::move(data); }

    // Reply key -> field for the JSON-to-record mapper ("showActivity", "jumpType"; every
    // other field under its own name).
    static std::map<std::string, std::string> modelCustomPropertyMapper();
    static std::shared_ptr<QVBuyActivityItem> modelWithJSON(const nlohmann::json& dict);

  private:
    nlohmann::json shareInfo_;
};

// The seven-days plan button of a success page.
struct QVSevenDayBtnInfo {
    std::int64_t btnStatus = 0;  // 1: the share button becomes the seven-days button
    std::string btnText;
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

// Top-level values of a purchase reply, read by the success page.
struct QVBuySubmitBuyResultItem {
    std::uint64_t investType = 0;
    std::uint64_t showAddRate = 0;
    std::int64_t showMatchScheduleType = 0;
    std::optional<std::string> expMoneyByFirstBuy;
    std::optional<std::string> toBeActivatedExpMoney;
    std::optional<std::string> resultTitle;
    std::optional<std::string> addRateTitle;
    std::int64_t showMatchRuleType = 0;
    std::int64_t firstRechargeType = 0;
    std::optional<std::string> followLinkUrl;
};

// The offer to pay by bank SMS after a refused password payment.
struct QVBuyFailedInfo {
    std::optional<std::string> failedTitle;
    std::optional<std::string> failedDescription;
    std::optional<std::string> failedButtonStr;
};

// One step of a finished trade: one timeline row of the success page. Every trade reply
// that ends there carries these under "descriptionList".
struct QVAddRateHandleResultItem {
    std::int64_t iconType = 0;
    std::int64_t titleColorType = 0;
    std::int64_t subTitleColorType = 0;
    std::optional<std::string> title;
    std::optional<std::string> subTitle;
    std::int64_t cellType = 0;  // 0 first (or only) row, 1 middle, 2 last

    // Rows from a "descriptionList" value: dictionary entries only, in order, each with
    // its cellType; anything but a list gives none.
    static std::vector<std::shared_ptr<QVAddRateHandleResultItem>> listWithJSON(
        const nlohmann::json& descriptionList);
};

// The share offer of a success page.
struct QVBuySubmitBuyResultShareInfo {
    std::int64_t showShare = 0;
    nlohmann::json shareInfo = nlohmann::json::object();  // the reply's "shareInfo" object
};

// Reads a reply amount as exact money: a number or a decimal text, cut to whole fen;
// anything else (missing, null, not a number) gives zero.
QVMoney QVBuyMoneyValueForKey(const nlohmann::json& dict, const std::string& key);
