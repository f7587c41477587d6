// The detail page's manual save-in: the amount rules, the save-in card, the payment
// confirmation and the save-in request. Until the save-in is built the card shows the amount
// and its manual button says it is coming.

#include <cstdio>

#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/View/QVDreamPlanDetailCells.h"
#include "platform/ui/TableView.h"

void QVDreamPlanDetailViewController::handleAccelerateDreamPlanEvent(double amount) {
    if (autoTurnInItem() && autoTurnInItem()->lastDealingType == 1) return;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    setSavingMoney(text);
}

std::shared_ptr<platform::ui::TableViewCell> QVDreamPlanDetailViewController::handleAccelerateCell(
    platform::ui::TableView& tableView, const std::shared_ptr<QVDreamPlanAutoTurnInItem>& item) {
    auto cell = std::static_pointer_cast<QVDreamPlanDetailAccelerateCell>(
        tableView.dequeueReusableCellWithIdentifier(QVDreamPlanDetailAccelerateCell::kIdentifier));
    if (!cell) {
        cell = platform::ui::View::make<QVDreamPlanDetailAccelerateCell>(
            platform::ui::TableViewCellStyle::Default,
            std::string(QVDreamPlanDetailAccelerateCell::kIdentifier));
    }
    cell->setAccelerateItem(accelerateItem());
    cell->setAutoTurnInItem(item);
    cell->setSavingMoney(savingMoney());
    std::weak_ptr<QVDreamPlanDetailViewController> weak =
        std::static_pointer_cast<QVDreamPlanDetailViewController>(shared_from_this());
    cell->setAutoTurnInBlock([weak](long type) {
        auto self = weak.lock();
        if (!self) return;
        if (type == QVDreamPlanDetailAccelerateCell::kAutoTurnIn)
            self->handleAutoTurnInEvent();
        else
            self->handleAddDreamPlanEvent();
    });
    detailAccelerateCell_ = cell;
    return cell;
}

void QVDreamPlanDetailViewController::handleAddDreamPlanEvent() {
    showTextToastView(KQVDreamPlanComingSoon);
}

void QVDreamPlanDetailViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    if (dreamPlanActionType() == QVDreamPlanActionTypeStop)
        loadStopDreamPlanDataNetRequest(payToken);
    else if (dreamPlanActionType() == QVDreamPlanActionTypeSaveIn)
        loadSavingMoneyDreamPlanDataNetRequestWithPayToken(payToken);
}

void QVDreamPlanDetailViewController::loadSavingMoneyDreamPlanDataNetRequestWithPayToken(
    const std::string&) {}

void QVDreamPlanDetailViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>&,
                                                       const std::optional<QVNetworkError>&) {
    hiddenLoadingAnimation();
}

void QVDreamPlanDetailViewController::handleConnectionSuccess(
    const std::shared_ptr<QVConnectionItem>&) {}

void QVDreamPlanDetailViewController::handleSavingMoneyDreamPlanData(const nlohmann::json&) {}

void QVDreamPlanDetailViewController::handleSavingMoneySuccessDialogEvent(const std::string&) {
    loadDreamPlanDetailDataNetRequest();
}

void QVDreamPlanDetailViewController::handleShowFinishDialogViewControllerEvent(
    const std::shared_ptr<QVDreamPlanDetailDialogFinishedItem>&) {
    loadDreamPlanDetailDataNetRequest();
}
