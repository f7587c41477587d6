#pragma once
// The automatic-reservation row of the reservation and card-management pages: a switch and
// the server's description text; moving the switch calls switchBlock with its new state.
//
// QVCreditCardReserveRepaymentAutoSwitchHost gives a page the row's shared behaviour: the
// binding (switch on exactly for status 1, the description, the block that ends editing
// and hands over the message with "##" as line breaks), the explanation dialog before a
// switch-on is sent ("说明", one button "我知道了"), an immediate switch-off, and the request
// whose refusal puts the switch back and shows the error (nothing for the codes that log the
// user out). A reply that never came or could not be read may hide a switch the server did
// make, so then the row asks the server for the state and shows that. Nothing is sent for a
// signed-out user. A page mixes it in and answers hostScreen() and creditCardId().
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVCreditCardPayment/Model/ItemModel/ReserveRepayment/QVCreditCardReserveRepaymentItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class QVBaseViewController;

inline constexpr const char KQVCreditCardAutoSwitchDialogTitle[] = "说明";
inline constexpr const char KQVCreditCardAutoSwitchDialogButton[] = "我知道了";

class QVCreditCardReserveRepaymentAutoSwitchCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardReserveRepaymentAutoSwitchCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 75; }

    std::shared_ptr<platform::ui::Switch> autoSwitch() const { return autoSwitch_; }
    std::shared_ptr<platform::ui::Label> autoDescLabel() const { return autoDescLabel_; }
    const std::function<void(bool)>& switchBlock() const { return switchBlock_; }
    void setSwitchBlock(std::function<void(bool)> block) { switchBlock_ = std::move(block); }
    void switchEvent(QVSender sender);

  private:
    std::shared_ptr<platform::ui::Switch> autoSwitch_;
    std::shared_ptr<platform::ui::Label> autoDescLabel_;
    std::function<void(bool)> switchBlock_;
};

class QVCreditCardReserveRepaymentAutoSwitchHost {
  public:
    virtual ~QVCreditCardReserveRepaymentAutoSwitchHost() = default;

    // The bound row (a reused cell or a new one), kept as switchCell().
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForAutoReserveInfoItem(
        platform::ui::TableView& tableView,
        const std::shared_ptr<QVCreditCardReserveRepaymentAutoReserveInfoItem>& item);
    void handleAutoSwitchEvent(const std::string& message, bool isOn);
    void loadCreditCardReserveRepaymentAutoSwitch(bool isOn);
    // Sets the switch to what the server holds; fallback (with the error) when it cannot say.
    void loadAutoReserveState(bool fallback);

    std::shared_ptr<QVCreditCardReserveRepaymentAutoSwitchCell> switchCell() const {
        return switchCell_;
    }

  protected:
    virtual std::shared_ptr<QVBaseViewController> hostScreen() = 0;
    virtual std::string creditCardId() const = 0;

  private:
    void showAutoReserveFailure(bool isOn, const QVRequestError& error);

    std::shared_ptr<QVCreditCardReserveRepaymentAutoSwitchCell> switchCell_;
};
