/*
 * Checks one user's money by setting the ledger's positions against what the server's pages and
 * the screen show. checkLedger finds the user, sums the positions, then gathers broken rules in
 * one list: the ledger's own, stranded money, records against entries, page totals, and last the
 * drawn figures. Pages are run in process through page(), and amounts are compared in fen or as
 * the text fenText makes of them. Nothing stops at the first failure, so one cause can give
 * several lines.
 */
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
#include "server/routes/SalaryPlanRoutes.h"
#include "server/routes/SevenDaysRecordRoutes.h"
#include "server/routes/SevenDaysRoutes.h"
#include "server/routes/TradeRecordRoutes.h"

namespace qvsim {
namespace {

// A page as the user's request would get it: the route's handler, one operation, now.
nlohmann::json page(qvserver::ServerCore& core, const std::string& userId, const char* path,
                    const nlohmann::json& params = nlohmann::json::object()) {
    // The path is looked up as POST first and as GET only when that finds nothing, so callers need
    // not know the method. A path with no route gives null, like a failed request.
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
    // The transaction opens before the handler runs, so all it does through the store belongs to
    // one operation. The commit comes before the look at reply.error, so it is made for a reply
    // with an error too, though the caller still gets null.
    auto tx = core.store().transaction();
    qvserver::Reply reply = route->handler(ctx);
    if (!tx.commit() || reply.error != 0) return nullptr;
    return reply.data;
}

std::string textAt(const nlohmann::json& data, const nlohmann::json::json_pointer& at) {
    // A missing page, a missing field and a field that is no string all become "(none)". That text
    // equals no formatted amount, so a page that failed to load shows up as a wrong figure instead
    // of passing unseen.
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
            // The ids read so far are still returned, so after a failure on a later page the
            // entries not reached are also reported as having no record.
            broken.push_back("the trade records did not load");
            return ids;
        }
        const auto& rows = data["recordList"];
        for (const auto& row : rows) ids.push_back(row.value("tradeRecordId", std::string()));
        // A page of fewer than 100 rows is the last. With exactly 200 records the third request
        // brings an empty page and ends the loop, and rows.back() below is only reached with 100
        // rows in hand.
        if (rows.size() < 100) return ids;
        cursor = rows.back().value("startIndex", std::int64_t{0});
    }
}

// Whether a seven-days term is running: a join not failed that has not paid out yet.
bool sevenDaysTermRunning(qvserver::Ledger& ledger, const std::string& userId) {
    // A payout names the join it settles by order number in its extra data. With joins A and B and
    // a payout for A, B is still open and the answer is true.
    std::set<std::string> paid;
    for (const auto& payout : ledger.trades(userId, {qvserver::kSevenDaysMaturityKind}))
        if (payout.extra.is_object()) paid.insert(payout.extra.value("join", std::string()));
    for (const auto& join : ledger.trades(userId, {"sevenDaysJoin"}))
        if (join.status != qvserver::TradeStatus::Failed && !paid.count(join.orderNo)) return true;
    return false;
}

// The part of a position that no road the app offers returns to the balance: the balance
// itself (withdrawal), the seven-days plan (a term's end; an exit of whole hundreds), the
// add-rate plan (each term pays out on its end date), a dream plan still saving (its stop).
// Anything else (a finished, stopped or unknown plan, the salary plan's own position) keeps
// its money for good. Empty when every fen has a road.
std::string strandedMoney(qvserver::ServerCore& core, const std::string& userId,
                          const std::string& product, std::int64_t fen) {
    if (fen <= 0 || product == "demand" || product == qvserver::kAddRateProduct) return "";
    if (product == qvserver::kSevenDaysProduct) {
        constexpr std::int64_t step = qvserver::kSevenDaysExitBaseYuan * 100;
        // Were the base 100 yuan, the step would be 10,000 fen: 25,050 fen with no term running
        // reports the 5,050 left over, while 20,000 passes. A running term clears any remainder,
        // as its end pays out without the exit's rule.
        if (fen % step == 0 || sevenDaysTermRunning(core.ledger(), userId)) return "";
        return product + " holds " + qvserver::fenText(fen % step) +
               " that no road returns to the balance (no term is running and an exit takes "
               "whole " +
               qvserver::fenText(step) + ")";
    }
    // productOf with an empty id gives the prefix dream products share, and rfind from position 0
    // tests that the name starts with it. What follows the prefix is the plan's id. A plan that is
    // not found or not in status 1 falls through to the report below.
    const std::string dream = qvserver::DreamPlanStore::productOf("");
    if (product.rfind(dream, 0) == 0) {
        const auto plan =
            qvserver::DreamPlanStore::plan(core.store(), userId, product.substr(dream.size()));
        if (plan && plan->status == 1) return "";
    }
    return product + " holds " + qvserver::fenText(fen) + " that no road returns to the balance";
}

