#pragma once
// The withdrawal page's amount rules: the warning the live rule gives on every edit of the
// amount field and the one the submit rule gives when the user taps submit.
//
// Every amount is exact (QVMoney). A text reads as its leading decimal number ("12.5元"
// is 12.50); an empty text or one that does not begin with a number reads as 0. A text
// with more than two decimals is never rounded: it reads as 0 as well, so it can neither
// pass a limit nor be sent. Comparisons are exact; < and > are strict, <= is not.
// Pure functions: any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "QVBaseLib/QVUtils/QVMoney.h"

struct QVWithdrawalInfoItem;

class QVWithdrawalAmountRules {
  public:
    static constexpr const char* kNoAssetsText = "暂无可转出金额";
    static constexpr const char* kDayLimitReachedFormat = "今日转出金额已经达到上限%@元";
    static constexpr const char* kLeastAmountFormat = "最少转出金额%@元";
    static constexpr const char* kZeroArrivalText = "实际到账金额不能为0元";
    static constexpr const char* kSingleLimitFormat = "单笔转出上限为%@元，请分笔转出";
    static constexpr const char* kDayLeftFormat = "今日最多还可转出%@元";
    static constexpr const char* kOverDayLimitText = "超过了当日可转出限额";

    // The value of a text as the rules read it (see above).
    static QVMoney amountFromText(std::string_view text);
    // The text the requests send: the amount the rules read, in the server's form ("100."
    // goes as "100.00"; a plain "100" as typed).
    static std::string textToSend(std::string_view text);
    // "1,234.50": the amount inside the rule texts.
    static std::string currencyText(std::string_view amountText);
    // The format with its "%@" replaced by the amount's currency text.
    static std::string formatAmount(const char* format, std::string_view amountText);

    // The live rule: the warning for the typed amount ("" for none).
    static std::string liveWarning(const QVWithdrawalInfoItem& info, std::string_view amount);

    struct SubmitCheck {
        std::string warning;                // "" for none
        bool needsPaymentPassword = false;  // the set-password prompt instead of a warning
    };
    // The submit rule: tests the day's limit before the amount, tests what is left today
    // whatever the assets, has no day-limit test, and asks for a payment password last.
    static SubmitCheck submitCheck(const QVWithdrawalInfoItem& info, std::string_view amount);

    // What the warning row shows for a warning: the warning itself, or the least amount when
    // the warning is empty.
    static std::string warningRowText(const QVWithdrawalInfoItem& info, std::string_view warning);
    // Whether submit is enabled after a warning: none, and an amount above 0.
    static bool submitEnabled(std::string_view warning, std::string_view amount);
};
