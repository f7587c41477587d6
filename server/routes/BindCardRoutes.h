#pragma once
// Debit-card binding:
//   GET  "v1/banks"                       the bindable banks with their limits and logos
//   GET  "v1/bank/byBin"                  the bank of a card prefix ("bankCardPreNum")
//   old  "cmbc/v5/bankCardCheckPower?"    (209) checks the holder and card, has the "bank"
//                                         send an SMS code to the phone, answers checkPowerId
//   POST "v1/bankCard/bind/sms/verify"    checks the SMS code; binds the card, or asks for a
//                                         face check first
//   GET  "v2/bankCard/bind/verify"        the face order of a card waiting for a face check
//   GET  "v1/bankCard/bind/faceAuth"      the face result; binds the card
//   old  "profile/vII/loadBindCardInfo"   (222) the holder's verified data and help texts
//
// A bound card is added to the Ledger (status 0) and the user's state gets "isBindCard" 1,
// "certificationStatus" 1, "userName" and "identityCard" (what the pay-status and withdrawal
// checks and the password reset read). The BIN table and the banks are fixed stand-ins.
//
// User-state members tests and the simulator set (`account PHONE {json}`):
//   "bindCardFaceCheck": 1        the verification asks for a face check
//   "bindCardFaceFail": 1         the face result is refused (-10501)
//   "bindCardRefuseCode": code    the check-power request is refused with that code ...
//   "bindCardRefuseMessage": text ... and message (default: a generic refusal)
// Members the routes keep: "bindCardPending" (the card between check power and binding).
//
// Holder names, ID and card numbers are never logged. Thread-safe (the store is).

#include <cstdint>
#include <optional>
#include <string>

namespace qvserver {

class Ledger;
class Router;
class ServerCore;

inline constexpr long kBindCardSmsPurpose = 401;

// The refusals the binding page tells apart (a toast, a dialog that closes the page, a dialog,
// the warning line) and the face check's (not passed, no more tries).
inline constexpr long KQVErrorCodeBindCardToast = -2011;
inline constexpr long KQVErrorCodeBindCardClosePage = -2012;
inline constexpr long KQVErrorCodeBindCardDialog = -2013;
inline constexpr long KQVErrorCodeBindCardWarning = -2014;
inline constexpr long KQVErrorCodeFaceVerifyFailed = -10501;
inline constexpr long KQVErrorCodeFaceVerifyOverrun = -10505;
inline constexpr int kBindCardFaceTries = 3;

void registerBindCardRoutes(Router& router, const ServerCore& core);

// The stand-in bank of a card number's first six digits, by its code ("" when none).
std::string bindCardBankCodeForNumber(const std::string& cardNo);

// What a stand-in bank lets its cards pay (the limits the binding page tells), by its code.
struct BankLimitsFen {
    std::int64_t singleFen = 0;
    std::int64_t dayFen = 0;
};
std::optional<BankLimitsFen> bindCardBankLimits(const std::string& bankCode);

// What the bank and the ledger know of a card number typed by `userId`: whether another user
// holds it (bound or under review), and the phone the bank holds for it, where the SMS code
// goes (the phone of its first binding here; for a card never seen, the phone typed).
struct BankCardHolding {
    bool heldByAnother = false;
    std::string bankPhone;
};
BankCardHolding bankCardHolding(Ledger& ledger, const std::string& userId,
                                const std::string& cardNo, const std::string& typedPhone);

inline constexpr char kBindCardMessageHeldByAnother[] =
    "该银行卡已被其他账户绑定，请使用本人名下其他银行卡";
inline constexpr char kBindCardMessageNotBankPhone[] = "手机号与银行预留手机号不一致，请核对";

}  // namespace qvserver
