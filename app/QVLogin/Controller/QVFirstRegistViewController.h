#pragma once
// QVFirstRegistViewController
// Login step one: the user enters a mobile number, accepts the agreement and asks for an
// SMS code; the server's yes pushes login step two. Once the user has come back from step
// two, every further send carries a graphic captcha too. The screen also offers the WeChat
// login and the phone change without login.
//
// Two modes (firstRegistViewControllerType, set before the view loads):
//   0  login or registration: the root of the presented login flow, with a close item;
//   1  phone binding of a WeChat account without a phone: pushed, with a back item, its
//      bind item as the first row and no WeChat rows.
//
// The screen is a one-section list of rows (QVFirstRegistCells.h). On every screen-size
// class but 1 the last row stretches so the list fills one screen.
//
// Main thread only. Blocks handed to rows, step two, the captcha manager and the
// application delegate hold the screen weakly; replies never reach a freed screen.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVPopGestureTakeover.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyBindItem.h"
#include "QVLogin/View/QVFirstRegistCells.h"
#include "QVLogin/View/QVRegistPhotoCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class QVGestureAndTouchMgr;
class QVSecondRegistViewController;

// The binding mode's title, KQVThirdPartyBindPhone, is shared with step two (its header).
inline constexpr const char KQVRegister[] = "填写手机号";
// The key of a row entry of the list.
inline constexpr const char KQVFirstRegistViewUIType[] = "QVFirstRegistViewUIType";
inline constexpr const char KQVUpdateVersionNotification[] = "KQVUpdateVersionNotification";
inline constexpr const char KQVAgreementServicePath[] = "app/agreement_service.html";
inline constexpr const char KQVAgreementPrivacyPath[] = "app/agreement_privacy.html";

enum QVFirstRegistViewControllerType : long {
    QVFirstRegistViewControllerTypeLogin = 0,
    QVFirstRegistViewControllerTypeBind = 1,
};

enum QVFirstRegistViewUIType : long {
    QVFirstRegistViewUITypePhoneNumber = 1,
    QVFirstRegistViewUITypeWarning = 2,
    QVFirstRegistViewUITypeVerification = 3,
    QVFirstRegistViewUITypeButton = 4,
    QVFirstRegistViewUITypeOldPhoneUnavailable = 5,
    QVFirstRegistViewUITypeThirdPartyDescription = 6,
    QVFirstRegistViewUITypeThirdParty = 7,
    QVFirstRegistViewUITypeBottom = 8,
};

// One row of the list: {KQVFirstRegistViewUIType: kind}, or (binding mode, first row) the
// WeChat account itself.
using QVFirstRegistListEntry = std::variant<nlohmann::json, std::shared_ptr<QVThirdPartyBindItem>>;

