// The graphic captcha: the two request bodies, the parsers that keep earlier values, the
// whole fetch against qv-server (identifier, then picture, then the block), the one block
// slot and the repeat guard, the failures and their toasts, and the server's check of an
// answer in the SMS-code request.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeRequests.h"
#include "platform/foundation/Base64.h"
#include "server/routes/CaptchaRoutes.h"
#include "tests/app/QVLogin/QVFirstRegistTestFixture.h"

namespace {

// What a block has received: calls adds up, while openId and image hold the latest delivery.
struct Delivery {
    int calls = 0;
    std::string openId;
    platform::media::ImagePtr image;
};

// The block keeps a reference, so the Delivery must live as long as the manager may still call it.
QVPictureAuthCodeBlock recordInto(Delivery& delivery) {
    return [&delivery](const std::string& openId, const platform::media::ImagePtr& image) {
        ++delivery.calls;
        delivery.openId = openId;
        delivery.image = image;
    };
}

class QVPictureAuthCodeTest : public QVFirstRegistTest {
  protected:
    static std::shared_ptr<QVPictureAuthCodeMgr> mgr() {
        return QVPictureAuthCodeMgr::shareInstance();
    }
};

TEST_F(QVPictureAuthCodeTest, BodiesCarryTheSessionPackageStatisticsAndOpenId) {
    auto openIdBuilder = QVGetOpenIdBuilder::jsonBuilderWithSelfClass();
    openIdBuilder->buildPostData();
    EXPECT_EQ(openIdBuilder->requestURL(), QVBaseLibCommon::baseURL() + "v3/captcha/getOpenId");
    const std::string loggedOut = openIdBuilder->postData();
    // rfind with position 0 can match at the very start alone, so this tests the prefix: logged
    // out, the session fields are still sent, but empty.
    EXPECT_EQ(loggedOut.rfind("userId=&token=&verificationSign=", 0), 0u) << loggedOut;
    EXPECT_NE(loggedOut.find("&packageName="), std::string::npos);
    EXPECT_NE(loggedOut.find("&statistics="), std::string::npos);
    // The identifier is what this request asks for, so it has none to send yet.
    EXPECT_EQ(loggedOut.find("openId="), std::string::npos);

    logIn();
    auto codeBuilder = QVGetCodeBuilder::jsonBuilderWithSelfClass();
    // The characters +, / and = would be changed by URL encoding, so they show whether the
    // identifier goes in raw.
    codeBuilder->buildPostDataWithOpenId("id+1/=");
    EXPECT_EQ(codeBuilder->requestURL(), QVBaseLibCommon::baseURL() + "v4/captcha/getCode");
    const std::string body = codeBuilder->postData();
    EXPECT_EQ(body.rfind("userId=10001&token=token-10001&verificationSign=", 0), 0u) << body;
    // "&openId=" has 8 characters and "id+1/=" has 6, hence 14.
    EXPECT_EQ(body.substr(body.size() - 14), "&openId=id+1/=") << "the last field, as it is";
}

TEST_F(QVPictureAuthCodeTest, ParsersReadDataAndKeepThePictureOfAnEarlierReply) {
    auto openIds = QVGetOpenIdParser::jsonParserWithSelfClass();
    openIds->setSourceData(envelope(197, 0, "", {{"openId", "abc"}}));
    EXPECT_EQ(openIds->openId(), "abc");
    // The same parser held "abc" a moment ago: unlike the picture below, an earlier identifier is
    // not kept.
    openIds->setSourceData(envelope(197, 0, "", nlohmann::json::object()));
    EXPECT_EQ(openIds->openId(), "") << "missing reads as empty";

    auto pictures = QVGetCodeParser::jsonParserWithSelfClass();
    const std::string png = qvserver::captchaPng("1234");
    pictures->setSourceData(envelope(198, 0, "", {{"imageData", platform::base64Encode(png)}}));
    ASSERT_TRUE(pictures->authCodeImage());
    // Kept to compare pointers: the checks in the loop ask for the very same image object, not one
    // with equal pixels.
    const auto first = pictures->authCodeImage();
    // A missing field and an empty one count alike as "no new picture", so the earlier one stays.
    for (const nlohmann::json& data :
         {nlohmann::json::object(), nlohmann::json{{"imageData", ""}}}) {
        pictures->setSourceData(envelope(198, 0, "", data));
        EXPECT_EQ(pictures->authCodeImage(), first);
    }
    // Text that is present but cannot be decoded does replace the earlier picture, with nothing.
    // The blank and the "!" are outside the Base64 alphabet.
    pictures->setSourceData(envelope(198, 0, "", {{"imageData", "not base64!"}}));
    EXPECT_FALSE(pictures->authCodeImage()) << "undecodable text gives no picture";
}

TEST_F(QVPictureAuthCodeTest, FetchesIdentifierThenPictureAndCallsTheLatestBlock) {
    auto& server = startServer();
    Delivery first, second;
    mgr()->handleGetPictureAuthCodeEvent(recordInto(first));
    ASSERT_TRUE(waitFor([&] { return first.calls == 1; }));
    EXPECT_FALSE(first.openId.empty());
    EXPECT_EQ(mgr()->openId(), first.openId);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->size().width, 70);
    EXPECT_EQ(first.image->size().height, 30);
    // The server finds the text under the delivered identifier, which ties the picture to the id
    // handed to the block.
    auto text = server.store().captchaText(first.openId);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 4u);
    EXPECT_EQ(server.store().lastCaptchaText(), text);

    // A second screen asks: its block takes the answer; every call asks for a new id.
    settle(1.1);  // past the repeat guard
    mgr()->handleGetPictureAuthCodeEvent(recordInto(first));
    // The request is dropped but the block is not: it takes the one slot, so the answer to the
    // call above arrives here and first stays at 1.
    mgr()->handleGetPictureAuthCodeEvent(recordInto(second));  // within 1 s: dropped
    ASSERT_TRUE(waitFor([&] { return second.calls == 1; }));
    settle(1.1);
    // Extra time and turns of the loop, so that a stray further delivery would be seen by the
    // counts below.
    for (int i = 0; i < 20; ++i) platform::RunLoop::main().runOnce();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_NE(second.openId, first.openId);
    std::size_t openIdRequests = 0;
    for (const auto& r : server.core().requests())
        if (r.path == "/app/v3/captcha/getOpenId") ++openIdRequests;
    // Three calls but two requests, as the third fell within the repeat guard.
    EXPECT_EQ(openIdRequests, 2u);
}