// A drawn amount in fen: "8,026.80元", "1000.00", "12,345"; nullopt when it is no amount.
std::optional<std::int64_t> drawnFen(const std::string& text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == ' ') continue;
        // The sign takes three bytes in UTF-8 and has to end the text, so words after it make the
        // whole no amount. "8,026.80元" leaves "8026.80", which is 802,680 fen.
        if (text.compare(i, 3, "元") == 0) {
            if (i + 3 != text.size()) return std::nullopt;
            break;
        }
        digits += c;
    }
    // A signed text is turned away here, so it is skipped like "--" and not compared with a
    // position.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
    return qvserver::fenFromText(digits);
}

}  // namespace

std::vector<std::string> shownFiguresBroken(qvserver::ServerCore& core, const std::string& userId,
                                            const std::vector<ShownFigure>& onScreen) {
    std::vector<std::string> broken;
    if (onScreen.empty()) return broken;
    auto& ledger = core.ledger();
    auto held = [&](const char* product) { return ledger.holdingFen(userId, product); };
    // The ledger totals are read once before the loop, so all figures on the screen are held
    // against the same total.
    const std::int64_t total = ledger.totalHoldingFen(userId);
    const std::int64_t dream =
        ledger.holdingFenWithPrefix(userId, qvserver::DreamPlanStore::productOf(""));
    // The positions that have a figure of their own. Others is whatever the total holds beyond
    // them: a total of 100,000 fen with 80,000 named leaves 20,000. A product given its own figure
    // has to be added here too, or its money counts in both.
    const std::int64_t named = held("demand") + held(qvserver::kSevenDaysProduct) +
                               held(qvserver::kAddRateProduct) +
                               held(qvserver::kSalaryPlanProduct) + dream;
    for (const auto& figure : onScreen) {
        const auto fen = drawnFen(figure.text);
        if (!fen) continue;
        // Starts empty for each figure, so a case that finds no value is reported below as having
        // no figure and is not mistaken for zero.
        std::optional<std::int64_t> books;
        switch (figure.books) {
            case BooksFigure::TotalAssets:
                books = total;
                break;
            case BooksFigure::Demand:
                books = held("demand");
                break;
            case BooksFigure::SevenDays:
                books = held(qvserver::kSevenDaysProduct);
                break;
            case BooksFigure::SevenDaysExitable:
                books = qvserver::sevenDaysExitableFen(ledger, userId, core.clock().nowMs());
                break;
            case BooksFigure::SevenDaysExitMax: {
                // What the exit itself takes today: its route's own limit.
                const auto info = page(core, userId, "v1/sevenDaysPlan/turnOut/info");
                // The route gives whole yuan, so 300 becomes 30,000 fen. When the page fails,
                // books stays empty and the figure is reported.
                if (info.is_object() && info["maxAssets"].is_number_integer())
                    books = info["maxAssets"].get<std::int64_t>() * 100;
                break;
            }
            case BooksFigure::AddRate:
                books = held(qvserver::kAddRateProduct);
                break;
            case BooksFigure::Dream:
                books = dream;
                break;
            case BooksFigure::Salary:
                books = held(qvserver::kSalaryPlanProduct);
                break;
            case BooksFigure::Others:
                books = total - named;
                break;
        }
        if (!books)
            broken.push_back(figure.view + " shows " + figure.text + ", the books have no figure");
        else if (*fen != *books)
            broken.push_back(figure.view + " shows " + figure.text + ", the books " +
                             qvserver::fenText(*books));
    }
    return broken;
}

