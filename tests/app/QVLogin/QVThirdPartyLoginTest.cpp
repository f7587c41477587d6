// WeChat login: the authorization request, the two request bodies and the reply parser, and
// the roads against qv-server: an answer for a bound account logs in, one for an unbound
// account goes on to the binding in login step two, answers with another state or an error
// reach nobody.

#include <QVBuildSettings.h>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVLogin/Model/QVLoginBuilder.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginMgr.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginRequests.h"
#include "QVMain/AppDelegate.h"
#include "server/routes/LoginRoutes.h"
#include "server/routes/ThirdPartyLoginRoutes.h"
#include "tests/app/QVLogin/QVSecondRegistTestFixture.h"

namespace {

using nlohmann::json;
using platform::services::WeChatResponse;

// Runs the shared manager against a recording WeChat service, so what counts is the number of
// calls and their arguments; no server takes part.
TEST_F(QVSecondRegistTest, AuthorizationAsksWeChatOnlyForWeChatAndOnlyWhenInstalled) {
    auto& wechat = platform::services::Services::shared().wechat();
    auto& manager = QVThirdPartyLoginMgr::sharedThirdPartyLoginMgr();
    struct Case {
        long type;
        bool installed;
        std::size_t requests;
        std::string uninstalledName;
    };
    // Type 1 with WeChat installed sends one request; type 1 without it sends none and reports the
    // name "微信". Types 2 and 0 neither send nor report, type 0 not even when WeChat is missing.
    const Case cases[] = {
        {1, true, 1, ""}, {1, false, 0, "微信"}, {2, true, 0, ""}, {0, false, 0, ""}};
    for (const auto& c : cases) {
        // Must come before each case: the second one expects 0 calls right after the first has
        // made one.
        wechat.reset();
        wechat.setInstalled(c.installed);
        std::string heard;
        // The block writes into a string that lives for one pass of the loop, so each pass
        // installs its own before it asks for authorization.
        manager.setUninstalledThirdPartyEventBlock(
            [&heard](const std::string& name) { heard = name; });
        manager.handleThirdPartyAuthorization(c.type, KQVThirdPartyStateFirstRegist);
        EXPECT_EQ(wechat.callCount("sendAuthReq"), c.requests) << c.type << c.installed;
        EXPECT_EQ(heard, c.uninstalledName) << c.type << c.installed;
        if (c.requests) {
            auto call = wechat.lastCall("sendAuthReq");
            EXPECT_EQ(call->args.value("scope", ""), "snsapi_userinfo");
            // The receiver's name and a one-time random part.
            EXPECT_EQ(call->args.value("state", "").rfind("QVFirstRegistViewController.", 0), 0u);
        }
    }
    // The manager is shared and outlives this test, while the last block still refers to a string
    // that is gone. Left in place, a later report would write through a dangling reference.
    manager.setUninstalledThirdPartyEventBlock(nullptr);
    platform::RunLoop::main().runUntilIdle();
}

TEST(QVThirdPartyLoginRequestTest, BodiesCarryTheSessionPrefixTheCodeAndTheLoginSign) {
    auto login = QVThirdPartyLoginBuilder::jsonBuilderWithSelfClass();
    login->buildPostData("abc", QVThirdPartyTypeWeChat);
    // 18 is the length of "v2/thirdPartyLogin", so only the end of the URL is compared and the
    // configured base address does not matter.
    EXPECT_EQ(login->requestURL().substr(login->requestURL().size() - 18), "v2/thirdPartyLogin");
    // Logged out: empty user id and token, then the verification sign.
    EXPECT_EQ(login->postData().rfind("userId=&token=&verificationSign=", 0), 0u);
    // Code, type and device sign are matched as one run, which fixes their order as well as their
    // values. The value of the verification sign before them is left open.
    EXPECT_NE(login->postData().find("&tokenCode=abc&thirdType=1&deviceSign="), std::string::npos);

    auto bind = QVThirdPartyBindAccountBuilder::jsonBuilderWithSelfClass();
    // An empty bind token must still travel as "bindToken=" with nothing behind it; the search
    // below would fail if the field were dropped.
    bind->buildPostData("", "13912345678", "123456");
    const std::string& body = bind->postData();
    EXPECT_NE(body.find("&latitude=&longitude=&bindToken=&phoneNumber="), std::string::npos);
    // The expected sign is worked out from the plain number and the code, although the number in
    // the body itself is encrypted.
    EXPECT_NE(body.find("&authCode=123456&sign=" +
                        QVLoginBuilder::loginSign("13912345678", "123456") + "&deviceSign="),
              std::string::npos);
    EXPECT_EQ(body.find("13912345678"), std::string::npos);  // the number travels encrypted
}

TEST(QVThirdPartyLoginRequestTest, ParserReadsTheStatusAndFillsTheRecordOrTheBindItem) {
    // Wraps the given data in the envelope of a successful reply, error 0, so that the cases
    // differ only in "data".
    auto reply = [](json data) {
        return json{{"control", {{"type", 187}, {"error", 0}}}, {"data", std::move(data)}};
    };
    auto parser = QVThirdPartyLoginParser::jsonParserWithSelfClass();
    parser->setSourceData(reply({{"bindStatus", 1},
                                 {"account", {{"userId", "u1"}, {"phoneNumber", "13800000001"}}},
                                 {"tokenInfo", {{"token", "t1"}}}}));
    EXPECT_EQ(parser->thirdPartyLoginBindStatus(), 1);
    EXPECT_EQ(parser->loginInfo().userId, "u1");
    EXPECT_EQ(parser->loginInfo().token, "t1");

    parser = QVThirdPartyLoginParser::jsonParserWithSelfClass();
    parser->setSourceData(reply({{"bindStatus", 2}, {"bindTitle", "小明"}}));
    EXPECT_EQ(parser->thirdPartyLoginBindStatus(), 2);
    // The reply names no bindToken, and the item then holds an empty string while the title is
    // still filled in.
    EXPECT_EQ(parser->thirdPartyBindItem().bindToken, "");
    EXPECT_EQ(parser->thirdPartyBindItem().bindTitle, "小明");

    // No status: 0. A reply without "data" never reports the previous reply's status.
    parser = QVThirdPartyLoginParser::jsonParserWithSelfClass();
    parser->setSourceData(reply(json::object()));
    EXPECT_EQ(parser->thirdPartyLoginBindStatus(), 0);
    // Puts a 1 into the parser first, so that a status carried over into the next reply would show
    // up as 1 instead of 0.
    parser->setSourceData(reply({{"bindStatus", 1}}));
    parser = QVThirdPartyLoginParser::jsonParserWithSelfClass();
    parser->setSourceData({{"control", {{"type", 187}, {"error", 0}}}});
    EXPECT_EQ(parser->thirdPartyLoginBindStatus(), 0);
}

// The shell's WeChat receiver with login step one's block: the code goes to the server as
// the WeChat login, and the parsed reply is kept.
class QVThirdPartyRoadsTest : public QVSecondRegistTest {
  protected:
    // Passes the delegate call on to a function, which lets the fixture handle replies in heard().
    // The function is called unchecked, so onReply has to be set before a request leaves.
    struct Replies : QVConnectionItemDelegate {
        std::function<void(const std::shared_ptr<QVConnectionItem>&,
                           const std::optional<QVNetworkError>&)>
            onReply;
        void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                              const std::optional<QVNetworkError>& error) override {
            onReply(item, error);
        }
    };

