#pragma once
// QVAddRateInfoPresenter
// The table of the add-rate buy page: it turns each row record of the data manager's
// itemList into a cell and a height (banner, period and amount picker, coupon, join
// button, tips), wires the cells' taps and reports what the user did to the page as event
// codes: 6 (picker moved while a coupon is matched automatically), 7 (join), 8 (reserve),
// 9 (coupon row) and 20 (join while logged out).
//
// The picker's choice is written into the manager (selectAmount, selectPickerInfo); the
// wheel is rebuilt once per page data (the manager's isReloadPickerView), so later table
// reloads keep the buyer's position.
//
// Main thread only. The blocks handed to the cells hold the presenter weakly.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>

#include "QVAddRate/QVAddRateInfoInterface.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class QVAddRateInfoMgr;
struct QVAddRateInfoBannerItem;
struct QVAddRateInfoPickerItem;
struct QVAddRateInfoJoinBtnItem;
struct QVAddRateInfoTipsItem;
struct QVAddRateInfoExperienceGoldItem;

class QVAddRateInfoPresenter : public std::enable_shared_from_this<QVAddRateInfoPresenter>,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
  public:
    using EventCallBackBlock = std::function<void(std::uint64_t code, const std::any& context)>;

    std::shared_ptr<QVAddRateInfoInterface> addRateInfoNetEventInterface() const {
        return addRateInfoNetEventInterface_.lock();
    }
    void setAddRateInfoNetEventInterface(std::weak_ptr<QVAddRateInfoInterface> v) {
        addRateInfoNetEventInterface_ = std::move(v);
    }
    const EventCallBackBlock& addRateInfoEventCallBackBlock() const { return callBack_; }
    void setAddRateInfoEventCallBackBlock(EventCallBackBlock block) {
        callBack_ = std::move(block);
    }
    std::shared_ptr<QVAddRateInfoMgr> addRateInfoMgr() const { return addRateInfoMgr_; }
    void setAddRateInfoMgr(std::shared_ptr<QVAddRateInfoMgr> v) { addRateInfoMgr_ = std::move(v); }
    // Never set by the page: rows are served for the table passed in each call.
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_.lock(); }
    void setTableView(std::weak_ptr<platform::ui::TableView> v) { tableView_ = std::move(v); }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- One operation per row kind
    std::shared_ptr<platform::ui::TableViewCell> tableView_addRateInfoBannerItem(
        platform::ui::TableView& tableView, const std::shared_ptr<QVAddRateInfoBannerItem>& item);
    std::shared_ptr<platform::ui::TableViewCell> tableView_addRateInfoPickerItem_indexPath(
        platform::ui::TableView& tableView, const std::shared_ptr<QVAddRateInfoPickerItem>& item,
        const platform::ui::IndexPath& indexPath);
    std::shared_ptr<platform::ui::TableViewCell> tableView_addRateInfoJoinBtnItem(
        platform::ui::TableView& tableView, const std::shared_ptr<QVAddRateInfoJoinBtnItem>& item);
    std::shared_ptr<platform::ui::TableViewCell> tableView_addRateInfoTipsItem(
        platform::ui::TableView& tableView, const std::shared_ptr<QVAddRateInfoTipsItem>& item);
    std::shared_ptr<platform::ui::TableViewCell> tableView_experienceGoldItem(
        platform::ui::TableView& tableView,
        const std::shared_ptr<QVAddRateInfoExperienceGoldItem>& item);

    // ---- What the cells report
    void handlePickerSelect(const std::string& amount, const std::any& pickerInfo,
                            const platform::ui::IndexPath& indexPath);
    void handleJoinEvent(std::uint64_t type);

  private:
    void send(std::uint64_t code, const std::any& context = {});

    std::weak_ptr<QVAddRateInfoInterface> addRateInfoNetEventInterface_;
    EventCallBackBlock callBack_;
    std::shared_ptr<QVAddRateInfoMgr> addRateInfoMgr_;
    std::weak_ptr<platform::ui::TableView> tableView_;
};
