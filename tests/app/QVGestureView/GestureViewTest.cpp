// The gesture view's grid and roads, driven by finger paths through the grid: set-up with
// its minimum length and confirmation (the stored pattern replaced only once confirmed),
// verify with the stored wrong count and without a pattern, the forgot road, the prompt
// line's shake and the shake hint on the manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVGestureView/Model/GestureTool.h"
#include "QVGestureView/View/GestureView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Touch.h"
#include "tests/app/QVBaseUI/QVWidgetTestFixture.h"

namespace {

using platform::ui::Point;
using platform::ui::Touch;
using platform::ui::TouchPhase;

// Feeds finger paths straight into a gesture view's grid and checks the prompt, the stored pattern
// and count, and the outcome the view reports. The make helper builds and lays out a view for one
// road, and draw turns node numbers into touches at the node centres. The recording delegate notes
// each outcome as the word set, input or logout, in the order of the calls. A second make replaces
// the view but keeps the delegate and its list, so a test that needs an empty list has to clear
// it. Animations and timers move on when advance is called.
struct RecordingDelegate : GestureViewDelegate {
    std::vector<std::string> calls;
    void settingPasswordSuccess(GestureView&) override { calls.push_back("set"); }
    void inputPasswordSuccess(GestureView&) override { calls.push_back("input"); }
    void makeAccountLogout(GestureView&) override { calls.push_back("logout"); }
};

class GestureViewTest : public QVWidgetTest {
  protected:
    void SetUp() override {
        QVWidgetTest::SetUp();
        // The defaults, the recorded service calls and the account are shared by the whole
        // process. Without these resets, tracked would also count events of earlier tests, and a
        // left-over login could bring up the shake hint.
        platform::UserDefaults::resetStandardUserDefaults();
        platform::services::Services::shared().reset();
        QVUserAccount::sharedUserAccount().clearUserAccount();
        delegate_ = std::make_shared<RecordingDelegate>();
    }
    void TearDown() override {
        // The alert manager is shared too, so an alert still open is closed before the view that
        // asked for it is released.
        QVAlertViewMgr::dismissAlertView();
        view_.reset();
        QVUserAccount::sharedUserAccount().clearUserAccount();
        QVWidgetTest::TearDown();
    }

    std::shared_ptr<GestureView> make(GestureViewType type) {
        view_ = GestureView::initWithType(type, platform::ui::Rect{0, 0, 375, 667});
        view_->setDelegate(delegate_);
        // The layout runs at once so that the nodes have their places before centreOf asks for
        // them.
        view_->layoutIfNeeded();
        return view_;
    }

    Point centreOf(int node) const {
        // The rectangle is in the grid's own coordinates, which is enough here because the touches
        // are handed to the grid directly and not sent through a window.
        const auto r = view_->gestureLockView()->nodeRect(node);
        return Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    }
    static std::vector<Touch> at(Point p, TouchPhase phase) {
        Touch t;
        t.locationInWindow = p;
        t.phase = phase;
        return {t};
    }
    // A finger path through the centres of the nodes, lifted on the last.
    void draw(const std::vector<int>& nodes) {
        auto grid = view_->gestureLockView();
        // The list must hold at least one node; with exactly one, the finger goes down and up on
        // the same spot.
        grid->touchesBegan(at(centreOf(nodes.front()), TouchPhase::Began));
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            const Point from = centreOf(nodes[i - 1]);
            const Point to = centreOf(nodes[i]);
            // Passes through the point halfway, as a real finger would.
            grid->touchesMoved(
                at(Point{(from.x + to.x) / 2, (from.y + to.y) / 2}, TouchPhase::Moved));
            grid->touchesMoved(at(to, TouchPhase::Moved));
        }
        grid->touchesEnded(at(centreOf(nodes.back()), TouchPhase::Ended));
    }
    std::string tip() const { return view_->topTipLabel()->text(); }
    static std::size_t tracked(const std::string& eventId) {
        std::size_t n = 0;
        for (const auto& call :
             platform::services::Services::shared().appAnalytics().calls("trackEvent")) {
            // A call without an eventId reads as empty text and is passed over instead of raising
            // an error.
            if (call.args.value("eventId", "") == eventId) ++n;
        }
        return n;
    }

    std::shared_ptr<RecordingDelegate> delegate_;
    std::shared_ptr<GestureView> view_;
};

