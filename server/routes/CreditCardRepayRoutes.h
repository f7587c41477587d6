#pragma once
// Credit cards: repayment now, bookings, the automatic-reservation switch.

namespace qvserver {

class Router;

void registerCreditCardRepayRoutes(Router& router);

}  // namespace qvserver
