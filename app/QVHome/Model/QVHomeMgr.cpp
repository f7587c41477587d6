/*
 * Fills the home tab's two row lists from a home reply, cached or fresh, and reports to the owner
 * through events. loadCache and a finished home request both lead to handleHomeParser, which reads
 * the reply into the shared parser, rebuilds the rows and saves a successful reply. The session
 * noted when a request is sent travels with it, and rowsSession_ remembers whose rows are listed;
 * comparing them with the current session decides what may be shown. Failures fall back to the
 * cache, to built-in visitor rows or to an empty page.
 */
#include "QVHome/Model/QVHomeMgr.h"

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVHome/Model/QVHomeParser.h"
#include "QVHome/Model/QVHomeRequests.h"

namespace {

constexpr const char kHomeEarningStatusKey[] = "KQVEarningStatus";
constexpr const char kHomeBuiltInDetailText[] = "转出灵活，平均用时14.58小时.";
// The forced upgrade: never answered from the cache.
constexpr std::int64_t kHomeForcedUpgradeError = -50301;

QVHomeRow homeSpacer(long type) { return QVHomeUITypeRow(type); }

}  // namespace

QVHomeMgr::QVHomeMgr()
    : itemList_(std::make_shared<QVHomeRowList>()),
      itemFootList_(std::make_shared<QVHomeRowList>()) {}

// Removal goes by raw address, because weak_from_this() has already expired when the destructor
// runs.
QVHomeMgr::~QVHomeMgr() { QVNetInterface::sharedNetInterface().removeConnectionItem(this); }

// A visitor's userId stays empty, so any two visitor sessions compare equal.
QVHomeMgr::Session QVHomeMgr::currentSession() {
    auto& account = QVUserAccount::sharedUserAccount();
    Session session;
    session.loginned = account.isLoginned();
    if (session.loginned) session.userId = account.userId();
    return session;
}

bool QVHomeMgr::isHaveLoginData() const {
    auto& account = QVUserAccount::sharedUserAccount();
    if (!account.isLoginned()) return false;
    // Checks only that the entry has bytes, not that they decode to a usable reply.
    auto data = QVLocalCache::sharedLocalCache().cacheFromLocalFile(KQVLocalCacheHomeLogin,
                                                                    account.userId());
    return data && !data->empty();
}

std::shared_ptr<QVHomeNoticeItem> QVHomeMgr::homeNoticeItem() const {
    if (!QVUserAccount::sharedUserAccount().isLoginned() || itemList_->empty()) return nullptr;
    // The pointer form of any_cast gives null for another row type. Visitor rows begin with the
    // banners, so rows left from before a login yield no notice here.
    const auto* notice = std::any_cast<std::shared_ptr<QVHomeNoticeItem>>(&itemList_->front());
    return notice ? *notice : nullptr;
}

void QVHomeMgr::sendEvent(QVHomeMgrEventCode code, const std::any& context) {
    if (homeEventCallBackBlock_) homeEventCallBackBlock_(code, context);
}

std::shared_ptr<QVHomeParser> QVHomeMgr::parserForSession(const Session& session) {
    auto parser = QVHomeParser::jsonParserWithSelfClass();
    const std::string owner = session.loginned ? session.userId : std::string();
    // The old owner must be compared before it is overwritten below. Going from user "42" to a
    // visitor ("") resets the records; a second reply for "42" reuses them, as does a parser that
    // has no owner yet.
    if (parser->recordsOwner() && *parser->recordsOwner() != owner) parser->resetRecords();
    parser->setRecordsOwner(owner);
    parser->setReadsLoginnedShape(session.loginned);
    return parser;
}

bool QVHomeMgr::rowsShownForCurrentSession() const {
    // Built-in visitor rows count too, since they also set rowsSession_; an emptied list does not,
    // even if rowsSession_ is still set.
    return rowsSession_ && *rowsSession_ == currentSession() && !itemList_->empty();
}

void QVHomeMgr::handleHomeLoadFailure(const std::string& message, bool refused) {
    if (rowsShownForCurrentSession()) {
        sendEvent(QVHomeMgrEventCodeMessage, message);
        return;
    }
    // DataReady goes out first so the owner can redraw the emptied lists before it hears that
    // there is nothing to show. The context type then differs, a QVRequestError for a refusal and
    // a plain string otherwise, so a receiver must check for both.
    itemList_->clear();
    itemFootList_->clear();
    rowsSession_.reset();
    sendEvent(QVHomeMgrEventCodeDataReady);
    if (refused)
        sendEvent(QVHomeMgrEventCodeNothingToShow, QVRequestError::errorWithCode(0, message));
    else
        sendEvent(QVHomeMgrEventCodeNothingToShow, message);
}

