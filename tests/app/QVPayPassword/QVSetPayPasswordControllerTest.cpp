// The set-password screen against qv-server: two entries compared on the device, the
// request, a refusal that keeps the entries, and the routes out by the stack beneath.

#include <gtest/gtest.h>

#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Controller/QVFaceIntroductionViewController.h"
#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"
#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVModifyPassword/Controller/QVModifyPasswordController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "server/Sealing.h"
#include "server/Store.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::ViewController;
using Stack = std::vector<std::string>;

// requestsTo compares paths by equality, so this has to be the route exactly as the server logs
// it. With any other spelling the test that expects no request would pass without proving
// anything.
constexpr const char* kSetPath = "/app/password/setPaymentPassword";

// Builds a navigation stack from short names and reads the result back as short names, so that a
// route can be compared as a list of words. The user, the server and the main frame come from the
// payment fixture. A new kind of screen beneath the set-password screen needs an entry in both
// screenNamed and shortName.
class QVSetPayPasswordControllerTest : public QVPaymentTest {
  protected:
    std::shared_ptr<ViewController> screenNamed(const std::string& name) {
        if (name == "Bind") return ViewController::make<QVBindCardViewController>();
        if (name == "Face") return ViewController::make<QVFaceIntroductionViewController>();
        if (name == "Find") return ViewController::make<QVFindPasswordViewController>();
        if (name == "Modify") return ViewController::make<QVModifyPasswordController>();
        if (name == "Baby") return ViewController::make<QVCurrentBabyViewController>();
        // A name not listed above ends up here too, so a misspelt name in a route table quietly
        // becomes a plain screen and reads back as "Other".
        return ViewController::make<QVBaseViewController>();  // "Other"
    }
    // Knows more names than screenNamed, because the routes open screens that no test puts on the
    // stack beforehand, such as Buy or Withdrawal. An unlisted class comes back under its full
    // name, which then shows in the failure message.
    static std::string shortName(const std::shared_ptr<ViewController>& screen) {
        const std::string name = screen->className();
        if (name == "QVMainViewController") return "Main";
        if (name == "QVBindCardViewController") return "Bind";
        if (name == "QVFaceIntroductionViewController") return "Face";
        if (name == "QVFindPasswordViewController") return "Find";
        if (name == "QVModifyPasswordController") return "Modify";
        if (name == "QVCurrentBabyViewController") return "Baby";
        if (name == "QVSetPayPasswordController") return "Set";
        if (name == "QVBuyViewController") return "Buy";
        if (name == "QVWithdrawalsViewController") return "Withdrawal";
        if (name == "QVSevenDaysPlanPurchaseInfoViewController") return "SevenDays";
        if (name == "QVBaseViewController") return "Other";
        return name;
    }
    Stack stackNames() const {
        Stack names;
        for (const auto& screen : root_->viewControllers()) names.push_back(shortName(screen));
        return names;
    }
    // The main frame, the screens named, and a set-password screen on top.
    std::shared_ptr<QVSetPayPasswordController> openOver(const Stack& below, long viewType = 0,
                                                         QVBindBankcardType bindType = 0) {
        std::vector<std::shared_ptr<ViewController>> stack{main_};
        for (const auto& name : below) stack.push_back(screenNamed(name));
        auto set = ViewController::make<QVSetPayPasswordController>();
        // Both values are set before the screen goes on the stack, so they are in place when it
        // first appears.
        set->setViewType(viewType);
        set->setBindBankcardType(bindType);
        stack.push_back(set);
        // Replaces the whole stack rather than pushing, so openOver can be called repeatedly in
        // one test and nothing from the previous route remains.
        root_->setViewControllers(stack, false);
        settle();
        set->view()->layoutIfNeeded();
        return set;
    }
    // Looks only at whether the shared toast is visible, not at its text. The success toast is a
    // separate one, so it doesn't count here.
    static bool loadingToastShows() {
        auto toast = QVToastView::sharedToastView();
        return toast->superview() && !toast->isHidden();
    }
    // Types both entries.
    void enterTwice(const std::string& first, const std::string& second) {
        // No tap is needed between the entries: the sixth digit completes the first one and clears
        // the box, so the next six digits go in as the repeat.
        typeDigits(first);
        typeDigits(second);
    }
};

