#include "server/routes/AccountRoutes.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/foundation/Crypto.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/AccountHeadRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SalaryPlanRoutes.h"
#include "server/routes/ShellWebRoutes.h"
#include "server/routes/TradeRecordRoutes.h"

namespace qvserver {
namespace {

constexpr std::int64_t kContractOpenIdLifetimeMs = 10 * 60 * 1000;

std::string page(const RequestContext& ctx, const char* name) {
    return ctx.origin + "/home/page/" + name + ".html";
}

std::string picture(const RequestContext& ctx, const char* name) {
    return ctx.origin + "/home/img/" + name + ".png";
}

std::int64_t countOf(const RequestContext& ctx) {
    return std::clamp<std::int64_t>(ctx.integer("count").value_or(20), 1, 100);
}

// The plan catalogue, with the user's running plans marked (planStatus 2). The plans tab's
// own catalogue adds one plan for each other way a tap is routed there (the dream-plan
// list, web pages by jump types 1 and 4, kinds without a screen).
nlohmann::json planGroups(const RequestContext& ctx, bool withEveryRoute = false) {
    auto running = [&ctx](const char* product) {
        return ctx.userId && ctx.ledger && ctx.ledger->holdingFen(*ctx.userId, product) > 0 ? 2 : 1;
    };
    // Each plan's card carries its own picture (home/img/plan*).
    auto plan = [&](const char* id, const char* title, long type, long group, const char* product,
                    const char* desc, const char* second, long jumpType = 0) {
        static const std::map<std::string, const char*> kCards = {
            {"addrate-1", "planAddRate"}, {"dream-1", "planDream"},   {"seven-1", "planSevenDays"},
            {"dream-list", "planDream"},  {"salary-1", "planSalary"}, {"rent-1", "planRent"},
            {"credit-1", "planCredit"}};
        const auto card = kCards.find(id);
        return nlohmann::json{
            {"planId", id},
            {"planH5Url", page(ctx, "operation")},
            {"planImageUrl", picture(ctx, card != kCards.end() ? card->second : "operation")},
            {"planDetailId", ""},
            {"planIconUrl", picture(ctx, "activity")},
            {"planSubtitle", title},
            {"planDesc", desc},
            {"planSecondDesc", second},
            {"newUsersDesc", ""},
            {"newTagImageUrl", ""},
            {"planType", type},
            {"planStatus", running(product)},
            {"jumpType", jumpType ? jumpType : (type == 5 ? 5 : 2)},
            {"planGroupType", group}};
    };
    // A plan opened as a web page opens its entry page, which leads into its screens.
    auto entryPage = [&ctx](nlohmann::json entry, const char* path) {
        entry["planH5Url"] = ctx.origin + path;
        return entry;
    };
    auto groups = nlohmann::json::array(
        {{{"planGroupIconUrl", picture(ctx, "bubble")},
          {"planGroupTitle", "提升收益"},
          {"planGroupList",
           {plan("addrate-1", "加息计划", 1, 1, "addRate", "年化最高再加1%",
                 "持有越久，加息越多")}}},
         {{"planGroupIconUrl", picture(ctx, "bubble")},
          {"planGroupTitle", "理财计划"},
          {"planGroupList",
           {plan("dream-1", "梦想计划", 2, 2, "dream", "为梦想存一笔钱", "每月定投，积少成多"),
            plan("seven-1", "七天计划", 5, 2, "sevenDays", "七天一个周期", "到期自动转入活期")}}}});
    if (withEveryRoute) {
        groups.push_back(
            {{"planGroupIconUrl", picture(ctx, "bubble")},
             {"planGroupTitle", "更多计划"},
             {"planGroupList",
              {plan("dream-list", "我的梦想", 2, 2, "dream", "查看我的梦想计划", "", 3),
               entryPage(plan("salary-1", "工资计划", 3, 2, "salary", "工资到账自动理财", "", 1),
                         kSalaryPlanPagePath),
               entryPage(plan("rent-1", "房租房贷计划", 4, 2, "rent", "按月还租还贷", "", 4),
                         kRentPlanEntryPagePath),
               entryPage(plan("credit-1", "信用卡还款", 6, 2, "credit", "到期自动还款", "", 1),
                         kCreditCardEntryPagePath)}}});
    }
    return groups;
}

nlohmann::json flatPlans(const RequestContext& ctx) {
    nlohmann::json plans = nlohmann::json::array();
    for (const auto& group : planGroups(ctx))
        for (const auto& plan : group["planGroupList"]) plans.push_back(plan);
    return plans;
}

nlohmann::json operationTiles(const RequestContext& ctx,
                              const nlohmann::json& state = nlohmann::json()) {
    // The first three tiles open the credit-card list, the rent plans and the salary plan
    // (its plan page once it runs); the last one the invitation activity's page.
    const bool salaryRuns = state.is_object() && state.contains("salaryPlan") &&
                            state["salaryPlan"].is_object() &&
                            state["salaryPlan"].value("status", 0) == 1;
    struct Tile {
        const char* picture;
        long operationType, jumpGoal;
        const char* planId;
        const char* planDetailId;
    };
    const Tile kinds[] = {
        {"accountTileCreditCard", 2, 2, "", ""},
        {"accountTileRent", 3, 4, "", ""},
        {"accountTileSalary", 4, salaryRuns ? 6L : 5L, "salary-1", salaryRuns ? "sp1" : ""},
        {"accountTileActivity", 1, 0, "", ""}};
    nlohmann::json tiles = nlohmann::json::array();
    for (const auto& kind : kinds)
        tiles.push_back({{"operationImageUrl", picture(ctx, kind.picture)},
                         {"operationLinkUrl", ctx.origin + "/app/invite_circle.html"},
                         {"planId", kind.planId},
                         {"planDetailId", kind.planDetailId},
                         {"operationType", kind.operationType},
                         {"jumpGoal", kind.jumpGoal}});
    // A seeded account may point its tiles at plan pages ("accountOperations": one object
    // per tile, in order, with operationType, jumpGoal, planId, planDetailId).
    auto given = state.is_object() ? state.find("accountOperations") : state.end();
    if (state.is_object() && given != state.end() && given->is_array()) {
        for (std::size_t i = 0; i < given->size() && i < tiles.size(); ++i) {
            const auto& tile = (*given)[i];
            if (!tile.is_object()) continue;
            for (const char* key : {"operationType", "jumpGoal", "planId", "planDetailId"})
                if (tile.contains(key)) tiles[i][key] = tile[key];
        }
    }
    return tiles;
}

Reply loginInfo(RequestContext& ctx) {
    if (!ctx.userId || !ctx.store || !ctx.ledger) return Reply::fail(-1, "请先登录");
    auto user = ctx.store->userById(*ctx.userId);
    if (!user) return Reply::fail(-1, "请先登录");
    const auto& s = user->state;
    // The figure home and the total-assets detail show, by the same call.
    const std::int64_t total = ctx.ledger->totalHoldingFen(*ctx.userId);
    return Reply::ok(
        {{"helpLinkUrl", page(ctx, "help")},
         {"weChatHelpUrl", page(ctx, "wechathelp")},
         {"vipInfo",
          {{"vipDesc", "普通会员"}, {"vipLinkUrl", page(ctx, "vip")}, {"showVipStatus", 0}}},
         {"account",
          {{"headImageUrl", accountHeadImageUrl(ctx, s)},
           {"totalAssets", fenText(total)},
           {"totalAssetsLinkUrl", page(ctx, "assets")},
           {"invitationLinkUrl", page(ctx, "invite")},
           {"isBindCard", stateInt(s, "isBindCard", 0)},
           {"paymentPasswordStatus", stateInt(s, "paymentPasswordStatus", 0)},
           {"experienceGoldUrl", page(ctx, "gold")},
           {"toBeActivatedExpMoney", "0.00"},
           {"wechatBindStatus", stateText(s, "wechatOpenId").empty() ? 0 : 1},
           {"wechatNickName", stateText(s, "wechatNickName")},
           {"birthdayStatus", 0},
           {"earningsArrivedDesc", "邀请好友，收益到账"},
           // A change of number is open to every account (the change's own check says
           // the same) until one waits for its review (3).
           {"phoneStatus", stateInt(s, "phoneStatus", 1)},
           {"notCertifiedMessage", "请先绑定银行卡完成实名认证"},
           {"examiningPhoneNumber", stateText(s, "examiningPhoneNumber")},
           {"showCertification", 0},
           {"certificationInfo", ""}}},
         {"openNewInterestType", 0},
         {"headTips",
          {{"headTipTitle", "你好，" + maskPhone(user->phone)},
           {"headTipDescription", "稳健理财，从这里开始"},
           {"headTipBackgroundImageUrl", ""}}},
         {"redEnvelope", {{"redEnvelopeStatus", 0}}},
         {"financeExamination", {{"examinationStatus", 0}, {"examinationLinkUrl", ""}}},
         {"planlist", flatPlans(ctx)},
         {"operationArray", operationTiles(ctx, s)}});
}

Reply unloginAccount(RequestContext& ctx) {
    return Reply::ok({{"helpLinkUrl", page(ctx, "help")},
                      {"weChatHelpUrl", page(ctx, "wechathelp")},
                      {"experienceGoldUrl", page(ctx, "gold")},
                      {"invitationLinkUrl", page(ctx, "invite")},
                      {"headTipDescription", "登录后查看您的资产"},
                      {"headTipBackgroundImageUrl", ""},
                      {"planlist", flatPlans(ctx)},
                      {"operationArray", operationTiles(ctx)}});
}

// A movement of the current product with the holding after it.
struct Movement {
    TradeRecord trade;
    std::int64_t deltaFen = 0;  // what it moved the balance by
    std::int64_t balanceFen = 0;
};

// One page of what moved the "demand" holding, newest first, each with the holding after
// it: the holding now less what the newer movements moved. A move between the balance and
// a plan counts from the balance's side. A page costs its own size (and one sum), however
// long the history.
std::vector<Movement> demandMovementPage(Ledger& ledger, const std::string& userId,
                                         TradeFilter filter, std::size_t count) {
    filter.holding = "demand";
    filter.skipFailed = true;
    TradeFilter newer;  // every movement of the holding between two rows of the page
    newer.holding = "demand";
    newer.skipFailed = true;
    std::int64_t balance = ledger.holdingFen(userId, "demand");
    std::vector<Movement> out;
    for (auto& t : ledger.tradePage(userId, filter, count)) {
        newer.afterId = t.id;
        balance -= ledger.totals(userId, newer).holdingDeltaFen;
        newer.beforeId = t.id + 1;
        const std::int64_t delta = t.product == "demand" ? t.holdingDeltaFen : -t.holdingDeltaFen;
        out.push_back({std::move(t), delta, balance});
    }
    return out;
}

// "+100.00" for money in, "-100.00" for money out, as every list signs it.
std::string signedFen(const Movement& m) { return tradeSignedAmount(m.trade); }

const char* movementTitle(const TradeRecord& t) {
    if (t.kind == "buy") return "买入活期产品";
    if (t.kind == "withdraw") return "转出到银行卡";
    const char* named = tradeRecordTitle(t.kind);
    return named ? named : "资产调整";
}

Reply assets(RequestContext& ctx) {
    if (!ctx.userId || !ctx.ledger) return Reply::fail(-1, "请先登录");
    std::int64_t cursor = std::max<std::int64_t>(0, ctx.integer("startIndex").value_or(0));
    std::int64_t count = countOf(ctx);
    nlohmann::json list = nlohmann::json::array();
    TradeFilter older;
    older.beforeId = cursor;
    for (const auto& m :
         demandMovementPage(*ctx.ledger, *ctx.userId, older, static_cast<std::size_t>(count))) {
        const TradeRecord& t = m.trade;
        const bool purchase = t.kind == "buy";
        list.push_back({{"startIndex", t.id},
                        {"investid", t.orderNo},
                        {"currentAssetsTitle", movementTitle(t)},
                        {"currentAssetsDate", chinaTimeText(t.createdMs, "%Y-%m-%d %H:%M")},
                        {"currentAssetsAmountIos", signedFen(m) + "元"},
                        {"investProtocolUrl", purchase ? page(ctx, "agreement") : ""},
                        {"hasInvestmentAgreement", purchase ? 1 : 0}});
    }
    return Reply::ok({{"currentAssets", fenText(ctx.ledger->holdingFen(*ctx.userId, "demand"))},
                      {"linkUrl", page(ctx, "assets")},
                      {"loadAllDataTip", "没有更多记录了"},
                      {"filterSwitch", 1},
                      {"listData", list}});
}

Reply assetCategories(RequestContext&) {
    return Reply::ok({{"categoryList",
                       {{{"categoryId", "0"}, {"categoryDesc", "全部"}},
                        {{"categoryId", "1"}, {"categoryDesc", "买入"}},
                        {{"categoryId", "2"}, {"categoryDesc", "提现"}}}}});
}

// The start (server ms) of a UTC+8 day "yyyy-MM-dd" as dayOf checked it.
std::int64_t chinaDayStartOf(const std::string& day) {
    return chinaDayStartOfDate(day).value_or(0);
}

// "yyyy/MM/dd" as a comparable "yyyy-MM-dd"; empty for anything else.
std::string dayOf(const std::string& text) {
    if (text.size() != 10 || text[4] != '/' || text[7] != '/') return {};
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return {};
    std::string day = text;
    day[4] = day[7] = '-';
    return day;
}

// The movements of one category ("0" or none: all) within a day range (either end may be
// open), newest first, 20 a page after the cursor.
Reply assetsByCategory(RequestContext& ctx) {
    if (!ctx.userId || !ctx.ledger) return Reply::fail(-1, "请先登录");
    std::string category = ctx.text("categoryId").value_or("0");
    std::string from = dayOf(ctx.text("startDate").value_or(""));
    std::string to = dayOf(ctx.text("endDate").value_or(""));
    if ((ctx.text("startDate") && from.empty()) || (ctx.text("endDate") && to.empty()) ||
        (!from.empty() && !to.empty() && from > to))
        return Reply::fail(-1, "日期范围有误");
    std::int64_t cursor = std::max<std::int64_t>(0, ctx.integer("startIndex").value_or(0));
    std::int64_t count = countOf(ctx);
    TradeFilter wanted;
    wanted.beforeId = cursor;
    if (category == "1") wanted.kinds = {"buy"};
    if (category == "2") wanted.kinds = {"withdraw"};
    if (category == "3") wanted.otherThanKinds = {"buy", "withdraw"};
    if (!from.empty()) wanted.fromMs = chinaDayStartOf(from);
    if (!to.empty()) wanted.untilMs = chinaDayStartOf(to) + kDayMs;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& m :
         demandMovementPage(*ctx.ledger, *ctx.userId, wanted, static_cast<std::size_t>(count))) {
        const TradeRecord& t = m.trade;
        list.push_back({{"startIndex", t.id},
                        {"currentAssetsTitle", movementTitle(t)},
                        {"currentAssetsDate", chinaTimeText(t.createdMs, "%Y-%m-%d %H:%M")},
                        {"currentAssetsAmount", signedFen(m)},
                        {"balance", fenText(m.balanceFen)}});
    }
    return Reply::ok({{"totalBalance", fenText(ctx.ledger->holdingFen(*ctx.userId, "demand"))},
                      {"loadAllDataTip", "没有更多记录了"},
                      {"assetsList", list}});
}

Reply verifyIdentityCard(RequestContext& ctx) {
    if (!ctx.userId || !ctx.store) return Reply::fail(-1, "请先登录");
    auto random = platform::secureRandomBytes(16);
    if (!random) return Reply::fail(-1, "系统繁忙，请稍后再试");
    const std::string openId = platform::toHex(*random);
    // The same counter and lock as the payment password's identity step: the number cannot
    // be found by trying.
    switch (checkHolderIdentity(*ctx.store, *ctx.userId, ctx.text("identityCard").value_or(""),
                                std::nullopt,
                                {{"contractOpenId", openId},
                                 {"contractOpenIdUntil", ctx.nowMs + kContractOpenIdLifetimeMs}})) {
        case HolderIdentityCheck::Passed:
            return Reply::ok({{"openId", openId}});
        case HolderIdentityCheck::Wrong:
            return Reply::fail(-1, "身份证号码不正确");
        case HolderIdentityCheck::Locked:
            return Reply::fail(-1, kMessageHolderIdentityLocked);
        case HolderIdentityCheck::NoIdentity:
            return Reply::fail(-1, "请先绑定银行卡完成实名认证");
        case HolderIdentityCheck::NoUser:
            break;
    }
    return Reply::fail(-1, "请先登录");
}

// An address a mail server takes, as the app's form checks it: a name of letters, digits and
// "._%+-" with no empty part between dots, "@", and a domain of two or more labels, none
// empty or edged by a hyphen, the last of letters only.
bool plausibleEmail(const std::string& email) {
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.size() > 254) return false;
    const std::string name = email.substr(0, at);
    const std::string domain = email.substr(at + 1);
    const auto isAlnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (char c : name)
        if (!isAlnum(c) && std::string("._%+-").find(c) == std::string::npos) return false;
    if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos)
        return false;
    std::size_t start = 0;
    int labels = 0;
    std::string last;
    while (start <= domain.size()) {
        const auto dot = std::min(domain.find('.', start), domain.size());
        last = domain.substr(start, dot - start);
        if (last.empty() || last.front() == '-' || last.back() == '-') return false;
        for (char c : last)
            if (!isAlnum(c) && c != '-') return false;
        ++labels;
        start = dot + 1;
    }
    return labels >= 2 && last.size() >= 2 && std::all_of(last.begin(), last.end(), [](char c) {
               return std::isalpha(static_cast<unsigned char>(c)) != 0;
           });
}

