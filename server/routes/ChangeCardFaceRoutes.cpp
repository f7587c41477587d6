#include "server/routes/ChangeCardFaceRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerChangeCardFaceRoutes(Router& router) { (void)router; }

}  // namespace qvserver
