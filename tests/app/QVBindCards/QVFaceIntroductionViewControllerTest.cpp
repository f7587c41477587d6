// The face-check screen: what each type sends, how the kit's outcomes (pass, not passed,
// cancel, no start) reach the opener, the server's refusals, the type 1 → 2 turn, the
// logged-out screen, and the real binding requests of type 4 against qv-server.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "platform/services/Services.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"

using namespace platform::ui;
namespace services = platform::services;

namespace {

// The opener's requests, answered as the test says.
class FakeFaceRequests : public QVFaceVerifyOpenerRequests {
  public:
    // Counts the calls and also numbers the orders: loadFaceOrder raises it before building the
    // trade number, so the first order is "T1", the second "T2".
    int orders = 0;
    int results = 0;
    std::string lastResultTradeNo;
    std::optional<QVRequestError> orderError;
    std::optional<QVRequestError> resultError;
    // Goes to the result completion whether or not there is an error. NextPageByType uses it to
    // choose the page after a card change: 1 leads to the photo page, 2 to the result page.
    std::int64_t securityLevel = 0;
    // When set, order replies wait here until the test runs them.
    bool holdOrders = false;
    // Each held reply owns copies of its completion, order and error, so it can be run long after
    // the call that made it.
    std::vector<std::function<void()>> heldOrders;

    // The error is copied when the request is made, so changing orderError later affects the next
    // request, not one already waiting. On an error the completion gets no order at all, even
    // though one was built.
    void loadFaceOrder(const QVFaceSignUpPassby&, OrderCompletion completion) override {
        ++orders;
        QVFaceOrder order{"张三",
                          "张*",
                          "110101199001011234",
                          "T" + std::to_string(orders),
                          "app-1",
                          "user-1",
                          "nonce-1",
                          "sign-1"};
        auto error = orderError;
        std::function<void()> reply = [completion, order, error] {
            completion(error.has_value(), error,
                       error ? std::nullopt : std::optional<QVFaceOrder>(order));
        };
        // A held request still counts in orders; only its reply is kept off the run loop.
        if (holdOrders) {
            heldOrders.push_back(std::move(reply));
            return;
        }
        // Posting instead of calling the completion here means the caller has returned before its
        // reply arrives, as with a real request.
        platform::RunLoop::main().post(std::move(reply));
    }
    // The trade number is recorded before the reply, so it is known even when the result is
    // refused. It tells a test which order the check ran on.
    void sendFaceResult(const QVFaceSignUpPassby& passby, ResultCompletion completion) override {
        ++results;
        lastResultTradeNo = passby.tradeNo;
        auto error = resultError;
        auto level = securityLevel;
        platform::RunLoop::main().post(
            [completion, error, level] { completion(error.has_value(), error, level); });
    }
};

class QVFaceIntroductionViewControllerTest : public QVMyBankCardsTest {
  protected:
    // The log-in is the default for the tests here; LoggedOutSendsNothing takes it back before it
    // opens a screen.
    void SetUp() override {
        QVMyBankCardsTest::SetUp();
        logIn();
        requests_ = std::make_shared<FakeFaceRequests>();
    }
    // The kit belongs to the shared services, not to a screen. Its call count therefore runs on
    // from one round of a test to the next, and tests compare it with a value read beforehand.
    services::FaceVerificationStandIn& kit() {
        return services::Services::shared().faceVerification();
    }
    // Opens the screen with its data, type, requests and block all set before the push, so nothing
    // is missing when it appears.
    std::shared_ptr<QVFaceIntroductionViewController> open(QVFaceVerifyViewType type) {
        auto passby = std::make_shared<QVFaceSignUpPassby>();
        passby->encodedName = "张*";
        passby->cardNo = "6225880012345678";
        passby->simpleBankCode = "CMB";
        // Only this type brings a complete order of its own. Its values differ from the fake's
        // ("OPENER" against "T1"), so the trade number shows whose order was used.
        if (type == QVFaceVerifyViewTypeCreditCardAdd) {
            passby->name = "张三";
            passby->identity = "110101199001011234";
            passby->tradeNo = "OPENER";
            passby->appId = "app-0";
            passby->apiUserId = "user-0";
            passby->apiNonce = "nonce-0";
            passby->apiSign = "sign-0";
        }
        auto face = ViewController::make<QVFaceIntroductionViewController>();
        face->setFaceSignUpPassby(passby);
        face->setViewType(type);
        face->setOpenerRequests(requests_);
        // The block holds a plain pointer to the fixture and must not run after the test has
        // ended.
        face->setBindCardWithFaceAuthEventBlock([this] { ++bindContinued_; });
        return push(face);
    }
    // Taps the button and lets the order, the kit and the result (with its 2.5 s toast) run.
    void tapAndFinish() {
        tap("faceNextButton");
        // Three seconds outlast the 2.5 s toast, so the next page, or the message in its place, is
        // up when this returns.
        settle(3);
    }
    // The text is fixed so that Refusals can tell the server's own message from any other toast.
    static QVRequestError serverError(long code) {
        return QVRequestError::errorWithCode(code, std::string("服务端说明"));
    }

