#include "server/routes/SevenDaysRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerSevenDaysRoutes(Router& router) { (void)router; }

}  // namespace qvserver
