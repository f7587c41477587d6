#pragma once
// The data side of the current product page: shows the last known detail at once from the
// reply cache, asks the server for the fresh detail (older protocol, type 101), rebuilds
// the page's row list in place from each reply, sends the reservation, and reports every
// step to the page through one callback with a QVCurrentBabyMgrEventCode.
//
// Cache: the visitor's copy is one entry for the device; a logged-in user's copy is kept
// per user, so the next user on the same phone never sees the previous user's detail.
//
// Guarantees:
//  - Main thread only. Every answer of the detail request, good or bad, first reports
//    KQVCurrentBabyMgrEventHideLoading.
//  - Only the latest detail request answers (the older stack cancels a running one of the
//    same type). Going away cancels the pending request without any call-back; the
//    reservation's block holds the manager weakly.
//  - A fall-back while parsing cached bytes never reads the cache again.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVCurrentBaby/Model/QVCurrentBabyItems.h"

// What the manager reports to the page (the object that comes with it).
enum QVCurrentBabyMgrEventCode : long {
    KQVCurrentBabyMgrEventReloadData = 0,      // the rows were rebuilt; no object
    KQVCurrentBabyMgrEventServerMessage = 1,   // std::string
    KQVCurrentBabyMgrEventHideLoading = 2,     // a reply or failure arrived; no object
    KQVCurrentBabyMgrEventNetMessage = 3,      // std::string
    KQVCurrentBabyMgrEventShowLoading = 4,     // the reservation starts; no object
    KQVCurrentBabyMgrEventReserveSuccess = 5,  // std::shared_ptr<QVReserveInvestmentItem>
    KQVCurrentBabyMgrEventWrongType = 6,       // the reply's type is not 101; no object
    KQVCurrentBabyMgrEventOperations = 7,      // std::shared_ptr<QVCurrentBabyOperationsItem>
    // The product's details failed to load with none on show yet (no cache either): the
    // page says so in itself; std::string (a network failure's words or empty) or, when the
    // service refused, QVRequestError.
    KQVCurrentBabyMgrEventLoadFailed = 8,
};

class QVCurrentBabyMgr : public QVConnectionItemDelegate,
                         public std::enable_shared_from_this<QVCurrentBabyMgr> {
  public:
    using EventCallBackBlock = std::function<void(long code, const std::any& object)>;

    QVCurrentBabyMgr();
    ~QVCurrentBabyMgr() override;

    bool isHaveCache() const { return isHaveCache_; }
    const EventCallBackBlock& currentBabyMgrEventCallBackBlock() const { return callBack_; }
    void setCurrentBabyMgrEventCallBackBlock(EventCallBackBlock block) {
        callBack_ = std::move(block);
    }
    // The info record of the last successful parse; null before the first.
    const std::shared_ptr<QVCurrentBabyInfoItem>& currentBabyInfoItem() const { return infoItem_; }
    // The rows in display order; the same list object for the manager's life.
    const std::shared_ptr<QVCurrentBabyRowList>& dataArray() const { return dataArray_; }

    // Parses the cached copy of the current login state (default rows when there is none).
    void handleLoadCurrentBabyCacheDataEvent();
    // Empties the rows and adds the default rows; reports nothing.
    void handleLoadCurrentBabyNoCacheDataEvent();
    // Sends the detail request.
    void handleLoadCurrentBabyInfoNetRequestEvent();
    // The older stack's answer.
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override;
    // Reads detail bytes (cacheFlag: they come from the cache).
    void handleDetailParserWithResponseData(const std::string& responseData, bool cacheFlag);

    // The reservation.
    void handleReserveInvestmentNetRequestEvent();
    // The JSON bytes of the reservation reply's "data" object.
    void handleReserveInvestmentParserWithResponseData(const std::string& responseData);

    void handleCurrentBabyMgrEventCallBackBlockEvent(long code, const std::any& object = {});

    // The cache entry of the current login state: the device's visitor entry, or the
    // logged-in entry of this user.
    static std::optional<std::string> cachedDetailForCurrentUser();

  private:
    void fallBack(bool cacheFlag);
    void saveDetailForCurrentUser(const std::string& data, double serverTime);

    bool isHaveCache_ = false;
    EventCallBackBlock callBack_;
    std::shared_ptr<QVCurrentBabyInfoItem> infoItem_;
    // While the details request's reply is read (a failure then has no cache to fall on).
    bool parsingReply_ = false;
    std::shared_ptr<QVCurrentBabyRowList> dataArray_;
};
