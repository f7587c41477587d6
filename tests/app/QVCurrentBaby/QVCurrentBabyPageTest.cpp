// The current product page against qv-server: a visitor's rows and the login a buy asks
// for; a user who reserves before the sale (the dialog, then the reserved footer) or whose
// reservation is refused; the statistics pages and web pages the taps open; goldens.

#include <QVSourcePaths.h>
#include <gtest/gtest.h>

#include <typeinfo>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "server/routes/ProductRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ControlStateNormal;
using platform::ui::ViewController;

constexpr const char* kDetailPath = "/app/project/v5/loadDemandDetail";
constexpr const char* kReservePath = "/app/v1/project/reserve";

// A page the product page opens by name, remembered by that name.
class QVCurrentBabyNamedScreen : public QVBaseViewController {
  public:
    // Filled in by the factory that SetUp registers. The five statistics pages share this one
    // class, so className() can't tell them apart and topName() reads this field instead.
    std::string name;
};

class QVCurrentBabyPageTest : public QVPaymentTest {
  protected:
    // The base fixture comes up first, then the sale start is cleared and six routes are replaced.
    // The replacements must be in place before a test taps anything, since the product page looks
    // its targets up by name.
    void SetUp() override {
        QVPaymentTest::SetUp();
        // The start time is set through a free function rather than on the fixture's server
        // object, so it is put back to 0 both before and after a test; otherwise an hour-ahead
        // start from a reservation test could reach the next one.
        qvserver::setProductSaleStartMs(0);
        // Web pages are remembered by their address instead of loaded.
        QVAppRoutes::registerScreen(
            "QVWKWebViewController", [](const std::any& params) -> std::shared_ptr<ViewController> {
                // The cast needs exactly a shared_ptr to QVWebViewModel. Any other content makes
                // std::any_cast throw std::bad_any_cast, so a page that passes the wrong parameter
                // type can't get by unnoticed.
                auto model = std::any_cast<std::shared_ptr<QVWebViewModel>>(params);
                auto screen = ViewController::make<QVRecordingWebScreen>();
                screen->url = model->requestUrl;
                return screen;
            });
        for (const char* name :
             {KQVRankingListViewControllerName, KQVSevenDaysEarningsViewControllerName,
              KQVMillionIncomeViewControllerName, KQVAllVolumeTableViewControllerName,
              KQVVestorViewControllerName}) {
            // The pointer is captured by value because the factory runs long after the loop
            // variable is gone.
            QVAppRoutes::registerScreen(name, [name](const std::any&) {
                auto screen = ViewController::make<QVCurrentBabyNamedScreen>();
                screen->name = name;
                return screen;
            });
        }
    }
    void TearDown() override {
        qvserver::setProductSaleStartMs(0);
        // GoldenPage changes the size class of the shared main screen. Class 3 is put back here so
        // that later tests lay out at the usual size.
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVPaymentTest::TearDown();
    }
    // Pushes a new product page and returns once it shows a record that came from the server.
    // Account, money and sale start must be set up before the call, because the page loads as it
    // opens.
    std::shared_ptr<QVCurrentBabyViewController> openPage() {
        // Counted before the push so that a second visit isn't satisfied by the first one's
        // request: with one request already made, the wait below needs two.
        const auto before = requestsTo(kDetailPath).size();
        auto page = push(ViewController::make<QVCurrentBabyViewController>());
        // A request alone is not enough, since the record on the page may still be the cached one.
        // The null check has to stand before isLoadByCache is read.
        EXPECT_TRUE(waitFor([&] {
            return requestsTo(kDetailPath).size() > before &&
                   page->currentBabyMgr()->currentBabyInfoItem() &&
                   !page->currentBabyMgr()->currentBabyInfoItem()->isLoadByCache;
        }));
        settle();
        window_->layoutIfNeeded();
        return page;
    }
    // A button without a title reads as an empty string, which the reservation test relies on once
    // the sale has begun.
    static std::string buttonTitle(const std::shared_ptr<QVCurrentBabyViewController>& page) {
        return page->buyButton()->titleForState(ControlStateNormal).value_or("");
    }
    std::shared_ptr<QVDialogViewController> dialogOver(
        const std::shared_ptr<QVCurrentBabyViewController>& page) {
        // The dialog is looked for among the page's child controllers, not as a presented screen.
        // The null result serves the tests as proof that no dialog is open.
        for (const auto& child : page->childViewControllers())
            if (auto dialog = std::dynamic_pointer_cast<QVDialogViewController>(child))
                return dialog;
        return nullptr;
    }
    // The user holds the product: the full layout.
    void makeHolder() {
        std::string why;
        ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(),
                                                session_.userId, {{"demandFen", 100000}}, &why))
            << why;
    }
    // Falls back to the class name when some other screen is on top, so a failed comparison prints
    // what was really opened.
    std::string topName() {
        auto named = std::dynamic_pointer_cast<QVCurrentBabyNamedScreen>(top());
        return named ? named->name : top()->className();
    }
};

