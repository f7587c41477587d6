#pragma once
// The add-rate plan's buy page: its information, pay ways, submits and reservation.

namespace qvserver {

class Router;

void registerAddRateRoutes(Router& router);

}  // namespace qvserver
