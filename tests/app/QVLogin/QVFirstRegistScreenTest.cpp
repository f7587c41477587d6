// Login step one on screen: its rows per mode, typing and the send button's state, the
// checks before a send, the SMS-code request against qv-server and the push of step two,
// the captcha row after coming back from step two, the agreement links, the error replies,
// WeChat, the close and the old-phone link, the row heights, and two golden pictures.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVChangePhone/Controller/QVChangePhoneNumberWithUnloginViewController.h"
#include "QVGestureView/Controller/GestureViewController.h"
#include "QVGestureView/Model/GestureTool.h"
#include "QVGestureView/QVGestureAndTouchMgr.h"
#include "QVLogin/Controller/QVSecondRegistViewController.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginRequests.h"
#include "platform/foundation/ProcessState.h"
#include "platform/render/Renderer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVLogin/QVFirstRegistTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::Query;

// The login screen is checked three times: with WeChat installed, without it, and as a binding
// screen pushed on the login flow. The entry kinds are compared as a full list, so a missing,
// extra or reordered row fails the test.
TEST_F(QVFirstRegistTest, RowsTitleAndBarItemsOfEachMode) {
    auto& wechat = platform::services::Services::shared().wechat();
    presentLogin();
    // Kind 3, the captcha row, is left out here because the captcha starts hidden. It joins the
    // list only after a return from step two or when the server asks for it.
    EXPECT_EQ(rowKinds(), (std::vector<long>{1, 2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(screen_->navigationBar()->barTitleLabel()->text(), "填写手机号");
    EXPECT_TRUE(screen_->navigationBar()->rightBarItem());
    EXPECT_TRUE(screen_->verificationHidden());
    EXPECT_EQ(screen_->tableViewTopViewConstraint()->constant(), 64);
    // The old flow has to be gone before the next presentation, because presentLogin() takes
    // whatever root_ presents at that moment as the new flow.
    root_->dismissViewControllerAnimated(false);
    settle();

    // Availability is changed before the screen is presented, since the row list reflects what was
    // installed then. Kinds 6 and 7 drop out, so seven rows become five.
    wechat.setInstalled(false);
    presentLogin();
    EXPECT_EQ(rowKinds(), (std::vector<long>{1, 2, 4, 5, 8}));
    root_->dismissViewControllerAnimated(false);
    settle();

    // Binding mode: the account first, no WeChat rows even with WeChat installed.
    wechat.setInstalled(true);
    presentLogin();
    QVThirdPartyBindItem item;
    item.bindToken = "bind-1";
    item.bindTitle = "微信用户";
    item.bindDescription = "请绑定手机号";
    screen_->showFirstRegistViewControllerBind(item);
    settle();
    // The binding screen is a second instance of the same controller class, pushed above screen_.
    // The fixture's helpers such as rowKinds() and sendButton() still read screen_, so this part
    // queries the new instance directly.
    auto bind = std::dynamic_pointer_cast<QVFirstRegistViewController>(flowTop());
    ASSERT_TRUE(bind);
    ASSERT_NE(bind, screen_);
    EXPECT_EQ(bind->firstRegistViewControllerType(), 1);
    EXPECT_EQ(bind->navigationBar()->barTitleLabel()->text(), "绑定手机号");
    EXPECT_TRUE(bind->navigationBar()->leftBarItem());
    // The count follows from the seven login rows: less the two WeChat rows, plus the account row
    // at the front, which makes six. Kind 0 is what uiTypeOfEntry gives for that account entry.
    ASSERT_EQ(bind->itemList().size(), 6u);
    EXPECT_EQ(QVFirstRegistViewController::uiTypeOfEntry(bind->itemList()[0]), 0);
    EXPECT_EQ(bind->thirdPartyBindItem()->bindToken, "bind-1");
    bind->view()->layoutIfNeeded();
    auto photo = std::dynamic_pointer_cast<QVRegistPhotoCell>(
        bind->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->bindTitleLabel->text(), "微信用户");
    EXPECT_TRUE(bind->bgView()->isHidden());
    // Its back item returns to the login screen, which kept its state.
    bind->handleBackButtonClickEvent();
    settle();
    EXPECT_EQ(flowTop(), screen_);
}

// Text entered with type() goes through the field's editing rules, while setText() only replaces
// the content. The test uses type() where the warning, font or grouping should react, and
// setText() to start over.
TEST_F(QVFirstRegistTest, TypingANumberSetsTheWarningFontClearButtonAndSendButton) {
    presentLogin();
    // A single 2 is already enough for the warning: the number is judged by its first digit while
    // it is being typed, not only once it is complete.
    type("2", "firstRegistPhoneNumber");
    EXPECT_EQ(warningText(), "请输入正确的11位手机号码");
    EXPECT_FALSE(sendButton()->isEnabled());
    EXPECT_EQ(phoneField()->font().pointSize, 25);
    EXPECT_FALSE(screen_->firstRegistPhoneNumberInputCell()->clearButton->isHidden());

    // Emptying the field this way removes the 2, so the next digits do not follow it. The warning
    // is expected to go when the valid digits are typed.
    phoneField()->setText("");
    type("1380000123", "firstRegistPhoneNumber");
    EXPECT_EQ(warningText(), "");
    EXPECT_FALSE(sendButton()->isEnabled()) << "ten digits";
    // The field holds ten digits, so the 4 completes the number and the 5 is dropped. The text
    // shows the 3-4-4 grouping, whose two spaces do not count towards the eleven digits.
    type("45", "firstRegistPhoneNumber");  // the twelfth digit is refused
    EXPECT_EQ(phoneField()->text(), "138 0000 1234");
    EXPECT_TRUE(sendButton()->isEnabled());

    // The agreement box decides alone when toggled.
    tap("firstRegistAgreeButton");
    // The box is ticked when the screen opens, so this first tap clears it and switches the send
    // button off although the number is complete.
    EXPECT_FALSE(agreeButton()->isSelected());
    EXPECT_FALSE(sendButton()->isEnabled());
    type("", "firstRegistPhoneNumber");
    tap("firstRegistAgreeButton");
    EXPECT_TRUE(sendButton()->isEnabled());

    // Clearing: button hidden, font back to 15, the send button left as it was; a send
    // then asks for the number.
    tap("firstRegistClearButton");
    EXPECT_EQ(phoneField()->text(), "");
    EXPECT_EQ(phoneField()->font().pointSize, 15);
    EXPECT_TRUE(screen_->firstRegistPhoneNumberInputCell()->clearButton->isHidden());
    EXPECT_TRUE(sendButton()->isEnabled());
    // The button may stay enabled over an empty field because the send handler checks the number
    // itself. That check stops the send, so this test needs no server.
    tap("firstRegistSendButton");
    EXPECT_EQ(warningText(), "请输入您的手机号");
}

// The rows call the send handler directly, without the button, so the handler's own checks are
// tested whatever state the button is in. An empty number and a malformed one have different
// warnings.
TEST_F(QVFirstRegistTest, ChecksBeforeASendStopItWithAWarning) {
    startServer();
    presentLogin();
    struct Row {
        const char* number;
        const char* warning;
    };
    // The second number has ten digits and begins with 2, and the third begins correctly but stops
    // after seven digits. Both end in the same warning, so the user is not told which rule failed.
    for (const Row& row :
         {Row{"", "请输入您的手机号"}, Row{"2800001234", "请输入正确的11位手机号码"},
          Row{"1380000", "请输入正确的11位手机号码"}}) {
        SCOPED_TRACE(row.number);
        phoneField()->setText(row.number);
        screen_->handleRegistButtonEvent();
        EXPECT_EQ(warningText(), row.warning);
        EXPECT_EQ(toastText(), "");
    }
    // Settling gives a request that slipped through time to reach the server. Without it the empty
    // request log could just mean that the test looked too early. An empty toastText() proves
    // less, as it also reads empty for the sending indicator.
    settle();
    EXPECT_FALSE(server_->lastRequest()) << "nothing was sent";
}

// One long scenario, because each stage needs what the last one left: a first send without a
// captcha, the return from step two, a missing answer, a wrong answer, and finally the right
// answer to a new captcha.
TEST_F(QVFirstRegistTest, ASendPushesStepTwoAndComingBackAddsTheCaptcha) {
    auto& server = startServer();
    presentLogin();
    type("13800001234", "firstRegistPhoneNumber");
    tap("firstRegistSendButton");
    EXPECT_EQ(toastText(), "") << "the indicator toast has no text";
    // The indicator has no text, so toastText() cannot tell it from no toast at all. Being
    // attached to a superview is what shows that it is up.
    EXPECT_TRUE(QVToastView::sharedToastView()->superview());
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVSecondRegistViewController>(flowTop()) != nullptr;
    }));
    settle();
    auto second = std::dynamic_pointer_cast<QVSecondRegistViewController>(flowTop());
    // The field displays the number as 138 0000 1234, but step two and currentPhoneNumber() must
    // get the plain eleven digits.
    EXPECT_EQ(second->phoneNumber(), "13800001234");
    EXPECT_EQ(screen_->currentPhoneNumber(), "13800001234");
    EXPECT_EQ(second->secondRegistViewControllerType(), 0);
    EXPECT_FALSE(second->thirdPartyBindItem());
    EXPECT_TRUE(server.lastSmsCode("13800001234"));
    auto sent = server.lastRequest();
    ASSERT_TRUE(sent);
    // The fallback "?" separates an absent parameter from an empty one. The check passes only if
    // validateCode was sent and was empty, and openId is held to the same rule.
    EXPECT_EQ(sent->params.value("validateCode", "?"), "");
    EXPECT_EQ(sent->params.value("openId", "?"), "");
    EXPECT_EQ(sent->params.value("type", "?"), "1");
    EXPECT_EQ(sent->params.value("channel", "?"), "1");

    // Back from step two: the captcha row right under the phone row, a picture loaded, an
    // empty field and the send button waiting for the answer.
    ASSERT_TRUE(second->returnBackEventBlock());
    // Popping from the test does not go through step two's own back button, so its return block is
    // called by hand before the pop. The block is what makes step one show the captcha.
    second->returnBackEventBlock()();
    flow_->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(screen_->verificationHidden());
    EXPECT_EQ(rowKinds(), (std::vector<long>{1, 3, 2, 4, 5, 6, 7, 8}));
    // The row appears at once, but the captcha has to travel from the server. A non-empty openId
    // is the sign that it arrived, and the picture and the store lookup below depend on it.
    ASSERT_TRUE(waitFor([&] { return !screen_->openId().empty(); }));
    auto captcha = screen_->firstRegistVerificationInputCell();
    ASSERT_TRUE(captcha);
    EXPECT_FALSE(captcha->verificationTextField->isHidden());
    EXPECT_EQ(captcha->verificationTextField->text(), "");
    EXPECT_FALSE(sendButton()->isEnabled());
    auto picture =
        captcha->verficationBtn->backgroundImageForState(platform::ui::ControlStateNormal);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size().width, 70);
    // The test cannot read the picture, so it asks the server's store for the answer that belongs
    // to this openId. An unknown id gives an empty string, which the length check below catches.
    const std::string text = server.store().captchaText(screen_->openId()).value_or("");
    ASSERT_EQ(text.size(), 4u);

    // A second return adds no second captcha row (and asks for a new captcha).
    settle(1.1);
    // The popped screen is still alive through the local pointer, so its block can run again. The
    // captcha row must be inserted only while it is absent, or the list would hold kind 3 twice.
    second->returnBackEventBlock()();
    settle();
    EXPECT_EQ(rowKinds(), (std::vector<long>{1, 3, 2, 4, 5, 6, 7, 8}));
    // The optional is tested before it is dereferenced, because the store may have no entry for
    // the id at that moment. A text that differs from the saved one shows that a new captcha took
    // over.
    ASSERT_TRUE(waitFor([&] {
        return server.store().captchaText(screen_->openId()) &&
               *server.store().captchaText(screen_->openId()) != text;
    }));

    // No answer: a toast, no request. More than four characters cannot be typed.
    const auto before = server.core().requests().size();
    // A missing captcha answer is reported in a toast, while a missing number goes to the warning
    // row. The request count taken just before shows that the check ran ahead of the network call.
    screen_->handleRegistButtonEvent();
    EXPECT_EQ(toastText(), "请输入图形验证码");
    EXPECT_EQ(server.core().requests().size(), before);
    QVToastView::sharedToastView()->hide();
    // Five characters are typed and the first four stay, as many as the captcha has. Typing also
    // enlarges the font from 15 to 25 and enables the send button, as in the phone field.
    type("98765", "firstRegistCaptcha");
    EXPECT_EQ(captcha->verificationTextField->text(), "9876");
    EXPECT_EQ(captcha->verificationTextField->font().pointSize, 25);
    EXPECT_TRUE(sendButton()->isEnabled());

    // A wrong answer: the server's message as the warning and a new captcha.
    settle(1.1);  // a user takes a moment: past the captcha requests' repeat guard
    // Both values are taken before the send, because the refusal replaces the captcha and the
    // screen's openId changes with it.
    const std::string wrongId = screen_->openId();
    const std::string right = *server.store().captchaText(wrongId);
    // The wrong answer is 0000 unless that happens to be the right one, in which case it is 1111.
    // Whatever captcha the server drew, the answer is certain to be refused.
    captcha->verificationTextField->setText(right == "0000" ? "1111" : "0000");
    screen_->handleRegistButtonEvent();
    ASSERT_TRUE(waitFor([&] { return warningText() == "图形验证码错误，请重新输入"; }));
    // The warning and the new captcha come from two separate replies, so each has its own wait.
    // Reading the answer before the id changes would fetch the text of the refused captcha.
    ASSERT_TRUE(waitFor([&] { return screen_->openId() != wrongId; }));
    EXPECT_EQ(flowTop(), screen_);

    // The right answer of the new captcha goes through.
    captcha->verificationTextField->setText(*server.store().captchaText(screen_->openId()));
    const std::string usedId = screen_->openId();
    screen_->handleRegistButtonEvent();
    ASSERT_TRUE(waitFor([&] { return flowTop() != screen_; }));
    // This is a fresh copy of the newest request. The earlier value of sent still describes the
    // first send, which carried an empty openId.
    sent = server.core().requests().back();
    EXPECT_EQ(sent->params.value("openId", ""), usedId);
    EXPECT_EQ(warningText(), "");
}