// A grid that reports what it was given.
struct GridRecorder : GestureLockViewDelegate {
    std::vector<std::string> reports;
    void gestureLockViewDidFinish(GestureLockPreviewView&, const std::string& passcode) override {
        reports.push_back(passcode);
    }
};

TEST_F(GestureViewTest, GridReportsEnteredNodesInOrderOnceEachThenClears) {
    make(GestureViewTypeSetting);
    auto recorder = std::make_shared<GridRecorder>();
    // The recorder takes the place of the grid's delegate, so these drawings are reported to it as
    // plain text. The test keeps its own pointer to it for as long as it draws.
    view_->gestureLockView()->setDelegate(recorder);

    draw({0, 1, 2, 5, 8});
    // Back over a node already taken: it is not added again.
    draw({6, 7, 8, 7, 4});
    // From 0 to 2 the finger passes through 1, so 1 joins; 0 → 8 crosses 4 the same way.
    draw({0, 2});
    // The halfway touch that draw adds falls on the centre of 4, the middle of the three-by-three
    // grid, so 4 is taken before 8.
    draw({0, 8});
    ASSERT_EQ(recorder->reports.size(), 4u);
    EXPECT_EQ(recorder->reports[0], "0,1,2,5,8");
    EXPECT_EQ(recorder->reports[1], "6,7,8,4");
    EXPECT_EQ(recorder->reports[2], "0,1,2");
    EXPECT_EQ(recorder->reports[3], "0,4,8");
    EXPECT_TRUE(view_->gestureLockView()->selectedNodes().empty());

    // A tap between nodes selects nothing and reports nothing.
    auto grid = view_->gestureLockView();
    const auto a = centreOf(0);
    const auto b = centreOf(1);
    // Halfway along the top row, in the gap between the first two nodes.
    const Point between{(a.x + b.x) / 2, a.y};
    grid->touchesBegan(at(between, TouchPhase::Began));
    grid->touchesEnded(at(between, TouchPhase::Ended));
    EXPECT_EQ(recorder->reports.size(), 4u);

    // A cancelled path reports nothing either.
    grid->touchesBegan(at(centreOf(3), TouchPhase::Began));
    // Two nodes are selected by now, so the cancel has a real path to throw away.
    grid->touchesMoved(at(centreOf(4), TouchPhase::Moved));
    grid->touchesCancelled(at(centreOf(4), TouchPhase::Cancelled));
    EXPECT_EQ(recorder->reports.size(), 4u);
    EXPECT_TRUE(grid->selectedNodes().empty());
}

TEST_F(GestureViewTest, GridShowsTheSelectionWithNodePicturesAndLine) {
    make(GestureViewTypeSetting);
    auto normal = platform::media::Image::blank(4, 4);
    auto selected = platform::media::Image::blank(4, 4);
    view_->setNormalGestureNodeImage(normal);
    view_->setSelectedGestureNodeImage(selected);
    view_->setLineColor(platform::ui::Color::white(1, 0.3));
    view_->setLineWidth(6);
    auto grid = view_->gestureLockView();
    grid->touchesBegan(at(centreOf(0), TouchPhase::Began));
    grid->touchesMoved(at(centreOf(1), TouchPhase::Moved));
    grid->touchesMoved(at(centreOf(4), TouchPhase::Moved));
    EXPECT_EQ(grid->nodeViews()[0]->image(), selected);
    EXPECT_EQ(grid->nodeViews()[4]->image(), selected);
    EXPECT_EQ(grid->nodeViews()[8]->image(), normal);
    // Three joined nodes need two lines, one for each pair of neighbours in the path.
    ASSERT_EQ(grid->lineViews().size(), 2u);
    // A line is a view laid along the path: the height of its bounds is the line width, and its
    // centre lies midway between the two nodes it joins.
    EXPECT_DOUBLE_EQ(grid->lineViews()[0]->bounds().size.height, 6);
    EXPECT_DOUBLE_EQ(grid->lineViews()[0]->center().x, (centreOf(0).x + centreOf(1).x) / 2);
    grid->touchesEnded(at(centreOf(4), TouchPhase::Ended));
    EXPECT_TRUE(grid->lineViews().empty());
    EXPECT_EQ(grid->nodeViews()[0]->image(), normal);
}

