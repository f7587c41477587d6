// The rent or mortgage pages against qv-server: a rent plan set up through its steps (the
// add body the server gets), the plan list with its add-new bar, the payment records page by
// page, and a stop from the plan page with the payment password.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanDetailViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanRecordViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanAmountSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanCircleSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanDateSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingSuccessedViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanStopPlanViewController.h"
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanDetailView/QVRentOrMortgagePlanDetailHeadViewController.h"
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanListView/QVRentOrMortgagePlanListCells.h"
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanSettingSuccessedView/QVRentOrMortgagePlanSettingSuccessedCells.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Screen.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/app/QVTradeResult/QVNextPageBesideReload.h"
#include "tests/app/QVTradeResult/QVTradeFaultCases.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

// Fixture for the page tests, adding account seeding, a read-back of the server's plan table, a
// child-page finder and sample payment rows. The tests call the pages' own event handlers, then
// check three places: what the page shows, what request the server logged and what plan the server
// stored. Tests that seed call makeUser() first, because seed() writes to the account of
// session_.userId.
class QVRentPagesTest : public QVPaymentTest {
  protected:
    // Seeds in two passes with the same members: the money into the store and ledger, then the
    // account state into the server core. A failed ASSERT here returns from seed() only, so the
    // calling test runs on and its first reported failure is the one to read.
    void seed(const json& members) {
        std::string error;
        ASSERT_TRUE(qvserver::applyAccountMoney(server_->store(), server_->ledger(),
                                                session_.userId, members, &error))
            << error;
        ASSERT_TRUE(server_->core().seedAccount(session_.userId, members, &error)) << error;
    }
    // Looks the user up afresh on each call, so a test sees what the server holds at that moment.
    // An unknown user or a missing table gives an empty array, which a size check can report.
    json rentTable() {
        auto user = server_->store().userById(session_.userId);
        return user ? user->state.value("rentPlanTable", json::array()) : json::array();
    }
    // Goes through the direct children only, not their descendants, and returns the first one that
    // casts to T, or null. Dialogs and the password pop-up are found this way because they are
    // children of the page, not pages on the stack.
    template <class T>
    static std::shared_ptr<T> childOf(const std::shared_ptr<ViewController>& host) {
        for (const auto& child : host->childViewControllers())
            if (auto found = std::dynamic_pointer_cast<T>(child)) return found;
        return nullptr;
    }
    // Each fifth row (i = 4, 9, 14 and so on) gets status 2 and the others status 1. payments(25)
    // therefore holds 5 rows of status 2, the number the failed list is expected to show.
    static json payments(int n) {
        json rows = json::array();
        for (int i = 0; i < n; ++i)
            rows.push_back({{"amount", "3000.00"}, {"status", i % 5 == 4 ? 2 : 1}});
        return rows;
    }
};