    void SetUp() override {
        QVSecondRegistTest::SetUp();
        replies_ = std::make_shared<Replies>();
        replies_->onReply = [this](const auto& item, const auto& error) { heard(item, error); };
        delegate_ = std::make_shared<AppDelegate>();
        // Runs when the delegate accepts a WeChat answer. From here a code goes through
        // sendLogin() to the server and comes back through heard().
        delegate_->setThirdPartyLoginBlock([this](const std::string& code) { sendLogin(code); });
    }
    void TearDown() override {
        // Comes first because onReply captures the fixture, and the base teardown still runs the
        // main loop, where a late reply could otherwise call into it.
        QVNetInterface::sharedNetInterface().removeConnectionItem(replies_.get());
        delegate_.reset();
        QVSecondRegistTest::TearDown();
    }
    void sendLogin(const std::string& code) {
        auto builder = QVThirdPartyLoginBuilder::jsonBuilderWithSelfClass();
        builder->buildPostData(code, QVThirdPartyTypeWeChat);
        auto item =
            QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(), replies_);
        item->setConnectionType(QVConnectionTypeThirdPartyLogin);
        item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
        item->setIsLimitTime(false);
        QVNetInterface::sharedNetInterface().addConnectionItem(item);
    }
    // A failed assertion leaves only this function. status_ then stays at the -1 set by answer(),
    // so a reply with an error, of another type or refused by the server also fails the status
    // check in the test.
    void heard(const std::shared_ptr<QVConnectionItem>& item,
               const std::optional<QVNetworkError>& error) {
        ASSERT_FALSE(error);
        auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
        ASSERT_TRUE(response);
        auto parser = QVThirdPartyLoginParser::jsonParserWithSelfClass();
        parser->setSourceData(*response);
        ASSERT_EQ(parser->type(), QVConnectionTypeThirdPartyLogin);
        ASSERT_TRUE(parser->isSuccess()) << parser->message().value_or("");
        // The results are copied into the fixture, where a test can read them after the local
        // parser pointer is gone. They stay until the next accepted reply.
        status_ = parser->thirdPartyLoginBindStatus();
        loginInfo_ = parser->loginInfo();
        bindItem_ = parser->thirdPartyBindItem();
    }
    void answer(const std::string& code,
                const std::string& receiver = KQVThirdPartyStateFirstRegist,
                int errCode = platform::services::WeChatSuccess) {
        // -1 is none of the statuses the tests expect from a reply (0, 1 or 2), so it means that
        // no reply was taken in since this call.
        status_ = -1;
        WeChatResponse response;
        response.code = code;
        response.state = AppDelegate::issueWeChatAuthState(receiver);  // the app asked first
        response.errCode = errCode;
        delegate_->onResp(response);
        // Also holds when the delegate dropped the answer and nothing was sent, which is what the
        // refusal cases rely on.
        ASSERT_TRUE(waitForReplies());
    }

    std::shared_ptr<Replies> replies_;
    std::shared_ptr<AppDelegate> delegate_;
    std::int64_t status_ = -1;
    QVLoginInfo loginInfo_;
    QVThirdPartyBindItem bindItem_;
};

