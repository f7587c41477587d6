#pragma once
// The seven-days plan's product page, reservation and exit.

namespace qvserver {

class Router;

void registerSevenDaysRoutes(Router& router);

}  // namespace qvserver
