/*
 * Answers the app's home page, total-assets breakdown, waiting-buys list and income list, and
 * serves the pictures and small web pages they link to. Handlers take amounts in fen from the
 * request's ledger and send them as text. The state shared between requests is a pair of override
 * patches behind one mutex: setHomeOverrides replaces them, and homeInfo lays one over its
 * finished reply. The breakdown and the waiting list both start from waitingBuys and cap its sum
 * at the demand holding, so their figures agree. registerHomeRoutes ties the handlers to their
 * paths and builds the static content at registration.
 */
#include "server/routes/HomeRoutes.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/AddRateRoutes.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/PurchaseRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SalaryPlanRoutes.h"
#include "server/routes/SevenDaysRoutes.h"

namespace qvserver {
namespace {

// A purchase waits this long before it counts as matched.
constexpr std::int64_t kMatchDelayMs = kDayMs;
// Upper bound pageSize puts on the "count" a client asks for, so one request cannot pull an
// unbounded list.
constexpr std::size_t kMaxPageSize = 100;

// Patches laid over the home reply, one for each kind of caller. Both start as empty objects, and
// merging an empty object changes nothing.
struct Overrides {
    nlohmann::json loggedIn = nlohmann::json::object();
    nlohmann::json visitor = nlohmann::json::object();
};

// A function-local static is built on first use, so the lock exists however early another
// translation unit calls in.
std::mutex& overridesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared value without locking. The caller must hold overridesMutex
// for as long as it reads or writes through it.
Overrides& overrides() {
    static Overrides value;
    return value;
}

// The address starts with the origin of the request. The name must stand in kPictureNames, since
// that list decides which pictures registerHomeRoutes adds under this path.
std::string homePicture(const RequestContext& ctx, const char* name) {
    return ctx.origin + "/home/img/" + name + ".png";
}

// Works like homePicture, for web pages: the name needs an entry in kPages, whose loop registers
// the same "/home/page/<name>.html" path.
std::string homePage(const RequestContext& ctx, const char* name) {
    return ctx.origin + "/home/page/" + name + ".html";
}

// A flat picture with a lighter band, so the carousel and icons show something real.
std::string bandPicture(std::uint32_t width, std::uint32_t height, std::uint32_t rgb) {
    std::string raw;
    // A row takes three bytes a pixel plus one leading byte, so a 375 by 150 picture needs 150 *
    // 1126 = 168,900 bytes. Widening the height first makes the outer product a size_t one.
    raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (std::uint32_t y = 0; y < height; ++y) {
        // PNG expects a filter byte before the pixels of a row; 0 means the bytes that follow are
        // stored unfiltered. Leaving it out would shift the rest of the image data.
        raw.push_back('\0');
        // Both comparisons are strict: at height 150 the band covers rows 51 to 99, at height 60
        // rows 21 to 39.
        bool band = y > height / 3 && y < height * 2 / 3;
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int shift : {16, 8, 0}) {
                unsigned c = (rgb >> shift) & 0xFF;
                // Moves the channel a third of the way to white. 0xD4 is 212, so it becomes 212 +
                // 43 / 3 = 226; a channel already at 255 stays there, so the result still fits one
                // byte.
                if (band) c = c + (255 - c) / 3;
                raw.push_back(static_cast<char>(c));
            }
        }
    }
    return pngFile(width, height, 2, raw);
}

// Adds up the trades that match both kind and status; with no match the sum is 0, which
// fenTextOrEmpty then turns into an empty text.
std::int64_t sumOf(const std::vector<TradeRecord>& trades, const char* kind, TradeStatus status) {
    std::int64_t sum = 0;
    for (const auto& t : trades)
        if (t.kind == kind && t.status == status) sum += t.amountFen;
    return sum;
}

// Money on its way is sent only while there is some: the page shows its rows for a text.
std::string fenTextOrEmpty(std::int64_t fen) { return fen == 0 ? std::string() : fenText(fen); }

