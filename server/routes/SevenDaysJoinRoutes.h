#pragma once
// Joining the seven-days plan: purchase information, pay ways and submits.

namespace qvserver {

class Router;

void registerSevenDaysJoinRoutes(Router& router);

}  // namespace qvserver