// Here the captcha row comes from a server reply and not from a return from step two. Earlier
// sends are written straight into the store, so the screen's first send already meets the limit.
TEST_F(QVFirstRegistTest, ACaptchaTheServerAsksForBringsTheCaptchaRow) {
    auto& server = startServer();
    // The number has had enough codes today that the server wants a captcha with the next.
    for (int i = 0; i < qvserver::Store::kSmsSendsBeforeCaptcha; ++i)
        server.core().store().recordSmsSend("13800001234", 1, "elsewhere");
    // The gap constant is in milliseconds and settle() takes seconds; a gap of 60000 would give
    // 60.0. Waiting it out keeps the resend limit from refusing the send before the captcha rule
    // is reached.
    settle(qvserver::Store::kSmsResendGapMs / 1000.0);
    presentLogin();
    type("13800001234", "firstRegistPhoneNumber");
    tap("firstRegistSendButton");
    // The wait accepts whatever warning comes first and the next line compares it. A different
    // refusal therefore shows up with its text and not as a bare timeout.
    ASSERT_TRUE(waitFor([&] { return !warningText().empty(); }));
    EXPECT_EQ(warningText(), "为保障您的账户安全，请输入图形验证码");
    EXPECT_EQ(flowTop(), screen_);
    EXPECT_FALSE(screen_->verificationHidden());
    ASSERT_TRUE(waitFor([&] { return !screen_->openId().empty(); }));

    // The answer goes with the next send, which the server takes.
    auto captcha = screen_->firstRegistVerificationInputCell();
    ASSERT_TRUE(captcha);
    captcha->verificationTextField->setText(*server.store().captchaText(screen_->openId()));
    screen_->handleRegistButtonEvent();
    ASSERT_TRUE(waitFor([&] { return flowTop() != screen_; }));
    EXPECT_TRUE(server.lastSmsCode("13800001234"));
}

