#pragma once
// QVChangeCardBindViewController
// The new-card form of a bound-card replacement: holder's name and ID number, the new card's
// number (typed or scanned), its bank (looked up by the number or chosen), for some banks the
// account's province and city, the phone number the bank holds and the bank's SMS code. The
// server's answer to the code decides: the face-check screen (view type 3, with the carrier
// QVTakePhotoPassby) or the result screen at once.
//
// Rows (itemList): the bind-information record first, then one dictionary per row with the
// key "QVChangeCardBindUIType": 1 card number, 2 bank (only while shown, just before the
// tips), 3 tips, 4 button. The bank row uses the cell with the account area while showType
// is 1, else the one without it.
//
// Guarantees:
//  - Main thread only. Nothing is sent while nobody is signed in.
//  - Completion blocks, cell blocks and the countdown hold the form weakly: an answer after
//    the form is gone does nothing; the older protocol's requests are withdrawn with it.
//  - Only the newest bank lookup is applied: a lookup's answer that comes after a newer
//    lookup, or after the number fell under 6 digits, is dropped.
//  - Holder's name, ID number, card and phone numbers are never logged.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVOcr/QVOcrCustomScanView.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBindCards/Controller/QVBindCardFormSupport.h"
#include "QVBindCards/Controller/QVChooseBankCardListViewController.h"
#include "QVBindCards/Controller/QVPickerViewController.h"
#include "QVBindCards/Controller/QVSupportBandCardListViewController.h"
#include "QVBindCards/Model/QVBankInfo.h"
#include "QVBindCards/Model/QVBindCardRequests.h"
#include "QVBindCards/Model/QVFaceSignUpPassby.h"
#include "QVBindCards/Model/QVMyBankCardInfo.h"
#include "QVBindCards/View/QVBindCardCells.h"
#include "QVChangeCard/Model/PassbyModel/QVTakePhotoPassby.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/TextField.h"

inline constexpr const char KQVChangeCardBindUIType[] = "QVChangeCardBindUIType";

enum QVChangeCardBindRowType : long {
    QVChangeCardBindRowTypeInfo = 0,  // the bind-information record (first entry)
    QVChangeCardBindRowTypeCardNumber = 1,
    QVChangeCardBindRowTypeBank = 2,
    QVChangeCardBindRowTypeTips = 3,
    QVChangeCardBindRowTypeButton = 4,
};

