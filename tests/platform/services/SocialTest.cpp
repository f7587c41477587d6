// WeChat authorization, the QQ and Weibo clients, and the share kit.

#include <string>
#include <vector>

#include "ServicesFixture.h"

using namespace platform::services;
using svc_test::ServicesTest;

namespace {

const char* const kAppId = "wx0123456789abcdef";

struct ResponseLog : WeChatApiDelegate {
    std::vector<WeChatResponse> responses;
    void onResp(const WeChatResponse& r) override { responses.push_back(r); }
};

class WeChatTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // What the application's open-URL entry does with a WeChat URL.
        services().setOpenAppURLHandler([this](const std::string& url) {
            // Logged before it is handled, so opened.back() is the URL that led to the latest
            // response.
            opened.push_back(url);
            wechat().handleOpenURL(url, log);
        });
    }
    WeChatStandIn& wechat() { return services().wechat(); }
    std::vector<std::string> opened;
    ResponseLog log;
};

TEST_F(WeChatTest, AuthorizationAnswerReturnsThroughTheAppURLToOnResp) {
    struct Case {
        const char* name;
        Answer<std::string> answer;
        // A scripted failure passes its own code through, as with WeChatErrCodeAuthDeny, while a
        // cancel turns into WeChatErrCodeUserCancel. Both come with an empty code.
        int errCode;
        std::string code;
    };
    const Case cases[] = {
        {"approved", Answer<std::string>::success("AUTH-CODE-1"), WeChatSuccess, "AUTH-CODE-1"},
        {"cancelled", Answer<std::string>::cancel(), WeChatErrCodeUserCancel, ""},
        {"denied",
         Answer<std::string>::failure(serviceError(kWeChatErrorDomain, WeChatErrCodeAuthDeny, "")),
         WeChatErrCodeAuthDeny, ""},
    };
    // Once is enough for the three cases, because the services are not reset between them.
    ASSERT_TRUE(wechat().registerApp(kAppId));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.responses.clear();
        wechat().authAnswers().enqueue(c.answer);
        // True means that the request went out, not that the user agreed: the cancelled and denied
        // cases return true as well.
        EXPECT_TRUE(wechat().sendAuthReq({"snsapi_userinfo", "QVFirstRegistViewController"}));
        EXPECT_TRUE(log.responses.empty());
        runLoop();
        // The second turn would bring out a response delivered twice.
        runLoop();
        ASSERT_EQ(log.responses.size(), 1u);
        const WeChatResponse& r = log.responses[0];
        EXPECT_EQ(r.kind, WeChatResponse::Kind::Auth);
        EXPECT_EQ(r.errCode, c.errCode);
        EXPECT_EQ(r.code, c.code);
        // The state sent with the request comes back unchanged, for a refusal as well as for an
        // approval.
        EXPECT_EQ(r.state, "QVFirstRegistViewController");
        EXPECT_EQ(opened.back().rfind(std::string(kAppId) + "://oauth?", 0), 0u);
    }
    auto sent = wechat().lastCall("sendAuthReq");
    EXPECT_EQ(sent->args["scope"], "snsapi_userinfo");
}

TEST_F(WeChatTest, NoAnswerWithoutWeChatOrWithoutRegistration) {
    EXPECT_FALSE(wechat().sendAuthReq({"snsapi_userinfo", "s"})) << "not registered yet";
    wechat().registerApp(kAppId);
    wechat().setInstalled(false);
    EXPECT_FALSE(wechat().isWXAppInstalled());
    EXPECT_FALSE(wechat().sendAuthReq({"snsapi_userinfo", "s"}));
    EXPECT_FALSE(wechat().openWXApp());
    runLoop();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.responses.empty());
    // Refused requests are recorded all the same: one made before registration, one with WeChat
    // not installed. Neither opened a URL.
    EXPECT_EQ(wechat().callCount("sendAuthReq"), 2u);
}

TEST_F(WeChatTest, OnlyURLsOfTheRegisteredAppAreWeChats) {
    wechat().registerApp(kAppId);
    // Has the shape of an authorization answer but another app's scheme. The scheme decides: such
    // a URL is turned down and the delegate hears nothing.
    EXPECT_FALSE(wechat().handleOpenURL("wxffffffffffffffff://oauth?code=x&state=s", log));
    EXPECT_FALSE(wechat().handleOpenURL("qvapp://oauth?code=x", log));
    EXPECT_TRUE(log.responses.empty());
    // The registered scheme with something other than oauth behind it is still taken, and reported
    // as Kind::Other.
    EXPECT_TRUE(wechat().handleOpenURL(std::string(kAppId) + "://pay?errCode=0", log));
    ASSERT_EQ(log.responses.size(), 1u);
    EXPECT_EQ(log.responses[0].kind, WeChatResponse::Kind::Other);
}