TEST_F(QVFirstRegistTest, AgreementLinksOpenTheirPagesWhichTheServerServes) {
    auto& server = startServer();
    presentLogin();
    // The base address must be read after startServer(), which points the app's API and web
    // addresses at the test server.
    const std::string base = QVBaseLibCommon::baseH5URL();
    struct Row {
        const char* button;
        const char* page;
    };
    for (const Row& row : {Row{"firstRegistServiceAgreement", "app/agreement_service.html"},
                           Row{"firstRegistPrivacyPolicy", "app/agreement_privacy.html"}}) {
        SCOPED_TRACE(row.button);
        tap(row.button);
        settle();
        auto web = std::dynamic_pointer_cast<QVRecordingWebScreen>(flowTop());
        ASSERT_TRUE(web) << "pushed on the login flow";
        EXPECT_EQ(web->url, base + row.page);
        // The first operand has to be a std::string, since two C strings cannot be added. The
        // router's paths begin with a slash, while the page names here do not because base already
        // ends in one.
        EXPECT_TRUE(server.core().router().findContent(std::string("/") + row.page));
        flow_->popViewControllerAnimated(false);
        settle();
    }
    // The pages really come back from the server.
    platform::HttpRequest request;
    request.url = base + "app/agreement_privacy.html";
    std::optional<platform::HttpResponse> reply;
    // The reply comes later through the callback, so the optional stays empty until then and
    // serves as the condition for the wait.
    platform::HttpClient::shared().send(std::move(request),
                                        [&](platform::HttpResponse r) { reply = std::move(r); });
    ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->statusCode, 200);
    EXPECT_NE(std::string(reply->body.begin(), reply->body.end()).find("隐私政策"),
              std::string::npos);
}

