// The login record, the login request's body and the send-code reply, and the login and
// logout requests against qv-server in this process.

#include <QVBuildSettings.h>

#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVLogin/Model/QVLoginBuilder.h"
#include "QVLogin/Model/QVLoginParser.h"
#include "QVLogin/Model/QVLogoutRequest.h"
#include "QVLogin/Model/QVOneRegisterParser.h"
#include "server/QVTestServer.h"
#include "server/routes/LoginRoutes.h"
#include "tests/app/QVBaseLib/QVNetTestEnvironment.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"

namespace {

using nlohmann::json;

// The request tests build bodies with the app's builders, send them through the shared network
// interface to a server in this process and read the replies with the app's parsers; logout goes
// through its own request object. This delegate is the receiving end, and its call count is what
// ends the wait in send. A login needs a code asked for beforehand, and the shared parser refills
// one record, so results that are to be compared must be copied first. The record and parser tests
// feed JSON in directly and need no server.
class ReplyDelegate : public QVConnectionItemDelegate {
  public:
    void qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                          const std::optional<QVNetworkError>& error) override {
        ++calls;
        transportError = error;
        reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    }
    // Counts failed transports as well as replies, so an error ends the wait too.
    int calls = 0;
    std::optional<QVNetworkError> transportError;
    std::optional<json> reply;
};

// ---- The record

TEST(QVLoginInfoTest, CardBindingFollowsTheCardFieldNotTheFlag) {
    QVLoginInfo info;
    // In both replies the flag contradicts the card: an empty card with true reads as unbound, a
    // filled card with false as bound.
    info.setData({{"account", {{"bankCard", ""}, {"isBindCard", true}}}});
    EXPECT_FALSE(info.isBindCard);
    info.setData({{"account", {{"bankCard", "6222 **** 1234"}, {"isBindCard", false}}}});
    EXPECT_TRUE(info.isBindCard);
    // No account: the earlier card still decides.
    info.setData({{"serverTime", 5}});
    EXPECT_TRUE(info.isBindCard);
}

TEST(QVLoginInfoTest, MissingPartsKeepTheEarlierReplysValues) {
    QVLoginInfo info;
    // The reply mixes kinds of value: userId is a number, balance is a number written as text and
    // name is null. They must come out as "10001", 12.5 and an empty string.
    info.setData({{"account",
                   {{"userId", 10001},
                    {"phoneNumber", "13800001234"},
                    {"loginUserType", 1},
                    {"balance", "12.5"},
                    {"name", nullptr}}},
                  {"tokenInfo", {{"token", "t1"}, {"expirationTime", 1700000000}}},
                  {"salaryPlanObject", {{"planId", 42}, {"planDetailId", "d1"}, {"jumpType", 5}}},
                  {"creditCardObject", {{"jumpType", 2}}}});
    EXPECT_EQ(info.userId, "10001");  // a number reads as its decimal text
    EXPECT_EQ(info.salaryPlanId, "42");
    EXPECT_EQ(info.name, "");
    EXPECT_DOUBLE_EQ(info.balance, 12.5);
    EXPECT_TRUE(info.expirationTime);
    EXPECT_EQ(info.loginUserType, 1);

    // A later reply without account, token or salary plan, and one object of another kind.
    info.setData({{"dreamPlanObject", {{"jumpType", 3}}}, {"creditCardObject", "x"}});
    EXPECT_EQ(info.userId, "10001");
    EXPECT_EQ(info.token, "t1");
    EXPECT_EQ(info.salaryPlanJumpType, 5u);
    EXPECT_EQ(info.salaryPlanDetailId, "d1");
    EXPECT_EQ(info.creditCardJumpType, 2);
    EXPECT_EQ(info.dreamPlanJumpType, 3u);

    info.setData(json::array({1, 2}));  // not an object: nothing changes
    info.setData(nullptr);
    EXPECT_EQ(info.userId, "10001");
}

