#include "QVBindCards/Controller/QVFaceBindCardRequests.h"

std::shared_ptr<QVFaceVerifyOpenerRequests> QVFaceBindCardRequests::make() {
    return std::make_shared<QVFaceBindCardRequests>();
}

void QVFaceBindCardRequests::loadFaceOrder(const QVFaceSignUpPassby& passby,
                                           OrderCompletion completion) {
    (void)passby;
    if (completion) completion(true, QVRequestError(), std::nullopt);
}

void QVFaceBindCardRequests::sendFaceResult(const QVFaceSignUpPassby& passby,
                                            ResultCompletion completion) {
    (void)passby;
    if (completion) completion(true, QVRequestError(), 0);
}
