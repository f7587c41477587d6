#pragma once
// The face order and face result of a risky debit card during binding (the face-check
// screen's type 4): "v2/bankCard/bind/verify" with the card number and bank code, read with
// QVBindCardWithFaceOrderParser, and "v1/bankCard/bind/faceAuth" with the order number.
// Main thread only; each completion runs once.

#include <memory>

#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"

class QVFaceBindCardRequests : public QVFaceVerifyOpenerRequests {
  public:
    static std::shared_ptr<QVFaceVerifyOpenerRequests> make();
    void loadFaceOrder(const QVFaceSignUpPassby& passby, OrderCompletion completion) override;
    void sendFaceResult(const QVFaceSignUpPassby& passby, ResultCompletion completion) override;
};
