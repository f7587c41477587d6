#pragma once
// Dream plans: the detail, the current list and the history.

namespace qvserver {

class Router;

void registerDreamPlanRoutes(Router& router);

}  // namespace qvserver
