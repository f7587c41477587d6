#pragma once
// The rent or mortgage plan: set-up, add, change, list, detail, stop and payment records.

namespace qvserver {

class Router;

void registerRentPlanRoutes(Router& router);

}  // namespace qvserver