void QVHomeMgr::loadCache() {
    const Session session = currentSession();
    auto& cache = QVLocalCache::sharedLocalCache();
    std::optional<std::string> data;
    if (session.loginned) {
        data = cache.cacheFromLocalFile(KQVLocalCacheHomeLogin, session.userId);
    } else {
        data = cache.cacheFromLocalFile(KQVLocalCacheHomeUnLogin);
        // The built-in rows are filled in here, then the shared exit below still records that
        // there is no cache.
        if (!data || data->empty()) handleNoNetNoCacheEvent();
    }
    if (!data || data->empty()) {
        isHaveCache_ = false;
        return;
    }
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(*data);
    // An entry that does not decode leaves the rows and isHaveCache_ as they were and sends no
    // event.
    if (!dictionary) return;
    const auto found = dictionary->find("data");
    if (found != dictionary->end() && found->is_object() &&
        (found->contains("registerCount") || found->contains("totalIncome"))) {
        // An entry of the earlier reply format.
        cache.clearUserCache({KQVLocalCacheHomeLogin, KQVLocalCacheAccount});
        return;
    }
    isHaveCache_ = true;
    // The false marks the reply as cached, which keeps handleHomeParser from setting the network
    // flag or sending the guide event.
    handleHomeParser(*dictionary, *data, false, session);
}

void QVHomeMgr::homeDataNetRequest() {
    auto builder = QVHomeBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    // The manager must be owned by a shared_ptr; otherwise weak_from_this() is empty and the item
    // has no delegate to report to.
    auto item = QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(),
                                                 weak_from_this());
    // The session is captured at sending time; qvConnectionItem compares it with the one current
    // at completion.
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics())
        .setIsLimitTime(false)
        .setConnectionType(QVConnectionTypeHomeInfo)
        .setContextObject(currentSession());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVHomeMgr::handleNoNetNoCacheEvent() {
    itemList_->clear();
    itemFootList_->clear();
    rowsSession_.reset();
    const Session session = currentSession();
    if (session.loginned) return;
    // Marking the rows as the visitor's makes a later failure a message over them instead of an
    // empty page. No event is sent here; that is left to the caller.
    rowsSession_ = session;
    auto parser = parserForSession(session);
    parser->sevenDayYieldItem()->setIsDataAvailable(false);
    parser->detailItem()->setIsDataAvailable(false);
    parser->detailItem()->descriptionText = kHomeBuiltInDetailText;
    *itemList_ = {parser->banners(), parser->rookieUserAwardItem(), homeSpacer(3),
                  homeSpacer(2),     parser->sevenDayYieldItem(),   parser->detailItem(),
                  homeSpacer(5)};
}

void QVHomeMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                 const std::optional<QVNetworkError>& error) {
    sendEvent(QVHomeMgrEventCodeRequestFinished);
    // A reply asked for by another session (a logout or another login since) is dropped.
    if (const auto* asked = std::any_cast<Session>(&item->contextObject())) {
        // Both fields must match: a request sent as user "42" ends here after a logout. An item
        // whose context holds no Session goes on unchecked.
        if (!(*asked == currentSession())) return;
    }
    if (!error) {
        handleConnectionSuccess(item);
        return;
    }
    if (item->connectionType() != QVConnectionTypeHomeInfo) {
        sendEvent(QVHomeMgrEventCodeMessage, error->errorMessage());
        return;
    }
    // Only a network error with none of the session's rows on show tries the fallbacks; other
    // errors go straight to the failure handling at the end.
    if (error->isNetError() && !rowsShownForCurrentSession()) {
        if (isHaveCache_) {
            loadCache();
            // The entry may be gone or unreadable by now, so the rows are checked again. If they
            // are there, the failure passes without a message.
            if (rowsShownForCurrentSession()) return;
        } else if (!QVUserAccount::sharedUserAccount().isLoginned()) {
            // A user without a cache skips this branch and reaches handleHomeLoadFailure, since
            // the built-in rows are for visitors.
            handleNoNetNoCacheEvent();
            sendEvent(QVHomeMgrEventCodeDataReady);
            return;
        }
    }
    handleHomeLoadFailure(error->errorMessage());
}

void QVHomeMgr::handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item) {
    // The adapter inflates gzip itself; the cache keeps the bytes as received.
    const std::string& bytes = item->responseData();
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(bytes);
    if (item->connectionType() != QVConnectionTypeHomeInfo) return;
    if (!dictionary) {
        handleHomeLoadFailure(KQVNetResponseErrorMessage);
        return;
    }
    // The asking session wins; the current one serves only when the item carries none.
    Session session = currentSession();
    if (const auto* asked = std::any_cast<Session>(&item->contextObject())) session = *asked;
    handleHomeParser(*dictionary, bytes, true, session);
}

void QVHomeMgr::handleHomeParser(const nlohmann::json& response, const std::string& responseData,
                                 bool isNetworkData) {
    handleHomeParser(response, responseData, isNetworkData, currentSession());
}

