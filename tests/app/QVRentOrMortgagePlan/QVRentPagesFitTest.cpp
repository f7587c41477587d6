// What the rent pages draw on the narrowest and the tallest phone: the failure notice below
// every coming period and as tall as its lines, and the records right under the bar.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVBaseUI/QVSegmentControl.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanRecordViewController.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanDetailModel/QVRentOrMortgagePlanDetailItems.h"
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanDetailView/QVRentOrMortgagePlanDetailHeadViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using namespace platform::ui;

// Checks the detail head alone with a hand-made plan, without a server.
class QVRentPagesFitTest : public QVCoreTest {
  protected:
    // The screen is shared by the tests, so its size class is put back to 3 before the base
    // fixture is torn down.
    void TearDown() override {
        Screen::mainScreen().setSizeClass(3);
        QVCoreTest::TearDown();
    }
    // Three periods fill the fold down to its third label, and the notice is long enough to need
    // several lines on a narrow screen.
    static std::shared_ptr<QVRentOrMortgagePlanDetailItem> failedPlan() {
        auto item = std::make_shared<QVRentOrMortgagePlanDetailItem>();
        for (const char* date : {"2026-04-03", "2026-07-03", "2026-10-03"}) {
            auto period = std::make_shared<QVRentOrMortgagePlanDetailProgressItem>();
            period->title = date;
            period->subTitle = "扣款3,000.00元";
            item->itemList.push_back(period);
        }
        item->restrictionPurchaseInfo =
            "2026-01-03起2期扣款共6,000.00元失败：活期余额不足，未扣款。请买入活期宝补足余额，"
            "次日将自动补扣";
        return item;
    }
};

TEST_F(QVRentPagesFitTest, TheFailureNoticeLiesBelowEveryComingPeriodAndShowsWhole) {
    for (int sizeClass : {1, 5}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        auto head = ViewController::make<QVRentOrMortgagePlanDetailHeadViewController>();
        head->setItem(failedPlan());
        head->view()->layoutIfNeeded();
        // Clicked only when the head is still folded, so a head that starts unfolded is left as it
        // is.
        if (!head->isSpreadout()) head->handleSpreadoutButtonClickEvent(nullptr);
        platform::RunLoop::main().advance(1);  // the unfolding's animation ends
        ASSERT_FALSE(head->restrictionBuyView->isHidden());
        // The label's own bounds are converted to the head view's coordinates, so that its bottom
        // edge can be compared with the fold's frame.
        const Rect third = head->thirdDesLabel->convertRectToView(head->thirdDesLabel->bounds(),
                                                                  head->view().get());
        const Rect shown = head->spreadoutView->frame();
        EXPECT_LE(third.maxY(), shown.maxY()) << "the third period is cut by its fold";
        EXPECT_GE(head->restrictionBuyView->frame().minY(), shown.maxY())
            << "the notice lies over the periods";
        const auto label = head->restrictionBuyLabel;
        // The height the whole text needs when wrapped at the label's present width; 1000 is only
        // a generous upper limit. A label lower than this would cut off lines.
        const double needed = label->sizeThatFits(Size{label->bounds().size.width, 1000}).height;
        EXPECT_GE(label->bounds().size.height, needed) << "the notice is cut";
        // The label must also end inside the notice's box, not just be tall enough.
        EXPECT_LE(label->frame().maxY(), head->restrictionBuyView->bounds().size.height);
    }
}

}  // namespace

namespace {

// Against qv-server: the records page loads its list as it shows.
class QVRentRecordsFitTest : public QVPaymentTest {
  protected:
    // Restores the shared screen's size class, as the fixture above does.
    void TearDown() override {
        Screen::mainScreen().setSizeClass(3);
        QVPaymentTest::TearDown();
    }
};

TEST_F(QVRentRecordsFitTest, TheRecordsTabsSitRightUnderTheBar) {
    makeUser();
    // Each size class is paired with the y at which its bar ends.
    for (const auto& [sizeClass, barBottom] : {std::pair{1, 64.0}, std::pair{5, 88.0}}) {
        SCOPED_TRACE(sizeClass);
        Screen::mainScreen().setSizeClass(sizeClass);
        auto records = ViewController::make<QVRentOrMortgagePlanRecordViewController>();
        records->view()->layoutIfNeeded();
        // The check comes after the list has had time to load, so a shift caused by loading would
        // be noticed too.
        settle();
        // Exact equality rules out both a gap below the bar and an overlap with it.
        EXPECT_EQ(records->segmentControl()->frame().minY(), barBottom);
    }
}

}  // namespace
