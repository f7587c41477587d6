#pragma once
// What an opener hands the face-check screen: the holder's data, the face order the kit
// starts with (refilled by each order reply) and the card. A plain record, created empty.
//
// Names and ID numbers are handed to the kit only; they are never written to a log.

#include <cstdint>
#include <memory>
#include <string>

// Which flow opened the face-check screen.
enum QVFaceVerifyViewType : long {
    QVFaceVerifyViewTypeCreditCardAdd = 1,       // the opener's order is not used yet
    QVFaceVerifyViewTypeCreditCardAddAgain = 2,  // set by the screen once the kit has run
    QVFaceVerifyViewTypeChangeCard = 3,
    QVFaceVerifyViewTypeBindCard = 4,  // a risky debit card during binding
};

struct QVFaceSignUpPassby {
    std::string name;         // holder's name, for the kit
    std::string encodedName;  // holder's name as shown on the screen
    std::string identity;     // holder's ID number, for the kit
    std::string tradeNo;      // the face order's number
    std::string appId;
    std::string apiUserId;
    std::string apiNonce;
    std::string apiSign;
    std::shared_ptr<void> creditCardInfo;  // the credit-card add page's own; not read here
    std::int64_t repaymentRemind = 0;      // 1 a reminder day was chosen, 2 none
    std::int64_t repaymentDate = 0;        // day of the month (0 without reminder)
    std::string cardNo;                    // without spaces
    std::string simpleBankCode;
};

// A face order as an order reply delivers it. encodedName is empty when the reply has none
// (the opener's value is kept).
struct QVFaceOrder {
    std::string name;
    std::string encodedName;
    std::string identity;
    std::string tradeNo;
    std::string appId;
    std::string apiUserId;
    std::string apiNonce;
    std::string apiSign;
};
