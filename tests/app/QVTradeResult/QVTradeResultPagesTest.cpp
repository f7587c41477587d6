// The failure page, the real-name page and the payment SMS screen: what each shows, where
// each leads, and that every way out tells its opener.

#include <gtest/gtest.h>

#include <functional>

#include "QVBaseUI/QVNavigationController.h"
#include "QVSourcePaths.h"
#include "QVTradeResult/Controller/QVAuthenticationViewController.h"
#include "QVTradeResult/Controller/QVAuthorizeViewController.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "QVTradeResult/Controller/QVTradeResultActivityViewController.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultRemarkViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/foundation/Base64.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;

// Drives the pages that end or interrupt a payment by calling their event handlers directly, then
// reads back labels, the navigation stack and recorded requests. Full pages are pushed over main_,
// while dialogs and cards are attached as children of a pushed host, so leaving shows as a changed
// top() or a lost parent. Where an action navigates or sends, settle() or waitFor() must let it
// finish before the result is checked. The golden tests also resize the window first, lay it out,
// and empty the stack after each picture.
class QVTradeResultPagesTest : public QVPaymentTest {};

// A failure without a message still says the trade failed; back leaves the whole flow.
TEST_F(QVTradeResultPagesTest, FailurePageAlwaysTellsAndLeavesTheFlow) {
    // Starting on the account tab makes the later check for Home meaningful, since only the page's
    // back handler can have switched it.
    main_->updateBaseViewType(KQVBaseViewTypeAccount);
    for (const std::string& message :
         {std::string("银行卡余额不足\n请更换银行卡"), std::string()}) {
        SCOPED_TRACE(message);
        // This plain page lies between main_ and the failure page, so ending on main_ shows that
        // back leaves the whole stack and does not pop just one page.
        push(ViewController::make<QVBaseViewController>());
        auto fail = ViewController::make<QVTradeResultFailViewController>();
        fail->setTitleText(message);
        push(fail);
        // The first message contains a line break and must reach the label unchanged, while the
        // empty one is replaced by kDefaultMessage.
        EXPECT_EQ(fail->titleLabel()->text(),
                  message.empty() ? QVTradeResultFailViewController::kDefaultMessage : message);
        // The swipe-back setting is static, shared by all pages, so it must be off while this page
        // is up and on again once the flow is left.
        EXPECT_FALSE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
        fail->handleBackEvent(nullptr);
        settle();
        EXPECT_EQ(top(), main_);
        EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeHome);
        EXPECT_TRUE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
        // Undoes the switch to Home, so the second message starts from the same state as the
        // first.
        main_->updateBaseViewType(KQVBaseViewTypeAccount);
    }
}

