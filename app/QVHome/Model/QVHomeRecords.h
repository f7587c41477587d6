#pragma once
// The home tab's records: what the home reply ("v3/home/info") is read into, the rows the
// home table is drawn from, and the small records of the asset pages that share their base.
//
// The rows of the home table hold these records by their own class (QVHomeRows.h); every
// record also derives from QVHomeRowObject, so a tap can hand any record on as one type.
//
// Records are plain value holders, filled in place by their parsers and read by the cells;
// every amount and rate stays the server's text. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The root of every home record.
class QVHomeRowObject {
  public:
    virtual ~QVHomeRowObject() = default;
};

// The base of the records that may or may not hold server data.
class QVBaseItem : public QVHomeRowObject {
  public:
    // YES from creation; the home manager marks its built-in visitor rows NO.
    virtual bool isDataAvailable() const { return isDataAvailable_; }
    void setIsDataAvailable(bool value) { isDataAvailable_ = value; }

  private:
    bool isDataAvailable_ = true;
};

// ---- Records of the home reply

// The notice bar.
struct QVHomeNoticeItem : QVBaseItem {
    std::string title;
    std::string linkUrl;
    // 1 web page at linkUrl, 2 the current product, 3 the add-rate plan, 4 discovery.
    std::int64_t announcementJumpType = 0;
    std::uint64_t announcementShowType = 0;
    // Only a notice with both a title and a link holds data.
    bool isDataAvailable() const override { return !title.empty() && !linkUrl.empty(); }
};

// A protocol without operations; banners conform to it.
class QVHomeBannerItemProtocol {
  public:
    virtual ~QVHomeBannerItemProtocol() = default;
};

// One banner of the visitor's feed.
struct QVHomeBannerItem : QVBaseItem, QVHomeBannerItemProtocol {
    std::string imageUrl;
    std::string overImageUrl;
    std::string linkUrl;
    // 0 opens linkUrl in a web page, 1 asks the visitor to log in; others do nothing.
    std::int64_t jumpGoal = 0;
    std::string eventID;
};

// The experience-gold line of the earnings row, with the amount and masked.
struct QVHomeExperienceGlodItem : QVHomeRowObject {
    std::optional<std::string> experienceGoldDescriptionNormal;
    std::optional<std::string> experienceGoldDescriptionHidden;
    // Both texts become two spaces.
    void resetValues();
};

// The head row of a logged-in user.
struct QVHomeEarningsItem : QVBaseItem {
    std::string yesterdayEarnings;
    std::string totalEarnings;
    std::string totalAssets;
    // 0 to 6, the look of the status area; 1 also means yesterday's earnings are there.
    std::uint64_t earningsStatus = 0;
    std::string earningsStatusTitle;
    std::string earningsStatusDescription;
    std::optional<std::string> earningsExpectedAmount;
    std::string totalAssetsLinkUrl;
    std::string yesterdayEarningsLinkUrl;
    std::shared_ptr<QVHomeExperienceGlodItem> experienceGoldItem =
        std::make_shared<QVHomeExperienceGlodItem>();
    // The guide record's status, copied in by the home manager.
    std::int64_t status = 0;
    std::string arrivalDescription;
    std::uint64_t homeAddRateType = 0;
};

// The footer record behind the home trade panel.
struct QVHomeTradeItem : QVBaseItem {
    std::int64_t experienceGlodUserType = 0;
    std::string demandBottomDescription;
    std::string awardImageUrl;
    // The shared account's login state when asked.
    bool isLoginned() const;
};

// The product detail row.
struct QVHomeDetailItem : QVBaseItem {
    std::string arriveTimeTitle;
    std::string descriptionText;
    std::string earningsDescription;
    bool isLoginned() const;
};

// The seven-days yield row.
struct QVHomeSevenDayYieldItem : QVBaseItem {
    std::string sevenDayYield;
    std::string bubbleImageUrl;
    bool isLoginned() const;
};

// The activity button beside the feed.
struct QVHomeActivityItem : QVHomeRowObject {
    // 1 shows the button.
    std::int64_t homeActivityButtonStatus = 0;
    // 1 web page at activityLinkUrl, 2 the add-rate plan, 3 the current product, 4 discovery.
    std::int64_t homeActivityJumpType = 0;
    std::string activityIconUrl;
    std::string activityLinkUrl;
    std::int64_t demandThemeType = 0;
    std::int64_t majorActivityType = 0;
    std::string majorActivityUrl;
};

// The operation row.
struct QVHomeAddRateItem : QVHomeRowObject {
    std::string operationImageUrl;
    std::string operationDescription;
    std::string linkDescription;
    std::string operationLinkUrl;
    // 1 web page at operationLinkUrl, 2 the add-rate plan, 3 the current product, 4 the
    // seven-days plan.
    std::uint64_t jumpStatus = 0;
};

struct QVHomeSecurityInfo : QVHomeRowObject {
    std::string imageUrl;
    std::string linkH5Url;
};

// The visitor's security row.
struct QVHomeSecurityItem : QVHomeRowObject {
    std::vector<std::shared_ptr<QVHomeSecurityInfo>> securityInfoList;
};

// The visitor's award row.
struct QVHomeNewUserAwardItem : QVBaseItem {
    std::string rookieUserAwardImageUrl;
};

// The purchase-restriction notice of the logged-in feed.
struct QVHomeRestrictionBuyItem : QVHomeRowObject {
    // 1 shows the notice; any other value none.
    std::int64_t restrictionBuyShowType = 0;
    std::string restrictionBuyTitle;
    std::string restrictionBuyTips;
    std::string restrictionBuyLinkUrl;
};

// The plan layer offered over the home tab.
struct QVHomePlanLayerItem : QVHomeRowObject {
    std::string recordId;
    std::string planId;
    std::string detailId;
    std::string imageUrl;
    std::string planDescription;
    std::string mainButtonText;
    std::string secondBtnText;
    std::int64_t layerShowType = 0;
    std::int64_t mainButtonJumpType = 0;
    std::int64_t secondButtonJumpType = 0;
};

// How far the server says a new user has come (the new-user guide).
struct QVNewUserTransformInfoItem : QVHomeRowObject {
    std::int64_t demandStatus = 0;
    std::int64_t status = 0;
    std::int64_t showType = 0;
    std::string selfDescription;
    std::string linkedUrl;
    std::vector<std::string> statusDescriptionArray;
};

// ---- The wait-to-be-matched page's head

class QVHomeWaitToBeMatchAllowanceItem;

struct QVHomeWaitToBeMatchEarningStatusItem : QVBaseItem {
    std::string waitMatchAssetsAmounts;
    std::string yesterdayEarnings;
    std::string sevenDayYield;
    std::shared_ptr<QVHomeWaitToBeMatchAllowanceItem> allowanceItem;
};
