#pragma once
// The account tab's endpoints and the plans tab's catalogue:
// - "v1/account/login/info" (GET): the signed-in user's header, figures and rows (total assets
//   from the ledger, card and password state, WeChat binding), the plan catalogue and the
//   operation tiles; "unloginAccount" (older protocol, type 186) the visitor's;
// - "v1/account/assets" (GET): the current product's holdings entries (each purchase), paged by
//   the entry's cursor; "v1/account/assets/categorys" the filter's categories;
//   "v1/account/currentAssets/records/byCategory" the entries of one category in a date range
//   ("yyyy/MM/dd", both days included) with the running balance;
// - "v1/user/contract/verify/identityCard" (POST): the user's ID number (the one the binding
//   stored as "identityCard") answers a one-time "openId"; "v1/user/contract/email" (POST) sends
//   an agreement to an address, given that openId;
// - "changeThirdPartyBindStatus" (older protocol, type 189): bind WeChat by authorisation code
//   (a code already bound to another account is proposed as a change of binding), unbind, or
//   accept the proposal;
// - "v1/plans" (GET): the plan groups with the user's running plans marked, and a group with
//   one plan for each other way a tap is routed (dream-plan list, web pages).

namespace qvserver {

class Router;

void registerAccountRoutes(Router& router);

}  // namespace qvserver
