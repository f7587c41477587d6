#include "QVMain/QVAppMain.h"

#include <memory>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVMain/AppDelegate.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"

int QVAppMain(int argc, char** argv) {
    platform::services::Services::shared().performanceMonitor().startWithApplicationToken(
        QVAppInfo::oneAPMAppKey());
    return platform::ui::ApplicationMain(argc, argv,
                                         [] { return std::make_shared<AppDelegate>(); });
}

void QVAppForgetProcessState() {
    QVBaseLibCommon::resetForTesting();
    QVUserAccount::resetForTesting();
    QVLocalCache::resetForTesting();
    QVPortMgr::resetForTesting();
}
