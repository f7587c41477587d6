#pragma once
// The dream plan lists:
//  - the current plans, older protocol "plan/loadDreamPlanCurrentList" (connection type
//    414), body "<session>&<statistics>&packageName=<package>": one card per plan, whether
//    another plan may be added and the total saved;
//  - the history, new protocol GET "v1/plan/dreamPlan/detailList" ("startIndex": the
//    cursor, "" for the first page; "dataType": 1 saving, 2 finished, 3 stopped; "count"
//    20): one page of rows of one state.
//
// The list parser is the reused instance of the per-class cache and keeps the list of its
// last parse: a reload compares with it so that only the cards whose progress changed
// animate (from their old value). The history parser starts every parse from no rows.
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVDreamPlan/Model/QVDreamPlanDetailItems.h"

inline constexpr QVConnectionType QVConnectionTypeDreamPlanCurrentList = 414;
inline constexpr const char KQVDreamPlanCurrentListPath[] = "plan/loadDreamPlanCurrentList";
inline constexpr const char KQVDreamPlanDetailListPath[] = "v1/plan/dreamPlan/detailList";
// The history's page size.
inline constexpr long KQVFixedAssetsDetailCount = 20;

// One card of the list page.
struct QVDreamPlanListItem {
    std::string backgroundImageUrl;
    std::string dreamPlanId;
    std::string dreamPlanTitle;
    std::string surplusDays;
    std::string goalMoney;
    std::string savedMoney;
    std::string savedMoneyDescription;
    // Saved fraction of the goal, 0 to 1 (a display value, never money).
    double dreamPlanProgress = 0;
    // Where the card's bar animation starts.
    double dreamPlanBeginProgress = 0;
    // YES once the card's bar has been drawn.
    bool isAnimationed = false;
};
using QVDreamPlanListItemList = std::vector<std::shared_ptr<QVDreamPlanListItem>>;

// One history row; every field as sent ("" when missing).
struct QVDreamPlanDetailListItem {
    std::string dreamPlanId;
    std::string planAmount;
    std::string planTitle;
    std::string planTime;
    std::string planTypeDescription;
    // The paging cursor: the next page starts after this row.
    std::string indexId;

    static std::shared_ptr<QVDreamPlanDetailListItem> fromJSON(const nlohmann::json& json);
};
using QVDreamPlanDetailListItemList = std::vector<std::shared_ptr<QVDreamPlanDetailListItem>>;

class QVDreamPlanListBuilder : public QVJsonBuilder {
  public:
    QVDreamPlanListBuilder();
    static std::shared_ptr<QVDreamPlanListBuilder> jsonBuilderWithSelfClass();
    void buildPostData() override;
};

class QVDreamPlanListParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVDreamPlanListParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;
    // Carries the bar state of the retained list over to the new one.
    void handleDreamPlanIsAnimatedEvent(QVDreamPlanListItemList& newList);

    const QVDreamPlanListItemList& itemList() const { return itemList_; }
    std::int64_t showAddDreamPlanType() const { return showAddDreamPlanType_; }
    const std::string& dreamPlanTotalAmount() const { return dreamPlanTotalAmount_; }
    bool isScrollToTop() const { return isScrollToTop_; }
    std::uint64_t planListControllerFromType() const { return planListControllerFromType_; }
    void setPlanListControllerFromType(std::uint64_t v) { planListControllerFromType_ = v; }

  private:
    QVDreamPlanListItemList itemList_;
    std::int64_t showAddDreamPlanType_ = 0;
    std::string dreamPlanTotalAmount_;
    bool isScrollToTop_ = false;
    std::uint64_t planListControllerFromType_ = 0;
};

class QVLoadDreamPlanAssetsRequest : public QVBaseRequest {
  public:
    QVLoadDreamPlanAssetsRequest(std::string startIndex, long count,
                                 QVDreamPlanAssetsDetailListType dataType)
        : startIndex_(std::move(startIndex)), count_(count), dataType_(dataType) {}
    static std::shared_ptr<QVLoadDreamPlanAssetsRequest> initWithStartIndex(
        std::string startIndex, long count, QVDreamPlanAssetsDetailListType dataType) {
        return std::make_shared<QVLoadDreamPlanAssetsRequest>(std::move(startIndex), count,
                                                              dataType);
    }
    std::string requestUrl() const override { return KQVDreamPlanDetailListPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& startIndex() const { return startIndex_; }
    long count() const { return count_; }
    QVDreamPlanAssetsDetailListType dataType() const { return dataType_; }

  private:
    std::string startIndex_;
    long count_;
    QVDreamPlanAssetsDetailListType dataType_;
};

class QVDreamPlanAssetsDetailParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVDreamPlanAssetsDetailParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVDreamPlanAssetsDetailParser>();
    }
    void clearData() { itemList_.clear(); }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const QVDreamPlanDetailListItemList& itemList() const { return itemList_; }

  private:
    QVDreamPlanDetailListItemList itemList_;
};
