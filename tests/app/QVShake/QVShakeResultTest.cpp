// The shake reward: the earnings text, the layer filled from an answer (sound, figure with
// its smaller "元", event area), a failed answer's toast, and the manager's show, detail and
// cancel with the completion it reports.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseUI/QVToastView.h"
#include "QVShake/Model/QVAudioPlayerMgr.h"
#include "QVShake/Model/QVShakeJsonRequest.h"
#include "QVShake/Model/QVShakeMgr.h"
#include "QVShake/ViewControllers/QVShakeresultViewController.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using nlohmann::json;
using platform::ui::View;
using platform::ui::ViewController;

// Lets a test see which window the shake manager puts its layer in: once installed, these routes
// answer window_, so the layer's superview can be compared with it.
class QVShakeTestRoutes : public QVAppRoutes {
  public:
    std::shared_ptr<platform::ui::Window> window() override { return window_; }
    std::shared_ptr<platform::ui::Window> window_;
};

class QVShakeResultTest : public QVCoreTest {
  protected:
    // The routes are installed last, when their window already exists and is key. Offline is set
    // before any layer can show, so the request a layer sends fails in a known way without
    // reaching a network.
    void SetUp() override {
        QVCoreTest::SetUp();
        platform::HttpClient::setOffline(true);
        platform::media::AudioSession::sharedInstance().reset();
        routes_ = std::make_shared<QVShakeTestRoutes>();
        routes_->window_ =
            View::make<platform::ui::Window>(platform::ui::Screen::mainScreen().bounds());
        routes_->window_->makeKeyAndVisible();
        QVAppRoutes::install(routes_);
    }
    // The manager is reset and the toast hidden before the clock moves, and the routes go only
    // after it, so work still queued by the layer runs while window() has an answer. The offline
    // switch is put back for later tests.
    void TearDown() override {
        QVShakeMgr::sharedInstance().reset();
        QVToastView::sharedToastView()->hide();
        settle();
        QVAppRoutes::reset();
        platform::HttpClient::setOffline(false);
        QVCoreTest::TearDown();
    }
    // Moves the main run loop's clock forward by hand, so a test waits no real time.
    static void settle(double seconds = 0.5) { platform::RunLoop::main().advance(seconds); }
    // Null once the manager has let its layer go, which the detail choice brings about.
    std::shared_ptr<QVShakeresultViewController> layer() {
        return QVShakeMgr::sharedInstance().shakeResultViewController();
    }
    std::shared_ptr<QVShakeTestRoutes> routes_;
};