// Four kinds of bad reply are sent to the same screen in turn: a refusal with a message, an
// unreadable body, an HTTP error status, and a well-formed reply of the wrong type. None of them
// may push step two.
TEST_F(QVFirstRegistTest, ErrorRepliesOfTheSend) {
    auto& server = startServer();
    presentLogin();
    phoneField()->setText("138 0000 1234");

    // Refused by the server: its message as the warning, and a captcha fetched whose id
    // goes with the next send (the captcha row is not there yet).
    server.injectFault({.kind = qvserver::Fault::Kind::Error,
                        .errorCode = -3001,
                        .message = "发送过于频繁",
                        .path = "v5/sendAuthCode"});
    screen_->handleRegistButtonEvent();
    ASSERT_TRUE(waitFor([&] { return warningText() == "发送过于频繁"; }));
    EXPECT_EQ(toastText(), "");
    // The refusal fetches a captcha in the background: the id is set although the list still has
    // its seven rows. This is the id that the request scan at the end looks for.
    ASSERT_TRUE(waitFor([&] { return !screen_->openId().empty(); }));
    EXPECT_EQ(rowKinds().size(), 7u);

    // Unreadable reply.
    server.injectFault({.kind = qvserver::Fault::Kind::Garbage, .path = "v5/sendAuthCode"});
    screen_->handleRegistButtonEvent();
    ASSERT_TRUE(waitFor([&] { return toastText() == "您的网络信号不给力，请稍候..."; }));
    EXPECT_EQ(flowTop(), screen_);

    // A server error status shows nothing but hides the indicator.
    QVToastView::sharedToastView()->hide();
    server.injectFault(
        {.kind = qvserver::Fault::Kind::HttpStatus, .httpStatus = 502, .path = "v5/sendAuthCode"});
    screen_->handleRegistButtonEvent();
    // This check comes before the loop runs again, so the indicator is still up. Without it, the
    // wait for the indicator to go could pass on a toast that never appeared.
    EXPECT_TRUE(QVToastView::sharedToastView()->superview());
    ASSERT_TRUE(waitFor([&] { return !QVToastView::sharedToastView()->superview(); }));
    EXPECT_EQ(flowTop(), screen_);

    // A reply of another type: its message for 3 s.
    screen_->handleSendSmsResponse(envelope(150, 0, "别的回复"));
    EXPECT_EQ(toastText(), "别的回复");
    EXPECT_EQ(flowTop(), screen_);
    // The message is shown for 3 s and then fades: 3.5 s in it is still attached, and 1 s later,
    // at 4.5 s, it is gone.
    settle(3.5);
    EXPECT_EQ(toastText(), "别的回复") << "still fading";
    settle(1);
    EXPECT_EQ(toastText(), "");

    // The last send's openId was the fetched captcha's, with an empty answer.
    auto sent = server.core().requests();
    bool sawOpenId = false;
    // The recorded path has the /app/ prefix, while the fault rules above name only
    // v5/sendAuthCode. One send with a non-empty openId is enough, as the first went out before a
    // captcha had been fetched.
    for (const auto& r : sent)
        if (r.path == "/app/v5/sendAuthCode" && !r.params.value("openId", "").empty())
            sawOpenId = true;
    EXPECT_TRUE(sawOpenId);
}

