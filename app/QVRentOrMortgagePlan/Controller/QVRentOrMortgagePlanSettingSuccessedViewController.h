#pragma once
// QVRentOrMortgagePlanSettingSuccessedViewController
// "设置成功" after adding a rent or mortgage plan, "修改成功" after changing one: the reply's
// headline, amount per payment and next date, the steps that follow, a note on current
// assets and, when the server offers it, joining the salary plan. No back item and no back
// swipe: the finish button leads to the plan list (popping to one below, or pushing a new
// one), the offer opens the salary set-up page or a web page.
//
// Main thread only; cell blocks hold the page weakly.

#include <cstdint>
#include <memory>

#include "QVBaseUI/QVTableViewController.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingItems.h"

inline constexpr const char KQVRentOrMortgagePlanSettingPlanSuccess[] = "设置成功";
inline constexpr const char KQVRentOrMortgagePlanUpdatingPlanSuccess[] = "修改成功";

class QVRentOrMortgagePlanSettingSuccessedViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setUpNavigationBar();
    void handleEnterPlanListEvent();
    void handleJoinSalaryPlanEvent();

    long planType() const { return planType_; }
    void setPlanType(long v) { planType_ = v; }
    bool isUpdating() const { return isUpdating_; }
    void setIsUpdating(bool v) { isUpdating_ = v; }
    void setPaymentDetailItem(std::shared_ptr<QVPaymentDetailItem> v) {
        paymentDetailItem_ = std::move(v);
    }
    void setSettingJoinSalaryPlanItem(std::shared_ptr<QVSettingJoinSalaryPlanItem> v) {
        settingJoinSalaryPlanItem_ = std::move(v);
    }
    void setProgressList(std::shared_ptr<QVSettingPlanProgressList> v) {
        progressList_ = std::move(v);
    }

    // ---- Table
    long numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

  private:
    long planType_ = 0;
    bool isUpdating_ = false;
    std::shared_ptr<QVPaymentDetailItem> paymentDetailItem_;
    std::shared_ptr<QVSettingJoinSalaryPlanItem> settingJoinSalaryPlanItem_;
    std::shared_ptr<QVSettingPlanProgressList> progressList_;
};
