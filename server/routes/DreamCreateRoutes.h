#pragma once
// Dream plans: the creation wizard's data, the sensitive-word check, creation and pictures.
//   "plan/v2/loadDreamPlanSettingData" (older protocol, 415): the one category, its sub tags
//     (the last stands for an own title) and the web links;
//   "checkSensitiveWords" (older protocol, 439): refuses a text holding a listed word;
//   "plan/v2/createDreamPlan" (older protocol, 416): checks the title (not empty, at most 15
//     characters, no listed word), the goal (500.00 to 200,000.00 in whole hundreds) and the
//     period (1 to 24 months), then adds a saving plan to the user's table (DreamPlanStore);
//     -4001 when the user already has the most plans saving at once;
//   "v1/plan/dreamPlan/template/list" (GET): the template pictures;
//   "v1/plan/dreamPlan/template/update" (POST): sets a template as a plan's picture;
//   "v2/plan/dreamPlan/template/change" (upload): an own JPEG under 1.5 MiB as the picture,
//     handed back at /images/dreamPlan/upload/<random key>.jpg, to its owner's session only
//     (dreamPlanPictureContent).
// Pictures change only plans of the signed-in user that are still saving.
//
// Thread-safe: the plan table is DreamPlanStore's.

#include <optional>
#include <string>
#include <string_view>

#include "server/Router.h"

namespace qvserver {

class Store;

void registerDreamCreateRoutes(Router& router);

// An uploaded plan picture for a GET of its path with its owner's Authorization header;
// nullopt for any other path or caller.
std::optional<Content> dreamPlanPictureContent(Store& store, std::string_view path,
                                               const std::string& authorization);

}  // namespace qvserver