// The local checks come first, in order; a refusal shows the server's message and, when
// offered, the way to card binding; success runs the block and pops the page.
TEST_F(QVTradeResultPagesTest, RealNameChecksRefusalsAndSuccess) {
    // The first field makes the test server refuse the check with that text, and the second gives
    // the title of the card binding button.
    makeUser(
        {{"certificationRefuse", "认证失败，请核对"}, {"certificationBindCard", "去绑定银行卡"}});
    auto page = push(ViewController::make<QVAuthenticationViewController>());
    int completions = 0;
    page->setAuthenticationCompeletBlock([&] { ++completions; });
    struct Case {
        std::string name, id, tip;
    };
    // Each row passes the check that stopped the row before it: no name, then a name without an
    // ID, then an ID of 14 characters, which is too short. This pins the order of the checks as
    // well as their texts.
    const std::vector<Case> cases{
        {"", "", QVAuthenticationViewController::kEmptyNameMessage},
        {"张三", "", QVAuthenticationViewController::kEmptyIdMessage},
        {"张三", "11010119900307", QVAuthenticationViewController::kShortIdMessage},
    };
    for (const auto& c : cases) {
        page->nameTextField()->setText(c.name);
        page->idNumberTextField()->setText(c.id);
        page->handleNextStepButtonEvent(nullptr);
        EXPECT_EQ(page->tipsLabel()->text(), c.tip);
        EXPECT_FALSE(page->tipsView()->isHidden());
    }
    // All three refusals are local, so the server must not have seen a single request by now.
    EXPECT_TRUE(requestsTo("/app/cmbc/v2/loadCertification").empty());
    // A 19th character is cut off.
    page->idNumberTextField()->setText("11010119900307123X9");
    page->textFieldDidChange(nullptr);
    // The input has 19 characters and the kept 18 end in "X", so the limit drops the final "9" and
    // accepts a letter as the last character.
    EXPECT_EQ(page->idNumberTextField()->text(), "11010119900307123X");

    page->handleNextStepButtonEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->tipsView()->isHidden(); }));
    EXPECT_EQ(page->tipsLabel()->text(), "认证失败，请核对");
    EXPECT_FALSE(page->jumpButton()->isHidden());
    EXPECT_EQ(page->jumpButton()->titleForState(0).value_or(""), "去绑定银行卡");
    page->handleGotoBindCardEvent(nullptr);
    settle();
    EXPECT_EQ(top()->className(), "QVBindCardViewController");
    // Popping card binding returns to the same page object, with its completion block still set,
    // so the next submit is a retry on that page and not a fresh start.
    root_->popViewControllerAnimated(false);
    settle();

    // A null value takes the refusal away, so the same handler now succeeds.
    patchUser({{"certificationRefuse", nullptr}});
    page->handleNextStepButtonEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    settle();
    // The block is heard before the page is necessarily gone, so the pop is checked only after
    // settle().
    EXPECT_EQ(top(), main_);
}

// The payment SMS screen's cancel tells the caller of every flow; confirm needs a code.
TEST_F(QVTradeResultPagesTest, PaymentSmsCancelIsHeardConfirmNeedsACode) {
    auto host = push(ViewController::make<QVBaseViewController>());
    // Attaches the screen as a child of host: controller first, then its view, then
    // didMoveToParentViewController. The type and the check info are set before that, so the
    // screen is configured when it appears.
    auto show = [&](QVPaymentMessageValidationType type) {
        auto sms = ViewController::make<QVPaymentMessageValidationViewController>();
        sms->view()->setFrame(host->view()->frame());
        sms->setPaymentMessageValidationType(type);
        auto info = std::make_shared<QVPayCheckInfo>();  // no phone: no code is asked for
        info->smsCountDownTime = 60;
        sms->setPayCheckInfo(info);
        host->addChildViewController(sms);
        host->view()->addSubview(sms->view());
        sms->didMoveToParentViewController(host.get());
        return sms;
    };
    // All three flows write into this one list, so the comparison at the end catches a missing
    // call, a repeated call and a wrong order alike.
    std::vector<std::string> heard;
    auto buy = show(QVPaymentMessageValidationTypeBuy);
    buy->setPaymentMessageValidationViewControllerToastCompletion(
        [&](const std::string& text) { heard.push_back("toast:" + text); });
    // With no code typed, confirm stops at the warning. The toast block stays silent here, since
    // the first entry expected in the list is the one from cancel.
    buy->handleCertainButtonClickEvent(nullptr);
    EXPECT_EQ(buy->warningLabel()->text(),
              QVPaymentMessageValidationViewController::kEmptyCodeWarning);
    EXPECT_FALSE(buy->warningIndexImageView()->isHidden());
    buy->handleCancelButtonClickEvent(nullptr);

    auto addRate = show(QVPaymentMessageValidationTypeAddRate);
    // This flow has one block for both outcomes: confirm passes the typed code, and cancel passes
    // an empty one. An opener must therefore read an empty code as a cancel.
    addRate->setPaymentMessageValidationViewControllerInputSmsCodeCompletion(
        [&](const std::string& code, const std::string&, const std::string&) {
            heard.push_back("code:" + code);
        });
    addRate->verifyCodeTextField()->setText("123456");
    addRate->handleCertainButtonClickEvent(nullptr);
    // Confirm only hands the code over and leaves the screen attached, whereas the cancel that
    // follows takes it down.
    EXPECT_EQ(addRate->parentViewController(), host) << "the caller removes it";
    addRate->handleCancelButtonClickEvent(nullptr);

    auto sevenDays = show(QVPaymentMessageValidationTypeSevenDays);
    EXPECT_EQ(sevenDays->titleLabel()->text(),
              QVPaymentMessageValidationViewController::kSevenDaysTitle);
    // The seven-day flow reports a result value instead of a text or a code, so its entry is the
    // number of the enum constant.
    sevenDays->setSmsCodeSenvenDayCompletion([&](QVSevenDaySmsPayResult result, const std::any&) {
        heard.push_back("seven:" + std::to_string(result));
    });
    sevenDays->handleCancelButtonClickEvent(nullptr);

    EXPECT_EQ(
        heard,
        (std::vector<std::string>{
            std::string("toast:") + QVPaymentMessageValidationViewController::kCancelMessage,
            "code:123456", "code:", "seven:" + std::to_string(QVSevenDaySmsPayResultCancelled)}));
    // Three screens were attached to host, so an empty list means that each cancel removed its
    // own.
    EXPECT_TRUE(host->childViewControllers().empty());
}

