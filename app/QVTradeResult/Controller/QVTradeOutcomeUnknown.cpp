#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVNetWork/QVOperationKey.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "platform/ui/NavigationController.h"

namespace {
// What the server's answer about the operation means for the user, briefly over the page
// that now shows what the server holds; nothing when the question got no answer.
void tellAnswer(const std::vector<QVOperationKeyAnswer>& answers) {
    if (answers.empty()) return;
    const auto& answer = answers.back();  // the latest operation
    std::string text;
    switch (answer.state) {
        case QVOperationKeyState::Done:
            text = QVTradeOutcomeUnknown::kDoneText;
            break;
        case QVOperationKeyState::Failed:
            text = answer.message.empty() ? QVTradeOutcomeUnknown::kFailedText : answer.message;
            break;
        case QVOperationKeyState::NotReceived:
            text = QVTradeOutcomeUnknown::kNotReceivedText;
            break;
        case QVOperationKeyState::Unknown:
            return;
    }
    auto toast = QVToastView::toastViewWithText(text);
    toast->setPassthroughTouches(true);
    toast->showInView(QVToastView::topView(), 1.0);
}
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
