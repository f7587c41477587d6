#pragma once
// QVChangeCardDetailsViewController
// "更换银行卡": how the user's assets stand before the bound card is replaced. While money can
// still be paid out to the bound card it asks the server on every appearance and shows the
// amounts with one button for the next step (transfer everything out, or go on to the
// new-card form); the add-rate plan's holdings show as their own card. Once no money is
// left for the card it shows the passed check and offers to bind a new card through the
// bind-card page (code 1002).
//
// Main thread only. The request's completion, the retry and the cells' blocks hold the
// screen weakly. No usage events of its own.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "QVBaseUI/QVTableViewController.h"
#include "QVBindCards/Model/QVMyBankCardInfo.h"
#include "QVChangeCard/Model/ItemModel/QVChangeCardAccountRequests.h"

class QVChangeCardDetailsViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    std::shared_ptr<QVMyBankCardInfo> myBankCardInfo() const { return myBankCardInfo_; }
    void setMyBankCardInfo(std::shared_ptr<QVMyBankCardInfo> info) {
        myBankCardInfo_ = std::move(info);
    }

    // ---- Rows
    std::shared_ptr<QVChangeCardDetailsTopItem> changeCardDetailsTopItem() const {
        return changeCardDetailsTopItem_;
    }
    std::shared_ptr<QVChangeCardDetailsPropertyItem> changeCardDetailsPropertyItem() const {
        return changeCardDetailsPropertyItem_;
    }
    std::shared_ptr<QVChangeCardDetailsPassItem> changeCardDetailsPassItem() const {
        return changeCardDetailsPassItem_;
    }
    std::shared_ptr<QVChangeCardDetailsBindNewCardItem> changeCardDetailsBindNewCardItem() const {
        return changeCardDetailsBindNewCardItem_;
    }

    void setupDatas();
    void setupView();
    void netLoadAccountAssetInfoRequest();
    void handleLoadAccountAssetInfoSuccess(const std::optional<nlohmann::json>& data);
    void handleNetWorkBadEvent();
    double changeCardHasAddRateDetailsPropertyCellHeight() const;
    double changeCardDetailsPropertyCellHeight() const;

    // ---- Actions
    void handleTransOutEvent();
    void handleChangeCardEvent();
    void handleQuitAddRateAssetsEvent();
    void handleBindNewCardEvent();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

  private:
    void push(const std::shared_ptr<platform::ui::ViewController>& screen);
    std::weak_ptr<QVChangeCardDetailsViewController> weakSelf();

    std::shared_ptr<QVMyBankCardInfo> myBankCardInfo_;
    std::shared_ptr<QVChangeCardDetailsTopItem> changeCardDetailsTopItem_;
    std::shared_ptr<QVChangeCardDetailsPropertyItem> changeCardDetailsPropertyItem_;
    std::shared_ptr<QVChangeCardDetailsPassItem> changeCardDetailsPassItem_;
    std::shared_ptr<QVChangeCardDetailsBindNewCardItem> changeCardDetailsBindNewCardItem_;
};
