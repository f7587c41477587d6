#include "server/routes/SalaryPlanRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerSalaryPlanRoutes(Router& router) { (void)router; }

}  // namespace qvserver
