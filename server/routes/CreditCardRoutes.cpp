#include "server/routes/CreditCardRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerCreditCardRoutes(Router& router) { (void)router; }

}  // namespace qvserver