class QVFirstRegistViewController : public QVBaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::TextFieldDelegate,
                                    public QVConnectionItemDelegate,
                                    public platform::ui::GestureRecognizerDelegate {
  public:
    ~QVFirstRegistViewController() override;

    // ---- Set by the creator before the view loads
    QVFirstRegistViewControllerType firstRegistViewControllerType() const {
        return firstRegistViewControllerType_;
    }
    void setFirstRegistViewControllerType(QVFirstRegistViewControllerType type) {
        firstRegistViewControllerType_ = type;
    }
    std::shared_ptr<QVThirdPartyBindItem> thirdPartyBindItem() const { return thirdPartyBindItem_; }
    void setThirdPartyBindItem(std::shared_ptr<QVThirdPartyBindItem> item) {
        thirdPartyBindItem_ = std::move(item);
    }

    // ---- Lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Operations
    void handleRegistButtonEvent();
    void handleMessageAuthCodeRequest();
    void handleSendSmsResponse(const nlohmann::json& response);
    void pushSecondRegist(const std::shared_ptr<QVSecondRegistViewController>& second);
    void loadPictureAuthCodeRequest();
    void loadThirdPartyLoginRequest();
    void handleThirdPartyAuthorizationEvent(long thirdPartyType);
    void handleThirdPartyLoginResponse(const nlohmann::json& response);
    void showFirstRegistViewControllerBind(const QVThirdPartyBindItem& item);
    void showThirdPartyUninstallAlert(const std::string& text);
    void hiddenNoticeView(bool hidden, const std::string& text);
    void showToastViewWithText(const std::string& text);
    double calculateBottomCellHeight();
    void handleBarCloseEvent(QVSender sender);
    void handleBackButtonClickEvent();
    // What step two calls when the user leaves it backwards: captcha row from now on.
    void handleReturnBackEvent();
    void handleServiceAgreementEvent();
    void handlePrivacyPolicyEvent();
    void handleJumpToChangePhoneNumberEvent();

    // ---- Broadcasts
    void handleTextChangeNotification(const platform::Notification& notification);
    void handleUpdateVersionNotification(const platform::Notification& notification);

    // ---- List
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Text fields, replies, back swipe
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& g) override;

    // ---- State
    const std::vector<QVFirstRegistListEntry>& itemList() const { return itemList_; }
    bool verificationHidden() const { return verificationHidden_; }
    const std::string& currentPhoneNumber() const { return currentPhoneNumber_; }
    const std::string& openId() const { return openId_; }
    std::shared_ptr<QVFirstRegistPhoneNumberInputCell> firstRegistPhoneNumberInputCell() const {
        return firstRegistPhoneNumberInputCell_;
    }
    std::shared_ptr<QVFirstRegistVerificationInputCell> firstRegistVerificationInputCell() const {
        return firstRegistVerificationInputCell_;
    }
    std::shared_ptr<QVFirstRegistWarningCell> firstRegistWarningCell() const {
        return firstRegistWarningCell_;
    }
    std::shared_ptr<QVFirstRegistButtonCell> firstRegistButtonCell() const {
        return firstRegistButtonCell_;
    }
    std::shared_ptr<QVGestureAndTouchMgr> gestureAndTouchMgr();
    std::shared_ptr<platform::ui::View> bgView() const { return bgView_; }
    std::shared_ptr<platform::ui::ImageView> bgImageView() const { return bgImageView_; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return tableView_; }
    platform::ui::LayoutConstraintPtr tableViewTopViewConstraint() const {
        return tableViewTopViewConstraint_;
    }
    // The row kind of an entry; 0 for the bind item.
    static long uiTypeOfEntry(const QVFirstRegistListEntry& entry);

  private:
    std::shared_ptr<QVFirstRegistViewController> self();
    static QVFirstRegistListEntry entryOfType(long type);
    void configurePhoneNumberCell(const std::shared_ptr<QVFirstRegistPhoneNumberInputCell>& cell);
    void configureVerificationCell(const std::shared_ptr<QVFirstRegistVerificationInputCell>& cell);
    void configureButtonCell(const std::shared_ptr<QVFirstRegistButtonCell>& cell);
    void configureDescriptionCell(
        const std::shared_ptr<QVFirstRegistThirdPartyDescriptionCell>& cell);
    void handlePhoneNumberInput(const std::string& hint);
    void setRegistButtonEnabled(bool enabled);
    void sendConnectionItem(const std::string& url, const std::string& body, QVConnectionType type);
    double heightOfRowType(long type) const;
    bool isWeChatInstalled() const { return weChatInstalled_; }

    QVFirstRegistViewControllerType firstRegistViewControllerType_ =
        QVFirstRegistViewControllerTypeLogin;
    std::shared_ptr<QVThirdPartyBindItem> thirdPartyBindItem_;
    std::vector<QVFirstRegistListEntry> itemList_;
    bool verificationHidden_ = true;
    bool weChatInstalled_ = false;
    std::string currentPhoneNumber_;
    std::string openId_;
    std::shared_ptr<QVFirstRegistPhoneNumberInputCell> firstRegistPhoneNumberInputCell_;
    std::shared_ptr<QVFirstRegistVerificationInputCell> firstRegistVerificationInputCell_;
    std::shared_ptr<QVFirstRegistWarningCell> firstRegistWarningCell_;
    std::shared_ptr<QVFirstRegistButtonCell> firstRegistButtonCell_;
    std::shared_ptr<QVGestureAndTouchMgr> gestureAndTouchMgr_;
    std::shared_ptr<platform::ui::View> bgView_;
    std::shared_ptr<platform::ui::ImageView> bgImageView_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    platform::ui::LayoutConstraintPtr tableViewTopViewConstraint_;
    std::shared_ptr<platform::ui::TapGestureRecognizer> tableTapGestureRecognizer_;
    QVPopGestureTakeover popGesture_;
};