TEST_F(QVRentPagesTest, ARentPlanSetUpThroughItsSteps) {
    makeUser();
    seed({{"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012341234"}}}});
    auto setting = ViewController::make<QVRentOrMortgagePlanSettingViewController>();
    // Setting type 1 sets up a new plan, the same value the list's add button passes on; type 2
    // changes an existing one.
    setting->setPlanSettingType(1);
    setting->setPlanId("rent-1");
    push(setting);
    auto amount = setting->rentOrMortgagePlanAmountSettingViewController();
    // The card comes with a server reply, so the page is polled until it is there. Status 2 is a
    // card that needs no further action, and the next button is expected to be enabled for it.
    ASSERT_TRUE(waitFor(
        [&] { return amount->bankInfoItem() && amount->bankInfoItem()->bankCardStatus == 2; }));
    settle();
    // A card bound without a picture of its own shows its bank's logo.
    EXPECT_TRUE(waitFor([&] { return amount->bankLogoImageView()->image() != nullptr; }));
    EXPECT_EQ(setting->planType(), 1) << "opened without a kind: rent";
    EXPECT_TRUE(amount->nextButton()->isEnabled());
    EXPECT_EQ(amount->amountSlider()->maximumValue(), 50000);

    // 1,500 per quarter.
    amount->amountSlider()->setValue(1500);
    // One amount takes several forms on its way: 1500 on the slider, "1500.00" on the page,
    // "1500.000000" in the request and 150000 fen in the server's table.
    EXPECT_EQ(amount->amountString(), "1500.00");
    amount->handleNextEvent(nullptr);
    settle();
    EXPECT_EQ(setting->selectedLeftIndex(), 1);
    EXPECT_EQ(setting->steppedProgressBar()->currentStep(), 1);
    auto circle = setting->rentOrMortgagePlanCircleSettingViewController();
    ASSERT_TRUE(circle->parentViewController());
    // Rows count from 0 and cycle types from 1, so row 1 gives type 2, the quarterly cycle.
    circle->pickerView()->selectRowByUser(1, 0);
    EXPECT_EQ(circle->rentCycleType(), 2);
    circle->handleNextEvent(nullptr);
    settle();
    EXPECT_EQ(setting->selectedLeftIndex(), 2);
    auto date = setting->rentOrMortgagePlanDateSettingViewController();
    EXPECT_EQ(date->pickerViewType(), 2u) << "a quarterly rent picks a full date";
    // The date offered depends on the server's day, so only its length is checked: ten characters,
    // as in 2026-01-02. The exact day has its own test further down.
    ASSERT_EQ(date->dateString().size(), 10u) << date->dateString();
    EXPECT_FALSE(date->joinButton()->isEnabled()) << "the agreement is not ticked yet";
    // Ticking the agreement is what enables the join button, so the button is checked on both
    // sides of this call.
    date->handleClickCheckEvent(nullptr);
    EXPECT_TRUE(date->joinButton()->isEnabled());

    // Adding does not send the plan at once. It first brings up the payment password page, which
    // the payment manager holds once it exists, and the digits must not be typed before that.
    date->handleAddPlanEvent(nullptr);
    ASSERT_TRUE(
        waitFor([&] { return setting->paymentMgr()->payPasswordViewController() != nullptr; }));
    settle();
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVRentOrMortgagePlanSettingSuccessedViewController>(
                   top()) != nullptr;
    }));
    // The salary plan's offer shows its picture.
    auto findOffer = [](auto&& self, const std::shared_ptr<platform::ui::View>& v)
        -> std::shared_ptr<QVRentOrMortgagePlanSettingSuccessedOperaionCell> {
        // Depth-first search that stops at the first match. The lambda is handed itself as self
        // because an auto lambda cannot call itself by its own name. Null means the cell is not
        // there yet, so waitFor can keep asking while the page fills.
        if (auto cell =
                std::dynamic_pointer_cast<QVRentOrMortgagePlanSettingSuccessedOperaionCell>(v))
            return cell;
        for (const auto& s : v->subviews())
            if (auto found = self(self, s)) return found;
        return nullptr;
    };
    EXPECT_TRUE(waitFor([&] {
        auto offer = findOffer(findOffer, top()->view());
        return offer && offer->offerImageView->image() != nullptr;
    }));
    // Requests are logged once their replies have gone.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/app/plan/addRentOrMortgagePlan").size() == 1; }));
    const auto adds = requestsTo("/app/plan/addRentOrMortgagePlan");
    // Form values arrive as text, numbers included. The date must equal what the date page showed,
    // which ties the request to the choice the user saw.
    EXPECT_EQ(adds[0].params.value("joinInAmount", ""), "1500.000000");
    EXPECT_EQ(adds[0].params.value("rentCycleType", ""), "2");
    EXPECT_EQ(adds[0].params.value("planType", ""), "1");
    EXPECT_EQ(adds[0].params.value("joinInDate", ""), date->dateString());
    const auto table = rentTable();
    ASSERT_EQ(table.size(), 1u);
    // The stored row has numbers where the request had text: 1500.00 yuan is 150000 fen.
    EXPECT_EQ(table[0].value("amountFen", 0), 150000);
    EXPECT_EQ(table[0].value("cycle", 0), 2);
}

// Opening the set-up leaves the large background picture to the decode queue: the view is
// loaded without it, and it arrives on the main loop afterwards.
TEST_F(QVRentPagesTest, TheBackgroundPictureIsDecodedOffTheOpeningTask) {
    makeUser();
    // Makes sure the picture can be loaded at all, so that a timeout further down points at the
    // page and not at a missing resource.
    ASSERT_TRUE(QVBaseUICommon::imageForResource("plan_background", "webp"));
    auto setting = ViewController::make<QVRentOrMortgagePlanSettingViewController>();
    (void)setting->view();
    ASSERT_TRUE(setting->motionView());
    // Nothing may settle or wait between loading the view and this check. Running the main loop
    // here would let the decoded picture arrive and the check would fail.
    EXPECT_FALSE(setting->motionView()->image()) << "decoded inside the opening task";
    ASSERT_TRUE(waitFor([&] { return setting->motionView()->image() != nullptr; }));
    EXPECT_GT(setting->motionView()->image()->pixelWidth(), 1);
}

