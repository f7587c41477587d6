#pragma once
// The records of the seven-days join replies: the balance submit's trade id and the
// bank-card submit's outcome (also the form of the SMS submits' replies).
//
// Plain records; main thread like their readers.

#include <cstdint>
#include <string>

// "data" of the balance submit.
struct QVPurchaseSubmitItem {
    std::string businessId;  // the trade the success page shows
};

// The trade state and the "payCheck" object of a bank-card submit: "tradeStatus",
// "failedDesc", "payCheck.checkType", "payCheck.phoneNumber", "payCheck.smsPrompt",
// "payCheck.smsCountDownTime", "payCheck.payAmount", "payCheck.buyToken".
struct QVSevenDayQuickValidPayCheckItem {
    std::int64_t tradeStatus = 0;  // 1 paid, 2 SMS payment offered, 3 SMS needed, 4 failed
    std::string failedDesc;        // failure text for status 4
    std::int64_t checkType = 0;    // QVPayCheckType
    std::string phoneNumber;
    std::string smsPrompt;
    std::int64_t smsCountDownTime = 0;
    double payAmount = 0;  // yuan, read exactly to the fen
    std::string buyToken;
};

// The texts "failedInfo.failedTitle", "failedInfo.failedDescription",
// "failedInfo.failedButtonStr" and the trade id "businessId" of a bank-card submit.
struct QVSevenDayQuickValidFailedInfoItem {
    std::string failedTitle;
    std::string failedDescription;
    std::string failedButtonStr;
    std::string businessId;
};
