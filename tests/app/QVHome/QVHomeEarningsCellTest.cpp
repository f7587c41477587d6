// The earnings row and the banner carousel on their own: the total's count-up, the status
// frames and the carousel's advance on the manual clock, the eye, and the sizes of
// yesterday's figure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCategory/UILabel+QVAnimation.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/View/QVHomeBannerCell.h"
#include "QVHome/View/QVHomeEarningsCell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"
#include "platform/ui/Screen.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

using platform::ui::Screen;
using platform::ui::View;

// Works on a single earnings cell outside any page: tests call its setters, move the clock by hand
// and read the labels. The carousel tests build on it for the same clock.
class QVHomeEarningsCellTest : public QVCoreTest {
  protected:
    // The figure size test changes the shared screen's size class, which would otherwise carry
    // over into later tests.
    void TearDown() override {
        Screen::mainScreen().reset();
        QVCoreTest::TearDown();
    }
    // Fires the main run loop's timers by moving its clock, so two seconds of counting take no
    // real waiting.
    static void advance(double seconds) { platform::RunLoop::main().advance(seconds); }
    // The label has a timer just while a count runs, so its presence tells a running count from a
    // figure drawn at once.
    bool counting() const {
        return UILabelQVAnimation::currentTimer(cell_->totalAssetsLabel) != nullptr;
    }
    // The figure a total label shows, in yuan.
    double shownTotal() const {
        // Turns the text back into a number, so 12,345.67元 reads as 12345.67 and a count can be
        // measured half way.
        return UILabelQVAnimation::qv_formatNumberWithAmount(cell_->totalAssetsLabel->text());
    }
    // Made with the fixture, before SetUp. Tests that need another size class or an empty cell
    // make a new one.
    std::shared_ptr<QVHomeEarningsCell> cell_ = View::make<QVHomeEarningsCell>();
};

TEST_F(QVHomeEarningsCellTest, AChangedTotalCountsUpFromZeroOverTwoSeconds) {
    cell_->setTotalAssets(std::string("500.00元"));
    EXPECT_EQ(cell_->totalAssetsLabel->text(), "500.00元") << "the first figure is drawn at once";
    EXPECT_FALSE(counting());

    cell_->setTotalAssets(std::string("12,345.67元"));
    EXPECT_TRUE(counting());
    advance(1.0 / 30);
    // The limit is 617.28. Sixty even steps from zero put the first tick near 206, while a count
    // starting at the old 500.00 would already show about 697 and fail.
    EXPECT_LT(shownTotal(), 12345.67 / 20) << "it starts from zero";
    // Ticks 2 to 30 complete one second with the tick above. The figure must then lie between
    // about 5,555 and 6,790, around the half of 6,172.84.
    for (int tick = 2; tick <= 30; ++tick) advance(1.0 / 30);
    EXPECT_NEAR(shownTotal(), 12345.67 / 2, 12345.67 / 20) << "half way after one second";
    EXPECT_TRUE(counting());
    // Two ticks more than the sixty of a two-second count, so that the last one has surely fired.
    for (int tick = 31; tick <= 62; ++tick) advance(1.0 / 30);
    EXPECT_FALSE(counting());
    EXPECT_EQ(cell_->totalAssetsLabel->text(), "12,345.67元") << "it ends on the exact text";
    EXPECT_EQ(cell_->totalAssets(), "12,345.67元");
}