// Buys of the last day, still waiting to be matched.
std::vector<TradeRecord> waitingBuys(Ledger& ledger, const std::string& userId,
                                     std::int64_t nowMs) {
    TradeFilter lastDay;
    lastDay.kinds = {"buy"};
    // The window opens one millisecond after the moment exactly one delay ago, so a buy that is
    // exactly that old falls before it and no longer counts as waiting.
    lastDay.fromMs = nowMs - kMatchDelayMs + 1;
    std::vector<TradeRecord> out;
    // Keeps succeeded buys alone. Those still processing are reported apart, as "buyingAssets" in
    // totalAssets, and would be counted twice if they came through here. The order of the ledger's
    // page is kept, and waitMatchAssets depends on it being newest first.
    for (auto& t : ledger.tradePage(userId, lastDay, Ledger::kAll))
        if (t.status == TradeStatus::Succeeded) out.push_back(std::move(t));
    return out;
}

// The far-off end date leaves the range open, so income booked up to now is counted whatever
// today's date is.
std::int64_t incomeSince(Ledger& ledger, const std::string& userId, const std::string& fromDate) {
    return ledger.incomeFen(userId, fromDate, "9999-12-31");
}

// Gives the same day as both ends, which relies on incomeFen counting both the first and the last
// day of its range.
std::int64_t incomeOn(Ledger& ledger, const std::string& userId, const std::string& date) {
    return ledger.incomeFen(userId, date, date);
}

// merge_patch follows JSON Merge Patch: nested objects merge member by member, a null removes the
// member, and arrays are replaced whole. A patch {"demandInfo": {"sevenDayYield": "3.00"}} changes
// that one text and leaves "learnMoreDesc" alone. A patch that is not an object would replace the
// entire reply, hence the check.
void mergeInto(nlohmann::json& data, const nlohmann::json& extra) {
    if (extra.is_object()) data.merge_patch(extra);
}

