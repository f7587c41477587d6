/*
 * Logs a user in by having the phone send a text message that the server supplies. A run fetches
 * the message, opens the system composer, and after sending asks the server again and again until
 * it reports success, refusal or the time limit is passed. Each run has a number in runId_ that
 * its requests and delayed tasks carry; raising the number ends the run, and whatever still
 * arrives with the old one is dropped. Results go to the completion block, while a cancelled run
 * ends silently.
 */
#include "QVLogin/QVMessageLogin/QVMessageLoginMgr.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kLoginSmsMgrToastDelay = 30;
// Leaves the composer a moment to go away before the loading toast appears and the first check is
// sent.
constexpr double kPollingStartDelay = 0.1;
// Counted from the arrival of a "waiting" reply, not from the sending of the check before it.
constexpr double kCheckRepeatDelay = 1.0;

constexpr const char kNoResponseMessage[] = "您请求的服务暂无响应";
constexpr const char kNoSmsMessage[] = "设备没有短信功能";
constexpr const char kSmsSendFailedMessage[] = "短信发送失败";
constexpr const char kOverTimeMessage[] = "登录失败，请稍后再试！";
constexpr const char kDefaultFailureMessage[] = "短信登录失败";
constexpr const char kLoggingInText[] = "正在登录";

}  // namespace

// make_shared needs a public constructor; this keeps it private to everyone else.
struct QVMessageLoginMgrAccess {
    static std::shared_ptr<QVMessageLoginMgr> make() {
        return std::shared_ptr<QVMessageLoginMgr>(new QVMessageLoginMgr());
    }
};

std::shared_ptr<QVMessageLoginMgr> QVMessageLoginMgr::shareInstance() {
    // Dropping it stops its run.
    return platform::sharedInstance<QVMessageLoginMgr>(
        "QVMessageLoginMgr", [] { return QVMessageLoginMgrAccess::make(); },
        [](QVMessageLoginMgr& mgr) { mgr.handleCancelMessageLoginActionEvent(); });
}

// ---- Start and stop

void QVMessageLoginMgr::handleMessageLoginEvent(
    const std::shared_ptr<platform::ui::ViewController>& contentViewController,
    const std::string& phoneNumber, BlockCompletion blockCompletion) {
    // Returns before anything is stopped, so a call without a screen leaves an earlier run and its
    // completion in place.
    if (!contentViewController) return;
    // A new start ends whatever an earlier run was doing, without a result.
    handleCancelMessageLoginActionEvent();
    contentViewController_ = contentViewController;
    phoneNumber_ = phoneNumber;
    blockCompletion_ = std::move(blockCompletion);
    // The stop above has already raised the run number, so the request made here carries the new
    // one.
    handleLoadLoginSmsEvent();
}

// The silent stop for use from code: it ends a run at whatever stage it is, message request,
// pending start of polling or polling itself, and does not call the completion.
void QVMessageLoginMgr::handleCancelMessageLoginActionEvent() {
    // If run 4 becomes 5 here, a reply stamped 4 that is already on its way no longer matches and
    // is ignored.
    ++runId_;
    handleCloseLoginStatusCheckTimerEvent();
    QVNetInterface::sharedNetInterface().cancelConnectionItem(QVConnectionTypeLoadLoginSms);
    if (scheduledPolling_) {
        platform::RunLoop::main().cancel(*scheduledPolling_);
        scheduledPolling_.reset();
    }
}

// The stop behind the toast's cancel. That toast is shown from the start of polling on, when the
// message request is answered and the delayed start has fired, so only the polling has to be
// closed.
void QVMessageLoginMgr::handleCancelMessageLoginEvent() {
    QVBuriedPointTool::buriedPointEvent(std::string("register"), std::string("register009"));
    ++runId_;
    handleCloseLoginStatusCheckTimerEvent();
}

// Clears away all that polling uses and may be called when nothing is running. It does not raise
// the run number; its callers do that themselves, because some report a result afterwards and some
// do not.
void QVMessageLoginMgr::handleCloseLoginStatusCheckTimerEvent() {
    if (loginStatusCheckTimer_) {
        loginStatusCheckTimer_->setIsOpen(false);
        // An empty pointer makes isPolling() false and lets a late tick of the old timer be
        // recognised as foreign.
        loginStatusCheckTimer_.reset();
    }
    if (scheduledCheck_) {
        platform::RunLoop::main().cancel(*scheduledCheck_);
        scheduledCheck_.reset();
    }
    hideToastView();
    QVNetInterface::sharedNetInterface().cancelConnectionItem(QVConnectionTypeCheckLoginSmsStatus);
}

