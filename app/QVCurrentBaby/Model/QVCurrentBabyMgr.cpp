/*
 * Feeds detail bytes from the network and from the cache through one parse method, which refills
 * the row list, replaces the info record and reports events to the page. The cache flag passed
 * along and the parsingReply_ member tell that method where the bytes came from, and so what a
 * failure may fall back on and how it is reported. A cache load is what sets isHaveCache_, so it
 * has to come before the request if a failed reply is to fall back on the stored copy. The
 * reservation takes its own path through a completion block and leaves rows and info record alone.
 */
#include "QVCurrentBaby/Model/QVCurrentBabyMgr.h"

#include <utility>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVCurrentBaby/Model/QVCurrentBabyRequests.h"
#include "QVSecondDetails/View/QVPolygonalLineView.h"

QVCurrentBabyMgr::QVCurrentBabyMgr() : dataArray_(std::make_shared<QVCurrentBabyRowList>()) {}

// The raw address is passed because weak_from_this() can no longer be locked once destruction has
// begun.
QVCurrentBabyMgr::~QVCurrentBabyMgr() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

// Runs the block synchronously, so the page sees rows and info record exactly as they stand at the
// reporting line. That is why the order of reports and changes matters throughout. With no block
// set the event is dropped.
void QVCurrentBabyMgr::handleCurrentBabyMgrEventCallBackBlockEvent(long code,
                                                                   const std::any& object) {
    if (callBack_) callBack_(code, object);
}

// Chooses the entry by the same login test and user id as saveDetailForCurrentUser; the two must
// change together or saved copies are no longer found.
std::optional<std::string> QVCurrentBabyMgr::cachedDetailForCurrentUser() {
    auto& account = QVUserAccount::sharedUserAccount();
    if (!account.isLoginned())
        return QVLocalCache::sharedLocalCache().cacheFromLocalFile(KQVLocalCacheDetailUnLogin);
    return QVLocalCache::sharedLocalCache().cacheFromLocalFile(KQVLocalCacheDetailLogin,
                                                               account.userId());
}

void QVCurrentBabyMgr::saveDetailForCurrentUser(const std::string& data, double serverTime) {
    auto& account = QVUserAccount::sharedUserAccount();
    if (!account.isLoginned()) {
        QVLocalCache::sharedLocalCache().saveToLocalFile(data, KQVLocalCacheDetailUnLogin,
                                                         serverTime);
        return;
    }
    QVLocalCache::sharedLocalCache().saveToLocalFile(data, KQVLocalCacheDetailLogin, serverTime,
                                                     account.userId());
}

void QVCurrentBabyMgr::handleLoadCurrentBabyCacheDataEvent() {
    const auto cached = cachedDetailForCurrentUser();
    // Passing isHaveCache_ on as the cache flag keeps a failed read from looping: with a copy the
    // flag is true, without one isHaveCache_ is false, and in both cases fallBack goes to the
    // default rows.
    isHaveCache_ = cached && !cached->empty();
    handleDetailParserWithResponseData(cached.value_or(std::string()), isHaveCache_);
}

void QVCurrentBabyMgr::handleLoadCurrentBabyNoCacheDataEvent() {
    auto parser = QVCurrentBabyParser::jsonParserWithSelfClass();
    dataArray_->clear();
    dataArray_->push_back(parser->currenBabyTopItem());
    dataArray_->push_back(parser->currenBabyCompareItem());
}

// Picks the replacement rows after a failed parse. For example, a damaged reply with a stored copy
// loads that copy; if the copy is damaged too, the nested call arrives with cacheFlag true and
// ends at the default rows. A readable copy also sets infoItem_, which callers test afterwards.
void QVCurrentBabyMgr::fallBack(bool cacheFlag) {
    if (isHaveCache_ && !cacheFlag) {
        // The cache is not the reply: its own damage tells nothing.
        const bool reading = std::exchange(parsingReply_, false);
        handleLoadCurrentBabyCacheDataEvent();
        parsingReply_ = reading;
    } else {
        handleLoadCurrentBabyNoCacheDataEvent();
    }
}

