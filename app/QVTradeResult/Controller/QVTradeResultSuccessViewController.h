#pragma once
// QVTradeResultSuccessViewController
// The one page every successful money movement ends on. The opener sets the trade type
// and the trade's data, turns the back swipe off and pushes the page.
//
// Two layouts: for an add-rate turn-in and the seven-days join and exit (types 2, 4, 5)
// the page asks "v1/trade/results" for the rows by businessId once; for the other types
// the opener hands the rows in (completeArray). Below the rows come a white spacer, the
// done button and, by type, the banners, the share or seven-days button and the follow
// row. The offers after a trade (activity overlay, withdrawal questionnaire, remark panel,
// biometric payment) are laid over the page.
//
// The done button returns to the first dream plan, rent or mortgage plan or credit-card
// list page found from the bottom of the navigation stack; with none it pops to the root
// and selects the home tab. A purchase that carried the first-purchase succeed type asks
// the seven-days plan's sale status first and returns to the plan's join or detail page
// when it is on the stack.
//
// Main thread only. Request completions and the panels' blocks hold the page weakly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVScreenNames.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

class QVTradeResultRemarkViewController;
class QVBaseRequest;

// What the success page shows; selects layout, title, banner, analytics and offers.
enum QVTradeResultType : std::int64_t {
    QVTradeResultTypeBuy = 0,
    QVTradeResultTypeWithdrawal = 1,
    QVTradeResultTypeAddRate = 2,
    QVTradeResultTypeSevenDaysJoin = 4,
    QVTradeResultTypeSevenDaysExit = 5,
    QVTradeResultTypeRepaymentReserved = 6,
    QVTradeResultTypeRepaymentNow = 7,
};

inline constexpr const char KQVTradeDetail[] = "交易详情";
inline constexpr const char KQVCreditCardPaymentResultTitle[] = "预约详情";
inline constexpr const char KQVTradeResultSuccessUIType[] = "QVTradeResultSuccessUIType";

// Pages the done button returns to, searched by class name from the stack's bottom.
inline constexpr const char KQVDreamPlanDetailViewControllerName[] =
    "QVDreamPlanDetailViewController";
inline constexpr const char KQVRentOrMortgagePlanDetailViewControllerName[] =
    "QVRentOrMortgagePlanDetailViewController";
inline constexpr const char KQVSevenDaysPlanDetailViewControllerName[] =
    "QVSevenDaysPlanDetailViewController";
inline constexpr const char KQVSevenDaysPlanPurchaseInfoPageName[] =
    "QVSevenDaysPlanPurchaseInfoViewController";
inline constexpr const char KQVHomeWaitToBeMatchViewControllerName[] =
    "QVHomeWaitToBeMatchViewController";
// Opened by name with a QVTradeRecordDetailsParams.
inline constexpr const char KQVTradeRecordDetailsControllerName[] =
    "QVTradeRecordDetailsController";
// Opened by name with a std::shared_ptr<QVWithdrawalResultItem>.
inline constexpr const char KQVWithdrawalTipsViewControllerName[] =
    "QVWithdrawalTipsViewController";

struct QVTradeRecordDetailsParams {
    std::string tradeRecordId;
    std::int64_t tradeType = 0;
};

// The rows of the page, in order.
enum class QVTradeResultRowKind {
    Description,  // a QVTradeResultCell
    Spacer,       // white, 25 high
    DoneButton,   // QVTradeResultCompleteBtnCell
    Operation,    // the operation banner (single-banner height)
    BuySuccess,   // the purchase banner QVBuyTradeResultBuySuccessCell
    ShareButton,  // QVTradeResultAddRateBtnCell: share or seven-days
    Follow,       // QVResultBottomCell
};

class QVTradeResultSuccessViewController : public QVTableViewController {
  public:
    static constexpr const char* kDoneTitle = "完 成";
    static constexpr const char* kShareTitle = "分享好友 拿更多福利";
    static constexpr const char* kMatchScheduleTitle = "匹配进度";
    static constexpr const char* kWithdrawScheduleTitle = "转出进度";
    static constexpr double kSpacerHeight = 25;
    static constexpr double kFollowHeight = 80;

