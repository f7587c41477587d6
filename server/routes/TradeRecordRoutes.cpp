/*
 * Turns ledger entries into the trade list, its filter categories and the detail page of one
 * trade. The list and detail handlers read the ledger for the signed-in user and build their rows
 * from the same helpers, so title, sign and status agree between them. Names come from one table,
 * while the sign comes from how the entry moved the "demand" balance, with the table as fallback.
 * The functions outside the unnamed namespaces give other pages the same wording and signs.
 */
#include "server/routes/TradeRecordRoutes.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/Ledger.h"
#include "server/Router.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

// How the records name each kind of entry and which way it usually moves the balance: +1 money
// comes onto it (or into the account from outside), -1 it leaves. Only an entry that moved
// nothing (a failed one) is signed by this; every other is signed by its own delta.
struct TradeKindName {
    const char* kind;
    const char* title;
    // Read by tradeSignedAmount when an entry's holding delta is 0.
    int sign;
    int tradeType;  // 1 buy, 2 withdrawal, 3 other (the list's categories)
};

// Searched from the top by exact kind. A kind missing here still shows, under a general title and
// as type 3. Types 1 and 2 must agree with the kinds tradeRecords filters by name: giving another
// kind type 1 would not bring it into category "1".
constexpr TradeKindName kTradeKindNames[] = {
    {"buy", "买入活期产品", 1, 1},
    {"withdraw", "提现", -1, 2},
    {"addRate", "加入加息计划", -1, 3},
    {"sevenDaysJoin", "加入7天计划", -1, 3},
    {"sevenDaysExit", "退出7天计划", 1, 3},
    {"dreamSaveIn", "攒入梦想计划", -1, 3},
    {"dreamPlanSave", "攒入梦想计划", -1, 3},
    {"dreamStop", "梦想计划转出", 1, 3},
    {"salaryPlanIn", "工资计划转入", 1, 3},
    {"salaryPlanSupplement", "工资计划补存", 1, 3},
    {"salaryPlanOut", "工资计划资金转入余额", 1, 3},
    {"creditCardRepay", "信用卡还款", -1, 3},
    {"earnings", "收益到账", 1, 3},
    // A term's end pays the money out of the plan onto the balance, as an exit does.
    {"addRateMaturity", "加息计划到期转出", 1, 3},
    {"sevenDaysMaturity", "7天计划到期转出", 1, 3},
    {"dreamTurnIn", "梦想计划自动攒入", -1, 3},
    {"rentPlanPay", "房租计划扣款", -1, 3},
};

// The pointer leads into the static table, so it stays valid; null means the kind has no name.
const TradeKindName* nameOf(const TradeRecord& trade) {
    for (const auto& name : kTradeKindNames)
        if (trade.kind == name.kind) return &name;
    return nullptr;
}

int tradeTypeOf(const TradeRecord& trade) {
    const auto* name = nameOf(trade);
    return name ? name->tradeType : 3;
}

const char* titleOf(const TradeRecord& trade) {
    // Rent and mortgage payments share one kind and differ by "planType" in the entry's extra
    // data: 2 is a mortgage, and a missing value counts as 1, rent. tradeRecordTitle sees the kind
    // alone and gives the rent name for both.
    if (trade.kind == "rentPlanPay" && stateInt(trade.extra, "planType", 1) == 2)
        return "房贷计划扣款";
    const auto* name = nameOf(trade);
    return name ? name->title : "其他交易";
}

// Shown status: 3 processing (drawn in gold), 1 succeeded, 2 failed.
int statusOf(const TradeRecord& trade) {
    switch (trade.status) {
        case TradeStatus::Processing:
            return 3;
        case TradeStatus::Succeeded:
            return 1;
        case TradeStatus::Failed:
            return 2;
    }
    // Reached only by a value outside the three enumerators, which then shows as succeeded, as in
    // tradeRecordStatusText.
    return 1;
}

}  // namespace