TEST_F(QVPictureAuthCodeTest, FailuresShowAToastOnTheVisibleScreenAndCallNoBlock) {
    auto& server = startServer();
    presentLogin();  // the visible top screen is the presented login flow's
    Delivery delivery;
    // An empty toast means the failure must stay silent on this screen, even though the server
    // sends a message.
    struct Row {
        const char* path;
        long error;
        const char* message;
        const char* toast;
    };
    // A fault on getCode lets the identifier request through first, so the second row fails at the
    // second step of the fetch. The third row is the kicked-offline code, which shows no toast
    // here.
    for (const Row& row : {Row{"v3/captcha/getOpenId", -1, "验证码服务繁忙", "验证码服务繁忙"},
                           Row{"v4/captcha/getCode", -2, "图片生成失败", "图片生成失败"},
                           Row{"v3/captcha/getOpenId", -101, "已在其他设备登录", ""}}) {
        SCOPED_TRACE(row.path);
        // The toast is shared between the rows; left up, the text of one row could satisfy or
        // spoil the next.
        QVToastView::sharedToastView()->hide();
        server.injectFault({.kind = qvserver::Fault::Kind::Error,
                            .errorCode = row.error,
                            .message = row.message,
                            .path = row.path});
        // Rows ask for an identifier again, and the repeat guard would drop a request made within
        // a second of the last.
        settle(1.1);
        mgr()->handleGetPictureAuthCodeEvent(recordInto(delivery));
        ASSERT_TRUE(waitFor([&] {
            auto last = server.lastRequest();
            return last && last->error == row.error;
        }));
        if (*row.toast) {
            ASSERT_TRUE(waitFor([&] { return toastText() == row.toast; }));
        } else {
            // There is no toast to wait for, so the loop runs until the reply is delivered;
            // otherwise its absence would be checked too early.
            EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
        }
        // Gives a late second toast the chance to replace the expected one before the text is read
        // again.
        settle(0.2);
        EXPECT_EQ(toastText(), row.toast);
        EXPECT_EQ(QVToastView::sharedToastView()->superview() != nullptr, *row.toast != 0);
        if (*row.toast) {
            EXPECT_EQ(QVToastView::sharedToastView()->superview(), screen_->view());
        }
    }
    // One Delivery serves all rows, so a block called in any of them would show here.
    EXPECT_EQ(delivery.calls, 0);
    // The kicked-offline code left the session to the session manager.
    QVToastView::sharedToastView()->hide();

    // No network.
    platform::HttpClient::setOffline(true);
    settle(1.1);
    mgr()->handleGetPictureAuthCodeEvent(recordInto(delivery));
    ASSERT_TRUE(waitFor([&] { return toastText() == "您的网络信号不给力，请稍候重试。"; }));
    EXPECT_EQ(delivery.calls, 0);
}

