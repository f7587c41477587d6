#pragma once
// QVAddRateTurnInWayViewController
// The pay-way sheet: an action sheet that slides up over a buy page (the add-rate buy page
// and the seven-days join page) and reports one number: the chosen pay way (1 balance,
// 2 bank card) or 0 when the user closed it (dimmed background or the head row's close).
// A row whose paymentStatus is not 1 is greyed and takes no taps.
//
// Opening, by the caller: create it (ViewController::make), set turnInWayList (the
// QVAddRateTurnInWayTopItem head row first, then the pay ways), give its view the container
// view's frame, set turnInBlock (add-rate) or purchaseTurnInBlock (seven-days), keep it,
// add it as a child screen and its view to the container's view, then
// didMoveToParentViewController. The caller hides it with hideTurnInWayViewController from
// its block: the sheet slides out in 0.3 s, runs the given block, then leaves its parent.
//
// The add-rate rows (fromeStyle 1) record the usage events "regular01006" (balance) and
// "regular01007" (bank card), and a bank-card choice sets the app-wide user default
// "addRateBankCardClicked" once, after which the "new" badge of add-rate rows stays hidden.
//
// Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "QVAddRate/Model/TurnIn/QVAddRateTurnInWayItem.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class QVAddRateTurnInWayCell;

inline constexpr const char KQVAddRateBankCardClickedKey[] = "addRateBankCardClicked";

// A row of the sheet: shared_ptr<QVAddRateTurnInWayTopItem> or shared_ptr<QVAddRateTurnInWayItem>.
using QVAddRateTurnInWayRow = std::any;
using QVAddRateTurnInWayRowList = std::vector<QVAddRateTurnInWayRow>;

class QVAddRateTurnInWayViewController : public platform::ui::ViewController,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate {
  public:
    using TurnInBlock = std::function<void(std::uint64_t paymentStyle)>;
    static constexpr const char* kNibName = "QVAddRateTurnInWayViewController";
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kSevenDaysHeadHeight = 140;
    static constexpr double kOtherRowHeight = 80;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    const std::shared_ptr<QVAddRateTurnInWayRowList>& turnInWayList() const {
        return turnInWayList_;
    }
    void setTurnInWayList(std::shared_ptr<QVAddRateTurnInWayRowList> list);
    const TurnInBlock& turnInBlock() const { return turnInBlock_; }
    void setTurnInBlock(TurnInBlock block) { turnInBlock_ = std::move(block); }
    const TurnInBlock& purchaseTurnInBlock() const { return purchaseTurnInBlock_; }
    void setPurchaseTurnInBlock(TurnInBlock block) { purchaseTurnInBlock_ = std::move(block); }
    const std::vector<std::shared_ptr<QVAddRateTurnInWayCell>>& cellArray() const {
        return cellArray_;
    }
    double tableViewHeight() const { return tableViewHeight_; }

    // Slides the sheet out, then runs the block (when set) and leaves the parent.
    void hideTurnInWayViewController(std::function<void()> block);
    // Background tap and the head row's close: report 0.
    void hideActionSheetView(QVSender sender);
    void topCellClose();
    // A pay-way row was chosen.
    void turnInWayCellClick(const std::shared_ptr<QVAddRateTurnInWayItem>& item);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<QVAddRateTurnInWayCell> tableView_cellForTurnInWay(
        platform::ui::TableView& tableView, const std::shared_ptr<QVAddRateTurnInWayItem>& item);

    // ---- Views from the layout
    std::shared_ptr<platform::ui::Button> backgroundButton;
    std::shared_ptr<platform::ui::View> actionSheetView;
    std::shared_ptr<platform::ui::TableView> tableView;
    double tableViewHeightConstraint = 0;
    double actionSheetViewBottomConstraint = 0;

  private:
    void layoutSheet();

    std::shared_ptr<QVAddRateTurnInWayRowList> turnInWayList_ =
        std::make_shared<QVAddRateTurnInWayRowList>();
    TurnInBlock turnInBlock_;
    TurnInBlock purchaseTurnInBlock_;
    std::vector<std::shared_ptr<QVAddRateTurnInWayCell>> cellArray_;
    double tableViewHeight_ = 0;
    bool hiding_ = false;
};
