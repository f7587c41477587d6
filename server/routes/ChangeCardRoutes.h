#pragma once
// Replacing the bound debit card: balance state, asset details, SMS, face orders, photo.

namespace qvserver {

class Router;

void registerChangeCardRoutes(Router& router);

}  // namespace qvserver