class ShareKitTest : public ServicesTest {
  protected:
    ShareKitStandIn& kit() { return services().shareKit(); }
    // What the app's share manager does at start-up.
    void registerAll() {
        kit().registerActivePlatforms(
            {SharePlatformWechat, SharePlatformQQ, SharePlatformSinaWeibo},
            [this](int p) {
                // The import step connects the client and the next callback fills in its keys;
                // logging both in one list shows whether the kit finishes one platform before it
                // begins the next.
                order.push_back("import " + std::to_string(p));
                if (p == SharePlatformWechat) kit().connectWeChat();
                if (p == SharePlatformQQ) kit().connectQQ();
                if (p == SharePlatformSinaWeibo) kit().connectWeibo();
            },
            [this](int p, SharePlatformConfiguration& config) {
                order.push_back("configure " + std::to_string(p));
                if (p == SharePlatformWechat) config.setupWeChat(kAppId, "wechat-secret");
                if (p == SharePlatformQQ)
                    config.setupQQ("1100000000", "qqkey", ShareAuthType::Both);
                if (p == SharePlatformSinaWeibo) {
                    config.setupSinaWeibo("2000000000", "weibo-secret", "https://example.com/cb",
                                          ShareAuthType::Both);
                }
            });
    }
    // The target is the one value a caller chooses; the content is fixed because the test that
    // uses it looks at the resulting state.
    static ShareParams weChatParams(int target) {
        ShareParams params;
        params.setupWeChatParams("desc", "title", "https://example.com/w", "img", "img", "", "", "",
                                 "", ShareContentWebPage, target);
        params.enableUseClientShare();
        return params;
    }
    std::vector<std::string> order;
};

TEST_F(ShareKitTest, RegistrationImportsThenConfiguresEachPlatformInOrder) {
    registerAll();
    // The platforms come in the order they were listed: WeChat is 997, QQ 998 and Sina Weibo 1.
    // The order is not by number.
    EXPECT_EQ(order, (std::vector<std::string>{"import 997", "configure 997", "import 998",
                                               "configure 998", "import 1", "configure 1"}));
    EXPECT_EQ(kit().configuration(SharePlatformWechat)["appId"], kAppId);
    EXPECT_EQ(kit().configuration(SharePlatformSinaWeibo)["redirectUri"], "https://example.com/cb");
    EXPECT_TRUE(kit().isConnected(SharePlatformQQ));
}

TEST_F(ShareKitTest, ShareStatesReachTheHandlerOnceAndFailuresAreHonest) {
    struct Case {
        const char* name;
        bool registered;
        bool wechatInstalled;
        // nullopt queues nothing, which leaves a registered share with its default, Success.
        std::optional<Answer<NoValue>> scripted;
        ShareResponseState expected;
    };
    const Case cases[] = {
        {"shared", true, true, std::nullopt, ShareResponseState::Success},
        {"user cancelled in WeChat", true, true, Answer<NoValue>::cancel(),
         ShareResponseState::Cancel},
        {"WeChat failed", true, true,
         Answer<NoValue>::failure(serviceError(kShareErrorDomain, 9, "x")),
         ShareResponseState::Fail},
        {"never registered", false, true, std::nullopt, ShareResponseState::Fail},
        {"WeChat missing", true, false, std::nullopt, ShareResponseState::Fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "never registered" case would inherit the registration of the cases
        // before it.
        services().reset();
        if (c.registered) registerAll();
        // Set after the reset, which would otherwise undo it. In the "WeChat missing" case
        // registration has already run, so the failure comes from the share itself.
        services().wechat().setInstalled(c.wechatInstalled);
        if (c.scripted) kit().shareAnswers().enqueue(*c.scripted);
        std::vector<ShareResponseState> states;
        // The timeline is not in the registered list; registering SharePlatformWechat covers it,
        // as the "shared" case shows.
        kit().share(SharePlatformWechatTimeline, weChatParams(SharePlatformWechatTimeline),
                    [&](ShareResponseState s, const platform::Error*) { states.push_back(s); });
        EXPECT_TRUE(states.empty());
        runLoop();
        // Comparing the whole vector also checks that the handler ran exactly once, for failures
        // as for successes.
        EXPECT_EQ(states, std::vector<ShareResponseState>{c.expected});
    }
}

TEST_F(ShareKitTest, ShareIsRecordedWithItsParametersEvenWithoutAHandler) {
    registerAll();
    ShareParams params;
    params.setupSinaWeiboParams("deschttp://example.com", "title", "img", "", 0, 0, "",
                                ShareContentAuto);
    params.enableUseClientShare();
    // A null state handler is accepted: the share is still recorded, with hasStateHandler as
    // false.
    kit().share(SharePlatformSinaWeibo, params, nullptr);
    runLoop();
    auto call = kit().lastCall("share");
    // Stops the test if no share was recorded, since the checks below read through call.
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args["platform"], SharePlatformSinaWeibo);
    EXPECT_EQ(call->args["params"]["text"], "deschttp://example.com");
    EXPECT_EQ(call->args["params"]["type"], ShareContentAuto);
    EXPECT_EQ(call->args["params"]["clientShare"], true);
    EXPECT_EQ(call->args["hasStateHandler"], false);
}

TEST_F(ShareKitTest, InstallPagesOfTheClientApps) {
    EXPECT_FALSE(services().wechat().getWXAppInstallUrl().empty());
    EXPECT_FALSE(services().qq().getQQInstallUrl().empty());
    EXPECT_FALSE(services().weibo().getWeiboAppInstallUrl().empty());
    services().weibo().setInstalled(false);
    EXPECT_FALSE(services().weibo().isWeiboAppInstalled());
    // Taking Weibo away leaves QQ installed: each client keeps its own state.
    EXPECT_TRUE(services().qq().isQQInstalled());
}

}  // namespace
