// Stopping a dream plan from its detail page: the confirmation dialog, the status check, the
// payment confirmation and the stop request. Until stopping is built the menu choice says it
// is coming.

#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"

void QVDreamPlanDetailViewController::handleShowStopDialogEvent() {
    showTextToastView(KQVDreamPlanComingSoon);
}

void QVDreamPlanDetailViewController::handleShowStopDialogCompletionEvent() {}

void QVDreamPlanDetailViewController::handleUserStopPlanStatusCallBack(std::int64_t, std::uint64_t,
                                                                       std::uint64_t) {}

void QVDreamPlanDetailViewController::handleStopDreamPlanEvent() {}

void QVDreamPlanDetailViewController::handleShowPayActionViewEvent() {}

void QVDreamPlanDetailViewController::loadStopDreamPlanDataNetRequest(const std::string&) {}

void QVDreamPlanDetailViewController::handleStopDreamPlanData(const nlohmann::json&) {}
