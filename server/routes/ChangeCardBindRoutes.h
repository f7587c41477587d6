#pragma once
// Replacing the bound debit card, the new card's side:
//   POST "v1/bankCard/change/sms/send"    checks the holder and the new card, has the "bank"
//                                         send an SMS code to the card's phone, answers
//                                         "checkPowerId"
//   POST "v1/bankCard/change/sms/verify"  checks the code against its "checkPowerId" and the
//                                         card it was sent for; replaces the bound card at
//                                         once ("assetsStatus" 0), or keeps the new card
//                                         pending for a face check ("assetsStatus" 1)
//
// The holder must be the account's known identity ("userName", "identityCard"); a card
// whose BIN no stand-in bank knows, a card that is not the chosen bank's and the card that
// is already bound are refused. Only a user with a bound card can replace it.
//
// User-state members tests and the simulator set (`account PHONE {json}`):
//   "changeCardFaceCheck": 1   the verification asks for a face check
// Members the routes keep: "changeCardSms" (the new card between the code and its
// verification); ChangeCardLedger keeps "changeCardPending" after it.
//
// Card numbers never leave the server in full and are never logged; names and ID numbers
// are not logged either. Thread-safe (the store is; one mutex orders send and verify).

namespace qvserver {

class Router;

inline constexpr long kChangeCardSmsPurpose = 402;
// A refusal of the new card or of the step; the app shows its message.
inline constexpr long KQVErrorCodeChangeCardRefused = -2015;

void registerChangeCardBindRoutes(Router& router);

}  // namespace qvserver