TEST_F(GestureViewTest, PreviewShowsAPasscodeSkippingBadEntries) {
    auto preview =
        platform::ui::View::make<GestureLockPreviewView>(platform::ui::Rect{0, 0, 300, 300});
    // A preview only displays a pattern, so it takes no touches.
    EXPECT_FALSE(preview->isUserInteractionEnabled());
    // Of these entries 9 lies past the last node, x is no number, the place between the two commas
    // is empty and the second 4 is a repeat. What remains is 0, 4, 8 in the given order.
    preview->setPasscode("0,4,9,x,8,,4");
    EXPECT_EQ(preview->selectedNodes(), (std::vector<int>{0, 4, 8}));
    preview->setPasscode("");
    EXPECT_TRUE(preview->selectedNodes().empty());
}

TEST_F(GestureViewTest, CreationPreparesEachRoad) {
    GestureTool::settingPassword("0,1,2,5");
    make(GestureViewTypeVerify);
    EXPECT_EQ(tip(), "请绘制手势图案解锁");
    EXPECT_FALSE(view_->forgetPasswordButton()->isHidden());
    EXPECT_TRUE(view_->bottomTipLabel()->isHidden());
    EXPECT_EQ(GestureTool::getGestureType(), 0u);
    EXPECT_TRUE(GestureTool::findPassword());
    // On the verify road handing over the count also changes the prompt; the set-up roads below
    // keep theirs, even with a count of 3.
    view_->setInitWrongNumber(2);
    EXPECT_EQ(view_->currentWrongNumber(), 2);
    EXPECT_EQ(tip(), "请绘制图案解锁");

    for (GestureViewType type : {GestureViewTypeSetting, GestureViewTypeModify}) {
        GestureTool::settingPassword("0,1,2,5");
        make(type);
        // The stored pattern stays the lock until a new one is confirmed: leaving the set-up
        // without drawing leaves the app locked as before.
        EXPECT_TRUE(GestureTool::isMatchPassword("0,1,2,5")) << type;
        EXPECT_EQ(tip(), "请绘制手势图案");
        EXPECT_TRUE(view_->forgetPasswordButton()->isHidden());
        EXPECT_FALSE(view_->bottomTipLabel()->isHidden());
        // Making a set-up or modify view stores its type's number right away, before anything is
        // drawn.
        EXPECT_EQ(GestureTool::getGestureType(), static_cast<std::uint32_t>(type));
        view_->setInitWrongNumber(3);
        EXPECT_EQ(tip(), "请绘制手势图案");
    }
}

TEST_F(GestureViewTest, SetUpNeedsFourNodesThenAConfirmation) {
    make(GestureViewTypeSetting);
    // One node short of the minimum, so the path is refused and is not held for confirmation
    // either.
    draw({0, 1, 2});
    EXPECT_EQ(tip(), "至少连接4个点，请重新绘制");
    EXPECT_FALSE(GestureTool::findPassword());

    draw({0, 1, 2, 5});
    EXPECT_EQ(tip(), "请再次绘制手势图案进行确认");
    // Held by the view until it is confirmed.
    EXPECT_TRUE(view_->hasPendingPattern());
    EXPECT_FALSE(GestureTool::findPassword());
    EXPECT_TRUE(delegate_->calls.empty());

    // The same path again confirms the held one. Only now is it stored, the type goes back to 0
    // and the delegate hears of it, once.
    draw({0, 1, 2, 5});
    EXPECT_FALSE(view_->hasPendingPattern());
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"set"}));
    EXPECT_EQ(GestureTool::getGestureType(), 0u);
    EXPECT_TRUE(GestureTool::isMatchPassword("0,1,2,5"));
}

