#pragma once
// QVAddRateExperienceGoldViewController
// The experience-gold coupon list ("待激活体验金"): a pushed list on which the user picks one
// of the coupons the opener already holds. It sends no request and keeps nothing. The
// opener sets the coupons, the id of the coupon in use (its row opens marked and scrolled
// to the top; the first row when no coupon has that id) and the block that receives the
// pick. Confirm hands the marked coupon to the block (once; nothing for an empty list) and
// pops; back and close pop without handing anything back. A coupon whose choose status is 2
// is greyed and takes no taps, but a preselected one is handed back all the same: the
// opener applies its own rules.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"

inline constexpr const char KQVAddRateExperienceGoldList[] = "待激活体验金";

class QVAddRateExperienceGoldViewController : public QVTableViewController {
  public:
    using SelectedItemBlock = std::function<void(std::shared_ptr<QVAddRateExperienceGoldListItem>)>;
    static constexpr const char* kNibName = "QVAddRateExperienceGoldViewController";

    void viewDidLoad() override;
    void loadView() override;

    const QVAddRateExperienceGoldList& experienceGoldList() const { return experienceGoldList_; }
    void setExperienceGoldList(QVAddRateExperienceGoldList list) {
        experienceGoldList_ = std::move(list);
    }
    const std::string& selectedExperienceGoldId() const { return selectedExperienceGoldId_; }
    void setSelectedExperienceGoldId(std::string id) { selectedExperienceGoldId_ = std::move(id); }
    const SelectedItemBlock& selectedItemBlock() const { return selectedItemBlock_; }
    void setSelectedItemBlock(SelectedItemBlock block) { selectedItemBlock_ = std::move(block); }
    long selectedIndex() const { return selectedIndex_; }
    std::shared_ptr<QVAddRateExperienceGoldListItem> selectedItem() const { return selectedItem_; }

    // Confirm: hands the pick back and pops.
    void activeButtonAction(QVSender sender);
    void handleBackEvent(QVSender sender) override;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> tableView_willSelectRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;
    void tableView_didDeselectRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    std::shared_ptr<QVCommonButton> confirmButton;
    std::shared_ptr<platform::ui::View> bottomView;
    std::shared_ptr<platform::ui::ImageView> bottomImageView;
    double bottomViewHeightConstraint = 0;
    double bottomImageViewHeightConstraint = 0;
    double bottomImageViewTopConstraint = 0;
    double placeHolderViewHeightConstraint = 0;

  private:
    QVAddRateExperienceGoldList experienceGoldList_;
    std::string selectedExperienceGoldId_;
    SelectedItemBlock selectedItemBlock_;
    long selectedIndex_ = 0;
    std::shared_ptr<QVAddRateExperienceGoldListItem> selectedItem_;
};
