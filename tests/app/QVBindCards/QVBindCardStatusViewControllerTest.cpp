// The card review status page: its look per checking type, where leaving returns to for
// each shape of the navigation stack, that the app-wide back swipe never stays off after
// the page goes (whichever way it goes), the scroll colours, and its golden pictures.

#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBindCards/Controller/QVBindCardStatusViewController.h"
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"
#include "QVBindCards/View/QVBindCardStatusCell.h"
#include "platform/ui/TabBarController.h"
#include "tests/app/QVBindCards/QVMyBankCardsTestFixture.h"

using namespace platform::ui;

// Stand-ins named as the pages the leave action looks for in the stack (in their own
// namespace: the real pages are linked into this program too).
namespace stackpages {
// Drives the status page on a navigation stack and watches two things: which page is on top after
// leaving, and whether the process-wide back swipe is on. The page turns the swipe off as it
// appears and on as it disappears or is destroyed, so the tests take it away by pops, a push, a
// tab change and a plain release. The empty pages here serve as marks under it; the leave action
// goes by their class names, so these must stay as they are.
class QVCurrentBabyViewController : public QVBaseViewController {};
class QVBuyViewController : public QVBaseViewController {};
class QVWKWebViewController : public QVBaseViewController {};
class QVAddRateInfoViewController : public QVBaseViewController {};
class QVRentOrMortgagePlanSettingViewController : public QVBaseViewController {};
class QVDreamPlanDetailViewController : public QVBaseViewController {};
class QVSalaryPlanSettingViewController : public QVBaseViewController {};
class QVSalaryPlanAlreadySettingViewController : public QVBaseViewController {};
}  // namespace stackpages

namespace {

class QVBindCardStatusViewControllerTest : public QVMyBankCardsTest {
  protected:
    // The swipe setting is static and outlives a test, so one that stops while the page shows
    // would leave it off for those that follow.
    void TearDown() override {
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
        QVMyBankCardsTest::TearDown();
    }
    static bool swipeOn() {
        return QVNavigationController::navigationInteractivePopGestureRecognizerEnable();
    }
    std::shared_ptr<QVBindCardStatusViewController> pushStatus(QVBankCardCheckingType type = 0) {
        auto status = ViewController::make<QVBindCardStatusViewController>();
        // The type is set before the push, so it is there when the page comes up.
        status->setBankCardCheckingType(type);
        return push(status);
    }
};

TEST_F(QVBindCardStatusViewControllerTest, LookPerCheckingType) {
    struct Case {
        QVBankCardCheckingType type;
        bool backToMyCardsTitle;
        bool changeTip;
    };
    // Type 1 takes the change tip but keeps the usual button title; just type 2 offers the way
    // back to the card list.
    const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto status = pushStatus(c.type);
        EXPECT_EQ(status->navigationBar()->barTitle(), "审核结果");
        auto title =
            status->footerViewController()->submitButton()->titleForState(ControlStateNormal);
        EXPECT_EQ(title == std::optional<std::string>("返回我的银行卡"), c.backToMyCardsTitle);
        status->tableView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<QVBindCardStatusCell>(
            status->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->bankCardCheckingType(), static_cast<std::int64_t>(c.type));
        EXPECT_EQ(cell->bottomTipLabel->text() == QVBindCardStatusCell::kChangeTip, c.changeTip);
        EXPECT_EQ(status->tableView_heightForRowAtIndexPath(*status->tableView(),
                                                            IndexPath::indexPathForRow(0, 0)),
                  QVBindCardStatusCell::cellHeight(static_cast<std::int64_t>(c.type)));
        // The footer button leaves like the back button.
        tap("statusSubmitButton");
        settle();
        // No card list lies under the page here, so leaving ends on the main frame even for type
        // 2, whose button names the card list.
        EXPECT_EQ(top(), main_);
    }
}