    // The fixture keeps its own handle to the object the screen uses, so a test can change the
    // answers and read the counts while the screen is open.
    std::shared_ptr<FakeFaceRequests> requests_;
    int bindContinued_ = 0;
};

TEST_F(QVFaceIntroductionViewControllerTest, SetUp) {
    auto face = open(QVFaceVerifyViewTypeBindCard);
    EXPECT_EQ(face->navigationBar()->barTitle(), "刷脸验证");
    EXPECT_EQ(face->warningLabel()->text(), "请确保是张*本人操作");
    EXPECT_EQ(face->nextButton()->titleForState(ControlStateNormal), "刷 脸 验 证");
    EXPECT_EQ(face->faceImageViewTopConstraint()->constant(), 64);
    // The pair with 0, outside the run of 1 to 5, expects the same picture as types 2 and 3.
    const std::pair<long, const char*> pictures[] = {
        {1, "faceIntroduction_1"}, {2, "faceIntroduction_2"},        {3, "faceIntroduction_2"},
        {4, "faceIntroduction_3"}, {5, "faceIntroduction_750x1448"}, {0, "faceIntroduction_2"}};
    for (auto [type, picture] : pictures)
        EXPECT_EQ(QVFaceIntroductionViewController::faceIntroductionImageName(type), picture);
}

// The kit's outcomes, for each opener type: only a finished check (0 or 1) sends the result,
// and only the server's yes moves on.
TEST_F(QVFaceIntroductionViewControllerTest, KitOutcomesReachTheOpener) {
    using Answer = services::Answer<services::FaceVerifyResult>;
    struct Case {
        const char* name;
        Answer answer;
        // Also decides whether the binding continues: the fake accepts each result in this test,
        // so a result sent means one call of the block.
        bool resultSent;
        bool toast;  // the kit could not start
    };
    const Case cases[] = {
        {"pass", Answer::success(), true, false},
        {"pass for review", Answer::success({services::FaceVerifyPassedForReview, "", "", ""}),
         true, false},
        {"not passed", Answer::success({services::FaceVerifyNotPassed, "", "", ""}), false, false},
        {"cancel", Answer::cancel(), false, false},
        {"no start", Answer::failure(services::serviceError("FaceVerification", 9, "down")), false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old screen goes and its pending work drains before the counts are zeroed; otherwise
        // a late reply from the last round would count in this one.
        root_->popToRootViewControllerAnimated(false);
        settle();
        settleNetwork();
        requests_->results = 0;
        bindContinued_ = 0;
        QVToastView::sharedToastView()->hide();
        auto face = open(QVFaceVerifyViewTypeBindCard);
        // The answer must be queued before the tap, which is what makes the kit ask for it.
        kit().answers().enqueue(c.answer);
        tap("faceNextButton");
        // The main frame's own requests fail against nowhere with a toast of their own, which
        // on a slow machine can land over the kit's; so look for the kit's as it shows.
        bool netToast = false;
        // Fifty steps of 0.01 s look at half a second of run loop time. Background work is drained
        // before each step, and netToast stays true once the message has been seen, even if
        // another toast replaces it.
        for (int step = 0; step < 50; ++step) {
            platform::BackgroundQueues::waitUntilIdle(60);
            platform::RunLoop::main().advance(0.01);
            netToast = netToast || toastText() == KQVNetErrorMessage;
        }
        EXPECT_EQ(netToast, c.toast);
        settle(3);
        EXPECT_EQ(requests_->results, c.resultSent ? 1 : 0);
        EXPECT_EQ(bindContinued_, c.resultSent ? 1 : 0);
        EXPECT_EQ(top(), face) << "the binding page continues from its own block";
    }
    // The kit got the order, the holder and the screen's parameters.
    auto start = kit().lastCall("start");
    // Stops the test here if the kit was never started, as the lines below read through this
    // pointer.
    ASSERT_TRUE(start);
    EXPECT_EQ(start->args["userInfo"]["idType"], "01");
    EXPECT_EQ(start->args["apiVersion"], "1.0.0");
    EXPECT_EQ(start->args["verifyType"], 0);
    EXPECT_EQ(kit().lastExternalParams(), (services::FaceVerifyExternalParams{false, false, true}));
}

// What follows a successful result, by type: pages opened by name, or a message when the
// page is not part of the build; a card change's photo review is of this feature, always there.
TEST_F(QVFaceIntroductionViewControllerTest, NextPageByType) {
    struct Case {
        QVFaceVerifyViewType type;
        std::int64_t securityLevel;
        const char* page;
    };
    const Case cases[] = {
        {QVFaceVerifyViewTypeCreditCardAdd, 0, KQVCreditCardListViewControllerName},
        {QVFaceVerifyViewTypeChangeCard, 1, "QVTakePhotoViewController"},
        {QVFaceVerifyViewTypeChangeCard, 2, KQVChangeCardResultViewControllerName},
    };
    // The card number differs from the one open() puts in the sign-up data, so the check on
    // bankcardNumber proves that the result page gets its number from this object.
    auto passby = std::make_shared<QVTakePhotoPassby>();
    passby->cardNo = "6217000011112222";
    passby->bankInfo = std::make_shared<QVBankInfo>();
    passby->bankInfo->bankName = "建设银行";
    passby->bankInfo->bankIconImageUrl = "http://127.0.0.1:1/ccb.png";
    // Each page is tried first without and then with a registered screen, six rounds in all.
    for (bool registered : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.page) + (registered ? " registered" : " missing"));
            root_->popToRootViewControllerAnimated(false);
            settle();
            settleNetwork();
            QVToastView::sharedToastView()->hide();
            // The photo page is expected to open without the route table, so its two rounds must
            // end alike and leave "opened" empty, even with a screen registered under its name.
            const bool byName = std::string(c.page) != "QVTakePhotoViewController";
            std::string opened;
            std::any params;
            if (registered) {
                QVAppRoutes::registerScreen(c.page, [&, page = c.page](const std::any& p) {
                    opened = page;
                    params = p;
                    return ViewController::make<QVBaseViewController>();
                });
            } else {
                QVAppRoutes::registerScreen(c.page, nullptr);  // whatever the shell registers
            }
            // Must be set before the tap, because the fake copies the level when the result is
            // sent.
            requests_->securityLevel = c.securityLevel;
            auto face = open(c.type);
            face->setTakePhotoPassby(passby);
            tapAndFinish();
            if (!byName) {
                EXPECT_EQ(opened, "");
                EXPECT_EQ(top()->className(), c.page);
            } else if (registered) {
                EXPECT_EQ(opened, c.page);
                EXPECT_NE(top(), face);
                if (c.type == QVFaceVerifyViewTypeChangeCard) {
                    // The pointer form of any_cast gives null for a wrong type instead of
                    // throwing, so a mismatch fails at the assertion.
                    auto handed = std::any_cast<QVChangeCardResultParams>(&params);
                    ASSERT_TRUE(handed);
                    EXPECT_EQ(handed->bankcardName, "建设银行");
                    EXPECT_EQ(handed->bankcardNumber, "6217000011112222");
                    EXPECT_EQ(handed->bankcardIconUrl, "http://127.0.0.1:1/ccb.png");
                }
            } else {
                EXPECT_EQ(top(), face);
                EXPECT_EQ(toastText(), KQVFacePageUnavailableMessage);
            }
        }
    }
}

