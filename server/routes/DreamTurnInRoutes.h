#pragma once
// Dream plans: the automatic turn-in (set-up, change, stop, management).

namespace qvserver {

class Router;

void registerDreamTurnInRoutes(Router& router);

}  // namespace qvserver
