#pragma once
// The user's bound debit cards, read from the Ledger's cards:
//   "v1/user/bankCards"             (new protocol, GET, dataType) the cards page's list
//   "profile/v3/loadMyBankCardList" (older protocol, 158)         the same reply
// Reply "data": "hint", "cardList" (one object per card that is bound, in review or part of
// a card change; refused and unbound cards are left out), "showCertification" (1 when the
// user has a certified name and ID number), "realName", "idNumber" (masked, only with 1).
//
// A card's "bindStatus" follows its Ledger status (0 bound → 1, 1 under review → 2) unless
// its extra members set "bindStatus" (3 the old card of a change under review, 4 the new card
// of an approved change) and "isNewCard" (1 first binding, 2 a change's new card; 1 when
// unset). A card's icon is its extra "bankIconImageUrl", else the bank list's logo for its
// bank code. Numbers, names and ID numbers leave the server masked: the card number as
// "**** **** **** 1234", the name with all but its first character starred, the ID number
// with all but its first and last four.
//
// putBankCard gives a user a card in a chosen state for tests and the simulator (a card
// under review shows the review page); it updates the account state the status checks read
// ("isBindCard", "approvalStatus", "verifyStatus") to match the user's cards.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qvserver {

class Router;
class Store;
class Ledger;
struct CardRecord;
struct RequestContext;

inline constexpr long kLoadMyBankCardListConnectionType = 158;

void registerBankCardRoutes(Router& router);

// The card as the list shows it (see above). Members of cardJson: "bankName", "bankCode",
// "cardNo" (digits), "status" (Ledger status, 0 when absent), and optionally
// "bindStatus", "isNewCard", "bankIconImageUrl", "balance" (what the card can pay, CardFunds.h).
// Returns the card's id, or nullopt with a reason for an unknown phone or a malformed card.
std::optional<std::int64_t> putBankCard(Store& store, Ledger& ledger, const std::string& phone,
                                        const nlohmann::json& cardJson,
                                        std::string* error = nullptr);

// The card's own icon when it has one, else the logo the bank list serves for its code.
std::string cardIconUrl(const RequestContext& ctx, const CardRecord& card);

// "**** **** **** 1234"; numbers of four digits or fewer unchanged.
std::string maskCardNumber(const std::string& cardNo);
// The holder as the list shows it: the name with every character but the first starred, the
// ID number with all but its first and last four.
std::string maskHolderName(const std::string& name);
std::string maskIdNumber(const std::string& id);

}  // namespace qvserver
