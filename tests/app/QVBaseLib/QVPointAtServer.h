#pragma once
// Points the app at a qv-server running in the test's process: the custom environment with
// the server's interface root, and with `webPages` its origin as the web pages' root too.
// The face vendor's stand-in reports its verdicts to that server.

#include <QVBuildSettings.h>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "platform/services/FaceVendorVerdict.h"
#include "platform/services/Services.h"
#include "server/QVTestServer.h"
#include "server/ServerSecrets.h"

inline void qvPointAppAtServer(QVTestServer& server, bool webPages = false) {
    // A test is a host that may point the app elsewhere, as the simulator is.
    QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(true);
    QVBaseLibCommon::saveStateValue(KQVEnvironmentCustom, KQVEnvironmentKey);
    QVBaseLibCommon::saveStateValue(server.baseURL(), KQVEnvironmentInterfaceKey);
    if (webPages)
        QVBaseLibCommon::saveStateValue(server.core().origin() + "/", KQVEnvironmentH5Key);
    platform::services::Services::shared().faceVerification().setVerdictChannel(
        server.core().origin() + platform::services::kFaceVendorVerdictPath,
        qvserver::processTestSecrets().faceVerdictKey);
}
