#pragma once
// The records and codes of a payment confirmation: what a confirmation is for (the check
// type the server sees), how the password pop-up answered, and the item a money-moving
// screen hands the payment manager.
//
// Plain values; main thread like everything that uses them.

#include <cstdint>
#include <optional>
#include <string>

// What a payment-password check is for; sent to the server as checkType.
using QVCheckPaymentPwdType = std::uint64_t;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeBuy = 1;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeRedeem = 2;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeWithdrawal = 3;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeModifyPassword = 4;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeAddRateFromBalance = 5;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeDreamPlanDeposit = 7;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeDreamPlanStop = 8;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeSalaryPlanAdd = 9;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeSalaryPlanModify = 10;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeSalaryPlanStop = 11;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeRentPlanAdd = 12;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeRentPlanModify = 13;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeRentPlanStop = 14;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeAddRate = 15;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeCreditCardRepayNow = 16;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeSalaryPlanMakeUp = 17;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeSevenDaysJoinFromBalance = 18;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeSevenDaysExit = 19;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeCreditCardRepayReserved = 20;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeCreditCardRepayCancel = 21;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeAutoTurnInAdd = 22;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeAutoTurnInModify = 23;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeAutoTurnInStop = 24;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeCloseReported = 29;
inline constexpr QVCheckPaymentPwdType QVCheckPaymentPwdTypeSevenDaysJoinByCard = 30;

// Check types whose flows take the password's MD5 and submit it with the trade: the pop-up
// hands the hash back instead of checking it.
inline constexpr bool QVCheckPaymentPwdTypeHandsBackHash(QVCheckPaymentPwdType type) {
    return type == QVCheckPaymentPwdTypeBuy || type == QVCheckPaymentPwdTypeSevenDaysExit;
}

// First value of the pop-up's check block.
using QVPayPasswordCheckResultType = std::uint64_t;
inline constexpr QVPayPasswordCheckResultType QVPayPasswordCheckResultTypeChecked = 1;
inline constexpr QVPayPasswordCheckResultType QVPayPasswordCheckResultTypeForget = 2;

// Which alert the pop-up showed last.
using QVPayPasswordAlertViewType = std::uint64_t;
inline constexpr QVPayPasswordAlertViewType QVPayPasswordAlertViewTypeWrong = 0;
inline constexpr QVPayPasswordAlertViewType QVPayPasswordAlertViewTypeLocked = 1;

// The code the card-binding page is opened with (where it returns after binding).
using QVBindBankcardType = std::uint64_t;
inline constexpr QVBindBankcardType QVBindBankcardTypeBuy = 1000;

// The card-review page's checking type; every caller passes 0.
using QVBankCardCheckingType = std::uint64_t;

// One confirmation, as the calling screen describes it.
struct QVPaymentPasswordItem {
    // Amount text with "元" after the number; absent for confirmations without one.
    std::optional<std::string> amount;
    // Caption above the amount ("买入金额", "转出金额", ...).
    std::optional<std::string> actionType;
    QVCheckPaymentPwdType checkPaymentPwdType = 0;
    // YES skips the card decision of showPasswordInViewController(screen, item).
    bool notCheckBankStatus = false;
    // Binding-page code of showPasswordInViewController(screen, item) for a user without a
    // bound card.
    QVBindBankcardType fromViewControllerType = 0;
};
