#pragma once
// QVRentOrMortgagePlanDetailViewController
// "房租计划详情" / "房贷计划详情": one rent or mortgage plan of the user, its header filled from
// the detail request (reloaded each time the page shows) and a menu behind the bar's right
// item: change the plan (the set-up page in change mode, unless the server says why not),
// stop it (confirmation, payment password check type 14 as a pop-up, the stop request, the
// stop result page), its payment records, its introduction. The header's buy button starts
// a purchase of the current product.
//
// Main thread only; completions, dialog and sheet blocks hold the page weakly.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseUI/QVTableViewController.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanDetailModel/QVRentOrMortgagePlanDetailItems.h"

class QVBaseRequest;
class QVRentOrMortgagePlanDetailHeadViewController;

inline constexpr const char KQVRentPlanDetail[] = "房租计划详情";
inline constexpr const char KQVMortgagePlanDetail[] = "房贷计划详情";

class QVRentOrMortgagePlanDetailViewController : public QVTableViewController,
                                                 public QVPaymentManagerDelegate,
                                                 public QVPayPasswordPlanScreenInfo {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setupSubviews();

    const std::string& planId() const { return planId_; }
    void setPlanId(std::string v) { planId_ = std::move(v); }
    const std::string& rentOrMortgagePlanId() const { return rentOrMortgagePlanId_; }
    void setRentOrMortgagePlanId(std::string v) { rentOrMortgagePlanId_ = std::move(v); }
    std::int64_t planType() const override { return planType_; }
    void setPlanType(std::int64_t v) { planType_ = v; }
    const nlohmann::json& dataDict() const { return dataDict_; }
    std::shared_ptr<QVRentOrMortgagePlanInfoItem> infoItem() const { return infoItem_; }
    std::shared_ptr<QVRentOrMortgagePlanDetailItem> detailItem() const { return detailItem_; }
    std::shared_ptr<QVRentOrMortgagePlanDetailHeadViewController> headViewController();
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }

    void handleBackButtonEvent(QVSender sender);
    void loadRentOrMortgagePlanDetailDataNetRequest();
    void handleLoadRentOrMortgagePlanDetailDataSuccess(const std::optional<nlohmann::json>& data);
    void handlePlanMoreEvent(QVSender sender);
    void handleActionSheetSelectedAction(long index);
    void handleModifyPlanEvent();
    void handleStopPlanEvent();
    void handleStopPlanActionEvent();
    void handleJumpPlanTradeRecordEvent();
    void handleJumpPlanIntroduceEvent();
    void handleCancelActionEvent();
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void loadStopPlanDataNetRequest(const std::string& payToken);
    void handleStopRentOrMortgagePlanSuccess(const std::optional<nlohmann::json>& data);
    void handleImmediatelyBuyEvent();
    void showRequestToastView();
    void showParserNotNetErrorToastView(const std::string& text);

    // ---- Table: the header alone
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<QVRentOrMortgagePlanDetailViewController> self();
    void recordEvent(const char* digits) const;
    void showDialog(const std::string& title, const std::string& message,
                    const std::string& okTitle, const std::string& cancelTitle,
                    std::function<void()> onOk, std::function<void()> onCancel);

    std::string planId_;
    std::string rentOrMortgagePlanId_;
    std::int64_t planType_ = 0;
    nlohmann::json dataDict_;
    std::shared_ptr<QVRentOrMortgagePlanInfoItem> infoItem_;
    std::shared_ptr<QVRentOrMortgagePlanDetailItem> detailItem_;
    std::shared_ptr<QVRentOrMortgagePlanDetailHeadViewController> headViewController_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVBaseRequest> request_;
};
