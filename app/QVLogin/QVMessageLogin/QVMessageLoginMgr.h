#pragma once
// The SMS-up login: the app asks the server for a message (code, service number, text),
// opens the SMS composer with it and, once the user has sent it, asks the server whether it
// has arrived, one request at a time, 1 s after each "not yet", for at most 30 s. The
// server's "received" reply carries the same login record as an ordinary login.
//
// Threading and ordering (main thread only):
//  - A start replaces the screen, the phone number and the completion of an earlier run and
//    stops that run first. Without a screen nothing happens.
//  - The completion is called at most once per run: (2, the record, none) on success;
//    (0 toast or 1 alert, none, an error whose message is the text) on failure. Every
//    failure stops the run first, so no later reply or tick reaches the caller.
//  - Not called when the user cancels the composer or closes the loading toast, nor when
//    the message request ends with a transport error other than a network error or with a
//    body that is not a JSON object; such endings of a status check surface as the failure
//    at the 30 s limit.
//  - The screen is held weakly: a screen that goes away ends what needs it quietly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVLogin/Model/QVLoginInfo.h"
#include "QVLogin/QVMessageLogin/QVMessageLoginRequests.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"

class QVToastView;

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

enum QVMessageLoginResultType : long {
    QVMessageLoginResultTypeToast = 0,
    QVMessageLoginResultTypeAlert = 1,
    QVMessageLoginResultTypeSuccess = 2,
};

// The limit of the polling, in seconds.
inline constexpr long KQVMessageLoginCountTime = 30;
// Code of the failure error (its domain is the app's bundle identifier).
inline constexpr long KQVMessageLoginErrorCode = -10000;

class QVMessageLoginMgr : public QVConnectionItemDelegate,
                          public QVCountTimeTimerDelegate,
                          public std::enable_shared_from_this<QVMessageLoginMgr> {
  public:
    using BlockCompletion = std::function<void(QVMessageLoginResultType type,
                                               const std::optional<QVLoginInfo>& loginInfo,
                                               const std::optional<platform::Error>& error)>;

    static std::shared_ptr<QVMessageLoginMgr> shareInstance();

    void handleMessageLoginEvent(
        const std::shared_ptr<platform::ui::ViewController>& contentViewController,
        const std::string& phoneNumber, BlockCompletion blockCompletion);
    // Stops a run without a result.
    void handleCancelMessageLoginActionEvent();
    // The loading toast's close button: records the event and stops without a result.
    void handleCancelMessageLoginEvent();

    // ---- Steps (public for the composer and the tests)
    void handleLoadLoginSmsEvent();
    void handlePopMessageSendViewControllerEvent();
    void rotatingLoading();
    void handleCheckLoginSmsStatusEvent();
    void handleCloseLoginStatusCheckTimerEvent();
    void handleMessageLoginFailureEvent(const std::string& message,
                                        QVMessageLoginResultType messageLoginResultType);

    // ---- QVConnectionItemDelegate / QVCountTimeTimerDelegate
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) override;

    // ---- State
    std::shared_ptr<platform::ui::ViewController> contentViewController() const {
        return contentViewController_.lock();
    }
    const std::string& phoneNumber() const { return phoneNumber_; }
    const QVLoadLoginSmsItem& loginSmsItem() const { return loginSmsItem_; }
    bool isOverTime() const { return isOverTime_; }
    std::shared_ptr<QVCountTimeTimer> loginStatusCheckTimer() const {
        return loginStatusCheckTimer_;
    }
    std::shared_ptr<QVToastView> toastView();
    bool hasToastView() const { return toastView_ != nullptr; }
    bool isPolling() const;

  private:
    QVMessageLoginMgr() = default;
    friend struct QVMessageLoginMgrAccess;

    void handleLoadLoginSmsResponse(const std::shared_ptr<QVConnectionItem>& item,
                                    const std::optional<QVNetworkError>& error);
    void handleCheckLoginSmsStatusResponse(const std::shared_ptr<QVConnectionItem>& item,
                                           const std::optional<QVNetworkError>& error);
    void handleMessageComposeResult(int result);
    void hideToastView();
    void showToastViewInView(const std::shared_ptr<platform::ui::View>& view);

    std::weak_ptr<platform::ui::ViewController> contentViewController_;
    std::string phoneNumber_;
    BlockCompletion blockCompletion_;
    QVLoadLoginSmsItem loginSmsItem_;
    std::shared_ptr<QVCountTimeTimer> loginStatusCheckTimer_;
    std::shared_ptr<QVToastView> toastView_;
    bool isOverTime_ = false;
    // Bumped by every start and stop, so a composer answer or delayed step of an earlier
    // run does nothing.
    std::uint64_t runId_ = 0;
    std::optional<platform::RunLoop::TaskId> scheduledCheck_;
    std::optional<platform::RunLoop::TaskId> scheduledPolling_;
};