TEST_F(QVRentPagesTest, ListShowsPlansAndOpensThem) {
    makeUser();
    seed({{"debitCard", {{"bankName", "招商银行"}}},
          {"rentPlans",
           {{{"id", "rp1"},
             {"planType", 1},
             {"amount", "3000.00"},
             {"rentCycleType", 1},
             {"date", "5"}},
            {{"id", "rp2"}, {"planType", 2}, {"amount", "4500.50"}, {"date", "20"}}}}});
    auto list = push(ViewController::make<QVRentOrMortgagePlanListViewController>());
    // Two seeded plans give three rows, so the list holds one row more than there are plans. For
    // the same reason an account without plans still gets a list that is not empty.
    ASSERT_TRUE(waitFor([&] { return list->itemList().size() == 3; }));
    settle();
    // Two ids are in play: planId "rent-1" is not seeded by the test and is handed on to the
    // set-up page, while "rp1" and "rp2" name the user's own plans.
    EXPECT_EQ(list->planId(), "rent-1");
    EXPECT_FALSE(list->bottomView()->isHidden());
    EXPECT_TRUE(list->noDataView()->isHidden());
    // Goes through the button by its identifier instead of calling a handler, so the button's
    // wiring to the set-up page is tested too.
    tap("rentListAddButton");
    settle();
    auto setting = std::dynamic_pointer_cast<QVRentOrMortgagePlanSettingViewController>(top());
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->planSettingType(), 1);
    EXPECT_EQ(setting->planId(), "rent-1");
    // Popping the set-up page shows the list again. The count of 2 is the load on first showing
    // plus this reload.
    root_->popViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] {
        return requestsTo("/app/plan/loadRentOrMortgagePlanList").size() == 2;
    })) << "the list reloads each time it shows";
}

TEST_F(QVRentPagesTest, PaymentRecordsPageByTwenty) {
    makeUser();
    seed({{"rentPlans", {{{"id", "rp1"}, {"amount", "3000.00"}, {"payments", payments(25)}}}}});
    auto records = ViewController::make<QVRentOrMortgagePlanRecordViewController>();
    records->setRentOrMortgagePlanId("rp1");
    push(records);
    // The record page holds one list for each filter: index 0 shows all payments and index 2 the
    // failed ones.
    auto all = records->listViewControllers().at(0);
    auto failed = records->listViewControllers().at(2);
    // Of 25 payments the first page brings 20 to the full list. The failed list gets its 5 rows at
    // once, which is less than a page.
    ASSERT_TRUE(
        waitFor([&] { return all->itemList().size() == 20 && failed->itemList().size() == 5; }));
    settle();
    auto footer = all->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    // A full first page of 20 may have more behind it, so the footer stays visible and idle. Five
    // rows cannot, so the other list hides its footer.
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->state(), platform::ui::RefreshState::Idle);
    EXPECT_TRUE(failed->tableView()->refreshFooter()->isHidden()) << "fewer than a page";
    // Taken before more rows are loaded, because back() is a different row afterwards. The next
    // request must carry this id as its startIndex.
    const std::string cursor = all->itemList().back()->indexId;
    const std::string path = "/app/plan/loadRentOrMortgagePaymentRecordList";
    // Opening the page accounts for three requests. They must be in the log before loading more,
    // or the later counts of 4 and 5 could be reached by a late entry.
    ASSERT_TRUE(waitFor([&] { return requestsTo(path).size() == 3; }));

    all->handleRentOrMortgagePlanRecordListLoadMoreEvent(nullptr);
    // The 5 remaining rows are appended to the 20 already shown.
    ASSERT_TRUE(waitFor([&] { return all->itemList().size() == 25; }));
    ASSERT_TRUE(waitFor([&] { return requestsTo(path).size() == 4; }));
    const auto asked = requestsTo(path);
    EXPECT_EQ(asked.back().params.value("startIndex", ""), cursor);
    // The second page came back short, so the footer says there is no more. It stays visible here,
    // unlike the footer of a list whose first page was already short.
    EXPECT_EQ(footer->state(), platform::ui::RefreshState::NoMoreData);
    EXPECT_FALSE(footer->isHidden());

    // A refresh starts again from "-1" and replaces the rows.
    all->handleRentOrMortgagePlanRecordListLoadInitDataEvent(nullptr);
    // Called a second time at once, while the first refresh is still waiting for its reply. The
    // list must drop this call, which the request count below shows.
    all->handleRentOrMortgagePlanRecordListLoadInitDataEvent(nullptr);
    ASSERT_TRUE(waitFor([&] { return !all->isLoadingNewData(); }));
    ASSERT_TRUE(waitFor([&] { return requestsTo(path).size() == 5; }));
    // Gives a wrongly sent second refresh time to reach the log. Without the wait the count could
    // pass too early.
    settleNetwork();
    // 20 rows, not 45: the fresh first page replaces the 25 rows shown before it.
    EXPECT_EQ(all->itemList().size(), 20u);
    const auto after = requestsTo(path);
    EXPECT_EQ(after.size(), asked.size() + 1) << "a second refresh while one runs sends nothing";
    EXPECT_EQ(after.back().params.value("startIndex", ""), "-1");
}