LedgerCheck checkLedger(qvserver::ServerCore& core, const std::string& phone,
                        const std::vector<ShownFigure>& onScreen) {
    LedgerCheck out;
    auto user = core.store().userByPhone(phone);
    // An unknown phone returns with found still false and both other fields empty, which sets it
    // apart from an account with nothing broken.
    if (!user) return out;
    out.found = true;
    const std::string& userId = user->userId;
    auto& ledger = core.ledger();

    // This sum is what the pages' totals are later held against, so the expected value comes from
    // the positions themselves and not from any page.
    std::int64_t sum = 0;
    for (const auto& [product, fen] : ledger.holdings(userId)) {
        out.positions += product + " " + qvserver::fenText(fen) + "\n";
        sum += fen;
    }
    out.positions += "total " + qvserver::fenText(sum);
    for (const auto& figure : onScreen)
        out.positions += "\non screen: " + figure.view + " " + figure.text;
    // This assignment replaces the list, so it has to come before the checks that append to it.
    out.broken = ledger.invariantViolations(userId);
    for (const auto& [product, fen] : ledger.holdings(userId))
        if (auto stranded = strandedMoney(core, userId, product, fen); !stranded.empty())
            out.broken.push_back(std::move(stranded));

    // Each record one entry of the user's, shown once; each entry of an action a record (the
    // daily earnings are on the earnings pages, not among the trades).
    const auto& legs = qvserver::tradeRecordUnlistedKinds();
    // Order numbers are matched both ways. With entries A and B and records A, A and C, the report
    // says that A shows twice, C is no entry and B has no record.
    std::set<std::string> entries;
    for (const auto& trade : ledger.trades(userId))
        if (std::find(legs.begin(), legs.end(), trade.kind) == legs.end())
            entries.insert(trade.orderNo);
    std::set<std::string> shown;
    // recordIds appends its own load failure to the same list that the loop adds to; the ids are a
    // separate vector, so growing the list here does not disturb the loop.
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
    // Shown and expected are compared as text, so a page must also write the amount the way
    // fenText does: the right value in another format is reported. Seven-days and salary money
    // have no row here and are covered by the totals and the sum below.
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
        // A detail page that did not load is skipped here, as the table above has already reported
        // it.
        std::int64_t rows = 0;
        auto addRow = [&rows](const std::string& text) {
            // A row that does not read as an amount counts as zero, so it shows up as a gap
            // between the sum and the total.
            rows += qvserver::fenFromText(text).value_or(0);
        };
        addRow(textAt(detail, Ptr("/currentAssetsInfo/currentAssets")));
        addRow(textAt(detail, Ptr("/addRateAssetsInfo/assets")));
        addRow(textAt(detail, Ptr("/dreamPlanInfo/assets")));
        if (detail.contains("otherAssetsList") && detail["otherAssetsList"].is_array())
            for (const auto& row : detail["otherAssetsList"])
                if (row.is_object()) addRow(row.value("assets", std::string()));
        const std::string shownTotal = textAt(detail, Ptr("/totalAssets"));
        // An empty optional is unequal to every number, so a total that cannot be read is reported
        // even when the rows sum to zero.
        if (qvserver::fenFromText(shownTotal) != rows)
            out.broken.push_back("the total-assets detail's rows sum to " +
                                 qvserver::fenText(rows) + ", its total " + shownTotal);
    }

    // What the screen draws now against the books.
    for (auto& line : shownFiguresBroken(core, userId, onScreen))
        out.broken.push_back(std::move(line));
    return out;
}

}  // namespace qvsim
