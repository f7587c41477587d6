#pragma once
// The code a flow hands the debit-card binding page to say where the user goes once the
// card is bound. The binding page reads only the card change (its title and result page);
// the set-password page routes by buy, withdrawal, web page and seven-days plan; every other
// code returns to the page that opened the binding.

#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"

// QVBindBankcardType itself, QVBindBankcardTypeBuy (1000), QVBindBankcardTypeWithdrawal
// (1001), QVBindBankcardTypeWeb (1008) and QVBindBankcardTypeSevenDaysPlan (1009) live with
// the payment password, which routes by them.
inline constexpr QVBindBankcardType QVBindBankcardTypeNone = 0;
inline constexpr QVBindBankcardType QVBindBankcardTypeChangeCard = 1002;
inline constexpr QVBindBankcardType QVBindBankcardTypeDreamPlan = 1003;
inline constexpr QVBindBankcardType QVBindBankcardTypeAddRatePlan = 1004;
inline constexpr QVBindBankcardType QVBindBankcardTypeSalaryPlan = 1005;
inline constexpr QVBindBankcardType QVBindBankcardTypeRentOrMortgagePlan = 1006;
inline constexpr QVBindBankcardType QVBindBankcardTypeCreditCardRepayment = 1007;

// Posted after a binding when an add-rate buy page, or a salary or rent/mortgage plan
// set-up page, lies beneath the binding page (the name equals the text).
inline constexpr const char KQVAddRateBindCardSuccessNotification[] =
    "KQVAddRateBindCardSuccessNotification";
inline constexpr const char KQVPlanBindCardSuccessNotification[] =
    "KQVPlanBindCardSuccessNotification";
