/*
 * Runs the queue of pop-up layers, letting one show at a time. A request first clears the old
 * data; its reply hands each kind its part and then starts a check, which picks the first due kind
 * in a fixed order. isShow_ is the turn: it is set before a kind is shown and has to be cleared
 * before a later check can pick another. Screen holds and the dealing-type bits can keep kinds
 * back.
 */
#include "QVLayerMgr/QVLayerMgr.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVLayerMgr/Model/QVLayerRequests.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseMgr.h"
#include "QVLayerMgr/QVNotification/QVLayerNotificationMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "platform/foundation/ProcessState.h"

namespace {

// A function-local static is built on first use, so the kind can be registered at any point in
// startup. Its callbacks are empty until then.
QVLayerMgr::BirthdayKind& birthdayKind() {
    static QVLayerMgr::BirthdayKind kind;
    return kind;
}

// With no callback installed the birthday counts as not due, and the pass moves on to the next
// kind.
bool birthdayDue() {
    const auto& kind = birthdayKind();
    return kind.isShowBirthdayView && kind.isShowBirthdayView();
}

}  // namespace

QVLayerMgr& QVLayerMgr::shareInstance() {
    return *platform::sharedInstance<QVLayerMgr>(
        "QVLayerMgr", [] { return std::shared_ptr<QVLayerMgr>(new QVLayerMgr()); },
        [](QVLayerMgr& mgr) { QVNetInterface::sharedNetInterface().removeConnectionItem(&mgr); });
}

void QVLayerMgr::setBirthdayKind(BirthdayKind kind) { birthdayKind() = std::move(kind); }

// Lifting the hold checks at once, because a pass that met the hold ended without showing
// anything. Setting it doesn't take down a layer already on screen.
void QVLayerMgr::setIsPreventedBirthdayLayerShow(bool value) {
    isPreventedBirthdayLayerShow_ = value;
    if (!value) checkShowLayerInfo();
}

// Clearing the version item also stops checkShowLayerInfo, so no kind is shown from stale data
// while a request is under way. The rate-app values are left as they were.
void QVLayerMgr::resetData() {
    if (birthdayKind().setBirthdayModel) birthdayKind().setBirthdayModel(nullptr);
    QVLayerVersionUpdateMgr::shareInstance().setVersionUpdateItem(nullptr);
    QVLayerNotificationMgr::shareInstance().setPopupNotificationInfo(nullptr);
}

void QVLayerMgr::loadLayerInfoRequest() {
    resetData();
    layerDealingType_ = QVLayerDealingTypeAll;
    auto builder = QVLayerBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    // The delegate is passed as a weak pointer, so a pending request doesn't keep the manager
    // alive. The connection type set below is what handleConnectionSuccess uses to recognise the
    // reply.
    auto item =
        QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(),
                                         std::weak_ptr<QVConnectionItemDelegate>(weak_from_this()));
    item->setConnectionType(QVConnectionTypeLoadLayerInfo)
        .setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// A failed request is dropped without a retry here. The data stays cleared, so the queue is idle
// until a version item is set again.
void QVLayerMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                  const std::optional<QVNetworkError>& error) {
    if (error || !item) return;
    handleConnectionSuccess(item);
}

void QVLayerMgr::handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item) {
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response) return;
    if (item->connectionType() == QVConnectionTypeLoadLayerInfo) handleLayerInfoData(*response);
}

// A reply of another type or without success changes nothing. Otherwise all kinds get their data
// before the check at the end, since an earlier check could choose from a half-filled set.
void QVLayerMgr::handleLayerInfoData(const nlohmann::json& response) {
    auto parser = QVLayerParser::jsonParserWithSelfClass();
    parser->setSourceData(response);
    if (parser->type() != QVConnectionTypeLoadLayerInfo || !parser->isSuccess()) return;

    if (birthdayKind().setBirthdayModel) birthdayKind().setBirthdayModel(parser->birthdayModel());
    QVLayerVersionUpdateMgr::shareInstance().setVersionUpdateItem(parser->versionUpdateItem());
    QVVerstionUpdateMgr::sharedInstance().updateVersionUpdateInfo();
    QVLayerNotificationMgr::shareInstance().setPopupNotificationInfo(
        parser->popupNotificationInfo());
    // Has to precede the check: the rate-app kind measures its seven days against this time and
    // may store it as the start.
    QVGiveMePraiseMgr::shareInstance().setServerTime(parser->hostServerTime());
    QVGiveMePraiseMgr::shareInstance().setGiveMePraiseInAppShowStatus(
        parser->giveMePraiseInAppShowStatus());
    checkShowLayerInfo();
}