// Builds one of two replies with different members, for a visitor or for a logged-in user, then
// merges the matching override last so that it wins over the computed values. The notice and the
// activity are shared by both.
Reply homeInfo(RequestContext& ctx) {
    nlohmann::json notice = {{"announcementDescription", "橙木舟全新升级，资金安全由银行存管"},
                             {"announcementLinkUrl", homePage(ctx, "notice")},
                             {"announcementStatus", 1},
                             {"jumpType", 1}};
    nlohmann::json activity = {{"jumpType", 1},
                               {"isShowActivity", 1},
                               {"activityIconUrl", homePicture(ctx, "activity")},
                               {"activityLinkUrl", homePage(ctx, "activity")}};
    // The ledger is tested along with the user because the logged-in reply dereferences both; a
    // request without a ledger gets the visitor's reply even when a user is known.
    if (!ctx.userId || !ctx.ledger) {
        nlohmann::json data = {
            {"announcementInfo", notice},
            {"activitysInfo", activity},
            {"banners",
             {{{"imageUrl", homePicture(ctx, "banner1")},
               {"linkUrl", homePage(ctx, "banner1")},
               {"jumpGoal", 0}},
              {{"imageUrl", homePicture(ctx, "banner2")}, {"linkUrl", ""}, {"jumpGoal", 1}},
              {{"imageUrl", homePicture(ctx, "banner3")},
               {"linkUrl", homePage(ctx, "banner3")},
               {"jumpGoal", 0}}}},
            {"demandInfo",
             {{"sevenDayYield", kHomeSevenDayYieldText},
              {"learnMoreDesc", demandMinInvestText(demandMinInvestFen(nlohmann::json::object())) +
                                    "，随存随取，收益每日到账"}}},
            {"securityInfo",
             {{{"securityImageUrl", homePicture(ctx, "security1")},
               {"securityH5Url", homePage(ctx, "security1")}},
              {{"securityImageUrl", homePicture(ctx, "security2")},
               {"securityH5Url", homePage(ctx, "security2")}}}},
            {"newUserAwardImageUrl", homePicture(ctx, "newUserAward")},
            {"awardSecImageUrl", homePicture(ctx, "award2")},
            {"demandThemeType", 0}};
        // The lock is taken after the reply is built and held until the merge is done, so a
        // concurrent setHomeOverrides cannot change the patch while it is being read.
        std::lock_guard lock(overridesMutex());
        mergeInto(data, overrides().visitor);
        return Reply::ok(std::move(data));
    }

    Ledger& ledger = *ctx.ledger;
    const std::string& userId = *ctx.userId;
    // A missing store or an unknown user is not an error here: the minimum is then worked out from
    // an empty state object, just as for a visitor.
    const auto user = ctx.store ? ctx.store->userById(userId) : std::nullopt;
    const std::string minText =
        demandMinInvestText(demandMinInvestFen(user ? user->state : nlohmann::json::object()));
    std::int64_t total = ledger.totalHoldingFen(userId);
    // Decides the status number and both status texts below, so the three must keep using this one
    // flag to stay in agreement.
    bool holds = total > 0;
    nlohmann::json earnings = {
        {"yesterdayEarnings", fenText(incomeOn(ledger, userId, chinaDate(ctx.nowMs, 1)))},
        {"totalEarnings", fenText(ledger.totalIncomeFen(userId))},
        {"totalAssets", fenText(total)},
        {"earningsStatus", holds ? 1 : 0},
        {"arrivalDescription", "收益每日到账"},
        {"earningsStatusTitle", holds ? "收益计算中" : "暂无资产"},
        {"earningsStatusDescription",
         holds ? "买入次日开始计算收益" : "买入活期产品，开始赚取收益"},
        {"showAddRate", 0},
        {"totalAssetsLinkUrl", homePage(ctx, "assets")},
        {"yesterdayEarningsLinkUrl", homePage(ctx, "earnings")},
        {"exprsGoldAmount", ""},
        {"exprsGoldDescription", ""}};
    nlohmann::json data = {{"announcementInfo", notice},
                           {"activitysInfo", activity},
                           {"operationInfo",
                            {{"operationImageUrl", homePicture(ctx, "operation")},
                             {"operationDescription", "加息计划 年化最高再加1%"},
                             {"linkDescription", "去看看"},
                             {"operationLinkUrl", homePage(ctx, "operation")},
                             // A plan the app has: its own screen, not a web page.
                             {"jumpType", 2}}},
                           {"earningsInfo", earnings},
                           {"demandInfo",
                            {{"sevenDayYield", kHomeSevenDayYieldText},
                             {"sevenDayYieldImageUrl", homePicture(ctx, "bubble")},
                             {"majorActivityType", 0},
                             {"majorActivityUrl", ""},
                             {"earningsDescription", "七日年化收益率(%)"},
                             {"arriveTimeTitle", "活期产品,今日买入 明日计息"},
                             {"demandBottomDescription", minText + " · 随存随取"}}},
                           {"planPopInfo", {{"planPopStatus", 0}}},
                           {"restrictionBuyInfo", {{"restrictionBuyShowType", 0}}},
                           {"userType", 0},
                           {"awardImageUrl", homePicture(ctx, "award")},
                           {"demandThemeType", 0}};
    // Taken once the ledger and store have been read, so those calls never run under this mutex.
    std::lock_guard lock(overridesMutex());
    mergeInto(data, overrides().loggedIn);
    return Reply::ok(std::move(data));
}

