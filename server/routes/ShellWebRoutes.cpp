#include "server/routes/ShellWebRoutes.h"

#include <map>
#include <mutex>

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

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body>" + body + "</body></html>";
}

// Every bridge command the app knows, as the service's pages send them.
const char* const kBridgeLinks[][2] = {
    {"qvapp::home", "首页"},
    {"qvapp::plan", "计划"},
    {"qvapp::events", "发现"},
    {"qvapp::account", "我的"},
    {"qvapp::invest", "活期宝"},
    {"qvapp::login", "登录"},
    {"qvapp::h5Login", "网页登录"},
    {"qvapp::addrate", "加息计划"},
    {"qvapp::goAddRate", "新手加息"},
    {"qvapp::currentAssets", "活期资产"},
    {"qvapp::dreamPlan", "制定梦想"},
    {"qvapp::tradeRecord::{}", "交易记录"},
    {"qvapp::bindCreditCard", "绑定信用卡"},
    {"qvapp::creditCardList", "信用卡列表"},
    {"qvapp::sevenDaysPlanDetail", "七天计划详情"},
    {"qvapp::backLast", "返回"},
    {"qvapp::backAll", "关闭"},
    {"qvapp::bindCard", "绑卡"},
    {"qvapp::openWX", "打开微信"},
    {"qvapp::salaryPlan::%7B%22planId%22%3A%22p1%22%7D", "工资计划"},
};

std::string bridgePage() {
    std::string body = "<h1>桥接测试</h1><ul>";
    for (const auto& link : kBridgeLinks)
        body += std::string("<li><a href=\"") + link[0] + "\">" + link[1] + "</a></li>";
    body += "<li><a href=\"/h5/about.html\">关于</a></li></ul>";
    return page("桥接测试", body);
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
                        if (it == scripts().end()) return Reply::fail(-1, "脚本不存在");
                        script = it->second;
                    }
                    auto cipher = bodyEncrypt(script);
                    if (!cipher) return Reply::fail(-1, "系统繁忙");
                    return Reply::ok({{"encryptCode", platform::base64Encode(*cipher)}});
                }});
    router.addContent("/h5/bridge.html", {"text/html; charset=utf-8", bridgePage()});
    router.addContent("/h5/about.html",
                      {"text/html; charset=utf-8", page("关于我们", "<p>钱包理财</p>")});
    router.addContent("/h5/agreement.html",
                      {"text/html; charset=utf-8", page("服务协议", "<p>服务协议</p>")});
    router.addContent("/h5/notice.html",
                      {"text/html; charset=utf-8", page("通知", "<p>新功能上线</p>")});
}

}  // namespace qvserver