TEST(QVShakeEarningsTest, FigureIsGroupedWithTwoDecimalsAndYuan) {
    // Numbers and numeric text both format: 1234.5 gets its thousands comma and a padded second
    // decimal, and the string "88.8" becomes 88.80.
    const std::pair<json, const char*> cases[] = {
        {12.3, "12.30元"}, {1234.5, "1,234.50元"}, {-0.5, "-0.50元"},
        {0, "0.00元"},     {"88.8", "88.80元"},    {1234567.89, "1,234,567.89元"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(QVShakeEarningsText(value), text) << value;
    auto record = QVShakeJasonParser::parserWithDictionary({{"eventStatus", 1}});
    EXPECT_EQ(record->yesterdayEarnings, "") << "no key, no figure";
    EXPECT_EQ(record->eventStatus, 1);
}

TEST_F(QVShakeResultTest, AnswerFillsTheLayerAndPlaysItsSound) {
    auto result = ViewController::make<QVShakeresultViewController>();
    // The view is asked for before its button and labels are read, as those belong to it.
    result->view();
    const auto defaultTitle =
        result->lookDetailButton->titleForState(platform::ui::ControlStateNormal);
    result->handleshakeJsonParserSuccess({{"eventStatus", 0},
                                          {"soundType", 1},
                                          {"yesterdayIncomeTitle", "昨日收益(元)"},
                                          {"yesterdayEarnings", 12.3},
                                          {"eventLinkUrl", "https://e"}});
    EXPECT_TRUE(QVAudioPlayerMgr::sharedInstance().playerForName("shake1.mp3"));
    EXPECT_EQ(result->topTitleLabel->text(), "昨日收益(元)");
    EXPECT_EQ(result->topValueLabel->text(), "12.30元");
    // The figure and its unit share one string, so the first character stands for the figure's
    // font and the last one for the unit's.
    const auto text = result->topValueLabel->attributedText();
    // 375 points wide: the figure at 80, "元" at 30.
    ASSERT_TRUE(text.attributesAt(0).font);
    EXPECT_EQ(text.attributesAt(0).font->pointSize, 80);
    ASSERT_TRUE(text.attributesAt(text.length() - 1).font);
    EXPECT_EQ(text.attributesAt(text.length() - 1).font->pointSize, 30);
    EXPECT_EQ(result->lookDetailButton->titleForState(platform::ui::ControlStateNormal),
              defaultTitle)
        << "no event: the button keeps its title";

    // This second answer goes to the same layer and has no yesterdayEarnings key, so the figure
    // left by the first answer can be told from a cleared one.
    result->handleshakeJsonParserSuccess(
        {{"eventStatus", 1}, {"soundType", 3}, {"eventTitle", "摇一摇有礼"}});
    EXPECT_FALSE(QVAudioPlayerMgr::sharedInstance().playerForName("shake3.mp3"));
    EXPECT_EQ(result->lookDetailButton->titleForState(platform::ui::ControlStateNormal),
              std::optional<std::string>(KQVShakeLookDetailTitle));
    EXPECT_EQ(result->eventTitleLabel->text(), "摇一摇有礼");
    EXPECT_EQ(result->topValueLabel->text(), "12.30元") << "an answer without a figure keeps it";

    // No sound named: the first one plays, as for 0.
    QVAudioPlayerMgr::sharedInstance().stopMusic("shake0.mp3");
    // The player must be gone before the next answer comes, or the final check could pass on a
    // leftover one.
    ASSERT_FALSE(QVAudioPlayerMgr::sharedInstance().playerForName("shake0.mp3"));
    result->handleshakeJsonParserSuccess({{"eventStatus", 0}});
    EXPECT_TRUE(QVAudioPlayerMgr::sharedInstance().playerForName("shake0.mp3"));
}

TEST_F(QVShakeResultTest, ShowDetailAndCancelReportTheChoice) {
    std::vector<std::string> calls;
    auto record = [&](const char* who) {
        return [&calls, who](bool isCancel, const std::string& link) {
            calls.push_back(std::string(who) + (isCancel ? ":cancel:" : ":detail:") + link);
        };
    };
    auto& mgr = QVShakeMgr::sharedInstance();
    mgr.showShakeResultView(record("first"));
    auto shown = layer();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->view()->superview(), routes_->window_);
    // Showing sends the request by itself; nothing here asks for it.
    EXPECT_EQ(shown->requestCount(), 1);
    settle(0.2);
    EXPECT_FALSE(QVToastView::sharedToastView()->isHidden()) << "offline: the failure's toast";

    // A second show brings the same layer forward and replaces the completion.
    mgr.showShakeResultView(record("second"));
    EXPECT_EQ(layer(), shown);
    // Offline no answer can arrive, so one is handed in; its link is what the detail choice must
    // report.
    shown->handleshakeJsonParserSuccess({{"eventStatus", 1}, {"eventLinkUrl", "https://e"}});
    mgr.handleLookDetailEvent();
    // The log holds this one entry, so the first completion was replaced without being called.
    EXPECT_EQ(calls, std::vector<std::string>{"second:detail:https://e"});
    EXPECT_FALSE(layer());
    EXPECT_FALSE(shown->view()->superview());

    // Off the window (app to background), the same layer comes back and asks again.
    mgr.showShakeResultView(record("third"));
    auto again = layer();
    // Unlike the detail choice, this takes only the view away: the manager keeps its controller,
    // which the next show reuses.
    mgr.removeShakeResultViewFromWindow();
    mgr.showShakeResultView(record("fourth"));
    EXPECT_EQ(layer(), again);
    // One request per showing: the third show made the first, the fourth the second.
    EXPECT_EQ(again->requestCount(), 2);
    mgr.handleCancelEvent();
    // A cancel reports an empty link.
    EXPECT_EQ(calls.back(), "fourth:cancel:");
}

}  // namespace
