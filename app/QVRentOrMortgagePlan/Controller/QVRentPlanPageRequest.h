#pragma once
// How the rent plan pages start a request whose failure is only told: the page is held
// weakly, the loading toast is hidden on every outcome, a refusal shows its message (none
// when the session was ended elsewhere, which logs out on its own), a reply goes on. A request
// that moves money passes onUnknown: a failure the server did not report itself goes there.

#include <functional>
#include <memory>
#include <optional>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"

template <class Page>
void rentPlanStartRequest(const std::shared_ptr<QVBaseRequest>& request,
                          const std::weak_ptr<Page>& weak,
                          std::function<void(Page&, const std::shared_ptr<QVBaseResponse>&)> done,
                          std::function<void(Page&)> onUnknown = nullptr) {
    request->startRequestWithCompletionBlock(
        [weak, done = std::move(done), onUnknown = std::move(onUnknown)](
            bool failed, std::shared_ptr<QVBaseResponse> response,
            std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            QVToastView::sharedToastView()->hide();
            if (failed) {
                const QVRequestError err = error.value_or(QVRequestError());
                if (onUnknown && (!response || QVTradeOutcomeUnknown::isUnknown(err))) {
                    onUnknown(*page);
                    return;
                }
                if (!QVPortMgr::isKickedOffline(err.code()))
                    page->showParserNotNetErrorToastView(err.messageForError());
                return;
            }
            done(*page, response);
        });
}