TEST_F(QVThirdPartyRoadsTest, ABoundAccountLogsInAndAnswersForOthersReachNobody) {
    auto& server = startServer();
    auto user = server.createUserWithSession("13800000001");
    ASSERT_TRUE(user);
    // The server needs both steps: the code leads to the WeChat identity "wx-bound", and that
    // identity leads to the user. Without the second one the reply would ask for a binding.
    qvserver::setWeChatIdentity(server.core(), "code-bound", {"wx-bound", "小明", ""});
    qvserver::bindWeChatIdentity(server.core(), "wx-bound", user->userId);

    answer("code-bound");
    EXPECT_EQ(status_, 1);
    EXPECT_EQ(loginInfo_.userId, user->userId);
    EXPECT_EQ(loginInfo_.phoneNumber, "13800000001");
    EXPECT_FALSE(loginInfo_.token.empty());
    EXPECT_NE(loginInfo_.token, user->token);  // a new session

    // The settings page's state, a cancelled or refused authorization: no request at all.
    const int sent = requestsTo(server, "v2/thirdPartyLogin");
    answer("code-bound", KQVThirdPartyStateMySetting);
    answer("code-bound", "QVSomeOtherScreen");
    // Built by hand instead of through answer(), because answer() issues a state first. This one
    // carries the bare receiver name without the random part.
    WeChatResponse madeUp;  // an answer to no request of the app's
    madeUp.code = "code-bound";
    madeUp.state = KQVThirdPartyStateFirstRegist;
    delegate_->onResp(madeUp);
    answer("code-bound", KQVThirdPartyStateFirstRegist,
           platform::services::WeChatErrCodeUserCancel);
    answer("code-bound", KQVThirdPartyStateFirstRegist, platform::services::WeChatErrCodeAuthDeny);
    // The count covers all five answers above. status_ speaks only for the last answer(), since
    // each call sets it back to -1.
    EXPECT_EQ(requestsTo(server, "v2/thirdPartyLogin"), sent);
    EXPECT_EQ(status_, -1);
}

TEST_F(QVThirdPartyRoadsTest, AnUnboundAccountBindsThePhoneInStepTwoAndThenLogsInDirectly) {
    auto& server = startServer();
    // No identity was set up for this code, so the server makes one up; the test later looks up
    // its open id by the same code.
    answer("code-new");
    ASSERT_EQ(status_, 2);
    EXPECT_FALSE(bindItem_.bindToken.empty());
    EXPECT_EQ(bindItem_.bindTitle, "微信用户");

    openStepTwo(bindMode(std::make_shared<QVThirdPartyBindItem>(bindItem_)));
    // Step two focuses the code boxes after a delay on the manual clock; without this step the
    // typed digits would have no field to go to.
    advance(1.5);
    std::string code = server.store().issueSmsCode(kPhone, qvserver::kLoginSmsPurpose);

    // A wrong code is refused without using up the bind token.
    std::string wrong = code;
    // Changes the first digit only: "123456" becomes "223456" and "523456" becomes "123456". The
    // result has the same length and can never equal the real code.
    wrong[0] = code[0] == '1' ? '2' : '1';
    typeCode(wrong);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(toastText(), qvserver::kMessageLoginAuthCode);
    // A wrong code empties the boxes, so the whole code can be typed again below.
    EXPECT_EQ(codeBoxes()->password(), "");

    advance(1.1);  // a repeat of the same request within 1 s is dropped
    codeBoxes()->beginInput();
    typeCode(code);
    ASSERT_TRUE(waitForReplies());
    advance(1);
    auto& account = QVUserAccount::sharedUserAccount();
    ASSERT_TRUE(account.isLoginned());
    EXPECT_EQ(account.phoneNumber(), kPhone);
    EXPECT_TRUE(gestureSetUpShown());
    const std::string openId = qvserver::weChatIdentityForCode(server.core(), "code-new").openId;
    EXPECT_EQ(qvserver::weChatBinding(server.core(), openId), account.userId());
    // Starts at "-" so that a missing request is told apart from an empty token. Only requests
    // answered with error 0 count, which skips the attempt with the wrong code.
    std::string sentToken = "-";
    for (const auto& r : server.core().requests()) {
        if (r.path == "/app/v2/thirdPartyBindAccount" && r.error == 0)
            sentToken = r.params.value("bindToken", "");
    }
    // Has to be compared before the next answer(), whose reply overwrites bindItem_.
    EXPECT_EQ(sentToken, bindItem_.bindToken);

    // The token is used up; the same WeChat account now logs straight in.
    answer("code-new");
    EXPECT_EQ(status_, 1);
    EXPECT_EQ(loginInfo_.userId, account.userId());
}

