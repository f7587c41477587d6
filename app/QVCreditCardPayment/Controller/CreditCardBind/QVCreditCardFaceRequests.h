#pragma once
// QVCreditCardFaceRequests
// What the face-check screen sends for adding a credit card: on a renewed attempt a new
// verification of the order's card (bank code and number) and holder (the deciphered name
// and ID number of the previous reply), read into a new face order; after a passed face
// check the adding request with the order number and the reminder choice.
//
// Main thread only; each completion runs once on the main loop.

#include <memory>

#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"

class QVCreditCardFaceRequests : public QVFaceVerifyOpenerRequests {
  public:
    static std::shared_ptr<QVCreditCardFaceRequests> make() {
        return std::make_shared<QVCreditCardFaceRequests>();
    }
    void loadFaceOrder(const QVFaceSignUpPassby& passby, OrderCompletion completion) override;
    void sendFaceResult(const QVFaceSignUpPassby& passby, ResultCompletion completion) override;
};
