#pragma once
// The config center: a small server switchboard fetched at every start and every return
// to the foreground (and when the web container meets a domain not on its allow-list).
// A successful reply of its own type (320) sets the rate-app switch "KQVShowPraiseKey",
// the main frame's advert strip and the web domain allow-list; anything else (transport
// error, unreadable bytes, another type, an envelope error) changes nothing.
//
// Main thread: replies arrive there; a request asked for on another thread is handed to
// the dispatcher through the main loop. At most one request is in flight: a new one
// replaces a running one.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"

class QVConfigCenterMgr : public QVConnectionItemDelegate,
                          public std::enable_shared_from_this<QVConfigCenterMgr> {
  public:
    static std::shared_ptr<QVConfigCenterMgr> sharedInstance();

    void requestConfigCenterInfo();

    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;

    // Applies a reply dictionary (the older protocol's envelope).
    void handleLoadConfigCenterResponse(const nlohmann::json& response);

    // Installs start-up's and the foreground's request and the allow-list's ask for a fresh
    // list (QVApplicationSteps, QVH5DomainNameMgr).
    static void installApplicationSteps();

  private:
    void sendOnMainThread();
};