TEST_F(GestureViewTest, AFailedConfirmationStartsOverAndShakesThePrompt) {
    // A modify view over a stored pattern: a failed confirmation leaves it in force.
    GestureTool::settingPassword("1,4,7,8");
    // The first confirmation is a different path altogether. The second uses the same four nodes
    // in reverse, which must fail as well, since the order is part of the pattern.
    for (const std::vector<int>& confirmation :
         {std::vector<int>{3, 4, 5, 8}, std::vector<int>{5, 2, 1, 0}}) {
        make(GestureViewTypeModify);
        draw({0, 1, 2, 5});
        // Taken before the failure, because the prompt starts to move as soon as the confirmation
        // is refused.
        const double startX = view_->topTipLabel()->center().x;
        draw(confirmation);
        EXPECT_EQ(tip(), "确认失败,请重新设置手势密码");
        EXPECT_FALSE(view_->hasPendingPattern());
        EXPECT_TRUE(GestureTool::isMatchPassword("1,4,7,8"));
        EXPECT_FALSE(GestureTool::isMatchPassword("0,1,2,5"));
        EXPECT_TRUE(delegate_->calls.empty());
        // Four chained 0.1 s steps: -10, +20, -20, +10, ending where it started.
        EXPECT_DOUBLE_EQ(view_->topTipLabel()->center().x, startX - 10);
        // The position read is the target of the step under way, not a point between. At 0.15 s
        // the second step runs, so -10 + 20 = +10. At 0.25 s the third gives +10 - 20 = -10, and
        // at 0.35 s the fourth gives -10 + 10 = 0.
        advance(0.15);
        EXPECT_DOUBLE_EQ(view_->topTipLabel()->center().x, startX + 10);
        advance(0.1);
        EXPECT_DOUBLE_EQ(view_->topTipLabel()->center().x, startX - 10);
        advance(0.1);
        EXPECT_DOUBLE_EQ(view_->topTipLabel()->center().x, startX);
        // Long after the last step the prompt has not moved again, so the shake does not repeat.
        advance(1);
        EXPECT_DOUBLE_EQ(view_->topTipLabel()->center().x, startX);

        // The next drawing is a first drawing again: confirming the old first drawing now
        // only starts a new set-up.
        draw({0, 1, 2, 5});
        EXPECT_EQ(tip(), "请再次绘制手势图案进行确认");
        EXPECT_TRUE(view_->hasPendingPattern());
        EXPECT_TRUE(delegate_->calls.empty());
    }
    // The view of the last pass still holds 0,1,2,5 as a first drawing, so this one confirms it
    // and replaces the stored 1,4,7,8.
    draw({0, 1, 2, 5});
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"set"}));
    EXPECT_TRUE(GestureTool::isMatchPassword("0,1,2,5"));
    EXPECT_FALSE(GestureTool::isMatchPassword("1,4,7,8"));
}

TEST_F(GestureViewTest, VerifyCountsWrongDrawingsFromTheStoredCountAndLogsOutAtFive) {
    GestureTool::settingPassword("0,1,2,5,8");
    GestureTool::updateCurrentWrongNumber(2);
    make(GestureViewTypeVerify);
    // The stored count is handed to the view by whoever made it, as the screen's owner would do.
    view_->setInitWrongNumber(GestureTool::findCurrentWrongNumber());

    // The stored 2 plus this one makes 3, which is saved at once and leaves 5 - 3 = 2 tries.
    draw({0, 3, 6, 7});
    EXPECT_EQ(tip(), "绘制手势图案错误,还可尝试2次");
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 3);
    draw({0, 3, 6, 7});
    EXPECT_EQ(tip(), "绘制手势图案错误,还可尝试1次");
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 4);
    EXPECT_TRUE(delegate_->calls.empty());

    // The count reaches five: the view reports a log-out, removes the pattern and sets the count
    // back to 0.
    draw({0, 3, 6, 7});
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"logout"}));
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 0);
    EXPECT_FALSE(GestureTool::findPassword());
}

TEST_F(GestureViewTest, VerifyMatchesAndWithoutAPatternNeverUnlocks) {
    GestureTool::settingPassword("0,1,2,5,8");
    make(GestureViewTypeVerify);
    draw({0, 1, 2, 5, 8});
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"input"}));
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 0);

    // No pattern to check against: the drawing neither unlocks nor becomes the pattern; the
    // user is sent to log in again, as after a forgotten pattern.
    delegate_->calls.clear();
    GestureTool::removePassword();
    make(GestureViewTypeVerify);
    // Four nodes would be enough for a set-up, so this path shows that a verify view never takes a
    // drawing as a new pattern.
    draw({0, 1, 2, 5});
    EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"logout"}));
    EXPECT_FALSE(GestureTool::findPassword());
    EXPECT_FALSE(view_->hasPendingPattern());
}

