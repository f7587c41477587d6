#pragma once
// Dream plans: saving in by hand and stopping a plan.

namespace qvserver {

class Router;

void registerDreamPlanSaveRoutes(Router& router);

}  // namespace qvserver
