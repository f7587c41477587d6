#pragma once
// QVMyBankCardsViewController
// "我的银行卡": the user's bound debit cards with the state of each, the certified name and
// ID number when the server asks, and the ways into binding a first card, replacing the
// bound card (opened by class name; a message when that entry is not available) and the
// review status page of a card under review. The list reloads on every appearance.
//
// Main thread only. The request's completion and the change-card block hold the page
// weakly. Card numbers, names and ID numbers are never logged.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "QVBindCards/Model/QVMyBankCardInfo.h"
#include "platform/ui/Color.h"

inline constexpr const char KQVMyBankCards[] = "我的银行卡";
// The card-change entry, opened by name with the card (std::shared_ptr<QVMyBankCardInfo>).
inline constexpr const char KQVChangeCardViewControllerName[] = "QVChangeCardViewController";

// The rows' kinds besides the card and certification records.
enum QVMyBankCardsRowMarker : long {
    QVMyBankCardsRowNoCard = 0,
    QVMyBankCardsRowHeader = 1,
};

class QVMyBankCardsViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    void netLoadMyBankCardListRequest(long dataType);
    // Rebuilds the rows from the reply's data.
    void handleUpdateList(const std::optional<nlohmann::json>& data);
    void setupFooterView(const std::string& hint, platform::ui::Color backgroundColor);

    std::int64_t showAuthenticationStatus() const { return showAuthenticationStatus_; }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

    // The kind of a row's item: a card, the certification record, or a marker.
    std::shared_ptr<QVMyBankCardInfo> cardAt(std::size_t row) const;
    std::shared_ptr<QVMyBankAuthenticationInfo> authenticationAt(std::size_t row) const;
    std::optional<long> markerAt(std::size_t row) const;

  private:
    void handleChangeCard(const std::shared_ptr<QVMyBankCardInfo>& card);
    void handleAddBankCard();

    std::int64_t showAuthenticationStatus_ = 0;
    // Per row, what the item list holds there (the list's items are untyped).
    enum class RowKind { Card, Authentication, Marker };
    std::vector<RowKind> rowKinds_;
};
