#pragma once
// The table side of the current product page: turns each row record into its cell and row
// height, wires the cells' buttons, owns the buy-and-reserve footer, sets up the page's
// top bar and pull-to-refresh header, and shows the dialog that confirms a reservation.
// Every user action reaches the page as one QVCurrentBabyPresenterEventCode through a
// single block.
//
// Guarantees: main thread only. Blocks given to cells, the footer and the dialog hold the
// presenter weakly and do nothing once it is gone; analytics are recorded before the code
// is sent. The row list is the manager's own list, shared, never replaced.

#include <any>
#include <functional>
#include <memory>

#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"
#include "QVCurrentBaby/View/QVCurrentBabyFootorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

// What the presenter reports to the page (the object that comes with it).
enum QVCurrentBabyPresenterEventCode : unsigned long {
    KQVCurrentBabyPresenterEventRefresh = 0,
    KQVCurrentBabyPresenterEventBack = 1,
    KQVCurrentBabyPresenterEventCharts = 2,
    KQVCurrentBabyPresenterEventHistoryYield = 3,
    KQVCurrentBabyPresenterEventMillionIncome = 4,
    KQVCurrentBabyPresenterEventQuestion = 5,   // std::shared_ptr<QVCurrentBabyInfoItem>
    KQVCurrentBabyPresenterEventGuarantee = 6,  // std::shared_ptr<QVCurrentBabyInfoItem>
    KQVCurrentBabyPresenterEventAllVolume = 7,
    KQVCurrentBabyPresenterEventVestor = 8,
    KQVCurrentBabyPresenterEventSubmit = 9,       // bool: YES buy, NO reserve
    KQVCurrentBabyPresenterEventAverAmount = 10,  // the row's record
    KQVCurrentBabyPresenterEventAverOwner = 11,   // the row's record
};

class QVCurrentBabyPresenter : public std::enable_shared_from_this<QVCurrentBabyPresenter> {
  public:
    using EventCallBackBlock = std::function<void(unsigned long code, const std::any& object)>;
    static constexpr const char* kChartsButtonTitle = "排行榜";
    static constexpr const char* kReserveSuccessTitle = "预约成功";
    static constexpr const char* kReserveSuccessOK = "朕知道了";

    const EventCallBackBlock& currentBabyPresenterEventCallBackBlock() const { return callBack_; }
    void setCurrentBabyPresenterEventCallBackBlock(EventCallBackBlock block) {
        callBack_ = std::move(block);
    }
    const std::shared_ptr<QVCurrentBabyInfoItem>& currentBabyInfoItem() const { return infoItem_; }
    void setCurrentBabyInfoItem(std::shared_ptr<QVCurrentBabyInfoItem> item) {
        infoItem_ = std::move(item);
    }
    std::shared_ptr<platform::ui::ViewController> containerViewController() const {
        return container_.lock();
    }
    void setContainerViewController(std::weak_ptr<platform::ui::ViewController> page) {
        container_ = std::move(page);
    }
    const std::shared_ptr<QVCurrentBabyRowList>& dataArray() const { return dataArray_; }
    void setDataArray(std::shared_ptr<QVCurrentBabyRowList> rows) { dataArray_ = std::move(rows); }
    const std::shared_ptr<QVNavigationBar>& navigationBar() const { return navigationBar_; }
    const std::shared_ptr<QVCommonButton>& chartsButton() const { return chartsButton_; }

    // Created on first access; every access sets it up with the current info record.
    std::shared_ptr<QVCurrentBabyFootorView> currentBanyFootorView();
    std::shared_ptr<QVCurrentBabyFootorView> handleGetCurrentBabyFooterView();
    // The footer as it is, without setting it up again (null before the first access).
    const std::shared_ptr<QVCurrentBabyFootorView>& shownFootorView() const { return footorView_; }

    // ---- Set-up, called by the page
    void handleSetupSubViewsEvent(const std::shared_ptr<platform::ui::TableView>& tableView,
                                  const std::shared_ptr<QVNavigationBar>& navigationBar);
    // The product's title picture, whatever the record.
    void updateNavigationTitleImageView(const std::shared_ptr<QVCurrentBabyInfoItem>& item);
    // The reservation-success dialog; on OK the footer shows the reserved state.
    void handleReserveInvestSuccessEvent(const std::shared_ptr<QVReserveInvestmentItem>& item);

    // ---- Table questions (one section)
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section);
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath);
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath);
    double tableView_heightForFooterInSection(platform::ui::TableView& tableView, long section);
    std::shared_ptr<platform::ui::View> tableView_viewForFooterInSection(
        platform::ui::TableView& tableView, long section);

    // ---- Actions
    void refreshControl();
    void handleBackButtonEvent(QVSender sender = nullptr);
    void handleChartsButtonEvent(QVSender sender = nullptr);
    void handleCurrentBabyPresenterEventCallBackBlockEvent(unsigned long code,
                                                           const std::any& object = {});

  private:
    using TablePtr = std::shared_ptr<platform::ui::TableView>;
    using CellPtr = std::shared_ptr<platform::ui::TableViewCell>;
    CellPtr addCurrentBabyTopItem(const TablePtr& table,
                                  const std::shared_ptr<QVCurrentBabyTopItem>& item);
    CellPtr addCurrentBabyUnloginTopItem(const TablePtr& table,
                                         const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item);
    CellPtr addCurrentBabyUnloginTopItemForCompliance(
        const TablePtr& table, const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item);
    CellPtr addCurrentBabyUnloginEarningRateItem(
        const TablePtr& table, const std::shared_ptr<QVCurrentBabyUnloginEarningRateItem>& item);
    CellPtr addCurrentBabyRatesItem(const TablePtr& table,
                                    const std::shared_ptr<QVCurrentBabyRatesItem>& item);
    CellPtr addCurrentBabyAccumulateItem(const TablePtr& table,
                                         const std::shared_ptr<QVCurrentBabyAccumulateItem>& item);
    CellPtr addCurrentBabyAccumulateItemForCompliance(
        const TablePtr& table, const std::shared_ptr<QVCurrentBabyAccumulateItem>& item);
    CellPtr addCurrentBabyBottomItem(const TablePtr& table,
                                     const std::shared_ptr<QVCurrentBabyBottomItem>& item);
    CellPtr addCurrentBabyCompareItem(const TablePtr& table,
                                      const std::shared_ptr<QVCurrentBabyCompareItem>& item);
    // A block that records the event (when given) and sends the code, holding this weakly.
    std::function<void()> codeBlock(unsigned long code, std::any object, const char* module,
                                    const char* eventId);

    EventCallBackBlock callBack_;
    std::shared_ptr<QVCurrentBabyInfoItem> infoItem_;
    std::weak_ptr<platform::ui::ViewController> container_;
    std::shared_ptr<QVCurrentBabyRowList> dataArray_;
    std::shared_ptr<QVNavigationBar> navigationBar_;
    std::shared_ptr<QVCurrentBabyFootorView> footorView_;
    std::shared_ptr<QVCommonButton> chartsButton_;
    std::weak_ptr<platform::ui::TableView> tableView_;
};
