#include "server/routes/CreditCardBillRoutes.h"

#include "server/Router.h"

namespace qvserver {

void registerCreditCardBillRoutes(Router& router) { (void)router; }

}  // namespace qvserver
