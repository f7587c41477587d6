// The salary plan's pages against qv-server: the set-up page lets Next through only with a
// usable card, joins with the payment password and lands on the plan page; the plan page's
// calendar colours its months by state; stopping asks the password and ends on the result
// page; the records list pages 20 at a time.

#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanAlreadySettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanDetailPopups.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingAmountViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingDateViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanStopResultViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanTradeRecordViewController.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanRecordsRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"
#include "QVSalaryPlan/View/QVSalaryPlanAlreadySettingView/QVSalaryPlanDetailCells.h"
#include "QVSalaryPlan/View/QVSalaryPlanSettingView/QVPlanSettingScrollTableViewCell.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Screen.h"
#include "server/Ledger.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/app/QVTradeResult/QVNextPageBesideReload.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// Drives the salary plan's pages against a server object that the tests can also read and seed
// directly. A test stores a plan state, pushes a page, acts through the page's own handlers, and
// then checks both the screen and what the server holds or was sent. makeUser has to come first,
// because seeding and reading go by the session's user, and the state must be stored before the
// page that loads it is opened. Replies arrive later than the calls that cause them, so checks on
// their effects stand behind waitFor or a settle.
class QVSalaryPlanPageTest : public QVPaymentTest {
  protected:
    // Returns void because ASSERT_TRUE needs it. A failed seed therefore ends this helper but not
    // the test that called it.
    void seedPlan(const json& plan) {
        std::string error;
        ASSERT_TRUE(server_->core().seedAccount(session_.userId, {{"salaryPlan", plan}}, &error))
            << error;
    }
    // Opens the set-up page and waits until its settings have arrived, since the amount step's
    // limits and card state come with them. It uses EXPECT because a function with a result cannot
    // use ASSERT, so the page is returned even after a timeout.
    std::shared_ptr<QVSalaryPlanSettingViewController> openSetting() {
        auto page = ViewController::make<QVSalaryPlanSettingViewController>();
        page->setPlanId("salary-1");
        page->setSalaryPlanSettingType(1);
        push(page);
        EXPECT_TRUE(waitFor([&] { return page->settingItem() != nullptr; }));
        settle(1);
        return page;
    }
    std::shared_ptr<QVSalaryPlanAlreadySettingViewController> openPlan() {
        auto page = ViewController::make<QVSalaryPlanAlreadySettingViewController>();
        page->setSalaryPlanId("salary-1");
        page->setDetailPlanId("sp1");
        push(page);
        EXPECT_TRUE(waitFor([&] { return !page->itemList().empty(); }));
        settle(1);
        // A table makes its cells during layout, so the pass is forced here and callers can ask
        // for contentCell() straight away.
        page->tableView()->layoutIfNeeded();
        return page;
    }
    // Reads the stored plan afresh on each call. A missing user or plan gives an empty object, so
    // value("status", 0) then reads as 0.
    json planState() {
        auto user = server_->store().userById(session_.userId);
        return user ? user->state.value("salaryPlan", json::object()) : json::object();
    }
};

