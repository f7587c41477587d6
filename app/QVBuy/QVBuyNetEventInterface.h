#pragma once
// What the buy page answers to its presenter and its event object. Every call is optional
// (does nothing unless overridden). Main thread only.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVRequestError.h"

class QVBuyNetEventInterface {
  public:
    virtual ~QVBuyNetEventInterface() = default;
    // The typed amount passed every check: run the routing gate.
    virtual void checkBuyStatusNetRequestEvent() {}
    // A confirmed payment: type 1 the password's MD5, 2 the biometric payment token.
    virtual void password(const std::string& password, std::int64_t passwordType) {
        (void)password, (void)passwordType;
    }
    // The first-purchase SMS layer submitted the purchase itself: its reply's data.
    virtual void firstBuyCompletion(const std::optional<nlohmann::json>& data) { (void)data; }
    virtual void errorCompletion(const QVRequestError& error) { (void)error; }
    // A payment confirmed elsewhere (the bank-SMS pop-up) ended without the server's answer.
    virtual void outcomeUnknown() {}
};
