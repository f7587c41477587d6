#pragma once
// Replacing the bound debit card, the last steps: the face orders and the photo sent
// for review.

namespace qvserver {

class Router;

void registerChangeCardFaceRoutes(Router& router);

}  // namespace qvserver
