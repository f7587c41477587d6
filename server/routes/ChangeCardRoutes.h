#pragma once
// Replacing the bound debit card, the entry side: the account's state before a replacement
// and the asset details, both from the Ledger (new protocol, signed-in user).
//
//  - "v1/bankCard/change/account/balance": "assetsStatus" 1 while the account holds anything
//    (the current product, the add-rate plan, other plans, withdrawals or add-rate pay-outs
//    still in progress); "assetsWithdrawStatus" 1 when all of it can be transferred out
//    (the current product, and the add-rate plan once left); "securityLevel" from the user
//    state "changeCardSecurityLevel" (0 when unset); "notChangeCardTips" from the user state
//    "notChangeCardTips", else a refusal while an earlier replacement is under review.
//  - "v1/account/assetsDetail": "accountAsset" {"fixedAsset" (running add-rate investments,
//    "" when none), "currentAsset" (the current product), "withDrawDealing" (withdrawals in
//    progress), "fixedRollOutDealing" (add-rate investments ending today, being paid out)}
//    as "0.00" texts, and "operation": 2 while the current product holds money, else 3
//    while money is on its way, else 1 ("addRateSwitch" 2 while the add-rate plan still
//    holds money, else 1).
//
// Which panel of the entry a seeded user sees (qv-sim's `account <phone> {...}`, with a
// "debitCard"):
//  - no assets:                    nothing more                     -> the no-assets panel
//  - all transferable:             "demandFen": 100000              -> the transfer-all panel
//    (method two's longer steps with "changeCardSecurityLevel": 1); its method one leads to
//    the plain assets card, or with "addRateInvestments": [{"amount": "5000.00"}] to the
//    add-rate assets card
//  - not all transferable:         "demandFen": 100000, "changeCardWithdrawingFen": 5000
//    -> the low-level procedure panels, the high-level ones with "changeCardSecurityLevel": 1
//  - a refused direct replacement: "notChangeCardTips": "<the reason>"
//
// Account seeder member read here: "changeCardWithdrawingFen", a withdrawal of that many fen
// from the current product, still being processed (refused when the balance is short).

#include <cstdint>
#include <string>

namespace qvserver {

class Router;
class Ledger;

void registerChangeCardRoutes(Router& router);

inline constexpr char kChangeCardMessageChangeInReview[] =
    "您的换卡申请正在审核中，请等待审核结果后再操作";

// The account holds money, in any product or on its way.
bool accountHoldsAssets(Ledger& ledger, const std::string& userId, std::int64_t nowMs);
// An earlier replacement still waits for its review.
bool cardChangeInReview(Ledger& ledger, const std::string& userId);

// A bound user may bind a new card in place of the old one (the binding page opened for a
// replacement) once the account holds nothing and no earlier replacement waits for review.
bool cardReplaceableByBinding(Ledger& ledger, const std::string& userId, std::int64_t nowMs);

}  // namespace qvserver
