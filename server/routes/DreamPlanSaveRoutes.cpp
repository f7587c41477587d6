#include "server/routes/DreamPlanSaveRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerDreamPlanSaveRoutes(Router& router) { (void)router; }

}  // namespace qvserver
