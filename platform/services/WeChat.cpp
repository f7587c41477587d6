/*
 * Plays the WeChat client through a round trip by URL. An authorization request turns the next
 * scripted answer into a callback URL under the registered app id's scheme and queues its opening
 * on the main loop. When that URL is passed to handleOpenURL, it is parsed back into a response
 * for the delegate. Registration has to come first, since both directions depend on the stored app
 * id.
 */
#include "platform/services/WeChat.h"

#include <map>

#include "platform/services/Services.h"

namespace platform::services {

namespace {

// Splits "a=1&b=2" into a map; values are taken as they are.
std::map<std::string, std::string> parseQuery(const std::string& query) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    // The <= lets an empty query make one harmless pass: start and end are 0, the empty pair is
    // skipped, and start becomes 1.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        std::size_t eq = pair.find('=');
        if (!pair.empty()) {
            if (eq == std::string::npos) {
                out[pair] = "";
            } else {
                // Splits at the first '=', so "a=1=2" gives "1=2" for "a". A repeated name keeps
                // its last value.
                out[pair.substr(0, eq)] = pair.substr(eq + 1);
            }
        }
        start = end + 1;
    }
    return out;
}

bool parseInt(const std::string& text, int& out) {
    try {
        std::size_t used = 0;
        int v = std::stoi(text, &used);
        // std::stoi accepts trailing text, so the length check rejects "12x", where only 2 of 3
        // characters are used. Empty or out-of-range text throws instead; out is untouched on each
        // failure.
        if (used != text.size()) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

WeChatStandIn::WeChatStandIn()
    : StandIn("wechat"), authAnswers_(Answer<std::string>::success("stand-in-wechat-code")) {}

void WeChatStandIn::resetState() {
    installed_ = true;
    sendSucceeds_ = true;
    appId_.clear();
    authAnswers_ = AnswerScript<std::string>(Answer<std::string>::success("stand-in-wechat-code"));
}

bool WeChatStandIn::registerApp(const std::string& appId) {
    std::lock_guard lock(mutex_);
    record("registerApp", {{"appId", appId}});
    // An empty id is refused and leaves an earlier registration in place.
    if (appId.empty()) return false;
    appId_ = appId;
    return true;
}

bool WeChatStandIn::isWXAppInstalled() {
    std::lock_guard lock(mutex_);
    record("isWXAppInstalled");
    return installed_;
}

bool WeChatStandIn::openWXApp() {
    std::lock_guard lock(mutex_);
    record("openWXApp");
    return installed_;
}

std::string WeChatStandIn::getWXAppInstallUrl() {
    std::lock_guard lock(mutex_);
    record("getWXAppInstallUrl");
    return "https://itunes.apple.com/cn/app/id414478124";
}

std::string WeChatStandIn::authCallbackURL(const std::string& appId,
                                           const WeChatAuthRequest& request,
                                           const Answer<std::string>& answer) {
    std::string url = appId + "://oauth?";
    switch (answer.outcome) {
        case Outcome::Success:
            url += "code=" + answer.value + "&state=" + request.state;
            break;
        case Outcome::Cancel:
            url += "errCode=" + std::to_string(WeChatErrCodeUserCancel) + "&state=" + request.state;
            break;
        case Outcome::Failure: {
            // A failure with code 0 would read as success on the way back, so it is sent as -1.
            long code = answer.error.code != 0 ? answer.error.code : long{WeChatErrCodeCommon};
            url += "errCode=" + std::to_string(code) + "&state=" + request.state;
            break;
        }
    }
    return url;
}

bool WeChatStandIn::sendAuthReq(const WeChatAuthRequest& request) {
    std::lock_guard lock(mutex_);
    record("sendAuthReq", {{"scope", request.scope}, {"state", request.state}});
    // WeChat refuses requests of an app it does not know, and can't answer when it is absent.
    if (!installed_ || !sendSucceeds_ || appId_.empty()) return false;
    std::string url = authCallbackURL(appId_, request, authAnswers_.next());
    answerLocked([url] { Services::shared().openAppURL(url); });
    return true;
}

bool WeChatStandIn::handleOpenURL(const std::string& url, WeChatApiDelegate& delegate) {
    WeChatResponse response;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the scheme check, so URLs that turn out not to be WeChat's appear in the
        // record too.
        record("handleOpenURL", {{"url", url}});
        // Only URLs of our registered app's scheme are WeChat's.
        if (appId_.empty() || url.rfind(appId_ + "://", 0) != 0) return false;
        std::string rest = url.substr(appId_.size() + 3);
        std::size_t q = rest.find('?');
        std::string host = rest.substr(0, q);
        auto query = parseQuery(q == std::string::npos ? "" : rest.substr(q + 1));
        response.kind = host == "oauth" ? WeChatResponse::Kind::Auth : WeChatResponse::Kind::Other;
        response.state = query["state"];
        response.code = query["code"];
        int errCode = WeChatSuccess;
        // A readable errCode takes precedence. Without one, an auth response that has no code
        // becomes the common error, so the delegate doesn't take an empty code for success.
        if (query.count("errCode") && parseInt(query["errCode"], errCode)) {
            response.errCode = errCode;
        } else if (response.kind == WeChatResponse::Kind::Auth && response.code.empty()) {
            response.errCode = WeChatErrCodeCommon;
        }
        if (response.errCode == WeChatErrCodeUserCancel) response.errStr = "user cancelled";
        if (response.errCode == WeChatErrCodeAuthDeny) response.errStr = "authorization denied";
    }
    delegate.onResp(response);
    return true;
}

void WeChatStandIn::setInstalled(bool installed) {
    std::lock_guard lock(mutex_);
    installed_ = installed;
}

bool WeChatStandIn::installed() const {
    std::lock_guard lock(mutex_);
    return installed_;
}

void WeChatStandIn::setSendSucceeds(bool succeeds) {
    std::lock_guard lock(mutex_);
    // While false, sendAuthReq returns false and queues no answer, even with WeChat installed and
    // the app registered.
    sendSucceeds_ = succeeds;
}

std::string WeChatStandIn::registeredAppId() const {
    std::lock_guard lock(mutex_);
    return appId_;
}

}  // namespace platform::services
