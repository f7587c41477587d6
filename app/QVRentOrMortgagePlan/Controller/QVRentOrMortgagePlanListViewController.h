#pragma once
// QVRentOrMortgagePlanListViewController
// "房租房贷计划", the user's rent and mortgage plans: a summary row (the total, a line of
// description), one card per plan that opens its page, and, when the server allows another
// plan, the add-new bar that opens the set-up page. The list ("plan/loadRentOrMortgagePlanList",
// type 432) loads every time the screen is shown. While the set-up success page lies below,
// the back swipe is off and back returns to the root.
//
// Main thread only; blocks hold the screen weakly and a released screen withdraws its
// requests.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanListModel/QVRentOrMortgagePlanListItems.h"

class QVCommonButton;

class QVRentOrMortgagePlanListViewController : public QVTableViewController,
                                               public QVConnectionItemDelegate {
  public:
    static constexpr const char* kTitle = "房租房贷计划";

    ~QVRentOrMortgagePlanListViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loadDataNetRequest();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleListData(const nlohmann::json& dictionary);
    void handleAddNewPlanButtonClickEvent(QVSender sender);
    void handleBackButtonClickEvent(QVSender sender);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_addRentOrMortgagePlanListInfoItem(
        platform::ui::TableView& tableView,
        const std::shared_ptr<QVRentOrMortgagePlanListInfoItem>& item);
    std::shared_ptr<platform::ui::TableViewCell> tableView_addRentOrMortgagePlanListItem(
        platform::ui::TableView& tableView,
        const std::shared_ptr<QVRentOrMortgagePlanListItem>& item);

    const std::string& planId() const { return planId_; }
    std::shared_ptr<QVCommonButton> addPlanButton() const { return addPlanButton_; }
    std::shared_ptr<platform::ui::View> bottomView() const { return bottomView_; }
    std::shared_ptr<platform::ui::View> noDataView() const { return noDataView_; }
    double tableViewBottomConstraint() const { return tableViewBottomConstraint_; }
    double bottomMaskViewHeightConstraint() const {
        return bottomMaskView_ ? bottomMaskView_->frame().height() : 0;
    }

  private:
    // Loads the list again, holding the page weakly (a failed load's way on).
    std::function<void()> reloadBlock();
    std::shared_ptr<QVRentOrMortgagePlanListViewController> self();
    void buildViews();
    void layOutTable();
    bool successPageBelow() const;

    std::string planId_;
    double tableViewBottomConstraint_ = 0;
    double placeHolderViewHeight_ = 0;
    std::shared_ptr<QVCommonButton> addPlanButton_;
    std::shared_ptr<platform::ui::View> bottomView_;
    std::shared_ptr<platform::ui::View> bottomMaskView_;
    std::shared_ptr<platform::ui::View> noDataView_;
};
