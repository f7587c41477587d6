#pragma once
// The two salary plan pages start their requests alike: the page is held weakly, the loading
// is settled on every outcome, a failure shows the page's error toast, a reply goes on. A
// request that moves money or makes a plan passes onUnknown: a failure the server did not
// report itself (its outcome unknown) goes there instead of the toast.

#include <functional>
#include <memory>
#include <optional>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"

template <class Page>
void salaryPlanStartRequest(const std::shared_ptr<QVBaseRequest>& request,
                            const std::weak_ptr<Page>& weak, void (Page::*settle)(),
                            void (Page::*showError)(const std::optional<QVRequestError>&),
                            std::function<void(Page&, const std::shared_ptr<QVBaseResponse>&)> done,
                            std::function<void(Page&)> onUnknown = nullptr) {
    request->startRequestWithCompletionBlock(
        [weak, settle, showError, done = std::move(done), onUnknown = std::move(onUnknown)](
            bool failed, std::shared_ptr<QVBaseResponse> response,
            std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            ((*page).*settle)();
            if (failed) {
                if (onUnknown && (!response || QVTradeOutcomeUnknown::isUnknown(
                                                   error.value_or(QVRequestError())))) {
                    onUnknown(*page);
                    return;
                }
                ((*page).*showError)(error);
                return;
            }
            done(*page, response);
        });
}
