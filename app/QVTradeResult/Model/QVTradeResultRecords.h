#pragma once
// The plain records a finished trade hands its result pages: the timeline rows, the
// purchase and withdrawal extras, the activity and seven-days button offered after a
// trade, and the authorisation record the authorisation overlay shows.
//
// They live here, below the purchase and withdrawal features, because the result pages
// read them and those features open the result pages: the buy and withdrawal flows fill
// these records (never their own copies) and hand them over.
//
// Each fromJSON reads with the safe getters (empty text / 0 for a missing or mistyped
// key) and answers nullptr when the value is not an object. Plain values; any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct QVShareInfo;

// One step of a finished trade: one timeline row of the success page. Every reply that
// ends on that page carries these under "descriptionList".
struct QVAddRateHandleResultItem {
    std::string title;
    std::string subTitle;  // "#" is shown as a line break
    std::int64_t iconType = 0;
    std::int64_t titleColorType = 0;     // 1 green, 2 grey, else the cell's colour
    std::int64_t subTitleColorType = 0;  // 1 green, else light grey
    std::int64_t cellType = 0;           // 0 first row, 1 middle, 2 last; set by the reader

    static std::shared_ptr<QVAddRateHandleResultItem> fromJSON(const nlohmann::json& data);
};
using QVAddRateHandleResultItemList = std::vector<std::shared_ptr<QVAddRateHandleResultItem>>;

// Sets each row's cellType from its place: 0 first, 2 last (unless also first), 1 between.
void QVSetResultItemCellTypes(QVAddRateHandleResultItemList& list);
// The rows of a reply's "descriptionList" (objects only), cell types set; empty when none.
QVAddRateHandleResultItemList QVResultItemsFromDescriptionList(const nlohmann::json& data);

// The "v1/trade/results" rows.
struct QVTradeDescriptionListModel {
    QVAddRateHandleResultItemList descriptionList;
    void setDescriptionList(QVAddRateHandleResultItemList list) {
        descriptionList = std::move(list);
    }
    // Which record the mapper builds for each element of a list member.
    static std::map<std::string, std::string> modelContainerPropertyGenericClass() {
        return {{"descriptionList", "QVAddRateHandleResultItem"}};
    }
};

// The activity offered after a trade.
struct QVBuyActivityItem {
    std::int64_t showActivityType = 0;  // key "showActivity"; 1 shows the activity overlay
    std::int64_t activityJumpType = 0;  // key "jumpType"; 1 share, 2 open the link
    std::string activityImageUrl;
    std::string activityTitle;
    std::string activityDescription;
    std::string activityButtonTitle;
    std::string activityLinkUrl;

    // Created empty on first read when none was set.
    std::shared_ptr<QVShareInfo> shareInfo();
    void setShareInfo(std::shared_ptr<QVShareInfo> info) { shareInfo_ = std::move(info); }

    // The activity and, from the same object, its share record (a nested "data" object
    // sets the share fields from its own keys).
    static std::shared_ptr<QVBuyActivityItem> fromJSON(const nlohmann::json& data);

  private:
    std::shared_ptr<QVShareInfo> shareInfo_;
};

// The seven-days plan button of a success page.
struct QVSevenDayBtnInfo {
    std::int64_t btnStatus = 0;  // 1: the share button leads to the seven-days plan
    std::string btnText;

    static std::shared_ptr<QVSevenDayBtnInfo> fromJSON(const nlohmann::json& data);
};

// The purchase extras of a purchase reply (top-level keys of its data).
struct QVBuySubmitBuyResultItem {
    std::uint64_t investType = 0;
    std::uint64_t showAddRate = 0;
    std::int64_t showMatchScheduleType = 0;  // key "showSchedule"
    std::int64_t showMatchRuleType = 0;      // key "showType"
    std::int64_t firstRechargeType = 0;      // key "isFirstRecharge"
    std::string expMoneyByFirstBuy;
    std::string toBeActivatedExpMoney;
    std::string resultTitle;
    std::string addRateTitle;
    std::string followLinkUrl;

    static std::shared_ptr<QVBuySubmitBuyResultItem> fromJSON(const nlohmann::json& data);
};

// The purchase share offer, from a purchase reply's "shareInfo" object.
struct QVBuySubmitBuyResultShareInfo {
    std::uint64_t showShare = 0;  // 1 offers the share button
    std::shared_ptr<QVShareInfo> shareInfo();
    void setShareInfo(std::shared_ptr<QVShareInfo> info) { shareInfo_ = std::move(info); }

    static std::shared_ptr<QVBuySubmitBuyResultShareInfo> fromJSON(const nlohmann::json& data);

  private:
    std::shared_ptr<QVShareInfo> shareInfo_;
};

struct QVWithdrawalQuestionnaireItem {
    bool isSelected = false;
    std::string optionId;
    std::string optionName;
};

// A withdrawal's extras: the progress button, the questionnaire.
struct QVWithdrawalResultItem {
    std::int64_t scheduleShowType = 0;  // 1: the "转出进度" bar item
    std::string withdrawResultId;
    std::int64_t withdrawalTipsShowType = 0;  // 1: the questionnaire opens
    std::string questionContent;
    std::vector<std::shared_ptr<QVWithdrawalQuestionnaireItem>> questionnaireItemList;
};

// The remark offer of a withdrawal.
struct QVWithdrawalRemarkItem {
    std::string remarkTitle;
    std::string buttonText;
    std::vector<std::string> labelList;
    std::int64_t numberPerLine = 0;
    std::uint64_t showType = 0;  // 1: offer the remark
};

struct QVBuyPayProtocolItem {
    std::string protocolName;
    std::string protocolLinkUrl;
};

// The user's authorisation and risk-evaluation state (payment information "authInfo").
struct QVAuthorizeInfoItem {
    std::int64_t authSwitch = 0;
    std::int64_t authStatus = 0;
    std::int64_t evaluateSwitch = 0;
    std::int64_t evaluateStatus = 0;
    std::string financialExaminationUrl;
    std::string notEvaluatedDesc;
    std::string authorizeButtonTitle;
    std::string imageUrl;
    std::string authTopDescription;
    std::string realName;
    std::string identityCard;
    std::string phoneNumber;
    std::string evaluationContent;
    std::string evaluationLinkUrl;
    std::string authBottomDescription;

    // Created empty on first read when none was set.
    std::shared_ptr<QVBuyPayProtocolItem> protocolItem();
    void setProtocolItem(std::shared_ptr<QVBuyPayProtocolItem> item) {
        protocolItem_ = std::move(item);
    }

  private:
    std::shared_ptr<QVBuyPayProtocolItem> protocolItem_;
};