TEST_F(QVFirstRegistTest, NoNetworkShowsTheTransportMessageAndResetsThePicture) {
    startServer();
    presentLogin();
    // Calling the return handler directly brings up the captcha row without a trip to step two. It
    // has to happen while the phone is online, because the captcha must load before the connection
    // is cut.
    screen_->handleReturnBackEvent();
    ASSERT_TRUE(waitFor([&] { return !screen_->openId().empty(); }));
    auto captcha = screen_->firstRegistVerificationInputCell();
    ASSERT_TRUE(captcha);
    captcha->verificationTextField->setText("1234");
    // setText() does not run the typing rules that enlarge the font, so the size is set by hand.
    // Otherwise the later check for 15 would pass without any reset having happened.
    captcha->verificationTextField->setFont(platform::ui::Font::systemFont(25));
    phoneField()->setText("138 0000 1234");
    platform::HttpClient::setOffline(true);
    screen_->handleRegistButtonEvent();
    // This text ends differently from the one for an unreadable reply, so the wait also proves
    // which of the two failure paths ran.
    ASSERT_TRUE(waitFor([&] { return toastText() == "您的网络信号不给力，请稍候重试。"; }));
    EXPECT_EQ(captcha->verificationTextField->font().pointSize, 15);
    EXPECT_EQ(captcha->verficationBtn->backgroundImageForState(platform::ui::ControlStateNormal),
              platform::media::Image::named("identifyingCode"));
}

