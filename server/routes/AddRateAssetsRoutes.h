#pragma once
// The add-rate holdings and each investment's detail.

namespace qvserver {

class Router;

void registerAddRateAssetsRoutes(Router& router);

}  // namespace qvserver
