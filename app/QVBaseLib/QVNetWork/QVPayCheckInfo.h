#pragma once
// How a payment is confirmed, from the "payCheck" object of a purchase reply, and the
// record the SMS confirmation screens read. A plain record; any thread.

#include <cstdint>
#include <string>

// How a payment is confirmed.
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
    double payAmount = 0;  // set by the purchase flows, not by this reply
};
