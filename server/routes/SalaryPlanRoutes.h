#pragma once
// The salary plan: set-up, change, detail, make-up, stop and records.

namespace qvserver {

class Router;

void registerSalaryPlanRoutes(Router& router);

}  // namespace qvserver
