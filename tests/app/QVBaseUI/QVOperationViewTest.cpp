/*
 * Follows an operation banner from its request to a tap on it. The request carries the banner
 * type, the shared parser turns the reply into an image address, a link and a show type, and the
 * view shows itself or stays hidden. The view tests run against a test server, with a registered
 * route that records links instead of opening a web page. A test logs in before it loads, since a
 * logged-out view sends nothing. Replies arrive through the run loop, so tests wait for a
 * condition rather than checking at once.
 */
#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVOperationView/QVOperationParser.h"
#include "QVBaseUI/QVOperationView/QVOperationRequest.h"
#include "QVBaseUI/QVOperationView/QVOpreationView.h"
#include "QVBaseUI/QVToastView.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVNetTestEnvironment.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVStandInRoutes.h"

using nlohmann::json;

namespace {

TEST(QVOperationRequestTest, GetOfTheBannerPathWithTheType) {
    auto request = QVOperationRequest::initOperationProjectWithBannerType(12);
    EXPECT_EQ(request->requestUrl(), "v1/operation/banners");
    EXPECT_EQ(request->requestMethod(), 0);
    ASSERT_TRUE(request->requestParameters());
    // Compares the whole object, so an additional parameter would fail as well.
    EXPECT_EQ(*request->requestParameters(), (json{{"bannerType", 12u}}));
    // JSON equality treats 12 and 12u as equal, so the unsigned type needs a check of its own.
    EXPECT_TRUE((*request->requestParameters())["bannerType"].is_number_unsigned());
}

TEST(QVOperationParserTest, ReadsTheReplyAndKeepsValuesForNonObjects) {
    struct Case {
        json data;
        const char* imageUrl;
        const char* linkUrl;
        std::int64_t showType;
    };
    // The cases run in order on one parser. The last has no `imageUrl` and must clear the address
    // left by the third; it also shows the text "1" read as 1 and the number 42 read as "42".
    const Case cases[] = {
        {{{"imageUrl", "https://x/a.png"}, {"linkUrl", "https://x/p"}, {"bannerStatus", 1}},
         "https://x/a.png",
         "https://x/p",
         1},
        {{{"imageUrl", ""}, {"linkUrl", ""}, {"bannerStatus", 0}}, "", "", 0},
        {{{"imageUrl", "https://x/b.png"}}, "https://x/b.png", "", 0},
        {{{"bannerStatus", "1"}, {"linkUrl", 42}}, "", "42", 1},
    };
    auto parser = QVOperationParser::jsonParserWithSelfClass();
    // Both calls return the same instance, so values carry over from one reply to the next.
    EXPECT_EQ(parser, QVOperationParser::jsonParserWithSelfClass());
    for (const auto& c : cases) {
        parser->setDataDictionary(c.data);
        EXPECT_EQ(parser->imageUrl(), c.imageUrl) << c.data.dump();
        EXPECT_EQ(parser->linkUrl(), c.linkUrl) << c.data.dump();
        EXPECT_EQ(parser->showType(), c.showType) << c.data.dump();
    }
    // An array is no banner object and is ignored. The values checked next come from the last case
    // above, so adding a case after it changes them.
    parser->setDataDictionary(json::array({1, 2}));
    EXPECT_EQ(parser->linkUrl(), "42");  // the previous banner's values stay
    EXPECT_EQ(parser->showType(), 1);
}

class QVOpreationViewTest : public QVNetTest {
  protected:
    void SetUp() override {
        QVNetTest::SetUp();
        server_ = std::make_unique<QVTestServer>();
        // Ends the set-up if the server did not start, before the app is pointed at it.
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_);
        QVAppRoutes::registerScreen(
            "QVWKWebViewController",
            [this](const std::any& params) -> std::shared_ptr<platform::ui::ViewController> {
                // The cast needs exactly this shared pointer type: `std::any_cast` throws if the
                // caller stored another one.
                auto model = std::any_cast<std::shared_ptr<QVWebViewModel>>(params);
                opened_.push_back(model->requestUrl);
                // Returns a plain screen, so the push can be counted without loading a page.
                return platform::ui::ViewController::make();
            });
        root_ = platform::ui::ViewController::make<QVNavigationController>(
            platform::ui::ViewController::make());
        QVSetStandInRoot(root_);
    }
    void TearDown() override {
        // Undoes the set-up before the base class does its part. The route's handler captures this
        // fixture and must be gone before the fixture is destroyed.
        QVSetStandInRoot(nullptr);
        QVAppRoutes::registerScreen("QVWKWebViewController", nullptr);
        server_.reset();
        QVNetTest::TearDown();
    }
    // Creates the user on the server as well as in the app's shared account, so both sides know
    // the same session. A failed ASSERT ends only this helper, not the calling test.
    void logIn() {
        auto session = server_->createUserWithSession("13812345678");
        ASSERT_TRUE(session);
        auto& account = QVUserAccount::sharedUserAccount();
        account.saveUserAccount(session->userId, session->token, session->phone);
        ASSERT_TRUE(account.isLoginned());
    }
    // Sets the type and waits until the reply has been applied.
    void load(const std::shared_ptr<QVOpreationView>& view, std::uint64_t type,
              const std::function<bool()>& applied) {
        // The condition must be false before this call, or the wait ends before the reply has been
        // applied.
        view->setBannerType(type);
        EXPECT_TRUE(pumpUntil(applied));
    }