TEST_F(QVSetPayPasswordControllerTest, DifferentEntriesAreRefusedOnTheDeviceAndStartOver) {
    makeUser({{"paymentPasswordStatus", 0}});
    auto set = openOver({"Other"});
    EXPECT_EQ(set->titleLabel()->text(), QVSetPayPasswordController::kFirstEntryTitle);
    EXPECT_TRUE(set->certainButton()->isHidden());

    typeDigits("11111");
    EXPECT_FALSE(set->isFirstComplete()) << "five digits are not an entry";
    typeDigits("1");
    EXPECT_TRUE(set->isFirstComplete());
    EXPECT_EQ(set->titleLabel()->text(), QVSetPayPasswordController::kRepeatEntryTitle);
    EXPECT_TRUE(set->payPasswordTextView()->text().empty()) << "the box is cleared";
    EXPECT_FALSE(set->certainButton()->isHidden());
    EXPECT_FALSE(set->certainButton()->isEnabled());

    // The button depends on the length alone. 222222 differs from the first entry 111111 and still
    // enables it, because the comparison waits for the tap.
    typeDigits("222222");
    EXPECT_TRUE(set->certainButton()->isEnabled());
    driver().deleteBackward();
    EXPECT_FALSE(set->certainButton()->isEnabled()) << "five digits again";
    EXPECT_TRUE(set->hasFirstEntry()) << "the first entry is kept";
    typeDigits("2");
    tap("certainButton");

    EXPECT_EQ(toastText(), QVSetPayPasswordController::kMismatchMessage);
    EXPECT_FALSE(set->isFirstComplete());
    EXPECT_FALSE(set->hasFirstEntry());
    EXPECT_EQ(set->titleLabel()->text(), QVSetPayPasswordController::kFirstEntryTitle);
    EXPECT_TRUE(set->certainButton()->isHidden());
    EXPECT_TRUE(set->payPasswordTextView()->text().empty());
    EXPECT_TRUE(requestsTo(kSetPath).empty());
}

TEST_F(QVSetPayPasswordControllerTest, MatchingEntriesSetTheHashOnTheServerAndLeave) {
    // The session is kept because its user id is needed below to look the user up in the server's
    // store.
    auto session = makeUser({{"paymentPasswordStatus", 0}});
    auto set = openOver({"Other"});
    enterTwice("246810", "246810");
    tap("certainButton");
    ASSERT_TRUE(waitFor([&] { return !requestsTo(kSetPath).empty(); }));
    // The server logs a request before its reply reaches the app: wait for the reply itself.
    ASSERT_TRUE(qvRunLoopUntilRepliesDelivered());
    // The reply has arrived, so the loading toast must be gone, yet the screen is still on top:
    // leaving is tied to the success toast's hide and not to the reply.
    EXPECT_FALSE(loadingToastShows());
    EXPECT_EQ(top(), set) << "the route waits for the success toast";
    EXPECT_FALSE(set->hasFirstEntry()) << "the digits go once the password is set";
    EXPECT_TRUE(set->payPasswordTextView()->text().empty());
    // The success toast is a private one; its hide (0.5 + 1 s) opens the route.
    settle(2);
    settle();
    EXPECT_EQ(stackNames(), (Stack{"Main", "Other"}));

    // The server runs in this process, so its store can be read directly instead of through
    // another request.
    auto user = server_->core().store().userById(session.userId);
    ASSERT_TRUE(user);
    // The user started with status 0, and a missing key also reads as 0, so only a real update by
    // the server gives 1.
    EXPECT_EQ(user->state.value("paymentPasswordStatus", 0), 1);
    // Kept only as a salted hash of the MD5 the app sent.
    EXPECT_TRUE(
        qvserver::secretMatches(user->state.value("paymentPasswordMd5", ""), md5Of("246810")));
    // Neither the digits nor their bare hash travel.
    const auto request = requestsTo(kSetPath).front();
    EXPECT_EQ(request.body.find("246810"), std::string::npos);
    EXPECT_EQ(request.body.find(md5Of("246810")), std::string::npos);
    EXPECT_TRUE(QVSetPayPasswordBuilder::jsonBuilderWithSelfClass()->postData().empty())
        << "the builder keeps no copy of the body";
}

TEST_F(QVSetPayPasswordControllerTest, ARefusalKeepsBothEntriesAndNeverReportsSuccess) {
    // A password is set and nothing proved it lately: the server refuses a new one.
    makeUser();
    auto set = openOver({"Other"});
    enterTwice("111222", "111222");
    tap("certainButton");
    ASSERT_TRUE(waitFor([&] { return !toastText().empty() && requestsTo(kSetPath).size() == 1; }));
    EXPECT_NE(toastText(), QVSetPayPasswordController::kSuccessMessage);
    // The logged error shows that the server itself turned the request down, as opposed to a reply
    // that got lost on the way.
    EXPECT_NE(requestsTo(kSetPath).front().error, 0);
    // Three seconds is well past the 1.5 after which a success toast would open the route, so a
    // screen that left by mistake would be gone by now.
    settle(3);
    EXPECT_EQ(top(), set) << "still on the screen";
    EXPECT_TRUE(set->isFirstComplete());
    // The button is enabled only with six digits in the box, so this also shows that the repeat
    // entry was kept.
    EXPECT_TRUE(set->certainButton()->isEnabled());

    // Nothing is typed again before this tap. The wait above also matters here, since the
    // dispatcher drops a repeat of one address within a second.
    tap("certainButton");
    EXPECT_TRUE(waitFor([&] { return requestsTo(kSetPath).size() == 2; }))
        << "confirming again sends again";
    settle(3);
    EXPECT_EQ(top(), set);
}