TEST_F(QVSalaryPlanPageTest, NextOnlyWithAUsableCardAndAJoinLandsOnThePlanPage) {
    struct Case {
        int status;
        bool next;
    };
    makeUser();
    // The usable card, status 2, comes last on purpose: its page is not popped and carries the
    // join after the loop.
    for (const auto& c :
         {Case{1, false}, Case{3, false}, Case{4, false}, Case{5, false}, Case{2, true}}) {
        SCOPED_TRACE(c.status);
        patchUser({{"salaryPlan", {{"status", 0}, {"bankCardStatus", c.status}}}});
        auto page = openSetting();
        auto amount = page->amountViewController();
        ASSERT_TRUE(amount->isViewLoaded());
        EXPECT_EQ(amount->nextButton()->isEnabled(), c.next);
        // 2000 is a valid amount, so with an unusable card this shows that moving the slider does
        // not switch Next on again.
        amount->amountSlider()->setValue(2000);
        EXPECT_EQ(amount->nextButton()->isEnabled(), c.next);
        if (!c.next) {
            EXPECT_EQ(amount->bankCardInfo()
                          ->titleForState(platform::ui::ControlStateNormal)
                          .value_or(""),
                      QVSalaryPlanSettingBankCardItem::checkDescriptionForStatus(
                          static_cast<std::uint64_t>(c.status)));
            root_->popViewControllerAnimated(false);
            settle();
        }
    }
    // This is the page of the last round, still on the stack with its usable card.
    auto page = std::dynamic_pointer_cast<QVSalaryPlanSettingViewController>(top());
    ASSERT_TRUE(page);
    auto amount = page->amountViewController();
    amount->amountSlider()->setValue(2000);
    EXPECT_EQ(amount->amountString(), "2000.00");
    amount->handleNextEvent();
    settle();
    EXPECT_FALSE(page->cell()->previousButton()->isHidden()) << "on the day page";
    // The argument counts days from zero: 14 is stored as day 15, as checked below.
    page->dateViewController()->handleGetIsOrNoForPurchasingEvent(14);
    page->dateViewController()->handleAddPlanEvent();
    ASSERT_TRUE(
        waitFor([&] { return page->paymentMgr()->payPasswordViewController() != nullptr; }));
    settle();
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return requestsTo("/app/v1/plan/salaryPlan/add").size() == 1; }));
    // The server's record can change before the page has handled the reply, so the request, the
    // stored status and the dialog are waited for one after another.
    ASSERT_TRUE(waitFor([&] { return planState().value("status", 0) == 1; }));
    settle(2);
    // The server stores the amount in hundredths of a yuan: 2000.00 becomes 200000.
    EXPECT_EQ(planState()["amountFen"], 200000);
    EXPECT_EQ(planState()["day"], 15);
    // The dialog's button opens the plan page, which takes the set-up page off the stack.
    std::shared_ptr<QVDialogViewController> dialog;
    // The dialog is a child controller of the page, not a screen on the stack, and is looked for
    // again until the join's reply has brought it up.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& child : page->childViewControllers())
            if (auto d = std::dynamic_pointer_cast<QVDialogViewController>(child)) dialog = d;
        return dialog != nullptr;
    }));
    ASSERT_TRUE(dialog);
    dialog->handleOKEvent(dialog->okButton());
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVSalaryPlanAlreadySettingViewController>(top()) !=
               nullptr;
    }));
    settle(2);
    for (const auto& screen : root_->viewControllers())
        EXPECT_FALSE(std::dynamic_pointer_cast<QVSalaryPlanSettingViewController>(screen));
}

// A buyer the server refuses joins nothing: its reason shows and no password is asked.
// Both ways in are closed: the password (checked again by the payment manager) and the
// first-purchase SMS layer, which the page opens itself.
TEST_F(QVSalaryPlanPageTest, ARefusedBuyerGetsTheServersReasonAndNoPassword) {
    makeUser();
    // 0 would lead to the password and 1 to the SMS layer, so the two rounds cover both ways in.
    for (int firstBuy : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "isBuyFirst " << firstBuy);
        patchUser({{"salaryPlan", {{"status", 0}, {"bankCardStatus", 2}}},
                   {"buyStatus", 1},
                   {"isBuyFirst", firstBuy},
                   {"buyMessage", "您的账户暂不能购买"}});
        auto page = openSetting();
        // Starts the buyer check directly, without going through the amount and day steps.
        page->handleCheckIsFirstBuyRequest();
        ASSERT_TRUE(waitFor([&] { return toastText() == "您的账户暂不能购买"; }));
        // Gives a wrongly opened password page or SMS layer time to appear; checking at once could
        // pass too early.
        settle(1);
        EXPECT_FALSE(page->paymentMgr()->payPasswordViewController());
        for (const auto& child : page->childViewControllers())
            EXPECT_FALSE(std::dynamic_pointer_cast<QVFirstBuyWithSmsLayer>(child))
                << "no SMS layer to join by";
        // The toast is shared between pages. Left showing, its text would satisfy the next round's
        // wait before that round's reply had come.
        QVToastView::sharedToastView()->hide();
    }
}