// The breakdown's rows beyond the current product, add-rate and dream money: one per other
// position the total counts, so the rows always add up to the total.
nlohmann::json otherAssetsRows(Ledger& ledger, const std::string& userId) {
    // An empty pageName marks a row for which no screen is named.
    struct Named {
        const char* product;
        const char* title;
        const char* pageName;
    };
    // Products that get a row and title of their own. A product missing from this table still
    // shows up, inside the shared row at the end, so adding one here moves its money out of that
    // row without changing the sum.
    static const Named kNamed[] = {
        {kSevenDaysProduct, "七天计划", "QVSevenDaysPlanAssetsViewController"},
        {kSalaryPlanProduct, "工资计划", ""},
    };
    // Asking for the product of an empty plan id gives the text used as the common start of the
    // dream products; the loop compares it with the beginning of each product name.
    const std::string dreamPrefix = DreamPlanStore::productOf("");
    nlohmann::json rows = nlohmann::json::array();
    std::int64_t unnamed = 0;
    for (const auto& [product, fen] : ledger.holdings(userId)) {
        // These positions have their own places in the totalAssets reply, so a row here would show
        // their money twice. An empty position gets no row.
        if (fen == 0 || product == "demand" || product == kAddRateProduct ||
            product.rfind(dreamPrefix, 0) == 0)
            continue;
        const Named* named = nullptr;
        for (const auto& n : kNamed)
            if (product == n.product) named = &n;
        if (!named) {
            // Positions without a name are pooled: two of 200 and 300 fen give one row of 500 fen.
            unnamed += fen;
            continue;
        }
        rows.push_back(
            {{"title", named->title}, {"assets", fenText(fen)}, {"pageName", named->pageName}});
    }
    if (unnamed != 0)
        rows.push_back({{"title", "其他资产"}, {"assets", fenText(unnamed)}, {"pageName", ""}});
    return rows;
}

// Splits the user's holdings into the parts the breakdown page shows. Demand money is divided
// again into waiting and matched, while trades still processing are reported beside the total from
// the trade list.
Reply totalAssets(RequestContext& ctx) {
    // Both pointers are dereferenced right below. A missing ledger gets the same log-in answer as
    // a missing user.
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    Ledger& ledger = *ctx.ledger;
    const std::string& userId = *ctx.userId;
    std::int64_t demand = ledger.holdingFen(userId, "demand");
    // Every position: the balance, add-rate, seven-days, each dream, salary, rent, earnings.
    std::int64_t total = ledger.totalHoldingFen(userId);
    // Also decides "joinAddRateStatus": holding any add-rate money counts as having joined.
    const std::int64_t addRate = ledger.holdingFen(userId, kAddRateProduct);
    const std::int64_t dream = ledger.holdingFenWithPrefix(userId, DreamPlanStore::productOf(""));
    // Joined: a plan with money in it, or a dream plan the user keeps saving for.
    const bool dreamJoined =
        dream > 0 || (ctx.store && DreamPlanStore::savingCount(*ctx.store, userId) > 0);
    std::int64_t waiting = 0;
    for (const auto& t : waitingBuys(ledger, userId, ctx.nowMs)) waiting += t.amountFen;
    // Money may have left the balance since the buys. With 80,000 fen bought in the last day and
    // 50,000 fen still held, waiting becomes 50,000 and matched 0; without the cap matched would
    // be -30,000.
    waiting = std::min(waiting, demand);
    // Fetched once and used for both processing sums, the buys and the withdrawals.
    auto trades = ledger.trades(userId);
    return Reply::ok(
        {{"totalAssets", fenText(total)},
         {"privilegePrincipalInfo",
          {{"privilegePrincipal", ""},
           {"linkUrl", homePage(ctx, "gold")},
           {"inviteDescription", "邀请好友得体验金"},
           {"inviteUrl", homePage(ctx, "invite")}}},
         {"waitMatchAssets", fenText(waiting)},
         {"matchedAssets", fenText(demand - waiting)},
         {"matchedAssetsLinkUrl", homePage(ctx, "matched")},
         {"waitMatchAssetsSevenDayYield", kHomeSevenDayYieldText},
         {"matchedAssetsSevenDayYield", kHomeSevenDayYieldText},
         {"currentAssetsInfo", {{"currentAssets", fenText(demand)}}},
         {"addRateAssetsInfo",
          {{"assets", fenText(addRate)},
           {"joinAddRateStatus", addRate > 0 ? 1 : 0},
           {"addRateIntroduceUrl", homePage(ctx, "addrate")}}},
         {"dreamPlanInfo",
          {{"joinDreamPlanStatus", dreamJoined ? 1 : 0},
           {"assets", fenText(dream)},
           {"introduceH5Url", homePage(ctx, "dream")}}},
         {"otherAssetsList", otherAssetsRows(ledger, userId)},
         {"buyingAssets", fenTextOrEmpty(sumOf(trades, "buy", TradeStatus::Processing))},
         {"withdrawInfo",
          {{"withdrawProcessing",
            fenTextOrEmpty(sumOf(trades, "withdraw", TradeStatus::Processing))},
           {"withdrawProcessingLinkUrl", homePage(ctx, "withdrawing")}}}});
}

