#pragma once
// How a payment is confirmed, as the pay-status, routing and purchase replies carry it.
// Shared by every money-moving flow; lives below them so the pay-status check, the buy
// page and the confirmation screens read one record. A plain record; main thread only.

#include <cstdint>
#include <string>

#include "QVBaseLib/QVUtils/QVMoney.h"

// How a payment is confirmed ("payCheck"."checkType" of the routing reply,
// "payCheck"."payCheckType" of the purchase reply).
enum QVPayCheckType : std::int64_t {
    QVPayCheckTypeBankSms = 1,
    QVPayCheckTypePassword = 2,  // payment password or biometrics
    QVPayCheckTypeFirstBuySms = 3,
};

struct QVPayCheckInfo {
    std::int64_t payCheckType = 0;
    std::string phoneNumber;  // the number the SMS goes to, as the server sends it (Base64)
    std::string smsPrompt;
    std::int64_t smsCountDownTime = 0;  // seconds until the code may be asked again
    std::string buyToken;
    QVMoney payAmount;  // what an SMS payment takes; set by the purchase replies only
};
