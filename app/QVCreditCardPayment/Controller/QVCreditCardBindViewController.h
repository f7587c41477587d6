#pragma once
// QVCreditCardBindViewController
// "添加信用卡": a signed-in user adds a credit card held in the own name. The form is the
// holder's name and ID number (filled and locked when the server knows them), the card
// number (typed or scanned), the issuing bank (found by the number's first digits or chosen
// from a list) and an optional monthly repayment reminder with its day. OK sends the card
// for verification; the reply's face-check order goes to the face-check screen, which runs
// the face check and then adds the card.
//
// Rows, top to bottom: holder, card number, [bank, space, reminder switch, [reminder day]],
// tips, OK. The bank rows come with a recognised bank or at 14 digits and go when the number
// falls below 6 digits (with the reminder). OK is enabled only with a bank, a name, an ID
// number and 14 to 16 card digits.
//
// The full card number lives only in the form and in the order handed to the face-check
// screen; it is never written to a log or stored.
//
// Main thread only; completions and cell, chooser and picker blocks hold the page weakly
// (the verification's completion keeps it until it has run).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVOcr/QVOcrCustomScanView.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBindCards/Model/QVFaceSignUpPassby.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBind/QVCreditCardBindRequests.h"
#include "platform/ui/TextField.h"

class QVChooseBankCardListViewController;
class QVCreditCardBindOwnerCell;
class QVCreditCardBindCardNoCell;
class QVCreditCardBindBankCell;
class QVCreditCardManageRemindSwitchCell;
class QVCreditCardManageRemindDateCell;
class QVCreditCardRemindDateViewController;
class QVBindCardTipsCell;
class QVBindCardButtonCell;
class QVTextField;

inline constexpr const char KQVCreditCardBind[] = "添加信用卡";
inline constexpr const char KQVCreditCardAddInfoUIType[] = "QVCreditCardAddInfoUIType";

// The row kinds of the form besides the holder and bank rows.
enum QVCreditCardBindRowKind : long {
    QVCreditCardBindRowKindUnknown = 0,
    QVCreditCardBindRowKindOwner = 100,
    QVCreditCardBindRowKindBank = 101,
    QVCreditCardBindRowKindSpace = 1,
    QVCreditCardBindRowKindCardNo = 2,
    QVCreditCardBindRowKindRemindSwitch = 3,
    QVCreditCardBindRowKindRemindDate = 4,
    QVCreditCardBindRowKindTips = 5,
    QVCreditCardBindRowKindButton = 6,
};