Reply sendContractEmail(RequestContext& ctx) {
    if (!ctx.userId || !ctx.store) return Reply::fail(-1, "请先登录");
    auto user = ctx.store->userById(*ctx.userId);
    if (!user) return Reply::fail(-1, "请先登录");
    const auto& s = user->state;
    std::string openId = ctx.text("openId").value_or("");
    if (openId.empty() || openId != stateText(s, "contractOpenId") ||
        stateInt(s, "contractOpenIdUntil", 0) < ctx.nowMs)
        return Reply::fail(-1, "身份验证已失效，请重新验证");
    std::string email = ctx.text("email").value_or("");
    if (!plausibleEmail(email)) return Reply::fail(-1, "请输入正确的邮箱地址");
    if (ctx.text("investId").value_or("").empty()) return Reply::fail(-1, "协议不存在");
    // The identity check is good for one sending.
    ctx.store->updateUserState(
        *ctx.userId,
        {{"contractOpenId", nullptr}, {"contractOpenIdUntil", nullptr}, {"email", email}});
    return Reply::ok({{"email", email}});
}

}  // namespace

void registerAccountRoutes(Router& router) {
    router.add({.method = "GET",
                .path = "v1/account/login/info",
                .auth = Auth::Required,
                .handler = loginInfo});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "unloginAccount",
                .auth = Auth::Optional,
                .connectionType = 186,
                .handler = unloginAccount});
    router.add(
        {.method = "GET", .path = "v1/account/assets", .auth = Auth::Required, .handler = assets});
    router.add({.method = "GET",
                .path = "v1/account/assets/categorys",
                .auth = Auth::Required,
                .handler = assetCategories});
    router.add({.method = "GET",
                .path = "v1/account/currentAssets/records/byCategory",
                .auth = Auth::Required,
                .handler = assetsByCategory});
    // The agreement an entry of the current-assets list opens.
    router.addContent("/home/page/agreement.html",
                      {"text/html; charset=utf-8",
                       std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                   "<title>投资协议</title></head><body><h1>投资协议</h1>"
                                   "<p>本协议由出借人与平台签订。</p></body></html>")});
    router.add({.method = "POST",
                .path = "v1/user/contract/verify/identityCard",
                .auth = Auth::Required,
                .handler = verifyIdentityCard});
    router.add({.method = "POST",
                .path = "v1/user/contract/email",
                .auth = Auth::Required,
                .handler = sendContractEmail});
    router.add({.method = "GET",
                .path = "v1/plans",
                .auth = Auth::Optional,
                .handler = [](RequestContext& ctx) {
                    return Reply::ok({{"planList", planGroups(ctx, true)}});
                }});
}

}  // namespace qvserver
