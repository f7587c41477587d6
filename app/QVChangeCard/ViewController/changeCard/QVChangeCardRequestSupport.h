#pragma once
// How the replacement's screens answer their requests: the loading indicator goes, a reply's
// data goes to the screen, a missing connection to its network-error handling, a code that
// ends the session shows nothing here (answered centrally), any other failure its message in
// a text toast. The screen is held weakly; a screen that is gone gets nothing. Main thread.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"

template <class Screen>
void QVChangeCardStartRequest(const std::shared_ptr<QVBaseRequest>& request,
                              std::weak_ptr<Screen> weak,
                              void (Screen::*onData)(const std::optional<nlohmann::json>&),
                              void (Screen::*onNetError)()) {
    request->startRequestWithCompletionBlock(
        [weak, onData, onNetError](bool failed, std::shared_ptr<QVBaseResponse> response,
                                   std::optional<QVRequestError> error) {
            auto self = weak.lock();
            if (!self) return;
            self->hiddenLoadingAnimation();
            if (!failed) {
                ((*self).*onData)(response ? response->data() : std::nullopt);
                return;
            }
            const QVRequestError err = error.value_or(QVRequestError());
            if (err.isNetError()) {
                ((*self).*onNetError)();
                return;
            }
            if (QVPortMgr::isKickedOffline(err.code())) return;
            self->showTextToastView(err.messageForError());
        });
}
