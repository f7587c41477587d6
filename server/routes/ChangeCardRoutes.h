#pragma once
// Replacing the bound debit card, the entry side: the account's state before a replacement
// and the asset details, both from the Ledger (new protocol, signed-in user).
//
//  - "v1/bankCard/change/account/balance": "assetsStatus" 1 while the account holds anything
//    (the current product, the add-rate plan, other plans, withdrawals or add-rate pay-outs
//    still in progress); "assetsWithdrawStatus" 1 when all of it sits in the current product
//    and can be transferred out; "securityLevel" from the user state "changeCardSecurityLevel"
//    (0 when unset); "notChangeCardTips" from the user state "notChangeCardTips", else a
//    refusal while an earlier replacement is under review.
//  - "v1/account/assetsDetail": "accountAsset" {"fixedAsset" (running add-rate investments,
//    "" when none), "currentAsset" (the current product), "withDrawDealing" (withdrawals in
//    progress), "fixedRollOutDealing" (add-rate investments ending today, being paid out)}
//    as "0.00" texts, and "operation": 2 while the current product holds money, else 3
//    while money is on its way, else 1 ("addRateSwitch" 2 while the add-rate plan still
//    holds money, else 1).
//
// Which panel of the entry a seeded user sees (qv-sim's `account <phone> {...}`):
//  - no assets:                  {"debitCard": {...}}                      -> no-assets panel
//  - all transferable, high:     {"demandFen": 100000, "changeCardSecurityLevel": 1, ...}
//                                -> transfer-all panel, method two with the photo review
//  - all transferable, low:      {"demandFen": 100000, ...}                 -> transfer-all panel
//  - not all transferable, high: {"demandFen": 100000, "addRateInvestments": [{"amount":
//                                "5000.00"}], "changeCardSecurityLevel": 1} -> high-level panels
//  - not all transferable, low:  the same without the level                -> low-level panels
//  - a withdrawal in progress:   "changeCardWithdrawingFen": n (taken from "demandFen")
//  - a refused direct change:    "notChangeCardTips": "<the reason>"
//
// Account seeder member read here: "changeCardWithdrawingFen", a withdrawal of that many fen
// from the current product, still being processed (refused when the balance is short).

namespace qvserver {

class Router;

void registerChangeCardRoutes(Router& router);

}  // namespace qvserver
