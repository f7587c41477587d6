/*
 * Turns the product page's replies into plain records and cuts the lock-period step texts into the
 * upper and lower words a row shows. The two sales records come back by value, while the
 * introduction and lock-period factories answer nullptr for a value that is not an object, so
 * their callers must test the pointer. A step text is stored whole; the Top and Bottom getters
 * split it again on each call and put dashes in place of a missing part.
 */
#include "QVSevenDaysPlan/Model/ItemModel/QVSevenDaysDetailItems.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// "a##b##c" -> {"a", "b", "c"}; a text without "##" is its own only part.
std::vector<std::string> sevenDaysSplitAtDoubleHash(const std::string& text) {
    // With "03-01##Fri" the first find gives 5, so "03-01" is stored and start becomes 7; the next
    // find gives npos and "Fri" ends the loop.
    constexpr std::string_view kSeparator = "##";
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto found = text.find(kSeparator, start);
        if (found == std::string::npos) {
            // The rest is stored even when empty, so the result has at least one part: "" gives
            // {""} and "a##" gives {"a", ""}. The front() in getFirstString depends on this.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, found - start));
        start = found + kSeparator.size();
    }
}

// The nullopt fallback keeps a missing step apart from an empty one; with "" as fallback the top
// getters would show a blank instead of dashes.
std::optional<std::string> sevenDaysOptionalText(const nlohmann::json& data, std::string_view key) {
    return stringValueForKey(data, key, std::nullopt);
}

}  // namespace

QVTodaySalesStatusItem QVTodaySalesStatusItem::fromJSON(const nlohmann::json& data) {
    QVTodaySalesStatusItem item;
    item.todayHaveSoldAmount = stringValueForKey(data, "todayHaveSoldAmount", "");
    item.todaySurplusAmount = stringValueForKey(data, "todaySurplusAmount", "");
    item.todayHaveSoldRate = longLongValueForKey(data, "todayHaveSoldRate", 0);
    return item;
}

QVNextTermSalesStatusItem QVNextTermSalesStatusItem::fromJSON(const nlohmann::json& data) {
    QVNextTermSalesStatusItem item;
    item.nextSaleTime = doubleValueForKey(data, "nextSaleTime", 0);
    item.nextSaleAmount = stringValueForKey(data, "nextSaleAmount", "");
    item.nextSaleAmountDescription = stringValueForKey(data, "nextSaleAmountDescription", "");
    return item;
}

std::shared_ptr<QVProductIntroduceItem> QVProductIntroduceItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVProductIntroduceItem>();
    item->introduceImageUrl = stringValueForKey(data, "introduceImageUrl", "");
    item->introduceTitle = stringValueForKey(data, "introduceTitle", "");
    item->introduceContent = stringValueForKey(data, "introduceContent", "");
    return item;
}

std::shared_ptr<QVDetailCenterContentItem> QVDetailCenterContentItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVDetailCenterContentItem>();
    item->lockDesc = stringValueForKey(data, "lockDesc", "");
    item->feelingsDesc = stringValueForKey(data, "feelingsDesc", "");
    item->startDateDesc = sevenDaysOptionalText(data, "startDateDesc");
    item->endDateDesc = sevenDaysOptionalText(data, "endDateDesc");
    item->unlockDesc = sevenDaysOptionalText(data, "unlockDesc");
    return item;
}

std::optional<std::string> QVDetailCenterContentItem::getFirstString(
    const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return sevenDaysSplitAtDoubleHash(*text).front();
}

std::optional<std::string> QVDetailCenterContentItem::getSecondString(
    const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto parts = sevenDaysSplitAtDoubleHash(*text);
    // Parts after the second are ignored. "a##" does have a second part, the empty one, so the
    // bottom getter then returns "" and not "--".
    if (parts.size() < 2) return std::nullopt;
    return parts[1];
}

std::string QVDetailCenterContentItem::startDateTopDesc() const {
    return getFirstString(startDateDesc).value_or("--/--");
}
std::string QVDetailCenterContentItem::startDateBottomDesc() const {
    return getSecondString(startDateDesc).value_or("--");
}
std::string QVDetailCenterContentItem::endDateTopDesc() const {
    return getFirstString(endDateDesc).value_or("--/--");
}
std::string QVDetailCenterContentItem::endDateBottomDesc() const {
    return getSecondString(endDateDesc).value_or("--");
}
std::string QVDetailCenterContentItem::unlockTopDesc() const {
    return getFirstString(unlockDesc).value_or("--");
}
std::string QVDetailCenterContentItem::unlockBottomDesc() const {
    return getSecondString(unlockDesc).value_or("--");
}
