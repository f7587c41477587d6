#pragma once
// Records of the seven-days product page: today's sale, the next sale, the introduction
// rows, the lock-period row and the reservation dialog. Plain values filled from the detail
// and reservation replies; the amounts stay the server's display texts.
//
// Main thread only (they are read by the page and its rows).

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

struct QVTodaySalesStatusItem {
    std::string todayHaveSoldAmount;
    std::string todaySurplusAmount;
    std::int64_t todayHaveSoldRate = 0;  // percent, 0 to 100

    static QVTodaySalesStatusItem fromJSON(const nlohmann::json& data);
};

struct QVNextTermSalesStatusItem {
    // Milliseconds since 1970; whole milliseconds are exact in a double.
    double nextSaleTime = 0;
    std::string nextSaleAmount;
    std::string nextSaleAmountDescription;

    static QVNextTermSalesStatusItem fromJSON(const nlohmann::json& data);
};

struct QVProductIntroduceItem {
    std::string introduceImageUrl;
    std::string introduceTitle;
    std::string introduceContent;

    static std::shared_ptr<QVProductIntroduceItem> fromJSON(const nlohmann::json& data);
};

// The lock-period row: two descriptions and three steps, each step "upper##lower".
struct QVDetailCenterContentItem {
    std::string lockDesc;
    std::string feelingsDesc;
    std::optional<std::string> startDateDesc;
    std::optional<std::string> endDateDesc;
    std::optional<std::string> unlockDesc;

    static std::shared_ptr<QVDetailCenterContentItem> fromJSON(const nlohmann::json& data);

    // The parts of a text split at "##": the first (the whole text without one) and the
    // second; nothing for a missing text or a missing part.
    static std::optional<std::string> getFirstString(const std::optional<std::string>& text);
    static std::optional<std::string> getSecondString(const std::optional<std::string>& text);

    std::string startDateTopDesc() const;     // "--/--" when missing
    std::string startDateBottomDesc() const;  // "--"
    std::string endDateTopDesc() const;       // "--/--"
    std::string endDateBottomDesc() const;    // "--"
    std::string unlockTopDesc() const;        // "--"
    std::string unlockBottomDesc() const;     // "--"
};

// Marks the closing blank row of the product page.
struct QVSevenDayPlanDetailBlankItem {};

struct QVSevenDayReservationItem {
    std::string reservePromptTitle;
    std::string reservePromptContent;
};