TEST_F(QVFirstRegistTest, TheSendingIndicatorHidesByItselfAfterTwentySeconds) {
    auto& server = startServer();
    presentLogin();
    phoneField()->setText("138 0000 1234");
    server.injectFault(
        {.kind = qvserver::Fault::Kind::Delay, .delaySeconds = 30, .path = "v5/sendAuthCode"});
    screen_->handleRegistButtonEvent();
    EXPECT_TRUE(QVToastView::sharedToastView()->superview());
    // The injected delay of 30 s is longer than the 21.5 s checked here, so it is the 20 s limit
    // and not a reply that hides the indicator. At 20.5 s it is fading, and 1 s later it is gone.
    settle(20.5);
    EXPECT_TRUE(QVToastView::sharedToastView()->superview()) << "fading";
    settle(1);
    EXPECT_FALSE(QVToastView::sharedToastView()->superview());
    // Two quick taps: the second request replaces the first (same type, no repeat guard).
    screen_->handleRegistButtonEvent();
    screen_->handleRegistButtonEvent();
    server_.reset();  // cuts the delay short
}

TEST_F(QVFirstRegistTest, WeChatButtonAndReplies) {
    auto& wechat = platform::services::Services::shared().wechat();
    presentLogin();

    // WeChat is removed after the screen was built, so its button is still there to tap. The tap
    // must check again and explain the problem in an alert.
    wechat.setInstalled(false);
    tap("firstRegistWeChatButton");
    settle();
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(
        screen_->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "需要安装微信客户端才可使用微信登录");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "确定");
    QVAlertViewMgr::dismissAlertView();
    settle();

    // Failures: another type (3 s), a refusal (1.5 s), nothing for a kicked-offline code.
    screen_->handleThirdPartyLoginResponse(envelope(150, 0, "别的回复"));
    EXPECT_EQ(toastText(), "别的回复");
    QVToastView::sharedToastView()->hide();
    // Type 187 is the reply type this handler accepts, so the error code now decides. Each toast
    // is hidden before the next reply, or a leftover text could pass for the new result.
    screen_->handleThirdPartyLoginResponse(envelope(187, -1, "授权已过期"));
    EXPECT_EQ(toastText(), "授权已过期");
    QVToastView::sharedToastView()->hide();
    screen_->handleThirdPartyLoginResponse(envelope(187, -101, "已在其他设备登录"));
    EXPECT_EQ(toastText(), "");
    // An unknown status does nothing.
    screen_->handleThirdPartyLoginResponse(envelope(187, 0, "", {{"bindStatus", 3}}));
    settle();
    EXPECT_EQ(flowTop(), screen_);
    EXPECT_FALSE(screen_->presentedViewController());

    // Status 2: a binding screen with the returned account.
    screen_->handleThirdPartyLoginResponse(envelope(
        187, 0, "", {{"bindStatus", 2}, {"bindToken", "bt-9"}, {"bindTitle", "微信昵称"}}));
    settle();
    auto bind = std::dynamic_pointer_cast<QVFirstRegistViewController>(flowTop());
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->firstRegistViewControllerType(), 1);
    // The binding screen is popped so that screen_ is on top again for the status 1 reply, which
    // presents the gesture screen over it.
    flow_->popViewControllerAnimated(false);
    settle();

    // Status 1: logged in, and the gesture set-up over the login screen (whatever the
    // stored type said before).
    GestureTool::setGestureType(0);
    screen_->handleThirdPartyLoginResponse(
        envelope(187, 0, "",
                 {{"bindStatus", 1},
                  {"account", {{"userId", "20001"}, {"phoneNumber", "13900001111"}}},
                  {"tokenInfo", {{"token", "t-20001"}}}}));
    settle();
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(QVUserAccount::sharedUserAccount().userId(), "20001");
    // The reply has to switch the manager to the gesture type itself, since the stored type was
    // set to 0 just before.
    EXPECT_EQ(screen_->gestureAndTouchMgr()->gestureOrTouchType(), QVGestureOrTouchTypeGesture);
    auto gesture =
        std::dynamic_pointer_cast<GestureViewController>(screen_->presentedViewController());
    ASSERT_TRUE(gesture);
    EXPECT_EQ(gesture->gestureType(), GestureViewTypeSetting);
    screen_->dismissViewControllerAnimated(false);
    settle();
}

