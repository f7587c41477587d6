/*
 * Fetches the server's switches and spreads them over the app. A request from whatever thread ends
 * up in sendOnMainThread, which builds the body and queues a connection item with this manager as
 * delegate. The reply returns through qvConnectionItem, which filters out failures, and
 * handleLoadConfigCenterResponse then passes the values to the domain list manager, the user
 * defaults and the app routes.
 */
#include "QVConfigCenter/QVConfigCenterMgr.h"

#include <thread>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVH5DomainNameMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVConfigCenter/Model/QVConfigCenterBuilder.h"
#include "QVConfigCenter/Model/QVConfigCenterParser.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Static initialisation runs on the process's main thread, the main run loop's thread.
const std::thread::id kMainThreadId = std::this_thread::get_id();

}  // namespace

std::shared_ptr<QVConfigCenterMgr> QVConfigCenterMgr::sharedInstance() {
    // The last function is the teardown: it takes the manager's connection item out of the network
    // layer.
    return platform::sharedInstance<QVConfigCenterMgr>(
        "QVConfigCenterMgr", [] { return std::make_shared<QVConfigCenterMgr>(); },
        [](QVConfigCenterMgr& mgr) {
            QVNetInterface::sharedNetInterface().removeConnectionItem(&mgr);
        });
}

void QVConfigCenterMgr::installApplicationSteps() {
    // The instance is looked up when the step runs, not when it is installed, so installing
    // creates no manager.
    auto request = [] { QVConfigCenterMgr::sharedInstance()->requestConfigCenterInfo(); };
    QVApplicationSteps::shared().requestConfigCenterInfo = request;
}

void QVConfigCenterMgr::requestConfigCenterInfo() {
    if (std::this_thread::get_id() == kMainThreadId) {
        sendOnMainThread();
        return;
    }
    // The dispatcher is not locked: the deferred start-up hands the request over here.
    std::weak_ptr<QVConfigCenterMgr> weak = shared_from_this();
    // The weak reference lets a manager that is gone by the time the loop runs this simply skip
    // the request.
    platform::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->sendOnMainThread();
    });
}

void QVConfigCenterMgr::sendOnMainThread() {
    auto builder = QVConfigCenterBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    auto item = QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(),
                                                 weak_from_this());
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics())
        .setIsLimitTime(false)
        .setConnectionType(QVConnectionTypeLoadAppConfigration);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVConfigCenterMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                         const std::optional<QVNetworkError>& error) {
    // No message and no retry: the next foreground asks again.
    if (error || !item) return;
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response) return;
    if (item->connectionType() == QVConnectionTypeLoadAppConfigration) {
        handleLoadConfigCenterResponse(*response);
    }
}

void QVConfigCenterMgr::handleLoadConfigCenterResponse(const nlohmann::json& response) {
    auto parser = QVConfigCenterParser::jsonParserWithSelfClass();
    parser->setSourceData(response);
    // The type is checked here as well as on the connection item, because this method is public
    // and can be given a dictionary directly. Nothing is stored before this check passes.
    if (parser->type() != QVConnectionTypeLoadAppConfigration || !parser->isSuccess()) return;

    // Only a successful reply may replace the stored allow-list.
    if (const auto& list = parser->h5DomainNameList()) {
        QVH5DomainNameMgr::shareInstancetype()->handleSaveLatestH5DomainNameListEvent(*list);
    }

    auto item = parser->configCenterItem();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setInteger(item->showPraiseType, KQVShowPraiseKey);
    defaults.synchronize();

    // Compared as texts: the strip shows only in the version the server names.
    const std::string latest =
        QVVerstionUpdateMgr::sharedInstance().versionUpdateInfo()->latestVersion;
    // All three conditions must hold. With "5.2.0" installed and named by the server, a switch of
    // 1 shows the strip; "5.2" against "5.2.0" does not match as text, and an empty latest version
    // hides it.
    const bool showBanner =
        !latest.empty() && QVAppInfo::appVersion() == latest && item->showAdvertisementType == 1;
    // Set on each successful reply, so a later one can also take the strip away.
    QVAppRoutes::shared().setIsShowAppleBanner(showBanner);
}
