/*
 * Assembles the form body of the config-center request from the session, app identity, statistics
 * and advertising identifier.
 */
#include "QVConfigCenter/Model/QVConfigCenterBuilder.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/foundation/UUID.h"

QVConfigCenterBuilder::QVConfigCenterBuilder() { setRequestPath(KQVLoadAppConfigrationPath); }

std::shared_ptr<QVConfigCenterBuilder> QVConfigCenterBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVConfigCenterBuilder>();
}

void QVConfigCenterBuilder::buildPostData() {
    // The session fragment opens the body, so it has no leading "&"; each later part brings its
    // own. The body is a snapshot, so call this again before each send.
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("appId", QVAppInfo::appleID());
    body += "&" + formPair("idfa", platform::DeviceIdentifiers::advertisingIdentifier());
    setPostData(std::move(body));
}
