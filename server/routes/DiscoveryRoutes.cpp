#include "server/routes/DiscoveryRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerDiscoveryRoutes(Router& router) { (void)router; }

}  // namespace qvserver
