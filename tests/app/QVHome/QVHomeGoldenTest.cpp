// The home tab as it is drawn, for a visitor and for a user, on screen classes 1, 2 and 5:
// a fixed home reply (pictures that do not load, so their placeholders show) in a window of
// the class's size; and the user's tab under the restricted-purchase bar on classes 1 and 5.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;

// Builds the reply for one of the two audiences: the user's has notice, operation, earnings and
// product data, the visitor's has banner, product, security and award data. In this notation a
// braced list of pairs becomes an object, so json::array is spelled out where the reply holds a
// list.
json homeGoldenReply(bool loggedIn) {
    json data;
    if (loggedIn) {
        data = {{"announcementInfo",
                 {{"announcementDescription", "钱包理财全新升级"},
                  {"announcementLinkUrl", "http://127.0.0.1:1/notice"},
                  {"announcementStatus", 1},
                  {"jumpType", 1}}},
                {"operationInfo",
                 {{"operationDescription", "加息计划 年化最高再加1%"},
                  {"linkDescription", "去看看"},
                  {"jumpType", 2}}},
                {"earningsInfo",
                 {{"yesterdayEarnings", "1.23"},
                  {"totalEarnings", "45.60"},
                  {"totalAssets", "12345.67"},
                  {"earningsStatus", 1}}},
                {"demandInfo",
                 {{"sevenDayYield", "4.24%"},
                  {"arriveTimeTitle", "活期产品,今日买入 明日计息"},
                  {"demandBottomDescription", "1元起投 · 随存随取"}}}};
    } else {
        data = {
            {"banners", json::array({{{"imageUrl", ""}, {"linkUrl", ""}, {"jumpGoal", 1}}})},
            {"demandInfo",
             {{"sevenDayYield", "4.24%"}, {"learnMoreDesc", "1元起投，随存随取，收益每日到账"}}},
            {"securityInfo", json::array({{{"securityImageUrl", ""}, {"securityH5Url", ""}}})},
            {"newUserAwardImageUrl", ""},
            {"awardSecImageUrl", ""}};
    }
    // Wraps the data in the envelope the parser is given. The data is moved, as it is not used
    // again.
    return {{"control", {{"type", 113}, {"error", 0}, {"serverTime", 0}}},
            {"data", std::move(data)}};
}

class QVHomeGoldenTest : public QVEntriesTest {
  protected:
    void TearDown() override {
        // The size class is set on the shared main screen and would otherwise carry over into
        // other tests.
        platform::ui::Screen::mainScreen().reset();
        QVEntriesTest::TearDown();
    }

    // The home tab in a window of the class's size, after the reply, against its golden.
    void expectHomeGolden(const std::string& name, int sizeClass, const json& reply) {
        SCOPED_TRACE(name);
        // The class comes first, because the window takes its bounds from the screen and the home
        // tab lays itself out for the class.
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        auto window = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        auto home = platform::ui::ViewController::make<QVHomeViewController>();
        window->setRootViewController(home);
        window->makeKeyAndVisible();
        // The reply goes straight into the manager's parser, so the drawn content does not depend
        // on a server. Settling and a final layout pass follow, so that the renderer sees the
        // finished frames.
        home->homeMgr()->handleHomeParser(reply, reply.dump(), false);
        settle(1);
        window->layoutIfNeeded();
        qvtest::expectMatchesGoldenPNG(
            platform::render::renderToPNGData(*window),
            std::string(KQVSourceDir) + "/tests/app/QVHome/golden/" + name + ".png", name);
        // Takes the window off the screen before the next picture is made, since the callers run
        // this several times in one test.
        window->removeFromScreen();
    }
};

TEST_F(QVHomeGoldenTest, HomeTabOnClasses1_2And5) {
    // The visitor must come first: logIn() is not undone within the test, so visitor pictures
    // taken after it would show a logged-in user. Two audiences on three classes give six goldens,
    // from home_visitor_class1 to home_user_class5.
    for (bool loggedIn : {false, true}) {
        if (loggedIn) logIn();
        for (int sizeClass : {1, 2, 5}) {
            expectHomeGolden(std::string("home_") + (loggedIn ? "user" : "visitor") + "_class" +
                                 std::to_string(sizeClass),
                             sizeClass, homeGoldenReply(loggedIn));
        }
    }
}

TEST_F(QVHomeGoldenTest, RestrictedPurchaseBarOverTheUsersHomeTab) {
    logIn();
    json reply = homeGoldenReply(true);
    // Adds the restriction to the ordinary user reply, so these pictures differ from the user's
    // goldens through this data alone. The reply is passed by const reference and serves both
    // classes unchanged.
    reply["data"]["restrictionBuyInfo"] = {{"restrictionBuyShowType", 1},
                                           {"restrictionBuyTitle", "今日买入额度已满"},
                                           {"restrictionBuyTips", "了解限购规则"},
                                           {"restrictionBuyLinkUrl", "http://127.0.0.1:1/limit"}};
    for (int sizeClass : {5, 1}) {
        expectHomeGolden("home_restricted_class" + std::to_string(sizeClass), sizeClass, reply);
    }
}
}  // namespace
