#pragma once
// QVPaymentMgr
// The payment-confirmation manager a screen creates and keeps. For now only the road to a
// first payment password: it opens the set-password screen on the given screen's stack;
// the SMS-code sheet before it and the rest of the manager come with the feature.
// Main thread only.

#include <cstdint>
#include <memory>

#include "platform/ui/ViewController.h"

class QVPaymentMgr {
  public:
    // handleSetPasswordMessageVerification:smsRequestType: (7: a first password).
    void handleSetPasswordMessageVerification(
        const std::shared_ptr<platform::ui::ViewController>& viewController,
        std::uint64_t smsRequestType);
};
