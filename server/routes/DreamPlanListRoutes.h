#pragma once
// Dream plans: the lists.
//   "plan/loadDreamPlanCurrentList" (older protocol, 414): the plans still saving as cards
//     (saved amount, progress, days left), the total saved in all plans and whether another
//     plan may be added (fewer than three saving).
//   "v1/plan/dreamPlan/detailList" (GET "startIndex", "dataType", "count"): one page of the
//     plans of a state, newest first: 1 saving, 2 finished, 3 stopped or expired. Each row's
//     "indexId" is its cursor: the next page starts after the row that carries it.

namespace qvserver {

class Router;

void registerDreamPlanListRoutes(Router& router);

}  // namespace qvserver
