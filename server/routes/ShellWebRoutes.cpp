#include "server/routes/ShellWebRoutes.h"

#include <map>
#include <mutex>

#include "QVWireErrorCodes.h"
#include "platform/foundation/Base64.h"
#include "server/Protocol.h"
#include "server/Router.h"

namespace qvserver {

namespace {

std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}

nlohmann::json& layerData() {
    static nlohmann::json data = {
        {"versionUpdateInfo", {{"latestVersion", ""}, {"updateType", 0}, {"isShowUpdateLayer", 0}}},
        {"giveMePraiseInfo", {{"reviewStatus", 0}}},
        {"notificationInfo", {{"showStatus", 0}}},
    };
    return data;
}

std::map<std::string, std::string>& scripts() {
    static std::map<std::string, std::string> table;
    return table;
}

std::string webPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body>" + body + "</body></html>";
}

// Every bridge command the app knows, as the service's pages send them; each link text
// is unique so a script can tap it.
const char* const kBridgeLinks[][2] = {
    {R"(qvapp::share::{"shareTitle":"钱包","shareContent":"一起理财","shareLinkUrl":"https://m.qvwealth.test/s","shareShowType":1,"shareActionType":1,"shareType":2})",
     "分享给微信好友"},
    {"qvapp::addrate::g1::1000::3::8", "体验金加息"},
    {R"(qvapp::addrate::{"activityId":"a1"})", "限时加息"},
    {"qvapp::addrate", "加息计划"},
    {"qvapp::goAddRate::g1::1000::3::8", "体验金新手加息"},
    {"qvapp::goAddRate", "新手加息"},
    {"qvapp::login", "登录"},
    {R"(qvapp::login::{"loginType":1})", "带参数登录"},
    {"qvapp::invest", "活期宝"},
    {"qvapp::home", "首页"},
    {"qvapp::plan", "计划"},
    {"qvapp::events", "发现"},
    {"qvapp::account", "我的"},
    {"qvapp::feedback", "意见反馈"},
    {"qvapp::currentAssets", "活期资产"},
    {"qvapp::h5Login", "网页登录"},
    {"qvapp::experienceGold", "我的体验金"},
    {"qvapp::dreamPlan", "制定梦想"},
    {"qvapp::bindCreditCard", "绑定信用卡"},
    {"qvapp::creditCardList", "信用卡列表"},
    {R"(qvapp::rentOrMortgagePlan::{"planType":1})", "房租计划"},
    {R"(qvapp::rentOrMortgagePlanList::{"planType":2})", "房贷计划列表"},
    {"qvapp::updateApp", "检查更新"},
    {R"(qvapp::actionLogin::{"goType":2})", "登录后前往"},
    {R"(qvapp::salaryPlan::{"planId":"p1"})", "工资计划"},
    {R"(qvapp::salaryPlanDetail::{"planId":"p1"})", "工资计划详情"},
    {"qvapp::tradeRecord::{}", "交易记录"},
    {R"(qvapp::addRateDetailList::{"investId":"i1"})", "加息明细"},
    {R"(qvapp::dreamPlanDetailList::{"planId":"d1"})", "梦想计划明细"},
    {"qvapp::backLast", "返回"},
    {"qvapp::backAll", "关闭"},
    {R"(qvapp::dreamPlanDetail::{"planId":"d1"})", "梦想计划详情"},
    {"qvapp::dreamPlanCurrentList::{}", "梦想计划列表"},
    {R"(qvapp::sevenDaysPlanAmount::{"planId":"s1"})", "七天计划金额"},
    {R"(qvapp::sevenDaysPlanPurchase::{"planId":"s1"})", "七天计划购买"},
    {R"(qvapp::rightItems::[{"type":2,"content":{"linkUrl":"/h5/about.html"},"text":"说明"}])",
     "右上角按钮"},
    {R"(qvapp::loadJs::{"jsId":"none","encryptCode":"x","urlHost":"none.test","linkUrl":"/h5/about.html"})",
     "页面脚本"},
    {"qvapp::sevenDaysPlanDetail", "七天计划详情"},
    {"qvapp::openWX", "打开微信"},
    {"qvapp::bindCard", "绑卡"},
};

// An href attribute keeps its JSON: only the characters HTML and URLs would take apart
// are escaped.
std::string hrefOf(const std::string& url) {
    std::string out;
    for (char c : url) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case ' ':
                out += "%20";
                break;
            case '<':
                out += "%3C";
                break;
            case '>':
                out += "%3E";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string bridgePage() {
    std::string body = "<h1>桥接测试</h1><ul>";
    for (const auto& link : kBridgeLinks)
        body += "<li><a href=\"" + hrefOf(link[0]) + "\">" + link[1] + "</a></li>";
    body += "<li><a href=\"/h5/about.html\">关于</a></li></ul>";
    return webPage("桥接测试", body);
}

}  // namespace

void setShellLayerData(const nlohmann::json& data) {
    std::lock_guard lock(stateMutex());
    layerData() = data;
}

void setShellWebScript(const std::string& jsId, const std::string& script) {
    std::lock_guard lock(stateMutex());
    scripts()[jsId] = script;
}

void registerShellWebRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "v3/loadLayerInfo",
                .auth = Auth::Optional,
                .connectionType = 323,
                .handler = [](RequestContext& ctx) {
                    nlohmann::json data;
                    {
                        std::lock_guard lock(stateMutex());
                        data = layerData();
                    }
                    data["serverTime"] = ctx.nowMs;
                    // A guest never gets the birthday of anyone.
                    if (!ctx.userId) data.erase("birthdayInfo");
                    return Reply::ok(data);
                }});
    router.add({.protocol = Protocol::New,
                .method = "GET",
                .path = "v1/resource/creditCard/js",
                .auth = Auth::Optional,
                .handler = [](RequestContext& ctx) {
                    const std::string id = ctx.text("jsId").value_or("");
                    std::string script;
                    {
                        std::lock_guard lock(stateMutex());
                        auto it = scripts().find(id);
                        if (it == scripts().end())
                            return Reply::fail(KQVErrorCodeWebScriptUnavailable, "脚本不存在");
                        script = it->second;
                    }
                    auto cipher = bodyEncrypt(script);
                    if (!cipher) return Reply::fail(KQVErrorCodeWebScriptUnavailable, "系统繁忙");
                    return Reply::ok({{"encryptCode", platform::base64Encode(*cipher)}});
                }});
    router.addContent("/h5/bridge.html", {"text/html; charset=utf-8", bridgePage()});
    router.addContent("/h5/about.html",
                      {"text/html; charset=utf-8", webPage("关于我们", "<p>钱包理财</p>")});
    router.addContent("/h5/agreement.html",
                      {"text/html; charset=utf-8", webPage("服务协议", "<p>服务协议</p>")});
    router.addContent("/h5/notice.html",
                      {"text/html; charset=utf-8", webPage("通知", "<p>新功能上线</p>")});
}

}  // namespace qvserver