void QVHomeMgr::handleHomeParser(const nlohmann::json& response, const std::string& responseData,
                                 bool isNetworkData, const Session& session) {
    auto parser = parserForSession(session);
    parser->setSourceData(response);
    // The shape chosen in parserForSession is meant for the setSourceData call above only, so it
    // is withdrawn before anyone else uses the shared parser.
    parser->setReadsLoginnedShape(std::nullopt);
    // This check comes before the lists are cleared, so a reply of another type leaves the
    // session's own rows in place.
    if (parser->type() != QVConnectionTypeHomeInfo) {
        if (isNetworkData && !rowsShownForCurrentSession())
            handleHomeLoadFailure(KQVConnectTypeNotMatchMessage);
        else
            sendEvent(QVHomeMgrEventCodeUnexpectedReply,
                      std::string(KQVConnectTypeNotMatchMessage));
        return;
    }
    // Cleared before the outcome is known: in the failure branch below, rows count as shown only
    // if the cache or the built-in rows have refilled the lists.
    itemList_->clear();
    itemFootList_->clear();
    auto& routes = QVAppRoutes::shared();
    if (parser->isSuccess() && session.loginned) {
        if (isNetworkData) {
            routes.setIsHaveHomeNetData(true);
            sendEvent(QVHomeMgrEventCodeTransformInfo, parser->transformInfoItem());
        }
        auto earnings = parser->earningsItem();
        // Written even without a guide record, so that a reused earnings record does not keep an
        // earlier status.
        earnings->status = parser->transformInfoItem() ? parser->transformInfoItem()->status : 0;
        *itemList_ = {parser->noticeItem(),        earnings,
                      parser->homeAddRateItem(),   homeSpacer(1),
                      parser->sevenDayYieldItem(), parser->detailItem()};
        *itemFootList_ = {parser->tradeItem()};
        auto& shared = QVAppSharedDataMgr::sharedAppSharedDataMgr();
        shared.updateTotalAssets(earnings->totalAssets, parser->hostServerTime());
        shared.updateTotalEarnings(earnings->totalEarnings, parser->hostServerTime());
        // Only a status of exactly 1 saves true; 0 or 2 saves false.
        QVBaseLibCommon::saveStateValue(earnings->earningsStatus == 1, kHomeEarningStatusKey);
        homeActivityItem_ = parser->activityItem();
        // This also runs for a reply that came from the cache, writing the same bytes back under
        // the same user.
        QVLocalCache::sharedLocalCache().saveToLocalFile(responseData, KQVLocalCacheHomeLogin,
                                                         parser->hostServerTime(), session.userId);
        rowsSession_ = session;
    } else if (parser->isSuccess()) {
        if (isNetworkData) {
            routes.setIsHaveHomeNetData(true);
            // An empty pointer, rather than an empty context, tells the owner that a visitor has
            // no guide record.
            sendEvent(QVHomeMgrEventCodeTransformInfo,
                      std::shared_ptr<QVNewUserTransformInfoItem>());
        }
        // Undoes the false that handleNoNetNoCacheEvent may have left on these shared records.
        parser->sevenDayYieldItem()->setIsDataAvailable(true);
        parser->detailItem()->setIsDataAvailable(true);
        *itemList_ = {parser->banners(), parser->rookieUserAwardItem(), homeSpacer(3),
                      homeSpacer(2),     parser->sevenDayYieldItem(),   parser->detailItem(),
                      homeSpacer(5),     parser->securityItem()};
        QVLocalCache::sharedLocalCache().saveToLocalFile(responseData, KQVLocalCacheHomeUnLogin,
                                                         parser->hostServerTime());
        rowsSession_ = session;
    } else {
        // Both choices are made before the fallback, because loadCache reads another reply into
        // this parser. For a refused network reply, a user with a cache gets a message and the
        // cached rows, a visitor without one gets a message and the built-in rows, and a user
        // without one gets only the page. Kicked-offline errors are not announced here.
        const bool told = !QVPortMgr::isKickedOffline(static_cast<long>(parser->error()));
        const bool fallsOnCache = isHaveCache_ && parser->error() != kHomeForcedUpgradeError;
        // A user with no cache to fall on is told in the page instead (below).
        if (told && !(isNetworkData && session.loginned && !fallsOnCache))
            sendEvent(QVHomeMgrEventCodeMessage, parser->message().value_or(""));
        if (fallsOnCache) {
            loadCache();
        } else {
            handleNoNetNoCacheEvent();
        }
        // A visitor without a cache has built-in rows by now and passes by; a user without one has
        // empty lists and gets the nothing-to-show page with a QVRequestError.
        if (told && isNetworkData && !rowsShownForCurrentSession()) {
            handleHomeLoadFailure(parser->message().value_or(""), true);
            return;
        }
    }
    // The cache fallback above has read its own reply into the shared parser.
    QVHomeExtras extras{{KQVHomeActivityItem, parser->activityItem()},
                        {KQVHomeRestrictionBuyItem, parser->restrictionBuyItem()},
                        {KQVHomePlanLayerItem, parser->planLayerItem()}};
    if (!session.loginned)
        extras[KQVHomeUnloginAwardItem] = parser->awardSecImageUrl().value_or("");
    sendEvent(QVHomeMgrEventCodeDataReady, extras);
}
