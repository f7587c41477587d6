/*
 * Takes the user's pay-way choice from the sheet to the page. A new sheet is laid over the
 * container as a child controller, reports a number when the user acts, and that number is turned
 * into the page's code. The code goes out only from the closure handed to the sheet's hide call.
 * Without a live container or sheet, these steps do nothing.
 */
#include "QVSevenDaysPlan/Controller/QVPurchaseInfoEvent.h"

#include "QVAddRate/Controller/QVAddRateTurnInWayViewController.h"

void QVPurchaseInfoEvent::send(std::uint64_t code) const {
    // The context object is always empty; a page that set no block simply gets no report.
    if (purchaseInfoEventCallBackBlock_) purchaseInfoEventCallBackBlock_(code, {});
}

void QVPurchaseInfoEvent::showTurnInWayViewController(const Rows& turnInWayList) {
    auto container = containerViewController();
    if (!container) return;
    auto sheet = platform::ui::ViewController::make<QVAddRateTurnInWayViewController>();
    sheet->setTurnInWayList(std::make_shared<QVAddRateTurnInWayRowList>(turnInWayList));
    sheet->view()->setFrame(container->view()->frame());
    // The block holds the sheet weakly and the coordinator strongly.
    std::weak_ptr<QVAddRateTurnInWayViewController> weakSheet = sheet;
    auto self = shared_from_this();
    sheet->setPurchaseTurnInBlock([weakSheet, self](std::uint64_t paymentStyle) {
        if (!weakSheet.lock()) return;
        self->handleTurnInWayReport(static_cast<std::int64_t>(paymentStyle));
    });
    // Kept weakly, so once the sheet is gone handleTurnInWayReport finds nothing to hide and
    // returns.
    sheet_ = sheet;
    container->addChildViewController(sheet);
    container->view()->addSubview(sheet->view());
    sheet->didMoveToParentViewController(container.get());
    // Laid over a page already on screen: the sheet slides in from its appearance.
    sheet->beginAppearanceTransition(true, true);
    sheet->endAppearanceTransition();
}

void QVPurchaseInfoEvent::handleTurnInWayReport(std::int64_t paymentStyle) {
    auto sheet = sheet_.lock();
    if (!sheet) return;
    std::weak_ptr<QVPurchaseInfoEvent> weak = weak_from_this();
    // The sheet's numbers run one above the page's codes: report 1 sends 0, report 2 sends 1. The
    // closure holds the coordinator weakly, so nothing is sent if it has died by then.
    auto chosen = [weak](std::uint64_t code) {
        return [weak, code] {
            if (auto self = weak.lock()) self->send(code);
        };
    };
    switch (paymentStyle) {
        case 0:
            sheet->hideTurnInWayViewController(nullptr);
            break;
        case 1:
            sheet->hideTurnInWayViewController(chosen(QVSevenDaysPurchaseEventTypeBalance));
            break;
        case 2:
            sheet->hideTurnInWayViewController(chosen(QVSevenDaysPurchaseEventTypeBankCard));
            break;
        // An unknown number leaves the sheet up and sends nothing.
        default:
            break;
    }
}