// Type 1 starts with the opener's order; once the kit has asked for the screen the type is
// 2 and every later start fetches a new order.
TEST_F(QVFaceIntroductionViewControllerTest, CreditCardOrderIsUsedOnce) {
    // A refused result keeps the screen in place, which lets the same screen be tapped a second
    // time.
    requests_->resultError = serverError(-10501);
    auto face = open(QVFaceVerifyViewTypeCreditCardAdd);
    tapAndFinish();
    EXPECT_EQ(requests_->orders, 0);
    EXPECT_EQ(requests_->lastResultTradeNo, "OPENER");
    // The type has changed although the result was refused, so the turn does not depend on
    // success.
    EXPECT_EQ(face->viewType(), QVFaceVerifyViewTypeCreditCardAddAgain);
    ASSERT_TRUE(QVAlertViewMgr::isShowAlertView()) << "the refused check's alert";
    // Dismissed without its retry button, which would itself start another check and upset the
    // count of orders.
    QVAlertViewMgr::dismissAlertView();
    tapAndFinish();
    EXPECT_EQ(requests_->orders, 1);
    EXPECT_EQ(requests_->lastResultTradeNo, "T1");
}

// The server's refusals per request and type.
TEST_F(QVFaceIntroductionViewControllerTest, Refusals) {
    struct Case {
        const char* name;
        QVFaceVerifyViewType type;
        // Picks the request that refuses: the order when true, otherwise the result.
        bool onOrder;
        long code;
        bool alert, dialog, toast;
    };
    // The same code can show differently by type: -10505 on the order gives a dialog for a card
    // change but a toast for a binding. -10501 on the result gives an alert for both, and -101
    // shows none of the three.
    const Case cases[] = {
        {"change card order overrun", QVFaceVerifyViewTypeChangeCard, true, -10505, false, true,
         false},
        {"binding order overrun", QVFaceVerifyViewTypeBindCard, true, -10505, false, false, true},
        {"binding result refused", QVFaceVerifyViewTypeBindCard, false, -10501, true, false, false},
        {"change card result refused", QVFaceVerifyViewTypeChangeCard, false, -10501, true, false,
         false},
        {"other error", QVFaceVerifyViewTypeBindCard, false, -1, false, false, true},
        {"logged out elsewhere", QVFaceVerifyViewTypeBindCard, false, -101, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root_->popToRootViewControllerAnimated(false);
        settle();
        settleNetwork();
        QVToastView::sharedToastView()->hide();
        // An alert left from the last round would keep the next failure alert away and make
        // isShowAlertView true for the wrong reason.
        QVAlertViewMgr::dismissAlertView();
        settle();
        // Both errors are cleared first, so exactly one request refuses in each round.
        requests_->orderError.reset();
        requests_->resultError.reset();
        (c.onOrder ? requests_->orderError : requests_->resultError) = serverError(c.code);
        auto face = open(c.type);
        face->handleNextButtonEvent(nullptr);
        // Long enough for the replies to run, and short enough that a toast is still up to be
        // read.
        settle(0.5);
        EXPECT_EQ(QVAlertViewMgr::isShowAlertView(), c.alert);
        EXPECT_EQ(face->hasDialogViewController(), c.dialog);
        EXPECT_EQ(toastText() == "服务端说明", c.toast) << toastText();
        // The count is not reset between rounds, so it must stay 0 through all of them.
        EXPECT_EQ(bindContinued_, 0);
    }
}

// "再试一次" acts as a tap (a new order); an alert already up keeps the failure alert away.
TEST_F(QVFaceIntroductionViewControllerTest, FailureAlert) {
    // Stays set for the whole test, so the retry is refused as well and brings up another alert,
    // which is dismissed before the second half.
    requests_->resultError = serverError(-10501);
    auto face = open(QVFaceVerifyViewTypeChangeCard);
    tapAndFinish();
    ASSERT_TRUE(QVAlertViewMgr::isShowAlertView());
    auto error = driver().tapAlertButton("再试一次");
    EXPECT_FALSE(error) << (error ? error->message : "");
    settle(3);
    // One order from the first tap and one from the alert's button.
    EXPECT_EQ(requests_->orders, 2);

    QVAlertViewMgr::dismissAlertView();
    settle();
    QVAlertViewMgr::showAlertView(root_, "别的提示", "", "好", [] {});
    settle();
    const int before = requests_->results;
    face->handleNextButtonEvent(nullptr);
    settle(3);
    // Shows that the check did run and was refused, so the absence of the failure alert is not due
    // to a check that never happened.
    EXPECT_EQ(requests_->results, before + 1);
    // An error is the wanted outcome here: no alert with that button can be tapped.
    EXPECT_TRUE(driver().tapAlertButton("再试一次")) << "the other alert stays, alone";
}

TEST_F(QVFaceIntroductionViewControllerTest, LoggedOutSendsNothing) {
    QVUserAccount::sharedUserAccount().clearUserAccount();
    for (auto type : {QVFaceVerifyViewTypeBindCard, QVFaceVerifyViewTypeCreditCardAdd}) {
        SCOPED_TRACE(type);
        root_->popToRootViewControllerAnimated(false);
        settle();
        settleNetwork();
        const auto startsBefore = kit().callCount("start");
        open(type);
        tapAndFinish();
        // Neither count is reset between the two types, so the sum must stay 0 across both.
        EXPECT_EQ(requests_->orders + requests_->results, 0);
        EXPECT_EQ(toastText(), "");
        // Type 1 still starts the kit with the opener's order.
        EXPECT_EQ(kit().callCount("start") - startsBefore,
                  type == QVFaceVerifyViewTypeCreditCardAdd ? 1u : 0u);
    }
}

// A reply that arrives after the screen has gone does nothing.
TEST_F(QVFaceIntroductionViewControllerTest, ReplyAfterTheScreenHasGone) {
    requests_->holdOrders = true;
    // Watches the screen without keeping it alive; the block below drops the test's own strong
    // pointer when it closes.
    std::weak_ptr<QVFaceIntroductionViewController> weak;
    {
        auto face = open(QVFaceVerifyViewTypeBindCard);
        weak = face;
        tap("faceNextButton");
        root_->popToRootViewControllerAnimated(false);
    }
    settle(3);
    // The held reply still owns the completion at this point, so this also proves that the
    // completion does not keep the screen alive.
    ASSERT_TRUE(weak.expired());
    ASSERT_EQ(requests_->heldOrders.size(), 1u);
    const auto startsBefore = kit().callCount("start");
    // The reply carries a good order, which would start the kit if the screen were still there.
    requests_->heldOrders[0]();
    settle(3);
    EXPECT_EQ(kit().callCount("start"), startsBefore);
    EXPECT_EQ(requests_->results, 0);
    EXPECT_EQ(bindContinued_, 0);
}

}  // namespace