const char* tradeRecordStatusText(const TradeRecord& trade) {
    switch (trade.status) {
        case TradeStatus::Processing:
            return "处理中";
        case TradeStatus::Failed:
            return "交易失败";
        case TradeStatus::Succeeded:
            break;
    }
    return "交易成功";
}

namespace {

Reply tradeRecords(RequestContext& ctx) {
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    // A negative or missing cursor becomes 0, the start of the list.
    std::int64_t cursor = std::max<std::int64_t>(0, ctx.integer("startIndex").value_or(0));
    // Keeps a page between 1 and 100 rows: 0 gives 1, 500 gives 100, and no count gives 20.
    std::int64_t count = std::clamp<std::int64_t>(ctx.integer("count").value_or(20), 1, 100);
    std::string category = ctx.text("dataType").value_or("");
    // One page by the cursor: its cost stays the page's, however long the history.
    TradeFilter page;
    page.beforeId = cursor;
    page.otherThanKinds = tradeRecordUnlistedKinds();
    // Any other category value, the empty one included, sets no filter beyond the unlisted kinds.
    if (category == "1") page.kinds = {"buy"};
    if (category == "2") page.kinds = {"withdraw"};
    // Appended rather than assigned, so the legs and earnings excluded above stay out of "other"
    // as well.
    if (category == "3") page.otherThanKinds.insert(page.otherThanKinds.end(), {"buy", "withdraw"});
    // Made an array at once, so a page without trades is sent as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& trade :
         ctx.ledger->tradePage(*ctx.userId, page, static_cast<std::size_t>(count))) {
        // "startIndex" carries the entry's id, the cursor for going on: when the last row has id
        // 57, a request with startIndex 57 gets the entries before it.
        list.push_back({{"tradeRecordId", trade.orderNo},
                        {"tradeAmount", tradeSignedAmount(trade)},
                        {"tradeType", tradeTypeOf(trade)},
                        {"tradeTitle", titleOf(trade)},
                        {"tradeDate", chinaTimeText(trade.createdMs, "%Y-%m-%d %H:%M")},
                        {"tradeBankIconImageUrl", ""},
                        {"tradeBankBriefInfo", ""},
                        {"arrivalDate", ""},
                        {"tradeStatus", statusOf(trade)},
                        {"tradeStatusDescription", tradeRecordStatusText(trade)},
                        {"startIndex", trade.id},
                        {"tradeStatusTitle", tradeRecordStatusText(trade)},
                        {"tradeStatusTitleColor", ""},
                        {"pageTitle", tradeTypeOf(trade) == 2 ? "提现详情" : "交易详情"}});
    }
    return Reply::ok({{"recordList", list},
                      {"noDataTips", "暂无交易记录"},
                      {"loadAllDataTip", "没有更多记录了"},
                      {"loadAllDataDescription",
                       "<p>买入活期产品，收益每日到账</p>##<p>如有疑问请联系客服</p>"}});
}

// The ids are the values tradeRecords compares "dataType" with, so both must change together. In
// these nested braces a list made wholly of pairs that begin with a string becomes a JSON object
// and other lists become arrays, so the brace depth decides the shape.
Reply tradeTags(RequestContext&) {
    return Reply::ok({{"categoryGroupList",
                       {{{"categoryGroupName", "买入"},
                         {"categoryList", {{{"categoryId", "1"}, {"categoryDesc", "买入"}}}}},
                        {{"categoryGroupName", "转出"},
                         {"categoryList",
                          {{{"categoryId", "2"}, {"categoryDesc", "提现"}},
                           {{"categoryId", "3"}, {"categoryDesc", "其他"}}}}}}}});
}

