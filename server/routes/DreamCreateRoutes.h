#pragma once
// Dream plans: the creation wizard's data, the sensitive-word check, creation and pictures.

namespace qvserver {

class Router;

void registerDreamCreateRoutes(Router& router);

}  // namespace qvserver
