#pragma once
// Credit cards: repayment now, bookings, the automatic-reservation switch.
//
// A repayment moves its cash (the amount less a coupon's deduction) out of the balance
// ("demand") as one ledger trade of kind "creditCardRepay"; a balance too small refuses it
// (-10503) and moves nothing. A coupon is used once. Bookings, the paid-off mark and the
// switch are kept per user and card in the user's state ("creditCardRepay"). Pay tokens are
// checked for their purpose: 16 repay now, 20 book, 21 cancel a booking.
//
// The account seeder reads the member "creditCardRepay": {"cards": [{"creditCardId", the
// card texts, "bill": {...}, "maxRepayAmount", "reservation", "autoReserve", ...}],
// "coupons": [{"couponId", "couponName", "useLimit", "couponAmount", "expired"}]}.
// A booking falls due on its month and day after the day it was made, on the server's clock
// (the scheduler, Scheduler.h): it repays from the balance as a "creditCardRepay" trade
// (extra "reserved") and lowers the bill, or fails as a failed trade when the balance is
// short; either way the booking ends.
// Thread-safe: every change runs under one lock.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace qvserver {

class Router;
class Store;

inline constexpr std::int64_t kCreditCardRepayCheckType = 16;
inline constexpr std::int64_t kCreditCardReserveCheckType = 20;
inline constexpr std::int64_t kCreditCardReserveCancelCheckType = 21;
inline constexpr const char kCreditCardRepayTradeKind[] = "creditCardRepay";

void registerCreditCardRepayRoutes(Router& router);

// The card's "autoReserveInfo" object for other card replies (the management page); an
// empty object for a card without repayment state.
nlohmann::json creditCardAutoReserveInfo(Store& store, const std::string& userId,
                                         const std::string& creditCardId);

// The user's bookings, "MM-dd" and amount text per card id (tests and tools).
nlohmann::json creditCardReservations(Store& store, const std::string& userId);

}  // namespace qvserver
