// The payment manager against qv-server: the pre-trade status decides between the binding
// page, the set-password offer and the pop-up; concurrent confirmations each get their own
// answer; buy-now routes by the product-account and card states; the first-purchase SMS
// layer is made by name and relayed.

#include <gtest/gtest.h>

#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBuy/Controller/QVBuyViewController.h"
#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanPurchaseInfoViewController.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::ViewController;

// Status checks are counted by this path, which is how the tests know that a manager's entry has
// asked the server and been answered.
constexpr const char* kStatusPath = "/app/v1/recharge/status";

// Builds the smallest item the manager needs. Leaving out the second argument means that the card
// state does count.
std::shared_ptr<QVPaymentPasswordItem> itemOf(QVCheckPaymentPwdType type,
                                              bool notCheckBankStatus = false) {
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->checkPaymentPwdType = type;
    item->notCheckBankStatus = notCheckBankStatus;
    return item;
}

// One recording screen and one manager that reports to it. The tests set the user's state on the
// server, start an entry of the manager, and look at which screen, pop-up or alert comes of it.
class QVPaymentMgrTest : public QVPaymentTest {
  protected:
    void SetUp() override {
        QVPaymentTest::SetUp();
        screen_ = push(ViewController::make<QVRecordingPaymentScreen>());
        mgr_ = std::make_shared<QVPaymentMgr>();
        mgr_->setDelegate(screen_);
    }
    // Waits for the status check the entry started and lets its answer play out.
    void waitForStatus(std::size_t checks = 1) {
        // Two things must hold: enough requests have arrived and the waiting toast is down. The
        // request alone would be too early, since its answer may still be on the way. The count
        // covers the whole test, so a loop passes a growing number.
        ASSERT_TRUE(waitFor([&] {
            auto toast = QVToastView::sharedToastView();
            const bool waiting = toast->superview() && !toast->isHidden();
            return requestsTo(kStatusPath).size() >= checks && !waiting;
        }));
        // The answer may push a screen or show a pop-up, and this gives that time to finish before
        // the caller looks.
        settle();
    }
    std::shared_ptr<QVPayPasswordViewController> popupOver(
        const std::shared_ptr<ViewController>& screen) {
        // Searches the screen's own children and not the manager, so tests can tell over which
        // screen a pop-up really stands. Null means that the screen has none.
        for (const auto& child : screen->childViewControllers()) {
            if (auto popup = std::dynamic_pointer_cast<QVPayPasswordViewController>(child))
                return popup;
        }
        return nullptr;
    }

    std::shared_ptr<QVRecordingPaymentScreen> screen_;
    std::shared_ptr<QVPaymentMgr> mgr_;
};

