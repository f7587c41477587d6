#pragma once
// Login step two: the user types the six-digit SMS code that step one had sent. The screen
// logs the phone number in (registering it when it has no account yet) or, in bind mode,
// binds it to a WeChat account. Around that it runs the 30 s resend countdown, resends the
// code, offers the SMS-up login once 14 s are left (login mode only) and, after a login,
// hands over to the session manager and to the gesture set-up.
//
// Threading and ordering (main thread only):
//  - Step one sets the properties below before it pushes the screen.
//  - Whenever the row at index 2 is about to show while the focus flag is set, the code
//    entry takes focus and the countdown starts afresh 1.5 s later.
//  - The back item and the back swipe both ask first while the countdown runs; the swipe
//    never pops by itself. returnBackEventBlock runs once when the user leaves backwards,
//    never after a login.
//  - Destroying the screen forgets its pending requests and cancels a running SMS-up login.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVLogin/QVMessageLogin/QVMessageLoginMgr.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyBindItem.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

struct QVOneRegisterItem;
class QVGestureAndTouchMgr;
class QVSecondRegistSendMsgCell;
class QVSecondRegistPasswordCell;
class QVSecondRegistWarningCell;

enum QVSecondRegistViewControllerType : long {
    QVSecondRegistViewControllerTypeLogin = 0,
    QVSecondRegistViewControllerTypeBind = 1,
};

// Row kinds, the value under KQVFSecondRegistViewUIType of each row dictionary.
enum QVSecondRegistViewUIType : long {
    QVSecondRegistViewUITypeSendMsg = 1,
    QVSecondRegistViewUITypePassword = 2,
    QVSecondRegistViewUITypeWarning = 3,
    QVSecondRegistViewUITypeNewAccount = 4,
    QVSecondRegistViewUITypeInfomation = 5,
    QVSecondRegistViewUITypeBottom = 6,
};

inline constexpr const char KQVFSecondRegistViewUIType[] = "KQVFSecondRegistViewUIType";
inline constexpr long KQVVerifyCodeTime = 30;
inline constexpr const char KQVThirdPartyBindPhone[] = "绑定手机号";
inline constexpr const char KQVVerificationCode[] = "输入验证码";
// The resend button's title once a countdown has ended.
inline constexpr const char KQVResendTitle[] = "  重新发送  ";

