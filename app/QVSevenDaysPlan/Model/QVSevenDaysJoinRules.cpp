/*
 * Judges a settled ruler amount against the limits in QVMinInvestAmountItem and picks the warning,
 * the button state and the coupon that go with it. settledValue returns a warning, which
 * warningText turns into display text with the figure from warningAmount. Both the judging and the
 * text use availableStepAmount for the rounded payable money. Amounts are compared and rounded in
 * fen, 100 to the yuan.
 */
#include "QVSevenDaysPlan/Model/QVSevenDaysJoinRules.h"

#include <algorithm>
#include <charconv>

namespace QVSevenDaysJoinRules {

namespace {
using W = QVSevenDaysJoinWarning;

// The ceiling equals 1e14 fen, far below the int64 limit of about 9.2e18, so an accepted amount
// leaves ample room for arithmetic in fen.
constexpr std::int64_t kJoinRulesYuanCeiling = 1'000'000'000'000;

std::string joinFormat(const char* format, const std::string& amount) {
    std::string text = format;
    const auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, amount);
    return text;
}

// The multiple rule: the corrected flag shows the multiple warning, else hides it.
W joinMultipleRule(const QVSevenDaysRulerFlags& flags) {
    return flags.corrected ? W::NotMultiple : W::Hide;
}
}  // namespace

QVMoney userMaxBuyPower(const QVMinInvestAmountItem& limits) {
    // The larger of the two sources counts, not their sum, and the quota caps it last: a card
    // limit of 3,000, payable money of 1,250 and a quota of 2,000 give 2,000.
    return std::min(std::max(limits.singleLimitMoney, limits.amountToInvest), limits.planBalance);
}

QVMoney rulerMaximum(const QVMinInvestAmountItem& limits) {
    if (limits.planBalance.isZero()) return {};
    const QVMoney top = userMaxBuyPower(limits);
    const std::int64_t base = limits.baseAmount.fen();
    if (base <= 0) return top;
    // Integer division drops the remainder: with a base of 100 yuan (10000 fen) and a top of 1,250
    // yuan (125000 fen), 12 whole steps give 1,200 yuan. The guard above must come first, as a
    // base of 0 would divide by zero.
    return QVMoney::fromFen(top.fen() / base * base);
}

QVMoney availableStepAmount(const QVMinInvestAmountItem& limits) {
    const std::int64_t base = limits.baseAmount.fen();
    if (base <= 0) return limits.amountToInvest;
    return QVMoney::fromFen(limits.amountToInvest.fen() / base * base);
}

bool isMultipleOfBase(QVMoney amount, const QVMinInvestAmountItem& limits) {
    const std::int64_t base = limits.baseAmount.fen();
    return base <= 0 || amount.fen() % base == 0;
}

QVMoney warningAmount(QVSevenDaysJoinWarning warning, const QVMinInvestAmountItem& limits) {
    switch (warning) {
        case W::AvailableLess:
        case W::LessThanMin:
            return limits.minInvestAmount;
        case W::NotMultiple:
            return limits.baseAmount;
        case W::PlanBalance:
            return limits.planBalance;
        case W::AvailableAmount:
            return availableStepAmount(limits);
        case W::CardSingleLimit:
            return limits.singleLimitMoney;
        default:
            return {};
    }
}

std::string warningText(QVSevenDaysJoinWarning warning, const QVMinInvestAmountItem& limits) {
    const std::string money = warningAmount(warning, limits).groupedText();
    switch (warning) {
        case W::AvailableLess:
            return joinFormat("您可支付的余额不足%@元哦~", money);
        case W::LessThanMin:
            return joinFormat("不能低于%@元哦~", money);
        case W::NotMultiple:
            return joinFormat("需要加入%@的整数倍哦~", money);
        case W::PlanBalance:
            return joinFormat("剩余可加入金额为%@元", money);
        case W::AvailableAmount:
            return joinFormat("您的可转出资产金额为%@元", money);
        case W::CardSingleLimit:
            return joinFormat("您的银行卡单笔限额为%@元", money);
        default:
            return {};
    }
}