void QVCurrentBabyMgr::handleLoadCurrentBabyInfoNetRequestEvent() {
    auto builder = QVCurrentBabyBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    auto item = std::make_shared<QVConnectionItem>();
    // The connection type given here comes back with the answer and selects the branch in
    // qvConnectionItem. The delegate is weak_from_this(), so the manager must be owned by a
    // shared_ptr to receive it.
    item->setRequestURL(builder->requestURL(), builder->postData(),
                        KQVCurrentBabyDetailConnectionType, weak_from_this());
    item->setIsLimitTime(false);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVCurrentBabyMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                        const std::optional<QVNetworkError>& error) {
    handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventHideLoading);
    if (error) {
        if (item && item->connectionType() == KQVCurrentBabyDetailConnectionType && !infoItem_) {
            // No details read yet: the default rows (or the cache's) stand behind the page's
            // word that they could not be loaded.
            if (dataArray_->empty()) {
                if (isHaveCache_) {
                    // The cache load reports the reload itself, so only the default-rows branch
                    // below has to.
                    handleLoadCurrentBabyCacheDataEvent();
                } else {
                    handleLoadCurrentBabyNoCacheDataEvent();
                    handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventReloadData);
                }
            }
            // Tested again because the cache load above may just have supplied the details, in
            // which case there is no failure to show.
            if (!infoItem_)
                handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventLoadFailed,
                                                            error->errorMessage());
            return;
        }
        if (!error->isNetError()) {
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventServerMessage,
                                                        error->errorMessage());
            return;
        }
        // For a detail request this is reached only once an info record exists. Rows can still be
        // empty then: a logged-in reply whose userType is neither 1 nor 2 sets the record but adds
        // none.
        if (item->connectionType() != KQVCurrentBabyDetailConnectionType || !dataArray_->empty()) {
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventNetMessage,
                                                        error->errorMessage());
        } else if (isHaveCache_) {
            handleLoadCurrentBabyCacheDataEvent();
        } else {
            handleLoadCurrentBabyNoCacheDataEvent();
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventReloadData);
        }
        return;
    }
    if (item->connectionType() == KQVCurrentBabyDetailConnectionType) {
        parsingReply_ = true;
        handleDetailParserWithResponseData(item->responseData(), false);
        parsingReply_ = false;
    }
}