// A missing count gives 20, a count of 0 or less gives 1, and 500 gives 100. Clamping happens on
// the signed value, before the cast, because a negative number cast to size_t would become a huge
// page.
std::size_t pageSize(const RequestContext& ctx) {
    auto count = ctx.integer("count").value_or(20);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(count, 1, kMaxPageSize));
}

// Lists the waiting buys page by page under a header sum. The sum and the share of each buy are
// worked out again from the ledger on each request; nothing is remembered between pages except the
// cursor the client sends back.
Reply waitMatchAssets(RequestContext& ctx) {
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    Ledger& ledger = *ctx.ledger;
    const std::string& userId = *ctx.userId;
    auto waiting = waitingBuys(ledger, userId, ctx.nowMs);
    std::int64_t sum = 0;
    for (const auto& t : waiting) sum += t.amountFen;
    // The same cap as in totalAssets, so this header equals the "waitMatchAssets" shown there for
    // the same ledger state and time.
    sum = std::min(sum, ledger.holdingFen(userId, "demand"));
    // The cursor is the last id shown; "-1" (or none) starts from the newest.
    std::int64_t cursor = -1;
    if (auto start = ctx.text("startIndex")) {
        try {
            // stoll throws on text that does not start with a number and on one too large for the
            // type; both fall back to the newest buy instead of failing the request.
            cursor = std::stoll(*start);
        } catch (...) {
            cursor = -1;
        }
    }
    std::size_t count = pageSize(ctx);
    nlohmann::json rows = nlohmann::json::array();
    // What left the balance since came out of the waiting money: each buy, newest first, keeps
    // what the header still counts, so the rows add up to it. A buy with nothing left waits no
    // more.
    std::int64_t left = sum;
    // The sharing must also run over buys that earlier pages showed, or a later page would start
    // again with the full sum. With buys of 300, 500 and 400 fen, newest first, and a header of
    // 600, the shares are 300, 300 and 0, whichever page is asked for.
    for (const auto& t : waiting) {
        const std::int64_t part = std::min(t.amountFen, left);
        left -= part;
        // Comes after the share is taken off, so a skipped buy still uses up its part. Ids at or
        // above the cursor count as already shown, which needs ids that fall from newest to
        // oldest; a negative cursor skips nothing.
        if (part <= 0 || (cursor >= 0 && t.id >= cursor)) continue;
        if (rows.size() >= count) break;
        // "toBeMatch" is the share that still waits, while "transactionAmount" is the full buy, so
        // the two differ once money has left the balance.
        rows.push_back({{"toBeMatch", fenText(part)},
                        {"stateDescription", "匹配中"},
                        {"transactionId", std::to_string(t.id)},
                        {"transactionTime", chinaTimeText(t.createdMs, "%Y-%m-%d %H:%M")},
                        {"transactionAmount", fenText(t.amountFen)}});
    }
    return Reply::ok(
        {{"waitMatchAssetsAmounts", fenText(sum)},
         {"yesterdayEarnings", fenText(incomeOn(ledger, userId, chinaDate(ctx.nowMs, 1)))},
         {"sevenDayYield", kHomeSevenDayYieldText},
         {"showTipsStatus", sum > 0 ? 1 : 0},
         {"tipsContent", "待匹配资金同样计算收益，匹配完成后自动转入已匹配"},
         // No allowance campaign runs: waiting money earns the product's yield and nothing
         // on top, so no badge promises a subsidy the ledger would not pay.
         {"activityInfo",
          {{"activityTitle", ""},
           {"activityDescription", ""},
           {"netAssetValueText", ""},
           {"netAssetValueYieldRate", ""},
           {"platformSubsidyText", ""},
           {"platformSubsidyYieldRate", ""},
           {"attention", ""},
           {"activityShowFlag", 0}}},
         {"toBeMatchDetailStatus", rows}});
}

