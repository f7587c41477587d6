#pragma once
// QVBindCardViewController
// The page on which the user binds the debit card that funds purchases and receives
// withdrawals: holder's name and ID number, card number (typed or scanned), the bank
// (recognised from the card prefix or chosen), the account area for the banks that need
// it, the phone number reserved at the bank and the bank's SMS code. The server binds the
// card at once or asks for a face check first; after a binding the page hands the user on
// by the opener's code (QVBindBankcardType): the set-password page, or for a card change
// the card-change result page.
//
// Guarantees:
//  - Main thread only. Completion blocks and cell callbacks hold the page weakly: a reply
//    that arrives after the page is gone does nothing. Only the face-check screen's block
//    holds it strongly.
//  - Only the reply to the newest bank lookup is applied; an older lookup's reply that
//    arrives later is dropped.
//  - A reply that cannot be read, or a refused request, always tells the user something
//    (a toast, the warning line or a dialog), except the kicked-offline codes, which the
//    app handles as a whole.
//  - Holder's name, ID number, card number and phone number are never logged.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVOcr/QVOcrCustomScanView.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBindCards/Controller/QVBindCardFormSupport.h"
#include "QVBindCards/Controller/QVChooseBankCardListViewController.h"
#include "QVBindCards/Controller/QVPickerViewController.h"
#include "QVBindCards/Controller/QVSupportBandCardListViewController.h"
#include "QVBindCards/Model/QVBankInfo.h"
#include "QVBindCards/Model/QVBindBankcardType.h"
#include "QVBindCards/Model/QVBindCardRequests.h"
#include "QVBindCards/View/QVBindCardCells.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

// The kinds of row of the form, in cellList.
enum QVBindCardRowKind : long {
    QVBindCardRowKindTop = 0,
    QVBindCardRowKindNumber = 1,
    QVBindCardRowKindBank = 2,
    QVBindCardRowKindTips = 3,
    QVBindCardRowKindReward = 4,
    QVBindCardRowKindButton = 5,
};

// What the card-change result page is handed when a card change ends (made by class name).
struct QVChangeCardResultParams {
    std::string bankcardName;
    std::string bankcardNumber;  // without spaces
    std::string bankcardIconUrl;
};

inline constexpr const char KQVAddBankCard[] = "添加银行卡";
inline constexpr const char KQVChangeCard[] = "更换银行卡";