// The agreement box never lets through an amount the notice refuses.
TEST_F(QVSalaryPlanPageTest, TickingTheBoxAgainKeepsNextOffBelowTheMinimum) {
    makeUser();
    patchUser({{"salaryPlan", {{"status", 0}, {"bankCardStatus", 2}}}});
    auto page = openSetting();
    auto amount = page->amountViewController();
    // 50 is below the minimum of 100, so the notice is up and Next is off before the box is
    // touched.
    amount->amountSlider()->setValue(50);
    ASSERT_FALSE(amount->promptBgView()->isHidden());
    EXPECT_EQ(amount->promptLabel()->text(), "最少须设置100.00元哦~");
    EXPECT_FALSE(amount->nextButton()->isEnabled());
    // Two clicks untick the box and tick it again. The second one must weigh the amount as well as
    // the box, or it would switch Next on for 50.
    amount->handleClickCheckEvent();
    amount->handleClickCheckEvent();
    EXPECT_FALSE(amount->nextButton()->isEnabled());
    // A valid amount turns Next on at once, which also shows that the two clicks left the box
    // ticked.
    amount->amountSlider()->setValue(2000);
    EXPECT_TRUE(amount->nextButton()->isEnabled());
}

// The table scrolled for the amount keyboard comes back when Next turns to the day page,
// although the keyboard's hide arrives after the amount page stopped listening.
TEST_F(QVSalaryPlanPageTest, TheDayPageIsNotLeftScrolledByTheAmountKeyboard) {
    // Size class 1 is the small screen, where the keyboard forces the table to scroll. It is set
    // before the page opens so that the page is laid out for it.
    platform::ui::Screen::mainScreen().setSizeClass(1);
    makeUser();
    patchUser({{"salaryPlan", {{"status", 0}, {"bankCardStatus", 2}}}});
    auto page = openSetting();
    auto amount = page->amountViewController();
    amount->amountSlider()->setValue(2000);
    ASSERT_TRUE(amount->amountSlider()->textField()->becomeFirstResponder());
    settle(1);
    // Without this scroll the later check for 0 would pass with nothing to undo.
    ASSERT_GT(page->tableView()->contentOffset().y, 0) << "scrolled for the keyboard";
    amount->handleNextEvent();
    settle(1);
    EXPECT_FALSE(page->cell()->previousButton()->isHidden()) << "on the day page";
    EXPECT_EQ(page->tableView()->contentOffset().y, 0);
    // The screen object is shared by the whole process, so its size is put back for the tests that
    // follow.
    platform::ui::Screen::mainScreen().reset();
}