    std::unique_ptr<QVTestServer> server_;
    std::shared_ptr<QVNavigationController> root_;
    std::vector<std::string> opened_;
};

TEST_F(QVOpreationViewTest, LoggedOutSendsNothingAndStaysHidden) {
    // The server would show this banner, so the view stays hidden because of the missing login and
    // not because of the reply.
    server_->store().setBanner(6, {"", "https://x/p", 1});
    auto view = platform::ui::View::make<QVOpreationView>();
    EXPECT_TRUE(view->isHidden());
    // The picture keeps a ratio of 15 to 4: a width of 375 points gives a height of 100.
    EXPECT_EQ(view->imageView()->frame().size.height,
              view->imageView()->frame().size.width * 4 / 15);
    view->setBannerType(6);
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->linkUrl(), "");
}

TEST_F(QVOpreationViewTest, ShownBannerOpensItsLink) {
    logIn();
    server_->store().setBanner(6, {"", "https://example.com/activity", 1});
    auto view = platform::ui::View::make<QVOpreationView>();
    load(view, 6, [&] { return !view->isHidden(); });
    EXPECT_TRUE(view->button()->isEnabled());
    view->button()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
    // Ends the test if nothing was opened, since the next line reads the first entry.
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], "https://example.com/activity");
    EXPECT_EQ(root_->viewControllers().size(), 2u);
}

TEST_F(QVOpreationViewTest, BannerWithoutLinkShowsButIgnoresTaps) {
    logIn();
    server_->store().setBanner(8, {"", "", 1});
    auto view = platform::ui::View::make<QVOpreationView>();
    load(view, 8, [&] { return !view->isHidden(); });
    EXPECT_FALSE(view->button()->isEnabled());
    // Calls the handler directly, past the disabled button, so the handler's own treatment of an
    // empty link is checked too.
    view->buttonClickAction(*view->button());
    EXPECT_TRUE(opened_.empty());
}

// The banner's reply ends a loading toast but leaves a message the page shows beside it.
TEST_F(QVOpreationViewTest, ReplyEndsALoadingToastButNotAMessage) {
    logIn();
    server_->store().setBanner(6, {"", "https://x/p", 1});
    auto host = platform::ui::View::make();
    auto toast = QVToastView::sharedToastView();

    auto loading = platform::ui::View::make<QVOpreationView>();
    // Shown for 30 seconds, far longer than the reply should take, so its disappearance comes from
    // the reply and not from its own timer.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(host, 30);
    load(loading, 6, [&] { return !loading->isHidden(); });
    EXPECT_FALSE(toast->superview());

    // A new view is needed: the first is already visible, so waiting on it would end at once.
    auto beside = platform::ui::View::make<QVOpreationView>();
    QVToastView::sharedToastViewWithText("未找到该笔交易")->showInView(host, 1.5);
    load(beside, 6, [&] { return !beside->isHidden(); });
    EXPECT_EQ(toast->superview(), host);
    // There is one shared toast, so its host alone does not prove that the message survived; the
    // text has to match as well.
    EXPECT_EQ(toast->text(), "未找到该笔交易");
    toast->hide();
}

TEST_F(QVOpreationViewTest, ServerHidesTheBannerAndAGoneViewIgnoresItsReply) {
    logIn();
    server_->store().setBanner(9, {"", "https://x/p", 0});
    auto view = platform::ui::View::make<QVOpreationView>();
    // Waits for the link, because a banner with status 0 stays hidden and visibility would not
    // reveal that the reply came.
    load(view, 9, [&] { return !view->linkUrl().empty(); });
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->linkUrl(), "https://x/p");

    server_->store().setBanner(10, {"", "https://x/q", 1});
    auto gone = platform::ui::View::make<QVOpreationView>();
    gone->setBannerType(10);
    // Drops the only strong reference held here before the run loop can deliver the reply.
    gone.reset();
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());  // the reply finds no view: nothing happens
}

}  // namespace
