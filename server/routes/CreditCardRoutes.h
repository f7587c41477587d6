#pragma once
// Credit cards: the list, management (reminder, deletion) and adding a card (form data,
// bank by number, verification with a face-check order, adding after the face check).
//
// Each user's cards live in the user's state as a table. A card keeps its bank, a masked
// number and the last four digits, never the full number: the adding flow sees the number
// once, in the verification, and keeps only its lookup digest (Sealing.h, to refuse a card
// the user already has) in the pending order.
//
// Seeding (`account <phone> {...}`): "creditCards" is an array of cards ({"id", "bankName",
// "bankSimpleCode", "cardNo" (only its last four digits are kept) or "lastFour",
// "category", "billDesc", "billOverdueDesc", "repayInfoDesc", "repayDateDesc",
// "billButtonStatus", "remind" (1 on, 2 off), "remindDate"}); "creditCardSettings" is an
// object ({"latestCouponId", "addCardStatus" (default 1), "applicationStatus" (default 0)}).
//
// Adding needs the identity the account already holds ("userName", "identityCard", from the
// debit card's binding); the holder typed must be it. The face-check order the verification
// issues is good once, for 10 minutes of the server clock, and only after the face vendor
// itself reported a pass for it (FaceVendor.h): a failed verdict spends the order and is
// refused with -10501, as is an add before any verdict came.
//
// The neighbouring route families (repayment, bill import) read and change cards through
// the functions below. All are thread-safe.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qvserver {

class Router;
class Store;

struct CreditCardRecord {
    std::string id;
    std::string bankName;
    std::string bankSimpleCode;
    std::string bankIconUrl;
    std::string category;
    std::string lastFour;
    std::string billDesc;
    std::string billOverdueDesc;
    std::string repayInfoDesc;
    std::string repayDateDesc;
    std::int64_t billButtonStatus = 0;
    std::int64_t remind = 2;      // 1 on, 2 off
    std::int64_t remindDate = 0;  // day of the month while on

    // "**** **** **** 1234".
    std::string maskedNumber() const;
    // The card as the app's card record reads it ("creditCardInfo", list elements).
    nlohmann::json infoJson() const;
    nlohmann::json toJson() const;
    static CreditCardRecord fromJson(const nlohmann::json& json);
};

// The user's cards in the order added.
std::vector<CreditCardRecord> creditCardsOf(Store& store, const std::string& userId);
std::optional<CreditCardRecord> creditCardOf(Store& store, const std::string& userId,
                                             const std::string& creditCardId);
// Runs change on the card and stores it; false when the user has no such card.
bool updateCreditCard(Store& store, const std::string& userId, const std::string& creditCardId,
                      const std::function<void(CreditCardRecord&)>& change);

// A bill imported for a card.
struct CreditCardBill {
    std::int64_t totalFen = 0;
    std::int64_t minFen = 0;
    std::string repayDate;  // "yyyy-MM-dd"
};

// Puts an imported bill where the pages read it: the card list row shows it, and the
// repayment page shows it unpaid. False when the user has no such card.
bool creditCardPutImportedBill(Store& store, const std::string& userId,
                               const std::string& creditCardId, const CreditCardBill& bill);

void registerCreditCardRoutes(Router& router);

}  // namespace qvserver
