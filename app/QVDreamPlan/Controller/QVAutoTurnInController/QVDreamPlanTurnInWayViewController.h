#pragma once
// QVDreamPlanTurnInWayViewController: the panel that slides up over the automatic turn-in
// form and lists the pay ways the server offers (the balance, the bound card). The user
// picks one row, or closes the panel with its head row's close button or the dimmed
// background. A pay way the server marks unavailable is greyed with its reason and takes no
// touches. The pick goes out once through chooseRowBlock (row 1 is the first pay way; the
// title is the picked row's title line) while the panel slides away and removes itself.
//
// Made afresh for every opening; never reused. Makes no requests. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseUI/QVTargetAction.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class QVDreamPlanTurnInWayViewController : public platform::ui::ViewController,
                                           public platform::ui::TableViewDataSource,
                                           public platform::ui::TableViewDelegate {
  public:
    using ChooseRowBlock = std::function<void(long row, const std::string& title)>;
    static constexpr double kSlideDuration = 0.3;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Set by the opener before the view loads; loading puts the head row (nullptr) first.
    const std::vector<std::shared_ptr<QVAutoTurnInPaymentInfo>>& turnInWayList() const {
        return turnInWayList_;
    }
    void setTurnInWayList(std::vector<std::shared_ptr<QVAutoTurnInPaymentInfo>> list) {
        turnInWayList_ = std::move(list);
    }
    void setChooseRowBlock(ChooseRowBlock block) { chooseRowBlock_ = std::move(block); }
    // YES when no pay way of the list is unavailable (an empty list: NO).
    bool isAvailable() const { return isAvailable_; }
    double tableViewHeight() const { return tableViewHeight_; }
    double actionSheetViewBottomConstraint() const { return bottomConstraint_; }

    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::Button> backgroundButton() const { return backgroundButton_; }

    // Adds the panel over the host as a child screen.
    void showInViewController(const std::shared_ptr<platform::ui::ViewController>& host);
    // Slides the panel away; then runs the block (when given) and leaves the parent.
    void hideTurnInWayViewController(std::function<void()> completion);
    void hideActionSheetView(QVSender sender);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

  private:
    void placePanel();

    std::vector<std::shared_ptr<QVAutoTurnInPaymentInfo>> turnInWayList_;
    ChooseRowBlock chooseRowBlock_;
    bool isAvailable_ = false;
    bool closing_ = false;
    double tableViewHeight_ = 0;
    double bottomConstraint_ = 0;
    double shownHeight_ = 0;
    std::shared_ptr<platform::ui::Button> backgroundButton_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};