TEST_F(QVSalaryPlanPageTest, CalendarMonthsShowTheirStates) {
    makeUser();
    // One month for each of the statuses 1, 4, 3 and 0, then two with status 2. The pair differs
    // only in the reason and in its place in the row, which allows the edge comparison further
    // down.
    seedPlan({{"amount", "1500.00"},
              {"day", 8},
              {"months",
               json::array({{{"year", 2026}, {"month", 1}, {"status", 1}},
                            {{"year", 2026}, {"month", 2}, {"status", 4}},
                            {{"year", 2026}, {"month", 3}, {"status", 3}},
                            {{"year", 2026}, {"month", 4}, {"status", 0}},
                            {{"year", 2026}, {"month", 5}, {"status", 2}, {"reason", "余额不足"}},
                            {{"year", 2026}, {"month", 6}, {"status", 2}}})}});
    // The capture surrounds the opening of the page, because that is when the content cell is
    // loaded and a missing interface file would be reported on stderr.
    testing::internal::CaptureStderr();
    auto page = openPlan();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("no interface file"), std::string::npos)
        << "the content cell comes from its registered interface file";
    EXPECT_TRUE(page->showCalendarCell()) << "one year with a failed month opens unfolded";
    auto cell = page->contentCell();
    ASSERT_TRUE(cell);
    const auto& months = cell->collectionView->monthCells();
    ASSERT_EQ(months.size(), 6u);
    struct Case {
        std::size_t index;
        bool image;
        // 0 means that the status label's colour is not checked for that month.
        std::uint32_t statusColour;
        std::uint32_t monthColour;
        const char* background;
    };
    // The background follows both state and place. Statuses 0 and 3 are grey and the others
    // yellow, and the sixth month, last in its row, uses the middle picture although its status
    // equals the fifth's.
    const Case cases[] = {
        {0, true, 0, 0xFF8A6E31, "calendar_left_yellow"},
        {1, false, 0xFF4C8E0B, 0xFF8A6E31, "calendar_left_yellow"},
        {2, false, 0xFF999999, 0xFFB0B0B0, "calendar_left_gray"},
        {3, false, 0, 0xFFCCCCCC, "calendar_left_gray"},
        {4, false, 0xFFC9353B, 0xFF8A6E31, "calendar_left_yellow"},
        {5, false, 0xFFC9353B, 0xFF8A6E31, "calendar_middle_yellow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const auto& m = months[c.index];
        EXPECT_EQ(!m->monthStatusImageView->isHidden(), c.image);
        if (c.statusColour) {
            EXPECT_EQ(m->monthStatusLabel->textColor(), QVColor::colorWithValue(c.statusColour));
        }
        EXPECT_EQ(m->monthLabel->textColor(), QVColor::colorWithValue(c.monthColour));
        EXPECT_EQ(m->backgroundImageName(), c.background);
    }
    // A row's last month draws the same edges as the months beside it (months 5 and 6 share
    // their status), so the last column is no taller or wider than the others.
    auto edges = [](platform::ui::View& month) {
        auto drawn = platform::render::renderView(month, 1);
        std::vector<platform::media::Pixel> out;
        if (!drawn) return out;
        const int w = drawn->pixelWidth(), h = drawn->pixelHeight();
        for (int x = 0; x < w; ++x) {
            out.push_back(drawn->pixelAt(x, 0));
            out.push_back(drawn->pixelAt(x, h - 1));
        }
        for (int y = 0; y < h; ++y) {
            out.push_back(drawn->pixelAt(0, y));
            out.push_back(drawn->pixelAt(w - 1, y));
        }
        return out;
    };
    const auto inRow = edges(*months[4]);
    // A month that could not be drawn gives an empty vector. Two of those would compare as equal,
    // so the first must hold pixels.
    ASSERT_FALSE(inRow.empty());
    EXPECT_EQ(edges(*months[5]), inRow);
    EXPECT_EQ(cell->amountValueLabel->text(), "1,500.00元");
    EXPECT_EQ(page->stopSalaryPlanDescription().find("##"), std::string::npos);

    // Months of status 0 and 3 do not open; a success opens the pop-up; a failure starts the
    // make-up with that month.
    cell->collectionView->collectionView_didSelectItemAtIndex(3);
    cell->collectionView->collectionView_didSelectItemAtIndex(2);
    EXPECT_EQ(page->childViewControllers().size(), 0u);
    cell->collectionView->collectionView_didSelectItemAtIndex(1);
    ASSERT_EQ(page->childViewControllers().size(), 1u);
    // Index 1 is February with status 4, a success; the pop-up's title takes its year and month
    // from the seeded record.
    auto popup = std::dynamic_pointer_cast<QVSalaryPlanCalendarMonthViewController>(
        page->childViewControllers()[0]);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->titleLabel->text(), "2026年2月转入情况");
    EXPECT_TRUE(popup->reasonLabel->isHidden());
    popup->handleCloseEvent(nullptr);
    EXPECT_EQ(page->childViewControllers().size(), 0u);
    cell->collectionView->collectionView_didSelectItemAtIndex(4);
    // The id names the failed month, May 2026, so the make-up is tied to the month tapped. Type 1
    // is the password's use for a make-up; stopping sets 2.
    EXPECT_EQ(page->turnInId(), "ti2026-5");
    EXPECT_EQ(page->salaryPlanAlreadyPayPwdType(), 1u);
}

// Each year arrow draws once: its picture, gold towards another year and grey at the end,
// with no title drawn beside it.
TEST_F(QVSalaryPlanPageTest, TheYearArrowsDrawTheirPicturesAlone) {
    makeUser();
    // Two neighbouring years with one month each, so whichever is shown has another year on one
    // side and an end on the other.
    seedPlan({{"amount", "1500.00"},
              {"day", 8},
              {"months", json::array({{{"year", 2025}, {"month", 12}, {"status", 1}},
                                      {{"year", 2026}, {"month", 1}, {"status", 1}}})}});
    auto page = openPlan();
    auto cell = page->contentCell();
    ASSERT_TRUE(cell);
    // The first round sees the year the page opens on and the second the other year, so each arrow
    // is checked both enabled and at its end.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(cell->yearLabel->text());
        for (const auto& arrow : {cell->lastYearButton, cell->nextYearButton}) {
            SCOPED_TRACE(arrow->accessibilityIdentifier());
            ASSERT_TRUE(arrow->currentImage());
            // No title and an empty title are both accepted, since neither draws anything.
            EXPECT_FALSE(arrow->currentTitle().has_value() && !arrow->currentTitle()->empty())
                << "drawn beside the picture: " << *arrow->currentTitle();
        }
        // Moves to the other year whichever one was opened first.
        if (cell->lastYearButton->isEnabled())
            cell->handleLastYearEvent();
        else
            cell->handleNextYearEvent();
    }
}

