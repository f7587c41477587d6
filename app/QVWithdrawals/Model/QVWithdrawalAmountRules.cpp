/*
 * Turns amount texts into exact money values and tests a typed withdrawal against the limits in a
 * QVWithdrawalInfoItem. The typed text and the limits go through the same reader, amountFromText,
 * so they compare as equals. Both liveWarning and submitCheck return at the first test that
 * matches, which makes the order of their tests part of the rules. Nothing is kept between calls.
 */
#include "QVWithdrawals/Model/QVWithdrawalAmountRules.h"

#include <cctype>

#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"

namespace {

// The leading "[+-]digits[.digits]" of a text, after leading blanks; "" when none.
std::string_view leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    // The point is taken only when a digit follows it: "100." yields "100", while ".5" is kept
    // whole.
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        std::size_t decimals = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j, ++decimals;
        if (decimals > 0) {
            i = j;
            digits += decimals;
        }
    }
    // A lone sign or point has no digits and yields nothing. The view points into the caller's
    // text and keeps the sign, so "-5" stays negative.
    return digits == 0 ? std::string_view{} : text.substr(start, i - start);
}

}  // namespace

// Limits that cannot be read also become 0, so a blank currentAssets counts as having no assets.
QVMoney QVWithdrawalAmountRules::amountFromText(std::string_view text) {
    const auto number = leadingNumber(text);
    if (number.empty()) return QVMoney{};
    // A third decimal is refused, never rounded: the amount reads as nothing.
    return QVMoney::parse(number).value_or(QVMoney{});
}

std::string QVWithdrawalAmountRules::textToSend(std::string_view text) {
    return amountFromText(text).wireText(text);
}

std::string QVWithdrawalAmountRules::currencyText(std::string_view amountText) {
    return amountFromText(amountText).groupedText();
}

std::string QVWithdrawalAmountRules::formatAmount(const char* format, std::string_view amountText) {
    std::string text = format;
    // Only the first "%@" is replaced; a format without one comes back unchanged.
    if (auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, currencyText(amountText));
    return text;
}

std::string QVWithdrawalAmountRules::liveWarning(const QVWithdrawalInfoItem& info,
                                                 std::string_view amount) {
    const QVMoney zero;
    const QVMoney a = amountFromText(amount);
    const QVMoney assets = amountFromText(info.currentAssets);
    const QVMoney left = amountFromText(info.singleDaySurplusAmount);
    const QVMoney dayLimit = amountFromText(info.singleDayWithdrawAmount);
    const QVMoney least = amountFromText(info.minWithdrawAmount);
    const QVMoney most = amountFromText(info.maxWithdrawAmount);
    const QVMoney one = QVMoney::fromFen(100);

    if (assets == zero) return kNoAssetsText;
    // No warning for an empty field, yet submit stays off because submitEnabled tests the amount
    // itself.
    if (a <= zero) return {};
    if (left == zero) return formatAmount(kDayLimitReachedFormat, info.singleDayWithdrawAmount);
    // When less is left today than the least amount, no amount can meet both limits, so every
    // positive one is refused here.
    if (a < least || left < least) return formatAmount(kLeastAmountFormat, info.minWithdrawAmount);
    if (info.availableWithDrawCount <= 0 && a <= one) return kZeroArrivalText;
    // With a single limit of 5000 and 3000 left today, 6000 gets the single-limit text and 4000
    // the day-left text.
    if (a > most) return formatAmount(kSingleLimitFormat, info.maxWithdrawAmount);
    if (assets > zero && a > left) return formatAmount(kDayLeftFormat, info.singleDaySurplusAmount);
    if (assets > zero && dayLimit == zero) return kOverDayLimitText;
    return {};
}

QVWithdrawalAmountRules::SubmitCheck QVWithdrawalAmountRules::submitCheck(
    const QVWithdrawalInfoItem& info, std::string_view amount) {
    const QVMoney zero;
    const QVMoney a = amountFromText(amount);
    const QVMoney assets = amountFromText(info.currentAssets);
    const QVMoney left = amountFromText(info.singleDaySurplusAmount);
    const QVMoney least = amountFromText(info.minWithdrawAmount);
    const QVMoney most = amountFromText(info.maxWithdrawAmount);
    const QVMoney one = QVMoney::fromFen(100);

    if (assets == zero) return {kNoAssetsText};
    if (left == zero) return {formatAmount(kDayLimitReachedFormat, info.singleDayWithdrawAmount)};
    // This result equals the one for an accepted amount; submitEnabled tells the two apart.
    if (a <= zero) return {};
    if (a < least || left < least)
        return {formatAmount(kLeastAmountFormat, info.minWithdrawAmount)};
    if (info.availableWithDrawCount <= 0 && a <= one) return {kZeroArrivalText};
    if (a > most) return {formatAmount(kSingleLimitFormat, info.maxWithdrawAmount)};
    if (a > left) return {formatAmount(kDayLeftFormat, info.singleDaySurplusAmount)};
    // Reached only by an amount that passed every limit, so the password prompt never hides a
    // warning.
    if (info.paymentPasswordStatus != 1) return {{}, true};
    return {};
}

std::string QVWithdrawalAmountRules::warningRowText(const QVWithdrawalInfoItem& info,
                                                    std::string_view warning) {
    // Pass submitEnabled the raw warning, not this text, which is filled even when nothing is
    // wrong.
    if (!warning.empty()) return std::string(warning);
    return formatAmount(kLeastAmountFormat, info.minWithdrawAmount);
}

bool QVWithdrawalAmountRules::submitEnabled(std::string_view warning, std::string_view amount) {
    return warning.empty() && amountFromText(amount) > QVMoney{};
}