// Pages through the income entries. The totals in the header are computed from the ledger apart
// from the page, so they are the same on each page and are sent even when the list is empty.
Reply incomes(RequestContext& ctx) {
    if (!ctx.ledger || !ctx.userId) return Reply::fail(-1, "请先登录");
    Ledger& ledger = *ctx.ledger;
    const std::string& userId = *ctx.userId;
    // The cursor is the 1-based position of the last entry shown; 0 or none starts over.
    std::int64_t start = std::max<std::int64_t>(0, ctx.integer("startIndex").value_or(0));
    std::size_t count = pageSize(ctx);
    // The position of the last entry shown equals the number of entries to skip, so it serves
    // directly as the offset: startIndex 20 with count 20 asks for entries 21 to 40.
    auto entries = ledger.incomes(userId, static_cast<std::size_t>(start), count);
    nlohmann::json list = nlohmann::json::array();
    std::int64_t cursor = start;
    for (const auto& income : entries) {
        // Raised before use, so the first row after start 20 carries "21" and the last row's value
        // can be sent back unchanged as the next startIndex.
        ++cursor;
        list.push_back({{"startIndex", std::to_string(cursor)},
                        {"earningTitle", income.product == "demand" ? "活期收益" : "计划收益"},
                        {"earningDate", income.date},
                        {"earningAmount", fenText(income.amountFen) + "元"}});
    }
    return Reply::ok(
        {{"loadAllDataTip", "没有更多收益记录了"},
         {"earningInfo",
          {{"totalEarnings", fenText(ledger.totalIncomeFen(userId))},
           {"totalEarningDescription", "累计收益(元)"},
           {"nearWeekEarnings", fenText(incomeSince(ledger, userId, chinaDate(ctx.nowMs, 7)))},
           {"nearWeekDescription", "近一周收益(元)"},
           {"nearMonthEarnings", fenText(incomeSince(ledger, userId, chinaDate(ctx.nowMs, 30)))},
           {"nearMonthDescription", "近一月收益(元)"}}},
         {"earningsTips", "收益每日更新，节假日顺延"},
         {"listData", list}});
}

// Names the pictures to register; a name becomes part of the path. The position picks the colour,
// so a name inserted in the middle changes the colours of those after it, while one added at the
// end does not.
const char* const kPictureNames[] = {
    "banner1", "banner2", "banner3", "activity", "operation", "security1", "security2", "award",
    "award2", "bubble",
    // The account page's tiles, the rent plan's salary offer
    // and the visitor's new-user award row.
    "accountTileCreditCard", "accountTileRent", "accountTileSalary", "accountTileActivity",
    "salaryOffer", "newUserAward",
    // The plans tab's cards, one for each plan.
    "planAddRate", "planDream", "planSevenDays", "planSalary", "planRent", "planCredit",
    // The discovery tab's own pictures.
    "discoveryBanner1", "discoveryBanner3", "discoveryBanner", "discoveryHotNewUser",
    "discoveryHotInvite", "discoveryHotGold", "discoveryOperate", "discoveryMedia",
    "discoveryNotice", "discoveryCreditCard", "discoveryReport", "safeguardBank", "safeguardRisk",
    "safeguardData", "safeguardLaw",
    // The salary and rent-or-mortgage set-up pages' header pictures.
    "salaryBanner", "rentBanner", "mortgageBanner"};

}  // namespace