// With a minimum of 1,000, a base of 100, payable money of 1,250, no card and a quota of 5,000, a
// dragged 1,200 equals the step and yields AvailableAmount. With a card limit of 3,000 added, the
// same drag gets the multiple rule's answer, and a value of 3,000 yields CardSingleLimit.
QVSevenDaysSettledResult settledValue(QVMoney v, const QVMinInvestAmountItem& limits,
                                      const QVSevenDaysRulerFlags& flags) {
    QVSevenDaysSettledResult result;
    const bool moved = flags.dragging || flags.corrected;
    const QVMoney step = availableStepAmount(limits);
    // A value on the payable edge: without a card the payable money is the limit to name,
    // with one the card may pay more, so only the multiple rule speaks.
    const auto payableEdge = [&] {
        return limits.singleLimitMoney.isZero() ? W::AvailableAmount : joinMultipleRule(flags);
    };
    // An empty entry is settled before v is looked at. Deleting down to empty warns and keeps the
    // button; an empty entry without deletion sets the button and keeps the warning.
    if (flags.emptyEntry) {
        if (flags.deletion) {
            result.warning = W::LessThanMin;
        } else {
            result.button = QVSevenDaysJoinButton::FollowAgreement;
        }
        return result;
    }
    if (v < limits.minInvestAmount) {
        result.button = QVSevenDaysJoinButton::Disable;
        // The payable money decides the text: 800 against a minimum of 1,000 gives AvailableLess,
        // while 1,250 gives LessThanMin.
        result.warning =
            limits.amountToInvest < limits.minInvestAmount ? W::AvailableLess : W::LessThanMin;
        return result;
    }
    result.button = QVSevenDaysJoinButton::FollowAgreement;
    if (v == limits.minInvestAmount) {
        if (flags.belowMinimum) {
            result.warning = W::LessThanMin;
        } else if (v == limits.planBalance && moved) {
            result.warning = W::PlanBalance;
        } else if (v == step && moved) {
            result.warning = payableEdge();
        } else {
            result.warning = joinMultipleRule(flags);
        }
        return result;
    }
    if (limits.planBalance > limits.amountToInvest) {
        result.warning = v == step && moved ? payableEdge() : joinMultipleRule(flags);
    } else {
        result.warning =
            v == limits.planBalance && moved ? W::PlanBalance : joinMultipleRule(flags);
    }
    const QVMoney m = std::max(limits.singleLimitMoney, limits.amountToInvest);
    const QVMoney top = std::min(m, limits.planBalance);
    // These checks replace the warning chosen above, whether or not the ruler moved, and their
    // order settles ties: quota first, then payable money, then card limit.
    if (v == top && v == limits.planBalance) {
        result.warning = W::PlanBalance;
    } else if (v == top && v == m && v == limits.amountToInvest) {
        result.warning = W::AvailableAmount;
    } else if (v == top && v == m && v == limits.singleLimitMoney) {
        result.warning = W::CardSingleLimit;
    }
    return result;
}

std::optional<QVMoney> amountFromText(const std::string& text) {
    std::int64_t yuan = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, yuan);
    // from_chars must consume the whole text, so "1000.00" stops at the point and goes on to the
    // parse below, as does a number too large for int64.
    if (ec == std::errc() && end == last) {
        if (yuan < 0 || yuan > kJoinRulesYuanCeiling) return std::nullopt;
        return QVMinInvestAmountItem::fromYuan(yuan);
    }
    // A server text may carry zero decimals ("5000.00"); fen are no whole amount.
    const auto money = QVMoney::parse(text);
    if (!money || money->isNegative() || money->fen() % 100 != 0 ||
        money->fen() / 100 > kJoinRulesYuanCeiling)
        return std::nullopt;
    return money;
}

std::string amountText(QVMoney amount) {
    return std::to_string(QVMinInvestAmountItem::yuan(amount));
}

std::optional<std::size_t> bestCouponIndex(QVMoney amount, QVMoney minInvestAmount,
                                           const QVExperienceGoldList& coupons) {
    if (amount <= minInvestAmount) return std::nullopt;
    std::optional<std::size_t> chosen;
    std::string groupBuyAmount;
    // Walks from the last coupon to the first; the decrement inside the condition ends the
    // unsigned index at 0 and copes with an empty list. For an amount of 2,000 and buy amounts
    // 500, 1000, 1000 and 5000, index 3 is out of reach, 2 sets the group, 1 takes over and 0
    // differs, so 1 is returned.
    for (std::size_t i = coupons.size(); i-- > 0;) {
        const auto& coupon = coupons[i];
        if (!coupon) continue;
        // A buy amount that is no amount can never be reached.
        const auto need = QVMoney::parse(coupon->experienceGoldBuyAmount);
        if (!need || amount < *need) continue;
        if (!chosen) {
            chosen = i;
            groupBuyAmount = coupon->experienceGoldBuyAmount;
        } else if (coupon->experienceGoldBuyAmount == groupBuyAmount) {
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace QVSevenDaysJoinRules