TEST_F(QVSalaryPlanPageTest, MakeUpMovesTheExactAmountOnce) {
    makeUser();
    // An amount with odd cents, so a rounding on the way to the ledger would show.
    seedPlan({{"amount", "1234.56"},
              {"day", 8},
              {"months", json::array({{{"year", 2026}, {"month", 1}, {"status", 2}}})}});
    auto page = openPlan();
    auto cell = page->contentCell();
    ASSERT_TRUE(cell);
    // Tapping the failed month starts the make-up, which asks for the password before it sends
    // anything.
    cell->collectionView->collectionView_didSelectItemAtIndex(0);
    ASSERT_TRUE(
        waitFor([&] { return page->paymentMgr()->payPasswordViewController() != nullptr; }));
    settle();
    typeDigits(kPassword);
    ASSERT_TRUE(
        waitFor([&] { return requestsTo("/app/v1/plan/salaryPlan/supplement").size() == 1; }));
    // The reply has reached the page once its message shows; the reload is timed from then.
    ASSERT_TRUE(waitFor([&] { return toastText().find("补转成功") != std::string::npos; }));
    // Onto the balance, as every transfer of the plan.
    EXPECT_EQ(server_->ledger()
                  .totals(session_.userId, {.kinds = {"salaryPlanSupplement"}, .holding = "demand"})
                  .holdingDeltaFen,
              123456);
    // The month goes from failed, 2, to 4, which the calendar shows as a success.
    EXPECT_EQ(planState()["months"][0]["status"], 4);
    // The page reloads only after this delay. Opening it made the first detail request, so a
    // second one proves the reload.
    settle(QVSalaryPlanAlreadySettingViewController::kSupplementReloadDelay);
    EXPECT_TRUE(waitFor([&] { return requestsTo("/app/v1/plan/salaryPlan/detail").size() >= 2; }));
}

// The plan's card is gone (none bound now): the reloaded page shows no name of the card it
// showed before.
TEST_F(QVSalaryPlanPageTest, ACardNoLongerThereLeavesNoNameOnThePlanPage) {
    makeUser();
    const json plan = {{"amount", "1000.00"}, {"day", 8}, {"months", json::array()}};
    // Both plans are copies of one base and differ only in the card status, so what disappears
    // after the reload is due to the card.
    json usable = plan;
    usable["bankCardStatus"] = 2;
    seedPlan(usable);
    auto page = openPlan();
    auto cell = page->contentCell();
    ASSERT_TRUE(cell);
    // The name has to be visible first, or finding it hidden later would prove nothing.
    ASSERT_FALSE(cell->valueLabel->isHidden());
    ASSERT_FALSE(cell->valueLabel->text().empty());
    json gone = plan;
    gone["bankCardStatus"] = 1;
    seedPlan(gone);
    // Counted before the reload starts, so the wait ends on the new request and not on the one
    // made at opening.
    const auto loads = requestsTo("/app/v1/plan/salaryPlan/detail").size();
    page->loadSalaryPlanDetailRequest();
    ASSERT_TRUE(
        waitFor([&] { return requestsTo("/app/v1/plan/salaryPlan/detail").size() > loads; }));
    settleNetwork();
    settle(1);
    // Taken again because the reload may have put another cell in the table.
    cell = page->contentCell();
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->valueLabel->isHidden()) << cell->valueLabel->text();
    EXPECT_TRUE(cell->bankImageView->isHidden());
    EXPECT_TRUE(cell->bankButton->isHidden());
}

