#include "server/routes/DreamCreateRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerDreamCreateRoutes(Router& router) { (void)router; }

}  // namespace qvserver