// The common end of a failed run: close polling, raise the number, then report. The completion
// gets no login record but an error with the text, where an empty message is replaced by the
// default one.
void QVMessageLoginMgr::handleMessageLoginFailureEvent(
    const std::string& message, QVMessageLoginResultType messageLoginResultType) {
    handleCloseLoginStatusCheckTimerEvent();
    // The run is over: nothing of it may reach the caller again.
    ++runId_;
    const std::string text = message.empty() ? std::string(kDefaultFailureMessage) : message;
    if (!blockCompletion_) return;
    // Called through a copy, because the completion may start a new login, which replaces the
    // member while the block is still running.
    auto completion = blockCompletion_;
    completion(messageLoginResultType, std::nullopt,
               platform::Error{QVAppInfo::packageName(), KQVMessageLoginErrorCode, text});
}

// ---- Requests

namespace {

std::shared_ptr<QVConnectionItem> makeItem(const std::string& url, const std::string& body,
                                           QVConnectionType type,
                                           std::weak_ptr<QVConnectionItemDelegate> delegate,
                                           std::uint64_t runId) {
    auto item = QVConnectionItem::connectionItem(url, body, std::move(delegate));
    item->setConnectionType(type);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    // Stored as std::uint64_t, the exact type the reply handler asks for; another integer type
    // would not be recognised there and the reply would be dropped.
    item->setContextObject(runId);
    return item;
}

}  // namespace

void QVMessageLoginMgr::handleLoadLoginSmsEvent() {
    auto screen = contentViewController();
    if (!screen) return;
    // This is the shared toast, not the manager's own one with the cancel block; the reply handler
    // hides it again before it looks at the outcome.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(screen->view(),
                                                                      kLoginSmsMgrToastDelay);
    auto builder = QVLoadLoginSmsBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(phoneNumber_);
    QVNetInterface::sharedNetInterface().addConnectionItem(
        makeItem(builder->requestURL(), builder->postData(), QVConnectionTypeLoadLoginSms,
                 weak_from_this(), runId_));
}

void QVMessageLoginMgr::handleCheckLoginSmsStatusEvent() {
    // The delayed task that led here has fired, so its id is forgotten and a later close does not
    // try to cancel it.
    scheduledCheck_.reset();
    if (isOverTime_) {
        QVNetInterface::sharedNetInterface().cancelConnectionItem(
            QVConnectionTypeCheckLoginSmsStatus);
        handleMessageLoginFailureEvent(kOverTimeMessage, QVMessageLoginResultTypeToast);
        return;
    }
    auto screen = contentViewController();
    if (!screen) return;
    auto toast = toastView();
    // The toast may have been hidden since the last check; showing it again also renews its cancel
    // block.
    if (!toast->superview()) showToastViewInView(screen->view());

    auto builder = QVCheckLoginSmsStatusBuilder::jsonBuilderWithSelfClass();
    // The smsCode came with the message text and ties this question to the message the user sent.
    builder->buildPostData(phoneNumber_, loginSmsItem_.smsCode);
    auto item = makeItem(builder->requestURL(), builder->postData(),
                         QVConnectionTypeCheckLoginSmsStatus, weak_from_this(), runId_);
    // Every check must go out, however short the gap to the previous one.
    item->setIsLimitTime(false);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVMessageLoginMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                         const std::optional<QVNetworkError>& error) {
    if (!item) return;
    // A reply of an earlier run (stopped, replaced or finished) is not this run's.
    const auto* run = std::any_cast<std::uint64_t>(&item->contextObject());
    // The pointer form of any_cast gives null and does not throw when the item carries no number
    // of this type.
    if (!run || *run != runId_) return;
    if (item->connectionType() == QVConnectionTypeLoadLoginSms) {
        handleLoadLoginSmsResponse(item, error);
    } else if (item->connectionType() == QVConnectionTypeCheckLoginSmsStatus) {
        handleCheckLoginSmsStatusResponse(item, error);
    }
}

