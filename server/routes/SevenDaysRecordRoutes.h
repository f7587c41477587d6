#pragma once
// The seven-days plan's holdings and its join and exit records.

namespace qvserver {

class Router;

void registerSevenDaysRecordRoutes(Router& router);

}  // namespace qvserver