TEST_F(QVPaymentMgrTest, PreTradeStatusChoosesTheRoad) {
    // The three outcomes of a status check: ask for the password, bind a card first, or offer to
    // set a password.
    enum class Road { Popup, Binding, SetPasswordAlert };
    struct Row {
        const char* what;
        int isBindCard, passwordStatus;
        bool notCheckBankStatus;
        std::optional<QVBindBankcardType> bankcardType;  // none: the entry without it
        Road road;
        long bindingCode;
    };
    // The entries treat a missing card differently. With a password but no card, the entry that
    // takes a code opens the pop-up, while the item entry goes to binding unless the item says not
    // to check. A card without a password leads both to the alert.
    const Row rows[] = {
        {"card and password", 1, 1, false, 1003, Road::Popup, 0},
        {"card and password, item entry", 1, 1, false, std::nullopt, Road::Popup, 0},
        {"password without card, code entry", 0, 1, false, 1005, Road::Popup, 0},
        {"password without card, item entry", 0, 1, false, std::nullopt, Road::Binding, 0},
        {"no card, not checked", 0, 1, true, std::nullopt, Road::Popup, 0},
        {"neither, code entry", 0, 0, false, 1007, Road::Binding, 1007},
        {"card without password", 1, 0, false, 1003, Road::SetPasswordAlert, 0},
        {"card without password, item entry", 1, 0, false, std::nullopt, Road::SetPasswordAlert, 0},
    };
    // Kept outside the loop because the server's list of requests is not emptied between rows: the
    // third row has to wait for the third check.
    std::size_t checks = 0;
    makeUser();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        patchUser({{"isBindCard", row.isBindCard}, {"paymentPasswordStatus", row.passwordStatus}});
        auto item = itemOf(QVCheckPaymentPwdTypeDreamPlanDeposit, row.notCheckBankStatus);
        // The optional picks the overload as well as the code: an empty one calls the entry
        // without a code, which is a different road and not merely a default value.
        if (row.bankcardType) {
            mgr_->showPasswordInViewController(screen_, item, *row.bankcardType);
        } else {
            mgr_->showPasswordInViewController(screen_, item);
        }
        EXPECT_EQ(toastText(), "") << "only the waiting indicator, no text";
        waitForStatus(++checks);
        switch (row.road) {
            case Road::Popup: {
                auto popup = popupOver(screen_);
                ASSERT_TRUE(popup);
                // The pop-up found on the screen and the one the manager holds must be the same
                // object, otherwise later calls through the manager would reach the wrong one.
                EXPECT_EQ(popup, mgr_->payPasswordViewController());
                EXPECT_EQ(popup->checkPaymentPwdType(), QVCheckPaymentPwdTypeDreamPlanDeposit);
                popup->dismissSelfViewController();
                break;
            }
            case Road::Binding: {
                auto bind = std::dynamic_pointer_cast<QVBindCardViewController>(top());
                ASSERT_TRUE(bind);
                // The binding page must get the code the entry was called with: 1007 from the code
                // entry, and 0 from the item entry, which has none to give.
                EXPECT_EQ(bind->bindBankcardType(), row.bindingCode);
                EXPECT_FALSE(popupOver(screen_));
                // Goes back without animation, so the next row starts with the recording screen on
                // top.
                root_->popToViewController(screen_, false);
                settle();
                break;
            }
            case Road::SetPasswordAlert:
                ASSERT_TRUE(alert());
                EXPECT_EQ(alert()->title(), "提示");
                EXPECT_EQ(alert()->message(), "为保障您的交易安全，请先设置支付密码");
                EXPECT_FALSE(popupOver(screen_));
                tapAlertButton("取消");
                EXPECT_EQ(top(), screen_) << "cancel does nothing more";
                break;
        }
    }
}

TEST_F(QVPaymentMgrTest, SetPasswordOfferGoesThroughTheSmsSheetToTheSetScreen) {
    // The user lacks just the payment password, which is the state that leads to the offer instead
    // of the pop-up.
    makeUser({{"paymentPasswordStatus", 0}});
    mgr_->showPasswordInViewController(screen_, itemOf(QVCheckPaymentPwdTypeSalaryPlanAdd), 1005);
    waitForStatus();
    tapAlertButton("设置支付密码");
    auto sheet = mgr_->payActionViewController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentViewController(), screen_);
    EXPECT_EQ(sheet->titleText().value_or(""), "设置支付密码需要短信确认");
    EXPECT_EQ(sheet->codeType(), 7u);
    // The code is made on the server, so the test waits until one is on record for this phone. The
    // ASSERT also makes it valid to read the optional below.
    ASSERT_TRUE(waitFor([&] {
        settle(0.1);
        return server_->lastSmsCode(kPhone).has_value();
    }));
    const std::string code = *server_->lastSmsCode(kPhone);
    // Picks a code that is sure to differ: 000000 normally, and 111111 should the server happen to
    // have sent 000000.
    const std::string wrong = code == "000000" ? "111111" : "000000";

    // A refused code: the server's message, the sheet stays for another.
    auto typeCode = [&](const std::string& text) {
        auto field = sheet->textFieldCode();
        // The refused code is still in the field and typing would add to it, so the field is
        // emptied first.
        field->setText("");
        auto error = driver().typeText(text, platform::ui::Query::identifier("payActionCodeField"));
        EXPECT_FALSE(error) << (error ? error->message : "");
        tap("payActionConfirmButton");
    };
    typeCode(wrong);
    ASSERT_TRUE(waitFor([&] { return !toastText().empty(); }));
    EXPECT_EQ(mgr_->payActionViewController(), sheet);
    EXPECT_EQ(top(), screen_);

    // No network: the error view, whose reload sends the same code again.
    settle(3);  // the toast has gone
    // This switch acts on the whole HTTP client, not on one request. It is turned back on as soon
    // as the error view is up, so that the reload can reach the server.
    platform::HttpClient::setOffline(true);
    typeCode(code);
    ASSERT_TRUE(
        waitFor([&] { return QVNetWorkBadView::sharedNetWorkBadView()->superview() != nullptr; }));
    platform::HttpClient::setOffline(false);
    // Taken after the offline try and before the reload, so the one extra request expected below
    // must be the reload's own.
    const auto checks = requestsTo("/app/password/checkPaymentPwdAuthCode").size();
    nextTry();
    // The handler is called directly with no sender. The code is not typed again, so finding it in
    // the request shows that the reload repeats the earlier one.
    QVNetWorkBadView::sharedNetWorkBadView()->handleReloadButtonEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return top() != screen_; }));
    const auto sent = requestsTo("/app/password/checkPaymentPwdAuthCode");
    ASSERT_EQ(sent.size(), checks + 1);
    EXPECT_EQ(sent.back().params.value("authCode", ""), code);
    settle();
    EXPECT_EQ(top()->className(), "QVSetPayPasswordController");
    // Once the set screen is up the manager must have let go of the sheet, and the sheet must have
    // left its parent. Either one left over would get in the way of the next verification.
    EXPECT_FALSE(mgr_->payActionViewController());
    EXPECT_FALSE(sheet->parentViewController()) << "the sheet is gone";
}

