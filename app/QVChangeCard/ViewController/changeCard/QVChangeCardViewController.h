#pragma once
// QVChangeCardViewController
// "更换银行卡", the first screen of a bound-card replacement. It asks the server for the
// account's state and shows the card, then either the no-assets panel (straight on to the
// new-card form) or the two options "银行卡可用，想换张新卡" and "银行卡丢失或已注销", which open
// and close like an accordion over their procedure panels, and last the safety-tips row.
// From the panels the user goes on to the asset details or to the new-card form; while the
// server's refusal tip is set, the option panels and method two show the tip instead.
//
// The new-card form is opened by name ("QVChangeCardBindViewController"); a build without it
// says so in a toast instead of leaving the button dead.
//
// Main thread only. The request's completion, the retry and the cells' blocks hold the
// screen weakly. The screen loads once (and again only through the network-error retry).

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "QVBindCards/Model/QVMyBankCardInfo.h"
#include "QVChangeCard/Model/ItemModel/QVChangeCardAccountRequests.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardBindRoute.h"

// The rows after the card record.
enum QVChangeCardRowKind : long {
    QVChangeCardRowNoAssets = 0,
    QVChangeCardRowBottomTips = 1,
    QVChangeCardRowAvailable = 2,
    QVChangeCardRowLost = 3,
    QVChangeCardRowAvailableHighDetail = 4,
    QVChangeCardRowAvailableLowDetail = 5,
    QVChangeCardRowLostHighDetail = 6,
    QVChangeCardRowLostLowDetail = 7,
    QVChangeCardRowTransferAll = 8,
};

class QVChangeCardViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;
    void handleBackEvent(QVSender sender) override;

    // ---- State
    std::shared_ptr<QVMyBankCardInfo> myBankCardInfo() const { return myBankCardInfo_; }
    void setMyBankCardInfo(std::shared_ptr<QVMyBankCardInfo> info) {
        myBankCardInfo_ = std::move(info);
    }
    std::shared_ptr<QVChangeCardAccountModel> accountModel() const { return accountModel_; }
    const std::string& notChangeCardTips() const { return notChangeCardTips_; }
    bool isChosenChangeCard() const { return isChosenChangeCard_; }
    bool isChosenLostCard() const { return isChosenLostCard_; }
    std::uint64_t transferType() const { return transferType_; }
    const std::vector<platform::ui::IndexPath>& indexPathArray() const { return indexPathArray_; }
    // Made on first use and refilled from the bound card on every call.
    std::shared_ptr<QVChangeCardTopItem> changeCardTopItem();
    // The kind of a row after the card record; nullopt for the card row or beyond the list.
    std::optional<QVChangeCardRowKind> rowKindAt(std::size_t row);

    // ---- Loading and rows
    void loadDataNetRequest();
    void handleLoadChangeCardData(const std::optional<nlohmann::json>& data);
    // The network-error view, whose retry loads again.
    void handleNetWorkBadEvent();

    // ---- Going on
    void handleChangeCardEvent();
    void handleLostCardEvent();
    void handleChooseChangeCardTypeEvent(long row);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<platform::ui::TableViewCell> cellForCardInfoItem(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> cellForNoAssets(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> cellForBottomTips(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> cellForAvailableOrLost(
        platform::ui::TableView& tableView, std::uint64_t cellType);
    std::shared_ptr<platform::ui::TableViewCell> cellForAvailableAndHighLevelDetail(
        platform::ui::TableView& tableView, std::uint64_t cellType);
    std::shared_ptr<platform::ui::TableViewCell> cellForLowLevelDetail(
        platform::ui::TableView& tableView, std::uint64_t cellType);
    std::shared_ptr<platform::ui::TableViewCell> cellForTransferAllDetail(
        platform::ui::TableView& tableView, std::uint64_t secrurityLevel);
    std::weak_ptr<QVChangeCardViewController> weakSelf();

    std::shared_ptr<QVMyBankCardInfo> myBankCardInfo_;
    std::shared_ptr<QVChangeCardAccountModel> accountModel_;
    std::shared_ptr<QVChangeCardTopItem> changeCardTopItem_;
    std::string notChangeCardTips_;
    bool isChosenChangeCard_ = false;
    bool isChosenLostCard_ = false;
    std::uint64_t transferType_ = 0;
    std::vector<platform::ui::IndexPath> indexPathArray_;
};