// Safe to call repeatedly: it returns while home data is missing, the new-user hold is on or a
// layer is up. The version item is required for every kind, not just for the update layer.
void QVLayerMgr::checkShowLayerInfo() {
    if (!isHaveHomeNetData_) return;
    if (isPreventedNewUserTransformShow_) return;
    if (!QVLayerVersionUpdateMgr::shareInstance().versionUpdateItem() || isShow_) return;
    if (QVUserAccount::sharedUserAccount().isLoginned()) {
        handleLoginLayerEvent();
    } else {
        handleUnloginLayerEvent();
    }
}

// The first due kind ends the pass. If a birthday and a notification are both due, only the
// birthday shows now; the notification waits for the check that follows its closing. A kind whose
// bit is missing from layerDealingType_ is skipped without being asked.
void QVLayerMgr::handleLoginLayerEvent() {
    auto& version = QVLayerVersionUpdateMgr::shareInstance();
    // The version layer needs both of its own checks to agree, and it ignores the screen hold that
    // applies to the birthday and notice kinds.
    if ((layerDealingType_ & QVLayerDealingTypeVersionUpdate) &&
        version.isShowVersionUpdateLayer() && version.isShowHomeVersionUpdateLayer()) {
        handleShowVersionUpdateEvent();
        return;
    }
    // A due kind under the screen hold ends the pass: nothing behind it may jump the queue.
    if ((layerDealingType_ & QVLayerDealingTypeBirthday) && birthdayDue()) {
        if (!isPreventedBirthdayLayerShow_) handleShowBirthdayEvent();
        return;
    }
    if ((layerDealingType_ & QVLayerDealingTypeOpenNotice) && QVAppInfo::isShowOpenNotice()) {
        if (!isPreventedBirthdayLayerShow_) handleShowOpenNoticeEvent();
        return;
    }
    if ((layerDealingType_ & QVLayerDealingTypeNotification) &&
        QVLayerNotificationMgr::shareInstance().isShowNotification()) {
        if (!isPreventedBirthdayLayerShow_) handleShowNotificationEvent();
        return;
    }
    // Asked last because the question itself can start the version's timer; while a kind ahead is
    // due, that start is put off. This kind doesn't test the hold, but a held kind ahead of it
    // still blocks it.
    if ((layerDealingType_ & QVLayerDealingTypeGiveMePraise) &&
        QVGiveMePraiseMgr::shareInstance().isShowGiveMePraiseView()) {
        handleShowGiveMePraiseEvent();
    }
}

// Same order as for a logged-in user, without the birthday and rate-app kinds.
void QVLayerMgr::handleUnloginLayerEvent() {
    auto& version = QVLayerVersionUpdateMgr::shareInstance();
    if ((layerDealingType_ & QVLayerDealingTypeVersionUpdate) &&
        version.isShowVersionUpdateLayer() && version.isShowHomeVersionUpdateLayer()) {
        handleShowVersionUpdateEvent();
        return;
    }
    if ((layerDealingType_ & QVLayerDealingTypeOpenNotice) && QVAppInfo::isShowOpenNotice()) {
        if (!isPreventedBirthdayLayerShow_) handleShowOpenNoticeEvent();
        return;
    }
    if ((layerDealingType_ & QVLayerDealingTypeNotification) &&
        QVLayerNotificationMgr::shareInstance().isShowNotification()) {
        if (!isPreventedBirthdayLayerShow_) handleShowNotificationEvent();
    }
}

void QVLayerMgr::handleShowVersionUpdateEvent() {
    isShow_ = true;
    QVLayerVersionUpdateMgr::shareInstance().handleShowVersionUpdateEvent();
}

// The turn is given back if the kind was installed without a show callback; otherwise the queue
// would stay blocked with nothing on screen.
void QVLayerMgr::handleShowBirthdayEvent() {
    isShow_ = true;
    if (birthdayKind().showBirthdayViewController) {
        birthdayKind().showBirthdayViewController();
    } else {
        isShow_ = false;
    }
}

void QVLayerMgr::handleShowOpenNoticeEvent() {
    isShow_ = true;
    QVLayerNotificationMgr::shareInstance().showOpenNoticeViewController();
}

void QVLayerMgr::handleShowNotificationEvent() {
    isShow_ = true;
    QVLayerNotificationMgr::shareInstance().showNotificationViewController();
}

// The flag must be set before the call, because showing can clear it again before returning, as
// with the system prompt. Setting it afterwards would leave the queue blocked.
void QVLayerMgr::handleShowGiveMePraiseEvent() {
    isShow_ = true;
    QVGiveMePraiseMgr::shareInstance().showGiveMePraiseViewController();
}
