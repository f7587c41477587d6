// The authorisation overlay: its texts keep the layout's where the record is empty, the tick
// box guards the button, a refusal leaves it up, and a success removes it before the buy
// page continues.

#include <gtest/gtest.h>

#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVTradeResult/Controller/QVAuthorizeViewController.h"
#include "server/Router.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::ViewController;

class QVAuthorizeViewControllerTest : public QVPaymentTest {
  protected:
    void SetUp() override {
        QVPaymentTest::SetUp();
        // A stand-in for the purchase's authorisation route (added before any request).
        server_->core().router().add(
            {.method = "POST",
             .path = "v1/recharge/auth",
             .auth = qvserver::Auth::Required,
             .handler = [](qvserver::RequestContext&) { return qvserver::Reply::ok(); }});
        makeUser();
        host_ = push(ViewController::make<QVBaseViewController>());
        overlay_ = ViewController::make<QVAuthorizeViewController>();
    }
    std::shared_ptr<QVBaseViewController> host_;
    std::shared_ptr<QVAuthorizeViewController> overlay_;
};

TEST_F(QVAuthorizeViewControllerTest, TextsTickBoxAndOutcomes) {
    auto item = std::make_shared<QVAuthorizeInfoItem>();
    item->authorizeButtonTitle = "同意授权";
    item->realName = "张*";
    item->protocolItem()->protocolName = "《授权协议》";
    overlay_->setAuthorizeInfoItem(item);
    overlay_->showInViewController(host_);
    overlay_->showInViewController(host_);  // already up: not added twice
    EXPECT_EQ(host_->childViewControllers().size(), 1u);
    EXPECT_EQ(overlay_->authorizeButton()->titleForState(0).value_or(""), "同意授权");
    EXPECT_EQ(overlay_->realNameLabel()->text(), "张*");

    // A later record with empty texts keeps what is there.
    overlay_->setAuthorizeInfoItem(std::make_shared<QVAuthorizeInfoItem>());
    EXPECT_EQ(overlay_->protocolButton()->titleForState(0).value_or(""), "《授权协议》");

    overlay_->handleCheckBoxButtonEvent();
    EXPECT_FALSE(overlay_->isAvailabel());
    EXPECT_FALSE(overlay_->authorizeButton()->isEnabled());
    overlay_->handleCheckBoxButtonEvent();
    EXPECT_TRUE(overlay_->authorizeButton()->isEnabled());

    std::vector<std::string> heard;
    overlay_->setAuthorizeSuccessEventBlock(
        [&] { heard.push_back(overlay_->parentViewController() ? "still up" : "removed first"); });
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = -30001,
                          .message = "授权失败",
                          .path = "v1/recharge/auth"});
    overlay_->handleAuthorizeRequestEvent();
    ASSERT_TRUE(waitFor([&] { return toastText() == "授权失败"; }));
    EXPECT_EQ(overlay_->parentViewController(), host_);
    EXPECT_TRUE(heard.empty());

    settle(3);
    overlay_->handleAuthorizeRequestEvent();
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"removed first"});
}

}  // namespace