class QVCreditCardBindViewController : public QVTableViewController,
                                       public platform::ui::TextFieldDelegate,
                                       public CustomScanViewDelegate {
  public:
    static constexpr const char* kTitle = KQVCreditCardBind;
    static constexpr const char* kWarningText = "注：只能绑定本人名下信用卡";
    static constexpr const char* kNoCameraMessage = "暂不支持拍照功能!";
    static constexpr const char* kOcrFailedMessage = "识别失败!";

    void viewDidLoad() override;

    void setUpSubviews();
    void loadAddInfoRequest();
    void handleAddInfoData(const std::optional<nlohmann::json>& data);

    // ---- Text entry
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    void textFieldDidChange(platform::ui::TextField& textField);

    // ---- Bank
    void loadRecognizeRequest();
    void handleAddRecognizeData(const std::optional<nlohmann::json>& data);
    bool handleBankCellShow();
    void handleShowChooseBankcardListEvent();
    void handleSelectBankCardEvent(const std::shared_ptr<QVCreditCardBankInfoItem>& item);
    void reloadBankCell();

    // ---- Scan
    void showOCRViewController();
    void scanSuccessful(const platform::services::BankCardOcrResult& result) override;

    // ---- Reminder
    void handleSwitchStatus(bool isOn);
    void handleChangeRemindDateEvent();

    // ---- Submission
    void handleBindCardInfoSubmitEvent(QVSender sender);
    void loadCreditVerifyRequest();
    void handleAddVerifyOrderData(const std::optional<nlohmann::json>& data);
    void handleViewController();
    void showWarningView(bool show, const std::string& message);
    void handleRightBarItemEvent(QVSender sender);
    void handleTapGestureEvent();

    // ---- Rows
    void setBankCellShow(bool show);
    void setRemindDateCellShow(bool show);
    bool bankCellShow() const { return bankCellShow_; }
    bool remindDateCellShow() const { return remindDateCellShow_; }
    long rowKindAt(std::size_t index) const;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    const std::shared_ptr<QVCreditCardBankInfoItem>& bankInfoItem();
    const std::shared_ptr<QVCreditCardBankListModel>& bankListModel() const {
        return bankListModel_;
    }
    const std::shared_ptr<QVFaceSignUpPassby>& faceSignUpPassby();
    std::int64_t remindDay() const { return remindDay_; }
    const std::shared_ptr<QVChooseBankCardListViewController>& chooseBankCardListViewController() {
        return chooseBankCardListViewController_;
    }
    const std::shared_ptr<QVCreditCardRemindDateViewController>& remindDateViewController() const {
        return remindDateViewController_;
    }
    std::shared_ptr<QVCreditCardBindOwnerCell> bindOwnerCell() const { return bindOwnerCell_; }
    std::shared_ptr<QVCreditCardBindCardNoCell> cardNoCell() const { return cardNoCell_; }
    std::shared_ptr<QVCreditCardBindBankCell> bankCell() const { return bankCell_; }
    std::shared_ptr<QVBindCardTipsCell> bindCardTipsCell() const { return bindCardTipsCell_; }
    std::shared_ptr<QVBindCardButtonCell> bindCardButtonCell() const { return bindCardButtonCell_; }
    std::shared_ptr<QVCreditCardManageRemindSwitchCell> remindSwitchCell() const {
        return remindSwitchCell_;
    }
    std::shared_ptr<QVCreditCardManageRemindDateCell> remindDateCell() const {
        return remindDateCell_;
    }

    // The card number and ID number without blanks.
    std::string cardDigits() const;
    std::string idDigits() const;
    std::string ownerName() const;

  private:
    std::weak_ptr<QVCreditCardBindViewController> weakSelf();
    void insertRow(std::size_t index, long kind, std::shared_ptr<void> entry);
    void insertBankRows();
    void removeBankRows();
    void updateOkButton(bool enabled);
    bool formComplete() const;
    void updateScanButton(std::size_t digits);
    void hideChooser();
    void handleAddInfoFailure(const QVRequestError& error);

    std::shared_ptr<QVChooseBankCardListViewController> chooseBankCardListViewController_;
    std::shared_ptr<QVCreditCardBankListModel> bankListModel_;
    std::shared_ptr<QVCreditCardAddInfoItem> addInfoItem_;
    std::shared_ptr<QVCreditCardBankInfoItem> bankInfoItem_;
    std::shared_ptr<QVFaceSignUpPassby> faceSignUpPassby_;
    std::shared_ptr<QVCreditCardRemindDateViewController> remindDateViewController_;
    std::shared_ptr<QVCreditCardBindOwnerCell> bindOwnerCell_;
    std::shared_ptr<QVCreditCardBindCardNoCell> cardNoCell_;
    std::shared_ptr<QVCreditCardBindBankCell> bankCell_;
    std::shared_ptr<QVBindCardTipsCell> bindCardTipsCell_;
    std::shared_ptr<QVBindCardButtonCell> bindCardButtonCell_;
    std::shared_ptr<QVCreditCardManageRemindSwitchCell> remindSwitchCell_;
    std::shared_ptr<QVCreditCardManageRemindDateCell> remindDateCell_;
    std::vector<long> rowKinds_;
    std::int64_t remindDay_ = 0;
    bool bankCellShow_ = false;
    bool remindDateCellShow_ = false;
};
