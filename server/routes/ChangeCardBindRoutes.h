#pragma once
// Replacing the bound debit card, the new card's side: SMS code and verification.

namespace qvserver {

class Router;

void registerChangeCardBindRoutes(Router& router);

}  // namespace qvserver