// The activity card: an unknown jump type leaves it up; the link removes it and opens the page.
TEST_F(QVTradeResultPagesTest, ActivityCardFollowsItsJumpType) {
    auto host = push(ViewController::make<QVBaseViewController>());
    auto activity = ViewController::make<QVTradeResultActivityViewController>();
    auto item = std::make_shared<QVBuyActivityItem>();
    item->activityTitle = "加息活动";
    item->activityLinkUrl = "https://qvwealth.test/activity";
    activity->setActivityItem(item);
    activity->setTradeResultType(QVTradeResultTypeAddRate);
    host->addChildViewController(activity);
    host->view()->addSubview(activity->view());
    activity->didMoveToParentViewController(host.get());
    // The item sets only a title and a link, so the image view has to fall back to the
    // placeholder.
    EXPECT_EQ(
        activity->activityImageView()->image(),
        platform::media::Image::named(QVTradeResultActivityViewController::kPlaceholderImage));
    activity->handleActivityButtonEvent(nullptr);
    EXPECT_EQ(activity->parentViewController(), host) << "jump type 0 does nothing";
    // The card holds the same item by shared pointer, so changing the field here reaches it
    // without another setActivityItem call.
    item->activityJumpType = 2;
    activity->handleActivityButtonEvent(nullptr);
    settle();
    EXPECT_FALSE(activity->parentViewController());
    // The cast gives null if anything but the recording web screen is on top, and the ASSERT then
    // stops the test before url is read.
    auto web = std::dynamic_pointer_cast<QVRecordingWebScreen>(top());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url, "https://qvwealth.test/activity");
}