TEST_F(QVCurrentBabyPageTest, AVisitorSeesTheIntroductionAndIsAskedToLogInToBuy) {
    auto page = openPage();
    const auto& rows = *page->currentBabyMgr()->dataArray();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVCurrentBabyUnloginTopItem>(rows[0]));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(page->buyButton()->isEnabled());
    EXPECT_TRUE(page->operationButton()->isHidden()) << "a visitor's replies leave it";

    tap("currentBabyBuyButton");
    settle();
    // The login is presented over root_ and not pushed, which is why top() can still be the
    // product page in the last check.
    auto presented = root_->presentedViewController();
    ASSERT_TRUE(presented) << "the login screen";
    EXPECT_EQ(QVUserLoginMgr::sharedInstance().loginEnterType(), QVLoginEnterTypeCurrentBaby);
    EXPECT_EQ(top(), page) << "no purchase started";
}

TEST_F(QVCurrentBabyPageTest, AUserReservesBeforeTheSaleAndSeesItReserved) {
    makeUser();
    // The run loop counts in seconds and the server setting in milliseconds. With now() at 1000
    // this gives 1,000,000 + 3,600,000 = 4,600,000, one hour ahead on the same clock.
    const auto startMs =
        static_cast<std::int64_t>(platform::RunLoop::main().now() * 1000) + 3600 * 1000;
    qvserver::setProductSaleStartMs(startMs);
    auto page = openPage();
    const std::string startTitle = buttonTitle(page);
    EXPECT_NE(startTitle.find("开始买入"), std::string::npos) << startTitle;
    // Before the sale the button has to stay enabled, because the tap on it is what makes the
    // reservation.
    EXPECT_TRUE(page->buyButton()->isEnabled());

    tap("currentBabyBuyButton");
    ASSERT_TRUE(waitFor([&] { return dialogOver(page) != nullptr; }));
    settle();
    auto dialog = dialogOver(page);
    EXPECT_EQ(dialog->titleText().value_or(""), "预约成功");
    EXPECT_EQ(dialog->messageText().value_or(""), "预约成功，开售前我们将短信提醒您");
    EXPECT_EQ(requestsTo(kReservePath).size(), 1u);
    // The handler is called directly with no sender, in place of a tap on the dialog's button.
    dialog->handleOKEvent(nullptr);
    settle();
    EXPECT_FALSE(dialogOver(page));
    EXPECT_NE(buttonTitle(page).find("已预约"), std::string::npos) << buttonTitle(page);
    EXPECT_FALSE(page->buyButton()->isEnabled());

    // The next visit hears of the reservation from the server; at the start the user buys.
    root_->popViewControllerAnimated(false);
    settle();
    page = openPage();
    // This is a new controller, so the reserved state can't be left over from the first page;
    // status 3 arrives with the detail reply.
    EXPECT_EQ(page->currentBabyMgr()->currentBabyInfoItem()->demandStatus, 3u);
    EXPECT_NE(buttonTitle(page).find("已预约"), std::string::npos);
    // The start was set 3600 seconds after the test's first moment, so another 3600 seconds surely
    // pass it. The same open page must then enable its button and drop the title, without being
    // opened again.
    settle(3600);
    EXPECT_TRUE(page->buyButton()->isEnabled());
    EXPECT_TRUE(buttonTitle(page).empty());
}

