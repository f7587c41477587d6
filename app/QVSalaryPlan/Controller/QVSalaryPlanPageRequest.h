#pragma once
// The two salary plan pages start their requests alike: the page is held weakly, the loading
// is settled on every outcome, a failure shows the page's error toast, a reply goes on.

#include <functional>
#include <memory>
#include <optional>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

template <class Page>
void salaryPlanStartRequest(
    const std::shared_ptr<QVBaseRequest>& request, const std::weak_ptr<Page>& weak,
    void (Page::*settle)(), void (Page::*showError)(const std::optional<QVRequestError>&),
    std::function<void(Page&, const std::shared_ptr<QVBaseResponse>&)> done) {
    request->startRequestWithCompletionBlock(
        [weak, settle, showError, done = std::move(done)](bool failed,
                                                          std::shared_ptr<QVBaseResponse> response,
                                                          std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            ((*page).*settle)();
            if (failed) {
                ((*page).*showError)(error);
                return;
            }
            done(*page, response);
        });
}