TEST_F(QVThirdPartyRoadsTest, BindingIsRefusedForAStaleTokenAndForANumberBoundElsewhere) {
    auto& server = startServer();
    // The phone number already belongs to a user who is bound to another WeChat identity, which is
    // what makes the second case fail.
    auto other = server.createUserWithSession(kPhone);
    ASSERT_TRUE(other);
    qvserver::bindWeChatIdentity(server.core(), "wx-someone-else", other->userId);
    answer("code-fresh");
    ASSERT_EQ(status_, 2);

    struct Case {
        std::string token;
        std::string message;
    };
    // The first token was never issued, so the token itself is refused. The second is the real one
    // from the reply above; it passes that check and is refused because of the number.
    const Case cases[] = {
        {"not-a-token", qvserver::kMessageThirdPartyBindTokenInvalid},
        {bindItem_.bindToken, qvserver::kMessageThirdPartyAlreadyBound},
    };
    for (const auto& c : cases) {
        // Works on a copy, so the item kept from the reply is not changed by the cases.
        auto item = std::make_shared<QVThirdPartyBindItem>(bindItem_);
        item->bindToken = c.token;
        openStepTwo(bindMode(item));
        advance(1.5);
        const std::string code = server.store().issueSmsCode(kPhone, qvserver::kLoginSmsPurpose);
        typeCode(code);
        // The refusal's toast, not an idle count: the request may not have left yet.
        ASSERT_TRUE(waitFor([&] { return !toastText().empty(); }));
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(toastText(), c.message);
        EXPECT_EQ(codeBoxes()->password(), code);  // not a wrong code: the entry stays
        EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
        // Takes the whole login flow off the root, so that the next pass can present a new one
        // there.
        root_->dismissViewControllerAnimated(false);
        platform::RunLoop::main().runUntilIdle();
    }
}

TEST_F(QVThirdPartyRoadsTest, TheServerChecksTheDeviceSignAndTheBindTokensAge) {
    auto& server = startServer();
    // A device sign that is not the one of the verification sign is refused.
    auto builder = QVThirdPartyLoginBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData("code-x", QVThirdPartyTypeWeChat);
    std::string body = builder->postData();
    // Cuts the body at the device sign and keeps everything before it, including the genuine
    // verification sign. The replacement is encrypted the same way but from another value, so the
    // two signs no longer belong together.
    const auto at = body.find("&deviceSign=");
    ASSERT_NE(at, std::string::npos);
    auto foreign = QVAppSign::encryptWithRSA("0123456789ABCDEF0123456789ABCDEF");
    ASSERT_TRUE(foreign);
    body = body.substr(0, at) + "&deviceSign=" + QVJsonBuilder::formValue(*foreign);
    // Goes out without a delegate, because heard() would fail the test on a refused reply. The
    // outcome is read from the server's own record instead.
    auto item = QVConnectionItem::connectionItem(builder->requestURL(), body,
                                                 std::weak_ptr<QVConnectionItemDelegate>());
    item->setConnectionType(QVConnectionTypeThirdPartyLogin);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(server.lastRequest());
    EXPECT_EQ(server.lastRequest()->error, KQVErrorCodeBadRequest);

    // A bind token is good for ten minutes.
    answer("code-x");
    ASSERT_EQ(status_, 2);
    // Ten minutes are 600000 ms, so this moves the manual clock by 601 s, one second past the
    // limit.
    advance(qvserver::kBindTokenLifetimeMs / 1000.0 + 1);
    openStepTwo(bindMode(std::make_shared<QVThirdPartyBindItem>(bindItem_)));
    advance(1.5);
    // The SMS code is issued after the jump in time and is therefore fresh, which leaves the age
    // of the bind token as the reason for the refusal.
    typeCode(server.store().issueSmsCode(kPhone, qvserver::kLoginSmsPurpose));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(toastText(), qvserver::kMessageThirdPartyBindTokenInvalid);
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
}

}  // namespace
