#pragma once
// The trade records of the signed-in user, read from the ledger so every purchase and
// withdrawal appears:
// - "v1/account/tradeRecords" (GET): twenty a page, newest first, paged by the record's own
//   cursor (0 starts over), narrowed by "dataType" (a category id; "0" or "" = all);
// - "v1/account/tradeTags" (GET): the category groups of the filter, in a fixed order;
// - "v1/account/trade/recordDetail" (GET): one record's lines and its three progress steps.
// Category and trade type: 1 purchase, 2 withdrawal, 3 anything else.

namespace qvserver {

class Router;

void registerTradeRecordRoutes(Router& router);

}  // namespace qvserver
