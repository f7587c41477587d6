#pragma once
// The ways a money request can fail on its way, as the table the money pages' tests run:
// qv-server refuses it before acting; acts, then answers bytes that read as nothing; acts,
// then drops the connection; or acts after the app has stopped waiting. Under each the page
// must say the outcome is unknown (no spinner left), and its button must ask the server
// before anything can be paid again.

#include <gtest/gtest.h>

#include <string>

#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/HttpTimeoutLimit.h"
#include "platform/ui/AlertController.h"
#include "server/QVTestServer.h"
#include "tests/support/QVLoopbackWait.h"

struct QVTradeFault {
    const char* name;
    qvserver::Fault::Kind kind;
    bool serverActs;  // the money moves (or the plan changes) although the app hears nothing
};

inline constexpr QVTradeFault kQVTradeFaults[] = {
    {"refused before acting", qvserver::Fault::Kind::HttpStatus, false},
    {"acted, then unreadable", qvserver::Fault::Kind::Garbage, true},
    {"acted, then dropped", qvserver::Fault::Kind::Drop, true},
    {"slower than the app waits", qvserver::Fault::Kind::Delay, true},
};

// Arms the fault for the next request to path (as qv-server routes it: "v1/cash/apply").
inline void qvArmTradeFault(QVTestServer& server, const QVTradeFault& fault,
                            const std::string& path) {
    qvserver::Fault injected;
    injected.kind = fault.kind;
    injected.path = path;
    if (fault.kind == qvserver::Fault::Kind::HttpStatus) injected.httpStatus = 500;
    if (fault.kind == qvserver::Fault::Kind::Delay) {
        injected.delaySeconds = 2;
        platform::setHttpTimeoutLimit("/" + path, 0.3);
    }
    server.core().injectFault(std::move(injected));
}

// After the page has told: a late request has been served, the app waits as usual again.
inline bool qvSettleTradeFault(QVTestServer& server) {
    platform::setHttpTimeoutLimit("", 0);
    return qvRunLoopUntil([&] { return server.core().delayedInFlight() == 0; });
}

// The page's telling: the unknown-outcome alert up, no loading toast left.
inline bool qvTradeOutcomeUnknownShown() {
    if (!QVAlertViewMgr::isShowAlertView()) return false;
    auto alert = QVAlertViewMgr::sharedAlertViewMgr().alertController();
    return alert && alert->title() == QVTradeOutcomeUnknown::kTitle;
}
inline bool qvLoadingToastShown() {
    auto toast = QVToastView::sharedToastView();
    return toast->superview() && !toast->isHidden();
}

// Waits until the page has told (the alert up, no loading toast left) and a late request has
// been served.
inline ::testing::AssertionResult qvToldOutcomeUnknown(QVTestServer& server) {
    if (!qvRunLoopUntil(qvTradeOutcomeUnknownShown))
        return ::testing::AssertionFailure() << "no unknown-outcome alert";
    if (qvLoadingToastShown()) return ::testing::AssertionFailure() << "a spinner is left";
    if (!qvSettleTradeFault(server))
        return ::testing::AssertionFailure() << "a late request is still unserved";
    return ::testing::AssertionSuccess();
}
