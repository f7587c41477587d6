#pragma once
// QVSalaryPlanSettingViewController
// Sets the salary plan up (salaryPlanSettingType 1) or changes it (2): the set-up data from
// the server, a header picture, and a two-page pager (the monthly amount, then the transfer
// day). Joining asks the first-purchase check, then the SMS confirmation or the payment
// password (check type 9), then adds the plan and opens its page; a change asks the password
// (check type 10) unless nothing changed, then sends the older-protocol change (type 423) and
// returns to the plan page. A card that is missing or not usable leads to the card pages; a
// binding reloads the data.
// Openers set planId and the mode (a change also the plan's detail id, amount and day).
//
// Main thread only. Request, child-page and payment blocks hold the page weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class QVBaseRequest;
class QVBaseResponse;
class QVSalaryPlanSettingAmountViewController;
class QVSalaryPlanSettingDateViewController;
class QVPlanSettingScrollTableViewCell;
struct QVSalaryPlanSettingItem;

class QVSalaryPlanSettingViewController : public QVBaseViewController,
                                          public QVPaymentManagerDelegate,
                                          public QVConnectionItemDelegate,
                                          public platform::ui::TableViewDataSource,
                                          public platform::ui::TableViewDelegate {
  public:
    // The caption of the set-up steps (the bar reads "设置工资计划" or "修改工资计划").
    static constexpr const char* kTitle = "工资计划设置";
    static constexpr const char* kAddTitle = "设置工资计划";
    static constexpr const char* kModifyTitle = "修改工资计划";

    ~QVSalaryPlanSettingViewController() override;
    void viewDidLoad() override;

    // ---- Set by openers
    const std::string& planId() const { return planId_; }
    void setPlanId(std::string v) { planId_ = std::move(v); }
    long salaryPlanSettingType() const { return salaryPlanSettingType_; }
    void setSalaryPlanSettingType(long v);
    const std::string& planDetailId() const { return planDetailId_; }
    void setPlanDetailId(std::string v) { planDetailId_ = std::move(v); }
    const std::string& turnInSalary() const { return turnInSalary_; }
    void setTurnInSalary(std::string v) { turnInSalary_ = std::move(v); }
    std::int64_t turnInTime() const { return turnInTime_; }
    void setTurnInTime(std::int64_t v) { turnInTime_ = v; }
    const std::string& turnInDate() const { return turnInDate_; }
    void setTurnInDate(std::string v) { turnInDate_ = std::move(v); }

    // ---- Loading
    void handleLoadSettingDataNetRequest();
    void handleLoadSettingData(const std::optional<nlohmann::json>& data);
    void handleBindCardSuccessNotification();

    // ---- Pages
    void scrollToIndex(long index);
    void handleBankCardJumpEvent(std::uint64_t bankCardStatus);

    // ---- Add and change
    void handleCheckIsFirstBuyRequest();
    void handleAddPlanEvent();
    void handleModifyPlanEvent();
    void handleAddSalaryPlanRequest(const std::string& payToken);
    void handleModifySalaryPlanRequest(const std::string& payToken);
    void handleShowDialogViewControllerWithTitle(const std::string& title,
                                                 const std::string& message,
                                                 const std::string& planDetailId);
    void handleJumpAlreadySettingEvent(const std::string& planDetailId);
    void handleBackgroundImageClickEvent();
    void handleRightBarButtonItemEvent();
    void handleRightBarItemTapped(QVSender) { handleRightBarButtonItemEvent(); }
    void handleBackButtonEvent(QVSender sender);

    // ---- Payment manager
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void handleFirstBuyWithSmsVerifyCompletion(const std::string& payToken,
                                               const std::string& buyToken) override;
    // ---- Older protocol (the change)
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

    // ---- Table
    long numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    std::shared_ptr<QVSalaryPlanSettingAmountViewController> amountViewController();
    std::shared_ptr<QVSalaryPlanSettingDateViewController> dateViewController();
    std::shared_ptr<QVSalaryPlanSettingItem> settingItem() const { return settingItem_; }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<QVPlanSettingScrollTableViewCell> cell() const { return cell_; }
    bool isRefresh() const { return isRefresh_; }

  private:
    std::shared_ptr<QVSalaryPlanSettingViewController> self();
    void hideLoading();
    void showErrorToast(const std::optional<QVRequestError>& error);
    // The set-up data did not come (QVBaseViewController::showLoadFailure).
    void showSettingLoadFailure(const std::optional<QVRequestError>& error);
    // The request behind the loading toast; its reply to `done`, a failure to the error toast.
    void startPageRequest(
        const std::shared_ptr<QVBaseRequest>& request,
        std::function<void(QVSalaryPlanSettingViewController&,
                           const std::shared_ptr<QVBaseResponse>&)>
            done,
        std::function<void(QVSalaryPlanSettingViewController&)> onUnknown = nullptr);
    // The amount sent: the amount page's text when above 0, else empty.
    std::string chosenAmount() const;

    std::string planId_;
    long salaryPlanSettingType_ = 0;
    std::string planDetailId_;
    std::string turnInSalary_;
    std::int64_t turnInTime_ = 0;
    std::string turnInDate_;
    bool isRefresh_ = false;
    std::shared_ptr<QVSalaryPlanSettingItem> settingItem_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVSalaryPlanSettingAmountViewController> amountViewController_;
    std::shared_ptr<QVSalaryPlanSettingDateViewController> dateViewController_;
    std::shared_ptr<QVPlanSettingScrollTableViewCell> cell_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::Button> headerButton_;
    std::shared_ptr<platform::ui::ImageView> headerImageView_;
};
