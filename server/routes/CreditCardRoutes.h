#pragma once
// Credit cards: the list, management, adding a card.

namespace qvserver {

class Router;

void registerCreditCardRoutes(Router& router);

}  // namespace qvserver
