// The join page's amount and coupon rules as tables: the most a user can join, the warning
// and button of a settled ruler value, and the coupon the optimizer picks.

#include <gtest/gtest.h>

#include "QVSevenDaysPlan/Model/QVSevenDaysJoinRules.h"

namespace {

using W = QVSevenDaysJoinWarning;
using B = QVSevenDaysJoinButton;

// The tables below are written in whole yuan, which keeps the rows short and their numbers easy to
// compare.
QVMoney joinRulesYuan(std::int64_t y) { return QVMinInvestAmountItem::fromYuan(y); }

// Limits in the order of the tables: the minimum, the step of the grid, the remaining quota, the
// money that can be paid from the balance, and the card's single limit. A card limit of 0 stands
// for no card.
QVMinInvestAmountItem joinRulesLimits(std::int64_t min, std::int64_t base, std::int64_t plan,
                                      std::int64_t payable, std::int64_t card) {
    QVMinInvestAmountItem item;
    item.minInvestAmount = joinRulesYuan(min);
    item.baseAmount = joinRulesYuan(base);
    item.planBalance = joinRulesYuan(plan);
    item.amountToInvest = joinRulesYuan(payable);
    item.singleLimitMoney = joinRulesYuan(card);
    return item;
}

// The buy amount stays text, as in the coupon itself, so a test can also pass one that is not a
// number.
std::shared_ptr<QVAddRateExperienceGoldListItem> joinRulesCoupon(const std::string& id,
                                                                 const std::string& buyAmount) {
    auto item = std::make_shared<QVAddRateExperienceGoldListItem>();
    item->experienceGoldId = id;
    item->experienceGoldBuyAmount = buyAmount;
    return item;
}

}  // namespace

// The power is the larger of the payable money and the card limit, capped by the quota: in the
// first row max(8000, 50000) = 50000, cut to 20000. The ruler's maximum is the power rounded down
// to the step, so 3050 becomes 3000 with a step of 100.
TEST(QVSevenDaysJoinRulesTest, MaxBuyPowerAndRulerMaximum) {
    struct Row {
        QVMinInvestAmountItem limits;
        std::int64_t power, maximum;
    } rows[] = {
        {joinRulesLimits(1000, 100, 20000, 8000, 50000), 20000, 20000},
        {joinRulesLimits(1000, 100, 20000, 8000, 0), 8000, 8000},
        {joinRulesLimits(1000, 100, 10000, 8000, 30000), 10000, 10000},
        {joinRulesLimits(1000, 100, 100000, 3050, 0), 3050, 3000},  // maximum on the grid
        {joinRulesLimits(1000, 100, 0, 3000, 5000), 0, 0},          // quota used up
        {joinRulesLimits(1000, 0, 5000, 3050, 0), 3050, 3050},      // no base: no grid, no division
    };
    for (const auto& row : rows) {
        EXPECT_EQ(QVSevenDaysJoinRules::userMaxBuyPower(row.limits), joinRulesYuan(row.power));
        EXPECT_EQ(QVSevenDaysJoinRules::rulerMaximum(row.limits), joinRulesYuan(row.maximum));
    }
}

TEST(QVSevenDaysJoinRulesTest, SettledValueWarningsAndButton) {
    const auto plain = QVSevenDaysRulerFlags{};
    // Sets the flags of a moved ruler; the two flags of an emptied field keep their defaults and
    // are set by hand below.
    auto flags = [](bool dragging, bool corrected, bool below = false) {
        QVSevenDaysRulerFlags f;
        f.dragging = dragging;
        f.corrected = corrected;
        f.belowMinimum = below;
        return f;
    };
    // An emptied field comes in two forms, by a deletion and otherwise. Both rows pass the value
    // 1000, which is the minimum, yet get other results than the plain minimum: the flag counts
    // before the value.
    QVSevenDaysRulerFlags emptied;
    emptied.emptyEntry = true;
    emptied.deletion = true;
    QVSevenDaysRulerFlags emptiedQuietly;
    emptiedQuietly.emptyEntry = true;
    // Without a card the payable 8000 is the upper edge. In the next one only 500 can be paid,
    // less than the minimum, so the warning speaks of the money and not of the minimum.
    const auto normal = joinRulesLimits(1000, 100, 100000, 8000, 0);
    const auto poor = joinRulesLimits(1000, 100, 100000, 500, 0);
    // Here max(8000, 50000) is cut by the quota to 6000, so the quota is what stops the drag. In
    // the one below the card's 5000 exceeds the payable 3000 and is itself the edge.
    const auto quotaSmallest = joinRulesLimits(1000, 100, 6000, 8000, 50000);
    const auto cardBetween = joinRulesLimits(1000, 100, 100000, 3000, 5000);
    // Only the two values below the minimum disable the button. Deleting the entry leaves it as it
    // was, and the other rows let the agreement decide, even when a warning is shown.
    struct Row {
        const char* name;
        QVMinInvestAmountItem limits;
        std::int64_t value;
        QVSevenDaysRulerFlags flags;
        W warning;
        B button;
    } rows[] = {
        {"emptied by deleting", normal, 1000, emptied, W::LessThanMin, B::Keep},
        {"emptied otherwise", normal, 1000, emptiedQuietly, W::Keep, B::FollowAgreement},
        {"below the minimum", normal, 900, plain, W::LessThanMin, B::Disable},
        {"below the minimum, cannot pay it", poor, 900, plain, W::AvailableLess, B::Disable},
        {"the minimum raised from below", normal, 1000, flags(false, false, true), W::LessThanMin,
         B::FollowAgreement},
        {"the minimum corrected onto the grid", normal, 1000, flags(false, true), W::NotMultiple,
         B::FollowAgreement},
        {"the minimum, plain", normal, 1000, plain, W::Hide, B::FollowAgreement},
        {"dragged to the payable edge, no card", normal, 8000, flags(true, false),
         W::AvailableAmount, B::FollowAgreement},
        {"dragged to the quota", quotaSmallest, 6000, flags(true, false), W::PlanBalance,
         B::FollowAgreement},
        {"dragged to the card limit", cardBetween, 5000, flags(true, false), W::CardSingleLimit,
         B::FollowAgreement},
        {"corrected in the middle", normal, 4000, flags(false, true), W::NotMultiple,
         B::FollowAgreement},
        {"in the middle", normal, 4000, plain, W::Hide, B::FollowAgreement},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result =
            QVSevenDaysJoinRules::settledValue(joinRulesYuan(row.value), row.limits, row.flags);
        EXPECT_EQ(result.warning, row.warning);
        EXPECT_EQ(result.button, row.button);
    }
}

