// The replacement result: the card label, where its button leads for the stacks it is
// reached on, and the back swipe switched off only while it shows.

#include <gtest/gtest.h>

#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVChangeCard/View/QVChangeCardResultTopCell.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardResultViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "platform/foundation/HttpClient.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::ViewController;

// The bank name is followed by the last four characters in brackets, so "12345" gives 2345. A
// number of just four characters or an empty bank name gives an empty label, not a partial one.
TEST(QVChangeCardResultCellTest, LabelNamesTheBankAndTheLastFourDigits) {
    const struct {
        const char* bank;
        const char* number;
        const char* text;
    } cases[] = {
        {"招商银行", "6225880012340123", "招商银行 (0123)"},
        {"招商银行", "12345", "招商银行 (2345)"},
        {"招商银行", "0123", ""},
        {"", "6225880012340123", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVChangeCardResultTopCell::cardText(c.bank, c.number), c.text) << c.number;
}

// Screens are made by route name and placed on the root stack above the main frame.
class QVChangeCardResultTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        // The routes must be in place before showOn, which asks for the result screen by name.
        AppDelegate::installRoutes();
        platform::HttpClient::setOffline(true);
    }
    void TearDown() override {
        // The offline switch is shared by the whole process, so it is put back for the tests that
        // follow.
        platform::HttpClient::setOffline(false);
        QVEntriesTest::TearDown();
    }
    // The stack: the main frame, the given screens, then the result on top.
    std::shared_ptr<QVChangeCardResultViewController> showOn(
        std::vector<std::shared_ptr<ViewController>> below) {
        auto result = std::dynamic_pointer_cast<QVChangeCardResultViewController>(
            QVAppRoutes::makeScreen("QVChangeCardResultViewController",
                                    QVChangeCardResultParams{"招商银行", "6225880012340123", ""}));
        // An EXPECT, because the ASSERT macros can't be used in a function that returns a value.
        EXPECT_TRUE(result);
        std::vector<std::shared_ptr<ViewController>> stack{main_};
        stack.insert(stack.end(), below.begin(), below.end());
        stack.push_back(result);
        // Replaces the whole stack at once, so each call starts clean of the screens of the call
        // before.
        root_->setViewControllers(stack, false);
        settle();
        return result;
    }
    static std::shared_ptr<ViewController> bankList() {
        return ViewController::make<QVMyBankCardsViewController>();
    }
    static std::shared_ptr<ViewController> other() {
        return ViewController::make<QVBaseViewController>();
    }
};

// A list directly above the main frame is the target. With a plan screen in the stack the topmost
// list wins, so list2 is chosen over list1. A list further up without a plan screen is passed
// over, and the button leads to the main frame, written as nullptr in the table.
TEST_F(QVChangeCardResultTest, ButtonLeadsBackByTheStack) {
    auto list1 = bankList();
    auto list2 = bankList();
    const struct {
        const char* name;
        std::vector<std::shared_ptr<ViewController>> below;
        std::shared_ptr<ViewController> expectedTop;
    } cases[] = {
        {"list just above the first screen", {list1, other(), other()}, list1},
        {"upper list with a plan screen",
         {other(), list1, ViewController::make<QVSalaryPlanSettingViewController>(), list2,
          other()},
         list2},
        {"deeper list without a plan screen", {other(), list1, other()}, nullptr},
    };
    for (const auto& c : cases) {
        auto result = showOn(c.below);
        result->handleBackMyBankListEvent();
        settle();
        EXPECT_EQ(root_->topViewController(), c.expectedTop ? c.expectedTop : main_) << c.name;
    }
}

TEST_F(QVChangeCardResultTest, ShowsTheCardAndSwitchesTheBackSwipeWhileShown) {
    auto result = showOn({bankList()});
    EXPECT_EQ(result->bankcardName(), "招商银行");
    result->tableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<QVChangeCardResultTopCell>(
        result->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->bankcardLabel->text(), "招商银行 (0123)");
    // The switch is static, not a property of the screen, so leaving the result has to turn it on
    // again for the screens below.
    EXPECT_FALSE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
    root_->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
}

}  // namespace
