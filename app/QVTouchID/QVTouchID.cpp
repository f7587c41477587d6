#include "QVTouchID/QVTouchID.h"

#include "platform/foundation/ProcessState.h"
#include "platform/services/Biometrics.h"

QVTouchIDSessionRoutes& QVTouchIDSessionRoutes::shared() {
    static QVTouchIDSessionRoutes routes;
    return routes;
}

QVTouchID& QVTouchID::sharedInstance() { return *sharedInstancePtr(); }
std::shared_ptr<QVTouchID> QVTouchID::sharedInstancePtr() {
    return platform::sharedInstance<QVTouchID>("QVTouchID",
                                               [] { return std::make_shared<QVTouchID>(); });
}
QVTouchID::QVTouchID() = default;
QVTouchID::~QVTouchID() = default;
bool QVTouchID::deviceSupportTouchID() { return false; }
bool QVTouchID::deviceSupportFaceID() { return false; }
std::optional<std::string> QVTouchID::getQVLAContextTitle() { return std::nullopt; }
bool QVTouchID::touchIDPaymentAvailable() { return false; }
void QVTouchID::handleTouchIDUnlockEvent() {}
bool QVTouchID::showTouchIDPaymentTipView() { return false; }
void QVTouchID::addTouchIDPaymentTipNumber() {}
void QVTouchID::subtractTouchIDPaymentTipNumber() {}
bool QVTouchID::touchIDPaymentEverSetSuccess() { return false; }
void QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent() {}
void QVTouchID::handleClearCurrentUserTouchIDPaymentIndexEvent() {}
void QVTouchID::handleTouchIDEvent(QVTouchIDActionType, QVCheckPaymentPwdType,
                                   QVTouchIDCompletionBlock completion) {
    completionBlock_ = std::move(completion);
}
void QVTouchID::handleTouchIDAlertCompletion() {}
void QVTouchID::qvConnectionItem(const std::shared_ptr<QVConnectionItem>&,
                                 const std::optional<QVNetworkError>&) {}
