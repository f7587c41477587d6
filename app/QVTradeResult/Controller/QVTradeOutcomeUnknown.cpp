#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "platform/ui/NavigationController.h"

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
    QVAlertViewMgr::showAlertView(page, kTitle, kMessage, kButton,
                                  [weak, askServer = std::move(askServer)] {
                                      if (weak.lock() && askServer) askServer();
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
