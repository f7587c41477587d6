/*
 * Reads a card's optional balance from its extra members and draws payments from it, treating a
 * missing or non-text balance as no limit.
 */
#include "server/routes/CardFunds.h"

#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

std::optional<std::int64_t> cardBalanceFen(const CardRecord& card) {
    auto it = card.extra.find(kCardBalanceMember);
    if (it == card.extra.end() || !it->is_string()) return std::nullopt;
    return fenFromText(it->get<std::string>());
}

bool drawFromCard(Ledger& ledger, const CardRecord& card, std::int64_t amountFen) {
    const auto balance = cardBalanceFen(card);
    if (!balance) return true;
    // An exact match still pays and leaves 0.
    if (*balance < amountFen) return false;
    // Copies all extra members so the others are written back along with the new balance: 5000 fen
    // less 1200 stores 3800 as text.
    nlohmann::json extra = card.extra;
    extra[kCardBalanceMember] = fenText(*balance - amountFen);
    return ledger.setCardExtra(card.id, extra);
}

}  // namespace qvserver