// A next page asked for before a reload never lands beside the reload's rows, whichever reply
// comes first: the list shows the first page once, in order.
TEST_F(QVRentPagesTest, AReloadDropsTheNextPageAskedBeforeIt) {
    makeUser();
    seed({{"rentPlans", {{{"id", "rp1"}, {"amount", "3000.00"}, {"payments", payments(25)}}}}});
    auto records = ViewController::make<QVRentOrMortgagePlanRecordViewController>();
    records->setRentOrMortgagePlanId("rp1");
    push(records);
    auto all = records->listViewControllers().at(0);
    ASSERT_TRUE(waitFor([&] { return all->itemList().size() == 20; }));
    // The opening loads have to be over first, so that the only requests in flight during the
    // check are the next page and the reload.
    settleNetwork();
    // The helper gets the two actions as callbacks, first the next page and then the reload, along
    // with the path whose replies matter and a way to let the page come to rest.
    qvExpectReloadDropsEarlierNextPage(
        *server_, "plan/loadRentOrMortgagePaymentRecordList", *all,
        [&] { all->handleRentOrMortgagePlanRecordListLoadMoreEvent(nullptr); },
        [&] { all->handleRentOrMortgagePlanRecordListLoadInitDataEvent(nullptr); },
        [&] {
            // Network first, then the page: a reply has to arrive before the list can take it or
            // drop it.
            settleNetwork();
            settle(1);
        });
}

TEST_F(QVRentPagesTest, StopWithThePaymentPassword) {
    makeUser();
    seed({{"debitCard", {{"bankName", "招商银行"}}},
          {"rentPlans", {{{"id", "rp1"}, {"planType", 2}, {"amount", "3000.00"}, {"date", "8"}}}}});
    auto detail = ViewController::make<QVRentOrMortgagePlanDetailViewController>();
    // Type 2 is a mortgage, and its date "8" is a day of the month, where a quarterly rent has a
    // full date.
    detail->setPlanType(2);
    detail->setPlanId("rent-1");
    detail->setRentOrMortgagePlanId("rp1");
    push(detail);
    // The table gets its header once the plan's detail has arrived, so the header serves as the
    // sign that the page is loaded.
    ASSERT_TRUE(waitFor([&] { return detail->tableView()->tableHeaderView() != nullptr; }));
    EXPECT_EQ(detail->dataDict().value("planDateForModify", ""), "8");

    // Stopping runs in stages: this event opens a confirming dialog, its OK opens the password
    // pop-up, and the right digits send the stop and bring up the result page. Each stage is
    // checked before the next is triggered.
    detail->handleStopPlanEvent();
    settle();
    auto dialog = childOf<QVDialogViewController>(detail);
    ASSERT_TRUE(dialog);
    dialog->handleOKEvent(nullptr);
    settle();
    ASSERT_TRUE(childOf<QVPayPasswordViewController>(detail)) << "the password pop-up at once";
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVRentOrMortgagePlanStopPlanViewController>(top()) !=
               nullptr;
    }));
    auto stop = std::dynamic_pointer_cast<QVRentOrMortgagePlanStopPlanViewController>(top());
    EXPECT_EQ(stop->endPlanLabel->text(), "房贷计划已终止");
    // Status 2 in the server's table marks a stopped plan, so the result page is checked against
    // what the server really did.
    EXPECT_EQ(rentTable()[0].value("status", 0), 2);
    ASSERT_TRUE(
        waitFor([&] { return requestsTo("/app/v1/plan/rentOrMortgagePlan/stop").size() == 1; }));
    const auto sent = requestsTo("/app/v1/plan/rentOrMortgagePlan/stop");
    // Only the token's presence is checked: a stop must carry the proof of the password step,
    // whatever its value.
    EXPECT_FALSE(sent[0].params.value("payToken", "").empty());
    stop->handleFinishedButtonEvent(nullptr);
    settle();
    EXPECT_EQ(root_->viewControllers().size(), 1u) << "no plan runs: back to the root";
}

}  // namespace

