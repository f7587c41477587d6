#pragma once
// The trade records of the signed-in user, read from the ledger so every purchase and
// withdrawal appears:
// - "v1/account/tradeRecords" (GET): twenty a page, newest first, paged by the record's own
//   cursor (0 starts over), narrowed by "dataType" (a category id; "0" or "" = all);
// - "v1/account/tradeTags" (GET): the category groups of the filter, in a fixed order;
// - "v1/account/trade/recordDetail" (GET): one record's lines and its three progress steps.
// Category and trade type: 1 purchase, 2 withdrawal, 3 anything else.
//
// One user action is one ledger entry and one record, named for its kind and signed by which
// way it moves the balance ("信用卡还款" -200.00, "加入7天计划" -2000.00, "7天计划到期转出"
// +2001.61).

#include <string>
#include <vector>

namespace qvserver {

class Router;
struct TradeRecord;

void registerTradeRecordRoutes(Router& router);

// The name the records give an entry of this kind; nullptr for a kind they do not name.
const char* tradeRecordTitle(const std::string& kind);

// The one sign every page gives a movement, with its amount ("-2000.00"): "-" for money that
// leaves the balance, "+" for money that comes onto it. A move that does not touch the balance
// reads by its own position: a plan paid by card "+" (money into the account), as a purchase
// does. A failed entry moved nothing and reads unsigned; one still processing reads as its
// kind usually moves.
std::string tradeSignedAmount(const TradeRecord& trade);

// The one state every page gives a trade: "处理中", "交易成功" or "交易失败".
const char* tradeRecordStatusText(const TradeRecord& trade);

// The entry kinds the records leave out: legs that older state folders wrote beside the
// entry of a seven-days join or exit.
const std::vector<std::string>& tradeRecordLegKinds();

// Every entry kind the list leaves out: those legs, and the daily earnings (no action of the
// user's: the earnings pages show them, and a month of them would bury the trades).
const std::vector<std::string>& tradeRecordUnlistedKinds();

}  // namespace qvserver