TEST_F(GestureViewTest, ForgotRoadAsksThenLogsOutKeepingTheCount) {
    auto root = showRoot();
    GestureTool::settingPassword("0,1,2,5,8");
    GestureTool::updateCurrentWrongNumber(3);
    make(GestureViewTypeVerify);
    // The alert is presented on this controller, which therefore has to be on screen already.
    view_->setWeakViewController(root);

    struct Row {
        std::size_t button;  // 0 cancel, 1 OK
        const char* event;
        bool loggedOut;
    };
    // Cancel has to come first, because OK removes the pattern and adds a call to the delegate's
    // list, and the cancel row expects the pattern kept and the list empty.
    for (const Row& row : {Row{0, "register016", false}, Row{1, "register015", true}}) {
        view_->forgetPasswordButton()->sendActionsForControlEvents(
            platform::ui::ControlEventTouchUpInside);
        runPending();
        auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(
            root->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "忘记手势密码，请重新登录设置");
        ASSERT_EQ(alert->actions().size(), 2u);
        auto buttons = alert->actionButtons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->action()->title(), "取消");
        EXPECT_EQ(buttons[1]->action()->title(), "确定");
        alert->tapAction(buttons[row.button]->action());
        runPending();
        EXPECT_EQ(tracked(row.event), 1u);
        EXPECT_EQ(!delegate_->calls.empty(), row.loggedOut);
        EXPECT_EQ(!GestureTool::findPassword(), row.loggedOut);
        // Gives the closed alert time to go before the button is pressed again.
        advance(1);
    }
    // This event belongs to the press on the button itself, so it is tracked for both rows,
    // whichever answer followed.
    EXPECT_EQ(tracked("register012"), 2u);
    // Unlike the log-out after five wrong drawings, this road removes the pattern but leaves the
    // count at 3.
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 3);
}

TEST_F(GestureViewTest, ShakeHintOnlyForALoggedInUserWithEarningsShown) {
    QVBaseLibCommon::saveStateValue(true, "QVShakeKey");
    QVBaseLibCommon::saveStateValue(true, "KQVEarningStatus");
    make(GestureViewTypeVerify);
    EXPECT_FALSE(view_->shakeTipView());
    EXPECT_FALSE(view_->countTimeTimer());
    // Making the view without a login did more than leave out the hint: it also removed the stored
    // shake switch.
    EXPECT_FALSE(QVBaseLibCommon::stateObjectForKey("QVShakeKey"));

    auto& account = QVUserAccount::sharedUserAccount();
    account.setUserId("10001");
    account.setToken("token-10001");
    account.setPhoneNumber("13800001234");
    ASSERT_TRUE(account.isLoginned());
    make(GestureViewTypeVerify);
    EXPECT_FALSE(view_->shakeTipView());  // the switch was cleared above

    // Only the switch has to be stored again; the earnings value from the start of the test is
    // still there.
    QVBaseLibCommon::saveStateValue(true, "QVShakeKey");
    make(GestureViewTypeVerify);
    ASSERT_TRUE(view_->shakeTipView());
    ASSERT_TRUE(view_->countTimeTimer());
    auto phone = view_->shaketipImageView();
    EXPECT_DOUBLE_EQ(phone->animationDuration(), 0.8);
    // The test resources lack the hint's frames: any picture shows the start and stop.
    phone->setAnimationImages({platform::media::Image::blank(4, 4)});
    // The pictures wait for the first tick of the timer.
    EXPECT_FALSE(phone->isAnimating());
    advance(0.8);
    // The timer ticks every 0.8 s and each tick flips the animation: the first starts it, the
    // second stops it and the third starts it again.
    EXPECT_TRUE(phone->isAnimating());
    EXPECT_EQ(view_->timerNumber(), 1);
    advance(0.8);
    EXPECT_FALSE(phone->isAnimating());
    advance(0.8);
    EXPECT_TRUE(phone->isAnimating());
    EXPECT_EQ(view_->timerNumber(), 3);

    // A success stops the hint's timer.
    GestureTool::settingPassword("0,1,2,5");
    // The pattern was stored after the view was made and still matches, so the view looks it up
    // when a drawing ends and not when it is created.
    draw({0, 1, 2, 5});
    EXPECT_FALSE(view_->countTimeTimer());
    // Two seconds would have brought two more ticks, at 0.8 and 1.6 s, so a count still at 3 shows
    // that the timer has stopped.
    advance(2);
    EXPECT_EQ(view_->timerNumber(), 3);
}

}  // namespace
