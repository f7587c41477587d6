#pragma once
// Replacing the bound debit card, the new card's side: SMS code, verification, face orders,
// photo for review.

namespace qvserver {

class Router;

void registerChangeCardBindRoutes(Router& router);

}  // namespace qvserver