class QVSecondRegistViewController : public QVTableViewController,
                                     public QVConnectionItemDelegate,
                                     public QVCountTimeTimerDelegate,
                                     public platform::ui::GestureRecognizerDelegate {
  public:
    using ReturnBackEventBlock = std::function<void()>;

    QVSecondRegistViewController();
    ~QVSecondRegistViewController() override;
    void init() override;

    // ---- Set by step one before the push
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string v) { phoneNumber_ = std::move(v); }
    std::shared_ptr<QVOneRegisterItem> oneRegisterItem() const { return oneRegisterItem_; }
    void setOneRegisterItem(std::shared_ptr<QVOneRegisterItem> v) {
        oneRegisterItem_ = std::move(v);
    }
    const std::string& warningString() const { return warningString_; }
    void setWarningString(std::string v) { warningString_ = std::move(v); }
    const std::string& descriptionString() const { return descriptionString_; }
    void setDescriptionString(std::string v) { descriptionString_ = std::move(v); }
    std::shared_ptr<QVThirdPartyBindItem> thirdPartyBindItem() const { return thirdPartyBindItem_; }
    void setThirdPartyBindItem(std::shared_ptr<QVThirdPartyBindItem> v) {
        thirdPartyBindItem_ = std::move(v);
    }
    QVSecondRegistViewControllerType secondRegistViewControllerType() const {
        return secondRegistViewControllerType_;
    }
    void setSecondRegistViewControllerType(QVSecondRegistViewControllerType v) {
        secondRegistViewControllerType_ = v;
    }
    // Step one's send was refused (the number's codes are used up): the screen opens with the
    // refusal as its warning, no code on its way, and the SMS-up login offered at once.
    bool codeSendRefused() const { return codeSendRefused_; }
    void setCodeSendRefused(bool v) { codeSendRefused_ = v; }
    const ReturnBackEventBlock& returnBackEventBlock() const { return returnBackEventBlock_; }
    void setReturnBackEventBlock(ReturnBackEventBlock b) { returnBackEventBlock_ = std::move(b); }

    // ---- Lifecycle
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void handleBackEvent(QVSender sender) override;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    void tableView_willDisplayCell_forRowAtIndexPath(
        platform::ui::TableView& tableView, platform::ui::TableViewCell& cell,
        const platform::ui::IndexPath& indexPath) override;

    // ---- Events
    void handleBeginTimerEvent();
    void showMessageLoginButton();
    void handleCloseTimerEvent(long status);
    void handleVerifyCodeButtonEvent();
    void handleMessageLoginButtonEvent();
    void handleTextFieldTextDidChange(const platform::Notification& notification);
    void handleMessageLoginResultEvent(QVMessageLoginResultType type,
                                       const std::optional<QVLoginInfo>& loginInfo,
                                       const std::optional<platform::Error>& error);
    void handleBackButtonClickEvent();
    void handleGestureViewControllerEvent();

    // ---- Replies
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void hanldeSendSmsResponseDataSuccessEvent(const nlohmann::json& dictionary);
    void hanldeLoginResponseDataSuccessEvent(const nlohmann::json& dictionary);
    void hanldeThirdPartyBindResponseDataSuccessEvent(const nlohmann::json& dictionary);

    // ---- Countdown / back swipe
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& g) override;

    // ---- State
    long verifiCodeButtonStatus() const { return verifiCodeButtonStatus_; }
    long currentTime() const { return currentTime_; }
    bool verifyCodeTextFieldResponderStatus() const { return verifyCodeTextFieldResponderStatus_; }
    std::shared_ptr<QVCountTimeTimer> timer() const { return timer_; }
    std::shared_ptr<QVGestureAndTouchMgr> gestureAndTouchMgr();
    std::shared_ptr<QVSecondRegistSendMsgCell> secondRegistSendMsgCell() const {
        return secondRegistSendMsgCell_;
    }
    std::shared_ptr<QVSecondRegistPasswordCell> secondRegistPasswordCell() const {
        return secondRegistPasswordCell_;
    }
    std::shared_ptr<QVSecondRegistWarningCell> secondRegistWarningCell() const {
        return secondRegistWarningCell_;
    }
    bool isBindMode() const {
        return secondRegistViewControllerType_ == QVSecondRegistViewControllerTypeBind;
    }

  private:
    std::shared_ptr<QVSecondRegistViewController> self();
    void handleLoginReply(const nlohmann::json& dictionary, QVConnectionType type);
    // The row kind of a row index, 0 for the bind row.
    long uiTypeAtRow(long row) const;
    long rowOfUIType(long type) const;
    void sendLoginRequest(const std::string& authCode);
    void sendBindRequest(const std::string& authCode);
    void sendRequest(const std::string& url, const std::string& body, QVConnectionType type);
    void handleLoginSuccess(const QVLoginInfo& loginInfo);
    void reloadWarningRow();
    void updateWarningCell();
    void leave();
    void showToast(const std::string& text, double delay);

    std::string phoneNumber_;
    std::shared_ptr<QVOneRegisterItem> oneRegisterItem_;
    std::string warningString_;
    std::string descriptionString_;
    std::shared_ptr<QVThirdPartyBindItem> thirdPartyBindItem_;
    QVSecondRegistViewControllerType secondRegistViewControllerType_ =
        QVSecondRegistViewControllerTypeLogin;
    ReturnBackEventBlock returnBackEventBlock_;

    long verifiCodeButtonStatus_ = 0;
    long currentTime_ = KQVVerifyCodeTime;
    bool verifyCodeTextFieldResponderStatus_ = true;
    bool messageLoginButtonShown_ = false;
    bool codeSendRefused_ = false;
    std::shared_ptr<QVCountTimeTimer> timer_;
    std::shared_ptr<QVGestureAndTouchMgr> gestureAndTouchMgr_;
    std::shared_ptr<QVSecondRegistSendMsgCell> secondRegistSendMsgCell_;
    std::shared_ptr<QVSecondRegistPasswordCell> secondRegistPasswordCell_;
    std::shared_ptr<QVSecondRegistWarningCell> secondRegistWarningCell_;
    platform::ObserverToken textChangeObserver_;
    std::shared_ptr<platform::ui::GestureRecognizer> endEditingTap_;
    std::weak_ptr<platform::ui::GestureRecognizer> popGesture_;
    std::weak_ptr<platform::ui::GestureRecognizerDelegate> previousPopDelegate_;
    std::vector<long> rowTypes_;
    // The SMS-up manager once this screen has started it.
    std::shared_ptr<QVMessageLoginMgr> messageLoginMgr_;
};
