#pragma once
// What a bound bank card can pay for the standing orders that draw on it (the salary plan,
// a dream plan's automatic turn-in by card), as far as the stand-in bank tells: a card
// given a "balance" (yuan text in its extra members; qv-sim's `card PHONE {"balance":...}`)
// pays up to it and is drawn down; a card without one always pays.
//
// Call inside the operation's transaction: the draw and the move it pays for commit
// together.

#include <cstdint>
#include <optional>

namespace qvserver {

class Ledger;
struct CardRecord;

inline constexpr const char kCardBalanceMember[] = "balance";
inline constexpr const char kCardBalanceShort[] = "银行卡余额不足";

// The card's balance in fen; nullopt when the bank tells none.
std::optional<std::int64_t> cardBalanceFen(const CardRecord& card);

// Takes amountFen from the card's balance when it has one; false, changing nothing, when
// that balance is short.
bool drawFromCard(Ledger& ledger, const CardRecord& card, std::int64_t amountFen);

}  // namespace qvserver
