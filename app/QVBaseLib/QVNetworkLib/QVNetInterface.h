#pragma once
// The older protocol's dispatcher.
//
// QVNetwork::addConnectionItem drops a limited repeat of the same URL sent within the last
// 1.0 s (measured on the main run loop's clock), cancels running items of the same
// non-zero connection type, then sends the item; addConcurrentConnectionItem sends at
// once. Every delegate call happens on the main run loop, once per finished item; dropped,
// cancelled and removed items produce no qvConnectionItem call.
//
// Main thread only (all bookkeeping is unlocked, like the screens that use it).

#include <memory>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

class QVNetworkInternal;

class QVNetwork {
  public:
    QVNetwork();
    // Cancels every running item.
    virtual ~QVNetwork();
    QVNetwork(const QVNetwork&) = delete;
    QVNetwork& operator=(const QVNetwork&) = delete;

    // Send with the repeat filter and same-type cancellation.
    void addConnectionItem(const std::shared_ptr<QVConnectionItem>& item);
    // Send at once, with neither check (paged lists, analytics batches).
    void addConcurrentConnectionItem(const std::shared_ptr<QVConnectionItem>& item);
    // Cancel every running item of the type (0 cancels nothing); delegates that answer
    // qvConnectionItemRequestCanceled hear of it.
    void cancelConnectionItem(QVConnectionType connectionType);
    // Cancel and forget every running item of that delegate, without any call-back.
    void removeConnectionItem(const QVConnectionItemDelegate* delegate);
    void cancelAllConnectionItems();

    // Items sent and not yet finished (tests, diagnostics).
    std::size_t runningItemCount() const;

  private:
    std::shared_ptr<QVNetworkInternal> internal_;
};

class QVNetInterface : public QVNetwork {
  public:
    // The process-wide dispatcher, created on first use and never destroyed.
    static QVNetInterface& sharedNetInterface();
};
