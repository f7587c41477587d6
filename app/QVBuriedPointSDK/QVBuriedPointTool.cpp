/*
 * Sends events to two receivers: the app's own collector and the shared analytics kit. The
 * buriedPointEvent calls reach only the collector, the appAnalytics calls only the kit, and
 * moduleEvent reaches both. The module shortcuts, generated or written out, just supply a fixed
 * module name and go through moduleEvent. No state is kept here.
 */
#include "QVBuriedPointSDK/QVBuriedPointTool.h"

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "platform/services/Services.h"

namespace {
// Fetched anew for each call, so no reference to the kit is held.
platform::services::AppAnalytics& kit() {
    return platform::services::Services::shared().appAnalytics();
}
}  // namespace

// Missing values are passed on as they are, without a check here.
void QVBuriedPointTool::buriedPointEvent(const std::optional<std::string>& module,
                                         const std::optional<std::string>& eventId) {
    QVBuriedPoint::event(module, eventId);
}

void QVBuriedPointTool::buriedPointEvent(const std::optional<std::string>& module,
                                         const std::optional<std::string>& eventId,
                                         const std::optional<std::string>& content) {
    QVBuriedPoint::event(module, eventId, content);
}

// The kit gets the event id without the module, so two modules using the same id cannot be told
// apart there. The collector gets both.
void QVBuriedPointTool::moduleEvent(const std::string& module, const std::string& eventId) {
    kit().trackEvent(eventId);
    QVBuriedPoint::event(module, eventId);
}

void QVBuriedPointTool::moduleEvent(const std::string& module, const std::string& eventId,
                                    const std::optional<std::string>& content) {
    // Only missing content selects the call without a label; an empty string is still sent as one.
    if (content) {
        kit().trackEvent(eventId, *content);
    } else {
        kit().trackEvent(eventId);
    }
    QVBuriedPoint::event(module, eventId, content);
}

// Defines both overloads for one module. The token is pasted into the method name and also turned
// into the reported string: an entry abc gives abcModuleBuriedPointEvent and reports "abc".
// Renaming an entry therefore changes the reported data too.
#define QV_DEFINE_MODULE_SHORTCUTS(module)                                               \
    void QVBuriedPointTool::module##ModuleBuriedPointEvent(const std::string& eventId) { \
        moduleEvent(#module, eventId);                                                   \
    }                                                                                    \
    void QVBuriedPointTool::module##ModuleBuriedPointEvent(                              \
        const std::string& eventId, const std::optional<std::string>& content) {         \
        moduleEvent(#module, eventId, content);                                          \
    }
// Expands the macro once for each entry of the module list.
QV_BURIED_POINT_MODULES(QV_DEFINE_MODULE_SHORTCUTS)
#undef QV_DEFINE_MODULE_SHORTCUTS

void QVBuriedPointTool::sevenDaysPlanDetailInfoModuleBuriedPointEvent(const std::string& eventId) {
    // Written out by hand, like the ones below, because the reported name differs from the
    // method's name, which the macro cannot express.
    moduleEvent("seven01", eventId);
}
void QVBuriedPointTool::sevenDaysPlanPurchaseInfoModuleBuriedPointEvent(
    const std::string& eventId) {
    moduleEvent("seven02", eventId);
}
void QVBuriedPointTool::sevenDaysPlanWithdrawInfoModuleBuriedPointEvent(
    const std::string& eventId) {
    moduleEvent("seven03", eventId);
}
void QVBuriedPointTool::sevenDaysPlanUserAccountModuleBuriedPointEvent(const std::string& eventId) {
    moduleEvent("seven04", eventId);
}
void QVBuriedPointTool::creditCardBindModuleBuriedPointEvent(const std::string& eventId) {
    moduleEvent("creditcard01", eventId);
}
void QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent(const std::string& eventId) {
    moduleEvent("creditcard02", eventId);
}
void QVBuriedPointTool::creditCardBillModuleBuriedPointEvent(const std::string& eventId) {
    moduleEvent("creditcard03", eventId);
}
void QVBuriedPointTool::screenShotModuleBuriedPointEvent(const std::string& eventId) {
    // All lower case; the macro would have reported "screenShot".
    moduleEvent("screenshot", eventId);
}
// The one hand-written shortcut that takes content. Missing content goes through moduleEvent as an
// event without a label.
void QVBuriedPointTool::lauchShowModuleBuriedPointEvent(const std::string& eventId,
                                                        const std::optional<std::string>& content) {
    moduleEvent("startupscreen", eventId, content);
}

// This and the calls below bypass the collector, so their events appear only in the kit.
void QVBuriedPointTool::appAnalyticsEvent(const std::string& eventId) { kit().trackEvent(eventId); }

void QVBuriedPointTool::appAnalyticsEvent(const std::string& eventId, const std::string& label) {
    kit().trackEvent(eventId, label);
}

void QVBuriedPointTool::appAnalyticsEvent(const std::string& eventId, const std::string& label,
                                          const nlohmann::json& parameters) {
    kit().trackEvent(eventId, label, parameters);
}

// Open pages are not tracked here, so the caller has to pair each begin with an end for the same
// name.
void QVBuriedPointTool::appAnalyticsPageBegin(const std::string& pageName) {
    kit().trackPageBegin(pageName);
}

void QVBuriedPointTool::appAnalyticsPageEnd(const std::string& pageName) {
    kit().trackPageEnd(pageName);
}