TEST_F(QVFirstRegistTest, CloseEndsTheFlowAndTheBackgroundAndOldPhoneLinkOpensTheChange) {
    presentLogin();
    tap("firstRegistOldPhoneUnavailable");
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVChangePhoneNumberWithUnloginViewController>(flowTop()));
    flow_->popViewControllerAnimated(false);
    settle();

    auto& background = QVLoginBgAnimationMgr::sharedLoginBgMgr();
    background.showInView(window_);
    background.startBgImageViewAnimation();
    // The still cover is hidden by hand, as it is while the moving background plays. Only then can
    // the checks after the tap show that closing brings it back.
    screen_->bgView()->setHidden(true);
    screen_->bgImageView()->setHidden(true);
    // The cover is checked before settling, while the flow is still sliding away. The end state,
    // with the flow gone and the moving background removed, is checked after it.
    tap("loginCloseButton");
    EXPECT_FALSE(screen_->bgView()->isHidden()) << "the still cover is back for the slide";
    EXPECT_FALSE(screen_->bgImageView()->isHidden());
    settle();
    EXPECT_FALSE(root_->presentedViewController());
    EXPECT_TRUE(background.isDismiss());
    EXPECT_FALSE(background.bgImageView()->superview());
}

TEST_F(QVFirstRegistTest, TheBottomRowFillsTheScreen) {
    struct Row {
        int sizeClass;
        bool captcha;
        double bottom;
    };
    // The captcha row does not take the same share everywhere: it costs the bottom row 4 points in
    // class 1 (80 to 76) and 36 in class 3 (123 to 87). In class 5 the sum 148 + 190 - 144 - 46
    // gives 148 again.
    for (const Row& row : {Row{1, false, 80}, Row{1, true, 76}, Row{2, false, 89},
                           Row{3, false, 123}, Row{3, true, 87}, Row{4, false, 192},
                           Row{5, false, 148}, Row{5, true, 148 + 190 - 144 - 46}}) {
        SCOPED_TRACE(std::to_string(row.sizeClass) + (row.captcha ? " captcha" : ""));
        platform::ui::Screen::mainScreen().setSizeClass(row.sizeClass);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        presentLogin();
        if (row.captcha) screen_->handleReturnBackEvent();
        screen_->view()->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(screen_->calculateBottomCellHeight(), row.bottom);
        auto table = screen_->tableView();
        // Only class 1 may scroll. In the other classes the bottom row takes up exactly the height
        // that is left, so the content is as tall as the table.
        EXPECT_EQ(table->isScrollEnabled(), row.sizeClass == 1);
        if (row.sizeClass != 1) {
            EXPECT_DOUBLE_EQ(table->contentSize().height, table->bounds().size.height);
        }
        root_->dismissViewControllerAnimated(false);
        settle();
        // The captcha manager is shared by the whole process. Resetting it lets each size start
        // without the captcha state or repeat guard of the round before.
        platform::ProcessState::resetInstance("QVPictureAuthCodeMgr");
    }
}

