// The seven-days product page: the detail reader, the footer's states and taps, the header's
// waiting clock on the manual clock, the first-visit tip, the footer's actions against
// qv-server, and the page as a picture.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysDetail/QVSevenDayPlanDetailTipViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanWithdrawInfoViewController.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/Info/QVSevenDaysPlanDetailRequests.h"
#include "QVSevenDaysPlan/View/DetailBuyView/QVDetailCenterContentCell.h"
#include "QVSevenDaysPlan/View/DetailBuyView/QVSevenDayDetailCircleView.h"
#include "QVSevenDaysPlan/View/DetailBuyView/QVSevenDaysDetailFooterView.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TouchDispatch.h"
#include "tests/app/QVSevenDaysPlan/QVSevenDaysDetailTestFixture.h"
#include "tests/support/GoldenImage.h"

using namespace platform::ui;

namespace {

// ---- The reader

// Statuses as numbers or numeric texts, only object rows, the lock row only when sent; a
// reply whose data is no object changes nothing.
TEST_F(QVSevenDaysPageTest, DetailReaderTakesStatusesRowsAndKeepsStateOnBadData) {
    auto parser = QVSevenDaysPlanDetailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(nlohmann::json{
        {"sevenDaysPlanId", "SD1"},
        {"buyButtonStatus", "2"},
        {"productSaleStatus", 3},
        {"sevenDayPlanStatus", "2"},
        {"todayHaveSoldRate", 35},
        {"nextSaleTime", 1767232800000.0},
        {"lockInfo", {{"startDateDesc", "10/12##加入"}}},
        {"productIntroduceList", {{{"introduceTitle", "a"}}, 3, "x", {{"introduceTitle", "b"}}}}});
    EXPECT_EQ(parser->buyButtonStatus(), 2u);
    EXPECT_EQ(parser->productSaleStatus(), 3u);
    EXPECT_EQ(parser->sevenDayPlanStatus(), 2u);
    EXPECT_EQ(parser->todaySalesStatusItem().todayHaveSoldRate, 35);
    EXPECT_DOUBLE_EQ(parser->nextTermSalesStatusItem().nextSaleTime, 1767232800000.0);
    ASSERT_NE(parser->detailCenterContentItem(), nullptr);
    ASSERT_EQ(parser->productIntroduceList().size(), 2u);
    EXPECT_EQ(parser->productIntroduceList()[1]->introduceTitle, "b");

    parser->setDataDictionary(nlohmann::json::array());
    EXPECT_EQ(parser->sevenDaysPlanId(), "SD1");
    parser->setDataDictionary(nlohmann::json{{"productIntroduceList", "none"}});
    EXPECT_EQ(parser->detailCenterContentItem(), nullptr);
    EXPECT_TRUE(parser->productIntroduceList().empty());
    EXPECT_EQ(parser->buyButtonStatus(), 0u);

    auto reservation = QVSevenDaysPlanReservationParser::jsonParserWithSelfClass();
    reservation->setDataDictionary(nlohmann::json::object());
    EXPECT_EQ(reservation->sevenDayReservationItem().reservePromptTitle, "");
    EXPECT_EQ(reservation->sevenDayReservationItem().reservePromptContent, "");
    auto request =
        QVSevenDaysPlanReservationRequest::initProjectForPostDataWithPlanTime(std::nullopt);
    EXPECT_EQ(request->requestParameters(), (nlohmann::json{{"planTime", ""}}));
    EXPECT_EQ(request->requestMethod(), QVRequestMethodPost);
}

// The lock row's steps split at "##" with their fallbacks.
TEST_F(QVSevenDaysPageTest, LockRowStepsSplitAtDoubleHash) {
    struct Case {
        std::optional<std::string> text;
        std::string top, bottom;
    };
    const Case cases[] = {{"10/12##加入", "10/12", "加入"},
                          {"10/12", "10/12", "--"},
                          {"a##b##c", "a", "b"},
                          {std::nullopt, "--/--", "--"},
                          {"", "", "--"}};
    for (const auto& c : cases) {
        QVDetailCenterContentItem item;
        item.startDateDesc = c.text;
        EXPECT_EQ(item.startDateTopDesc(), c.top);
        EXPECT_EQ(item.startDateBottomDesc(), c.bottom);
    }
    QVDetailCenterContentItem none;
    EXPECT_EQ(none.unlockTopDesc(), "--");
    EXPECT_EQ(none.unlockBottomDesc(), "--");

    QVDetailCenterContentCell::registerNib();
    auto cell = View::make<QVDetailCenterContentCell>();
    auto item = std::make_shared<QVDetailCenterContentItem>();
    item->lockDesc = "锁";
    item->feelingsDesc = "七天";
    cell->setDetailCenterContentItem(item);
    // One character gets no spacing; more get a kern on all but the last.
    EXPECT_EQ(cell->lockDescLabel()->text(), "锁");
    EXPECT_EQ(cell->feelingsDescLabel()->text(), "七天");
    EXPECT_EQ(cell->startDateLabel()->text(), "--/--");
}

// ---- The footer

TEST_F(QVSevenDaysPageTest, FooterStatesAndTaps) {
    struct Case {
        std::uint64_t buy, plan;
        bool pair, enabled;
        const char* centerTitle;
        const char* rightTitle;
        std::vector<std::uint64_t> tapsMain;  // main button of the visible form
    };
    const Case cases[] = {
        {1, 0, false, true, "立 即 加 入", "加 入", {1}},
        {2, 1, false, true, "立 即 预 约", "预 约", {2}},
        {3, 3, false, false, "已 预 约", "已 预 约", {}},
        {4, 2, true, false, "即 将 开 售", "即将开售", {}},
        {1, 2, true, true, "立 即 加 入", "加 入", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buy * 10 + c.plan);
        auto footer = View::make<QVSevenDaysDetailFooterView>();
        std::vector<std::uint64_t> taps;
        footer->setBuyButtonStatus(c.buy);
        footer->setSevenDaysPlanStatus(c.plan);
        footer->setFooterBlock([&](std::uint64_t action) { taps.push_back(action); });
        EXPECT_EQ(footer->containerView()->isHidden(), !c.pair);
        EXPECT_EQ(footer->onlyCenterButton()->isHidden(), c.pair);
        EXPECT_EQ(footer->rightButton()->isEnabled(), c.enabled);
        EXPECT_EQ(footer->onlyCenterButton()->isEnabled(), c.enabled);
        const unsigned state = c.enabled ? ControlStateNormal : ControlStateDisabled;
        EXPECT_EQ(footer->onlyCenterButton()->titleForState(state).value_or(""), c.centerTitle);
        EXPECT_EQ(footer->rightButton()->titleForState(state).value_or(""), c.rightTitle);
        footer->handleCenterButtonRightButtonClickEvent();
        EXPECT_EQ(taps, c.tapsMain);
        taps.clear();
        footer->handleTurnOutButtonClickEvent();
        EXPECT_EQ(taps, std::vector<std::uint64_t>{3});
    }
    // From "on sale soon" back to join: enabled again with the join titles.
    auto footer = View::make<QVSevenDaysDetailFooterView>();
    footer->setBuyButtonStatus(4);
    footer->setBuyButtonStatus(1);
    EXPECT_TRUE(footer->rightButton()->isEnabled());
    EXPECT_EQ(footer->rightButton()->titleForState(ControlStateNormal).value_or(""), "加 入");
    // No block: nothing happens.
    footer->handleTurnOutButtonClickEvent();
}

// The gauge sweeps once per share; a share of 0 puts the dot at the start without a call.
TEST_F(QVSevenDaysPageTest, GaugeSweepsOncePerShare) {
    auto circle = View::make<QVSevenDayDetailCircleView>(Rect{0, 0, 220, 220});
    std::vector<bool> calls;
    circle->setGestureRecognizerEventBlock([&](bool on) { calls.push_back(on); });
    circle->createCircle(2.96706f, 0);
    EXPECT_TRUE(calls.empty());
    const Point start = circle->pointAtAngle(170 * 3.14159265358979 / 180);
    EXPECT_NEAR(circle->circleView()->center().x, start.x, 0.01);
    circle->createCircle(2.96706f, 0.37f);
    circle->createCircle(2.96706f, 0.37f);
    settle(0);
    EXPECT_EQ(calls, (std::vector<bool>{false, false}));
    settle(1);
    EXPECT_EQ(calls, (std::vector<bool>{false, false, true, true}));
    // A full share ends at the right end of the track.
    circle->createCircle(2.96706f, 1.0f);
    settle(2.5);
    const Point end = circle->pointAtAngle(10 * 3.14159265358979 / 180);
    EXPECT_NEAR(circle->circleView()->center().x, end.x, 0.5);
    EXPECT_NEAR(circle->circleView()->center().y, end.y, 0.5);
}

// ---- The header and its clock

// On sale: the same rate is shown at once, a new one counts up from 0 in steps of 2.
TEST_F(QVSevenDaysPageTest, PercentCountsUpOnlyForANewRate) {
    auto page = offlineDetailPage();
    page->handleUpdateSevenDaysPlanSuccess(detailResponse(detailData(1, 1, 1, 0, 0), nowMs()));
    EXPECT_EQ(page->progressLabel()->text(), "0%");
    EXPECT_FALSE(page->hasAnimationTimer());
    page->handleUpdateSevenDaysPlanSuccess(detailResponse(detailData(1, 1, 1, 35, 0), nowMs()));
    EXPECT_TRUE(page->hasAnimationTimer());
    platform::RunLoop::main().advance(0.04 * 17 + 0.001);
    EXPECT_EQ(page->progressLabel()->text(), "32%");
    platform::RunLoop::main().advance(0.04);
    EXPECT_EQ(page->progressLabel()->text(), "35%");
    EXPECT_FALSE(page->hasAnimationTimer());
    page->handleUpdateSevenDaysPlanSuccess(detailResponse(detailData(1, 1, 1, 35, 0), nowMs()));
    EXPECT_EQ(page->progressLabel()->text(), "35%");
    EXPECT_FALSE(page->hasAnimationTimer());
    EXPECT_FALSE(page->nextSaleAmountLabel()->isHidden() &&
                 page->todayHaveSoldAmountLabel()->isHidden());
    EXPECT_TRUE(page->nextSaleAmountLabel()->isHidden());
}

// Waiting for the sale: a date more than 12 hours ahead (no timer), a countdown on the
// server's clock under 12 hours, and one reload when it reaches zero.
TEST_F(QVSevenDaysPageTest, WaitingClockShowsDateOrCountdownOnTheServersClock) {
    startSevenDaysServer(0);
    auto page = offlineDetailPage();
    const double now = nowMs();
    // Thirteen hours ahead: the date, no timer.
    page->handleUpdateSevenDaysPlanSuccess(
        detailResponse(detailData(3, 2, 1, 0, now + 13 * 3600 * 1000.0), now));
    EXPECT_FALSE(page->isShowCountDown());
    EXPECT_FALSE(page->hasCountTimeTimer());
    EXPECT_EQ(page->progressDescriptionLabel()->text(), "预期发售时间");
    EXPECT_EQ(page->progressLabel()->text().size(), std::string("2026/01/01").size());
    EXPECT_FALSE(page->nextSaleAmountLabel()->isHidden());
    EXPECT_TRUE(page->todayHaveSoldAmountLabel()->isHidden());

    // The server's clock is an hour ahead of the device's: the countdown follows the server.
    page->handleUpdateSevenDaysPlanSuccess(detailResponse(
        detailData(3, 2, 1, 0, now + 3600 * 1000.0 + 2 * 3600 * 1000.0 + 62000), now + 3600000));
    EXPECT_TRUE(page->isShowCountDown());
    EXPECT_TRUE(page->hasCountTimeTimer());
    EXPECT_EQ(page->progressDescriptionLabel()->text(), "距离发售时间");
    EXPECT_EQ(page->progressLabel()->text(), "02:01:02");
    platform::RunLoop::main().advance(1.0);
    EXPECT_EQ(page->progressLabel()->text(), "02:01:01");

    // At zero the page asks the server again, once, and shows the sale it answers.
    server_->core().clearRequests();
    platform::RunLoop::main().advance(2 * 3600 + 62);
    EXPECT_FALSE(page->hasCountTimeTimer());
    EXPECT_TRUE(qvRunLoopUntil([&] { return page->productSaleStatus() == 1; }));
    int detailRequests = 0;
    for (const auto& r : server_->core().requests())
        if (r.path == "/app/v2/sevenDaysPlan/detail/info") ++detailRequests;
    EXPECT_EQ(detailRequests, 1);
}

// A server that keeps answering "waiting" after the sale time is asked again spaced out,
// and a few times only: never a burst of requests.
TEST_F(QVSevenDaysPageTest, AWaitingAnswerPastTheSaleTimeReloadsSpacedOutAndAFewTimes) {
    startSevenDaysServer(0);
    auto page = offlineDetailPage();
    auto detailRequests = [&] {
        int n = 0;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/v2/sevenDaysPlan/detail/info") ++n;
        return n;
    };
    auto staleWaiting = [&] {
        const double now = nowMs();
        page->handleUpdateSevenDaysPlanSuccess(
            detailResponse(detailData(3, 2, 1, 0, now - 5000), now));
    };
    server_->core().clearRequests();
    staleWaiting();
    settle(0);
    ASSERT_TRUE(qvRunLoopUntil([&] { return detailRequests() == 1; })) << "the first at once";
    settleNetwork();
    for (int again = 2; again <= QVSevenDaysPlanDetailViewController::kSaleOpenReloadLimit;
         ++again) {
        staleWaiting();
        settle(0);
        settleNetwork();
        EXPECT_EQ(detailRequests(), again - 1) << "not at once";
        settle(QVSevenDaysPlanDetailViewController::kSaleOpenReloadDelay);
        ASSERT_TRUE(qvRunLoopUntil([&] { return detailRequests() == again; }));
        settleNetwork();
    }
    staleWaiting();
    settle(60);
    settleNetwork();
    EXPECT_EQ(detailRequests(), QVSevenDaysPlanDetailViewController::kSaleOpenReloadLimit)
        << "then left to the pull-down";
}

// With no answer from the server (down behind its gateway), the page is not left blank: the
// network view says so, and its retry loads the page.
// No answer of the server's own, whichever way it is missing: a gateway's error page, the
// connection closed with no reply, bytes that read as nothing; and a refusal of the server's
// own, which on a page with nothing yet is no mere toast.
TEST_F(QVSevenDaysPageTest, WithTheServerDownThePageSaysSoAndRetries) {
    startSevenDaysServer(0);
    const std::pair<const char*, qvserver::Fault::Kind> ways[] = {
        {"a gateway's 502", qvserver::Fault::Kind::HttpStatus},
        {"the connection dropped", qvserver::Fault::Kind::Drop},
        {"an unreadable reply", qvserver::Fault::Kind::Garbage},
        {"a refusal", qvserver::Fault::Kind::Error},
    };
    for (const auto& [name, kind] : ways) {
        SCOPED_TRACE(name);
        // The fault meets the next request to the path: one still on its way from the case
        // before would take it in place of the new page's.
        ASSERT_TRUE(qvRunLoopUntilRepliesDelivered());
        qvserver::Fault down;
        down.kind = kind;
        down.httpStatus = 502;
        down.errorCode = -1;
        down.message = "系统繁忙";
        down.path = "v2/sevenDaysPlan/detail/info";
        server_->core().injectFault(down);
        auto page = push(ViewController::make<QVSevenDaysPlanDetailViewController>());
        auto bad = QVNetWorkBadView::sharedNetWorkBadView();
        ASSERT_TRUE(qvRunLoopUntil([&] { return bad->superview() == page->view(); }));
        EXPECT_FALSE(bad->isHidden());
        EXPECT_TRUE(bad->hasCompletionBlock()) << "a retry";
        EXPECT_TRUE(page->itemList().empty());
        bad->handleReloadButtonEvent(nullptr);
        ASSERT_TRUE(qvRunLoopUntil([&] { return !page->itemList().empty(); }));
        root_->popToRootViewControllerAnimated(false);
        bad->removeFromSuperview();
    }
}

// ---- The first-visit tip

TEST_F(QVSevenDaysPageTest, FirstVisitTipOncePerDeviceForASignedInUser) {
    // A visitor sees none.
    auto visitor = offlineDetailPage();
    visitor->handleUpdateSevenDaysPlanSuccess(detailResponse(detailData(1, 1, 0, 0, 0), nowMs()));
    EXPECT_EQ(visitor->tipViewController(), nullptr);
    root_->popToRootViewControllerAnimated(false);

    logIn();
    auto page = offlineDetailPage();
    page->handleUpdateSevenDaysPlanSuccess(detailResponse(detailData(1, 1, 2, 0, 0), nowMs()));
    auto tip = page->tipViewController();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->view()->superview(), page->view());
    EXPECT_TRUE(tip->firstMaskView()->isHidden());
    ASSERT_TRUE(tip->holeRect());
    // The hole is the exit button grown by 5 on every side.
    EXPECT_DOUBLE_EQ(tip->holeRect()->size.width, tip->buttonFrame().size.width + 10);
    EXPECT_TRUE(QVBaseLibCommon::stateObjectForKey(KQVSevenDayDetailStatusKey));
    // Only once for the page and then never again on the device.
    page->handleUpdateSevenDaysPlanSuccess(detailResponse(detailData(1, 1, 2, 0, 0), nowMs()));
    EXPECT_EQ(page->tipViewController(), tip);
    tip->dismiss();
    EXPECT_EQ(tip->parentViewController(), nullptr);
    root_->popToRootViewControllerAnimated(false);
    auto again = offlineDetailPage();
    again->handleUpdateSevenDaysPlanSuccess(detailResponse(detailData(1, 1, 1, 0, 0), nowMs()));
    EXPECT_EQ(again->tipViewController(), nullptr);
}

