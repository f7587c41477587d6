#include "server/routes/DreamPlanRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerDreamPlanRoutes(Router& router) { (void)router; }

}  // namespace qvserver