TEST_F(QVFirstRegistTest, UsageEventsOfTheScreen) {
    presentLogin();
    // The recorded calls add up over the whole test, so each expected count is a running total.
    // register000 reaches 2 at the end, once for the login screen and once for the binding screen.
    auto tracked = [](const std::string& eventId) {
        std::size_t n = 0;
        for (const auto& call :
             platform::services::Services::shared().appAnalytics().calls("trackEvent"))
            if (call.args.value("eventId", "") == eventId) ++n;
        return n;
    };
    EXPECT_EQ(tracked("register000"), 1u);
    // The phone field is empty, so this tap ends in a warning, yet it is still counted: the event
    // records the tap and not a successful send.
    tap("firstRegistSendButton");
    EXPECT_EQ(tracked("register001"), 1u);
    platform::services::Services::shared().wechat().setInstalled(false);
    tap("firstRegistWeChatButton");
    EXPECT_EQ(tracked("register017"), 1u);
    QVAlertViewMgr::dismissAlertView();
    settle();
    QVThirdPartyBindItem item;
    screen_->showFirstRegistViewControllerBind(item);
    settle();
    auto bind = std::dynamic_pointer_cast<QVFirstRegistViewController>(flowTop());
    ASSERT_TRUE(bind);
    bind->view()->layoutIfNeeded();
    // The binding screen reports its send as register018, not register001. The block is called
    // directly, and the layout pass before it makes sure the button's cell exists.
    bind->firstRegistButtonCell()->registButtonEventBlock();
    EXPECT_EQ(tracked("register018"), 1u);
    EXPECT_EQ(tracked("register000"), 2u);
}

// Step one as it first shows, over the still cover, on the narrow, the short and the tall
// class.
TEST_F(QVFirstRegistTest, GoldenStepOne) {
    // The size class and the window frame are set before each presentation, so the screen is laid
    // out for that size from the start.
    for (int sizeClass : {2, 5, 1}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        presentLogin();
        type("13800001234", "firstRegistPhoneNumber");
        // Editing ends before the picture is taken, so that the look of an active field does not
        // become part of the golden image.
        endEditing(*screen_->view(), true);
        settle();
        window_->layoutIfNeeded();
        // The class number is part of the file name, for example first_regist_class2, so each size
        // has its own golden picture. An intended change in the look needs all three replaced.
        const std::string name = "first_regist_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVLogin/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
        root_->dismissViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