// One starting stack with both ways out of it. The list in below leaves out the main frame and the
// set-password screen, which openOver adds, while the two results are whole stacks starting with
// Main.
struct RouteCase {
    const char* name;
    Stack below;
    long viewType;
    QVBindBankcardType bindType;
    Stack afterSuccess;
    Stack afterBack;
};

TEST_F(QVSetPayPasswordControllerTest, LeavesByTheRouteTheStackBeneathAsks) {
    // Success removes the whole password or binding flow, while back goes to the screen before it.
    // With Main, Baby, Bind, Set and code 1000, success gives Main, Baby, Buy and back gives Main,
    // Baby. Without Baby, Buy goes straight onto Main. View type 4 takes precedence over the
    // binding code: it leaves past Bind when Face is on top of it, stays put when Face has no Bind
    // beneath, and only drops the set-password screen when there is no Face.
    const std::vector<RouteCase> cases = {
        {"plain", {"Other"}, 0, 0, {"Main", "Other"}, {"Main", "Other"}},
        {"reset from settings", {"Other", "Find"}, 0, 0, {"Main", "Other"}, {"Main", "Other"}},
        {"reset from the change",
         {"Other", "Modify", "Find"},
         0,
         0,
         {"Main", "Other"},
         {"Main", "Other", "Modify"}},
        {"change", {"Other", "Modify"}, 0, 0, {"Main", "Other"}, {"Main", "Other"}},
        {"buy from the product",
         {"Baby", "Bind"},
         0,
         1000,
         {"Main", "Baby", "Buy"},
         {"Main", "Baby"}},
        {"buy", {"Other", "Bind"}, 0, 1000, {"Main", "Buy"}, {"Main", "Other"}},
        {"withdrawal",
         {"Other", "Other", "Bind"},
         0,
         1001,
         {"Main", "Withdrawal"},
         {"Main", "Other", "Other"}},
        {"web", {"Other", "Bind"}, 0, 1008, {"Main"}, {"Main", "Other"}},
        {"seven days",
         {"Bind", "Other", "Bind"},
         0,
         1009,
         {"Main", "Other", "SevenDays"},
         {"Main", "Bind", "Other"}},
        {"other binding code", {"Other", "Bind"}, 0, 1005, {"Main", "Other"}, {"Main", "Other"}},
        {"face check", {"Other", "Bind", "Face"}, 4, 0, {"Main", "Other"}, {"Main", "Other"}},
        {"face check without binding",
         {"Other", "Face"},
         4,
         0,
         {"Main", "Other", "Face", "Set"},
         {"Main", "Other", "Face", "Set"}},
        {"face type elsewhere",
         {"Other", "Bind"},
         4,
         1000,
         {"Main", "Other", "Bind"},
         {"Main", "Other", "Bind"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = openOver(c.below, c.viewType, c.bindType);
        // The handler is called directly, so these routes need no user, no request and no wait for
        // a toast.
        set->handleSetPayPasswordSuccessEvent();
        settle();
        EXPECT_EQ(stackNames(), c.afterSuccess);

        // The success route has already changed the stack, so the back route needs a fresh one.
        set = openOver(c.below, c.viewType, c.bindType);
        set->handleBackEvent(nullptr);
        settle();
        EXPECT_EQ(stackNames(), c.afterBack);
    }
}

TEST_F(QVSetPayPasswordControllerTest, TheWebBindingSelectsTheHomeTab) {
    // Starting on the account tab makes the final check meaningful, since the home tab can then
    // only come from the route.
    main_->updateBaseViewType(KQVBaseViewTypeAccount);
    auto set = openOver({"Other", "Bind"}, 0, 1008);
    set->handleSetPayPasswordSuccessEvent();
    settle();
    EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeHome);
}

TEST_F(QVSetPayPasswordControllerTest, EachAppearanceGivesTheBoxItsTypeAgain) {
    makeUser({{"paymentPasswordStatus", 0}});
    auto set = openOver({"Other", "Modify"});
    set->setSetPayPasswordFromType(QVSetPayPasswordFromTypeReset);
    auto box = set->payPasswordTextView();
    ASSERT_TRUE(box);
    // Covering the screen and popping back makes it appear a second time without creating it anew.
    root_->pushViewController(ViewController::make<QVBaseViewController>(), false);
    settle();
    // The type is spoilt while the screen is covered, so only the coming appearance can put it
    // back. The expected ResetNew follows from the Reset source set above.
    box->setPasswordTextViewType(QVPasswordTextViewTypeNone);
    root_->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(set->payPasswordTextView()->passwordTextViewType(), QVPasswordTextViewTypeResetNew);
}

}  // namespace