void QVMessageLoginMgr::handleLoadLoginSmsResponse(const std::shared_ptr<QVConnectionItem>& item,
                                                   const std::optional<QVNetworkError>& error) {
    QVToastView::sharedToastView()->hide();
    if (error) {
        if (error->isNetError())
            handleMessageLoginFailureEvent(error->errorMessage(), QVMessageLoginResultTypeToast);
        return;
    }
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response) {
        hideToastView();
        return;
    }
    auto parser = QVLoadLoginSmsParser::jsonParserWithSelfClass();
    parser->setSourceData(*response);
    // The type in the reply must match the request before its success flag or message is used.
    if (parser->type() != QVConnectionTypeLoadLoginSms) {
        handleMessageLoginFailureEvent(kNoResponseMessage, QVMessageLoginResultTypeToast);
        return;
    }
    if (!parser->isSuccess()) {
        if (QVPortMgr::isKickedOffline(static_cast<long>(parser->error()))) {
            // The session manager answers these; this run simply ends.
            ++runId_;
            return;
        }
        handleMessageLoginFailureEvent(parser->message().value_or(""),
                                       QVMessageLoginResultTypeToast);
        return;
    }
    // Kept for the rest of the run: the composer needs the number and the text, and every status
    // check needs smsCode.
    loginSmsItem_ = parser->loginSmsItem();
    handlePopMessageSendViewControllerEvent();
}

// Opens the system composer with the server's number and text filled in; the user still has to
// send it. A device that cannot send texts ends the run with a result meant for an alert, not a
// toast.
void QVMessageLoginMgr::handlePopMessageSendViewControllerEvent() {
    auto& composer = platform::services::Services::shared().smsComposer();
    if (!composer.canSendText()) {
        handleMessageLoginFailureEvent(kNoSmsMessage, QVMessageLoginResultTypeAlert);
        return;
    }
    platform::services::SmsComposeRequest request;
    request.recipients = {loginSmsItem_.smsNumber};
    request.body = loginSmsItem_.smsMessage;
    std::weak_ptr<QVMessageLoginMgr> weak = weak_from_this();
    const std::uint64_t run = runId_;
    composer.present(request, [weak, run](platform::services::MessageComposeResult result) {
        auto self = weak.lock();
        if (!self) return;
        // Done before the run number is compared, so the composer closes even if its run was
        // stopped or replaced while it was open.
        platform::services::Services::shared().smsComposer().dismiss(true);
        if (self->runId_ != run) return;
        self->handleMessageComposeResult(static_cast<int>(result));
    });
}

void QVMessageLoginMgr::handleMessageComposeResult(int result) {
    using platform::services::MessageComposeResult;
    switch (static_cast<MessageComposeResult>(result)) {
        case MessageComposeResult::Sent: {
            std::weak_ptr<QVMessageLoginMgr> weak = weak_from_this();
            const std::uint64_t run = runId_;
            // The id is kept so that a stop during this short delay can cancel the start of
            // polling.
            scheduledPolling_ =
                platform::RunLoop::main().postDelayed(kPollingStartDelay, [weak, run] {
                    auto self = weak.lock();
                    if (!self || self->runId_ != run) return;
                    self->scheduledPolling_.reset();
                    self->rotatingLoading();
                });
            break;
        }
        case MessageComposeResult::Failed:
            handleMessageLoginFailureEvent(kSmsSendFailedMessage, QVMessageLoginResultTypeAlert);
            break;
        // Neither a request nor a timer is active at this stage, so raising the number is all it
        // takes to end the run.
        case MessageComposeResult::Cancelled:
            // The user changed their mind: no result.
            ++runId_;
            break;
    }
}

void QVMessageLoginMgr::rotatingLoading() {
    // Must precede the first check, which reads the flag; a value of true left by an earlier run
    // that timed out would fail this one at once.
    isOverTime_ = false;
    if (auto screen = contentViewController()) {
        showToastViewInView(screen->view());
    }
    handleCheckLoginSmsStatusEvent();
    // Started only now, so the time the user spent in the composer does not count towards the
    // limit.
    loginStatusCheckTimer_ = std::make_shared<QVCountTimeTimer>();
    loginStatusCheckTimer_->setDelegate(weak_from_this());
    loginStatusCheckTimer_->setIsOpen(true);
}