// A change whose answer does not read may have been made: the page says so and goes back to
// the plan page, which reloads what the server holds.
TEST_F(QVSalaryPlanPageTest, AChangeWithoutAReadableAnswerGoesBackToTheReloadedPlan) {
    makeUser();
    seedPlan({{"amount", "1000.00"}, {"day", 8}, {"months", json::array()}});
    // The plan page is opened first and lies below the set-up page, so there is a page to go back
    // to.
    auto plan = openPlan();
    auto page = openSetting();
    // The fault is set after both pages have loaded and names just the change request, so the
    // other requests are answered normally.
    server_->core().injectFault(
        {.kind = qvserver::Fault::Kind::Garbage, .path = "plan/salaryPlan/v3/modifySalaryPlan"});
    // Called directly with a text in place of the password step's result, because only the
    // handling of the reply matters here.
    page->handleModifySalaryPlanRequest("PT-change");
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), QVTradeOutcomeUnknown::kTitle);
    // The alert is the only message; an ordinary error toast beside it would say that the change
    // had failed.
    EXPECT_EQ(toastText(), "");
    // Counted before the tap, so only a reload that follows the return to the plan page can
    // satisfy the last wait.
    const auto loads = requestsTo("/app/v1/plan/salaryPlan/detail").size();
    tapAlertButton(QVTradeOutcomeUnknown::kButton);
    // Compares the objects, so it has to be the same plan page as before and not a new one pushed
    // on top.
    EXPECT_TRUE(waitFor([&] { return top() == plan; }));
    settle(1);
    EXPECT_TRUE(
        waitFor([&] { return requestsTo("/app/v1/plan/salaryPlan/detail").size() > loads; }));
}

