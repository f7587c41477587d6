// The buy page's rows besides the picker: the join button's title, enabled state and tap
// report by buy status and login, the agreement box, the new-user reward picture, the
// coupon row's tap, and the heights per screen class.

#include <gtest/gtest.h>

#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/View/QVAddRateExperienceGoldCell.h"
#include "QVAddRate/View/QVAddRateInfoCells.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::ControlStateNormal;
using platform::ui::View;

// Fixture for single cells built without a page or table around them. joinCell() makes a
// join-button cell and routes its tap reports into taps_, which a test compares as one ordered
// list. QVEntriesTest underneath supplies logIn().
class QVAddRateCellsTest : public QVEntriesTest {
  protected:
    std::shared_ptr<QVAddRateInfoJoinBtnCell> joinCell(std::int64_t status,
                                                       std::int64_t showStatus = 0) {
        auto cell = View::make<QVAddRateInfoJoinBtnCell>(platform::ui::TableViewCellStyle::Default,
                                                         QVAddRateInfoJoinBtnCell::kIdentifier);
        cell->setFrame(platform::ui::Rect{0, 0, 375, 120});
        auto item = std::make_shared<QVAddRateInfoJoinBtnItem>();
        item->addRateBuyStatus = status;
        item->showStatus = showStatus;
        cell->setAddRateInfoJoinBtnItem(item);
        // The block captures the fixture and appends, so reports from every cell of one test end
        // up in the same vector. A test that checks several cells clears taps_ between them.
        cell->setAddRateInfoJoinEventBlcok([this](std::uint64_t type) { taps_.push_back(type); });
        return cell;
    }
    std::vector<std::uint64_t> taps_;
};

TEST_F(QVAddRateCellsTest, JoinButtonFollowsTheBuyStatusAndReportsWhoTapped) {
    struct Case {
        std::int64_t status;
        // Statuses 0 and 4 have no title of their own, so they show the join title.
        const char* title;  // the layout's title is the join title
        bool enabled;
        // The code expected once a user is logged in. Statuses 1 and 2 report themselves, the
        // others 0.
        std::uint64_t loggedInTap;
    };
    const Case cases[] = {
        {1, KQVAddRateJoinTitle, true, 1},     {2, KQVAddRateOrderTitle, true, 2},
        {3, KQVAddRateOrderedTitle, false, 0}, {0, KQVAddRateJoinTitle, true, 0},
        {4, KQVAddRateJoinTitle, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        taps_.clear();
        auto cell = joinCell(c.status);
        EXPECT_EQ(cell->joinButton->titleForState(ControlStateNormal), c.title);
        EXPECT_EQ(cell->joinButton->isEnabled(), c.enabled);
        // The previous case ended logged in, so the account is cleared before the first tap. That
        // tap must report 3 whatever the status is.
        QVUserAccount::sharedUserAccount().clearUserAccount();
        cell->handleJoinButtonEvent();
        logIn();
        // The handler is called directly, not through the button, so it also runs for status 3
        // where the button is disabled. For status 2 the two taps give {3, 2}.
        cell->handleJoinButtonEvent();
        EXPECT_EQ(taps_, (std::vector<std::uint64_t>{3, c.loggedInTap}));
    }
}

TEST_F(QVAddRateCellsTest, AgreementBoxSwitchesTheButtonAndAReservedRowStaysOff) {
    auto cell = joinCell(1);
    // The box starts unselected, which counts as agreed. Selecting it withdraws the agreement and
    // disables the button.
    cell->handleCheckBoxBtnEvent();
    EXPECT_TRUE(cell->checkBoxBtn->isSelected());
    EXPECT_FALSE(cell->joinButton->isEnabled());
    // A new item keeps the box: not agreed, not enabled.
    auto item = std::make_shared<QVAddRateInfoJoinBtnItem>();
    item->addRateBuyStatus = 2;
    cell->setAddRateInfoJoinBtnItem(item);
    EXPECT_FALSE(cell->joinButton->isEnabled());
    cell->handleCheckBoxBtnEvent();
    EXPECT_TRUE(cell->joinButton->isEnabled());
    // The box is agreed again here, so only status 3 can be what disables the button. Enabled
    // needs both an agreed box and a status other than 3.
    item->addRateBuyStatus = 3;
    cell->setAddRateInfoJoinBtnItem(item);
    EXPECT_FALSE(cell->joinButton->isEnabled());
}

TEST_F(QVAddRateCellsTest, RewardPictureMovesTheButtonDown) {
    // The second argument is showStatus. 0 hides the picture and leaves the button 15 from the
    // top, 1 shows it and gives 39, so the button moves down by 24.
    auto plain = joinCell(1, 0);
    EXPECT_TRUE(plain->userRewardImageView->isHidden());
    EXPECT_EQ(plain->buttonTopConstraint, 15);
    auto reward = joinCell(1, 1);
    EXPECT_FALSE(reward->userRewardImageView->isHidden());
    EXPECT_EQ(reward->buttonTopConstraint, 39);
    EXPECT_GT(QVAddRateInfoJoinBtnCell::cellForNewUserRewardHeight(),
              QVAddRateInfoJoinBtnCell::cellHeight());
}

TEST_F(QVAddRateCellsTest, CouponRowReportsItsTapOnlyWhenABlockIsSet) {
    // Registered before the cell is made, because this cell is built directly and no table view
    // does it here.
    QVAddRateExperienceGoldCell::registerNib();
    auto cell = View::make<QVAddRateExperienceGoldCell>();
    cell->buttonAction();  // nothing set: nothing happens
    int taps = 0;
    cell->setExperienceGoldClickBlock([&] { ++taps; });
    cell->buttonAction();
    EXPECT_EQ(taps, 1);
}

TEST_F(QVAddRateCellsTest, HeightsFollowTheScreenClass) {
    struct Case {
        int sizeClass;
        double banner;
        double coupon;
        double join;
    };
    // uiScale = height / 667, uiScaleForWidth = width / 375.
    const Case cases[] = {
        {1, 129, 50.0 * 480 / 667, 58.0 * 480 / 667 + 57.0 * 320 / 375},
        {3, 151, 50, 115},
        {4, 151.0 * 414 / 375, 50.0 * 736 / 667, 58.0 * 736 / 667 + 57.0 * 414 / 375},
        {5, 151, 50.0 * 812 / 667, 58.0 * 812 / 667 + 57},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        // The heights are static functions that read the shared screen, so the class must be set
        // before they are called.
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        EXPECT_NEAR(QVAddRateInfoBannerCell::cellHeight(), c.banner, 1e-9);
        EXPECT_NEAR(QVAddRateExperienceGoldCell::cellHeight(), c.coupon, 1e-9);
        EXPECT_NEAR(QVAddRateInfoJoinBtnCell::cellHeight(), c.join, 1e-9);
    }
    // The main screen is shared by the whole process. Class 3, where both scales are 1, is put
    // back so that later tests do not inherit class 5.
    platform::ui::Screen::mainScreen().setSizeClass(3);
}

}  // namespace
