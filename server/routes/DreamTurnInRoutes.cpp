#include "server/routes/DreamTurnInRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerDreamTurnInRoutes(Router& router) { (void)router; }

}  // namespace qvserver
