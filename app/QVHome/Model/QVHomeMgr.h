#pragma once
// QVHomeMgr
// The home tab's rows. It shows the last home reply at once from the encrypted reply cache
// (one entry per user, one shared visitor entry), asks the server for a fresh reply
// ("v3/home/info", type 113), rebuilds the two row lists the table is drawn from, hands the
// user's totals to the shared figures holder, records whether yesterday's earnings exist
// ("KQVEarningStatus"), writes every good reply back to the cache, and falls back to the
// cache or to built-in visitor rows when the request fails. Its owner hears of it through
// one callback with a QVHomeMgrEventCode and a context object.
//
// Guarantees:
//  - The lists are replaced as a whole (never partly updated); the list objects themselves
//    stay the same for the manager's life, so the presenter may hold them.
//  - A reply is read with the session (visitor, or which user) of the request that asked
//    for it. A reply that arrives after the session changed is dropped after code 2, so one
//    user's figures never show for another user or for a visitor.
//  - The shared parser's records are made afresh whenever the session they were read for
//    is not the session of the reply or cache entry about to be read, so a reply lacking a
//    section never shows the previous user's values.
//  - Code 2 is always the first code of a completion.
//
// Main thread only. Going away cancels its pending request (no completion reaches it).

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Model/QVHomeRows.h"

class QVHomeParser;

// What the manager tells its owner (the context of each in brackets).
using QVHomeMgrEventCode = std::uint64_t;
// Rows rebuilt from a reply or the cache (QVHomeExtras: KQVHomeActivityItem,
// KQVHomeRestrictionBuyItem, KQVHomePlanLayerItem and, for visitors only,
// KQVHomeUnloginAwardItem, the award picture's address or ""), or the built-in visitor
// rows after a network failure (no context).
inline constexpr QVHomeMgrEventCode QVHomeMgrEventCodeDataReady = 0;
// A failure the user is told of (message string).
inline constexpr QVHomeMgrEventCode QVHomeMgrEventCodeMessage = 1;
// A request completed, with or without error (no context).
inline constexpr QVHomeMgrEventCode QVHomeMgrEventCodeRequestFinished = 2;
// The home request failed with nothing of the current session's home to show (no rows,
// no readable cache, or another session's rows, which are dropped first) (message string;
// QVRequestError when the server refused).
inline constexpr QVHomeMgrEventCode QVHomeMgrEventCodeNothingToShow = 3;
// A reply of another type ("您请求的服务暂无响应").
inline constexpr QVHomeMgrEventCode QVHomeMgrEventCodeUnexpectedReply = 4;
// A successful reply from the network is being handled (the guide record, or none).
inline constexpr QVHomeMgrEventCode QVHomeMgrEventCodeTransformInfo = 5;

class QVHomeMgr : public QVConnectionItemDelegate, public std::enable_shared_from_this<QVHomeMgr> {
  public:
    using HomeEventCallBackBlock =
        std::function<void(QVHomeMgrEventCode code, const std::any& contextObject)>;

    QVHomeMgr();
    ~QVHomeMgr() override;

    const std::shared_ptr<QVHomeRowList>& itemList() const { return itemList_; }
    const std::shared_ptr<QVHomeRowList>& itemFootList() const { return itemFootList_; }
    void setHomeEventCallBackBlock(HomeEventCallBackBlock block) {
        homeEventCallBackBlock_ = std::move(block);
    }
    bool isHaveCache() const { return isHaveCache_; }
    // Logged in and the user's cache entry holds data.
    bool isHaveLoginData() const;
    // The first row while logged in with rows, else none.
    std::shared_ptr<QVHomeNoticeItem> homeNoticeItem() const;
    // The activity record of the last logged-in reply handled.
    const std::shared_ptr<QVHomeActivityItem>& homeActivityItem() const {
        return homeActivityItem_;
    }

    // Shows the cached reply of the current login state (a visitor without one gets the
    // built-in rows, without a code).
    void loadCache();
    // Sends the home request; a running one is cancelled in its favour.
    void homeDataNetRequest();
    // Empty lists for a user; the built-in rows for a visitor.
    void handleNoNetNoCacheEvent();

    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    void handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item);
    void handleHomeParser(const nlohmann::json& response, const std::string& responseData,
                          bool isNetworkData);

  private:
    // Who a reply or a cache entry belongs to: a visitor (empty) or a user id.
    struct Session {
        bool loginned = false;
        std::string userId;
        bool operator==(const Session&) const = default;
    };
    static Session currentSession();
    void handleHomeParser(const nlohmann::json& response, const std::string& responseData,
                          bool isNetworkData, const Session& session);
    // The shared parser, its records made afresh when they were read for another session.
    std::shared_ptr<QVHomeParser> parserForSession(const Session& session);
    void sendEvent(QVHomeMgrEventCode code, const std::any& context = {});
    // The rows on show are the current session's own.
    bool rowsShownForCurrentSession() const;
    // A failed home request: a toast over the session's rows, else the rows of another
    // session go and the page is told there is nothing to show. `refused`: the server said no
    // with `message`.
    void handleHomeLoadFailure(const std::string& message, bool refused = false);

    std::shared_ptr<QVHomeRowList> itemList_;
    std::shared_ptr<QVHomeRowList> itemFootList_;
    HomeEventCallBackBlock homeEventCallBackBlock_;
    bool isHaveCache_ = false;
    // Whose rows the lists hold (none while empty).
    std::optional<Session> rowsSession_;
    std::shared_ptr<QVHomeActivityItem> homeActivityItem_;
};
