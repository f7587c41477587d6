#pragma once
// The total-assets breakdown of the older protocol: the request
// "profile/v4/loadTotalAssetsDetail" (connection type 161), its reply reader and the records
// it fills. Every figure is the server's text as sent; nothing here computes with money.
//
// Builder and parser are the reused instances of the per-class cache. The parser makes its
// seven fixed records once and rewrites every field of them on each reply, so a screen holding
// them sees the newest reply; a field the reply lacks becomes empty (a plan state 0), never
// the previous reply's value. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVHome/Model/QVHomeRecords.h"

inline constexpr QVConnectionType QVConnectionTypeLoadTotalAssets = 161;
inline constexpr const char KQVLoadTotalAssetsPath[] = "profile/v4/loadTotalAssetsDetail";

// Which breakdown row a QVHomeTotalAssetsItem is (5, 6 and 8 are not used).
enum QVHomeTotalAssetsItemType : std::uint64_t {
    QVHomeTotalAssetsItemTypeNone = 0,
    QVHomeTotalAssetsItemTypeCurrent = 1,
    QVHomeTotalAssetsItemTypeInvitation = 2,
    QVHomeTotalAssetsItemTypeWithdrawal = 3,
    QVHomeTotalAssetsItemTypeAddRate = 4,
    QVHomeTotalAssetsItemTypeBuyProcessing = 7,
    QVHomeTotalAssetsItemTypeDreamPlan = 9,
    // Any other position the total counts (seven-days, salary): its title and amount.
    QVHomeTotalAssetsItemTypeOtherPosition = 10,
};

// The header of the breakdown: the total, its waiting and matched parts with their
// seven-day yields, and the experience gold ("" when the user has none).
struct QVHomeTotalAssetsMatchStatusItem {
    std::string totalAssets;
    std::string experienceGoldAssets;
    std::string waitMatchAssets;
    std::string matchedAssets;
    std::string matchedAssetsLinkUrl;
    std::string waitMatchAssetsSevenDayYield;
    std::string matchedAssetsSevenDayYield;
};

// One breakdown row. title and planAmount are not filled by the reply.
struct QVHomeTotalAssetsItem : QVBaseItem {
    QVHomeTotalAssetsItemType itemType = QVHomeTotalAssetsItemTypeNone;
    std::string title;
    std::string amountText;
    std::string linkUrl;
    std::string inviteDescription;
    std::string inviteUrl;
    // Plan rows: 1 = joined; anything else = not joined.
    std::int64_t joinPlanType = 0;
    std::string planIntroduceUrl;
    std::string planAmount;
    // Other positions: the holdings page opened by class name ("" for none).
    std::string pageName;
};

class QVHomeLoadTotalAssetsBuilder : public QVJsonBuilder {
  public:
    QVHomeLoadTotalAssetsBuilder();
    static std::shared_ptr<QVHomeLoadTotalAssetsBuilder> jsonBuilderWithSelfClass();
    // "<session>&packageName=<bundle id>&<statistics>".
    void buildPostData() override;
};

class QVHomeLoadTotalAssetsParser : public QVJsonParser {
  public:
    QVHomeLoadTotalAssetsParser();
    static std::shared_ptr<QVHomeLoadTotalAssetsParser> jsonParserWithSelfClass();

    void parseData(const nlohmann::json& data) override;

    std::shared_ptr<QVHomeTotalAssetsMatchStatusItem> matchStatusItem() const {
        return matchStatusItem_;
    }
    std::shared_ptr<QVHomeTotalAssetsItem> currentAssetsItem() const { return currentAssetsItem_; }
    std::shared_ptr<QVHomeTotalAssetsItem> experienceGoldAssetsItem() const {
        return experienceGoldAssetsItem_;
    }
    std::shared_ptr<QVHomeTotalAssetsItem> withdrawalAssetsItem() const {
        return withdrawalAssetsItem_;
    }
    std::shared_ptr<QVHomeTotalAssetsItem> addRatePlaningItem() const {
        return addRatePlaningItem_;
    }
    std::shared_ptr<QVHomeTotalAssetsItem> dreamPlanItem() const { return dreamPlanItem_; }
    std::shared_ptr<QVHomeTotalAssetsItem> buyProcessingItem() const { return buyProcessingItem_; }
    // A row for each further position ("otherAssetsList"), remade on every reply.
    const std::vector<std::shared_ptr<QVHomeTotalAssetsItem>>& otherPositionItems() const {
        return otherPositionItems_;
    }

  private:
    std::shared_ptr<QVHomeTotalAssetsMatchStatusItem> matchStatusItem_;
    std::shared_ptr<QVHomeTotalAssetsItem> currentAssetsItem_;
    std::shared_ptr<QVHomeTotalAssetsItem> experienceGoldAssetsItem_;
    std::shared_ptr<QVHomeTotalAssetsItem> withdrawalAssetsItem_;
    std::shared_ptr<QVHomeTotalAssetsItem> addRatePlaningItem_;
    std::shared_ptr<QVHomeTotalAssetsItem> dreamPlanItem_;
    std::shared_ptr<QVHomeTotalAssetsItem> buyProcessingItem_;
    std::vector<std::shared_ptr<QVHomeTotalAssetsItem>> otherPositionItems_;
};