TEST_F(QVHomeEarningsCellTest, WhenTheTotalIsDrawnAtOnce) {
    // The guide state is stored under a key that begins with the user's id, so u1 must be logged
    // in for the cell to find it.
    QVUserAccount::sharedUserAccount().saveUserAccount("u1", "token", "13800000000");
    // The stored figure and the label's text are separate inputs, because a label can read 0.00元
    // while the cell still keeps 800.00元. The expected result depends on both, on the guide state
    // and on the new figure.
    struct Case {
        const char* name;
        const char* before;      // the stored figure ("" none)
        const char* labelShows;  // what the label reads before the new figure
        const char* guideState;  // nullptr: none stored
        const char* next;
        bool counts;
    };
    // With 800.00元 stored and a zero on the label, the guide state decides: u12, the user id
    // followed by step 2, lets the total count, while u13 or no state draws it at once. The last
    // row sits on the limit itself, 1.00元, which doesn't count.
    const Case cases[] = {
        {"first figure", "", "", nullptr, "800.00元", false},
        {"same figure", "800.00元", "800.00元", nullptr, "800.00元", false},
        {"changed", "800.00元", "800.00元", nullptr, "900.00元", true},
        {"after the new-user zero", "800.00元", "0.00元", nullptr, "900.00元", false},
        {"zero, guide at step 2", "800.00元", "0.00元", "u12", "900.00元", true},
        {"zero, guide at step 3", "800.00元", "0.00元", "u13", "900.00元", false},
        {"one yuan or less", "800.00元", "800.00元", nullptr, "1.00元", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state outlives the cell. Without clearing it, the u13 of one row would still hold
        // for the next.
        QVBaseLibCommon::clearStateValueWithKey("u1KQVNewUserTransformStatusKey");
        if (c.guideState)
            QVBaseLibCommon::saveStateValue(c.guideState, "u1KQVNewUserTransformStatusKey");
        cell_ = View::make<QVHomeEarningsCell>();
        // An empty string means no call at all, which leaves the new cell without a stored figure.
        if (*c.before) cell_->setTotalAssets(std::string(c.before));
        // Written straight to the label after the setter, so the text changes but the stored
        // figure doesn't.
        cell_->totalAssetsLabel->setText(c.labelShows);
        cell_->setTotalAssets(std::string(c.next));
        EXPECT_EQ(counting(), c.counts);
        if (!c.counts) {
            EXPECT_EQ(cell_->totalAssetsLabel->text(), c.next);
        }
        // Longer than the two-second count, so rows that count and rows that don't must end on the
        // same exact text.
        advance(3);
        EXPECT_EQ(cell_->totalAssetsLabel->text(), c.next);
    }
}

TEST_F(QVHomeEarningsCellTest, HiddenAmountsAreStarsAndAreNotKept) {
    cell_->setTotalAssets(std::string("500.00元"));
    cell_->setTotalEarnings(std::string("20.00元"));
    cell_->setYesterdayEarnings("1.00元");
    cell_->setIsHiddenAmount(true);
    // Given while hidden, these figures must change neither the stars nor the stored values, which
    // the getters below still return as set before hiding.
    cell_->setTotalAssets(std::string("600.00元"));
    cell_->setTotalEarnings(std::string("21.00元"));
    cell_->setYesterdayEarnings("2.00元");
    for (const auto& label :
         {cell_->totalAssetsLabel, cell_->totalEarningsLabel, cell_->yesterdayEarningsLabel})
        EXPECT_EQ(label->text(), QVHomeStar);
    EXPECT_EQ(cell_->totalAssets(), "500.00元");
    EXPECT_EQ(cell_->totalEarnings(), "20.00元");
    EXPECT_EQ(cell_->yesterdayEarnings(), "1.00元");

    // Revealed, the total compares with the figure kept before hiding.
    cell_->setIsHiddenAmount(false);
    cell_->setTotalAssets(std::string("600.00元"));
    // A count starts because 500.00元 is still the stored figure. Had the hidden 600.00元 been kept,
    // this would be the same figure and be drawn at once.
    EXPECT_TRUE(counting());
    advance(3);
    cell_->setIsHiddenAmount(true);
    cell_->setTotalAssets(std::string("600.00元"));
    cell_->setIsHiddenAmount(false);
    cell_->setTotalAssets(std::string("600.00元"));
    // By now 600.00元 is stored from the count before, so showing it again after the stars is no
    // change and nothing counts.
    EXPECT_FALSE(counting());
    EXPECT_EQ(cell_->totalAssetsLabel->text(), "600.00元");

    // While hidden a running count stops.
    cell_->setTotalAssets(std::string("9,000.00元"));
    cell_->setIsHiddenAmount(true);
    cell_->setTotalAssets(std::string("9,000.00元"));
    EXPECT_FALSE(counting());
    // A timer that had survived would write digits over the stars within these three seconds.
    advance(3);
    EXPECT_EQ(cell_->totalAssetsLabel->text(), QVHomeStar);
}

TEST_F(QVHomeEarningsCellTest, TheEyeStoresTheChoiceAndReportsOnce) {
    std::vector<std::uint64_t> codes;
    cell_->setHomeEarningsEventBlock([&](std::uint64_t code) { codes.push_back(code); });
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    cell_->showHiddenAction();
    EXPECT_TRUE(cell_->isHiddenAmount());
    EXPECT_TRUE(defaults.boolForKey(KQVShowHomeAmountKey));
    // The code is 4 for hiding and for showing alike, so a receiver has to read the new state from
    // the cell or the defaults.
    EXPECT_EQ(codes, std::vector<std::uint64_t>{4});
    cell_->showHiddenAction();
    EXPECT_FALSE(cell_->isHiddenAmount());
    EXPECT_FALSE(defaults.boolForKey(KQVShowHomeAmountKey));
    EXPECT_EQ(codes, (std::vector<std::uint64_t>{4, 4}));
    relaunchDefaults();
    EXPECT_FALSE(defaults.boolForKey(KQVShowHomeAmountKey)) << "stored on disk";
}

TEST_F(QVHomeEarningsCellTest, StatusFramesLoopAndAReloadDoesNotRestartThem) {
    const auto& frames = cell_->walletImagesArray();
    // The tick arithmetic below takes the frame number modulo six, so the count of frames is
    // checked first.
    ASSERT_EQ(frames.size(), 6u);
    auto calculating = std::make_shared<QVHomeEarningsItem>();
    calculating->earningsStatus = 2;
    calculating->earningsStatusTitle = "收益计算中";
    calculating->earningsStatusDescription = "预计明日到账";
    cell_->setHomeEarningsItem(calculating);
    // The loop starts with the second frame and goes round every 0.9 s.
    for (std::size_t tick = 1; tick <= 7; ++tick) {
        advance(0.15);
        // Tick 6 is back at frame 0 and tick 7 shows frame 1, which covers the wrap.
        EXPECT_EQ(cell_->animationImageView->image(), frames[tick % 6]) << "tick " << tick;
    }
    // The same record again (a table reload) keeps the loop's rhythm.
    advance(0.1);
    cell_->setHomeEarningsItem(calculating);
    advance(0.1);
    // Seven ticks end at 1.05 s, so the eighth is due at 1.20 s. The reload comes at 1.15 s and
    // the check at 1.25 s, when frame 2 must show; a loop restarted by the reload would not tick
    // before 1.30 s.
    EXPECT_EQ(cell_->animationImageView->image(), frames[8 % 6]);

    auto investing = std::make_shared<QVHomeEarningsItem>();
    investing->earningsStatus = 3;
    investing->earningsStatusTitle = "资金投资中";
    // A record with status 3 must end the loop and put up the still wallet picture.
    cell_->setHomeEarningsItem(investing);
    EXPECT_EQ(cell_->animationImageView->image(), platform::media::Image::named("homeWallet"));
    // Time for six ticks, so a loop still running would have replaced the picture.
    advance(1);
    EXPECT_EQ(cell_->animationImageView->image(), platform::media::Image::named("homeWallet"));
    EXPECT_EQ(cell_->homeEarningsItem(), investing);
}

TEST_F(QVHomeEarningsCellTest, YesterdaysFigureSizes) {
    struct Case {
        int sizeClass;
        const char* text;
        double figure;
        double yuan;  // 0: no smaller unit
    };
    // On class 3 the sizes 75 and 30 shrink with longer figures: 12.34元 keeps 0.99 of them, 74.25
    // and 29.7, and 1,234.56元 keeps 0.74, 55.5 and 22.2. On class 1 the unit stays at 14 and just
    // the figure steps from 45 to 40. Words in place of an amount get one smaller size throughout.
    const Case cases[] = {
        {3, "123.45元", 75 * (1 - 0.01 - 0.1), 30 * (1 - 0.01 - 0.1)},
        {3, "12.34元", 75 * 0.99, 30 * 0.99},
        {3, "1,234.56元", 75 * (1 - 0.01 - 0.25), 30 * (1 - 0.01 - 0.25)},
        {3, "计算中", 46, 0},
        {1, "12.34元", 45, 14},
        {1, "1,234.56元", 40, 14},
        {1, "计算中", 22, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizeClass << " " << c.text);
        Screen::mainScreen().setSizeClass(c.sizeClass);
        // Made after the size class is set, so that both the building of the cell and the drawing
        // of the figure see it.
        cell_ = View::make<QVHomeEarningsCell>();
        cell_->setYesterdayEarnings(c.text);
        const auto drawn = cell_->yesterdayEarningsLabel->attributedText();
        ASSERT_EQ(drawn.string(), c.text);
        ASSERT_TRUE(drawn.attributesAt(0).font);
        EXPECT_NEAR(drawn.attributesAt(0).font->pointSize, c.figure, 1e-9);
        // The last character is the unit 元, which has its own size in an amount. In 计算中 it is an
        // ordinary character and must match the first.
        const auto yuanAt = drawn.length() - 1;
        ASSERT_TRUE(drawn.attributesAt(yuanAt).font);
        EXPECT_NEAR(drawn.attributesAt(yuanAt).font->pointSize, c.yuan ? c.yuan : c.figure, 1e-9);
        EXPECT_EQ(drawn.attributesAt(0).foregroundColor, QVColor::colorWithValue(0xFF976A01));
    }
}

TEST_F(QVHomeEarningsCellTest, AnEmptyNoteKeepsItsLine) {
    auto note = std::make_shared<QVHomeExperienceGlodItem>();
    cell_->setExperienceGoldItem(note);
    // A single space in place of an empty text, so the label still takes up a line.
    EXPECT_EQ(cell_->experienceGodLabel->text(), " ");
    note->experienceGoldDescriptionNormal = "体验金 88元";
    note->experienceGoldDescriptionHidden = "体验金 ****";
    cell_->setExperienceGoldItem(note);
    EXPECT_EQ(cell_->experienceGodLabel->text(), "体验金 88元");
    cell_->setIsHiddenAmount(true);
    // The item carries both wordings, and setting it again after hiding makes the cell choose the
    // starred one.
    cell_->setExperienceGoldItem(note);
    EXPECT_EQ(cell_->experienceGodLabel->text(), "体验金 ****");
}

// ---- Banner carousel

class QVHomeBannerCellTest : public QVHomeEarningsCellTest {
  protected:
    // Link and jump goal both carry the banner's index, so a recorded tap tells which banner was
    // reported and that the two values belong together.
    void fill(int count) {
        QVHomeBannerList items;
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<QVHomeBannerItem>();
            item->linkUrl = "https://h5.example/" + std::to_string(i);
            item->jumpGoal = i;
            items.push_back(item);
        }
        banner_->setBannerItems(items);
        banner_->setHomeBannerClickBlock([this](const std::string& link, std::int64_t goal) {
            taps.push_back(link + " " + std::to_string(goal));
        });
    }
    // Tags are 100 plus the banner's index, and a copy has the tag of its original, so the list
    // shows the order of the views with the copies.
    std::vector<long> tags() const {
        std::vector<long> all;
        for (const auto& view : banner_->bannerItemViewList()) all.push_back(view->tag());
        return all;
    }
    double width() const { return banner_->bounds().size.width; }
    double offset() const { return banner_->bannerScrollView->contentOffset().x; }
    long page() const { return banner_->bannerPageControl->currentPage(); }

    std::shared_ptr<QVHomeBannerCell> banner_ = View::make<QVHomeBannerCell>();
    std::vector<std::string> taps;
};

