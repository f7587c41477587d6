#include "server/routes/AddRateRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerAddRateRoutes(Router& router) { (void)router; }

}  // namespace qvserver