TEST_F(QVPaymentMgrTest, CancelledSheetIsRemoved) {
    makeUser();
    // Opens the sheet directly with code type 7, the same type the set-password offer uses, so no
    // status check is needed here.
    mgr_->handleSetPasswordMessageVerification(screen_, 7);
    auto sheet = mgr_->payActionViewController();
    ASSERT_TRUE(sheet);
    tap("payActionCancelButton");
    EXPECT_FALSE(mgr_->payActionViewController());
    EXPECT_FALSE(sheet->parentViewController());
    EXPECT_EQ(top(), screen_);
}

TEST_F(QVPaymentMgrTest, RefusedPurchaseShowsTheServerMessageOnly) {
    makeUser({{"buyStatus", 1}, {"buyMessage", "系统维护中，暂停交易"}});
    mgr_->showPasswordInViewController(screen_,
                                       itemOf(QVCheckPaymentPwdTypeSevenDaysJoinFromBalance), 0);
    // Waits for the text itself, because waitForStatus would hold on until the toast, which is the
    // very thing looked for, had gone.
    ASSERT_TRUE(waitFor([&] { return toastText() == "系统维护中，暂停交易"; }));
    settle();
    EXPECT_FALSE(popupOver(screen_));
    EXPECT_FALSE(alert());
    EXPECT_EQ(top(), screen_);
}

TEST_F(QVPaymentMgrTest, TwoConfirmationsStartedBackToBackEachGetTheirOwnAnswer) {
    makeUser();
    auto other = ViewController::make<QVRecordingPaymentScreen>();
    // This screen is not pushed. Its view is laid over the first one inside the same window, so
    // both can carry a pop-up at once.
    other->view()->setFrame(screen_->view()->bounds());
    screen_->view()->addSubview(other->view());
    auto otherMgr = std::make_shared<QVPaymentMgr>();
    otherMgr->setDelegate(other);

    // The second check is started without waiting for the first. If the managers shared their
    // pending item or screen, one answer would open the other's pop-up; the two different check
    // types make such a mix-up visible.
    mgr_->showPasswordInViewController(screen_, itemOf(QVCheckPaymentPwdTypeDreamPlanDeposit),
                                       1003);
    otherMgr->showPasswordInViewController(other, itemOf(QVCheckPaymentPwdTypeSalaryPlanAdd), 1005);
    // Both checks are answered; the replies may come in either order, one after the other.
    waitForStatus(2);
    // Needed besides the count of requests, since two checks received do not yet mean that both
    // pop-ups are up.
    ASSERT_TRUE(waitFor([&] { return popupOver(screen_) && popupOver(other); }));
    auto first = popupOver(screen_);
    auto second = popupOver(other);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->checkPaymentPwdType(), QVCheckPaymentPwdTypeDreamPlanDeposit);
    EXPECT_EQ(second->checkPaymentPwdType(), QVCheckPaymentPwdTypeSalaryPlanAdd);

    // Each pop-up's token reaches its own screen.
    second->payPasswordTextView()->setIsShowTextField(true);
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return other->calls.size() == 2; }));
    EXPECT_TRUE(screen_->calls.empty());
    nextTry();
    first->payPasswordTextView()->setIsShowTextField(true);
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return screen_->calls.size() == 2; }));
    // Still two, so the first pop-up's token did not reach the second screen as well.
    EXPECT_EQ(other->calls.size(), 2u);
}

