#pragma once
// The plan catalogue: its records, its request ("v1/plans", GET, no parameters) and the
// reused reply parser. The account tab builds the same plan record from its own
// "planlist" arrays, so the record and its key mapping live here once.
//
// Reply: "planList" is an array of group objects, each with "planGroupIconUrl",
// "planGroupTitle" and "planGroupList" (an array of plan objects). Elements that are not
// objects are skipped; a group without plans still gives its header row; a missing or
// non-array "planList" gives no rows.
//
// Main thread only (the parser is one instance per process, from the parser cache).

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

// The plan kinds that have a screen of their own.
inline constexpr std::uint64_t KQVPlanTypeAddRate = 1;
inline constexpr std::uint64_t KQVPlanTypeDream = 2;
inline constexpr std::uint64_t KQVPlanTypeSevenDays = 5;
// planStatus of a plan the user has running.
inline constexpr std::uint64_t KQVPlanStatusRunning = 2;
// planGroupType of the improve-earnings row style.
inline constexpr std::uint64_t KQVPlanGroupTypeImproveEarnings = 1;

// One plan product. Texts missing from the reply are empty, numbers 0.
struct QVPlanListItem {
    std::string planId;
    std::string planH5Url;
    std::string planImageUrl;
    std::string planDetailId;
    std::string planIconUrl;
    std::string planSubtitle;
    std::string planDesc;
    std::string planSecondDesc;
    std::string addNewUsersDesc;    // "newUsersDesc"
    std::string indexIconImageUrl;  // "newTagImageUrl"
    std::uint64_t planType = 0;
    std::uint64_t planStatus = 0;
    std::uint64_t planJumpType = 0;  // "jumpType" when present, else "planJumpType"
    std::uint64_t planGroupType = 0;

    // The record of one plan object (a value that is not an object gives an empty record).
    static std::shared_ptr<QVPlanListItem> itemWithDictionary(const nlohmann::json& dictionary);
};

// A group header row.
struct QVPlanGroupItem {
    std::string planGroupIconUrl;
    std::string planGroupTitle;

    static std::shared_ptr<QVPlanGroupItem> itemWithDictionary(const nlohmann::json& dictionary);
};

// One row of the plans tab: a group header or a plan (exactly one is set).
struct QVPlanListRow {
    std::shared_ptr<QVPlanGroupItem> group;
    std::shared_ptr<QVPlanListItem> plan;
};

class QVPlansListRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "v1/plans"; }
};

class QVPlanListParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVPlanListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVPlanListParser>();
    }

    // Empties itemList, then fills it in reply order: each group's header, then its plans.
    void parseData(const std::optional<nlohmann::json>& data) override;

    const std::vector<QVPlanListRow>& itemList() const { return itemList_; }

  private:
    std::vector<QVPlanListRow> itemList_;
};
