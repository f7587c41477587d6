#pragma once
// The rules the dream plan detail page applies to a manual save-in and to a stop.
//
// Save-in: an amount A is checked against the balance B and the amount still missing to
// the goal R, each taken as its two-decimal text, in whole fen (a balance of 99.999 counts
// as 100.00). The balance is tested first, then the remaining amount:
//   A <= B, A <= R: tip 0 and the button enabled when A is a whole, non-zero number of
//                   hundreds; tip 3 (and disabled) otherwise;
//   A <= B, A >  R: tip 1;
//   A >  B, A <= R: tip 2;
//   A >  B, A >  R: tip 1 when B >= R, else tip 2.
// Every tip but 0 disables the button.
//
// Stop: a user with a payment password confirms by password; one without a password but
// with a bound card or a card under review sets a password first; one with neither stops
// with the signed request and no password.
//
// Plain functions: any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "QVBaseLib/QVUtils/QVMoney.h"

// Tip types of the save-in tip card.
inline constexpr long QVDreamPlanSaveInTipNone = 0;
inline constexpr long QVDreamPlanSaveInTipAboveRemaining = 1;
inline constexpr long QVDreamPlanSaveInTipAboveBalance = 2;
inline constexpr long QVDreamPlanSaveInTipNotHundreds = 3;

// Check type and card code of the dream plan's payment confirmations.
inline constexpr std::uint64_t QVDreamPlanCheckPaymentPwdTypeSaveIn = 7;
inline constexpr std::uint64_t QVDreamPlanCheckPaymentPwdTypeStop = 8;
inline constexpr std::uint64_t QVDreamPlanBindBankcardType = 1003;

inline constexpr const char KQVDreamPlanSaveInActionType[] = "攒入金额";
inline constexpr const char KQVDreamPlanSaveInSuccessText[] = "攒入成功！又向梦想迈进一步！";
inline constexpr const char KQVDreamPlanNotHundredsTip[] = "攒入的金额需为100的整数倍哦~";

struct QVDreamPlanSaveInCheck {
    long tipShowType = QVDreamPlanSaveInTipNone;
    bool buttonEnabled = false;
};

enum class QVDreamPlanStopRoad { Password, SetPassword, WithoutPassword };

namespace QVDreamPlanSaveInRules {

// A yuan amount from a reply as its two-decimal text ("%.2f"), read back exactly.
QVMoney moneyFromYuan(double yuan);
// "%.2f" of the amount ("300.00").
std::string savingMoneyText(QVMoney amount);
// "1,200.00元", the payment confirmation's amount line.
std::string paymentAmountText(QVMoney amount);

QVDreamPlanSaveInCheck checkSavingMoney(QVMoney amount, QVMoney balance, QVMoney remaining);

// cardBound 1 = a card is bound; cardReview 0 = none under review; paymentPassword 1 = set.
QVDreamPlanStopRoad stopRoad(std::int64_t cardBound, std::uint64_t cardReview,
                             std::uint64_t paymentPassword);

}  // namespace QVDreamPlanSaveInRules