// Each money request of the salary plan without a readable answer, under each fault: the page
// says the outcome is unknown with no spinner left, its button asks the server, and the money
// moved or the plan changed at most once: nothing is sent again.
TEST_F(QVSalaryPlanPageTest, MoneyRequestsWithoutAReadableAnswerAreToldAndNeverRepeated) {
    makeUser();
    // What the make-ups moved onto the balance.
    const auto salaryFen = [&] {
        return server_->ledger()
            .totals(session_.userId, {.kinds = {"salaryPlanSupplement"}, .holding = "demand"})
            .holdingDeltaFen;
    };
    // Waits for the alert, the late request served, then taps its button and waits for the
    // page's reload.
    const auto toldThenAsked = [&](const char* reload) {
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        const auto loads = requestsTo(reload).size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor([&] { return requestsTo(reload).size() > loads; }));
        settleNetwork();
        settle(1);
    };
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        {
            SCOPED_TRACE("make-up");
            nextTry();
            seedPlan({{"amount", "100.00"},
                      {"day", 8},
                      {"months", json::array({{{"year", 2026}, {"month", 1}, {"status", 2}}})}});
            const auto before = salaryFen();
            // Requests of earlier faults stay in the list, so each part counts from its own
            // starting number.
            const auto sent = requestsTo("/app/v1/plan/salaryPlan/supplement").size();
            auto page = openPlan();
            page->contentCell()->collectionView->collectionView_didSelectItemAtIndex(0);
            ASSERT_TRUE(waitFor(
                [&] { return page->paymentMgr()->payPasswordViewController() != nullptr; }));
            settle();
            // Set once the password is being asked, so that the page's loading is over and the
            // fault meets the request the digits send.
            qvArmTradeFault(*server_, fault, "v1/plan/salaryPlan/supplement");
            typeDigits(kPassword);
            toldThenAsked("/app/v1/plan/salaryPlan/detail");
            // serverActs tells whether the server carried out the request although its answer was
            // lost. If so, 100.00 arrives as 10000, otherwise the total stays as it was.
            EXPECT_EQ(salaryFen(), before + (fault.serverActs ? 10000 : 0));
            // One more request than before, counted after the alert's button was tapped: the
            // button reloads the plan and does not send the transfer again.
            EXPECT_EQ(requestsTo("/app/v1/plan/salaryPlan/supplement").size(), sent + 1);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
        {
            SCOPED_TRACE("stop");
            nextTry();
            seedPlan({{"amount", "1000.00"}, {"day", 3}});
            const auto sent = requestsTo("/app/v1/plan/salaryPlan/stop").size();
            auto page = openPlan();
            page->handleStopSalaryPlanEvent();
            std::shared_ptr<QVDialogViewController> dialog;
            for (const auto& child : page->childViewControllers())
                if (auto d = std::dynamic_pointer_cast<QVDialogViewController>(child)) dialog = d;
            ASSERT_TRUE(dialog);
            // In this dialog the cancel button is the one that goes on with stopping; the OK
            // button keeps the plan.
            dialog->handleCancelEvent(dialog->cancelButton());
            settle();
            qvArmTradeFault(*server_, fault, "v1/plan/salaryPlan/stop");
            typeDigits(kPassword);
            toldThenAsked("/app/v1/plan/salaryPlan/detail");
            // Compares two truths, so it fails both when a stop that took effect is missing and
            // when one appears that the server never made.
            EXPECT_EQ(planState()["status"] == 2, fault.serverActs);
            // A stopped plan's page goes back to the page below; a running one shows again.
            EXPECT_EQ(top() == page, !fault.serverActs);
            EXPECT_EQ(requestsTo("/app/v1/plan/salaryPlan/stop").size(), sent + 1);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
        {
            SCOPED_TRACE("join");
            nextTry();
            // The part before may have left a stopped plan. Status 0 makes the user one without a
            // plan again, as joining needs.
            patchUser({{"salaryPlan", {{"status", 0}, {"bankCardStatus", 2}}}});
            const auto sent = requestsTo("/app/v1/plan/salaryPlan/add").size();
            auto page = openSetting();
            page->amountViewController()->amountSlider()->setValue(2000);
            page->amountViewController()->handleNextEvent();
            settle();
            page->dateViewController()->handleGetIsOrNoForPurchasingEvent(14);
            page->dateViewController()->handleAddPlanEvent();
            ASSERT_TRUE(waitFor(
                [&] { return page->paymentMgr()->payPasswordViewController() != nullptr; }));
            settle();
            qvArmTradeFault(*server_, fault, "v1/plan/salaryPlan/add");
            typeDigits(kPassword);
            ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
            // Checked before the button is tapped, so the stored state can come only from the
            // first request.
            EXPECT_EQ(planState().value("status", 0) == 1, fault.serverActs);
            tapAlertButton(QVTradeOutcomeUnknown::kButton);
            EXPECT_TRUE(waitFor([&] { return top() != page; }))
                << "back to the page below, which shows what the server holds";
            settle(1);
            EXPECT_EQ(requestsTo("/app/v1/plan/salaryPlan/add").size(), sent + 1);
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
    }
}

TEST_F(QVSalaryPlanPageTest, StopAsksThePasswordAndEndsOnTheResultPage) {
    makeUser();
    seedPlan({{"amount", "1000.00"}, {"day", 3}});
    auto page = openPlan();
    page->handleStopSalaryPlanEvent();
    // "继续计划" sends nothing.
    auto dialogOf = [&]() -> std::shared_ptr<QVDialogViewController> {
        for (const auto& child : page->childViewControllers())
            if (auto d = std::dynamic_pointer_cast<QVDialogViewController>(child)) return d;
        return nullptr;
    };
    ASSERT_TRUE(dialogOf());
    dialogOf()->handleOKEvent(dialogOf()->okButton());
    EXPECT_FALSE(dialogOf());
    page->handleStopSalaryPlanEvent();
    // The dialog's cancel button leads on to the password, with type 2 marking it as a stop.
    dialogOf()->handleCancelEvent(dialogOf()->cancelButton());
    EXPECT_EQ(page->salaryPlanAlreadyPayPwdType(), 2u);
    settle();
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVSalaryPlanStopResultViewController>(top()) != nullptr;
    }));
    settle();
    EXPECT_EQ(planState()["status"], 2);
    auto result = std::dynamic_pointer_cast<QVSalaryPlanStopResultViewController>(top());
    EXPECT_EQ(result->stopTitleLabel->text(), "工资计划已终止");
    // Swiping back is switched off while the result page shows, so a stopped plan's page cannot be
    // reached that way. The flag belongs to the navigation class and not to this page, so leaving
    // must switch it on again.
    EXPECT_FALSE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
    result->handleFinishedButtonEvent();
    settle();
    // Finishing goes down to the root and leaves neither the plan page nor the result page on the
    // stack.
    EXPECT_EQ(root_->viewControllers().size(), 1u);
    EXPECT_TRUE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
}

