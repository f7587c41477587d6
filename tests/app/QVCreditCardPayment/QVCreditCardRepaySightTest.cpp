// What the repayment pages must show whole and in sight on the smallest and the tallest
// phone: a booked repayment that failed, told on the card's row of the credit-card list and
// at the top of the card's repayment page with a way on to book again; the bill's figures,
// grouped and without a blank before them; the coupon chooser's amount, never cut; and the
// amount's number pad, which its own done key puts away.

#include <gtest/gtest.h>

#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardRepaymentViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardUseRepaymentCouponViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardReserveRepayment/QVCreditCardReserveRepaymentViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCreditCardPayment/View/creditCardList/QVCreditCardListCells.h"
#include "QVCreditCardPayment/View/creditCardRepayCoupon/QVCreditCardRepaymentCouponCells.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCells.h"
#include "platform/foundation/DateTime.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
using platform::ui::ViewController;

constexpr const char kFailedBookingText[] =
    "预约12月27日还款2,000.00元失败：余额不足，未扣款，请尽快还款或重新预约";

class QVCreditCardFailedBookingTest : public QVPaymentTest {
  protected:
    void seedFailedBooking() {
        std::string error;
        const json repayState = {
            {"cards",
             {{{"creditCardId", "cc1"},
               {"bill",
                {{"billType", 3},
                 {"leaveAssets", "2000.00"},
                 {"totalAssets", "12000.00"},
                 {"minRepay", "200.00"},
                 {"repayDay", "01-05"}}},
               {"reserveFailed",
                {{"displayDate", "12月27日"}, {"amount", "2000.00"}, {"reason", "余额不足"}}}}}},
            {"coupons",
             {{{"couponId", "k1"}, {"useLimit", "100.00"}, {"couponAmount", "10.90"}},
              {{"couponId", "k2"}, {"useLimit", "100.00"}, {"couponAmount", "100.90"}}}}};
        ASSERT_TRUE(server_->core().seedAccount(
            session_.userId,
            {{"creditCards", {{{"id", "cc1"}, {"bankName", "招商银行"}, {"lastFour", "1234"}}}},
             {"creditCardRepay", repayState}},
            &error))
            << error;
    }
    // The view's frame in the window, and whether all of it lies in the window.
    bool wholeInWindow(const platform::ui::View& view) {
        const auto r = view.convertRectToView(view.bounds(), nullptr);
        const auto w = window_->bounds();
        return r.minX() >= w.minX() && r.minY() >= 64 && r.maxX() <= w.maxX() &&
               r.maxY() <= w.maxY();
    }
};

TEST_F(QVCreditCardFailedBookingTest, TheListRowAndTheRepaymentPageTellIt) {
    makeUser();
    seedFailedBooking();
    // A host without a locale of its own (C.UTF-8, as the simulator's machine has): the
    // currency pattern there puts a blank before the figure and does not group it.
    platform::setDeviceLocale("en_US_POSIX");
    for (int sizeClass : {1, 5}) {
        SCOPED_TRACE(sizeClass);
        qvtest::useScreenClass(sizeClass, *window_, *root_->view());
        settle();

        auto list = push(ViewController::make<QVCreditCardListViewController>());
        ASSERT_TRUE(waitFor([&] { return list->listModel() != nullptr; }));
        settle();
        window_->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<QVCreditCardListCell>(
            list->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->repayInfoDescLabel->text(), "预约还款失败，请尽快还款");
        EXPECT_FALSE(row->repayInfoDescLabel->isTruncated());

        auto page = ViewController::make<QVCreditCardRepaymentViewController>();
        page->setCreditCardId("cc1");
        push(page);
        ASSERT_TRUE(waitFor([&] { return !page->rowKinds().empty(); }));
        settle();
        window_->layoutIfNeeded();
        ASSERT_FALSE(page->rowKinds().empty());
        EXPECT_EQ(page->rowKinds().front(), QVCreditCardRepaymentRowKind::ReserveFailed);
        EXPECT_TRUE(page->couponId()) << "the bill and a coupon";
        auto notice = std::dynamic_pointer_cast<QVCreditCardRepaymentReserveFailedCell>(
            page->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->failedLabel()->text(), kFailedBookingText);
        EXPECT_FALSE(notice->failedLabel()->isTruncated()) << "told whole";
        EXPECT_TRUE(wholeInWindow(*notice->failedLabel())) << "in sight as the page opens";
        EXPECT_TRUE(wholeInWindow(*notice->rebookButton()));
        EXPECT_LE(notice->failedLabel()->frame().maxY(), notice->contentView()->bounds().maxY());

        // The bill's figures: grouped, no blank before them.
        auto bill = std::dynamic_pointer_cast<QVCreditCardRepaymentBillUnpaidCell>(
            page->tableView()->cellForRowAtIndexPath({0, 2}));
        ASSERT_TRUE(bill);
        EXPECT_EQ(bill->leaveAssetsLabel()->text(), "2,000.00");
        EXPECT_EQ(bill->totalAssetsLabel()->text(), "12,000.00");
        EXPECT_EQ(bill->minRepayLabel()->text(), "200.00");

        // The amount's pad has its own done key, which puts it away.
        auto field = page->amountCell()->moneyTextField();
        ASSERT_TRUE(field->becomeFirstResponder());
        settle();
        auto bar = field->inputAccessoryView();
        ASSERT_TRUE(bar);
        std::shared_ptr<platform::ui::Button> done;
        for (const auto& v : bar->subviews())
            if (auto b = std::dynamic_pointer_cast<platform::ui::Button>(v)) done = b;
        ASSERT_TRUE(done);
        EXPECT_EQ(done->titleForState(platform::ui::ControlStateNormal).value_or(""), "完成");
        EXPECT_LE(done->frame().maxX(), bar->bounds().maxX());
        done->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
        settle();
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_FALSE(platform::ui::Application::sharedApplication().isKeyboardVisible());

        // The coupon chooser draws each amount whole.
        page->showCouponViewController();
        settle();
        auto chooser =
            std::dynamic_pointer_cast<QVCreditCardUseRepaymentCouponViewController>(top());
        ASSERT_TRUE(chooser);
        window_->layoutIfNeeded();
        int coupons = 0;
        for (const auto& cell : chooser->tableView()->visibleCells())
            if (auto coupon = std::dynamic_pointer_cast<QVCreditCardRepaymentCouponCell>(cell)) {
                ++coupons;
                SCOPED_TRACE(coupon->couponAmountLabel()->text());
                EXPECT_FALSE(coupon->couponAmountLabel()->isTruncated());
            }
        EXPECT_EQ(coupons, 2);
        root_->popViewControllerAnimated(false);
        settleNetwork();
        settle();

        // The way on: booking again.
        tap("creditCardRepayRebook");
        settle();
        EXPECT_TRUE(std::dynamic_pointer_cast<QVCreditCardReserveRepaymentViewController>(top()));
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
    platform::setDeviceLocale("");
}

}  // namespace
