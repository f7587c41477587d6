/*
 * Derives the indicator's visibility from one shared count, refreshed after each change; every
 * start needs one matching stop.
 */
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVNetworkActivityIndicator.h"

#include "platform/ui/Application.h"

namespace {
// Running older-protocol transports; main thread only.
long sharedNetTaskCount = 0;
}  // namespace

void QVNetworkActivityIndicatorStarted() {
    ++sharedNetTaskCount;
    updateNetworkActivityIndicator();
}

void QVNetworkActivityIndicatorStop() {
    --sharedNetTaskCount;
    // Left at -1, the next start would reach only 0 and the indicator would stay hidden during a
    // running transport.
    if (sharedNetTaskCount < 0) sharedNetTaskCount = 0;
    updateNetworkActivityIndicator();
}

void updateNetworkActivityIndicator() {
    platform::ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(
        sharedNetTaskCount > 0);
}

long QVSharedNetTaskCount() { return sharedNetTaskCount; }
