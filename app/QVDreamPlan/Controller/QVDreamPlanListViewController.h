#pragma once
// QVDreamPlanListViewController
// "梦想计划", the user's current dream plans: one card per plan with its blurred picture
// and an animated progress bar, the add-a-dream button (or the server's notice in its
// place) at the bottom and "历史计划" in the bar. A card opens the plan's detail page, the
// button the creation wizard, the bar item the history (finished and stopped plans).
//
// The list ("plan/loadDreamPlanCurrentList", type 414) loads when the page is made and
// again when the page comes on screen after another page flagged it: setIsAnimationRepeat
// YES, or dreamPlanLoadDataBlock called with YES (installed each time the page shows).
// Opened from the plans tab every bar grows from 0; after a reload only the cards whose
// progress changed animate, from their old value.
//
// Back and the edge swipe return to the root of the stack. Main thread only; blocks hold
// the page weakly and a released page withdraws its requests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVPopGestureTakeover.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanListRequests.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

class QVCommonButton;

inline constexpr const char KQVDreamPlanListTitle[] = "梦想计划";
inline constexpr const char KQVDreamPlanHistoryItem[] = "历史计划";

class QVDreamPlanListViewController : public QVTableViewController,
                                      public QVConnectionItemDelegate,
                                      public platform::ui::GestureRecognizerDelegate {
  public:
    static constexpr const char* kTitle = KQVDreamPlanListTitle;
    using LoadDataBlock = std::function<void(bool)>;

    ~QVDreamPlanListViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loadDataNetRequest();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleDreamPlanListData(const nlohmann::json& dictionary);

    void handleJumpDreamPlanDetailEvent(const std::string& dreamPlanId);
    void handleAddDreamPlanButtonEvent(QVSender sender);
    void handleJumpToHistoryEvent(QVSender sender);
    void handleBackButtonEvent(QVSender sender);
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& gestureRecognizer) override;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didEndDisplayingCell_forRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::TableViewCell& cell,
        const platform::ui::IndexPath& indexPath) override;

    // The first list page on the stack, counted from the bottom.
    static std::shared_ptr<QVDreamPlanListViewController> listOnStack(
        const std::shared_ptr<platform::ui::NavigationController>& navigationController);

    // ---- Properties
    std::uint64_t planListControllerFromType() const { return planListControllerFromType_; }
    void setPlanListControllerFromType(std::uint64_t type) { planListControllerFromType_ = type; }
    bool isAnimationRepeat() const { return isAnimationRepeat_; }
    void setIsAnimationRepeat(bool v) { isAnimationRepeat_ = v; }
    const LoadDataBlock& dreamPlanLoadDataBlock() const { return dreamPlanLoadDataBlock_; }
    const std::string& dreamPlanTotalAmount() const { return dreamPlanTotalAmount_; }
    const QVDreamPlanListItemList& planItems() const { return planItems_; }

    std::shared_ptr<QVCommonButton> addPlanButton() const { return addPlanButton_; }
    std::shared_ptr<platform::ui::View> bottomButtonContainView() const {
        return bottomButtonContainView_;
    }
    std::shared_ptr<platform::ui::View> bottomLabelContainView() const {
        return bottomLabelContainView_;
    }
    std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }

  private:
    // Loads the list again, holding the page weakly (a failed load's way on).
    std::function<void()> reloadBlock();
    // A list reply was shown once: a later failure keeps it and only tells.
    bool listLoaded_ = false;
    std::shared_ptr<QVDreamPlanListViewController> self();
    void buildBottomArea();

    std::uint64_t planListControllerFromType_ = 0;
    bool isAnimationRepeat_ = false;
    LoadDataBlock dreamPlanLoadDataBlock_;
    std::string dreamPlanTotalAmount_;
    QVDreamPlanListItemList planItems_;
    std::shared_ptr<QVCommonButton> addPlanButton_;
    std::shared_ptr<platform::ui::View> bottomButtonContainView_;
    std::shared_ptr<platform::ui::View> bottomLabelContainView_;
    std::shared_ptr<platform::ui::Label> bottomLabel_;
    std::shared_ptr<platform::ui::View> backgroundView_;
    std::shared_ptr<platform::ui::View> placeHolderView_;
    QVPopGestureTakeover popGesture_;
};