namespace {

// A stop whose answer never reads, under each fault: the page says the outcome is unknown with
// no spinner left, its button reloads the plan, and the stop is never sent again.
TEST_F(QVRentPagesTest, AStopWithoutAReadableAnswerIsToldAndNeverRepeated) {
    makeUser();
    seed({{"debitCard", {{"bankName", "招商银行"}}}});
    int n = 0;
    for (const auto& fault : kQVTradeFaults) {
        SCOPED_TRACE(fault.name);
        nextTry();
        // Each fault gets a plan of its own ("rpf1", "rpf2" and so on), so a plan stopped in one
        // round cannot affect the outcome of the next.
        const std::string id = "rpf" + std::to_string(++n);
        seed(
            {{"rentPlans", {{{"id", id}, {"planType", 2}, {"amount", "3000.00"}, {"date", "8"}}}}});
        auto detail = ViewController::make<QVRentOrMortgagePlanDetailViewController>();
        detail->setPlanType(2);
        detail->setPlanId("rent-1");
        detail->setRentOrMortgagePlanId(id);
        push(detail);
        ASSERT_TRUE(waitFor([&] { return detail->tableView()->tableHeaderView() != nullptr; }));
        detail->handleStopPlanEvent();
        settle();
        auto dialog = childOf<QVDialogViewController>(detail);
        ASSERT_TRUE(dialog);
        dialog->handleOKEvent(nullptr);
        settle();
        // The request log grows over the rounds, so the count is taken just before the stop and
        // compared as a difference later.
        const auto sent = requestsTo("/app/v1/plan/rentOrMortgagePlan/stop").size();
        // Armed after the detail page has loaded and just before the digits are typed, so the
        // fault meets the stop request and not an earlier step.
        qvArmTradeFault(*server_, fault, "v1/plan/rentOrMortgagePlan/stop");
        typeDigits(kPassword);
        ASSERT_TRUE(qvToldOutcomeUnknown(*server_));
        bool stopped = false;
        // Looks the plan up by its id and not by position, so rows from other rounds do not
        // matter.
        for (const auto& plan : rentTable())
            if (plan.value("id", "") == id) stopped = plan.value("status", 0) == 2;
        // Some faults strike after the server has carried out the stop and some before, and the
        // page cannot tell which. The table must agree with what the fault says of itself.
        EXPECT_EQ(stopped, fault.serverActs);
        // Counted before the tap, so that the wait below can only be met by a new detail request.
        const auto loads = requestsTo("/app/v1/plan/rentOrMortgagePlan/detail").size();
        tapAlertButton(QVTradeOutcomeUnknown::kButton);
        ASSERT_TRUE(waitFor(
            [&] { return requestsTo("/app/v1/plan/rentOrMortgagePlan/detail").size() > loads; }));
        // Leaves time for a repeated stop to show up in the log before the count is checked. It
        // must have grown by exactly one.
        settleNetwork();
        settle(1);
        EXPECT_EQ(top(), detail);
        EXPECT_EQ(requestsTo("/app/v1/plan/rentOrMortgagePlan/stop").size(), sent + 1);
        // Each round pushes its own detail page, so the stack is cleared back to the root before
        // the next.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVRentPagesTest, AChangeStartsOnThePlansCycleAndDate) {
    makeUser();
    seed({{"debitCard", {{"bankName", "招商银行"}}}});
    auto setting = ViewController::make<QVRentOrMortgagePlanSettingViewController>();
    setting->setPlanSettingType(2);
    // The plan "rp1" is not seeded, so the amount, cycle and date expected below can only come
    // from this dictionary and the setters that follow.
    setting->setDataDict(
        {{"planAmount", "3000.00"}, {"rentCycleType", 2}, {"planDateForModify", "2027-05-20"}});
    setting->setPlanId("rent-1");
    setting->setPlanType(1);
    setting->setRentOrMortgagePlanId("rp1");
    setting->setRentCycleType(2);
    push(setting);
    auto amount = setting->rentOrMortgagePlanAmountSettingViewController();
    ASSERT_TRUE(waitFor([&] { return amount->bankInfoItem() != nullptr; }));
    settle();
    // The plan's "3000.00" appears in the slider's text field without its decimals.
    EXPECT_EQ(amount->amountSlider()->textField()->text(), "3000") << "the plan's amount";
    amount->handleNextEvent(nullptr);
    settle();
    auto circle = setting->rentOrMortgagePlanCircleSettingViewController();
    EXPECT_EQ(circle->rentCycleType(), 2) << "the wheel opens on the plan's quarterly cycle";
    // The reverse of picking a cycle: type 2 has to select row 1.
    EXPECT_EQ(circle->pickerView()->selectedRowInComponent(0), 1);
    // Goes on without touching the wheel, so the date page has to open on the plan's own date and
    // not on the first one on offer.
    circle->handleNextEvent(nullptr);
    settle();
    auto date = setting->rentOrMortgagePlanDateSettingViewController();
    EXPECT_EQ(date->dateString(), "2027-05-20");
    // The month is taken from the date text: 2027-05-20 gives 5.
    EXPECT_EQ(date->inputCurrentMonth(), 5u);
}

// The first date offered is the day after the server's today on China's calendar, whatever
// the phone's zone (a 29th to 31st gives the next month's 1st).
TEST_F(QVRentPagesTest, TheFirstDateIsTheDayAfterChinasToday) {
    // The phone's zone, the server's clock in milliseconds since the epoch, and the date the page
    // must offer first.
    struct Case {
        const char* zone;
        std::int64_t utcMs;
        const char* first;
    };
    constexpr std::int64_t kJan1 = 1767225600000;  // 2026-01-01 00:00 UTC, 08:00 in China
    constexpr std::int64_t kMinute = 60 * 1000, kDay = 24 * 60 * kMinute;
    // The third case traced: 26 days and 16 hours after January 1 is January 27 16:00 UTC, which
    // is midnight of January 28 in China. The next day would be the 29th, so February 1 is
    // offered. In the last case it is 08:00 on January 27 in China, and the 28th is still allowed.
    const Case cases[] = {
        {"Pacific/Pago_Pago", kJan1, "2026-01-02"},                   // the phone on 12-31
        {"Pacific/Kiritimati", kJan1 + 630 * kMinute, "2026-01-02"},  // China 18:30, phone 01-02
        {"Pacific/Pago_Pago", kJan1 + 26 * kDay + 16 * 60 * kMinute, "2026-02-01"},  // China 01-28
        {"Europe/London", kJan1 + 27 * kDay - kMinute, "2026-02-01"},  // London 01-27 23:59
        {"Asia/Shanghai", kJan1 + 26 * kDay, "2026-01-28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.first);
        // The zone is set before the page is made, so nothing the page works out can come from the
        // zone of the case before.
        ASSERT_TRUE(platform::setDeviceTimeZone(c.zone));
        auto date = ViewController::make<QVRentOrMortgagePlanDateSettingViewController>();
        // The page takes the time as a double, which holds millisecond counts of this size
        // exactly.
        date->setServerTime(static_cast<double>(c.utcMs));
        date->setPickerViewType(2);
        EXPECT_EQ(date->dateString(), c.first);
    }
}

}  // namespace

namespace {

TEST_F(QVRentPagesTest, AMortgageIsSentWithoutACycleAndADayOfTheMonth) {
    makeUser();
    seed({{"debitCard", {{"bankName", "招商银行"}}}});
    auto setting = ViewController::make<QVRentOrMortgagePlanSettingViewController>();
    setting->setPlanSettingType(1);
    setting->setPlanId("rent-1");
    push(setting);
    ASSERT_TRUE(waitFor([&] { return setting->bankInfoItem() != nullptr; }));
    settle();
    // Index 1 is the mortgage side and turns the plan type to 2. Each side has its own pages and
    // its own step index, so the checks from here on use the right-hand controllers.
    setting->segmentControl()->setSelectedIndex(1, false);
    settle();
    EXPECT_EQ(setting->planType(), 2);
    EXPECT_TRUE(setting->leftScrollView()->isHidden());
    auto amount = setting->rentOrMortgagePlanAmountSettingRightViewController();
    // Checked without a further wait: the card arrived while the rent side was showing, so it must
    // have been given to the mortgage page as well.
    ASSERT_TRUE(amount->bankInfoItem()) << "the mortgage page has the card that arrived";
    amount->amountSlider()->setValue(4000);
    amount->handleNextEvent(nullptr);
    settle();
    // The mortgage side goes straight from the amount to the date, so index 1 is the date page
    // here, where on the rent side it is the cycle page.
    EXPECT_EQ(setting->selectedRightIndex(), 1);
    auto date = setting->rentOrMortgagePlanDateSettingViewRightController();
    EXPECT_EQ(date->pickerViewType(), 1u);
    // Rows count from 0, so row 27 is the 28th. Picker type 1 yields the bare day as text, not a
    // full date.
    date->monthPickerView()->selectRowByUser(27, 0);
    EXPECT_EQ(date->dateString(), "28");
    date->handleClickCheckEvent(nullptr);
    date->handleAddPlanEvent(nullptr);
    ASSERT_TRUE(
        waitFor([&] { return setting->paymentMgr()->payPasswordViewController() != nullptr; }));
    settle();
    typeDigits(kPassword);
    // The request is logged once its reply has gone.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/app/plan/addRentOrMortgagePlan").size() == 1; }));
    const auto adds = requestsTo("/app/plan/addRentOrMortgagePlan");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].params.value("rentCycleType", ""), "0") << "the cycle step was never shown";
    EXPECT_EQ(adds[0].params.value("planType", ""), "2");
    EXPECT_EQ(adds[0].params.value("joinInDate", ""), "28");
    EXPECT_EQ(adds[0].params.value("joinInAmount", ""), "4000.000000");
    // The day is stored as the text that was sent, unlike the amount and the cycle, which are
    // stored as numbers.
    EXPECT_EQ(rentTable()[0].value("date", ""), "28");
}

// The plan was made but its answer did not read: the page says the outcome is unknown and
// goes back to the list, whose reload shows the plan the server holds, so no second one is
// made by confirming again.
TEST_F(QVRentPagesTest, AnAddWithoutAReadableAnswerGoesBackToTheReloadedList) {
    makeUser();
    seed({{"debitCard", {{"bankName", "招商银行"}}}});
    auto list = push(ViewController::make<QVRentOrMortgagePlanListViewController>());
    ASSERT_TRUE(waitFor([&] { return !list->itemList().empty(); }));
    settle();
    // Opens the set-up from the list, so that there is a list underneath to go back to once the
    // outcome is unknown.
    tap("rentListAddButton");
    settle();
    auto setting = std::dynamic_pointer_cast<QVRentOrMortgagePlanSettingViewController>(top());
    ASSERT_TRUE(setting);
    ASSERT_TRUE(waitFor([&] { return setting->bankInfoItem() != nullptr; }));
    settle();
    setting->segmentControl()->setSelectedIndex(1, false);
    settle();
    auto amount = setting->rentOrMortgagePlanAmountSettingRightViewController();
    amount->amountSlider()->setValue(4000);
    amount->handleNextEvent(nullptr);
    settle();
    auto date = setting->rentOrMortgagePlanDateSettingViewRightController();
    date->handleClickCheckEvent(nullptr);
    date->handleAddPlanEvent(nullptr);
    ASSERT_TRUE(
        waitFor([&] { return setting->paymentMgr()->payPasswordViewController() != nullptr; }));
    settle();
    // Injected once the list and card are loaded and the password page is up. The server still
    // makes the plan and only its answer is unreadable, as the table check below confirms.
    server_->core().injectFault(
        {.kind = qvserver::Fault::Kind::Garbage, .path = "plan/addRentOrMortgagePlan"});
    typeDigits(kPassword);
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), QVTradeOutcomeUnknown::kTitle);
    // The alert alone tells the user; an error toast beside it would suggest that the add had
    // failed.
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(rentTable().size(), 1u) << "the server made the plan";
    // Taken before the tap, so that only a reload caused by going back can raise the count.
    const auto loads = requestsTo("/app/plan/loadRentOrMortgagePlanList").size();
    tapAlertButton(QVTradeOutcomeUnknown::kButton);
    EXPECT_TRUE(waitFor([&] { return top() == list; }));
    // Also leaves time for a second add to be logged, which the last check rules out.
    settle(1);
    ASSERT_TRUE(
        waitFor([&] { return requestsTo("/app/plan/loadRentOrMortgagePlanList").size() > loads; }));
    EXPECT_EQ(requestsTo("/app/plan/addRentOrMortgagePlan").size(), 1u);
}

}  // namespace