TEST_F(QVPictureAuthCodeTest, AnIdentifierReplyWithoutOpenIdStillFetchesAPicture) {
    Delivery delivery;
    mgr()->handleGetPictureAuthCodeEvent(recordInto(delivery));
    // Takes back the request just made, so that the replies fed in by hand below are what the
    // manager works with. The block stays in its slot.
    QVNetInterface::sharedNetInterface().removeConnectionItem(mgr().get());
    mgr()->handleGetOpenIdDataSuccess(envelope(197, 0, "", nlohmann::json::object()));
    EXPECT_EQ(mgr()->openId(), "");
    const std::string png = qvserver::captchaPng("5678");
    mgr()->handleGetPictureAuthCodeDataSuccess(
        envelope(198, 0, "", {{"imageData", platform::base64Encode(png)}}));
    // Checked without running the loop: the block is called from within the handler itself.
    EXPECT_EQ(delivery.calls, 1);
    EXPECT_EQ(delivery.openId, "");
    EXPECT_TRUE(delivery.image);
    // A reply of another type is no picture.
    mgr()->handleGetPictureAuthCodeDataSuccess(envelope(197, 0, "", nlohmann::json::object()));
    // The block is not called for it, not even with an empty picture.
    EXPECT_EQ(delivery.calls, 1);
}

TEST_F(QVPictureAuthCodeTest, TheServerAcceptsEachAnswerOnceAndIgnoresCase) {
    auto& server = startServer();
    auto& store = server.store();
    const std::string id = store.issueCaptchaId();
    // An issued identifier alone is not enough; an answer can be right only after a text has been
    // set.
    EXPECT_FALSE(store.consumeCaptcha(id, "1234")) << "no text drawn yet";
    ASSERT_TRUE(store.setCaptchaText(id, "AbC1"));
    EXPECT_FALSE(store.setCaptchaText("unknown", "1111"));
    EXPECT_TRUE(store.consumeCaptcha(id, "abc1"));
    EXPECT_FALSE(store.consumeCaptcha(id, "abc1")) << "used up";
    // A new text makes a used identifier good again, which lets this test go on with the same id.
    ASSERT_TRUE(store.setCaptchaText(id, "9999"));
    EXPECT_FALSE(store.consumeCaptcha(id, "0000"));
    EXPECT_FALSE(store.consumeCaptcha(id, "9999")) << "a wrong answer used it up too";
    ASSERT_TRUE(store.setCaptchaText(id, "4321"));
    // One second past the lifetime, so the captcha is too old whether its age counts from the
    // identifier or from the latest text.
    server.setServerTimeMs(server.clock().nowMs() + qvserver::Store::kCaptchaLifetimeMs + 1000);
    EXPECT_FALSE(store.consumeCaptcha(id, "4321")) << "expired";
}

}  // namespace