TEST_F(QVHomeBannerCellTest, NoneOrOneBannerStandsStill) {
    fill(0);
    ASSERT_EQ(banner_->bannerItemViewList().size(), 1u);
    EXPECT_EQ(banner_->bannerItemViewList()[0]->image(),
              platform::media::Image::named(QVHomeBannerCell::kDefaultImageName));
    EXPECT_EQ(banner_->bannerPageControl->numberOfPages(), 0);
    // Tapping the default picture must report nothing; the single entry expected in taps at the
    // end of the test proves it.
    banner_->handleBannerTapEvent(banner_->bannerItemViewList()[0]);
    advance(10);
    EXPECT_EQ(offset(), 0);

    fill(1);
    EXPECT_EQ(tags(), std::vector<long>{100});
    EXPECT_EQ(banner_->bannerPageControl->numberOfPages(), 0);
    // Time for three advances, yet a lone banner stays put and has no page dots.
    advance(10);
    EXPECT_EQ(offset(), 0);
    banner_->handleBannerTapEvent(banner_->bannerItemViewList()[0]);
    EXPECT_EQ(taps, std::vector<std::string>{"https://h5.example/0 0"});
}

TEST_F(QVHomeBannerCellTest, ThreeBannersAdvanceEveryThreeSecondsAndWrapAround) {
    fill(3);
    // Five views for three banners: a copy of the last in front and a copy of the first behind, so
    // that moving past either end finds a picture there.
    EXPECT_EQ(tags(), (std::vector<long>{102, 100, 101, 102, 100}));
    EXPECT_EQ(banner_->bannerScrollView->contentSize().width, 5 * width());
    EXPECT_EQ(banner_->bannerPageControl->numberOfPages(), 3);
    // The first real banner is the second view, so the carousel starts one width in, and page is
    // the offset in widths less one.
    EXPECT_EQ(offset(), width());
    EXPECT_EQ(page(), 0);
    struct Step {
        double x;  // in widths
        long page;
    };
    // The third advance reaches the copy of banner 0 and jumps back to the real one.
    const Step steps[] = {{2, 1}, {3, 2}, {1, 0}, {2, 1}};
    for (const auto& step : steps) {
        // 2.9 s and then 0.1 s close in on the moment of the advance from both sides, and
        // repeating it shows that the interval holds after the wrap as well.
        advance(2.9);
        EXPECT_NE(offset(), step.x * width()) << "not before 3 s";
        advance(0.1);
        EXPECT_EQ(offset(), step.x * width());
        EXPECT_EQ(page(), step.page);
    }

    // A tap on either copy reports the real banner.
    for (std::size_t view : {0u, 3u})
        banner_->handleBannerTapEvent(banner_->bannerItemViewList()[view]);
    // View 4 is the copy of banner 0 behind the last one, so it must report index 0.
    banner_->handleBannerTapEvent(banner_->bannerItemViewList()[4]);
    EXPECT_EQ(taps, (std::vector<std::string>{"https://h5.example/2 2", "https://h5.example/2 2",
                                              "https://h5.example/0 0"}));
}

TEST_F(QVHomeBannerCellTest, ADragPausesTheAdvance) {
    fill(3);
    // Two of the three seconds are used up, so without the drag the next advance would come one
    // second later.
    advance(2);
    // Backwards from banner 0 onto the copy of banner 2: it lands on the real banner 2.
    banner_->bannerScrollView->simulateDrag(width(), 0);
    advance(0.5);
    // The drag ends at offset 0, on the copy of banner 2, and the carousel moves on to the real
    // one at three widths.
    EXPECT_EQ(offset(), 3 * width());
    EXPECT_EQ(page(), 2);
    // The next advance comes 3 s after the drag ended, not 1 s.
    advance(2);
    // 2.5 s after the drag the offset is unchanged, although the old rhythm would have advanced 1
    // s after it.
    EXPECT_EQ(offset(), 3 * width());
    advance(0.5);
    EXPECT_EQ(offset(), width()) << "past the last banner onto the first";
    EXPECT_EQ(page(), 0);
}

}  // namespace