// The SMS dialog on the smallest and the tallest phone: the send button's title is whole at
// each screen's font size; goldens of the dialog over its opener.
TEST_F(QVTradeResultPagesTest, GoldenPaymentSmsDialog) {
    for (int sizeClass : {1, 5}) {
        SCOPED_TRACE(sizeClass);
        // The window is resized before host is pushed, because the dialog copies its frame from
        // host's bounds.
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        auto host = push(ViewController::make<QVBaseViewController>());
        auto sms = ViewController::make<QVPaymentMessageValidationViewController>();
        sms->view()->setFrame(host->view()->bounds());
        sms->setPaymentMessageValidationType(QVPaymentMessageValidationTypeBuy);
        sms->setPayCheckInfo(std::make_shared<QVPayCheckInfo>());  // no phone: no code asked
        host->addChildViewController(sms);
        host->view()->addSubview(sms->view());
        sms->didMoveToParentViewController(host.get());
        settle();
        // Frames are only final after this layout pass, and the checks below compare them.
        window_->layoutIfNeeded();
        // The longest title the button shows (the countdown's end) fits whole.
        auto send = sms->verifyCodeButton();
        // The title is set by hand so that the width check does not depend on where the countdown
        // stands. The golden below shows this title too.
        send->setTitle("获取验证码", platform::ui::ControlStateNormal);
        send->layoutIfNeeded();
        EXPECT_FALSE(send->titleLabel()->isTruncated());
        // The code field must end before the send button begins, or the two would overlap on the
        // narrow screen.
        EXPECT_LE(sms->verifyCodeTextField()->frame().maxX(), send->frame().minX());
        const std::string name = "payment_sms_class" + std::to_string(sizeClass);
        qvtest::expectWindowMatchesGolden(*window_, "app/QVTradeResult", name);
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The cards a result lays over its page, on the narrow and on the tall phone.
TEST_F(QVTradeResultPagesTest, GoldenOverlaysOfTheResult) {
    makeUser();
    // Used by the activity and remark entries; the authorisation overlay attaches itself through
    // showInViewController.
    auto attach = [](const std::shared_ptr<QVBaseViewController>& host,
                     const std::shared_ptr<ViewController>& card) {
        host->addChildViewController(card);
        host->view()->addSubview(card->view());
        card->didMoveToParentViewController(host.get());
    };
    struct Overlay {
        const char* stem;
        std::function<void(const std::shared_ptr<QVBaseViewController>&)> show;
    };
    // Each entry builds its controller inside the function, so both screen sizes get a fresh one
    // and no layout carries over from the other size.
    const Overlay overlays[] = {
        {"activity",
         [&](const std::shared_ptr<QVBaseViewController>& host) {
             auto activity = ViewController::make<QVTradeResultActivityViewController>();
             auto item = std::make_shared<QVBuyActivityItem>();
             item->activityTitle = "加息活动";
             item->activityDescription = "加入即享年化加息0.5%";
             item->activityButtonTitle = "立即参与";
             activity->setActivityItem(item);
             activity->setTradeResultType(QVTradeResultTypeAddRate);
             attach(host, activity);
         }},
        {"remark",
         [&](const std::shared_ptr<QVBaseViewController>& host) {
             auto panel = ViewController::make<QVTradeResultRemarkViewController>();
             auto offer = std::make_shared<QVWithdrawalRemarkItem>();
             offer->remarkTitle = "添加备注";
             offer->buttonText = "提交";
             offer->numberPerLine = 2;
             offer->labelList = {"还信用卡", "日常消费", "购买其他理财产品"};
             offer->showType = 1;
             panel->setWithdrawalRemarkItem(offer);
             panel->setWithdrawalResultItem(std::make_shared<QVWithdrawalResultItem>());
             attach(host, panel);
             // Called after the panel is attached, so its subviews are rebuilt from the offer when
             // the view already has its place in host.
             panel->reloadSubView();
         }},
        {"authorize",
         [&](const std::shared_ptr<QVBaseViewController>& host) {
             auto overlay = ViewController::make<QVAuthorizeViewController>();
             auto item = std::make_shared<QVAuthorizeInfoItem>();
             item->authorizeButtonTitle = "同意授权";
             item->realName = "张*";
             item->protocolItem()->protocolName = "《授权协议》";
             overlay->setAuthorizeInfoItem(item);
             overlay->showInViewController(host);
         }},
    };
    // Two sizes times three overlays give six goldens, with names such as "remark_class5".
    for (int sizeClass : {1, 5}) {
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();
        for (const auto& overlay : overlays) {
            const std::string name =
                std::string(overlay.stem) + "_class" + std::to_string(sizeClass);
            SCOPED_TRACE(name);
            auto host = push(ViewController::make<QVBaseViewController>());
            overlay.show(host);
            settle(1);
            window_->layoutIfNeeded();
            qvtest::expectWindowMatchesGolden(*window_, "app/QVTradeResult", name);
            // Clears host and its overlay, so the next picture does not start on top of this one.
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
    }
}

}  // namespace
