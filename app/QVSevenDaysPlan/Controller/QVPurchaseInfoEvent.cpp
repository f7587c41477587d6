#include "QVSevenDaysPlan/Controller/QVPurchaseInfoEvent.h"

void QVPurchaseInfoEvent::send(std::uint64_t code) const {
    if (purchaseInfoEventCallBackBlock_) purchaseInfoEventCallBackBlock_(code, {});
}

void QVPurchaseInfoEvent::showTurnInWayViewController(const Rows& turnInWayList) {
    (void)turnInWayList;
}

void QVPurchaseInfoEvent::handleTurnInWayReport(std::int64_t paymentStyle) {
    if (paymentStyle == 1) send(QVSevenDaysPurchaseEventTypeBalance);
    if (paymentStyle == 2) send(QVSevenDaysPurchaseEventTypeBankCard);
}
