// The typed amount against the card's limits: the live check while typing and the check
// of the buy tap, as one table each.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "QVBuy/QVBuyPresenter.h"

namespace {

// Limits are set in fen, so 100 * 100 is 100 yuan. The single limit (5,000 yuan) lies below the
// day's remainder (20,000 yuan), so an amount can break the first alone, as 5000.01 does, or both,
// as 20000.01 does.
QVBuyPaymentItem card(bool bound = true) {
    QVBuyPaymentItem item;
    item.minInvestAmount = QVMoney::fromFen(100 * 100);
    item.canRechargeAmount = QVMoney::fromFen(20000 * 100);
    item.singleLimitNumber = QVMoney::fromFen(5000 * 100);
    item.bindCardStatus = bound ? 1 : 0;
    return item;
}

// One row for both tables. A message of std::nullopt means the check must say nothing, which
// differs from an empty string.
struct CheckRow {
    const char* name;
    std::string text;
    bool agreed;
    QVBuyPaymentItem payment;
    bool enabled;
    std::optional<std::string> message;
};

TEST(QVBuyAmountCheckTest, LiveCheckWhileTyping) {
    QVBuyPaymentItem lowMinimum = card();
    // 50 fen is 0.50 yuan, so "0.5" meets the card's own minimum and the refusal can come only
    // from the fixed floor of one yuan.
    lowMinimum.minInvestAmount = QVMoney::fromFen(50);
    QVBuyPaymentItem fractionalMinimum = card();
    // 10050 fen is 100.50 yuan: typing "100" falls 50 fen short and is refused, while the live
    // message names the minimum in whole yuan, 100.
    fractionalMinimum.minInvestAmount = QVMoney::fromFen(10050);
    // The rows also fix precedence: 20000.01 breaks both card limits and must name the day's
    // remainder, not the single limit. Without a bound card neither limit applies while typing.
    // The twenty-digit text exceeds a signed 64-bit integer and must come back as an invalid
    // amount, not as one above a limit.
    const std::vector<CheckRow> rows = {
        {"empty", "", true, card(), false, std::nullopt},
        {"zero", "0", true, card(), false, std::nullopt},
        {"a point being typed", "100.", true, card(), true, std::nullopt},
        {"below the minimum", "99.99", true, card(), false, "最少要买入100元哦~"},
        {"minimum shown whole", "100", true, fractionalMinimum, false, "最少要买入100元哦~"},
        {"below one with a lower minimum", "0.5", true, lowMinimum, false, "买入金额不能低于1元"},
        {"one yuan", "1", true, lowMinimum, true, std::nullopt},
        {"the minimum", "100", true, card(), true, std::nullopt},
        {"not agreed", "100", false, card(), false, std::nullopt},
        {"above today's remainder", "20000.01", true, card(), false,
         "您的银行卡当日还可以支付20,000.00元"},
        {"above today's remainder, no card", "20000.01", true, card(false), true, std::nullopt},
        {"exactly the single limit", "5000.00", true, card(), true, std::nullopt},
        {"above the single limit", "5000.01", true, card(), false,
         "您的银行卡单笔最高可以支付5,000.00元"},
        {"three decimals", "100.123", true, card(), false, QVBuyPresenter::kAmountInvalid},
        {"very large", "99999999999999999999", true, card(), false, QVBuyPresenter::kAmountInvalid},
    };
    // Each row is copied because liveCheck may write to the payment record it gets, as the next
    // test shows with a negative remainder; the table itself is const.
    for (auto row : rows) {
        SCOPED_TRACE(row.name);
        const auto check = QVBuyPresenter::liveCheck(row.text, row.agreed, row.payment, nullptr);
        EXPECT_EQ(check.buttonEnabled, row.enabled);
        EXPECT_EQ(check.message, row.message);
    }
}

TEST(QVBuyAmountCheckTest, LiveCheckKeepsTheButtonOffDuringMaintenanceAndClampsTheRemainder) {
    QVBankMaintenanceInfoItem maintenance;
    maintenance.maintenanceStatus = 1;
    auto payment = card();
    // 100 with the agreement ticked passes in the table above, so the maintenance record alone
    // turns the button off here, and it does so without a message.
    auto check = QVBuyPresenter::liveCheck("100", true, payment, &maintenance);
    EXPECT_FALSE(check.buttonEnabled);
    EXPECT_FALSE(check.message);

    // A remainder of -500 fen is -5.00 yuan. It is raised to 0 first, so 100 is above it and the
    // message reads 0.00, not a negative sum.
    payment.canRechargeAmount = QVMoney::fromFen(-500);
    check = QVBuyPresenter::liveCheck("100", true, payment, nullptr);
    EXPECT_EQ(check.message, "您的银行卡当日还可以支付0.00元");
    EXPECT_TRUE(payment.canRechargeAmount.isZero()) << "kept at 0 in the record";
}

TEST(QVBuyAmountCheckTest, BuyTapCheck) {
    const std::vector<CheckRow> rows = {
        {"not agreed comes first", "", false, card(), false, QVBuyPresenter::kAgreementMissing},
        {"empty", "", true, card(), false, QVBuyPresenter::kAmountMissing},
        {"zero", "0.00", true, card(), false, QVBuyPresenter::kAmountMissing},
        {"below the minimum, in money form", "50", true, card(), false, "最少要买入100.00元哦~"},
        {"above today's remainder, no card", "20000.01", true, card(false), false,
         "您的银行卡当日还可以支付20,000.00元"},
        {"above the single limit", "5000.01", true, card(), false,
         "您的银行卡单笔最高可以支付5,000.00元"},
        {"more than two decimals", "100.001", true, card(), false, QVBuyPresenter::kAmountInvalid},
        {"passes", "1234.5", true, card(), true, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto check = QVBuyPresenter::buyCheck(row.text, row.agreed, row.payment);
        EXPECT_EQ(check.message, row.message);
        // At the tap a disabled result comes with a reason in each row, so the button follows from
        // the message. The live check differs: an empty field disables the button silently.
        EXPECT_EQ(check.buttonEnabled, !row.message.has_value());
    }
}

}  // namespace
