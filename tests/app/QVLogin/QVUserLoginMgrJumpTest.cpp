// The after-login jumps: which page a login a web page asked for opens in the page's place,
// with what set on it, and when nothing opens.

#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanAlreadySettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "tests/app/QVLogin/QVUserLoginMgrTestFixture.h"

namespace {

using platform::ui::ViewController;

// Runs a login as a web page asks for one and hands back the root stack, so a test can see which
// screens stayed. The type goes in through the presenter and the record through the success call;
// the jump depends on both.
class QVUserLoginMgrJumpTest : public QVUserLoginMgrTestBase {
  protected:
    std::shared_ptr<ViewController> web() {
        auto screen = QVWKWebViewController::initWithNibName();
        screen->setWebViewModel(std::make_shared<QVWebViewModel>());
        return screen;
    }
    // Login asked for with the type from the given stack above the main frame.
    std::vector<std::shared_ptr<ViewController>> loginFrom(
        std::vector<std::shared_ptr<ViewController>> above, QVLoginEnterType type,
        const QVLoginInfo& info) {
        std::vector<std::shared_ptr<ViewController>> stack{main_};
        stack.insert(stack.end(), above.begin(), above.end());
        root_->setViewControllers(stack, false);
        settle();
        // The success call below takes no type. The manager keeps the one given here, so this must
        // come first.
        mgr().handlePresentUserLoginViewControllerWithLoginTypeEvent(type);
        settle();
        root_->dismissViewControllerAnimated(false);  // the login flow closes itself later
        QVLoginBgAnimationMgr::sharedLoginBgMgr().dismissAction();
        settle();
        mgr().handleLoginSuccessEvent(info);
        settle();
        return root_->viewControllers();
    }
};

TEST_F(QVUserLoginMgrJumpTest, WebPageLoginsOpenThePlanPageTheRecordNames) {
    struct Row {
        const char* name;
        QVLoginEnterType type;
        std::function<void(QVLoginInfo&)> fill;
        const char* opens;  // nullptr: nothing opens
    };
    // The type picks which jump field of the record counts, and the field's value picks the page,
    // so the same number differs between types: 2 opens a setting page for the dream, salary and
    // rent plans but the card list for a credit card. Add rate needs no field. Values without a
    // page, such as salary 3, open nothing.
    const Row rows[] = {
        {"add rate", QVLoginEnterTypeAddRate, [](QVLoginInfo&) {}, "QVAddRateInfoViewController"},
        {"dream 2", QVLoginEnterTypeDreamPlan, [](QVLoginInfo& i) { i.dreamPlanJumpType = 2; },
         "QVDreamPlanSettingViewController"},
        {"dream 3", QVLoginEnterTypeDreamPlan, [](QVLoginInfo& i) { i.dreamPlanJumpType = 3; },
         "QVDreamPlanListViewController"},
        {"dream 4", QVLoginEnterTypeDreamPlan, [](QVLoginInfo& i) { i.dreamPlanJumpType = 4; },
         nullptr},
        {"salary 2", QVLoginEnterTypeSalaryPlan, [](QVLoginInfo& i) { i.salaryPlanJumpType = 2; },
         "QVSalaryPlanSettingViewController"},
        {"salary 5", QVLoginEnterTypeSalaryPlan, [](QVLoginInfo& i) { i.salaryPlanJumpType = 5; },
         "QVSalaryPlanAlreadySettingViewController"},
        {"salary 3", QVLoginEnterTypeSalaryPlan, [](QVLoginInfo& i) { i.salaryPlanJumpType = 3; },
         nullptr},
        {"salary 4", QVLoginEnterTypeSalaryPlan, [](QVLoginInfo& i) { i.salaryPlanJumpType = 4; },
         nullptr},
        {"rent 2", QVLoginEnterTypeRentOrMortgagePlan,
         [](QVLoginInfo& i) { i.rentOrMortgagePlanJumpType = 2; },
         "QVRentOrMortgagePlanSettingViewController"},
        {"rent 3", QVLoginEnterTypeRentOrMortgagePlan,
         [](QVLoginInfo& i) { i.rentOrMortgagePlanJumpType = 3; },
         "QVRentOrMortgagePlanListViewController"},
        {"rent 1", QVLoginEnterTypeRentOrMortgagePlan,
         [](QVLoginInfo& i) { i.rentOrMortgagePlanJumpType = 1; }, nullptr},
        {"card 1", QVLoginEnterTypeCreditCard, [](QVLoginInfo& i) { i.creditCardJumpType = 1; },
         "QVCreditCardBindViewController"},
        {"card 2", QVLoginEnterTypeCreditCard, [](QVLoginInfo& i) { i.creditCardJumpType = 2; },
         "QVCreditCardListViewController"},
        {"card 3", QVLoginEnterTypeCreditCard, [](QVLoginInfo& i) { i.creditCardJumpType = 3; },
         nullptr},
        // The plan fields steer only the type that asks for them.
        {"default type", QVLoginEnterTypeDefault, [](QVLoginInfo& i) { i.dreamPlanJumpType = 2; },
         nullptr},
        {"web default login", QVLoginEnterTypeLoginOnly,
         [](QVLoginInfo& i) { i.creditCardJumpType = 1; }, nullptr},
        {"unknown type", QVLoginEnterType(42), [](QVLoginInfo& i) { i.salaryPlanJumpType = 2; },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QVLoginInfo info = record();
        // The ids are set on every row, also on those that open nothing, so an id alone must not
        // open a page.
        info.salaryPlanId = "s-7";
        info.salaryPlanDetailId = "d-9";
        info.rentOrMortgagePlanId = "r-3";
        row.fill(info);
        auto page = web();
        auto stack = loginFrom({page}, row.type, info);
        if (!row.opens) {
            // The pointer check matters here: a replaced page would also leave two screens, so the
            // size alone could not tell that the web page stayed.
            ASSERT_EQ(stack.size(), 2u);
            EXPECT_EQ(stack[1], page);
            continue;
        }
        // Two screens mean the plan page took the web page's place; a plain push would have left
        // three: main frame, web page, plan page.
        ASSERT_EQ(stack.size(), 2u);
        EXPECT_EQ(stack[0], main_);
        EXPECT_EQ(stack[1]->className(), row.opens);
        // The casts pick out the pages that take values from the record; on other pages they give
        // null and the block is skipped. For salary 2 the setting page must carry s-7.
        if (auto s = std::dynamic_pointer_cast<QVSalaryPlanSettingViewController>(stack[1])) {
            EXPECT_EQ(s->planId(), "s-7");
            EXPECT_EQ(s->salaryPlanSettingType(), 1);
        }
        if (auto s =
                std::dynamic_pointer_cast<QVSalaryPlanAlreadySettingViewController>(stack[1])) {
            EXPECT_EQ(s->salaryPlanId(), "s-7");
            EXPECT_EQ(s->detailPlanId(), "d-9");
        }
        if (auto s =
                std::dynamic_pointer_cast<QVRentOrMortgagePlanSettingViewController>(stack[1])) {
            EXPECT_EQ(s->planId(), "r-3");
            EXPECT_EQ(s->planSettingType(), 1);
        }
    }
}

TEST_F(QVUserLoginMgrJumpTest, OnlyAWebPageRightOnTheMainFrameIsReplaced) {
    QVLoginInfo info = record();
    info.dreamPlanJumpType = 3;
    auto first = web();
    // With two web pages up, the lower one right on the main frame, both go: main, web, web
    // becomes main, list.
    auto stack = loginFrom({first, web()}, QVLoginEnterTypeDreamPlan, info);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[1]->className(), "QVDreamPlanListViewController");

    auto other = ViewController::make<QVBaseViewController>();
    auto page = web();
    stack = loginFrom({other, page}, QVLoginEnterTypeDreamPlan, info);
    // Here the web page is on top but lies over another screen, so the stack must stay the same
    // three pointers in the same order.
    EXPECT_EQ(stack, (std::vector<std::shared_ptr<ViewController>>{main_, other, page}));

    stack = loginFrom({web(), web(), web()}, QVLoginEnterTypeDreamPlan, info);
    // With three web pages nothing is taken off, even though the lowest is right on the main
    // frame: four screens before and four after.
    EXPECT_EQ(stack.size(), 4u);
}

TEST_F(QVUserLoginMgrJumpTest, AWebPageLoginTellsTheOpenPagesToReload) {
    int reloads = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVH5LoginSuccessNotification, [&](const platform::Notification&) { ++reloads; });
    // No page is above the main frame here, so the notification depends on the type and not on a
    // web page being on the stack.
    loginFrom({}, QVLoginEnterTypeWebPage, record());
    EXPECT_EQ(reloads, 1);
    loginFrom({}, QVLoginEnterTypeLoginOnly, record());
    // The count runs on from the first login, so still 1 means the second one posted nothing.
    EXPECT_EQ(reloads, 1);
}

TEST_F(QVUserLoginMgrJumpTest, AnUnknownClassNameOpensNothing) {
    auto page = web();
    root_->setViewControllers({main_, page}, false);
    settle();
    bool filled = false;
    // The callback would receive the page made from the name. A name that matches no class makes
    // none, so the callback must not run and the stack must keep the web page.
    mgr().handleAccountLoginJumpActionEvent(
        "QVNoSuchViewController", std::nullopt,
        [&](const std::shared_ptr<ViewController>&) { filled = true; });
    settle();
    EXPECT_FALSE(filled);
    EXPECT_EQ(root_->viewControllers().size(), 2u);
    EXPECT_EQ(root_->viewControllers()[1], page);
}

}  // namespace