class QVBindCardViewController : public QVBaseViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::TextFieldDelegate,
                                 public QVConnectionItemDelegate,
                                 public QVCountTimeTimerDelegate,
                                 public CustomScanViewDelegate,
                                 public QVBindCardFormCells {
  public:
    static constexpr const char* kTitle = KQVAddBankCard;
    static constexpr const char* kCountdownStartTitle = "60秒后重发";

    ~QVBindCardViewController() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    // ---- Opener's settings
    QVBindBankcardType bindBankcardType() const { return bindBankcardType_; }
    void setBindBankcardType(QVBindBankcardType type) { bindBankcardType_ = type; }
    const std::string& cardOwnerName() const { return cardOwnerName_; }
    void setCardOwnerName(std::string name) { cardOwnerName_ = std::move(name); }
    const std::string& cardOwnerIdNo() const { return cardOwnerIdNo_; }
    void setCardOwnerIdNo(std::string idNo) { cardOwnerIdNo_ = std::move(idNo); }

    // ---- Form state
    const std::vector<long>& cellList() const { return cellList_; }
    bool bankCellShow() const { return bankCellShow_; }
    void setBankCellShow(bool show);
    long bankType() const { return bankType_; }
    std::shared_ptr<QVBankInfo> bankInfo() const { return bankInfo_; }
    const std::string& areaString() const { return areaString_; }
    std::shared_ptr<QVBindCardNewUserRewardItem> rewardItem() const { return rewardItem_; }
    const std::optional<std::string>& cardHolderDesc() const { return cardHolderDesc_; }
    const std::optional<std::string>& phoneNumDesc() const { return phoneNumDesc_; }
    const std::optional<std::string>& notReceiveCheckCodeDesc() const {
        return notReceiveCheckCodeDesc_;
    }
    const std::optional<std::string>& checkPowerId() const { return checkPowerId_; }
    std::int64_t bankFaceVerify() const { return bankFaceVerify_; }
    long buriedPointType() const { return buriedPointType_; }
    bool pickerHidden() const { return pickerHidden_; }
    const QVBankInfoList& bankList() const { return bankList_; }
    std::shared_ptr<QVCountTimeTimer> timer() const { return timer_; }
    // The text of the warning line ("" while it is hidden).
    const std::string& warningText() const { return warningText_; }

    // ---- Cells (the last of each class handed out; their accessors in QVBindCardFormCells)
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::ui::ImageView> advertisementImageView() const {
        return advertisementImageView_;
    }
    std::shared_ptr<platform::ui::Label> bindcardServiceLabel() const {
        return bindcardServiceLabel_;
    }
    // The table's top and the service line's distance from the bottom (moved on iPhone X).
    double tableViewTopConstraint() const { return tableViewTopConstraint_; }
    double serviceLabelBottomConstraint() const { return serviceLabelBottomConstraint_; }
    // The bank cell of the current bankType (none until it was made).
    std::shared_ptr<QVBindCardBankCellBase> currentBankCell() const;

    // ---- Pop-ups
    std::shared_ptr<QVPickerViewController> pickerViewController() const { return picker_; }
    std::shared_ptr<QVChooseBankCardListViewController> chooseBankCardListViewController();
    std::shared_ptr<QVSupportBandCardListViewController> supportBandCardListViewController();

    // ---- Flow
    void loadBankListNetRequest();
    void loadMyBankCardListNetRequest();
    void loadBindCardInfoNetRequest();
    void handleLoadBankListResponse(const std::optional<nlohmann::json>& data);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleLoadMyBankCardListResponse(const nlohmann::json& reply);
    void handleLoadBindCardInfoResponse(const nlohmann::json& reply);
    void handleCmbcBindcardResponse(const nlohmann::json& reply);

    void loadBankInfoNetRequest();
    void handleBankCellShow();
    void handleLoadBankInfoResponse(const std::optional<nlohmann::json>& data);

    void handleShowOcrViewControllerEvent(const std::shared_ptr<QVBindCardNumberCell>& cell);
    void scanSuccessful(const platform::services::BankCardOcrResult& result) override;

    void handleShowChooseBankcardListEvent();
    void handleChooseBankCardListViewControllerDismiss();
    void handleSelectBankCardEvent(const std::shared_ptr<QVBankInfo>& bank);
    void handleShowAreaList();
    void handlePickerViewSelectButtonEvent(const std::any& choice);
    void handlePickerViewCancel();
    void handleShowSupportBankcardListEvent();
    void reloadBankCell();

    void handleGetVerifyCodeEvent();
    // The code request, with the picture code answered for it (none: both empty).
    void requestVerifyCode(const std::string& validateCode, const std::string& openId);
    void beginTimer();
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    void closeTimer();
    void handleBindCardInfoSubmitEvent(QVSender sender);
    void handleCmbcCardtradeResponse(const std::shared_ptr<QVBaseResponse>& response);

    // ---- Outcome
    // After a bind whose answer was lost: the server's card status decides what comes next.
    void checkBindingAfterUnknownOutcome();
    void handleBindCardCertificationSuccess();
    void handlePostBindCardSuccessNotification();
    void pushToChangeCardResultViewController();
    void pushToSetPayPasswordViewController();

    // ---- Dialogs and alerts
    void handleShowCardHolderDescEvent(const std::string& text);
    void phoneNumDescriptionEvent();
    void handleDidnotGetVerifyCodeEvent();
    void handleShowErrorMessageWithType(std::int64_t type, const std::string& message);
    void handleRightBarItemEvent();
    void handlePopBindCardFailureInfoEvent(QVSender sender);
    static std::string bindCardFailureInfoMessage();

    // ---- Warning line, editing, picker
    void handleWarningLabelUpdateEvent(const std::string& text);
    void handelTextFiledResignFirstResponderEvent();
    void setPickerHidden(bool hidden);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;

    // ---- Text fields
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    void textFieldDidChange(platform::ui::TextField& textField);

    // The field's text with every space removed.
    static std::string digitsOfText(const std::string& text);

  private:
    std::shared_ptr<QVBindCardViewController> self();
    void rightBarItemTapped(QVSender sender);
    void setupSubviews();
    void sendConnectionItem(const std::string& url, const std::string& body, QVConnectionType type);
    bool envelopeIsOwn(const QVJsonParser& parser, QVConnectionType type);
    void handleBindRefusal(std::int64_t code, const std::string& message);
    std::optional<std::string> checkBeforeRequest(bool forSubmit);
    void applyBankToRow(bool rowWasShown, long previousBankType);
    void setScanAffordance(bool available);
    void updateVerifyCodeButtons(bool enabled, const std::string& disabledTitle);
    void showPageDialog(const std::optional<std::string>& title, const std::string& message,
                        bool popsPage);
    std::string cardNumberText() const;
    std::string phoneNumberText() const;
    std::string smsCodeText() const;

    QVBindBankcardType bindBankcardType_ = QVBindBankcardTypeNone;
    std::string cardOwnerName_;
    std::string cardOwnerIdNo_;
    std::vector<long> cellList_;
    bool bankCellShow_ = false;
    long bankType_ = 0;
    std::shared_ptr<QVBankInfo> bankInfo_;
    std::string areaString_;
    std::shared_ptr<QVBindCardNewUserRewardItem> rewardItem_ =
        std::make_shared<QVBindCardNewUserRewardItem>();
    std::optional<std::string> cardHolderDesc_;
    std::optional<std::string> phoneNumDesc_;
    std::optional<std::string> notReceiveCheckCodeDesc_;
    std::optional<std::string> checkPowerId_;
    std::int64_t bankFaceVerify_ = 0;
    long buriedPointType_ = 0;
    bool pickerHidden_ = false;
    QVBankInfoList bankList_;
    std::shared_ptr<QVCountTimeTimer> timer_;
    // Counts bank lookups; a reply applies only while its number is the newest.
    std::uint64_t bankLookupSerial_ = 0;
    std::string warningText_;
    double tableViewTopConstraint_ = 64;
    double serviceLabelBottomConstraint_ = 20;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tableTap_;

    std::shared_ptr<platform::ui::TableView> tableView_;
    std::shared_ptr<platform::ui::ImageView> advertisementImageView_;
    std::shared_ptr<platform::ui::Label> bindcardServiceLabel_;
    std::shared_ptr<QVPickerViewController> picker_;
    std::shared_ptr<QVChooseBankCardListViewController> chooser_;
    std::shared_ptr<QVSupportBandCardListViewController> supportList_;
    std::shared_ptr<void> backgroundObserver_;
};
