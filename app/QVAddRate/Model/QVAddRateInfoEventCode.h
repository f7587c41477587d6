#pragma once
// The codes the add-rate buy page's companions (data manager, table presenter, buy
// actions) report to the page through their one callback, with the context each carries.
// The data manager raises 0-5, 14-19 and 21; the presenter and the buy actions raise 6-13
// and 20, which the page forwards to the manager's operations.
//
// Plain constants; any thread.

#include <cstdint>

enum QVAddRateInfoEventCode : std::uint64_t {
    QVAddRateInfoEventCodeShowLoading = 0,             // none: loading toast
    QVAddRateInfoEventCodeHideLoading = 1,             // none: first on every reply
    QVAddRateInfoEventCodeNetworkBad = 2,              // none: network-error view with retry
    QVAddRateInfoEventCodeShowToast = 3,               // std::string: toast of the text
    QVAddRateInfoEventCodeNoResponse = 4,              // none: "您请求的服务暂无响应"
    QVAddRateInfoEventCodeReloadList = 5,              // none: the rows were rebuilt
    QVAddRateInfoEventCodeMatchExperienceGold = 6,     // index path of the picker row
    QVAddRateInfoEventCodeLoadTurnInWay = 7,           // none: ask for the pay ways
    QVAddRateInfoEventCodeOrderAddRate = 8,            // none: reserve
    QVAddRateInfoEventCodeJumpExperienceGoldList = 9,  // the coupon row record
    QVAddRateInfoEventCodeTurnInByBalance = 10,        // nlohmann::json dictionary
    QVAddRateInfoEventCodeTurnInByAgent = 11,          // nlohmann::json dictionary
    QVAddRateInfoEventCodeTurnInByQuick = 12,          // nlohmann::json dictionary
    QVAddRateInfoEventCodeCheckRoutingStatus = 13,     // none
    QVAddRateInfoEventCodeOldTurnInReply = 14,         // nlohmann::json: the decoded reply
    QVAddRateInfoEventCodeOrderSuccess = 15,           // std::string: the reply's message
    QVAddRateInfoEventCodeShowTurnInWay = 16,          // shared_ptr<QVAddRateTurnInWayParser>
    QVAddRateInfoEventCodeRoutingStatus = 17,          // shared_ptr<QVCheckRoutingStatusParser>
    QVAddRateInfoEventCodeOldTurnInResult = 18,        // shared_ptr<QVTurnInAddRateParser>
    QVAddRateInfoEventCodeNewTurnInResult = 19,        // shared_ptr<QVBaseResponse> (nullptr: none)
    QVAddRateInfoEventCodeLogin = 20,                  // none: join tapped while logged out
    QVAddRateInfoEventCodeOldTurnInNoResponse = 21,    // none: submit reply of another type
    QVAddRateInfoEventCodeTurnInOutcomeUnknown = 22,   // none: a submit brought no readable reply
    QVAddRateInfoEventCodeListLoadFailed = 23,         // QVRequestError: the details did not load
};

// The toast of a join tapped while the wheel shows no amount and period.
inline constexpr const char KQVAddRateNoWheelChoice[] = "请先选择加入金额和持有期限";

// Dictionary keys of the older submits (events 10 and 12) and of the new submit (11).
inline constexpr const char KQVAddRateHoldingPeriodIdKey[] = "holdingPeriodId";
inline constexpr const char KQVAddRateMoneyKey[] = "money";
inline constexpr const char KQVAddRateExperienceGoldIdKey[] = "experienceGoldId";
inline constexpr const char KQVAddRatePayTokenKey[] = "payToken";
inline constexpr const char KQVAddRatePasswordTypeKey[] = "passwordType";
inline constexpr const char KQVAddRateBuyTokenKey[] = "buyToken";
inline constexpr const char KQVAddRatePhoneNumberKey[] = "phoneNumber";
inline constexpr const char KQVAddRatePhoneNumberTypeKey[] = "phoneNumberType";
inline constexpr const char KQVAddRateSmsCodeKey[] = "smsCode";
inline constexpr const char KQVAddRateOrderNoKey[] = "orderNo";
inline constexpr const char KQVAddRateQuickCodeKey[] = "quickCode";
inline constexpr const char KQVAddRateSignKey[] = "sign";
inline constexpr const char KQVAddRateSelectAmountKey[] = "selectAmount";
inline constexpr const char KQVAddRatePeriodIdKey[] = "periodId";