TEST_F(QVPaymentMgrTest, ClosedScreenIsNotRevived) {
    makeUser();
    auto gone = ViewController::make<QVRecordingPaymentScreen>();
    // The screen exists just for this call. The local variable is the test's own hold on it and is
    // given up while the check is still running.
    mgr_->showPasswordInViewController(gone, itemOf(QVCheckPaymentPwdTypeDreamPlanDeposit), 1003);
    // A weak pointer watches the screen without keeping it alive. If the manager or the waiting
    // check held a strong one, it would not have expired by the time the answer is in.
    std::weak_ptr<QVRecordingPaymentScreen> weak = gone;
    gone.reset();
    waitForStatus();
    EXPECT_TRUE(weak.expired());
    // With its screen gone, the answer must be dropped: no pop-up is made and nothing is pushed.
    EXPECT_FALSE(mgr_->payPasswordViewController());
    EXPECT_EQ(top(), screen_);
}

TEST_F(QVPaymentMgrTest, BuyNowRoutesByProductAccountAndCardState) {
    // The state to set on the user and the class expected on top. An empty name stands for a state
    // in which buy-now opens nothing.
    struct Row {
        const char* what;
        nlohmann::json state;
        std::string screen;  // class on top afterwards ("" = nothing new)
    };
    const Row rows[] = {
        {"bound card", {{"demandStatus", 1}, {"isBindCard", 1}}, "QVBuyViewController"},
        {"product page", {{"demandStatus", 2}, {"isBindCard", 0}}, "QVCurrentBabyViewController"},
        {"no card",
         {{"demandStatus", 1}, {"isBindCard", 0}, {"verifyStatus", 0}},
         "QVBindCardViewController"},
        {"card state 2", {{"demandStatus", 1}, {"isBindCard", 0}, {"verifyStatus", 2}}, ""},
        {"other product state", {{"demandStatus", 3}}, ""},
    };
    std::size_t checks = 0;
    makeUser();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Rows name just the fields they care about, so a known base is written first. Otherwise
        // verifyStatus 2 from the fourth row would still be set in the fifth, which gives
        // demandStatus alone.
        patchUser({{"demandStatus", 1}, {"isBindCard", 1}, {"verifyStatus", 0}});
        patchUser(row.state);
        mgr_->handleBuyCurrentEvent(screen_);
        waitForStatus(++checks);
        // Nothing was pushed, so there is nothing to go back from, and the row ends here.
        if (row.screen.empty()) {
            EXPECT_EQ(top(), screen_);
            continue;
        }
        ASSERT_EQ(top()->className(), row.screen);
        // The casts look at details of the screen the row led to. For a row that ended elsewhere
        // they give null and the check is skipped.
        if (auto buy = std::dynamic_pointer_cast<QVBuyViewController>(top())) {
            EXPECT_EQ(buy->tradeResultSucceedType(), 0)
                << "from a screen other than the product page";
        }
        if (auto bind = std::dynamic_pointer_cast<QVBindCardViewController>(top())) {
            EXPECT_EQ(bind->bindBankcardType(), 1000);
        }
        root_->popToViewController(screen_, false);
        settle();
    }
}

