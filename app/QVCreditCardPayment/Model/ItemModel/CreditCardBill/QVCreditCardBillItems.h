#pragma once
// The records of a credit card's bill import: the ways a bank offers, an import task's
// status, the user's known mailboxes, the online-bank login ways and the bills a finished
// task brought in. Each is filled from one reply object; a missing key leaves a text ""
// (or absent where the reader must tell), a number 0 and a list empty.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// One import way of the card's bank: 1 SMS, 2 mailbox, 3 online bank.
struct QVCreditCardBillCheckItem {
    std::string title;
    std::uint64_t billCheckType = 0;  // read from "type"

    static std::shared_ptr<QVCreditCardBillCheckItem> fromJSON(const nlohmann::json& json);
};

// The ways of one card and the SMS the bank answers with the bill.
struct QVCreditCardBillCheckModel {
    std::vector<std::shared_ptr<QVCreditCardBillCheckItem>> queryMode;
    std::string smsNumber;
    std::string smsMessage;

    static std::shared_ptr<QVCreditCardBillCheckModel> fromJSON(const nlohmann::json& json);
};

// What an import task needs next: 1 finished, 2 an SMS code, 3 a picture code, 4 an answer
// to the server's question, 5 still running.
struct QVCreditCardBillQueryStatusItem {
    std::int64_t proceedPhase = 0;
    std::string imageData;  // Base64 picture of phase 3
    std::string popMessage;

    static std::shared_ptr<QVCreditCardBillQueryStatusItem> fromJSON(const nlohmann::json& json);
};

// One mailbox the server knows for the user.
struct QVCreditCardBillMailItem {
    std::string mailName;
    std::string lastImportTime;
    std::string mailId;

    static std::shared_ptr<QVCreditCardBillMailItem> fromJSON(const nlohmann::json& json);
};
using QVCreditCardBillMailItemList = std::vector<std::shared_ptr<QVCreditCardBillMailItem>>;

struct QVCreditCardBillQueryMailListModel {
    QVCreditCardBillMailItemList mailList;
    std::int64_t showAddMail = 0;
    std::string mailProtocolUrl;

    static std::shared_ptr<QVCreditCardBillQueryMailListModel> fromJSON(const nlohmann::json& json);
};

// One online-bank login way: searchWay 1 identity-card number, 2 free text, 3 mobile
// number, 4 card number.
struct QVCreditCardBillSupportSearchWayItem {
    std::int64_t searchWay = 0;
    std::string wayName;
    std::string accountDesc;
    std::string passwordDesc;
    std::string accountContent;
    std::string accountHint;
    std::string passwordHint;
    // 1: the server keeps a password for this way.
    std::int64_t rememberCode = 0;

    static std::shared_ptr<QVCreditCardBillSupportSearchWayItem> fromJSON(
        const nlohmann::json& json);
};
using QVCreditCardBillSupportSearchWayList =
    std::vector<std::shared_ptr<QVCreditCardBillSupportSearchWayItem>>;

struct QVCreditCardBillSearchWaysListModel {
    QVCreditCardBillSupportSearchWayList supportSearchWays;
    std::string bankProtocolUrl;

    static std::shared_ptr<QVCreditCardBillSearchWaysListModel> fromJSON(
        const nlohmann::json& json);
};

// One imported bill.
struct QVCreditCardBillItem {
    std::string bankIconUrl;
    std::string bankName;
    std::string cardTailNo;
    std::string billNum;

    static std::shared_ptr<QVCreditCardBillItem> fromJSON(const nlohmann::json& json);
};

struct QVCreditCardBillListModel {
    std::vector<std::shared_ptr<QVCreditCardBillItem>> billList;
    std::string matchingInfo;

    static std::shared_ptr<QVCreditCardBillListModel> fromJSON(const nlohmann::json& json);
};
