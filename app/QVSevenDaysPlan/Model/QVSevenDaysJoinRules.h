#pragma once
// The join page's amount and coupon rules, as plain functions over the limits, so the page
// and its tests share one statement of them. Amounts are whole yuan held as exact money; a
// base amount of 0 or less disables the multiple checks instead of dividing by it.
//
// Any thread (no state).

#include <cstdint>
#include <optional>
#include <string>

#include "QVSevenDaysPlan/Model/ItemModel/PurchaseInfo/QVMinInvestAmountItem.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/PurchaseInfo/QVPurchaseInfoParsers.h"

// The warning line under the amount ruler.
enum class QVSevenDaysJoinWarning {
    Keep,             // leave the line as it is
    Hide,             // hide the line
    AvailableLess,    // "您可支付的余额不足%@元哦~"       minInvestAmount
    LessThanMin,      // "不能低于%@元哦~"                 minInvestAmount
    NotMultiple,      // "需要加入%@的整数倍哦~"           baseAmount
    PlanBalance,      // "剩余可加入金额为%@元"            planBalance
    AvailableAmount,  // "您的可转出资产金额为%@元"        available step amount
    CardSingleLimit,  // "您的银行卡单笔限额为%@元"        singleLimitMoney
};

// The ruler's flags a settled value is judged with.
struct QVSevenDaysRulerFlags {
    bool emptyEntry = false;
    bool deletion = false;
    bool belowMinimum = false;
    bool corrected = false;
    bool dragging = false;
};

// What a settled value does to the button: disable it, follow the agreement box, or leave it.
enum class QVSevenDaysJoinButton { Disable, FollowAgreement, Keep };

struct QVSevenDaysSettledResult {
    QVSevenDaysJoinWarning warning = QVSevenDaysJoinWarning::Keep;
    QVSevenDaysJoinButton button = QVSevenDaysJoinButton::Keep;
};

namespace QVSevenDaysJoinRules {

// min(max(singleLimitMoney, amountToInvest), planBalance).
QVMoney userMaxBuyPower(const QVMinInvestAmountItem& limits);
// The ruler's maximum: userMaxBuyPower rounded down to a whole multiple of baseAmount (as is
// when the base is 0 or less); 0 when the quota is used up.
QVMoney rulerMaximum(const QVMinInvestAmountItem& limits);
// amountToInvest rounded down to a whole multiple of baseAmount (amountToInvest itself when
// the base is 0 or less).
QVMoney availableStepAmount(const QVMinInvestAmountItem& limits);
// Whether amount is a whole multiple of the base (true when the base is 0 or less).
bool isMultipleOfBase(QVMoney amount, const QVMinInvestAmountItem& limits);
// The amount the warning text shows for a warning.
QVMoney warningAmount(QVSevenDaysJoinWarning warning, const QVMinInvestAmountItem& limits);
// The warning text, money grouped with two decimals ("1,000.00"); empty for Keep/Hide.
std::string warningText(QVSevenDaysJoinWarning warning, const QVMinInvestAmountItem& limits);

// A settled ruler value (whole yuan) judged against the limits and the ruler's flags.
QVSevenDaysSettledResult settledValue(QVMoney value, const QVMinInvestAmountItem& limits,
                                      const QVSevenDaysRulerFlags& flags);

// A whole-yuan amount text ("1000", also "1000.00"), or nullopt for a text that is no whole
// amount.
std::optional<QVMoney> amountFromText(const std::string& text);
// "1000" for 1000 yuan.
std::string amountText(QVMoney amount);

// The optimizer: the index in coupons of the coupon to choose for the amount, or nullopt
// (row collapsed) when the amount is not above the minimum or no coupon is reachable. Of
// the coupons whose buy amount equals that of the last reachable coupon in the list, the
// first in the list wins.
std::optional<std::size_t> bestCouponIndex(QVMoney amount, QVMoney minInvestAmount,
                                           const QVExperienceGoldList& coupons);

}  // namespace QVSevenDaysJoinRules
