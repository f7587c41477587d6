#pragma once
// The face order and face result of a bound-card replacement (the face-check screen's type
// 3): "v1/bankCard/change/face/tradeNo" with the record's card number and
// "v1/bankCard/change/face/auth" with its order number, whose "securityLevel" (read with the
// shared QVChangeCardFaceAuthParser) decides the next page. Main thread only; each completion
// runs once.

#include <memory>

#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"

class QVFaceChangeCardRequests : public QVFaceVerifyOpenerRequests {
  public:
    static std::shared_ptr<QVFaceVerifyOpenerRequests> make();
    void loadFaceOrder(const QVFaceSignUpPassby& passby, OrderCompletion completion) override;
    void sendFaceResult(const QVFaceSignUpPassby& passby, ResultCompletion completion) override;
};