namespace {

// The plan card's line and the success page's offer show whole on the narrowest phone and on
// the tallest, and the offer's texts keep clear of its button.
TEST_F(QVRentPagesTest, CardAndOfferTextsFitEveryPhoneWidth) {
    using namespace platform::ui;
    for (int sizeClass : {1, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        // Read after the size class is set, because the bounds follow it.
        const double width = Screen::mainScreen().bounds().size.width;

        auto card = View::make<QVReneOrMortgagePlanListCell>();
        card->setFrame(Rect{0, 0, width, 172});
        auto plan = std::make_shared<QVRentOrMortgagePlanListItem>();
        plan->planType = 1;
        plan->planTitle = "房租计划";
        plan->planDateAndAmount = "每季度扣款，首次2026-01-02 3,000.00元";
        card->setItem(plan);
        // Forces the layout now, since isTruncated() and the frames only mean something once the
        // frame and the texts have both been applied.
        card->layoutIfNeeded();
        EXPECT_FALSE(card->amountLabel->isTruncated());

        auto offer = View::make<QVRentOrMortgagePlanSettingSuccessedOperaionCell>();
        // The offer's height scales with the width: 92 at a width of 375, and about 78.5 at 320.
        // The texts therefore have less height as well as less width on a narrow phone.
        offer->setFrame(Rect{0, 0, width, 92 * width / 375});
        auto item = std::make_shared<QVSettingJoinSalaryPlanItem>();
        item->salaryPlanTips = "加入工资计划，每月自动存钱";
        item->guaranteeAfterwardJoinIn = "工资到账自动转入，随时可取";
        offer->setSettingJoinSalaryPlanItem(item);
        offer->layoutIfNeeded();
        for (auto& label : {offer->tipsLabel, offer->guaranteeLabel}) {
            EXPECT_FALSE(label->isTruncated()) << label->text();
            // Both labels must end before the button begins and stay within the cell's height. The
            // check after the loop keeps the first line above the second.
            EXPECT_LE(label->frame().maxX(), offer->joinButton->frame().minX());
            EXPECT_GE(label->frame().minY(), 0);
            EXPECT_LE(label->frame().maxY(), offer->bounds().height());
        }
        EXPECT_LE(offer->tipsLabel->frame().maxY(), offer->guaranteeLabel->frame().minY());

        // Placed in a row of the screen's width, the headline and the finish button stay
        // within it.
        auto headline = View::make<QVRentOrMortgagePlanSettingSuccessedShowHeaderTopCell>();
        headline->setFrame(Rect{0, 0, width, 50});
        headline->layoutIfNeeded();
        // 15 points are kept free at the right edge, for the headline and the finish button alike.
        EXPECT_LE(headline->titleLabel->frame().maxX(), width - 15);
        auto finish = View::make<QVRentOrMortgagePlanSettingSuccessedButtonCell>();
        finish->setFrame(Rect{0, 0, width, 80});
        finish->layoutIfNeeded();
        EXPECT_LE(finish->finishedButton->frame().maxX(), width - 15);
    }
    // The main screen is shared, so the size class is set to 3 again for whatever runs next.
    Screen::mainScreen().setSizeClass(3);
}

// The header's buy button reads on its white plate on the narrowest phone and on the tallest:
// its title's letters stand out clearly from the plate's own colour.
TEST_F(QVRentPagesTest, TheHeadersBuyButtonsTitleStandsOutFromItsPlate) {
    using namespace platform::ui;
    for (int sizeClass : {1, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        auto head = ViewController::make<QVRentOrMortgagePlanDetailHeadViewController>();
        auto item = std::make_shared<QVRentOrMortgagePlanDetailItem>();
        // A buy type of 1 is what makes the header show its button.
        item->showBuyType = 1;
        head->setItem(item);
        head->view()->layoutIfNeeded();
        auto button = head->immediatelyBuyButton;
        ASSERT_TRUE(button);
        ASSERT_FALSE(button->isHidden());
        settle();  // the plate's picture loads off the main loop
        // Lays the button out again now that the picture is there, so the title's frame matches
        // what is drawn.
        button->layoutIfNeeded();
        // Rendered at scale 2, so a point in the button's coordinates is two pixels in the
        // picture. The loops below multiply the title's frame by 2 for that reason.
        auto image = platform::render::renderView(*button, 2);
        ASSERT_TRUE(image);
        // The sample is taken halfway across and 4 pixels down, which is 2 points below the top
        // edge, to get the plate's colour and not a letter's.
        const auto plate = image->pixelAt(image->pixelWidth() / 2, 4);
        ASSERT_EQ(plate.a, 255) << "the plate is drawn";
        const Rect title = button->titleLabel()->frame();
        int standing = 0;
        for (int y = int(title.minY() * 2); y < int(title.maxY() * 2); ++y)
            for (int x = int(title.minX() * 2); x < int(title.maxX() * 2); ++x) {
                const auto p = image->pixelAt(x, y);
                // A pixel counts when its largest difference in one colour channel is 60 or more.
                // Against a plate of 255, 255, 255, a pixel of 250, 200, 190 differs by 65 and
                // counts, while 210, 210, 210 differs by 45 and does not. Faint edges of letters
                // are left out this way.
                if (std::max({std::abs(p.r - plate.r), std::abs(p.g - plate.g),
                              std::abs(p.b - plate.b)}) >= 60)
                    ++standing;
            }
        EXPECT_GE(standing, 40) << "the title hardly shows on the plate";
    }
    Screen::mainScreen().setSizeClass(3);
}

}  // namespace