TEST_F(QVSalaryPlanPageTest, RecordsLoadTwentyAPage) {
    makeUser();
    json months = json::array();
    // 25 months make one full page of 20 and a short one of 5. They run from January 2024 to
    // January 2026, and i == 3, April 2024, is the single failed one.
    for (int i = 0; i < 25; ++i)
        months.push_back(
            {{"year", 2024 + i / 12}, {"month", i % 12 + 1}, {"status", i == 3 ? 2 : 1}});
    seedPlan({{"amount", "100.00"}, {"day", 1}, {"months", months}});
    auto records = ViewController::make<QVSalaryPlanTradeRecordViewController>();
    push(records);
    auto all = records->listViewControllers()[0];
    ASSERT_TRUE(waitFor([&] { return all->itemList().size() == 20; }));
    settle();
    auto footer = all->tableView()->refreshFooter();
    EXPECT_FALSE(footer->isHidden());
    EXPECT_NE(footer->state(), platform::ui::RefreshState::NoMoreData)
        << "a full page: more may follow";
    // Copied as a string, because the list's last record is another one after the next page has
    // been added.
    const std::string last = all->itemList().back()->indexId;
    EXPECT_EQ(all->startId(), last);
    all->handleListLoadMoreEvent();
    ASSERT_TRUE(waitFor([&] { return all->itemList().size() == 25; }));
    settle();
    // The second page brought 5 of a possible 20, and a short page marks the end.
    EXPECT_EQ(footer->state(), platform::ui::RefreshState::NoMoreData);
    const auto sent = requestsTo("/app/v1/plan/salaryPlan/records");
    // The three lists ask the same address, so the test looks for one request that carries the
    // last record's id instead of relying on their order.
    bool askedAfterLast = false;
    for (const auto& r : sent)
        if (r.query.find(last) != std::string::npos) askedAfterLast = true;
    EXPECT_TRUE(askedAfterLast);
    // The list at index 2 holds the failed records. Its rows use their own codes: the month seeded
    // with status 2 comes back as 3.
    auto failed = records->listViewControllers()[2];
    ASSERT_TRUE(waitFor([&] { return failed->itemList().size() == 1; }));
    EXPECT_EQ(failed->itemList()[0]->tradeStatus, 3u);
}

// An empty list shows only its empty page, not the "no more" footer above it; a list with
// records keeps the footer.
TEST_F(QVSalaryPlanPageTest, AnEmptyRecordsListShowsOnlyItsEmptyPage) {
    makeUser();
    seedPlan({{"amount", "100.00"},
              {"day", 1},
              {"months", json::array({{{"year", 2024}, {"month", 1}, {"status", 1}}})}});
    auto records = ViewController::make<QVSalaryPlanTradeRecordViewController>();
    push(records);
    // Each of the three lists sends its own request on opening; all must be out before the network
    // is settled, or an unanswered list would look empty.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/app/v1/plan/salaryPlan/records").size() == 3; }));
    settleNetwork();
    settle();
    struct Case {
        std::size_t list;
        bool empty;
    };
    // The one successful month appears in the lists at index 0 and 1, while the failed list at
    // index 2 stays empty.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.list);
        auto page = records->listViewControllers()[c.list];
        EXPECT_EQ(page->itemList().empty(), c.empty);
        EXPECT_EQ(page->backgroundView()->isHidden(), !c.empty);
        EXPECT_EQ(page->tableView()->refreshFooter()->isHidden(), c.empty);
    }
}

// A next page asked for before a reload never lands beside the reload's rows, whichever reply
// comes first: the list shows the first page once, in order.
TEST_F(QVSalaryPlanPageTest, AReloadDropsTheNextPageAskedBeforeIt) {
    makeUser();
    json months = json::array();
    for (int i = 0; i < 25; ++i)
        months.push_back({{"year", 2024 + i / 12}, {"month", i % 12 + 1}, {"status", 1}});
    seedPlan({{"amount", "100.00"}, {"day", 1}, {"months", months}});
    auto records = ViewController::make<QVSalaryPlanTradeRecordViewController>();
    push(records);
    auto all = records->listViewControllers()[0];
    ASSERT_TRUE(waitFor([&] { return all->itemList().size() == 20; }));
    // Lets the requests from opening finish, so that the next page and the reload are the ones
    // whose replies compete.
    settleNetwork();
    // The next page and the reload are handed over as separate actions on the same list, so that
    // their replies can be made to overlap on the records address. The last callback lets the
    // network and then the screen come to rest.
    qvExpectReloadDropsEarlierNextPage(
        *server_, "v1/plan/salaryPlan/records", *all, [&] { all->handleListLoadMoreEvent(); },
        [&] { all->handleListLoadInitDataEvent(); },
        [&] {
            settleNetwork();
            settle(1);
        });
}

}  // namespace