TEST_F(QVBindCardStatusViewControllerTest, FooterHeightPerScreenClass) {
    const std::pair<int, double> cases[] = {{1, 70}, {2, 70}, {3, 80}, {4, 90}, {5, 80}};
    for (auto [sizeClass, height] : cases) {
        Screen::mainScreen().setSizeClass(sizeClass);
        EXPECT_EQ(QVBindCardStatusFooterViewController::heightForFooterView(0), height)
            << sizeClass;
    }
}

// Where leaving returns to, by the stack under the page (index 0 is the main frame).
TEST_F(QVBindCardStatusViewControllerTest, LeavingReturnsToWhereTheErrandBegan) {
    using Make = std::function<std::shared_ptr<ViewController>()>;
    // The page type travels in an empty type_identity value, since a generic lambda is called
    // without template arguments. What comes back is a factory, so that each case pushes pages of
    // its own.
    auto make = [](auto tag) -> Make {
        using T = typename decltype(tag)::type;
        return [] { return ViewController::make<T>(); };
    };
    const Make cards = [] { return ViewController::make<QVMyBankCardsViewController>(); };
    const Make baby = make(std::type_identity<stackpages::QVCurrentBabyViewController>{});
    const Make buy = make(std::type_identity<stackpages::QVBuyViewController>{});
    const Make web = make(std::type_identity<stackpages::QVWKWebViewController>{});
    const Make addRate = make(std::type_identity<stackpages::QVAddRateInfoViewController>{});
    const Make rent =
        make(std::type_identity<stackpages::QVRentOrMortgagePlanSettingViewController>{});
    const Make dream = make(std::type_identity<stackpages::QVDreamPlanDetailViewController>{});
    const Make salarySet =
        make(std::type_identity<stackpages::QVSalaryPlanSettingViewController>{});
    const Make salary =
        make(std::type_identity<stackpages::QVSalaryPlanAlreadySettingViewController>{});
    const Make other = make(std::type_identity<QVBaseViewController>{});
    struct Case {
        const char* name;
        std::vector<Make> under;  // above the main frame, below the status page
        std::size_t returnsTo;    // index in the stack
    };
    // The topmost known page does not simply win. With the dream plan under my cards, leaving
    // returns to the dream plan (index 2), but with the salary set-up there it returns to the
    // cards (index 3). With rent right on the main frame and a plain page over it, index 2 is that
    // plain page, the one just below the status page.
    const Case cases[] = {
        {"my cards", {cards}, 1},
        {"product, buy", {baby, buy}, 2},
        {"product", {baby}, 1},
        {"product, other", {baby, other}, 1},
        {"buy", {buy, other}, 1},
        {"web, add-rate", {web, addRate}, 2},
        {"web, rent, my cards", {web, rent, cards}, 3},
        {"add-rate, my cards", {addRate, cards, other}, 2},
        {"rent", {rent, other}, 2},
        {"home tab", {}, 0},
        {"dream plan under my cards", {other, dream, cards}, 2},
        {"salary set-up under my cards", {other, salarySet, cards}, 3},
        {"salary set-up", {other, salarySet, other}, 2},
        {"salary plan", {other, salary}, 2},
        {"add-rate deeper", {other, addRate, other}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may end on a page above the main frame, so the stack is cleared before the next
        // one is built.
        root_->popToRootViewControllerAnimated(false);
        settle();
        // Mirrors the navigation stack from the main frame up, so returnsTo counts the same in
        // both.
        std::vector<std::shared_ptr<ViewController>> stack{main_};
        for (const auto& m : c.under) {
            stack.push_back(m());
            root_->pushViewController(stack.back(), false);
        }
        settle();
        auto status = pushStatus();
        EXPECT_FALSE(swipeOn());
        status->handlePageBackEvent(nullptr);
        settle();
        // Compares the objects, not their classes, which tells two plain pages in one stack apart.
        EXPECT_EQ(top(), stack[c.returnsTo]);
        EXPECT_TRUE(swipeOn());
    }
}

// The swipe is off while the page shows and on again however the page goes.
TEST_F(QVBindCardStatusViewControllerTest, BackSwipeIsNeverLeftOff) {
    struct Case {
        const char* name;
        std::function<void(QVBindCardStatusViewController&)> leave;
    };
    // The page itself acts just in the first case; in the others the stack removes or covers it,
    // so the swipe has to come back through its disappearing.
    const Case cases[] = {
        {"its back button", [](auto& s) { s.handleBackEvent(nullptr); }},
        {"popped by another", [&](auto&) { root_->popViewControllerAnimated(true); }},
        {"pop to root", [&](auto&) { root_->popToRootViewControllerAnimated(true); }},
        {"a page pushed over it",
         [&](auto&) {
             root_->pushViewController(ViewController::make<QVBaseViewController>(), true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root_->popToRootViewControllerAnimated(false);
        settle();
        auto status = pushStatus();
        EXPECT_FALSE(swipeOn());
        c.leave(*status);
        settle();
        EXPECT_TRUE(swipeOn());
    }
    // Coming back to the page turns it off again.
    root_->popToRootViewControllerAnimated(false);
    settle();
    auto status = pushStatus();
    // A covered page stays in the stack, so its appearing again, not its loading, must switch the
    // swipe off.
    root_->pushViewController(ViewController::make<QVBaseViewController>(), false);
    settle();
    EXPECT_TRUE(swipeOn());
    root_->popToViewController(status, false);
    settle();
    EXPECT_FALSE(swipeOn());

    // The page dropped with its stack, never disappearing on the way.
    root_->popToRootViewControllerAnimated(false);
    settle();
    {
        // Held by this block alone and never told to disappear, so its destruction at the closing
        // brace is what must switch the swipe on.
        auto lone = ViewController::make<QVBindCardStatusViewController>();
        lone->view();
        lone->viewWillAppear(false);
        EXPECT_FALSE(swipeOn());
    }
    EXPECT_TRUE(swipeOn());
}

// A tab change takes the page off screen as well.
TEST_F(QVBindCardStatusViewControllerTest, BackSwipeAfterATabChange) {
    // The page sits in a navigation controller of its own inside a tab and stays on that stack
    // when the other tab is chosen; it is neither popped nor destroyed.
    auto first =
        ViewController::make<QVNavigationController>(ViewController::make<QVBaseViewController>());
    auto second = ViewController::make<QVBaseViewController>();
    auto tabs = ViewController::make<TabBarController>();
    tabs->setViewControllers({first, second}, false);
    window_->setRootViewController(tabs);
    settle();
    first->pushViewController(ViewController::make<QVBindCardStatusViewController>(), false);
    settle();
    EXPECT_FALSE(swipeOn());
    tabs->setSelectedIndex(1);
    settle();
    EXPECT_TRUE(swipeOn());
    // The window gets the fixture's own root back before TearDown runs.
    window_->setRootViewController(root_);
}

TEST_F(QVBindCardStatusViewControllerTest, ScrollColours) {
    auto status = pushStatus();
    const double h = status->view()->bounds().height();
    const auto dark = QVColor::colorWithValue(0xFF373737);
    const auto light = QVColor::colorWithValue(0xFFEFEFF4);
    struct Case {
        double y;
        Color page, bottom;
    };
    // At rest the page is light and the bottom view dark. Scrolled a third of the height down both
    // are dark, and pulled a third past the top both are light.
    const Case cases[] = {{0, light, dark}, {h / 3, dark, dark}, {-h / 3, light, light}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        // All offsets go through one page, so the last case also shows that light replaces the
        // dark set before.
        status->tableView()->setContentOffset(Point{0, c.y});
        status->scrollViewDidScroll(*status->tableView());
        EXPECT_EQ(status->view()->backgroundColor(), c.page);
        EXPECT_EQ(status->bottomBackgroundView()->backgroundColor(), c.bottom);
    }
}

TEST_F(QVBindCardStatusViewControllerTest, Goldens) {
    std::shared_ptr<QVBindCardStatusViewController> status;
    expectGoldens("bind_card_status", [&] {
        // The first call finds no page yet; a later one must first take the page of the picture
        // before off the stack.
        if (status) root_->popToRootViewControllerAnimated(false);
        settle();
        status = pushStatus(2);
        status->view()->layoutIfNeeded();
    });
}

}  // namespace