// The tip closes on a finger's tap and on any other touch that ends on it (a drag).
TEST_F(QVSevenDaysPageTest, FirstVisitTipClosesOnATapOrADrag) {
    logIn();
    const std::vector<std::pair<const char*, std::function<void(View&)>>> touches = {
        {"tap",
         [](View&) {
             Driver driver;
             EXPECT_FALSE(driver.tap(Query::identifier("sevenDayPlanDetailTip")));
         }},
        {"drag",
         [](View& window) {
             touchDown(window, Point{160, 200});
             touchMove(Point{160, 260});
             touchMove(Point{160, 320});
             touchUp(Point{160, 320});
         }},
    };
    for (const auto& [what, touch] : touches) {
        SCOPED_TRACE(what);
        QVBaseLibCommon::clearStateValueWithKey(KQVSevenDayDetailStatusKey);
        auto page = offlineDetailPage();
        page->handleUpdateSevenDaysPlanSuccess(detailResponse(detailData(1, 1, 1, 0, 0), nowMs()));
        auto tip = page->tipViewController();
        ASSERT_NE(tip, nullptr);
        page->view()->window()->layoutIfNeeded();
        // The guide's picture and its line of text are not drawn over each other.
        const auto& parts = tip->firstMaskView()->subviews();
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_LE(parts[0]->frame().maxY(), parts[1]->frame().minY());
        EXPECT_GT(parts[1]->frame().height(), 0);
        touch(*page->view()->window());
        settle(0.5);
        EXPECT_EQ(tip->parentViewController(), nullptr);
        EXPECT_EQ(tip->view()->superview(), nullptr);
        root_->popToRootViewControllerAnimated(false);
    }
}

