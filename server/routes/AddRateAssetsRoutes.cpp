#include "server/routes/AddRateAssetsRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerAddRateAssetsRoutes(Router& router) { (void)router; }

}  // namespace qvserver
