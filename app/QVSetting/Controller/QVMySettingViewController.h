#pragma once
// QVMySettingViewController
// The settings page of a logged-in user: a list of QVSettingItem rows drawn by
// QVSettingCell in two groups, account security ("账户安全": the payment-password rows, the
// change of number, the WeChat binding) and features ("功能开启": biometrics, gesture lock,
// shake, push), and a footer with the log-out button.
//
// The opener (the account tab) sets the states before the push: paymentPasswordStatus,
// isBindCard, isBindWechat, thirdPartyNickName, phoneStatus, notCertifiedMessage and
// examiningPhoneNumber. The phone-change screens set phoneStatus and examiningPhoneNumber
// later while the page is on the stack.
//
// The password rows follow the payment-password status, asked again on every appearance
// (a password set or changed on a pushed screen shows when the page comes back): with a
// password, "修改支付密码" and "找回支付密码"; without one, a row that sets a first one
// (the SMS sheet first, then the set-password screen). Until a status is known none shows.
//
// A log-out the user confirmed always ends the local session: the server is told when it
// can be (a failed or unexpected reply is reported, and the user is still logged out).
// A WeChat authorisation that ends without a code sends no bind request.
//
// Main thread only. Request completions, cell and footer blocks hold the page weakly; the
// page's older-protocol items are removed when it goes, so no reply reaches a dead page.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVTouchID/Model/QVSettingItem.h"
#include "platform/foundation/NotificationCenter.h"

class QVPaymentMgr;
class QVSettingCell;
class QVSettingFooterView;

// The screen title.
inline constexpr const char KQVMySetting[] = "设置";
// The WeChat row's text while no WeChat account is bound.
inline constexpr const char KQVWechatDefaultName[] = "绑定微信";
// Connection type of "changeThirdPartyBindStatus".
inline constexpr std::int64_t KQVConnectionTypeChangeThirdPartyBindStatus = 189;
// The stored phone number of the account (cleared by the logout).
inline constexpr const char KQVCurrentUserPhoneNumberKey[] = "currentUserPhoneNumber";

class QVMySettingViewController : public QVTableViewController, public QVConnectionItemDelegate {
  public:
    static constexpr const char* kTitle = KQVMySetting;

    ~QVMySettingViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- What the opener sets
    // 1 when the user has a payment password; absent until known.
    std::optional<std::int64_t> paymentPasswordStatus() const { return paymentPasswordStatus_; }
    void setPaymentPasswordStatus(std::optional<std::int64_t> status);
    std::int64_t isBindCard() const { return isBindCard_; }
    void setIsBindCard(std::int64_t v) { isBindCard_ = v; }
    bool isBindWechat() const { return isBindWechat_; }
    void setIsBindWechat(bool v) { isBindWechat_ = v; }
    const std::string& thirdPartyNickName() const { return thirdPartyNickName_; }
    void setThirdPartyNickName(std::string name) { thirdPartyNickName_ = std::move(name); }
    // 1 a change of number is allowed, 2 refused (notCertifiedMessage), 3 under review.
    std::int64_t phoneStatus() const { return phoneStatus_; }
    void setPhoneStatus(std::int64_t status) { phoneStatus_ = status; }
    const std::string& notCertifiedMessage() const { return notCertifiedMessage_; }
    void setNotCertifiedMessage(std::string message) { notCertifiedMessage_ = std::move(message); }
    const std::string& examiningPhoneNumber() const { return examiningPhoneNumber_; }
    void setExaminingPhoneNumber(std::string number) { examiningPhoneNumber_ = std::move(number); }

    // ---- Rows
    const std::vector<std::shared_ptr<QVSettingItem>>& dataArray() const { return dataArray_; }
    std::shared_ptr<QVSettingItem> shakeItem() const { return shakeItem_; }
    std::shared_ptr<QVSettingCell> wechatBindCell() const { return wechatBindCell_.lock(); }
    void setupSubViewsData();
    void handleCellTapEvent(const std::shared_ptr<QVSettingItem>& item);

    // ---- Switches
    void handleGestureCodeSwitchEvent(const std::shared_ptr<QVSettingCell>& cell);
    void handleReloadTableViewForGestureCodeSwitch(bool isOff);
    void handleShakeSwitchEvent(bool isOn);
    void handlePushNotificationSwitchEvent(bool isOn);
    void handleApplicationDidEnterBackgroundEvent(const platform::Notification& notification);

    // ---- WeChat binding: 1 bind, 2 unbind
    void handleThirdPartyBindSwitchEvent(std::int64_t bindType);
    void handleThirdPartyAuthorizationEvent(std::int64_t thirdPartyType);
    void showThirdPartyUninstallAlert(const std::string& message);
    void showThirdPartyBindAlert(const std::string& message, const std::string& uniqueBindId);
    // Action 1 bind (with the authorisation code), 2 unbind, 3 accept the proposed change.
    void loadChangeThirdPartyBindStatusRequest(std::int64_t actionType,
                                               const std::string& tokenCode,
                                               const std::string& uniqueBindId);
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    void handleThirdPartyBindStatusResponse(const nlohmann::json& dictionary);

    // ---- Log-out
    void handleUserLoginOutEvent();
    void logoutNetRequest();
    void handleLogoutResponse(const std::optional<nlohmann::json>& sourceData);
    void clearAccountData();

    // ---- Navigation of the rows
    void pushToModifyPasswordController();
    void pushToFindPasswordViewController();
    void pushToSetPayPasswordViewController();
    void pushToChangeRegistPhoneNumberViewController();
    void pushToTouchIDSettingController();
    void loadPaymentPasswordStatus();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                           const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::View> tableView_viewForFooterInSection(
        platform::ui::TableView& tableView, long section) override;
    double tableView_heightForFooterInSection(platform::ui::TableView& tableView,
                                              long section) override;

    std::shared_ptr<QVSettingFooterView> footerView() const { return footerView_; }

  private:
    std::shared_ptr<QVMySettingViewController> self();
    void rebuildRows();

    std::optional<std::int64_t> paymentPasswordStatus_;
    std::int64_t isBindCard_ = 0;
    bool isBindWechat_ = false;
    std::string thirdPartyNickName_;
    std::int64_t phoneStatus_ = 1;
    std::string notCertifiedMessage_;
    std::string examiningPhoneNumber_;

    std::vector<std::shared_ptr<QVSettingItem>> dataArray_;
    std::shared_ptr<QVSettingItem> shakeItem_;
    std::weak_ptr<QVSettingCell> wechatBindCell_;
    std::shared_ptr<QVSettingFooterView> footerView_;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    platform::ObserverToken backgroundObserver_;
};
