// The account tab as pictures on a narrow and a notched screen, for a visitor and for a
// signed-in user (filled from replies; pictures from addresses stay out of the way).

#include <gtest/gtest.h>

#include "QVSourcePaths.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVAccount/QVAccountTestFixture.h"
#include "tests/support/GoldenImage.h"

using namespace platform::ui;

namespace {

// Compares the account tab, drawn at scale 2, with a stored PNG whose name joins the stem and the
// size class: "account_user" and 5 give golden/account_user_class5.png. expectGolden sizes the
// screen, builds the tab offline and then lets the fill function hand it a fixed reply, so the
// reply shown comes from the test and not from a server.
class QVAccountGoldenTest : public QVAccountTest {
  protected:
    // One screen class per test: the tab is made once for the frame's size.
    template <class Fill>
    void expectGolden(const std::string& stem, int sizeClass, bool loggedIn, Fill fill) {
        {
            // The order matters: the window takes its frame from the screen's bounds and the root
            // view from the window's, all before the tab is made.
            Screen::mainScreen().setSizeClass(sizeClass);
            window_->setFrame(Screen::mainScreen().bounds());
            root_->view()->setFrame(window_->bounds());
            if (loggedIn) logIn();
            // The switch is static and so outlasts this test unless turned back. It covers making
            // the tab and the first settle, so that no network reply competes with the fill.
            platform::HttpClient::setOffline(true);
            auto tab = showTab();
            settle();
            platform::HttpClient::setOffline(false);
            // The toast view is shared, and one raised while offline would end up in the picture.
            QVToastView::sharedToastView()->hide();
            fill(*tab);
            settle();
            window_->layoutIfNeeded();
            const std::string name = stem + "_class" + std::to_string(sizeClass);
            const std::string path =
                std::string(KQVSourceDir) + "/tests/app/QVAccount/golden/" + name + ".png";
            qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path,
                                           name);
        }
    }
};

static void accountGoldenFillVisitor(QVAccountViewController& tab) {
    // The visitor's reply goes in whole, with its control and data parts, whereas the signed-in
    // fill passes the bare data.
    tab.handleAccountSuccess({{"control", {{"type", 186}, {"error", 0}}},
                              {"data", {{"headTipDescription", "登录后查看您的资产"}}}});
}

TEST_F(QVAccountGoldenTest, VisitorTabNarrow) {
    expectGolden("account_visitor", 2, false, accountGoldenFillVisitor);
}
TEST_F(QVAccountGoldenTest, VisitorTabNotched) {
    expectGolden("account_visitor", 5, false, accountGoldenFillVisitor);
}

static void accountGoldenFillUser(QVAccountViewController& tab) {
    {
        const nlohmann::json data = {
            {"vipInfo", {{"showVipStatus", 1}}},
            {"account",
             {{"totalAssets", "12,345.67"},
              {"toBeActivatedExpMoney", "888.00"},
              {"earningsArrivedDesc", "邀请好友，收益到账"}}},
            {"headTips",
             {{"headTipTitle", "你好，138****4321"}, {"headTipDescription", "稳健理财"}}},
            {"financeExamination", {{"examinationStatus", 1}}}};
        // The same reply is passed as an object and as its text; dumping it here keeps the two in
        // agreement.
        tab.handleAccountResponse(data, data.dump());
    }
}

TEST_F(QVAccountGoldenTest, SignedInTabNarrow) {
    expectGolden("account_user", 2, true, accountGoldenFillUser);
}
TEST_F(QVAccountGoldenTest, SignedInTabNotched) {
    expectGolden("account_user", 5, true, accountGoldenFillUser);
}

}  // namespace
