#pragma once
// QVSevenDaysPlanWithdrawInfoViewController
// The seven-days exit page ("7天退出"): loads today's exit limits, takes an amount on the
// ruler (dragged or typed) under today's maximum and on the grid of the base amount,
// confirms it with the payment password (check type 19: the pop-up hands back the MD5 of
// the digits, which goes into the submit and nowhere else) and opens the success page.
//
// Guarantees:
//  - Main thread only. Request completions hold the page weakly.
//  - The confirm button starts disabled after every reload.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVSevenDaysPlan/Model/ItemModel/WithdrawInfo/QVWithdrawItems.h"
#include "platform/ui/ScrollSlider.h"

class QVSevenDaysPlanVernierCaliperCell;
class QVCommonButton;

inline constexpr const char KQVSevenDaysPlanWithdrawInfo[] = "7天退出";

// Row types of the exit page's list (the spacer and the confirm row).
enum QVSevenDaysPlanWithdrawInfoViewUIType : long {
    QVSevenDaysPlanWithdrawInfoViewUITypeSpace = 1,
    QVSevenDaysPlanWithdrawInfoViewUITypeButton = 2,
};

class QVSevenDaysPlanWithdrawInfoViewController : public QVTableViewController,
                                                  public QVPaymentManagerDelegate,
                                                  public platform::ui::ScrollSliderDelegate {
  public:
    static constexpr const char* kConfirmTitle = "确认退出";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void handleWithdrawInfoRequest();
    void handleWithdrawInfoResponse(const std::optional<nlohmann::json>& data);
    void showPasswordViewController();
    void handlePasswordSuccess(const std::string& password, std::uint64_t passwordType) override;
    void handleWithdrawSubmitRequest(std::uint64_t passwordType, const std::string& password);
    void handleWithdrawSubmitResponse(const std::shared_ptr<QVBaseResponse>& response);
    void showGreaterThanMaxAmountWarning();
    void showInNotThousandWarningView();
    void hideWarning();
    void handleInitState();

    // ---- Ruler reports
    void scrollSliderDidInputValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidEndValue(platform::ui::ScrollSlider& slider, double value) override;
    void scrollSliderDidScrollValue(platform::ui::ScrollSlider& slider, double value) override;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;

    // ---- State
    const QVWithdrawItem& withdrawItem() const { return withdrawItem_; }
    const std::string& amount() const { return amount_; }
    std::shared_ptr<QVPaymentMgr> paymentMgr() const { return paymentMgr_; }
    std::shared_ptr<QVSevenDaysPlanVernierCaliperCell> vernierCaliperCell() const {
        return vernierCaliperCell_;
    }
    // The confirm row and its button (none before the rows are made).
    std::shared_ptr<platform::ui::TableViewCell> buttonCell() const { return buttonCell_; }
    std::shared_ptr<QVCommonButton> confirmButton() const;
    double vernierCaliperHeight() const { return vernierCaliperHeight_; }

  private:
    void setConfirmEnabled(bool enabled);

    QVWithdrawItem withdrawItem_;
    QVWithdrawAmountItem withdrawAmountItem_;
    QVWithdrawTipsItem withdrawTipsItem_;
    std::string amount_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVSevenDaysPlanVernierCaliperCell> vernierCaliperCell_;
    std::shared_ptr<platform::ui::TableViewCell> buttonCell_;
    double vernierCaliperHeight_ = 0;
    std::vector<long> rowKinds_;  // what each entry of itemList is
};
