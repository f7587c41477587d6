#pragma once
// QVWithdrawalsViewController
// The withdrawal page "转出": moves the user's current assets back to the bound debit card.
// Each time it will appear it loads the limits ("v1/cash/withdrawals") and rebuilds its five
// rows (head with the amount field, operation banner, warning, button, rules). The amount
// is judged on every edit and again on submit (QVWithdrawalAmountRules), verified by the
// server ("v1/cash/verify", which may ask the user to confirm a tips dialog), confirmed by
// biometrics or the six-digit payment password (check type 3), submitted ("v1/cash/apply")
// and ends on the trade success page with trade type 1, or on the failure page.
//
// The page never tests whether a card is bound; its openers do. The user always learns the
// outcome of a submitted withdrawal: a success without result rows still opens the success
// page (with a row saying the withdrawal was accepted), a refusal without rows shows the
// server's message.
//
// Main thread only. Request completions, dialog, pop-up and biometric blocks hold the page
// weakly: an answer that arrives after the page is gone is dropped.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"

class QVBaseResponse;
class QVTextField;
class QVCommonButton;
class QVWithdrawalsWarningCell;

// The page's title and the key of its plain row kinds.
inline constexpr const char KQVWithdrawals[] = "转出";
inline constexpr const char KQVWithdrawalUIType[] = "QVWithdrawalUIType";

// Row kinds of a plain row (the value under KQVWithdrawalUIType).
inline constexpr std::uint64_t KQVWithdrawalUITypeModeTip = 1;
inline constexpr std::uint64_t KQVWithdrawalUITypeWarning = 2;
inline constexpr std::uint64_t KQVWithdrawalUITypeButton = 3;

class QVWithdrawalsViewController : public QVTableViewController, public QVPaymentManagerDelegate {
  public:
    static constexpr const char* kTitle = KQVWithdrawals;
    static constexpr const char* kTipsDialogTitle = "转出小贴士";
    static constexpr const char* kTipsDialogOK = "确认转出";
    static constexpr const char* kTipsDialogCancel = "取消";
    static constexpr const char* kPasswordActionText = "转出金额";
    static constexpr const char* kBiometricFailFormat = "%@验证失败，使用支付密码验证？";
    static constexpr const char* kUsePasswordButton = "使用支付密码";
    static constexpr const char* kCancelButton = "取消";
    // Shown when the server accepted or refused a withdrawal without saying more.
    static constexpr const char* kAcceptedRowTitle = "转出申请已提交";
    static constexpr const char* kRefusedWithoutReasonText = "转出未成功，请稍后重试";
    // Row heights that do not depend on the row's data.
    static constexpr double kWarningRowHeight = 30;
    static constexpr double kModeTipRowHeight = 30;

    // A plain row's item: {KQVWithdrawalUIType: kind}.
    static std::shared_ptr<nlohmann::json> makeUITypeItem(std::uint64_t kind);

    // ---- Lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Input
    bool isFromChangeCard() const { return isFromChangeCard_; }
    void setIsFromChangeCard(bool value) { isFromChangeCard_ = value; }

    // ---- The page's steps
    void handleLoadWithdrawalsInfoRequestEvent();
    void handleLoadWithdrawalsEvent(const std::optional<nlohmann::json>& data);
    void handleInputTextFieldValueChanged(const std::shared_ptr<QVTextField>& textField);
    void updateWarningCellAndSubmitButtonCellStatus(const std::optional<std::string>& warning);
    void handleWithdrawalSubmitButtonEvent(platform::ui::Control* sender = nullptr);
    void handleCashSubmitRequestEvent();
    void handleCheckWithdrawalsEvent(const std::optional<nlohmann::json>& data);
    void handleCheckWithdrawalsRestrictiongTypeEvent(
        const std::shared_ptr<QVWithdrawalTurnOutTipsItem>& tipsItem);
    void handleWithdrawalPaymentActionEvent();
    void showPayPasswordViewController();
    void handleShowSettingPayPasswordViewEvent();
    void netWithdrawalsBuilder(const std::optional<std::string>& payToken,
                               std::int64_t passwordType);
    void handleCashToAccountEvent(const std::shared_ptr<QVBaseResponse>& response,
                                  const std::optional<QVRequestError>& error);
    void handleWithdrawalSuccessResult(const std::shared_ptr<QVPayActionParser>& parser);
    void showCreditCardViewController();

    // ---- QVPaymentManagerDelegate: a checked password's pay token submits (type 0).
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;

    // ---- State
    std::shared_ptr<QVWithdrawalInfoItem> withdrawalInfoItem() const { return withdrawalInfoItem_; }
    std::shared_ptr<QVTextField> inputTextField() const { return inputTextField_; }
    std::shared_ptr<QVWithdrawalsWarningCell> withdrawalWarningCell() const {
        return withdrawalWarningCell_;
    }
    std::shared_ptr<QVCommonButton> withdrawalButton() const { return withdrawalButton_; }
    // Made on first use with the page as its delegate.
    std::shared_ptr<QVPaymentMgr> paymentMgr();

  private:
    std::string amountText() const;
    std::shared_ptr<QVWithdrawalsViewController> self();
    // The amount field asks the keyboard to leave the rule line and the submit button under
    // it in sight, so the line that tells why the button is off is read while typing.
    void keepFormAboveKeyboard();

    std::shared_ptr<QVWithdrawalInfoItem> withdrawalInfoItem_;
    std::shared_ptr<QVTextField> inputTextField_;
    std::shared_ptr<QVWithdrawalsWarningCell> withdrawalWarningCell_;
    std::shared_ptr<QVCommonButton> withdrawalButton_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    bool isFromChangeCard_ = false;
    // The rows of the last load: the records and the plain rows' items.
    std::shared_ptr<QVWithdrawalNormalHeadItem> headItem_;
    std::shared_ptr<QVWithdrawalOperationItem> operationItem_;
    std::shared_ptr<QVWithdrawalRuleItem> ruleItem_;
    std::vector<std::shared_ptr<nlohmann::json>> plainRows_;
    // Until the first warning the warning row stays empty.
    bool warningApplied_ = false;
};