TEST(QVLoginInfoTest, TheSharedParserRefillsOneRecord) {
    auto parser = QVLoginParser::jsonParserWithSelfClass();
    parser->setSourceData(
        {{"control", {{"type", 150}, {"error", 0}}}, {"data", {{"account", {{"userId", "a"}}}}}});
    auto record = parser->loginInfo();
    QVLoginParser::jsonParserWithSelfClass()->setSourceData(
        {{"control", {{"type", 150}, {"error", 0}}}, {"data", {{"tokenInfo", {{"token", "t"}}}}}});
    // Compares pointers: the second reply was written into the very object taken after the first.
    // That is why userId from one reply and token from the other are found together in it.
    EXPECT_EQ(QVLoginParser::jsonParserWithSelfClass()->loginInfo(), record);
    EXPECT_EQ(record->userId, "a");
    EXPECT_EQ(record->token, "t");
}

TEST(QVOneRegisterParserTest, MissingKeysGiveTheDefaults) {
    auto parser = QVOneRegisterParser::jsonParserWithSelfClass();
    parser->setSourceData({{"control", {{"type", 208}, {"error", 0}}},
                           {"data",
                            {{"isNew", 1},
                             {"showOver", 1},
                             {"showOverMsm", "频繁"},
                             {"description", "新用户"},
                             {"experienceGoldMessage", "888"}}}});
    EXPECT_EQ(parser->oneRegisterItem()->registerUserType, 1);
    EXPECT_EQ(parser->oneRegisterItem()->authCodedDescription, "新用户");
    // An empty data object resets the fields, unlike the login record, which keeps earlier values
    // when parts are missing.
    parser->setSourceData({{"control", {{"type", 208}, {"error", 0}}}, {"data", json::object()}});
    EXPECT_EQ(parser->oneRegisterItem()->registerUserType, 0);
    EXPECT_EQ(parser->oneRegisterItem()->showOver, 0);
    EXPECT_EQ(parser->oneRegisterItem()->showOverMsm, "");
}

// ---- The request

class QVLoginRequestTest : public QVNetTest {
  protected:
    void SetUp() override {
        QVNetTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no request is sent when
        // the server did not start.
        ASSERT_TRUE(server_.isRunning()) << server_.error();
        qvPointAppAtServer(server_);
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    }
    void TearDown() override {
        // The interface is given the raw delegate pointer to find the items by. The pointers are
        // still valid here, because delegates_ owns the objects until the fixture is destroyed.
        for (auto& d : delegates_)
            QVNetInterface::sharedNetInterface().removeConnectionItem(d.get());
        QVNetTest::TearDown();
    }

    // Sends one request and pumps the main loop until its delegate is called. If the wait runs out
    // the test is marked failed but goes on, so a caller may receive a delegate without a reply.
    std::shared_ptr<ReplyDelegate> send(const std::string& url, const std::string& body,
                                        QVConnectionType type) {
        auto delegate = std::make_shared<ReplyDelegate>();
        // Kept by the fixture so that TearDown can still withdraw the item after a wait that ran
        // out.
        delegates_.push_back(delegate);
        auto item = QVConnectionItem::connectionItem(url, body, delegate);
        item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
        item->setConnectionType(type);
        item->setIsLimitTime(false);
        QVNetInterface::sharedNetInterface().addConnectionItem(item);
        EXPECT_TRUE(pumpUntil([&] { return delegate->calls > 0; }));
        return delegate;
    }

    // The login code as step one asks for it (request type 1).
    std::string sendCode(const std::string& phone) {
        auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
        builder->buildPostData(phone, std::nullopt, std::nullopt, 1, 1);
        auto d = send(builder->requestURL(), builder->postData(), QVConnectionTypeSendAuthCode);
        // The code is read from the server's side, as the text message would bring it, and not
        // from the reply. If none was sent the result is an empty string.
        return server_.lastSmsCode(phone).value_or("");
    }

    // Sends the login; the shared parser read the reply.
    std::shared_ptr<QVLoginParser> login(const std::string& phone, const std::string& code) {
        auto builder = QVLoginBuilder::jsonBuilderWithSelfClass();
        builder->buildPostData(phone, code);
        auto d = send(builder->requestURL(), builder->postData(), QVConnectionTypeLogin);
        // This is the shared parser, so the next login overwrites what the returned pointer shows.
        auto parser = QVLoginParser::jsonParserWithSelfClass();
        EXPECT_FALSE(d->transportError);
        if (d->reply) parser->setSourceData(*d->reply);
        return parser;
    }

