#include "server/routes/SevenDaysRecordRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerSevenDaysRecordRoutes(Router& router) { (void)router; }

}  // namespace qvserver
