#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVOperationKey.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace {
// What the server's answer about the operation means for the user, briefly over the page
// that now shows what the server holds; nothing when the question got no answer.
// The answer's text; empty when the question got no answer (a question the server could not
// settle says so in its words).
std::string textOfAnswer(const QVOperationKeyAnswer& answer) {
    switch (answer.state) {
        case QVOperationKeyState::Done:
            return QVTradeOutcomeUnknown::kDoneText;
        case QVOperationKeyState::Failed:
            return answer.message.empty() ? QVTradeOutcomeUnknown::kFailedText : answer.message;
        case QVOperationKeyState::NotReceived:
            return QVTradeOutcomeUnknown::kNotReceivedText;
        case QVOperationKeyState::Unknown:
            return answer.message;
    }
    return {};
}

void showAnswerText(const std::string& text, double seconds) {
    if (text.empty()) return;
    auto toast = QVToastView::toastViewWithText(text);
    toast->setPassthroughTouches(true);
    toast->showInView(QVToastView::topView(), seconds);
}

// A fixed answer is read at a glance; the server's words on a question it could not settle
// are a sentence, shown long enough to read.
double secondsToRead(const QVOperationKeyAnswer& answer) {
    return answer.state == QVOperationKeyState::Unknown ? 4.0 : 1.0;
}

void tellAnswer(const std::vector<QVOperationKeyAnswer>& answers) {
    if (answers.empty()) return;
    const auto& latest = answers.back();  // the latest operation
    showAnswerText(textOfAnswer(latest), secondsToRead(latest));
}

// How often an answer that waits looks again whether the home is in front.
constexpr double kLookAgainSeconds = 0.5;

// Told under a launch cover, guide or lock screen (they hold the pop-up layers back while
// they are up), the answer would be gone before the user could read it: it waits until
// they have gone, for the user it was asked for, and is dropped when that user is gone.
void tellWhenInFront(std::string text, double seconds, std::string userId) {
    if (text.empty()) return;
    const auto& account = QVUserAccount::sharedUserAccount();
    if (account.token().empty() || account.userId() != userId) return;
    if (!QVAppRoutes::shared().isPreventedBirthdayLayerShow()) {
        showAnswerText(text, seconds);
        return;
    }
    platform::RunLoop::main().postDelayed(
        kLookAgainSeconds,
        [text = std::move(text), seconds, userId = std::move(userId)]() mutable {
            tellWhenInFront(std::move(text), seconds, std::move(userId));
        },
        "operation answer waits for the home");
}

// Every answered operation, oldest first, one line each, long enough to read them all.
void tellEachAnswer(const std::vector<QVOperationKeyAnswer>& answers, std::string userId) {
    std::string text;
    std::size_t lines = 0;
    double seconds = 1.0;
    for (const auto& answer : answers) {
        const auto line = textOfAnswer(answer);
        if (line.empty()) continue;
        text += (lines++ ? "\n" : "") + line;
        seconds += 0.5 + secondsToRead(answer);
    }
    tellWhenInFront(std::move(text), seconds, std::move(userId));
}

// The user the open operations were last asked about in this process.
struct AskedLeftOpen {
    std::string userId;
};
}  // namespace

bool QVTradeOutcomeUnknown::isUnknown(const std::optional<QVNetworkError>& error,
                                      const std::optional<nlohmann::json>& reply) {
    return error.has_value() || !reply || !reply->is_object();
}

bool QVTradeOutcomeUnknown::isUnknown(const QVRequestError& error) {
    return error.domain() != KQVRequestErrorServerDomain;
}

void QVTradeOutcomeUnknown::show(const std::shared_ptr<platform::ui::ViewController>& page,
                                 std::function<void()> askServer) {
    QVToastView::sharedToastView()->hide();
    if (!page) return;
    // A password pop-up still open over the page is done with: the next try asks anew.
    const auto children = page->childViewControllers();  // a copy: dismissing changes it
    for (const auto& child : children)
        if (auto popUp = std::dynamic_pointer_cast<QVPayPasswordViewController>(child))
            popUp->dismissSelfViewController();
    std::weak_ptr<platform::ui::ViewController> weak = page;
    QVAlertViewMgr::showAlertView(
        page, kTitle, kMessage, kButton, [weak, askServer = std::move(askServer)]() mutable {
            if (!weak.lock()) return;
            // The operation's own outcome first: once the server has answered, a try that
            // lands late can no longer act, so what the page then loads is final.
            QVOperationKey::askPending([weak, askServer = std::move(askServer)](auto answers) {
                if (!weak.lock()) return;
                if (askServer) askServer();
                tellAnswer(answers);
            });
        });
}

void QVTradeOutcomeUnknown::askLeftOpen() {
    auto& account = QVUserAccount::sharedUserAccount();
    if (account.token().empty()) return;
    auto asked = platform::sharedInstance<AskedLeftOpen>(
        "QVTradeOutcomeUnknown.askedLeftOpen", [] { return std::make_shared<AskedLeftOpen>(); });
    if (asked->userId == account.userId()) return;
    asked->userId = account.userId();
    if (QVOperationKey::pendingKeys().empty()) return;
    QVOperationKey::askPending(
        [userId = account.userId()](auto answers) { tellEachAnswer(answers, userId); });
}

void QVTradeOutcomeUnknown::showAndGoBack(const std::shared_ptr<platform::ui::ViewController>& page,
                                          std::function<void()> askServer) {
    std::weak_ptr<platform::ui::ViewController> weak = page;
    show(page, [weak, askServer = std::move(askServer)] {
        auto shown = weak.lock();
        if (!shown) return;
        auto nav = shown->navigationController();
        if (nav && nav->viewControllers().size() > 1 && nav->topViewController() == shown)
            nav->popViewControllerAnimated(true);
        else if (askServer)
            askServer();
    });
}