class QVChangeCardBindViewController : public QVTableViewController,
                                       public platform::ui::TextFieldDelegate,
                                       public QVConnectionItemDelegate,
                                       public QVCountTimeTimerDelegate,
                                       public CustomScanViewDelegate,
                                       public QVBindCardFormCells {
  public:
    static constexpr double kCountdownSeconds = 60;
    static constexpr const char* kCodeSentText = "验证码已发送";
    static constexpr const char* kGetCodeTitle = "获取验证码";
    static constexpr const char* kNextTitle = "下 一 步";

    ~QVChangeCardBindViewController() override;
    void viewDidLoad() override;

    // ---- Opener
    const std::shared_ptr<QVMyBankCardInfo>& myBankCardInfo() const { return myBankCardInfo_; }
    void setMyBankCardInfo(std::shared_ptr<QVMyBankCardInfo> info) {
        myBankCardInfo_ = std::move(info);
    }

    // ---- Form state
    // The row kind of entry index (-1 past the end or for an entry of no known kind).
    long rowTypeAt(std::size_t index);
    bool bankCellShow() const { return bankCellShow_; }
    void setBankCellShow(bool show);
    long showType() const { return showType_; }
    const std::shared_ptr<QVBankInfo>& bankInfo() const { return bankInfo_; }
    const std::string& areaString() const { return areaString_; }
    const std::string& phoneDescription() const { return phoneDescription_; }
    const std::string& notReceiveCheckCodeDesc() const { return notReceiveCheckCodeDesc_; }
    const std::optional<std::string>& checkPowerId() const { return checkPowerId_; }
    const std::shared_ptr<QVCountTimeTimer>& timer() const { return timer_; }
    std::shared_ptr<QVBankListItem> bankListItem();
    std::shared_ptr<QVTakePhotoPassby> takePhotoPassby();
    // The warning line's text ("" while hidden).
    const std::string& warningText() const { return warningText_; }
    double bindTipsLabelBottomConstraint() const { return bindTipsLabelBottomConstraint_; }
    std::shared_ptr<platform::ui::ImageView> bindTipsImageView() const {
        return bindTipsImageView_;
    }
    std::shared_ptr<platform::ui::Label> bindTipsLabel() const { return bindTipsLabel_; }

    // ---- Cells (the last built of each row; their accessors in QVBindCardFormCells)
    // The bank cell of the current showType (none until built).
    std::shared_ptr<QVBindCardBankCellBase> currentBankCell() const;

    // ---- Pop-ups (made on first use)
    std::shared_ptr<QVSupportBandCardListViewController> bankCardListViewController();
    std::shared_ptr<QVChooseBankCardListViewController> chooseBankCardListViewController();
    std::shared_ptr<QVPickerViewController> pickerViewController();

    // ---- Loading and bank lookup
    void loadBindInfoRequest();
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    void handleBindInfoData(const nlohmann::json& reply);
    void loadBankListRequest();
    void handleBankListData(const std::optional<nlohmann::json>& data);
    void loadBankInfoRequest();
    bool handleBankCellShow();
    void handleBankInfoData(const std::optional<nlohmann::json>& data);
    void handleWarningLabelUpdateEvent(const std::string& text);
    void clearBankCellDatas();
    void handleTapGestureEvent();
    void scanSuccessful(const platform::services::BankCardOcrResult& result) override;

    // ---- Rows and pop-ups
    void setUpSubviews();
    void showSupportBankcardListEvent();
    void showChooseBankcardListEvent();
    void handleChooseBankCardListViewControllerDismiss();
    void handleSelectBankCardEvent(const std::any& choice);
    void showAreaList();
    void handlePickerViewSelectButtonEvent(const std::any& choice);
    void handlePickerViewCancel();
    void showOCRViewControllerEvent();
    void handleRightBarItemEvent();

    // ---- SMS code and submission
    void handleVerifyCodeEvent();
    // The code request, with the picture code answered for it (none: both empty).
    void loadSendSmsRequest(const std::string& validateCode = {}, const std::string& openId = {});
    void handleSendSmsData(const std::optional<nlohmann::json>& data);
    void beginTimer();
    void closeTimer();
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    void handleVerifyButtonStatus(long seconds);
    void handleBindCardInfoSubmitEvent(QVSender sender);
    void loadBindAuthRequest();
    void handleBindAuthData(const std::optional<nlohmann::json>& data);
    void showFaceIntroductionViewController(const std::shared_ptr<QVFaceSignUpPassby>& passby);
    void showChangeCardResultViewController();
    std::optional<std::string> handleWarningString();
    std::string handlePhoneNumberString();
    std::string handleVerifyCodeString(bool encrypted);

    // The card line sent with the photo, before its encryption: bank name, card number,
    // bank code, province and city joined by "|".
    static std::string cardLine(const std::shared_ptr<QVBankInfo>& bank, const std::string& cardNo,
                                const std::string& province, const std::string& city);
    // The text with every " " removed.
    static std::string withoutBlanks(const std::string& text);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;

    // ---- Text fields
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    void textFieldDidChange(platform::ui::TextField& textField);

  private:
    std::shared_ptr<QVChangeCardBindViewController> self();
    void rightBarItemTapped(QVSender) { handleRightBarItemEvent(); }
    std::shared_ptr<platform::ui::TableViewCell> cellForCardInfo(
        platform::ui::TableView& tableView, const std::shared_ptr<QVBindCardInfoItem>& item);
    std::shared_ptr<platform::ui::TableViewCell> cellForCardNumber(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> cellForBankShow(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> cellForBankHidden(
        platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> cellForTips(platform::ui::TableView& tableView);
    std::shared_ptr<platform::ui::TableViewCell> cellForButton(platform::ui::TableView& tableView);
    void setUpBankCell(const std::shared_ptr<QVBindCardBankCellBase>& cell);
    // A cell's block: the keyboard goes, then the operation runs (nothing once the form is gone).
    QVBindCardCellBlock afterEditingEnds(void (QVChangeCardBindViewController::*operation)());
    // A blocked bank stops here; else the first field to fix is warned of (the code only when
    // codeNeeded) or the warning line clears.
    bool fieldsReady(bool codeNeeded);
    // The buttons both bank cells share: bank, get code, phone help.
    struct BankCellBlocks {
        QVBindCardCellBlock selectBank;
        QVBindCardCellBlock verifyCode;
        QVBindCardCellBlock showTips;
    };
    BankCellBlocks bankCellBlocks();
    // The bank cells built so far.
    std::vector<std::shared_ptr<QVBindCardBankCellBase>> bankCells() const;
    // The completion of the code's two requests: the reply's data to onData; a lost
    // connection shows the network-error view; another failure is told (and, for the code
    // itself, disables the next step).
    // After a replacement without a readable answer: back to the change-card page, reloaded.
    void returnToChangeCardPage();
    QVRequestCompletionBlock codeRequestCompletion(
        void (QVChangeCardBindViewController::*onData)(const std::optional<nlohmann::json>&),
        bool refusalDisablesNext);
    void takeOverBankFields(const std::shared_ptr<QVBindCardBankCellBase>& cell);
    // Puts the bank row in before the tips row when it is not shown (the four triggers).
    void insertBankRow();
    // Rebuilds a shown bank row for a new bank or cell kind.
    void reloadBankRow();
    long bankRowIndex();
    void setScanAffordance(bool available);
    void setNoCodeButtonHidden(bool hidden);
    void showHelpDialog(const std::string& title, const std::string& message);
    void requestFailed(const std::optional<QVRequestError>& error);
    std::string cardNumberText() const;

    std::shared_ptr<QVMyBankCardInfo> myBankCardInfo_;
    std::string phoneDescription_;
    std::string notReceiveCheckCodeDesc_;
    std::shared_ptr<QVBankListItem> bankListItem_;
    std::shared_ptr<QVBankInfo> bankInfo_;
    long showType_ = 0;
    bool bankCellShow_ = false;
    std::string areaString_;
    std::optional<std::string> checkPowerId_;
    std::shared_ptr<QVCountTimeTimer> timer_;
    std::shared_ptr<QVTakePhotoPassby> takePhotoPassby_;
    std::string warningText_;
    std::uint64_t bankLookupSerial_ = 0;
    double bindTipsLabelBottomConstraint_ = 20;

    std::shared_ptr<platform::ui::ImageView> bindTipsImageView_;
    std::shared_ptr<platform::ui::Label> bindTipsLabel_;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tableTap_;
    std::shared_ptr<QVSupportBandCardListViewController> bankCardListViewController_;
    std::shared_ptr<QVChooseBankCardListViewController> chooseBankCardListViewController_;
    std::shared_ptr<QVPickerViewController> pickerViewController_;
};
