#include "server/routes/SevenDaysJoinRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerSevenDaysJoinRoutes(Router& router) { (void)router; }

}  // namespace qvserver
