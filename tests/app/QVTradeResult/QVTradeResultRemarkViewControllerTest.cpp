// The withdrawal remark panel: what it sends (only what the user chose now), the per-user
// switch, the text limit and how it tells the success page it closed.

#include <gtest/gtest.h>

#include "QVBaseUI/QVTagView/QVSimpleTagListView.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVTradeResult/Controller/QVTradeResultRemarkViewController.h"
#include "server/Ledger.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::ViewController;

class QVTradeResultRemarkTest : public QVPaymentTest {
  protected:
    static constexpr const char* kSubmitPath = "/app/v1/withdraw/remarks/submit";

    void SetUp() override {
        QVPaymentTest::SetUp();
        auto session = makeUser();
        qvserver::TradeRecord trade;
        trade.userId = session.userId;
        trade.kind = "withdraw";
        trade.product = "demand";
        trade.amountFen = 5000;
        ASSERT_EQ(server_->ledger().post(trade), qvserver::Ledger::PostResult::Posted);
        orderNo_ = trade.orderNo;
        host_ = push(ViewController::make<QVBaseViewController>());
        panel_ = ViewController::make<QVTradeResultRemarkViewController>();
        auto offer = std::make_shared<QVWithdrawalRemarkItem>();
        offer->labelList = {"还信用卡", "日常消费"};
        offer->showType = 1;
        panel_->setWithdrawalRemarkItem(offer);
        auto withdrawal = std::make_shared<QVWithdrawalResultItem>();
        withdrawal->withdrawResultId = orderNo_;
        panel_->setWithdrawalResultItem(withdrawal);
        panel_->setCloseBlock([this](std::uint64_t value) { closes_.push_back(value); });
        host_->addChildViewController(panel_);
        host_->view()->addSubview(panel_->view());
        panel_->didMoveToParentViewController(host_.get());
        panel_->reloadSubView();
    }

    void typeText(const std::string& text) {
        panel_->inputTextField()->setText(text);
        panel_->textFieldDidChange(nullptr);
    }
    std::vector<std::string> sentRemarks() const {
        std::vector<std::string> out;
        for (auto& r : requestsTo(kSubmitPath))
            out.push_back(r.params.value("labelContent", std::string("<none>")));
        return out;
    }

    std::string orderNo_;
    std::shared_ptr<QVBaseViewController> host_;
    std::shared_ptr<QVTradeResultRemarkViewController> panel_;
    std::vector<std::uint64_t> closes_;
};

// The remark is the chosen tag, the typed text, or both as "tag-text"; with neither,
// nothing is sent, also after an earlier remark was sent.
TEST_F(QVTradeResultRemarkTest, SendsOnlyWhatIsChosenNow) {
    struct Step {
        const char* name;
        std::optional<std::size_t> tapTag;
        std::string text;
        std::optional<std::string> expected;  // none: nothing sent
    };
    const std::vector<Step> steps{
        {"tag and text", 0, "房租", "还信用卡-房租"},
        {"tag alone", std::nullopt, "", "还信用卡"},  // the tag stays selected
        {"tag deselected, nothing typed", 0, "", std::nullopt},
        {"text alone", std::nullopt, "旅游", "旅游"},
    };
    std::vector<std::string> expectedSent;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.tapTag) panel_->selectTagAtIndex(*step.tapTag);
        typeText(step.text);
        EXPECT_EQ(panel_->commitButton()->isEnabled(), step.expected.has_value());
        QVToastView::sharedToastView()->hide();
        const bool sent = panel_->hanldeSubmmitRequest();
        EXPECT_EQ(sent, step.expected.has_value());
        if (step.expected) {
            expectedSent.push_back(*step.expected);
            // The reply has come when the success toast shows.
            ASSERT_TRUE(waitFor([&] { return toastText() == "备注成功"; }));
            EXPECT_EQ(requestsTo(kSubmitPath).back().params.value("tradeRecordId", ""), orderNo_);
            settle(2);  // the success toast and the delayed close
        }
        settle();
        EXPECT_EQ(sentRemarks(), expectedSent);
    }
    // Each successful submit told the page 2 after 1.5 s.
    EXPECT_EQ(closes_, (std::vector<std::uint64_t>{2, 2, 2}));
}

// A refused remark shows the message, empties the field and keeps the panel open.
TEST_F(QVTradeResultRemarkTest, RefusedRemarkKeepsThePanel) {
    auto withdrawal = std::make_shared<QVWithdrawalResultItem>();
    withdrawal->withdrawResultId = "QV000000000000000000";
    panel_->setWithdrawalResultItem(withdrawal);
    typeText("房租");
    ASSERT_TRUE(panel_->hanldeSubmmitRequest());
    ASSERT_TRUE(waitFor([&] { return toastText() == "未找到该笔转出"; }));
    EXPECT_EQ(panel_->inputTextField()->text(), "");
    settle(3);
    EXPECT_TRUE(closes_.empty());
}

// The switch is stored per user; closing tells the page 1 while it is off, 2 while on.
TEST_F(QVTradeResultRemarkTest, SwitchIsPerUserAndDecidesTheCloseValue) {
    EXPECT_FALSE(QVTradeResultRemarkViewController::isShowRemark());
    panel_->handleTapEvent(nullptr);
    EXPECT_TRUE(QVTradeResultRemarkViewController::isShowRemark());
    EXPECT_FALSE(panel_->selectImageView()->isHighlighted());
    EXPECT_EQ(QVTradeResultRemarkViewController::showRemarkKey(),
              session_.userId + "KQVShowRemarkKey");
    panel_->handleCloseEvent(nullptr);

    // Another user on the same device still gets the offer.
    QVUserAccount::sharedUserAccount().saveUserAccount("other-user", "token", "13800009999");
    EXPECT_FALSE(QVTradeResultRemarkViewController::isShowRemark());
    panel_->handleCloseEvent(nullptr);
    EXPECT_EQ(closes_, (std::vector<std::uint64_t>{1, 2}));
}

// The text keeps at most 10 UTF-16 units and never splits a character of two units.
TEST_F(QVTradeResultRemarkTest, TextIsCutAtTenUnits) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    const std::vector<Case> cases{
        {"一二三四五六七八九十", "一二三四五六七八九十"},
        {"一二三四五六七八九十一", "一二三四五六七八九十"},
        {"一二三四五六七八九十一二三四五", "一二三四五六七八九十"},
        {"一二三四五六七八九十😀", "一二三四五六七八九十"},  // starts at unit 10: dropped
        {"一二三四五六七八九😀", "一二三四五六七八九😀"},     // starts at unit 9: whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeText(c.typed);
        EXPECT_EQ(panel_->inputTextField()->text(), c.kept);
    }
}

}  // namespace