// ---- Actions, against qv-server

// Reserving before the sale: the dialog with the server's texts, and once closed the page
// asks again and shows the reserved state.
TEST_F(QVSevenDaysPageTest, ReserveShowsTheDialogAndReloadsIntoReserved) {
    startSevenDaysServer(500000, {{"isBindCard", 1}});
    QVBaseLibCommon::saveStateValue(true, KQVSevenDayDetailStatusKey);
    auto page = push(ViewController::make<QVSevenDaysPlanDetailViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->productSaleStatus() == 3; }));
    EXPECT_EQ(page->buyButtonStatus(), 2u);
    EXPECT_EQ(page->sevenDayPlanStatus(), 2u);
    page->handleFooterClickEvent(2);
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->hasDialogViewController(); }));
    auto dialog = page->dialogViewController();
    const auto request = server_->core().lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->params.value("planTime", ""), "2026-01-01");
    ASSERT_TRUE(dialog->okButtonBlock());
    dialog->okButtonBlock()(nullptr);
    EXPECT_TRUE(qvRunLoopUntil([&] { return page->buyButtonStatus() == 3; }));
    EXPECT_FALSE(page->hasDialogViewController());
}

// Joining: a user without a card goes to the binding page, one with a card to the join page;
// exiting opens the exit page; a visitor's exit does nothing more.
TEST_F(QVSevenDaysPageTest, FooterActionsLeadToTheirPages) {
    startSevenDaysServer(500000);
    QVBaseLibCommon::saveStateValue(true, KQVSevenDayDetailStatusKey);
    auto page = push(ViewController::make<QVSevenDaysPlanDetailViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->productSaleStatus() == 3; }));
    page->handleFooterClickEvent(3);
    settle();
    EXPECT_TRUE(topAs<QVSevenDaysPlanWithdrawInfoViewController>());
    root_->popToViewController(page, false);

    page->handleBankCardStatusEvent(0, 0);
    settle();
    EXPECT_NE(top(), page);
    EXPECT_EQ(top()->className().find("QVSevenDaysPlanPurchaseInfo"), std::string::npos);
    root_->popToViewController(page, false);
    page->handleBankCardStatusEvent(1, 0);  // a binding under review may join
    settle();
    EXPECT_NE(top()->className().find("QVSevenDaysPlanPurchaseInfo"), std::string::npos);
    root_->popToViewController(page, false);

    QVUserAccount::sharedUserAccount().clearUserAccount();
    page->handleFooterClickEvent(3);
    settle();
    EXPECT_EQ(top(), page);
}

// ---- Pictures

TEST_F(QVSevenDaysPageTest, ProductPageGoldens) {
    for (int sizeClass : {1, 2, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        root_->popToRootViewControllerAnimated(false);
        QVBaseLibCommon::saveStateValue(true, KQVSevenDayDetailStatusKey);
        auto page = offlineDetailPage();
        page->handleUpdateSevenDaysPlanSuccess(
            detailResponse(detailData(1, 1, 2, 0, 0), 1767232800000.0));
        settle(3);
        window_->layoutIfNeeded();
        const std::string name = "sevendays_detail_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVSevenDaysPlan/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
    }
}

}  // namespace
