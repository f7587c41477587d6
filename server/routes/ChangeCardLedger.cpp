/*
 * Carries a card replacement from the user's state into the ledger. The new card first waits as a
 * JSON object in the store, where setting, reading and clearing it share one key. One of two
 * ledger writes then ends the wait: the first unbinds the old card and binds the new one, the
 * second leaves the old card bound and adds the new one under review. Both run in a transaction
 * and return 0 on failure. Neither clears the pending card, so callers do that after a nonzero id.
 */
#include "server/routes/ChangeCardLedger.h"

#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/Store.h"

namespace qvserver {

namespace {

constexpr const char kPendingKey[] = "changeCardPending";
constexpr int kCardBound = 0;
constexpr int kCardInReview = 1;
constexpr int kCardUnbound = 3;

// Both ways of ending a change build the card here and differ only in status. An empty province or
// city is left out of the extra data instead of being stored as empty text.
CardRecord newCardRecord(const std::string& userId, const PendingCardChange& card, int status) {
    CardRecord record;
    record.userId = userId;
    record.bankCode = card.bankCode;
    record.bankName = card.bankName;
    record.cardNo = card.cardNo;
    record.phone = card.phone;
    record.status = status;
    // Set for a card bound at once as well. A card counts as under review only when this mark
    // comes with status 1, so a bound one does not block the next change.
    record.extra = {{"isNewCard", 2}};
    if (!card.province.empty()) record.extra["province"] = card.province;
    if (!card.city.empty()) record.extra["city"] = card.city;
    return record;
}

}  // namespace

void setPendingCardChange(Store& store, const std::string& userId, const PendingCardChange& card) {
    store.updateUserState(userId, {{kPendingKey,
                                    {{"bankCode", card.bankCode},
                                     {"bankName", card.bankName},
                                     {"cardNo", card.cardNo},
                                     {"phone", card.phone},
                                     {"province", card.province},
                                     {"city", card.city}}}});
}

std::optional<PendingCardChange> pendingCardChange(Store& store, const std::string& userId) {
    auto user = store.userById(userId);
    if (!user) return std::nullopt;
    auto it = user->state.find(kPendingKey);
    if (it == user->state.end() || !it->is_object()) return std::nullopt;
    PendingCardChange card;
    card.bankCode = it->value("bankCode", "");
    card.bankName = it->value("bankName", "");
    card.cardNo = it->value("cardNo", "");
    card.phone = it->value("phone", "");
    card.province = it->value("province", "");
    card.city = it->value("city", "");
    // Without a number there is nothing to bind, so such an entry counts as no pending card.
    if (card.cardNo.empty()) return std::nullopt;
    return card;
}

void clearPendingCardChange(Store& store, const std::string& userId) {
    store.updateUserState(userId, {{kPendingKey, nullptr}});
}

// Returns the first card with status 0. The old card of a change under review keeps that status
// and is still found.
std::optional<std::int64_t> boundCardId(Ledger& ledger, const std::string& userId) {
    for (const auto& card : ledger.cards(userId)) {
        if (card.status == kCardBound) return card.id;
    }
    return std::nullopt;
}

std::int64_t replaceBoundCard(Ledger& ledger, const std::string& userId,
                              const PendingCardChange& card) {
    // Unbinding and binding stand or fall together: never a user left without a card.
    auto tx = ledger.transaction();
    // A user with no bound card simply gets the new one. Returning here leaves the transaction
    // uncommitted, so nothing is kept.
    if (auto old = boundCardId(ledger, userId); old && !ledger.setCardStatus(*old, kCardUnbound))
        return 0;
    const std::int64_t id = ledger.addCard(newCardRecord(userId, card, kCardBound));
    // The commit is tried only after the card was added, and the id is returned only if the commit
    // succeeds.
    return id != 0 && tx.commit() ? id : 0;
}

std::int64_t putCardChangeInReview(Ledger& ledger, const std::string& userId,
                                   const PendingCardChange& card) {
    auto tx = ledger.transaction();
    if (auto old = boundCardId(ledger, userId)) {
        if (auto record = ledger.card(*old)) {
            // Changes one member in a copy of the old card's extra data, so the others survive.
            // Its status is not touched, which keeps the card bound during the review.
            auto extra = record->extra;
            extra["bindStatus"] = 3;
            if (!ledger.setCardExtra(*old, extra)) return 0;
        }
    }
    const std::int64_t id = ledger.addCard(newCardRecord(userId, card, kCardInReview));
    return id != 0 && tx.commit() ? id : 0;
}

}  // namespace qvserver