// Replaces both patches whole; nothing from an earlier call is kept. Anything that is not an
// object, such as null, clears that patch, so passing two nulls brings back the plain replies.
void setHomeOverrides(const nlohmann::json& loggedIn, const nlohmann::json& visitor) {
    std::lock_guard lock(overridesMutex());
    overrides().loggedIn = loggedIn.is_object() ? loggedIn : nlohmann::json::object();
    overrides().visitor = visitor.is_object() ? visitor : nlohmann::json::object();
}

// The home route takes requests with or without a login because homeInfo answers both; the other
// three need a user. The content added afterwards is built here, not per request.
void registerHomeRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "v3/home/info",
                .auth = Auth::Optional,
                .connectionType = 113,
                .handler = homeInfo});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "profile/v4/loadTotalAssetsDetail",
                .auth = Auth::Required,
                .connectionType = 161,
                .handler = totalAssets});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "profile/v2/loadWaitMatchAssets",
                .auth = Auth::Required,
                .connectionType = 181,
                .handler = waitMatchAssets});
    router.add({.protocol = Protocol::New,
                .method = "GET",
                .path = "v1/account/incomes",
                .auth = Auth::Required,
                .handler = incomes});

    // Used in turn and started over at the end: "banner1" takes the first colour, and so does the
    // eleventh name, "accountTileCreditCard".
    const std::uint32_t colours[] = {0xD4A35A, 0x3C7DD9, 0x2FA37A, 0xE0533D, 0x8E63C9,
                                     0x4A90A4, 0x7A8C3C, 0xE08A2E, 0xC94F7C, 0x5AA0D4};
    std::size_t index = 0;
    for (const char* name : kPictureNames) {
        // rfind with position 0 tests for a prefix. "planDream" is therefore wide, at 375 by 150,
        // while "planAddRate" is named as the exception and stays 60 by 60 like the remaining
        // icons.
        bool wide =
            std::string(name).rfind("banner", 0) == 0 ||
            (std::string(name).rfind("plan", 0) == 0 && std::string(name) != "planAddRate") ||
            std::string(name) == "operation";
        // Kept without a leading slash for servedPicture; the slash is put on for addContent,
        // which gives the path homePicture links to.
        const std::string path = std::string("home/img/") + name + ".png";
        router.addContent(
            "/" + path,
            {"image/png", servedPicture(path, bandPicture(wide ? 375 : 60, wide ? 150 : 60,
                                                          colours[index++ % std::size(colours)]))});
    }
    // Each entry's own page: what the figure it sits beside means, or what the offer is.
    static const std::string productBody =
        "<h2>活期宝</h2><p>" + demandMinInvestText(demandMinInvestFen(nlohmann::json::object())) +
        "，随存随取，收益每日到账；今日买入，明日计息。</p>";
    // Holds plain pointers and owns no text, so what they point to must outlive the table.
    struct Page {
        const char* name;
        const char* title;
        const char* body;
    };
    // A static table that borrows productBody's characters through c_str(); this works because
    // productBody is static too, is built first and is const. A name passed to homePage needs an
    // entry here.
    static const Page kPages[] = {
        {"notice", "平台公告",
         "<h2>橙木舟全新升级</h2><p>您的资金由合作银行存管，平台不触碰用户资金。</p>"
         "<p>升级后，活期宝支持随存随取，收益每日到账。</p>"},
        {"activity", "新手活动",
         "<h2>新人专享</h2><ul><li>注册即送888元体验金</li><li>首次买入活期宝享专属收益</li>"
         "<li>绑定银行卡即可开启理财</li></ul>"},
        {"banner1", "新人专享", "<h2>新人专享礼包</h2><p>首次买入活期宝，享新人专属收益。</p>"},
        {"banner3", "安全保障",
         "<h2>资金安全</h2><p>资金由银行存管，交易全程加密，账户安全险保障。</p>"},
        {"security1", "银行存管",
         "<h2>银行存管</h2><p>用户资金存放于合作银行的独立账户，专款专用。</p>"},
        {"security2", "信息加密",
         "<h2>信息加密</h2><p>交易与个人信息全程加密传输，支付密码只以密文保存。</p>"},
        {"operation", "加息计划",
         "<h2>加息计划</h2><p>选择期限与金额，在活期收益之上再享加息，到期本息自动转入活期宝。</"
         "p>"},
        {"assets", "总资产说明",
         "<h2>总资产</h2><p>总资产是您在橙木舟持有的全部资金：活期宝余额、各项计划中的资金，"
         "以及提现中尚未到账的金额。</p><p>在“我的”页点击“总资产(元)”，可查看每一项的明细。</p>"},
        {"earnings", "昨日收益说明",
         "<h2>昨日收益</h2><p>昨日收益是您持有的资金在昨天一天产生的收益，每日早晨到账，"
         "自动计入活期宝余额。</p><p>今日买入的资金明日开始计息。</p>"},
        {"gold", "体验金",
         "<h2>体验金</h2><p>体验金是平台赠送的虚拟本金，加入加息计划时使用，"
         "到期后产生的收益归您所有，本金由平台收回。</p>"
         "<p><a href=\"qvapp::experienceGold\">查看我的体验金</a></p>"},
        {"invite", "邀请好友",
         "<h2>邀请好友一起理财</h2><p>好友通过您的邀请注册并完成首次买入，您与好友各得体验金。</"
         "p>"},
        {"matched", "已匹配说明",
         "<h2>已匹配资金</h2><p>已匹配到借款项目的资金，按七日年化收益率每日计算收益，"
         "可随时提现。</p><p>买入后尚未匹配的资金显示为待匹配，匹配期间照常计算收益。</p>"},
        // The plans' own pages lead on to joining them, through the app's bridge.
        {"addrate", "加息计划",
         "<h2>加息计划</h2><p>期限越长，加息越多；到期自动转入活期宝。</p>"
         "<p><a href=\"qvapp::addrate\">立即加入加息计划</a></p>"},
        {"dream", "梦想计划",
         "<h2>梦想计划</h2><p>为心中的梦想存一笔钱：设定目标金额与日期，每周自动转入。</p>"
         "<p><a href=\"qvapp::dreamPlan\">制定我的梦想</a></p>"},
        {"withdrawing", "提现说明",
         "<h2>提现中</h2><p>提现申请提交后，资金预计2小时内到账您绑定的银行卡。</p>"},
        {"help", "帮助中心",
         "<h2>常见问题</h2><h3>如何买入？</h3><p>在首页点击“买入”，输入金额并验证支付密码即可。</p>"
         "<h3>如何提现？</h3><p>在首页点击“提现”，资金预计2小时内到账绑定的银行卡。</p>"
         "<h3>忘记支付密码？</h3><p>在“我的-设置”中找回支付密码。</p>"},
        {"wechathelp", "微信客服",
         "<h2>微信客服</h2><p>关注橙木舟公众号，在对话框中留言，客服将在工作时间内回复。</p>"},
        {"vip", "会员权益",
         "<h2>普通会员</h2><p>持有资产越多、时间越长，会员等级越高，可享更多加息与活动。</p>"},
        {"product", "产品介绍", productBody.c_str()},
        {"faq", "常见问题",
         "<h2>买入、提现与收益</h2><p>收益每日早晨到账，自动计入活期宝余额；"
         "提现预计2小时内到账。</p>"},
    };
    for (const Page& page : kPages) {
        // Title and body go into the page as they are, without escaping, so the table's texts must
        // already be valid HTML.
        router.addContent(
            std::string("/home/page/") + page.name + ".html",
            {"text/html; charset=utf-8",
             std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
                 page.title + "</title></head><body>" + page.body + "</body></html>"});
    }
}

}  // namespace qvserver