    QVTradeResultSuccessViewController();
    ~QVTradeResultSuccessViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Inputs (set before the page is shown)
    QVTradeResultType tradeResultType() const { return tradeResultType_; }
    void setTradeResultType(QVTradeResultType type) { tradeResultType_ = type; }
    const QVAddRateHandleResultItemList& completeArray() const { return completeArray_; }
    void setCompleteArray(QVAddRateHandleResultItemList rows) { completeArray_ = std::move(rows); }
    const std::string& businessId() const { return businessId_; }
    void setBusinessId(std::string id) { businessId_ = std::move(id); }
    std::shared_ptr<QVBuySubmitBuyResultItem> resultItem() const { return resultItem_; }
    void setResultItem(std::shared_ptr<QVBuySubmitBuyResultItem> item) {
        resultItem_ = std::move(item);
    }
    std::shared_ptr<QVBuySubmitBuyResultShareInfo> buySubmitBuyResultShareInfo() const {
        return shareInfo_;
    }
    void setBuySubmitBuyResultShareInfo(std::shared_ptr<QVBuySubmitBuyResultShareInfo> info) {
        shareInfo_ = std::move(info);
    }
    std::shared_ptr<QVBuyActivityItem> activityItem() const { return activityItem_; }
    void setActivityItem(std::shared_ptr<QVBuyActivityItem> item) {
        activityItem_ = std::move(item);
    }
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo() const { return sevenDayBtnInfo_; }
    void setSevenDayBtnInfo(std::shared_ptr<QVSevenDayBtnInfo> info) {
        sevenDayBtnInfo_ = std::move(info);
    }
    // Both also go to the remark panel (made on first use).
    std::shared_ptr<QVWithdrawalResultItem> withdrawalResultItem() const {
        return withdrawalResultItem_;
    }
    void setWithdrawalResultItem(std::shared_ptr<QVWithdrawalResultItem> item);
    std::shared_ptr<QVWithdrawalRemarkItem> withdrawalRemarkItem() const {
        return withdrawalRemarkItem_;
    }
    void setWithdrawalRemarkItem(std::shared_ptr<QVWithdrawalRemarkItem> item);
    // The buy page's first-purchase marker (1: ask the seven-days status on done).
    std::int64_t tradeResultSucceedType() const { return tradeResultSucceedType_; }
    void setTradeResultSucceedType(std::int64_t v) { tradeResultSucceedType_ = v; }

    // ---- Page state
    static const std::vector<std::string>& iconImageArray();
    bool newLoadView() const { return newLoadView_; }
    bool willShowTouchID() const { return willShowTouchID_; }
    bool willShowWithdrawalTips() const { return willShowWithdrawalTips_; }
    std::shared_ptr<QVTradeResultRemarkViewController> tradeResultRemarkViewController();
    bool isRemarkPanelShown() const { return remarkShown_; }
    // Shown only while the remark panel is up.
    std::shared_ptr<platform::ui::View> coverImageView() const { return coverImageView_; }
    // The rows as laid out now.
    const std::vector<QVTradeResultRowKind>& rowKinds() const { return rowKinds_; }
    // Whether the user switched the remark offer off (the per-user default).
    static bool isShowRemark();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- Actions
    void handleBackButtonEvent(QVSender sender);
    void handleMatchScheduleButtonEvent(QVSender sender);
    void handleWithdrawScheduleButtonEvent(QVSender sender);
    void handleShareOrActivityBtnEvent(QVSender sender);
    void handleShowRemarkEvent();
    void handleShowTouchIDSettingTipViewEvent();
    void showActivityViewController(QVTradeResultType type);
    // Pops to the root and selects the home tab.
    void popToDefaultViewController();

    // The single-banner row height on this screen.
    static double singleBannerHeight();
    // The operation banner type of a trade type (0 when none).
    static std::int64_t operationBannerType(QVTradeResultType type);

  private:
    void loadServerRows();
    void buildHandedInLayout();
    void rebuildRows();
    void closeRemarkPanel(std::uint64_t showType);
    void returnAfterDone();
    bool popToKnownPage();

    QVTradeResultType tradeResultType_ = QVTradeResultTypeBuy;
    QVAddRateHandleResultItemList completeArray_;
    std::string businessId_;
    std::shared_ptr<QVBuySubmitBuyResultItem> resultItem_;
    std::shared_ptr<QVBuySubmitBuyResultShareInfo> shareInfo_;
    std::shared_ptr<QVBuyActivityItem> activityItem_;
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo_;
    std::shared_ptr<QVWithdrawalResultItem> withdrawalResultItem_;
    std::shared_ptr<QVWithdrawalRemarkItem> withdrawalRemarkItem_;
    std::int64_t tradeResultSucceedType_ = 0;

    bool newLoadView_ = false;
    bool willShowTouchID_ = false;
    bool willShowWithdrawalTips_ = false;
    bool remarkShown_ = false;
    bool serverRowsLoaded_ = false;
    QVAddRateHandleResultItemList serverRows_;
    std::vector<QVTradeResultRowKind> rowKinds_;
    std::shared_ptr<QVTradeResultRemarkViewController> remarkViewController_;
    std::shared_ptr<platform::ui::View> coverImageView_;
    std::shared_ptr<QVBaseRequest> request_;
};