TEST(QVSevenDaysJoinRulesTest, WarningTextsGroupTheMoney) {
    // The quota of 12345 is printed as it is, while the payable 8050 is first rounded down to the
    // step of 100 and shows as 8,000.00.
    const auto item = joinRulesLimits(1000, 100, 12345, 8050, 50000);
    EXPECT_EQ(QVSevenDaysJoinRules::warningText(W::LessThanMin, item), "不能低于1,000.00元哦~");
    EXPECT_EQ(QVSevenDaysJoinRules::warningText(W::AvailableLess, item),
              "您可支付的余额不足1,000.00元哦~");
    EXPECT_EQ(QVSevenDaysJoinRules::warningText(W::NotMultiple, item), "需要加入100.00的整数倍哦~");
    EXPECT_EQ(QVSevenDaysJoinRules::warningText(W::PlanBalance, item),
              "剩余可加入金额为12,345.00元");
    EXPECT_EQ(QVSevenDaysJoinRules::warningText(W::AvailableAmount, item),
              "您的可转出资产金额为8,000.00元")
        << "the payable money on the grid";
    EXPECT_EQ(QVSevenDaysJoinRules::warningText(W::CardSingleLimit, item),
              "您的银行卡单笔限额为50,000.00元");
    EXPECT_EQ(QVSevenDaysJoinRules::warningText(W::Hide, item), "");
}

// The search takes the last coupon the amount reaches and then goes back to the first one with the
// same buy amount. For 6000 the last reachable is c at 5000, and b has the same amount, so the
// index is 1.
TEST(QVSevenDaysJoinRulesTest, OptimizerPicksTheFirstOfTheLastReachableGroup) {
    const QVExperienceGoldList coupons = {
        joinRulesCoupon("a", "1000"), joinRulesCoupon("b", "5000"), joinRulesCoupon("c", "5000"),
        joinRulesCoupon("d", "20000")};
    // At exactly this amount no coupon is chosen, even though "a" asks for no more than 1000.
    const auto min = joinRulesYuan(1000);
    struct Row {
        const char* name;
        std::int64_t amount;
        std::optional<std::size_t> chosen;
    } rows[] = {
        {"6000 reaches the 5000 pair and the 1000", 6000, 1},
        {"the minimum itself collapses the row", 1000, std::nullopt},
        {"above the minimum, only the 1000", 1500, 0},
        {"everything", 20000, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QVSevenDaysJoinRules::bestCouponIndex(joinRulesYuan(row.amount), min, coupons),
                  row.chosen);
    }
    // An unreadable buy amount counts as out of reach. Read as zero it would be reachable with
    // 2000, and the result would be 1 instead of none.
    const QVExperienceGoldList high = {joinRulesCoupon("x", "8000"),
                                       joinRulesCoupon("y", "not an amount")};
    EXPECT_EQ(QVSevenDaysJoinRules::bestCouponIndex(joinRulesYuan(2000), min, high), std::nullopt)
        << "below every buy amount";
    EXPECT_EQ(QVSevenDaysJoinRules::bestCouponIndex(joinRulesYuan(2000), min, {}), std::nullopt);
}

// Text with a fraction is accepted only when the fraction is zero: "5000.00" is 5000, "12.5" is
// nothing. Twenty nines do not fit into 64 bits and give no amount, rather than a wrapped one.
TEST(QVSevenDaysJoinRulesTest, AmountTextsAreWholeYuan) {
    EXPECT_EQ(QVSevenDaysJoinRules::amountFromText("2350"), joinRulesYuan(2350));
    EXPECT_EQ(QVSevenDaysJoinRules::amountFromText(""), std::nullopt);
    EXPECT_EQ(QVSevenDaysJoinRules::amountFromText("12.5"), std::nullopt);
    EXPECT_EQ(QVSevenDaysJoinRules::amountFromText("5000.00"), joinRulesYuan(5000));
    EXPECT_EQ(QVSevenDaysJoinRules::amountFromText("-5"), std::nullopt);
    EXPECT_EQ(QVSevenDaysJoinRules::amountFromText("99999999999999999999"), std::nullopt);
    // Plain digits without grouping, unlike the warning texts, so amountFromText can read the
    // result back.
    EXPECT_EQ(QVSevenDaysJoinRules::amountText(joinRulesYuan(12345)), "12345");
}
