#include "sim/LedgerCheck.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/AddRateRoutes.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/SevenDaysRoutes.h"
#include "server/routes/TradeRecordRoutes.h"

namespace qvsim {
namespace {

// A page as the user's request would get it: the route's handler, one operation, now.
nlohmann::json page(qvserver::ServerCore& core, const std::string& userId, const char* path,
                    const nlohmann::json& params = nlohmann::json::object()) {
    const qvserver::Route* route = core.router().find("POST", path);
    if (!route) route = core.router().find("GET", path);
    if (!route) return nullptr;
    qvserver::RequestContext ctx;
    ctx.protocol = route->protocol;
    ctx.method = route->method;
    ctx.path = path;
    ctx.params = params;
    ctx.userId = userId;
    ctx.nowMs = core.clock().nowMs();
    ctx.origin = core.baseURL();
    ctx.store = &core.store();
    ctx.ledger = &core.ledger();
    ctx.clock = &core.clock();
    auto tx = core.store().transaction();
    qvserver::Reply reply = route->handler(ctx);
    if (!tx.commit() || reply.error != 0) return nullptr;
    return reply.data;
}

std::string textAt(const nlohmann::json& data, const nlohmann::json::json_pointer& at) {
    if (!data.is_object() || !data.contains(at) || !data[at].is_string()) return "(none)";
    return data[at].get<std::string>();
}

// Every record row, page by page by the rows' own cursor.
std::vector<std::string> recordIds(qvserver::ServerCore& core, const std::string& userId,
                                   std::vector<std::string>& broken) {
    std::vector<std::string> ids;
    std::int64_t cursor = 0;
    for (;;) {
        const auto data =
            page(core, userId, "v1/account/tradeRecords",
                 {{"startIndex", std::to_string(cursor)}, {"count", "100"}, {"dataType", "0"}});
        if (data.is_null() || !data["recordList"].is_array()) {
            broken.push_back("the trade records did not load");
            return ids;
        }
        const auto& rows = data["recordList"];
        for (const auto& row : rows) ids.push_back(row.value("tradeRecordId", std::string()));
        if (rows.size() < 100) return ids;
        cursor = rows.back().value("startIndex", std::int64_t{0});
    }
}

// Whether money in the position can get back to the balance by a road the app offers: the
// balance itself (withdrawal), the seven-days plan (exit, maturity), the add-rate plan (each
// term pays out on its end date), a dream plan still saving (its stop). Anything else (a
// finished, stopped or unknown plan, the salary plan's own position) keeps money for good.
bool positionHasRoad(qvserver::ServerCore& core, const std::string& userId,
                     const std::string& product) {
    if (product == "demand" || product == qvserver::kSevenDaysProduct ||
        product == qvserver::kAddRateProduct)
        return true;
    const std::string dream = qvserver::DreamPlanStore::productOf("");
    if (product.rfind(dream, 0) != 0) return false;
    const auto plan =
        qvserver::DreamPlanStore::plan(core.store(), userId, product.substr(dream.size()));
    return plan && plan->status == 1;
}

}  // namespace

LedgerCheck checkLedger(qvserver::ServerCore& core, const std::string& phone) {
    LedgerCheck out;
    auto user = core.store().userByPhone(phone);
    if (!user) return out;
    out.found = true;
    const std::string& userId = user->userId;
    auto& ledger = core.ledger();

    std::int64_t sum = 0;
    for (const auto& [product, fen] : ledger.holdings(userId)) {
        out.positions += product + " " + qvserver::fenText(fen) + "\n";
        sum += fen;
    }
    out.positions += "total " + qvserver::fenText(sum);
    out.broken = ledger.invariantViolations(userId);
    for (const auto& [product, fen] : ledger.holdings(userId))
        if (fen > 0 && !positionHasRoad(core, userId, product))
            out.broken.push_back(product + " holds " + qvserver::fenText(fen) +
                                 " that no road returns to the balance");

    // Each record one entry of the user's, shown once; each entry of an action a record (the
    // daily earnings are on the earnings pages, not among the trades).
    const auto& legs = qvserver::tradeRecordUnlistedKinds();
    std::set<std::string> entries;
    for (const auto& trade : ledger.trades(userId))
        if (std::find(legs.begin(), legs.end(), trade.kind) == legs.end())
            entries.insert(trade.orderNo);
    std::set<std::string> shown;
    for (const auto& id : recordIds(core, userId, out.broken)) {
        if (!entries.count(id)) out.broken.push_back("record " + id + " is no entry of the user");
        if (!shown.insert(id).second) out.broken.push_back("record " + id + " shows twice");
    }
    for (const auto& id : entries)
        if (!shown.count(id)) out.broken.push_back("entry " + id + " has no record");

    // The pages' figures against the positions.
    using Ptr = nlohmann::json::json_pointer;
    const std::string total = qvserver::fenText(sum);
    const auto home = page(core, userId, "v3/home/info");
    const auto head = page(core, userId, "v1/account/login/info");
    const auto detail = page(core, userId, "profile/v4/loadTotalAssetsDetail");
    const std::string dream = qvserver::fenText(
        ledger.holdingFenWithPrefix(userId, qvserver::DreamPlanStore::productOf("")));
    const struct {
        const char* what;
        std::string shown;
        std::string expected;
    } figures[] = {
        {"home total assets", textAt(home, Ptr("/earningsInfo/totalAssets")), total},
        {"account header total assets", textAt(head, Ptr("/account/totalAssets")), total},
        {"total-assets detail", textAt(detail, Ptr("/totalAssets")), total},
        {"its current row", textAt(detail, Ptr("/currentAssetsInfo/currentAssets")),
         qvserver::fenText(ledger.holdingFen(userId, "demand"))},
        {"its add-rate row", textAt(detail, Ptr("/addRateAssetsInfo/assets")),
         qvserver::fenText(ledger.holdingFen(userId, qvserver::kAddRateProduct))},
        {"its dream row", textAt(detail, Ptr("/dreamPlanInfo/assets")), dream},
    };
    for (const auto& f : figures)
        if (f.shown != f.expected)
            out.broken.push_back(std::string(f.what) + " shows " + f.shown + ", the positions " +
                                 f.expected);

    // The breakdown's rows add up to the total it shows.
    if (detail.is_object()) {
        std::int64_t rows = 0;
        auto addRow = [&rows](const std::string& text) {
            rows += qvserver::fenFromText(text).value_or(0);
        };
        addRow(textAt(detail, Ptr("/currentAssetsInfo/currentAssets")));
        addRow(textAt(detail, Ptr("/addRateAssetsInfo/assets")));
        addRow(textAt(detail, Ptr("/dreamPlanInfo/assets")));
        if (detail.contains("otherAssetsList") && detail["otherAssetsList"].is_array())
            for (const auto& row : detail["otherAssetsList"])
                if (row.is_object()) addRow(row.value("assets", std::string()));
        const std::string shownTotal = textAt(detail, Ptr("/totalAssets"));
        if (qvserver::fenFromText(shownTotal) != rows)
            out.broken.push_back("the total-assets detail's rows sum to " +
                                 qvserver::fenText(rows) + ", its total " + shownTotal);
    }
    return out;
}

}  // namespace qvsim
