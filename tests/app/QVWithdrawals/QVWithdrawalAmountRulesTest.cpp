// The withdrawal page's amount rules as tables: what the live rule shows on every edit and
// what the submit rule decides, on exact amounts.

#include <gtest/gtest.h>

#include "QVWithdrawals/Model/QVWithdrawalAmountRules.h"
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"

namespace {

using Rules = QVWithdrawalAmountRules;

// assets 1,000.00, left today 800.00 of 5,000.00, least 1.00, single limit 500.00, count 2.
QVWithdrawalInfoItem standardInfo() {
    // The limits are spaced so that one can be broken alone: 500.01 is within the assets and the
    // 800.00 left today and breaks only the single limit.
    QVWithdrawalInfoItem info;
    info.currentAssets = "1000.00";
    info.singleDaySurplusAmount = "800.00";
    info.singleDayWithdrawAmount = "5000.00";
    info.minWithdrawAmount = "1.00";
    info.maxWithdrawAmount = "500.00";
    // Having free withdrawals left matters for small amounts: at 0, an amount of exactly 1 is
    // refused although it meets the least amount.
    info.availableWithDrawCount = 2;
    info.paymentPasswordStatus = 1;
    return info;
}

TEST(QVWithdrawalAmountRulesTest, ReadsTextsExactlyAndNeverRoundsUp) {
    struct Case {
        const char* text;
        std::int64_t fen;
    };
    // Reading stops at the first character that does not belong to a number, so "12.5元" gives 1250
    // fen and "1,234.00" only the 1 before the comma, 100 fen. A third decimal makes the whole
    // text count as no amount: "12.345" gives 0, not 1234. A leading space is skipped and a minus
    // sign is kept.
    const Case cases[] = {
        {"", 0},        {"0", 0},     {"0.001", 0},      {"12.345", 0},
        {"abc", 0},     {".", 0},     {"12", 1200},      {"12.", 1200},
        {"12.5", 1250}, {".5", 50},   {"0.01", 1},       {"12.5元", 1250},
        {" 7", 700},    {"-3", -300}, {"1,234.00", 100}, {"99999999.99", 9999999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rules::amountFromText(c.text).fen(), c.fen);
    }
    // Formatting adds the thousands comma and fills up to two decimals, so "1234.5" becomes
    // 1,234.50.
    EXPECT_EQ(Rules::formatAmount(Rules::kLeastAmountFormat, "1234.5"), "最少转出金额1,234.50元");
}

TEST(QVWithdrawalAmountRulesTest, LiveRule) {
    // The change is applied to a new standard record, so a case states only what differs from it.
    struct Case {
        const char* name;
        const char* amount;
        std::function<void(QVWithdrawalInfoItem&)> change;
        std::string warning;
    };
    const auto none = [](QVWithdrawalInfoItem&) {};
    // Missing assets warn even while the field is empty, whereas an empty or zero amount on a
    // normal account stays silent. Limits are inclusive: 500 passes a single limit of 500.00 and
    // 500.01 does not.
    const Case cases[] = {
        {"empty", "", none, ""},
        {"zero", "0", none, ""},
        {"a third decimal reads as no amount", "0.001", none, ""},
        {"no assets, whatever is typed", "5", [](auto& i) { i.currentAssets = "0"; },
         "暂无可转出金额"},
        {"no assets, empty", "", [](auto& i) { i.currentAssets = ""; }, "暂无可转出金额"},
        {"today's limit used up", "5", [](auto& i) { i.singleDaySurplusAmount = "0.00"; },
         "今日转出金额已经达到上限5,000.00元"},
        {"below the least", "0.99", none, "最少转出金额1.00元"},
        {"exactly the least", "1", none, ""},
        {"left today below the least", "0.7",
         [](auto& i) {
             // The 0.70 typed is above both the least amount, 0.60, and the 0.50 left today. The
             // least-amount text is still expected, so that comparison comes before the one with
             // what is left.
             i.singleDaySurplusAmount = "0.50";
             i.minWithdrawAmount = "0.60";
         },
         "最少转出金额0.60元"},
        {"no free count, exactly 1", "1", [](auto& i) { i.availableWithDrawCount = 0; },
         "实际到账金额不能为0元"},
        {"no free count, 1.01", "1.01", [](auto& i) { i.availableWithDrawCount = 0; }, ""},
        {"free count, least 0.5, 0.5", "0.5", [](auto& i) { i.minWithdrawAmount = "0.50"; }, ""},
        {"exactly the single limit", "500", none, ""},
        {"a fen above the single limit", "500.01", none, "单笔转出上限为500.00元，请分笔转出"},
        {"exactly what is left", "800", [](auto& i) { i.maxWithdrawAmount = "1000"; }, ""},
        {"a fen above what is left", "800.01", [](auto& i) { i.maxWithdrawAmount = "1000"; },
         "今日最多还可转出800.00元"},
        {"above the assets but within what is left", "900",
         [](auto& i) {
             i.maxWithdrawAmount = "5000";
             i.singleDaySurplusAmount = "5000";
         },
         ""},
        {"day limit 0", "100", [](auto& i) { i.singleDayWithdrawAmount = "0"; },
         "超过了当日可转出限额"},
        {"negative assets stop after the single limit", "100",
         [](auto& i) {
             // The 100 typed is within the single limit but above the 50 left. Only assets of
             // exactly zero count as none, and below zero the live rule ends before it looks at
             // what is left.
             i.currentAssets = "-1";
             i.singleDaySurplusAmount = "50";
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is rebuilt on each pass so that one case's change cannot reach the next.
        auto info = standardInfo();
        c.change(info);
        const std::string warning = Rules::liveWarning(info, c.amount);
        EXPECT_EQ(warning, c.warning);
        // The row shows the warning, or the least amount while submit stays off.
        const bool enabled = Rules::submitEnabled(warning, c.amount);
        // No warning does not by itself mean submit is on: "", "0" and "0.001" read as 0 fen, give
        // no warning and keep it off.
        EXPECT_EQ(enabled, warning.empty() && Rules::amountFromText(c.amount).fen() > 0);
        if (!enabled && warning.empty()) {
            EXPECT_EQ(Rules::warningRowText(info, warning),
                      Rules::formatAmount(Rules::kLeastAmountFormat, info.minWithdrawAmount));
        }
    }
}

// The submit rule reports a warning and a missing payment password separately. Unlike the live
// rule, it does not test the day limit and it goes on past negative assets.
TEST(QVWithdrawalAmountRulesTest, SubmitRuleDiffersWhereItShould) {
    struct Case {
        const char* name;
        const char* amount;
        std::function<void(QVWithdrawalInfoItem&)> change;
        std::string warning;
        // The default lets the cases that need no password leave this out.
        bool needsPassword = false;
    };
    const auto none = [](QVWithdrawalInfoItem&) {};
    const Case cases[] = {
        {"valid", "100", none, ""},
        {"empty", "", none, ""},
        {"empty with today's limit used up tests the limit first", "",
         [](auto& i) { i.singleDaySurplusAmount = "0"; }, "今日转出金额已经达到上限5,000.00元"},
        {"no assets", "100", [](auto& i) { i.currentAssets = "0"; }, "暂无可转出金额"},
        {"above what is left whatever the assets", "100",
         [](auto& i) {
             // The same figures give no warning in the live rule; here the 50 left today is
             // compared with the 100 and refused.
             i.currentAssets = "-1";
             i.singleDaySurplusAmount = "50";
         },
         "今日最多还可转出50.00元"},
        {"no day-limit test", "100", [](auto& i) { i.singleDayWithdrawAmount = "0"; }, ""},
        {"no payment password, valid amount", "100", [](auto& i) { i.paymentPasswordStatus = 0; },
         "", true},
        {"no payment password, bad amount warns first", "600",
         [](auto& i) { i.paymentPasswordStatus = 0; }, "单笔转出上限为500.00元，请分笔转出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = standardInfo();
        c.change(info);
        const auto check = Rules::submitCheck(info, c.amount);
        EXPECT_EQ(check.warning, c.warning);
        // For 600 without a payment password the warning is set and this flag stays false, so the
        // password is asked for only once the amount has passed.
        EXPECT_EQ(check.needsPaymentPassword, c.needsPassword);
    }
}

}  // namespace
