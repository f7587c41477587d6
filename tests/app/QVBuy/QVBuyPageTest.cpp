// The buy page against qv-server: a purchase confirmed by the payment password moves the
// holding by exactly the amount; a refused one, a wrong password and a routing restart
// change nothing; the compliance overlay's timing on the manual clock; goldens of the page.

#include <QVSourcePaths.h>
#include <gtest/gtest.h>

#include "QVBuy/Controller/QVBuyViewController.h"
#include "QVBuy/Controller/QVComplianceLayerViewController.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "server/Ledger.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::ViewController;

constexpr const char* kInfoPath = "/app/v2/recharge/payment/info";
constexpr const char* kSubmitPath = "/app/v2/recharge/agent/submit";

class QVBuyPageTest : public QVPaymentTest {
  protected:
    // A user with a payment password and a bound card in the ledger.
    void makeBuyer(nlohmann::json state = nlohmann::json::object()) {
        makeUser(std::move(state));
        qvserver::CardRecord card;
        card.userId = session_.userId;
        card.bankCode = "CMB";
        card.bankName = "招商银行";
        card.cardNo = "6225880112345678";
        card.phone = kPhone;
        server_->ledger().addCard(card);
    }
    std::shared_ptr<QVBuyViewController> openPage() {
        auto page = push(ViewController::make<QVBuyViewController>());
        EXPECT_TRUE(waitFor([&] { return !page->buyMgr()->itemList()->empty(); }));
        settle();
        window_->layoutIfNeeded();
        return page;
    }
    std::int64_t holding() { return server_->ledger().holdingFen(session_.userId, "demand"); }
    std::shared_ptr<QVPayPasswordViewController> popupOver(
        const std::shared_ptr<ViewController>& screen) {
        for (const auto& child : screen->childViewControllers())
            if (auto popup = std::dynamic_pointer_cast<QVPayPasswordViewController>(child))
                return popup;
        return nullptr;
    }
    // Types the amount, taps buy and waits for the password pop-up.
    std::shared_ptr<QVPayPasswordViewController> buyUpToThePassword(
        const std::shared_ptr<QVBuyViewController>& page, const std::string& amount) {
        typeDigits(amount);
        tap("buyAgreeCheckBox");
        tap("buyAgreeCheckBox");
        tap("buyButton");
        std::shared_ptr<QVPayPasswordViewController> popup;
        EXPECT_TRUE(waitFor([&] { return (popup = popupOver(page)) != nullptr; }));
        settle();
        return popup;
    }
    void confirmWithPassword(const std::string& password) {
        const auto before = requestsTo(kSubmitPath).size();
        typeDigits(password);
        EXPECT_TRUE(waitFor([&] { return requestsTo(kSubmitPath).size() > before; }));
        settle();
        EXPECT_TRUE(waitFor([&] { return toastText().find("正在") == std::string::npos; }));
    }
};

TEST_F(QVBuyPageTest, PasswordPurchaseMovesTheHoldingByExactlyTheAmount) {
    makeBuyer();
    auto page = openPage();
    auto popup = buyUpToThePassword(page, "1234.56");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->amountText(), "1,234.56元");
    confirmWithPassword(kPassword);
    EXPECT_TRUE(waitFor([&] { return holding() == 123456; }));
    // Without a success page registered the outcome still shows.
    EXPECT_FALSE(popupOver(page));
}

TEST_F(QVBuyPageTest, RefusedWrongOrRestartedPurchasesChangeNothing) {
    makeBuyer();
    auto page = openPage();

    // The server refuses: the failure's title is shown, no money moves.
    patchUser({{"rechargeRefuse", "银行卡余额不足"}});
    ASSERT_TRUE(buyUpToThePassword(page, "200"));
    confirmWithPassword(kPassword);
    EXPECT_TRUE(waitFor([&] { return toastText() == "银行卡余额不足" || top() != page; }));
    EXPECT_EQ(holding(), 0);

    // A wrong password keeps the pop-up for a new try.
    patchUser({{"rechargeRefuse", nullptr}});
    settle(3);
    root_->popToViewController(page, false);
    settle();
    auto popup = buyUpToThePassword(page, "");
    ASSERT_TRUE(popup);
    confirmWithPassword("000000");
    EXPECT_TRUE(waitFor([&] { return popup->payPasswordAlertViewType() == 0; }));
    EXPECT_EQ(holding(), 0);
    popup->dismissSelfViewController();
    settle();

    // A routing restart shows its message, clears the amount and reloads after 2 s.
    patchUser({{"rechargeRoutingRestart", "请重新买入"}});
    typeDigits("300");
    tap("buyButton");
    EXPECT_TRUE(waitFor([&] { return toastText() == "请重新买入"; }));
    const auto loads = requestsTo(kInfoPath).size();
    settle(1.9);
    EXPECT_EQ(requestsTo(kInfoPath).size(), loads);
    settle(0.2);
    EXPECT_TRUE(waitFor([&] { return requestsTo(kInfoPath).size() > loads; }));
    EXPECT_TRUE(page->buyPresenter()->loadBuyTextInputCell()->textField->text().empty());
    EXPECT_EQ(holding(), 0);
}

TEST_F(QVBuyPageTest, ComplianceOverlayHoldsForWholeSecondsThenRunsItsBlockFirst) {
    struct Row {
        double duration;
        double hold;
    };
    auto host = push(ViewController::make<QVBaseViewController>());
    for (const Row& row : {Row{0, 2}, Row{-1, 2}, Row{2.9, 2}, Row{3.7, 3}, Row{0.5, 0}}) {
        SCOPED_TRACE(row.duration);
        auto item = std::make_shared<QVComplianceLayerItem>();
        item->status = 1;
        item->duration = row.duration;
        bool ran = false;
        bool stillShownWhenRun = false;
        QVComplianceLayerViewController::showInViewController(host, item, [&] {
            ran = true;
            stillShownWhenRun = host->childViewControllers().size() == 1;
        });
        ASSERT_EQ(host->childViewControllers().size(), 1u);
        settle(QVComplianceLayerViewController::kFadeInDuration + row.hold - 0.05);
        EXPECT_FALSE(ran);
        settle(0.1);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(stillShownWhenRun);
        EXPECT_TRUE(host->childViewControllers().empty());
    }
}

TEST_F(QVBuyPageTest, GoldenPage) {
    makeBuyer();
    for (int sizeClass : {2, 5}) {
        SCOPED_TRACE(sizeClass);
        platform::ui::Screen::mainScreen().setSizeClass(sizeClass);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        root_->view()->setFrame(window_->bounds());
        auto page = openPage();
        page->view()->setFrame(window_->bounds());
        typeDigits("500");
        settle();
        window_->layoutIfNeeded();
        const std::string name = "buy_page_class" + std::to_string(sizeClass);
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVBuy/golden/" + name + ".png";
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
        root_->popViewControllerAnimated(false);
        settle();
    }
}

}  // namespace
