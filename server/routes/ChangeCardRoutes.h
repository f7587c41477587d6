#pragma once
// Replacing the bound debit card, the entry side: balance state and asset details.

namespace qvserver {

class Router;

void registerChangeCardRoutes(Router& router);

}  // namespace qvserver
