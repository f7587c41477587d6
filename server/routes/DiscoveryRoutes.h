#pragma once
// The discovery tab's page data, media reports and the shake reward.

namespace qvserver {

class Router;

void registerDiscoveryRoutes(Router& router);

}  // namespace qvserver
