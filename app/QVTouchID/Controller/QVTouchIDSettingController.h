#pragma once
// The biometric settings screen, titled with the device's biometric word: a head row, the
// biometric-unlock switch and, when the user has a payment password, the biometric-payment
// switch. Made by name ("QVTouchIDSettingController"; the factory takes an optional
// std::int64_t payment-password status).
//
// Guarantees (main thread only):
//  - Unlock is local: the switch's state is saved under "QVTouchIDKey" at once, except when
//    it is turned on while the gesture lock is on, which asks first and saves the answer.
//  - Payment turns on in three stages: the biometric set-up (prompt and registration with
//    the server), then the payment-password check on the change screen, and only then the
//    user's entry in the device list. Any failure or leaving leaves the switch off and the
//    list without the user. Turning it off asks first and removes the entry.
//  - The rows are built once; the table reloads when the app goes to the background, so a
//    switch shows the stored state again on return.
//  - The blocks hold the screen (and the cell) weakly.

#include <cstdint>
#include <memory>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "platform/foundation/NotificationCenter.h"

class QVSettingCell;

class QVTouchIDSettingController : public QVTableViewController {
  public:
    static constexpr const char* kClassName = "QVTouchIDSettingController";

    QVTouchIDSettingController();
    ~QVTouchIDSettingController() override;

    void viewDidLoad() override;
    void handleBackEvent(QVSender sender) override;

    std::int64_t paymentPasswordStatus() const { return paymentPasswordStatus_; }
    void setPaymentPasswordStatus(std::int64_t status) { paymentPasswordStatus_ = status; }
    // The rows' items (QVTouchIDSettingHeadItem or QVSettingItem), in row order.
    const QVItemList& dataArray() { return itemList(); }

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- Switches
    void handleTouchIDUnlockSwitchEvent(const std::shared_ptr<QVSettingCell>& cell);
    void handleTouchIDPaymentSwitchEvent(const std::shared_ptr<QVSettingCell>& cell);
    // The payment-password check after the biometric set-up.
    void handleTouchIDSettingSuccessEvent(const std::shared_ptr<QVSettingCell>& cell);
    void handleApplicationDidEnterBackgroundEvent(const platform::Notification& notification);

  private:
    void setupSubviews();
    void setupSubviewsData();
    std::shared_ptr<platform::ui::TableViewCell> addTouchIDSettingHeadItem(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> addSwitchCellItem(
        platform::ui::TableView& tableView, long row);

    std::int64_t paymentPasswordStatus_ = 0;
    // Per row: 0 the head, 1 a switch row (the items are type-erased).
    std::vector<int> kinds_;
    platform::ObserverToken backgroundObserver_;
};