void QVCurrentBabyMgr::handleDetailParserWithResponseData(const std::string& responseData,
                                                          bool cacheFlag) {
    std::optional<platform::Error> readError;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(responseData, &readError);
    // Text that parses but is not a JSON object, such as an array, counts as unreadable too.
    if (readError || !dictionary || !dictionary->is_object()) {
        fallBack(cacheFlag);
        handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventReloadData);
        // Checked after the fall-back, since a good cached copy fills infoItem_ and makes the
        // failure notice needless. The reload goes out first so that rows already stand behind the
        // notice.
        if (parsingReply_ && !infoItem_)
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventLoadFailed,
                                                        std::string());
        return;
    }
    if (cacheFlag) isHaveCache_ = true;

    auto parser = QVCurrentBabyParser::jsonParserWithSelfClass();
    parser->setSourceData(*dictionary);
    // A reply of another type leaves the rows as they are: no fall-back and no reload.
    if (parser->type() != KQVCurrentBabyDetailConnectionType) {
        if (parsingReply_ && !infoItem_) {
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventLoadFailed,
                                                        std::string());
        } else {
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventWrongType);
        }
        return;
    }
    if (parser->isSuccess()) {
        // Cleared in place, not replaced, because the page may hold this same list object.
        dataArray_->clear();
        infoItem_ = parser->currenBabyInfoItem();
        infoItem_->isLoadByCache = cacheFlag;
        if (QVUserAccount::sharedUserAccount().isLoginned()) {
            // Stays an empty any when the reply has no operations entry, so the receiver must
            // check for a value before casting.
            std::any operations;
            if (parser->currentBabyOperationsItem())
                operations = parser->currentBabyOperationsItem();
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventOperations,
                                                        operations);
            // The entry is chosen by the login state at parsing time, not at sending time. Cached
            // bytes pass through here as well and are written back.
            saveDetailForCurrentUser(responseData, parser->hostServerTime());
            // Type 1 gives two rows, or three with a tip text; type 2 gives four.
            if (infoItem_->userType == 1) {
                dataArray_->push_back(parser->currentBabyUnloginTopItem());
                if (!parser->currentBabyUnloginEarningRateItem()->demandTopTips.empty())
                    dataArray_->push_back(parser->currentBabyUnloginEarningRateItem());
                dataArray_->push_back(parser->currenBabyCompareItem());
            } else if (infoItem_->userType == 2) {
                dataArray_->push_back(parser->currenBabyTopItem());
                dataArray_->push_back(parser->currenBabyRatesItem());
                dataArray_->push_back(parser->currenBabyAccumulateItem());
                dataArray_->push_back(parser->currenBabyBottomItem());
            }
        } else {
            // A visitor gets the introduction layout whatever userType the reply carries, and no
            // operations event is sent.
            saveDetailForCurrentUser(responseData, parser->hostServerTime());
            dataArray_->push_back(parser->currentBabyUnloginTopItem());
            if (!parser->currentBabyUnloginEarningRateItem()->demandTopTips.empty())
                dataArray_->push_back(parser->currentBabyUnloginEarningRateItem());
            dataArray_->push_back(parser->currenBabyCompareItem());
        }
        // The scale is set on the class, not on one chart, and before the reload below so that
        // cells built by it can use it.
        QVPolygonalLineView::setScale(infoItem_->iosScale);
    } else {
        // For a kicked-offline code neither message nor failure notice is sent from here; the rows
        // just fall back and reload.
        const bool kicked = QVPortMgr::isKickedOffline(static_cast<long>(parser->error()));
        const std::string message = parser->message().value_or("");
        // With nothing to fall back on the page says it in itself instead of a toast.
        const bool nothingToFallOn = parsingReply_ && !infoItem_ && !isHaveCache_;
        if (!kicked && !nothingToFallOn)
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventServerMessage,
                                                        message);
        fallBack(cacheFlag);
        // Still true after a fall-back only if the cache gave no details either. This branch sends
        // its own reload and returns, so the one at the end is not sent twice.
        if (!kicked && parsingReply_ && !infoItem_) {
            handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventReloadData);
            // The server's refusal, told as such (not as a network problem).
            handleCurrentBabyMgrEventCallBackBlockEvent(
                KQVCurrentBabyMgrEventLoadFailed,
                QVRequestError::errorWithCode(static_cast<long>(parser->error()), message));
            return;
        }
    }
    handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventReloadData);
}

// ---- Reservation

void QVCurrentBabyMgr::handleReserveInvestmentNetRequestEvent() {
    handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventShowLoading);
    auto request = std::make_shared<QVReserveInvestmentRequest>();
    std::weak_ptr<QVCurrentBabyMgr> weak = weak_from_this();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Balances the ShowLoading above before success and failure part ways, so neither path
        // leaves the indicator on.
        self->handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventHideLoading);
        if (failed) {
            // A failure that comes without an error object gets a generic one, so there is always
            // a code to test and a message to show.
            const QVRequestError shown = error.value_or(QVRequestError::errorWithNSError({}));
            if (!QVPortMgr::isKickedOffline(shown.code()))
                self->handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventNetMessage,
                                                                  shown.messageForError());
            return;
        }
        // Starts as JSON null, so a response without data is passed on as the text "null".
        nlohmann::json data = nlohmann::json();
        if (response && response->data()) data = *response->data();
        self->handleReserveInvestmentParserWithResponseData(data.dump());
    });
}

// Unreadable bytes end here with no further event; otherwise the parsed item goes to the page with
// ReserveSuccess.
void QVCurrentBabyMgr::handleReserveInvestmentParserWithResponseData(
    const std::string& responseData) {
    std::optional<platform::Error> readError;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(responseData, &readError);
    if (readError) return;
    auto parser = QVReserveInvestmentParser::jsonParserWithSelfClass();
    parser->setDataDictionary(dictionary);
    handleCurrentBabyMgrEventCallBackBlockEvent(KQVCurrentBabyMgrEventReserveSuccess,
                                                parser->reserveInvestmentItem());
}
