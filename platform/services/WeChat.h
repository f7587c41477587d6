#pragma once
// The WeChat client library: registration, the installed check, opening WeChat, the
// authorization request, and the response that comes back through the app's URL opening.
//
// Ordering and threading:
//  - registerApp may be called from a background queue; the rest belongs to the main thread.
//  - An authorization answer never arrives inside sendAuthReq: the stand-in posts it to the
//    main loop as the URL by which WeChat returns to the app (Services::openAppURL). The app
//    hands that URL to handleOpenURL, which calls the delegate's onResp synchronously.
//  - Each authorization request gets at most one answer.

#include <memory>
#include <string>

#include "platform/services/StandIn.h"

namespace platform::services {

// Response error codes of the WeChat library.
enum WeChatErrorCode : int {
    WeChatSuccess = 0,
    WeChatErrCodeCommon = -1,
    WeChatErrCodeUserCancel = -2,
    WeChatErrCodeSentFail = -3,
    WeChatErrCodeAuthDeny = -4,
    WeChatErrCodeUnsupport = -5,
};

inline constexpr const char* kWeChatErrorDomain = "WeChat";

struct WeChatAuthRequest {
    std::string scope;  // "snsapi_userinfo"
    std::string state;  // routes the answer back to the asking screen
};

struct WeChatResponse {
    enum class Kind { Auth, Other };
    Kind kind = Kind::Auth;
    int errCode = WeChatSuccess;
    std::string errStr;
    std::string code;  // the authorization code (auth responses only); a secret, never log it
    std::string state;
};

// What the app implements to hear WeChat's responses.
class WeChatApiDelegate {
  public:
    virtual ~WeChatApiDelegate() = default;
    virtual void onResp(const WeChatResponse& response) = 0;
};

class WeChat {
  public:
    virtual ~WeChat() = default;
    virtual bool registerApp(const std::string& appId) = 0;
    virtual bool isWXAppInstalled() = 0;
    virtual bool openWXApp() = 0;
    virtual std::string getWXAppInstallUrl() = 0;
    // Sends the request to the WeChat app; true when it could be sent.
    virtual bool sendAuthReq(const WeChatAuthRequest& request) = 0;
    // A URL by which WeChat returned to the app. True when it was WeChat's; then the
    // delegate has heard the response.
    virtual bool handleOpenURL(const std::string& url, WeChatApiDelegate& delegate) = 0;
};

class WeChatStandIn : public StandIn, public WeChat {
  public:
    WeChatStandIn();

    bool registerApp(const std::string& appId) override;
    bool isWXAppInstalled() override;
    bool openWXApp() override;
    std::string getWXAppInstallUrl() override;
    bool sendAuthReq(const WeChatAuthRequest& request) override;
    bool handleOpenURL(const std::string& url, WeChatApiDelegate& delegate) override;

    // Configuration. Installed by default; the default authorization answer is success
    // with the code "stand-in-wechat-code". Cancel answers errCode -2; a failure answers
    // the error's code (for example WeChatErrCodeAuthDeny).
    void setInstalled(bool installed);
    bool installed() const;
    void setSendSucceeds(bool succeeds);
    AnswerScript<std::string>& authAnswers() { return authAnswers_; }
    std::string registeredAppId() const;

    // The URL by which WeChat returns an authorization answer to the app.
    static std::string authCallbackURL(const std::string& appId, const WeChatAuthRequest& request,
                                       const Answer<std::string>& answer);

  protected:
    void resetState() override;

  private:
    bool installed_ = true;
    bool sendSucceeds_ = true;
    std::string appId_;
    AnswerScript<std::string> authAnswers_;
};

}  // namespace platform::services
