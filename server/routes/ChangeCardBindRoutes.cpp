#include "server/routes/ChangeCardBindRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerChangeCardBindRoutes(Router& router) { (void)router; }

}  // namespace qvserver
