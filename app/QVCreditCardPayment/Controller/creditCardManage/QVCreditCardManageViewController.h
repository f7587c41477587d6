#pragma once
// QVCreditCardManageViewController
// "管理信用卡", one card's management: the card-and-bill summary row, the repayment reminder
// switch and (while it is on) its day, the automatic reservation when the server offers it,
// and the delete button. Opened by the repayment page's "管理" with the card's identifier.
//
// The reminder rows follow the user's move at once; the card's record follows only the
// server's yes, and a refused switch moves the switch and the day row back; after a reply
// lost on the way the rows are read again from the server, which a toast says. A chosen day
// keeps its picker up until the server has taken it. After a deletion the page returns to
// the credit-card list on the stack (the list reloads), else to the root.
//
// Main thread only; completions and cell blocks hold the page weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardManage/QVCreditCardManageRequests.h"
#include "QVCreditCardPayment/View/ReserveRepayment/QVCreditCardReserveRepaymentAutoSwitchCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

class QVCreditCardRemindDateViewController;

inline constexpr const char KQVCreditCardManage[] = "管理信用卡";

// The rows besides the card summary and the automatic reservation.
enum QVCreditCardManageRowKind : long {
    QVCreditCardManageRowKindUnknown = 0,
    QVCreditCardManageRowKindRemindSwitch = 1,
    QVCreditCardManageRowKindRemindDate = 2,
    QVCreditCardManageRowKindSpace = 3,
    QVCreditCardManageRowKindDelete = 4,
    QVCreditCardManageRowKindCard = 100,
    QVCreditCardManageRowKindAutoReserve = 101,
};

class QVCreditCardManageViewController : public QVTableViewController,
                                         public QVCreditCardReserveRepaymentAutoSwitchHost {
  public:
    static constexpr const char* kTitle = KQVCreditCardManage;
    // After a reminder change whose reply was lost, once the rows show the server's record.
    static constexpr const char* kRereadText = "网络异常，已为您显示最新的提醒设置";

    void viewDidLoad() override;

    void setupSubviews();
    void loadCreditCardMgrInfoRequest();
    void handleCreditCardManageInfo(const std::optional<nlohmann::json>& data);
    void loadCreditCardRemindSetRequestWithRemindDate(std::int64_t remindDate,
                                                      std::int64_t switchStatus);
    void handleCreditCardRemindSet(const std::optional<nlohmann::json>& data);
    void handleRequestFailedResetStatusEvent();
    void handleRemindSwitchClickEvent(bool isOn);
    void handleShowRemindDateCellEvent();
    void handleChangeRemindDateEvent();
    void handleChangeRemindDateCallBackEvent(long day);
    void handleDeleteEvent();
    void loadCreditCardDeleteRequest();
    void handleCreditCardDelete(const std::optional<nlohmann::json>& data);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    long rowKindAt(std::size_t index) const;

    // ---- Properties
    std::string creditCardId() const override { return creditCardId_; }
    void setCreditCardId(std::string id) { creditCardId_ = std::move(id); }
    const std::shared_ptr<QVCreditCardManageInfoModel>& manageInfoModel() const {
        return manageInfoModel_;
    }
    std::shared_ptr<platform::ui::Switch> remindSwitch() const { return remindSwitch_; }
    std::shared_ptr<platform::ui::Label> remindDateLabel() const { return remindDateLabel_; }
    bool isChangeSwitchStatus() const { return isChangeSwitchStatus_; }
    long newChangedDay() const { return newChangedDay_; }
    const std::shared_ptr<QVCreditCardRemindDateViewController>& remindDateViewController() const {
        return remindDateViewController_;
    }

  protected:
    std::shared_ptr<QVBaseViewController> hostScreen() override;

  private:
    std::weak_ptr<QVCreditCardManageViewController> weakSelf();
    void handleFailure(const QVRequestError& error);

    std::string creditCardId_;
    std::shared_ptr<QVCreditCardManageInfoModel> manageInfoModel_;
    std::vector<long> rowKinds_;
    std::shared_ptr<platform::ui::Switch> remindSwitch_;
    std::shared_ptr<platform::ui::Label> remindDateLabel_;
    bool isChangeSwitchStatus_ = false;
    bool syncRemindSwitch_ = false;
    bool rereadAfterLostReply_ = false;  // the next load says the rows are the server's
    long newChangedDay_ = 1;
    std::shared_ptr<QVCreditCardRemindDateViewController> remindDateViewController_;
};
