#include "server/routes/ChangeCardRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerChangeCardRoutes(Router& router) { (void)router; }

}  // namespace qvserver
