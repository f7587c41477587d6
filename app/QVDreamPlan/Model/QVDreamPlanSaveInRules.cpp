/*
 * Converts yuan amounts to money values and texts, and decides whether a save-in is allowed and
 * which way a stop is confirmed.
 */
#include "QVDreamPlan/Model/QVDreamPlanSaveInRules.h"

#include <cmath>
#include <cstdio>

namespace QVDreamPlanSaveInRules {

QVMoney moneyFromYuan(double yuan) {
    // NaN and infinity have no amount text, so they count as zero money.
    if (!std::isfinite(yuan)) return QVMoney();
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", yuan);
    return QVMoney::parse(text).value_or(QVMoney());
}

std::string savingMoneyText(QVMoney amount) { return amount.text(); }

std::string paymentAmountText(QVMoney amount) { return amount.groupedText() + "元"; }

QVDreamPlanSaveInCheck checkSavingMoney(QVMoney amount, QVMoney balance, QVMoney remaining) {
    constexpr std::int64_t kHundredFen = 100 * 100;
    const bool withinBalance = amount <= balance;
    const bool withinRemaining = amount <= remaining;
    if (withinBalance && withinRemaining) {
        // 300.00 is 30000 fen and leaves no remainder; 350.00 leaves 5000 and gets the hundreds
        // tip. Zero also divides evenly, hence its own test.
        if (!amount.isZero() && amount.fen() % kHundredFen == 0)
            return {QVDreamPlanSaveInTipNone, true};
        return {QVDreamPlanSaveInTipNotHundreds, false};
    }
    if (withinBalance) return {QVDreamPlanSaveInTipAboveRemaining, false};
    if (withinRemaining) return {QVDreamPlanSaveInTipAboveBalance, false};
    // With both limits exceeded, the tip names the lower one; a tie goes to the remaining amount.
    return {balance >= remaining ? QVDreamPlanSaveInTipAboveRemaining
                                 : QVDreamPlanSaveInTipAboveBalance,
            false};
}

QVDreamPlanStopRoad stopRoad(std::int64_t cardBound, std::uint64_t cardReview,
                             std::uint64_t paymentPassword) {
    // A set password decides first, whatever the card state.
    if (paymentPassword == 1) return QVDreamPlanStopRoad::Password;
    if (cardBound == 1 || cardReview != 0) return QVDreamPlanStopRoad::SetPassword;
    return QVDreamPlanStopRoad::WithoutPassword;
}

}  // namespace QVDreamPlanSaveInRules
