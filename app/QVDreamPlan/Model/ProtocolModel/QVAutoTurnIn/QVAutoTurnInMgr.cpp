#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"

#include <cmath>
#include <limits>

#include "platform/foundation/TextUtil.h"

namespace {

// A double into the 32-bit range, its fraction dropped; NaN counts as 0.
std::int32_t autoTurnInClampToInt32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (value <= lo) return std::numeric_limits<std::int32_t>::min();
    if (value >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(value));
}

// The pieces of the text between the occurrences of the separator.
std::vector<std::string> autoTurnInSplit(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

std::int32_t QVAutoTurnInMgr::handleCalculateIntegerTimesOfHundred(double amount,
                                                                   double minAmount) {
    // std::round takes halves away from zero; the hundreds are counted in 64 bits so the
    // product cannot wrap before it is brought back into range.
    const double hundreds = std::isnan(amount) ? 0 : std::round(amount / 100.0);
    const std::int64_t n = autoTurnInClampToInt32(hundreds);
    std::int64_t r = n * 100;
    if (r < std::numeric_limits<std::int32_t>::min()) r = std::numeric_limits<std::int32_t>::min();
    if (r > std::numeric_limits<std::int32_t>::max()) r = std::numeric_limits<std::int32_t>::max();
    const auto rounded = static_cast<std::int32_t>(r);
    if (rounded < 0) return rounded;
    if (minAmount >= rounded) return autoTurnInClampToInt32(minAmount);
    return rounded;
}

std::vector<std::string> QVAutoTurnInMgr::handleLoadWeekArray() {
    return {"每周一", "每周二", "每周三", "每周四", "每周五", "每周六", "每周日"};
}

std::vector<std::string> QVAutoTurnInMgr::handleLoadMonthArray() {
    std::vector<std::string> labels;
    labels.reserve(28);
    for (int day = 1; day <= 28; ++day) labels.push_back("每月" + std::to_string(day) + "日");
    return labels;
}

std::vector<std::string> QVAutoTurnInMgr::handleGetSpecialArray(
    const std::string& text, const std::string& separatedString) {
    const auto pieces = autoTurnInSplit(text, separatedString);
    std::vector<std::string> kept;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (!pieces[i].empty() && pieces[i] != "元") kept.push_back(pieces[i]);
    }
    if (kept.empty()) return {};
    std::string plain;
    for (const auto& piece : autoTurnInSplit(text, "##")) plain += piece;
    std::vector<std::string> result{plain};
    result.insert(result.end(), kept.begin(), kept.end());
    return result;
}

std::optional<platform::ui::AttributedString> QVAutoTurnInMgr::handleGetMutableAttributedString(
    const std::string& text, const std::vector<std::string>& specialStringArray,
    const std::vector<platform::ui::TextAttributes>& attributeArray) {
    if (specialStringArray.empty() || specialStringArray.size() > attributeArray.size())
        return std::nullopt;
    platform::ui::AttributedString result(text);
    for (std::size_t i = 0; i < specialStringArray.size(); ++i) {
        const std::string& piece = specialStringArray[i];
        const std::size_t at = piece.empty() ? std::string::npos : text.find(piece);
        if (at == std::string::npos) continue;
        // Ranges count UTF-16 units, as the platform's texts do.
        const std::size_t location = platform::utf16Length(text.substr(0, at));
        const std::size_t length = platform::utf16Length(piece);
        result.addAttributes(attributeArray[i], platform::ui::TextRange{location, length});
    }
    return result;
}