TEST_F(QVPaymentMgrTest, ScreenNobodyRegisteredIsAnsweredWithAToast) {
    // No route leads to this screen here, so the push must leave the stack as it was and tell the
    // user with a toast instead of failing silently.
    mgr_->pushToMyBankCardViewController();
    settle();
    EXPECT_EQ(top(), screen_);
    EXPECT_EQ(toastText(), "您请求的服务暂无响应");
}

// A first-purchase SMS layer as the purchase flow would register it.
class FakeFirstBuyLayer : public QVBaseViewController, public QVFirstBuyWithSmsLayer {
  public:
    // The layer just stores what the manager gives it. The blocks stay here until the test calls
    // them, in place of a user who enters a code.
    std::shared_ptr<QVFirstBuyParameterItem> item;
    // Starts with a title of its own, so a test can see whether the manager set another one or
    // left it alone.
    std::string title = "短信确认";
    CompletionBlock completion;
    FirstBuyCompletionBlock firstBuy;
    ErrorCompletionBlock error;
    void setBuyFirstParameterItem(std::shared_ptr<QVFirstBuyParameterItem> v) override { item = v; }
    void setTitleText(const std::string& t) override { title = t; }
    void setCompletionBlock(CompletionBlock b) override { completion = std::move(b); }
    void setFirstBuyCompletionBlock(FirstBuyCompletionBlock b) override { firstBuy = std::move(b); }
    void setErrorCompletionBlock(ErrorCompletionBlock b) override { error = std::move(b); }
    void showInViewController(
        const std::shared_ptr<platform::ui::ViewController>& screen) override {
        // Joins the screen as a child and adds its view, which is what lets the test check the
        // parent afterwards.
        screen->addChildViewController(shared_from_this());
        screen->view()->addSubview(view());
    }
};

TEST_F(QVPaymentMgrTest, FirstBuyLayerIsMadeByNameAndRelaysItsOutcomes) {
    auto item = std::make_shared<QVFirstBuyParameterItem>();
    item->buyToken = "bt1";
    // A shell that makes no layer (the app's own registers the real one).
    QVAppRoutes::registerScreen(KQVFirstBuyWithSmsLayerClassName,
                                [](const std::any&) { return std::shared_ptr<ViewController>(); });
    // The maker returns an empty pointer, and the manager must answer with error -1. Without that
    // the purchase flow would wait for a layer that is not there.
    mgr_->handleShowFirstBuyWithSmsEvent(item, screen_);
    EXPECT_EQ(screen_->calls, std::vector<std::string>{"error:-1"})
        << "no layer: the flow hears it";

    // The maker writes to this variable on each call, so the test can reach the layer that the
    // manager created by name.
    std::shared_ptr<FakeFirstBuyLayer> made;
    QVAppRoutes::registerScreen(KQVFirstBuyWithSmsLayerClassName, [&](const std::any&) {
        made = ViewController::make<FakeFirstBuyLayer>();
        return made;
    });
    // Drops the -1 from the first part, so the list below holds the three relayed outcomes and
    // nothing else.
    screen_->calls.clear();
    mgr_->handleShowFirstBuyWithSmsEvent(item, screen_);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->parentViewController(), screen_);
    EXPECT_EQ(made->item, item);
    EXPECT_EQ(made->title, "短信确认") << "its own title elsewhere";
    // Each block is run by hand once. The first report joins the layer's pay token with the item's
    // buy token: "pt9" and "bt1" become "sms:pt9:bt1".
    made->completion("pt9");
    made->firstBuy({{"orderId", "o1"}});
    made->error(QVRequestError::errorWithCode(-20105, std::string("验证码错误")));
    EXPECT_EQ(screen_->calls, (std::vector<std::string>{
                                  "sms:pt9:bt1", "firstBuy:{\"orderId\":\"o1\"}", "error:-20105"}));

    auto seven = push(ViewController::make<QVSevenDaysPlanPurchaseInfoViewController>());
    // The same item is shown over the seven-days screen, which makes a second layer and replaces
    // the one in made. The title read below is therefore the new layer's, and it depends on the
    // screen, not on the item.
    mgr_->handleShowFirstBuyWithSmsEvent(item, seven);
    EXPECT_EQ(made->title, "本次加入需要短信确认");
}

}  // namespace