TEST_F(QVCurrentBabyPageTest, ARefusedReservationToastsAndLetsTheUserTryAgain) {
    makeUser();
    qvserver::setProductSaleStartMs(
        static_cast<std::int64_t>(platform::RunLoop::main().now() * 1000) + 3600 * 1000);
    auto page = openPage();
    // Taken while the page still believes the sale is an hour away, to be compared after the
    // refusal.
    const std::string startTitle = buttonTitle(page);
    // The sale opens on the server before the tap reaches it.
    qvserver::setProductSaleStartMs(1);
    // The page keeps the start time it loaded, so this tap still sends a reservation, while the
    // server now has a start of 1 ms after the epoch, long past.
    tap("currentBabyBuyButton");
    ASSERT_TRUE(waitFor([&] { return toastText() == "产品已开售，请直接购买"; }));
    EXPECT_FALSE(dialogOver(page));
    // Title and enabled state must both be as before; a button left disabled or marked as reserved
    // would keep the user from trying again.
    EXPECT_EQ(buttonTitle(page), startTitle);
    EXPECT_TRUE(page->buyButton()->isEnabled());
}

TEST_F(QVCurrentBabyPageTest, TapsOpenTheStatisticsAndWebPages) {
    makeUser();
    makeHolder();
    auto page = openPage();
    ASSERT_EQ(page->userType(), 2) << "the full layout";
    auto presenter = page->currentBabyPresenter();
    // The object is what the presenter gets along with the event code; only the guarantee case
    // needs one, the loaded record. The last member is a registered route name, or "web" for the
    // recording web screen.
    struct Case {
        unsigned long code;
        std::any object;
        const char* opens;
    } cases[] = {
        {KQVCurrentBabyPresenterEventCharts, {}, KQVRankingListViewControllerName},
        {KQVCurrentBabyPresenterEventHistoryYield, {}, KQVSevenDaysEarningsViewControllerName},
        {KQVCurrentBabyPresenterEventMillionIncome, {}, KQVMillionIncomeViewControllerName},
        {KQVCurrentBabyPresenterEventAllVolume, {}, KQVAllVolumeTableViewControllerName},
        {KQVCurrentBabyPresenterEventVestor, {}, KQVVestorViewControllerName},
        {KQVCurrentBabyPresenterEventGuarantee, page->currentBabyMgr()->currentBabyInfoItem(),
         "web"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        presenter->handleCurrentBabyPresenterEventCallBackBlockEvent(c.code, c.object);
        settle();
        // Wrapped in std::string so that the text is compared; two const char pointers would be
        // compared by address.
        if (std::string(c.opens) == "web") {
            EXPECT_TRUE(std::dynamic_pointer_cast<QVRecordingWebScreen>(top()));
        } else {
            EXPECT_EQ(topName(), c.opens);
        }
        // Each case starts from the product page again, so a case that opens nothing can't pass on
        // the screen of the one before.
        root_->popToViewController(page, false);
        settle();
    }
    // An object of the wrong kind opens nothing; the question entry opens only for type 1.
    presenter->handleCurrentBabyPresenterEventCallBackBlockEvent(
        KQVCurrentBabyPresenterEventGuarantee, std::string("no record"));
    auto typeTwo = std::make_shared<QVCurrentBabyInfoItem>();
    typeTwo->userType = 2;
    presenter->handleCurrentBabyPresenterEventCallBackBlockEvent(
        KQVCurrentBabyPresenterEventQuestion, typeTwo);
    settle();
    // One check covers both calls above: a screen pushed by either would now be on top.
    EXPECT_EQ(top(), page);

    // Back leaves the page.
    tap("currentBabyChartsButton");
    settle();
    // The same page as in the Charts case, this time reached through the real button, which shows
    // that the button is wired to that event.
    EXPECT_EQ(topName(), KQVRankingListViewControllerName);
    root_->popToViewController(page, false);
    presenter->handleBackButtonEvent();
    settle();
    EXPECT_NE(top(), page);
}

TEST_F(QVCurrentBabyPageTest, OperationsButtonShowsForSignedInUsersAndLeadsWhereItSays) {
    makeUser();
    auto page = openPage();
    // The link is the same in every item, so only the show flag, the jump type and the picture
    // differ between cases.
    auto operations = [](std::int64_t show, std::uint64_t jump, const char* image) {
        auto item = std::make_shared<QVCurrentBabyOperationsItem>();
        item->showStatus = show;
        item->jumpType = jump;
        item->imageUrl = image;
        item->linkUrl = "https://m.qvwealth.test/activity.html";
        return item;
    };
    const std::string picture = server_->core().origin() + "/home/img/banner1.png";
    // The two expectations are independent. The last two cases hide the button, yet the jump
    // handler is called directly and still opens the web page, since hiding affects the button and
    // not the jump.
    struct Case {
        const char* name;
        std::shared_ptr<QVCurrentBabyOperationsItem> item;
        bool hidden;
        const char* opens;  // class name, "web", or "" for nothing
    } cases[] = {
        {"seven-days page", operations(1, 1, picture.c_str()), false,
         "QVSevenDaysPlanDetailViewController"},
        {"add-rate page", operations(1, 2, picture.c_str()), false, "QVAddRateInfoViewController"},
        {"web page", operations(1, 3, picture.c_str()), false, "web"},
        {"unknown jump", operations(1, 9, picture.c_str()), false, ""},
        {"no picture", operations(1, 3, ""), true, "web"},
        {"not to show", operations(0, 3, picture.c_str()), true, "web"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The event goes straight to the page as if the manager had sent it, and its item takes
        // the place of the one from the previous case.
        page->handleCurrentBabyMgrEventCallBackEvent(KQVCurrentBabyMgrEventOperations, c.item);
        EXPECT_EQ(page->operationButton()->isHidden(), c.hidden);
        page->handleOperationsJumpEvent();
        settle();
        if (std::string(c.opens) == "web") {
            EXPECT_TRUE(std::dynamic_pointer_cast<QVRecordingWebScreen>(top()));
        } else if (*c.opens) {
            // A first character of zero means an empty string: the unknown jump type 9 must leave
            // the product page on top.
            EXPECT_EQ(top()->className(), c.opens);
        } else {
            EXPECT_EQ(top(), page);
        }
        root_->popToViewController(page, false);
        settle();
    }
    // With the button on show, the table stops bouncing once it is scrolled down.
    page->handleCurrentBabyMgrEventCallBackEvent(KQVCurrentBabyMgrEventOperations,
                                                 operations(1, 3, ""));
    page->tableView()->setContentOffset(platform::ui::Point{0, 40});
    page->scrollViewDidScroll(*page->tableView());
    EXPECT_FALSE(page->tableView()->bounces());
    // Back at offset 0 the bounce has to return, so the handler must set it in both directions and
    // not just switch it off once.
    page->tableView()->setContentOffset(platform::ui::Point{0, 0});
    page->scrollViewDidScroll(*page->tableView());
    EXPECT_TRUE(page->tableView()->bounces());

    // An object of another class changes nothing.
    page->handleCurrentBabyMgrEventCallBackEvent(KQVCurrentBabyMgrEventOperations,
                                                 std::string("no record"));
    // The 3 comes from the last valid item handed over above; a string in the std::any must
    // neither replace nor clear it.
    EXPECT_EQ(page->operationsItem()->jumpType, 3u);
}

TEST_F(QVCurrentBabyPageTest, GoldenPage) {
    makeUser();
    makeHolder();
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        // The order matters: the size class decides the screen bounds, the window takes those, and
        // the root view takes the window's. All three are set before the page is built, so it
        // never lays out at the previous class's size.
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        auto page = openPage();
        page->view()->setFrame(window_->bounds());
        settle();
        window_->layoutIfNeeded();
        // For class 5 this gives current_baby_page_class5, used both as the PNG's file name and as
        // the name handed to the comparison.
        const std::string name = "current_baby_page_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVCurrentBaby/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
        // The page is removed so that the next size class starts from the same stack with a page
        // of its own.
        root_->popViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