    // googletest builds a new fixture for each test, so each one gets its own server object.
    QVTestServer server_;
    std::vector<std::shared_ptr<ReplyDelegate>> delegates_;
};

TEST_F(QVLoginRequestTest, TheBodyCarriesTheFieldsInOrderAndASignOverPhoneAndCode) {
    auto builder = QVLoginBuilder::jsonBuilderWithSelfClass();
    EXPECT_EQ(builder->requestURL(), server_.baseURL() + "v5/regLoginAccount");
    builder->buildPostData("13800001234", "123456");
    const std::string body = builder->postData();
    std::vector<std::string> keys;
    // Splits at each '&' and keeps the part before '='. For "a=1&b=2", of size 7, start goes 0, 4,
    // 8 and the loop ends. Since start may equal the size, a trailing '&' would add an empty key
    // and fail the comparison.
    for (std::size_t start = 0; start <= body.size();) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        keys.push_back(pair.substr(0, pair.find('=')));
        start = end + 1;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"phoneNumber", "authCode", "sign", "idfa",
                                              "statistics", "packageName", "longitude", "latitude",
                                              "deviceSign", "appId"}));
    // The '&' on both sides ties the match to the whole field, so a longer code that merely begins
    // with these digits would not pass.
    EXPECT_NE(body.find("&authCode=123456&"), std::string::npos);
    // Without a location both fields are still sent, with empty values.
    EXPECT_NE(body.find("&longitude=&latitude=&"), std::string::npos);
    EXPECT_EQ(body.find("13800001234"), std::string::npos);  // the number travels encrypted
    const std::string sign = QVLoginBuilder::loginSign("13800001234", "123456");
    // The sign is the MD5 of phone, code and salt joined without separators, here
    // "13800001234123456" followed by the salt.
    EXPECT_EQ(sign, QVAppSign::md5Hash(std::string("13800001234123456") + KQVAppSignSalt));
    EXPECT_NE(body.find("&sign=" + sign + "&"), std::string::npos);

    platform::RunLoop::main().advance(3600);  // no time in the sign
    EXPECT_EQ(QVLoginBuilder::loginSign("13800001234", "123456"), sign);
    EXPECT_NE(QVLoginBuilder::loginSign("13800001235", "123456"), sign);
    EXPECT_NE(QVLoginBuilder::loginSign("13800001234", "123457"), sign);
}

TEST_F(QVLoginRequestTest, ANewNumberRegistersAndAKnownOneLogsIn) {
    const std::string phone = "13912345678";
    auto parser = login(phone, sendCode(phone));
    ASSERT_TRUE(parser->isSuccess()) << parser->message().value_or("");
    EXPECT_EQ(parser->type(), QVConnectionTypeLogin);
    // A copy, because the second login refills the same record; through the pointer, the two
    // logins would be compared with themselves.
    const QVLoginInfo first = *parser->loginInfo();
    EXPECT_EQ(first.loginUserType, 1);
    EXPECT_EQ(first.phoneNumber, phone);
    EXPECT_FALSE(first.userId.empty());
    ASSERT_FALSE(first.token.empty());
    auto session = server_.store().session(first.token);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->userId, first.userId);

    // Changed on the server between the logins, so the card and plan checked below can have come
    // from the second reply alone.
    server_.setUserState(
        first.userId,
        {{"bankCard", "6222 **** 0001"}, {"salaryPlanJumpType", 5}, {"salaryPlanId", "sp1"}});
    platform::RunLoop::main().advance(60);  // the next login a minute later: a new code may go
    parser = login(phone, sendCode(phone));
    ASSERT_TRUE(parser->isSuccess()) << parser->message().value_or("");
    const QVLoginInfo second = *parser->loginInfo();
    // The user type tells the two cases apart: 1 when the login registered the number, 2 when it
    // was already known.
    EXPECT_EQ(second.loginUserType, 2);
    EXPECT_EQ(second.userId, first.userId);
    EXPECT_NE(second.token, first.token);
    EXPECT_TRUE(second.isBindCard);
    EXPECT_EQ(second.salaryPlanJumpType, 5u);
    EXPECT_EQ(second.salaryPlanId, "sp1");
    // The newer login took the session over.
    EXPECT_EQ(server_.store().session(first.token)->status, qvserver::SessionStatus::Replaced);
}

