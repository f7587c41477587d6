#pragma once
// QVSalaryPlanAlreadySettingViewController
// The page of a salary plan already set up: a header (months kept, total turned in), the year
// calendar of monthly transfers, the next-month notice, the card with the monthly amount and
// day, and the restriction text, all from "v1/plan/salaryPlan/detail", reloaded each time
// the page appears. The bar's menu changes the plan (the set-up page in mode 2), stops it
// (the password pop-up, check type 11, then the stop result page), opens the records or
// the plan's description; a failed month is made up after the payment confirmation (check
// type 17) and the page reloads 3 s later.
// Openers set salaryPlanId and detailPlanId.
//
// Main thread only. Request and cell blocks hold the page weakly; the delayed reload after
// a make-up holds it strongly.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"

class QVSalaryPlanDetailContentCell;
struct QVSalaryPlanDetailCalendarItem;
struct QVSalaryPlanDetailCalendarMonthItem;
struct QVSalaryPlanDetailNextMonthStartItem;
struct QVSalaryPlanStopPlanItem;
struct QVSalaryPlanDetailImageItem;
struct QVSalaryPlanDetailBankCardInfoItem;
struct QVSalaryPlanDetailDescriptionItem;
class QVBaseResponse;

inline constexpr const char KQVSalaryPlanAlreadySetting[] = "我的工资计划";

class QVSalaryPlanAlreadySettingViewController : public QVTableViewController,
                                                 public QVPaymentManagerDelegate {
  public:
    static constexpr const char* kTitle = KQVSalaryPlanAlreadySetting;
    // Seconds between a make-up's success and the reload.
    static constexpr double kSupplementReloadDelay = 3;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const std::string& salaryPlanId() const { return salaryPlanId_; }
    void setSalaryPlanId(std::string v) { salaryPlanId_ = std::move(v); }
    const std::string& detailPlanId() const { return detailPlanId_; }
    void setDetailPlanId(std::string v) { detailPlanId_ = std::move(v); }

    // ---- Loading
    void loadSalaryPlanDetailRequest();
    // A stop or make-up without a readable answer.
    void showOutcomeUnknown();
    void handleLoadSalaryPlanDetailDataSuccess(const std::shared_ptr<QVBaseResponse>& response);
    void handleNavigationViewControllers();
    // The pull-to-refresh header: a load that then counts as a pull.
    void handleUpdateEvent();
    void handleBackEvent(QVSender sender) override;
    void handlePlanMoreEvent(QVSender sender);

    // ---- Cells' events
    void handleCalendarMonthEvent(
        const std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem>& month);
    void handleSalaryPlanDetailCalendarTapCell(QVSalaryPlanDetailContentCell& cell);
    void handleNextMonthTipsEvent(
        const std::shared_ptr<QVSalaryPlanDetailNextMonthStartItem>& item);
    void showCalendarMonthViewControllerTitle(const std::string& title,
                                              const std::string& timeValue,
                                              const std::string& moneyValue,
                                              const std::string& statusValue,
                                              const std::string& reasonValue, bool success);

    // ---- Menu flows
    void handleActionSheetSelectedAction(long index);
    void handleModifySalaryPlanEvent();
    void handleStopSalaryPlanEvent();
    void handleJumpSalaryPlanTradeRecordEvent();
    void handleJumpSalaryPlanIntroduceEvent();
    void handleActionSheetHiddenEvent();
    void showPayPasswordViewController();
    void stopSalaryPlanRequest(const std::string& payToken);
    void handleSupplementEvent();
    void supplementSalaryPlanRequest(const std::string& payToken);
    void handleStopSalaryPlanSuccess(const std::shared_ptr<QVBaseResponse>& response);
    // The server's message, then a reload kSupplementReloadDelay later.
    void handleSupplementSalaryPlanSuccess(const std::shared_ptr<QVBaseResponse>& response);
    void showSalaryPlanResultViewController(const std::shared_ptr<QVSalaryPlanStopPlanItem>& item);
    void showDialogViewController(const std::string& title, const std::string& message,
                                  const std::string& okButtonTitle,
                                  const std::optional<std::string>& cancelButtonTitle,
                                  std::function<void()> okEventBlock,
                                  std::function<void()> cancelEventBlock);

    // ---- Payment manager
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void handlePaymentPasswordBuriedPoint() override;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- State (tests read it)
    bool showCalendarCell() const { return showCalendarCell_; }
    bool showNextMonthCell() const { return showNextMonthCell_; }
    bool isPullRefresh() const { return isPullRefresh_; }
    long selectedYearIndex() const { return selectedYearIndex_; }
    std::shared_ptr<QVSalaryPlanDetailCalendarItem> selectedCalendarItem() const {
        return selectedCalendarItem_;
    }
    std::uint64_t salaryPlanAlreadyPayPwdType() const { return salaryPlanAlreadyPayPwdType_; }
    const std::string& stopSalaryPlanDescription() const { return stopSalaryPlanDescription_; }
    const std::string& turnInId() const { return turnInId_; }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }
    std::shared_ptr<QVSalaryPlanDetailContentCell> contentCell() const { return contentCell_; }

  private:
    std::shared_ptr<QVSalaryPlanAlreadySettingViewController> self();
    void fillContentCell(QVSalaryPlanDetailContentCell& cell);
    void loadCalendarData(QVSalaryPlanDetailContentCell& cell);
    void loadNextMonthData(QVSalaryPlanDetailContentCell& cell);
    void loadTurnInData(QVSalaryPlanDetailContentCell& cell);
    void loadDescriptionData(QVSalaryPlanDetailContentCell& cell);
    void showErrorToast(const std::optional<QVRequestError>& error);
    // A detail load that failed: after a stop of unknown outcome, a plan the server no longer
    // holds goes back to the page below; otherwise the error toast.
    void handleDetailLoadError(const std::optional<QVRequestError>& error);
    void hideLoading();
    // Also ends a pull to refresh.
    void hideLoadingAndRefresh();

    std::string salaryPlanId_;
    std::string detailPlanId_;
    std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarItem>> calendarItems_;
    long selectedYearIndex_ = 0;
    std::shared_ptr<QVSalaryPlanDetailCalendarItem> selectedCalendarItem_;
    bool showCalendarCell_ = false;
    bool showNextMonthCell_ = false;
    bool isPullRefresh_ = false;
    // The next detail load asks after a stop whose outcome was unknown.
    bool askingAfterStop_ = false;
    std::uint64_t modifyStatus_ = 0;
    std::string notModifyDescription_;
    std::int64_t nextMonthStartShowType_ = 0;
    std::uint64_t bankCardStatus_ = 0;
    std::string bankCardDescription_;
    std::string stopSalaryPlanDescription_;
    std::string turnInMonthSalary_;
    std::string turnInMonthDate_;
    std::int64_t turnInTime_ = 0;
    std::string salaryPlanIntroduceUrlString_;
    std::string turnInId_;
    std::string turnInAmount_;
    std::uint64_t salaryPlanAlreadyPayPwdType_ = 0;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVSalaryPlanDetailContentCell> contentCell_;
    // The records behind the rows, as the last load placed them in itemList.
    std::shared_ptr<QVSalaryPlanDetailImageItem> imageItem_;
    std::shared_ptr<QVSalaryPlanDetailNextMonthStartItem> nextMonthItem_;
    std::shared_ptr<QVSalaryPlanDetailBankCardInfoItem> cardItem_;
    std::shared_ptr<QVSalaryPlanDetailDescriptionItem> descriptionItem_;
};
