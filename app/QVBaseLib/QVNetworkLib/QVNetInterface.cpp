/*
 * Passes each call on to a shared state object that holds the running items and send times. This
 * layer adds the cancelling on destruction and the process-wide instance.
 */
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"

#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVNetworkInternal.h"
#include "platform/foundation/ProcessState.h"

// Has to be held by a shared_ptr: the state hands weak_from_this() to each connection, and that
// would be empty otherwise.
QVNetwork::QVNetwork() : internal_(std::make_shared<QVNetworkInternal>()) {}

QVNetwork::~QVNetwork() { internal_->cancelAllConnectionItems(); }

void QVNetwork::addConnectionItem(const std::shared_ptr<QVConnectionItem>& item) {
    internal_->addConnectionItem(item);
}

void QVNetwork::addConcurrentConnectionItem(const std::shared_ptr<QVConnectionItem>& item) {
    internal_->addConcurrentConnectionItem(item);
}

void QVNetwork::cancelConnectionItem(QVConnectionType connectionType) {
    internal_->cancelConnectionItem(connectionType);
}

void QVNetwork::removeConnectionItem(const QVConnectionItemDelegate* delegate) {
    internal_->removeConnectionItem(delegate);
}

void QVNetwork::cancelAllConnectionItems() { internal_->cancelAllConnectionItems(); }

// An item is unlisted before its delegate is called, so it no longer counts inside that call-back.
std::size_t QVNetwork::runningItemCount() const { return internal_->connectionItemList().size(); }

QVNetInterface& QVNetInterface::sharedNetInterface() {
    return *platform::sharedInstance<QVNetInterface>(
        "QVNetInterface", [] { return std::shared_ptr<QVNetInterface>(new QVNetInterface()); });
}