TEST_F(QVLoginRequestTest, AWrongUsedOrExpiredCodeIsRefusedWithAClearMessage) {
    const std::string phone = "13712345678";
    int abnormal = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNetworkAbnormalNotification, [&](const platform::Notification&) { ++abnormal; });

    std::string code = sendCode(phone);
    ASSERT_EQ(code.size(), 6u);
    // Sure to differ from the real code: "000000" is used unless that happens to be the code, and
    // then "111111".
    const std::string wrong = code == "000000" ? "111111" : "000000";
    auto parser = login(phone, wrong);
    EXPECT_EQ(parser->error(), KQVLoginAuthCodeErrorCode);
    EXPECT_EQ(parser->type(), QVConnectionTypeLogin);
    EXPECT_EQ(parser->message(), std::string(qvserver::kMessageLoginAuthCode));
    // One refusal posts one notification. The count is read here, before the further refused
    // logins below.
    EXPECT_EQ(abnormal, 1);
    EXPECT_FALSE(server_.store().userByPhone(phone));  // nothing registered

    // The earlier wrong attempt did not use up the code, which still logs in once.
    ASSERT_TRUE(login(phone, code)->isSuccess());
    EXPECT_EQ(login(phone, code)->error(), KQVLoginAuthCodeErrorCode);  // used up

    code = sendCode(phone);
    // One second past the code's lifetime; the constant is in milliseconds, while the clock is
    // advanced in seconds.
    platform::RunLoop::main().advance(qvserver::Store::kSmsCodeLifetimeMs / 1000.0 + 1);
    EXPECT_EQ(login(phone, code)->error(), KQVLoginAuthCodeErrorCode);
}

TEST_F(QVLoginRequestTest, ABodyWhoseSignDoesNotMatchIsRefused) {
    const std::string phone = "13612345678";
    const std::string code = sendCode(phone);
    auto builder = QVLoginBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(phone, code);
    std::string body = builder->postData();
    const std::string sign = QVLoginBuilder::loginSign(phone, code);
    // The new sign is well formed but was made for another code, so the fields are intact and just
    // the match between sign and code is broken. The search finds the original because the sign
    // depends on phone and code and not on the time.
    body.replace(body.find(sign), sign.size(), QVLoginBuilder::loginSign(phone, "999999"));
    auto d = send(builder->requestURL(), body, QVConnectionTypeLogin);
    // The refusal comes as an ordinary reply with an error in it, not as a failed transport.
    ASSERT_TRUE(d->reply);
    auto parser = QVLoginParser::jsonParserWithSelfClass();
    parser->setSourceData(*d->reply);
    EXPECT_FALSE(parser->isSuccess());
    EXPECT_NE(parser->error(), 0);
    // The code was not spent on the refused body.
    EXPECT_TRUE(login(phone, code)->isSuccess());
}

TEST_F(QVLoginRequestTest, LogoutEndsTheSessionWithReplyType180) {
    auto session = server_.createUserWithSession("13512345678");
    ASSERT_TRUE(session);
    // The logout request below is handed no user or token, so the session has to be in the shared
    // account before it starts.
    QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                       session->phone);
    // failed starts as true, so a success has to be reported by the block and cannot be a leftover
    // initial value.
    bool done = false, failed = true;
    std::int64_t type = 0;
    // The test keeps no pointer to the request after this statement. The block writes to locals by
    // reference, so they are read after the wait below.
    std::make_shared<QVLogoutRequest>()->startRequestWithCompletionBlock(
        [&](bool f, std::shared_ptr<QVBaseResponse> response, std::optional<QVRequestError>) {
            done = true;
            failed = f;
            if (response) type = response->type();
        });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_FALSE(failed);
    EXPECT_EQ(type, KQVLogoutResponseType);
    // A logout leaves the session marked as ended, which sets it apart from one replaced by a
    // newer login.
    EXPECT_EQ(server_.store().session(session->token)->status, qvserver::SessionStatus::Ended);
}

}  // namespace
