#include "server/routes/CreditCardRepayRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerCreditCardRepayRoutes(Router& router) { (void)router; }

}  // namespace qvserver