Reply recordDetail(RequestContext& ctx) {
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    auto trade = ctx.ledger->trade(ctx.text("tradeRecordId").value_or(""));
    // Another user's order reads as unknown.
    if (!trade || trade->userId != *ctx.userId) return Reply::fail(-1, "交易记录不存在");
    std::string when = chinaTimeText(trade->createdMs, "%m-%d %H:%M");
    // A failed trade is done too: its last step is lit and dated, with the failure text.
    bool done = trade->status != TradeStatus::Processing;
    nlohmann::json lines = {
        {{"title", "交易类型"}, {"description", titleOf(*trade)}, {"jumpType", 0}},
        {{"title", "交易金额"}, {"description", tradeSignedAmount(*trade) + "元"}, {"jumpType", 0}},
        {{"title", "手续费"}, {"description", fenText(trade->feeFen) + "元"}, {"jumpType", 0}},
        {{"title", "订单号"}, {"description", trade->orderNo}, {"jumpType", 0}}};
    // The first two steps are lit whatever the status. The third is marked 2 and has no date while
    // the trade is processing.
    nlohmann::json steps = {
        {{"progressTitle", "申请已受理"}, {"progressDate", when}, {"isHighLight", 1}},
        {{"progressTitle", "处理中"}, {"progressDate", when}, {"isHighLight", 1}},
        {{"progressTitle", tradeRecordStatusText(*trade)},
         {"progressDate", done ? when : ""},
         {"isHighLight", done ? 1 : 2}}};
    return Reply::ok(
        {{"tradeTips", trade->status == TradeStatus::Processing ? "资金预计1-2个工作日到账" : ""},
         {"tradeStatus", statusOf(*trade)},
         {"tradeDetailList", lines},
         {"tradeProgressList", steps}});
}

}  // namespace

const std::vector<std::string>& tradeRecordLegKinds() {
    static const std::vector<std::string> kinds = {"sevenDaysJoinPay", "sevenDaysExitCredit"};
    return kinds;
}

const std::vector<std::string>& tradeRecordUnlistedKinds() {
    static const std::vector<std::string> kinds = [] {
        // auto makes a copy here, so adding the earnings kind leaves the leg list itself
        // unchanged.
        auto all = tradeRecordLegKinds();
        all.push_back(Ledger::kEarningsKind);
        return all;
    }();
    return kinds;
}

// Takes the digits from amountFen and just the sign from the movement. With counterProduct
// "demand", a holding delta of 200000 and the same amount, the balance moves by -200000 and the
// text is "-2000.00"; the same entry failed reads "2000.00".
std::string tradeSignedAmount(const TradeRecord& trade) {
    // A failed trade moved nothing: its amount reads as neither money in nor money out.
    if (trade.status == TradeStatus::Failed) return fenText(trade.amountFen);
    const std::int64_t delta = trade.holdingDeltaFen;
    std::int64_t onBalance = 0;
    if (trade.product == "demand") onBalance += delta;
    // The counter product moves opposite to the holding, so its share is subtracted.
    if (trade.counterProduct == "demand") onBalance -= delta;
    // A move that does not touch the balance (a plan paid by card, the plan's own earnings)
    // goes by its position: money into the account reads as money in.
    const std::int64_t moved = onBalance != 0 ? onBalance : delta;
    int sign = moved > 0 ? 1 : (moved < 0 ? -1 : 0);
    // Reached when the delta is 0, for it decides the sign whenever the balance did not move.
    // "withdraw" then reads "-", and a kind without a table entry reads "+".
    if (sign == 0) {
        const auto* name = nameOf(trade);
        sign = name && name->sign < 0 ? -1 : 1;
    }
    return (sign < 0 ? "-" : "+") + fenText(trade.amountFen);
}

// Unlike titleOf there is no general title, so callers must handle nullptr.
const char* tradeRecordTitle(const std::string& kind) {
    for (const auto& name : kTradeKindNames)
        if (kind == name.kind) return name.title;
    return nullptr;
}

// The handlers are plain functions without state of their own; what they need comes with the
// request context.
void registerTradeRecordRoutes(Router& router) {
    router.add({.method = "GET",
                .path = "v1/account/tradeRecords",
                .auth = Auth::Required,
                .handler = tradeRecords});
    router.add({.method = "GET",
                .path = "v1/account/tradeTags",
                .auth = Auth::Required,
                .handler = tradeTags});
    router.add({.method = "GET",
                .path = "v1/account/trade/recordDetail",
                .auth = Auth::Required,
                .handler = recordDetail});
}

}  // namespace qvserver
