#include "server/routes/RentPlanRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerRentPlanRoutes(Router& router) { (void)router; }

}  // namespace qvserver
