#pragma once
// How the card pages take the reply of a request they started. The reply reaches a page only
// while it lives, after its loading indicator has gone. A failure shows the server's message
// as a toast, none once the session was kicked offline (the log-in takes over then); a failed
// load of the page's own content is its load failure, whose reload loads again.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"

// The server's message as a toast, none when the session was kicked offline.
inline void QVCreditCardShowRequestError(QVBaseViewController& page, const QVRequestError& error) {
    if (!QVPortMgr::isKickedOffline(error.code())) page.showTextToastView(error.messageForError());
}

// Whether the page shows rows of its own list (a page without one shows nothing else that a
// failed load could leave on show).
template <class Page>
bool QVCreditCardPageHasContent(Page& page) {
    if constexpr (requires { page.itemList().empty(); })
        return !page.itemList().empty();
    else
        return false;
}

// A failure of the page's own load is the page's load failure: with nothing on show the
// network-error view (the server's words when it refused), whose retry calls `reload`; with
// rows on show a toast. Nothing once the session was kicked offline.
template <class Page>
void QVCreditCardShowLoadError(Page& page, const QVRequestError& error, void (Page::*reload)()) {
    if (!error.isNetError() && QVPortMgr::isKickedOffline(error.code())) return;
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    page.showLoadFailure(QVCreditCardPageHasContent(page), error, [weak, reload] {
        if (auto again = weak.lock()) ((*again).*reload)();
    });
}

// The failure handler of a request that moves money or changes a repayment: a failure the
// server did not report itself may hide a done deed, so the user hears the outcome is unknown
// and its button reloads the page (`reload`) before anything can be paid again; any other
// failure goes to `onError`. With `goBack` the button goes back to the page below instead
// (which reloads as it shows), `reload` only when there is none.
template <class Page, class OnError>
auto QVCreditCardMoneyFailure(void (Page::*reload)(), OnError onError, bool goBack = false) {
    return [reload, onError = std::move(onError), goBack](Page& self, const QVRequestError& error) {
        if (!QVTradeOutcomeUnknown::isUnknown(error)) {
            std::invoke(onError, self, error);
            return;
        }
        std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(self.shared_from_this());
        auto askServer = [weak, reload] {
            if (auto page = weak.lock()) ((*page).*reload)();
        };
        if (goBack)
            QVTradeOutcomeUnknown::showAndGoBack(self.shared_from_this(), std::move(askServer));
        else
            QVTradeOutcomeUnknown::show(self.shared_from_this(), std::move(askServer));
    };
}

// As above, any other failure shown as a toast.
template <class Page>
auto QVCreditCardMoneyFailure(void (Page::*reload)(), bool goBack = false) {
    return QVCreditCardMoneyFailure(
        reload,
        [](Page& self, const QVRequestError& error) { QVCreditCardShowRequestError(self, error); },
        goBack);
}

// The completion block of a page's request. `hide` takes the loading indicator away, then
// `onData` gets the reply (its data, or the response itself where it asks for one) or
// `onError` the failure; nothing runs once the page has gone. Both may be member functions.
template <class Page, class Hide, class OnData, class OnError>
QVRequestCompletionBlock QVCreditCardPageReplyHiding(Page& page, Hide hide, OnData onData,
                                                     OnError onError) {
    std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page.shared_from_this());
    return [weak, hide = std::move(hide), onData = std::move(onData), onError = std::move(onError)](
               bool failed, std::shared_ptr<QVBaseResponse> response,
               std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        std::invoke(hide, *self);
        if (failed) {
            std::invoke(onError, *self, error.value_or(QVRequestError()));
        } else if constexpr (std::is_invocable_v<OnData&, Page&,
                                                 const std::shared_ptr<QVBaseResponse>&>) {
            std::invoke(onData, *self, response);
        } else {
            std::invoke(onData, *self, response ? response->data() : std::nullopt);
        }
    };
}

// As above, hiding the page's loading animation.
template <class Page, class OnData, class OnError>
QVRequestCompletionBlock QVCreditCardPageReply(Page& page, OnData onData, OnError onError) {
    return QVCreditCardPageReplyHiding(
        page, [](Page& self) { self.hiddenLoadingAnimation(); }, std::move(onData),
        std::move(onError));
}

// As above, a failure shown as a toast.
template <class Page, class OnData>
QVRequestCompletionBlock QVCreditCardPageReply(Page& page, OnData onData) {
    return QVCreditCardPageReply(
        page, std::move(onData),
        [](Page& self, const QVRequestError& error) { QVCreditCardShowRequestError(self, error); });
}

// The page's own load: the loading animation, then the request; its data goes to `onData`,
// a failure to QVCreditCardShowLoadError with `reload`.
template <class Page, class Request, class OnData>
void QVCreditCardLoadPage(Page& page, const std::shared_ptr<Request>& request, OnData onData,
                          void (Page::*reload)()) {
    page.showLoadingAnimation();
    request->startRequestWithCompletionBlock(QVCreditCardPageReply(
        page, std::move(onData), [reload](Page& self, const QVRequestError& error) {
            QVCreditCardShowLoadError(self, error, reload);
        }));
}
