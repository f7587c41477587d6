#pragma once
// A bound-card replacement between its steps. The SMS verification of the new card keeps the
// new card pending in the user's state ("changeCardPending") when a face check or a photo
// review must follow; the last step then either replaces the bound card at once or puts the
// change under review. Shared by the replacement's route files.

#include <cstdint>
#include <optional>
#include <string>

namespace qvserver {

class Store;
class Ledger;

struct PendingCardChange {
    std::string bankCode;
    std::string bankName;
    std::string cardNo;  // all digits, as the Ledger keeps a card
    std::string phone;   // the phone the bank holds for the new card
    std::string province;
    std::string city;
};

void setPendingCardChange(Store& store, const std::string& userId, const PendingCardChange& card);
std::optional<PendingCardChange> pendingCardChange(Store& store, const std::string& userId);
void clearPendingCardChange(Store& store, const std::string& userId);

// The user's bound card (status 0), if any.
std::optional<std::int64_t> boundCardId(Ledger& ledger, const std::string& userId);

// Replaces the bound card at once: the old card is unbound, the new one is bound. Returns the
// new card's id, or 0 when it could not be written (nothing changed then).
[[nodiscard]] std::int64_t replaceBoundCard(Ledger& ledger, const std::string& userId,
                                            const PendingCardChange& card);

// Puts the replacement under review: the old card stays usable and shows as the old card of a
// change (bindStatus 3), the new one is under review as a change's new card (isNewCard 2).
// Returns the new card's id, or 0 when it could not be written (nothing changed then).
[[nodiscard]] std::int64_t putCardChangeInReview(Ledger& ledger, const std::string& userId,
                                                 const PendingCardChange& card);

}  // namespace qvserver
