/*
 * Serves the app shell's pop-up layer data, its page scripts and a set of fixed web pages. The
 * layer data and the scripts are shared state behind one mutex: the setters replace them at any
 * time, and the two request handlers copy what they need under the lock and build their replies
 * after releasing it. The pages and the logo are built once, when registerShellWebRoutes runs, and
 * do not depend on that state. Links inside the pages use the qvapp:: commands or the paths of
 * other pages registered here, so a renamed path has to be changed in both places.
 */
#include "server/routes/ShellWebRoutes.h"

#include <map>
#include <mutex>

#include "QVWireErrorCodes.h"
#include "platform/foundation/Base64.h"
#include "server/Protocol.h"
#include "server/Router.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

// One mutex guards both layerData() and scripts(). Those functions hand out bare references and
// take no lock themselves, so a caller must hold this one for as long as it uses the reference. It
// is not recursive: calling shellLayerData() while holding it would deadlock.
std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}

// The starting data asks for no pop-up: no update layer, no review request and no notification
// prompt. It stays in force until setShellLayerData replaces it.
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

// Title and body go in unescaped, because the body is markup. Text that contains < or & must be
// escaped by the caller.
std::string webPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body>" + body + "</body></html>";
}

// Every bridge command the app knows, as the service's pages send them; each link text
// is unique so a script can tap it.
const char* const kBridgeLinks[][2] = {
    {R"(qvapp::share::{"shareTitle":"钱包","shareDescription":"一起理财","shareLinkUrl":"https://m.qvwealth.test/s","wechatShareLinkUrl":"https://m.qvwealth.test/s","shareShowType":1,"shareActionType":1,"shareType":2})",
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
    // Works byte by byte, so the UTF-8 bytes of Chinese text pass through unchanged. A percent
    // sign is also left alone, which keeps escapes already present in a url from being doubled.
    // For example {"loginType":1} becomes {%22loginType%22:1}.
    std::string out;
    for (char c : url) {
        switch (c) {
            case '"':
                // A bare double quote would end the href attribute at the first JSON key and cut
                // the command short.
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
                // This one is an HTML entity, not a percent escape: the browser turns it back into
                // & when it reads the attribute, so the url keeps its separator.
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Puts the whole command table into one list, passing the url column through hrefOf and leaving
// the link text as written. The last entry is an ordinary page link, which lets a test compare
// normal navigation with the bridge commands.
std::string bridgePage() {
    std::string body = "<h1>桥接测试</h1><ul>";
    for (const auto& link : kBridgeLinks)
        body += "<li><a href=\"" + hrefOf(link[0]) + "\">" + link[1] + "</a></li>";
    body += "<li><a href=\"/h5/about.html\">关于</a></li></ul>";
    return webPage("桥接测试", body);
}

// The service agreement: headings, lists, a picture of the page's own host, inline
// styles and a link, as the service's pages carry them.
std::string agreementPage() {
    // The picture and the link use paths without a host, so they resolve against whichever address
    // served the page. Both targets are registered in registerShellWebRoutes.
    return webPage(
        "服务协议",
        "<p style=\"text-align:center\"><img src=\"/h5/logo.png\" width=\"48\" height=\"48\" "
        "alt=\"钱包\"></p>"
        "<h1 style=\"text-align:center\">橙木舟服务协议</h1>"
        "<p>欢迎使用橙木舟。请您在注册前<b>仔细阅读</b>本协议。</p>"
        "<h3>一、服务内容</h3>"
        "<ul><li>活期理财与定期计划</li><li>梦想计划与工资计划</li><li>账户与资金安全保障</li></ul>"
        "<h3>二、用户义务</h3>"
        "<p>您应妥善保管账户密码与<span style=\"color:#E64340\">交易密码</span>，"
        "因个人原因泄露造成的损失由您自行承担。</p>"
        "<p><font size=\"2\" color=\"#999999\">更新日期：2026年1月1日</font></p>"
        "<p><a href=\"/h5/about.html\">关于我们</a></p>");
}

// A small picture for the pages (a 48 x 48 orange square).
std::string pageLogoPng() {
    const int side = 48;
    std::string raw;
    for (int y = 0; y < side; ++y) {
        raw.push_back(0);  // no filter
        // The literal is appended as a C string, which works because none of its three bytes is
        // zero; a colour with a 00 byte would be cut short and the rows would lose their length. A
        // row is 1 + 48 x 3 = 145 bytes.
        for (int x = 0; x < side; ++x) raw += "\xF5\x8C\x1E";
    }
    return pngFile(side, side, 2, raw);  // 8-bit RGB
}

}  // namespace

// Replaces the whole object and merges nothing: a key missing from the new data is missing from
// later replies too. The value should be a JSON object, since the handler adds serverTime by key
// and nlohmann::json throws when that is done to an array or a string.
void setShellLayerData(const nlohmann::json& data) {
    std::lock_guard lock(stateMutex());
    layerData() = data;
}

// The return value is copied while the lock is still held, so the caller gets a snapshot that
// later changes do not touch.
nlohmann::json shellLayerData() {
    std::lock_guard lock(stateMutex());
    return layerData();
}

// A second script under the same id replaces the first.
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
                    // The handler edits this local copy, so the time stamp and the removal of the
                    // birthday stay within one reply. Editing layerData() itself would drop the
                    // birthday for signed-in users after the first guest's request.
                    nlohmann::json data;
                    {
                        std::lock_guard lock(stateMutex());
                        data = layerData();
                    }
                    // Set after the copy, so it overrides a serverTime that a test put into the
                    // layer data.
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
                    // A request without jsId is looked up as the empty id, and normally ends in
                    // the same failure as an unknown one.
                    const std::string id = ctx.text("jsId").value_or("");
                    std::string script;
                    {
                        std::lock_guard lock(stateMutex());
                        // find is used rather than the index operator, which would add an empty
                        // script for an unknown id and then report success.
                        auto it = scripts().find(id);
                        if (it == scripts().end())
                            return Reply::fail(KQVErrorCodeWebScriptUnavailable, "脚本不存在");
                        // Copied out so that the encryption below runs without the lock and does
                        // not hold up the setters or other requests.
                        script = it->second;
                    }
                    // A failed encryption gives the same error code as an unknown id; the message
                    // alone tells the two apart.
                    auto cipher = bodyEncrypt(script);
                    if (!cipher) return Reply::fail(KQVErrorCodeWebScriptUnavailable, "系统繁忙");
                    // The cipher is raw bytes, which a JSON string cannot carry because it must be
                    // valid UTF-8, hence the Base64 text.
                    return Reply::ok({{"encryptCode", platform::base64Encode(*cipher)}});
                }});
    // The page text is fixed from here on. A new bridge command needs an entry in kBridgeLinks and
    // no change here.
    router.addContent("/h5/bridge.html", {"text/html; charset=utf-8", bridgePage()});
    router.addContent("/h5/about.html",
                      {"text/html; charset=utf-8",
                       webPage("关于我们",
                               "<h2>橙木舟</h2><p>让每一分钱都有计划。</p>"
                               "<p><a href=\"/h5/agreement.html\">服务协议</a></p>")});
    router.addContent("/h5/agreement.html", {"text/html; charset=utf-8", agreementPage()});
    router.addContent(
        "/h5/notice.html",
        {"text/html; charset=utf-8", webPage("通知",
                                             "<h2>新功能上线</h2><p>梦想计划支持<b>自动转入</b>，"
                                             "详见<a href=\"/h5/about.html\">关于我们</a>。</p>")});
    // The agreement page shows this picture by the same path.
    router.addContent("/h5/logo.png", {"image/png", pageLogoPng()});
    // Pages the app opens under the web root.
    router.addContent("/app/invite_circle.html",
                      {"text/html; charset=utf-8",
                       webPage("邀请好友",
                               "<h2>邀请好友一起理财</h2><p>好友通过您的邀请注册并投资，"
                               "双方各得<b style=\"color:#E64340\">加息券</b>一张。</p>"
                               "<ol><li>分享邀请链接给好友</li><li>好友注册并完成首笔投资</li>"
                               "<li>加息券自动发放到账户</li></ol>")});
    router.addContent("/app/replacePhone.html",
                      {"text/html; charset=utf-8",
                       webPage("更换手机号协议",
                               "<h2>更换手机号协议</h2><p>更换绑定手机号后，原手机号将"
                               "不能再登录本账户，账户资产不受影响。</p><p>请确认新手机号"
                               "为本人使用，并妥善保管短信验证码。</p>")});
    // The links here are written with %22 by hand because this body does not go through hrefOf.
    // The planType value picks the plan: 1 in the rent link, 2 in the mortgage link and in the
    // list link.
    router.addContent(kRentPlanEntryPagePath,
                      {"text/html; charset=utf-8",
                       webPage("房租房贷计划",
                               "<h1>房租房贷计划</h1><p>按月自动还租还贷，省心不逾期。</p><ul>"
                               "<li><a href=\"qvapp::rentOrMortgagePlan::{%22planType%22:1}\">"
                               "设置房租计划</a></li>"
                               "<li><a href=\"qvapp::rentOrMortgagePlan::{%22planType%22:2}\">"
                               "设置房贷计划</a></li>"
                               "<li><a href=\"qvapp::rentOrMortgagePlanList::{%22planType%22:2}"
                               "\">我的房租房贷计划</a></li></ul>")});
    // The path comes from the header's constant, so other code can link to this page without
    // repeating the text.
    router.addContent(kCreditCardEntryPagePath,
                      {"text/html; charset=utf-8",
                       webPage("信用卡还款",
                               "<h1>信用卡还款</h1><p>余额还信用卡，到期自动还款。</p><ul>"
                               "<li><a href=\"qvapp::creditCardList\">我的信用卡</a></li>"
                               "<li><a href=\"qvapp::bindCreditCard\">添加信用卡</a></li>"
                               "</ul>")});
    router.addContent("/app/safety_tips.html",
                      {"text/html; charset=utf-8",
                       webPage("换卡安全须知",
                               "<h2>换卡安全须知</h2><ol><li>新卡须为本人名下的借记卡。</li>"
                               "<li>换卡期间账户资产安全不受影响，在途交易完成后方可换卡。</li>"
                               "<li>请勿向任何人透露短信验证码和支付密码。</li></ol>")});
    router.addContent("/activity/team/index.html",
                      {"text/html; charset=utf-8",
                       webPage("橙木舟介绍",
                               "<h2>橙木舟</h2><p>专注个人理财的移动平台，让每一分钱都有计划。"
                               "</p><p><a href=\"/h5/about.html\">关于我们</a></p>")});
    router.addContent("/app/convertgold.html",
                      {"text/html; charset=utf-8",
                       webPage("体验金说明",
                               "<h2>体验金说明</h2><p>体验金在有效期内按约定年化收益计息，"
                               "到期后收益转入账户余额，体验金本金自动收回。</p>")});
    // Pages the replies link to: the agreements of the purchase, add-rate and seven-days
    // pages, the credit-card list and the salary plan offered after a rent plan.
    const char* const kLinkedPages[][3] = {
        {"/h5/agreement/invest.html", "委托投资协议(范本)",
         "<h2>委托投资协议(范本)</h2><p>您委托本平台将转入的资金投资于约定的产品，"
         "收益按产品页所示的年化收益率计算，以实际到账为准。</p>"},
        {"/h5/agreement/risk.html", "风险提示书",
         "<h2>风险提示书</h2><p>理财非存款，产品有风险，投资须谨慎。过往收益不代表"
         "未来表现。</p>"},
        {"/h5/agreement/pay.html", "支付服务协议",
         "<h2>支付服务协议</h2><p>银行卡支付由您的发卡行完成，每笔支付须经支付密码"
         "或短信验证码确认。</p>"},
        {"/h5/agreement/sevenDays.html", "7天计划服务协议",
         "<h2>7天计划服务协议</h2><p>加入后资金锁定7天，期满本金与收益自动转入"
         "活期宝。</p>"},
        {"/h5/creditCardList.html", "我的信用卡",
         "<h2>我的信用卡</h2><p><a href=\"qvapp::creditCardList\">查看我的信用卡</a></p>"},
        {"/h5/salaryPlanIntroduce.html", "工资计划",
         "<h2>工资计划</h2><p>每月工资到账后自动转入活期宝。</p><p><a href=\"qvapp::"
         "salaryPlan::{%22planId%22:%22salary-1%22}\">加入工资计划</a></p>"},
    };
    // The columns are path, title and body. An entry added to the table is served without further
    // code.
    for (const auto& page : kLinkedPages)
        router.addContent(page[0], {"text/html; charset=utf-8", webPage(page[1], page[2])});
    router.addContent("/app/fingerprintProtocol.html",
                      {"text/html; charset=utf-8",
                       webPage("指纹解锁协议",
                               "<h2>指纹解锁协议</h2><p>指纹信息仅保存在您的手机中，"
                               "本应用不会读取或上传。</p><p>开启后，可用指纹代替手势密码"
                               "解锁应用。</p>")});
}

}  // namespace qvserver
