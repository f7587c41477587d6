#pragma once
// Points the app at a qv-server running in the test's process: the custom environment with
// the server's interface root, and with `webPages` its origin as the web pages' root too.

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "server/QVTestServer.h"

inline void qvPointAppAtServer(QVTestServer& server, bool webPages = false) {
    QVBaseLibCommon::saveStateValue(KQVEnvironmentCustom, KQVEnvironmentKey);
    QVBaseLibCommon::saveStateValue(server.baseURL(), KQVEnvironmentInterfaceKey);
    if (webPages)
        QVBaseLibCommon::saveStateValue(server.core().origin() + "/", KQVEnvironmentH5Key);
}
