#pragma once
// The user's bound debit cards as the card-list replies deliver them: one record per card
// (filled from one "cardList" object, every key named as the field) and the certification
// record (the user's certified name and ID number, shown only when the server asks).
//
// Card numbers, names and ID numbers are shown exactly as the server sends them and are
// never written to a log.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

// Marks a record as one bound card (the rows of the cards page tell kinds apart by it).
class QVMyBankCardInfoProtocol {
  public:
    virtual ~QVMyBankCardInfoProtocol() = default;
};

// The states of a bound card.
enum QVMyBankCardBindStatus : std::uint64_t {
    QVMyBankCardBindStatusUsable = 1,
    QVMyBankCardBindStatusInReview = 2,
    QVMyBankCardBindStatusOldCardInChange = 3,  // unusable while its change is reviewed
    QVMyBankCardBindStatusChangeApproved = 4,   // the new card of an approved change
};

struct QVMyBankCardInfo : QVMyBankCardInfoProtocol {
    std::string bankIconImageUrl;
    std::string bankName;
    std::string singleMonthLimit;
    std::string singleDayLimit;
    std::string singleTimeLimit;
    std::uint64_t bindStatus = 0;
    std::int64_t cardType = 0;
    std::string cardNumber;  // as sent: the client neither masks nor groups it
    std::string cardHolderName;
    std::string withdrawalsAmount;
    std::string personalIdentificationNum;
    std::int64_t hasCanWithDrawCash = 0;  // 1: money can still be paid out to the card
    std::int64_t isNewCard = 0;           // in review: 1 a first binding, 2 a change's new card
    std::string simpleCardName;
    std::string bankSimpleCode;

    // The record of one "cardList" object; a key that is missing or of another type keeps
    // the field's default.
    static std::shared_ptr<QVMyBankCardInfo> infoWithDictionary(const nlohmann::json& object);
};

struct QVMyBankAuthenticationInfo {
    std::string name;                           // "realName"
    std::string idCard;                         // "idNumber"
    std::int64_t showAuthenticationStatus = 0;  // "showCertification"; 1 shows the row
};