void QVMessageLoginMgr::handleCheckLoginSmsStatusResponse(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    if (error) {
        // Other transport errors leave the end to the watch timer.
        if (error->isNetError())
            handleMessageLoginFailureEvent(error->errorMessage(), QVMessageLoginResultTypeToast);
        return;
    }
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // No further check is planned after an unreadable body; the run stays open until the watch
    // timer ends it.
    if (!response) {
        hideToastView();
        return;
    }
    auto parser = QVCheckLoginSmsStatusParser::jsonParserWithSelfClass();
    parser->setSourceData(*response);
    if (parser->type() != QVConnectionTypeCheckLoginSmsStatus) {
        handleMessageLoginFailureEvent(kNoResponseMessage, QVMessageLoginResultTypeToast);
        return;
    }
    if (!parser->isSuccess()) {
        if (QVPortMgr::isKickedOffline(static_cast<long>(parser->error()))) {
            // The session manager answers these; stop asking without a result.
            handleCloseLoginStatusCheckTimerEvent();
            ++runId_;
            return;
        }
        handleMessageLoginFailureEvent(parser->message().value_or(""),
                                       QVMessageLoginResultTypeToast);
        return;
    }
    switch (parser->loginStatus()) {
        case QVLoginSmsStatusWaiting: {
            std::weak_ptr<QVMessageLoginMgr> weak = weak_from_this();
            const std::uint64_t run = runId_;
            // Planned only once a reply is in, so checks of a run do not overlap. If a reply takes
            // 0.4 s, the next check goes out about 1.4 s after the last. The id lets a close
            // cancel the waiting check.
            scheduledCheck_ = platform::RunLoop::main().postDelayed(kCheckRepeatDelay, [weak, run] {
                auto self = weak.lock();
                if (!self || self->runId_ != run) return;
                self->handleCheckLoginSmsStatusEvent();
            });
            break;
        }
        case QVLoginSmsStatusSuccess: {
            // A separate copy, so the completion does not depend on the parser's record while it
            // starts other work.
            const QVLoginInfo loginInfo = parser->loginInfo();
            handleCloseLoginStatusCheckTimerEvent();
            // Raised before the completion is called: if that starts a new login, a later raise
            // would change the new run's number and its replies would be dropped.
            ++runId_;
            if (blockCompletion_) {
                auto completion = blockCompletion_;
                completion(QVMessageLoginResultTypeSuccess, loginInfo, std::nullopt);
            }
            break;
        }
        case QVLoginSmsStatusRefused:
            // The server's own text is shown; if it is empty, the failure handler puts in the
            // default.
            handleMessageLoginFailureEvent(parser->checkMessage(), QVMessageLoginResultTypeToast);
            break;
        default:
            // Nothing further is asked; the watch timer ends the run.
            hideToastView();
            break;
    }
}

void QVMessageLoginMgr::notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) {
    // A tick from a timer that was closed or replaced must not end the present run.
    if (&timer != loginStatusCheckTimer_.get()) return;
    // Strictly greater, so a tick exactly at the limit still lets the run go on.
    if (timeOffset > static_cast<double>(KQVMessageLoginCountTime)) {
        isOverTime_ = true;
        handleMessageLoginFailureEvent(kOverTimeMessage, QVMessageLoginResultTypeToast);
        return;
    }
    isOverTime_ = false;
}

// ---- Loading toast

std::shared_ptr<QVToastView> QVMessageLoginMgr::toastView() {
    // Built on first use and then kept; hiding it does not discard it.
    if (!toastView_) {
        toastView_ = platform::ui::View::make<QVToastView>();
        toastView_->sharedToastViewWWithIndicatorAndText_showCloseButton(kLoggingInText, true);
    }
    return toastView_;
}

void QVMessageLoginMgr::showToastViewInView(const std::shared_ptr<platform::ui::View>& view) {
    auto toast = toastView();
    // The toast drops its cancel block after one use, so every showing installs it again.
    std::weak_ptr<QVMessageLoginMgr> weak = weak_from_this();
    // The manager owns the toast and the toast holds this block, so a strong reference here would
    // keep both alive for ever.
    toast->setToastViewCancelBlock([weak] {
        if (auto self = weak.lock()) self->handleCancelMessageLoginEvent();
    });
    toast->showInView(view, kLoginSmsMgrToastDelay);
}

void QVMessageLoginMgr::hideToastView() {
    // Uses the member and not toastView(), which would build a toast just to hide it.
    if (toastView_) toastView_->hide();
}

// True from the end of rotatingLoading() until polling is closed; false while the message is
// fetched or the composer is open.
bool QVMessageLoginMgr::isPolling() const { return loginStatusCheckTimer_ != nullptr; }
