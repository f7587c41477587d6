/*
 * Checks the app's bottom action sheet from its row view up to whole rendered screens. Titles
 * become an item array, the row view lays the items out and reports taps by row index, and a
 * controller slides that view in over a host screen. The manager's shared instance holds the
 * current sheet, so tests reach it there and hide it through the manager. Animations move only
 * when a test advances the clock, so positions on screen and completions are checked after a
 * matching advance. A system-style photo sheet, which reports to a delegate instead of a block,
 * goes through the same manager.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QVBaseUI/QVActionSheetView/QVActionSheetView.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewController.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVSourcePaths.h"
#include "QVWidgetTestFixture.h"
#include "platform/foundation/FileUtil.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "tests/support/GoldenImage.h"

using namespace platform::ui;

namespace {

// Builds items with a show type chosen per row, for tests that need the marker: type 1 shows it,
// type 2 does not.
QVActionSheetItemArray items(std::vector<std::pair<std::string, long>> rows) {
    QVActionSheetItemArray out;
    for (auto& [title, type] : rows) {
        auto item = std::make_shared<QVActionSheetItem>();
        item->title = title;
        item->newIdentifierShowType = type;
        out.push_back(item);
    }
    return out;
}

// Gives n rows whose last is the cancel row: plain(3) is 选项0, 选项1, 取消. The loop compares i + 1
// with n because n - 1 would wrap round to a huge unsigned number for n = 0, which gives an empty
// array.
QVActionSheetItemArray plain(std::size_t n) {
    std::vector<std::string> titles;
    for (std::size_t i = 0; i + 1 < n; ++i) titles.push_back("选项" + std::to_string(i));
    if (n) titles.push_back("取消");
    return QVActionSheetViewMgr::configActionSheetItemArray(titles);
}

class RowViewTest : public QVWidgetTest {};

TEST_F(RowViewTest, HeightIs51PerRowPlus3) {
    struct Case {
        std::size_t rows;
        double height;
    };
    for (Case c : {Case{1, 54}, Case{2, 105}, Case{3, 156}, Case{5, 258}}) {
        auto view = View::make<QVActionSheetView>();
        view->configureUIWithWidth(375, plain(c.rows));
        EXPECT_DOUBLE_EQ(view->height(), c.height) << c.rows << " rows";
        // Rows are 51 apart, and the last one is pushed down 3 more by the band. With three rows
        // the cancel row starts at 2 * 51 + 3 = 105 and ends at 155, and the view is 3 * 51 + 3 =
        // 156 high.
        EXPECT_DOUBLE_EQ(view->height(), 51.0 * double(c.rows) + 3) << c.rows << " rows";
    }
}

TEST_F(RowViewTest, ThreeRowsLayOutRowsHairlinesBandAndCancelRow) {
    auto view = View::make<QVActionSheetView>();
    view->configureUIWithWidth(375, plain(3));
    // Row buttons are tagged 161008 plus the row's index, which is how the tests below find them.
    EXPECT_EQ(view->viewWithTag(161008)->frame(), Rect(0, 0, 375, 50));
    EXPECT_EQ(view->viewWithTag(161009)->frame(), Rect(0, 51, 375, 50));
    EXPECT_EQ(view->viewWithTag(161010)->frame(), Rect(0, 105, 375, 50));

    // Hairlines and band carry no tag here, so they are told apart by class and by colour.
    std::vector<Rect> lines;
    std::shared_ptr<View> band;
    for (auto& sub : view->subviews()) {
        if (std::dynamic_pointer_cast<ImageView>(sub)) lines.push_back(sub->frame());
        if (sub->backgroundColor() == Color::fromARGB(0xFFF0F0F0)) band = sub;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Rect(0, 50, 375, 1));
    EXPECT_EQ(lines[1], Rect(0, 101, 375, 1));
    ASSERT_TRUE(band);
    // The second row ends at 101 and the cancel row starts at 105, so the band fills the 4 points
    // between. The second hairline shares its top edge.
    EXPECT_EQ(band->frame(), Rect(0, 101, 375, 4));
    EXPECT_EQ(band->backgroundColor(), Color::fromARGB(0xFFF0F0F0));

    // Titles are centred on their rows.
    std::vector<std::shared_ptr<Label>> labels;
    for (auto& sub : view->subviews()) {
        if (auto l = std::dynamic_pointer_cast<Label>(sub)) labels.push_back(l);
    }
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[2]->text(), "取消");
    // The cancel row starts at 105 and is 50 high: 105 + 25 = 130.
    EXPECT_DOUBLE_EQ(labels[2]->center().y, 130);
    EXPECT_DOUBLE_EQ(labels[0]->center().x, 187.5);
    EXPECT_EQ(labels[0]->font(), Font::systemFont(18));
    EXPECT_EQ(labels[0]->textColor(), Color::fromARGB(0xFF373737));
}

TEST_F(RowViewTest, SingleRowHasBandAboveItsTop) {
    auto view = View::make<QVActionSheetView>();
    view->configureUIWithWidth(320, plain(1));
    EXPECT_DOUBLE_EQ(view->height(), 54);
    // An only row counts as the last one and is still moved down by 3: 0 * 51 + 3.
    EXPECT_EQ(view->viewWithTag(161008)->frame(), Rect(0, 3, 320, 50));
}

TEST_F(RowViewTest, NewMarkerSitsRightOfTitleAndHidesAfterTap) {
    auto view = View::make<QVActionSheetView>();
    view->configureUIWithWidth(375, items({{"还款券", 1}, {"账单", 2}, {"取消", 0}}));
    // Markers are tagged 170828 plus the row's index. Row 0 has type 1 and gets one; row 1 has
    // type 2, so 170829 is not found.
    auto marker = view->viewWithTag(170828);
    ASSERT_TRUE(marker);
    EXPECT_FALSE(view->viewWithTag(170829));
    auto label = std::dynamic_pointer_cast<Label>(view->subviews()[0]);
    for (auto& sub : view->subviews()) {
        // Looks the label up by its title, so the check does not depend on the order of the
        // subviews.
        if (auto l = std::dynamic_pointer_cast<Label>(sub); l && l->text() == "还款券") label = l;
    }
    ASSERT_TRUE(label);
    EXPECT_DOUBLE_EQ(marker->frame().x(), label->frame().maxX() + 2);
    EXPECT_DOUBLE_EQ(marker->frame().y(), 12);
    EXPECT_GT(marker->frame().width(), 0);

    std::vector<unsigned long> taps;
    view->setClickButtonAtIndexBlock([&](unsigned long i) { taps.push_back(i); });
    auto row0 = std::dynamic_pointer_cast<Button>(view->viewWithTag(161008));
    // Fires the button's action directly, without a touch or the sheet screen; the row view alone
    // must hide the marker and report the index.
    row0->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(marker->isHidden());
    auto cancel = std::dynamic_pointer_cast<Button>(view->viewWithTag(161010));
    cancel->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(taps, (std::vector<unsigned long>{0, 2}));
    // The row button lies on top of its title and marker.
    EXPECT_EQ(view->subviews().back(), cancel);
}

TEST_F(RowViewTest, ConfigFromTitlesGivesShowTypeTwoInOrder) {
    auto built = QVActionSheetViewMgr::configActionSheetItemArray({"a", "b", "取消"});
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0]->title, "a");
    EXPECT_EQ(built[2]->title, "取消");
    for (auto& item : built) EXPECT_EQ(item->newIdentifierShowType, 2);
    auto view = View::make<QVActionSheetView>();
    view->configureUIWithWidth(375, built);
    // Type 2 on all three items means that no row gets a marker.
    for (long i = 0; i < 3; ++i) EXPECT_FALSE(view->viewWithTag(170828 + i));
}

// ---- The sheet screen and the manager

class ActionSheetScreenTest : public QVWidgetTest {
  protected:
    std::shared_ptr<ViewController> host;
    // Collects the reported indices in order, over all sheets that one test shows.
    std::vector<long> chosen;

    void show(const std::vector<std::string>& titles) {
        QVActionSheetViewMgr::showActionSheetViewInViewController(
            host, QVActionSheetViewMgr::configActionSheetItemArray(titles),
            [this](long i) { chosen.push_back(i); });
    }
    // Asks the manager anew each time, so the result follows a replaced sheet and is null once the
    // manager has let go.
    std::shared_ptr<QVActionSheetViewController> sheet() {
        return QVActionSheetViewMgr::sharedInstance().actionSheetViewController();
    }
};

TEST_F(ActionSheetScreenTest, SlidesUpToTheEdgeOr34PointsAboveOnTheTallClass) {
    struct Case {
        int sizeClass;
        double bottomGap;
    };
    for (Case c : {Case{2, 0}, Case{3, 0}, Case{5, 34}}) {
        Screen::mainScreen().setSizeClass(c.sizeClass);
        host = showRoot();
        show({"修改定时转入", "终止定时转入", "取消"});
        auto s = sheet();
        ASSERT_TRUE(s);
        const double screenH = Screen::mainScreen().bounds().height();
        auto rows = s->actionSheetView();
        EXPECT_DOUBLE_EQ(rows->height(), 156);
        EXPECT_DOUBLE_EQ(s->actionSheetViewHeightConstraint()->constant(), 156);
        // Laid out just below the edge, then animated in over 0.3 s.
        EXPECT_DOUBLE_EQ(s->actionSheetViewBottomConstraint()->constant(), c.bottomGap);
        auto start = presentationValue(*rows, "position", mediaTime());
        ASSERT_TRUE(start);
        // The position is the view's centre. With its top on the screen's lower edge, the centre
        // of a view 156 high lies 156 / 2 = 78 below that edge, on the tall class too.
        EXPECT_NEAR(std::get<Point>(*start).y, screenH + 78, 1e-6) << "class " << c.sizeClass;
        advance(0.3);
        EXPECT_EQ(rows->frame(),
                  Rect(0, screenH - c.bottomGap - 156, Screen::mainScreen().bounds().width(), 156))
            << "class " << c.sizeClass;
        // Hides the sheet and lets the slide finish, so that the next screen class starts without
        // a sheet held by the manager.
        QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(nullptr);
        advance(0.3);
        window_->removeFromScreen();
    }
}

TEST_F(ActionSheetScreenTest, RowAndBackgroundTapsReportIndexAndLeaveSheetUp) {
    host = showRoot();
    show({"修改定时转入", "终止定时转入", "取消"});
    advance(0.3);
    Driver driver;
    // The titles lie under their transparent row buttons.
    EXPECT_TRUE(driver.tap(Query::text("终止定时转入")));
    auto rows = sheet()->actionSheetView();
    for (auto r : {driver.tap(rows->viewWithTag(161009)), driver.tap(rows->viewWithTag(161010)),
                   driver.tapAt(Point{100, 100})}) {  // the last: the background
        ASSERT_FALSE(r) << r->message;
    }
    // Only the three later taps count. A tap on the background reports the last index, here 2,
    // just as the cancel row does.
    EXPECT_EQ(chosen, (std::vector<long>{1, 2, 2}));
    // Reporting a choice does not close the sheet; whoever shows it has to hide it through the
    // manager.
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->parentViewController(), host);
    EXPECT_TRUE(driver.exists(Query::text("修改定时转入")));
}

TEST_F(ActionSheetScreenTest, HideRemovesSheetThenRunsCompletionAndManagerForgetsIt) {
    host = showRoot();
    show({"a", "取消"});
    advance(0.3);
    // A weak pointer, so that the test itself does not keep the sheet alive. Inside the completion
    // it can still be locked, though the view and the controller have already left the host.
    std::weak_ptr<QVActionSheetViewController> weak = sheet();
    bool ran = false;
    bool viewGoneWhenRan = false;
    QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion([&] {
        ran = true;
        auto s = weak.lock();
        viewGoneWhenRan = s && !s->view()->superview() && !s->parentViewController();
    });
    EXPECT_FALSE(ran);
    // Just short of the 0.3 s slide; the next step brings the total to 0.31 s and passes its end.
    advance(0.29);
    EXPECT_FALSE(ran);
    advance(0.02);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(viewGoneWhenRan);
    // Lets queued work finish before asking whether the manager still holds the sheet.
    runPending();
    EXPECT_FALSE(sheet());
    EXPECT_TRUE(host->childViewControllers().empty());

    // Nothing left to hide: the completion does not run.
    bool again = false;
    // The completion is dropped, not called at once, so code that must run in any case cannot rely
    // on it.
    QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion([&] { again = true; });
    advance(1);
    EXPECT_FALSE(again);
}

TEST_F(ActionSheetScreenTest, SecondSheetReplacesFirstAndHideRemovesOnlyIt) {
    host = showRoot();
    show({"a", "取消"});
    auto first = sheet();
    show({"b", "c", "取消"});
    auto second = sheet();
    EXPECT_NE(first, second);
    QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(nullptr);
    advance(0.5);
    // The manager remembers only the latest sheet. The first stays a child of the host, and hiding
    // no longer reaches it.
    EXPECT_EQ(first->parentViewController(), host);
    EXPECT_FALSE(second->parentViewController());
}

TEST_F(ActionSheetScreenTest, NoItemsLeavesConstraintsAndBackgroundSilent) {
    host = showRoot();
    QVActionSheetViewMgr::showActionSheetViewInViewController(
        host, {}, [this](long i) { chosen.push_back(i); });
    auto s = sheet();
    ASSERT_TRUE(s);
    // An empty array leaves the height at 0 and not at the 3 that the row formula would give.
    EXPECT_DOUBLE_EQ(s->actionSheetView()->height(), 0);
    // Without rows there is no last index to report, so the background's action must not call the
    // block.
    s->buttonClickAction(*s->backgroundButton());
    EXPECT_TRUE(chosen.empty());
}

// ---- The photo-source sheet

class PhotoScreen : public ViewController, public QVActionSheetDelegate {
  public:
    std::vector<long> picked;
    void actionSheet(AlertController&, long buttonIndex) override { picked.push_back(buttonIndex); }
};

TEST_F(ActionSheetScreenTest, PhotoSheetListsChoicesAndReportsIndex) {
    auto screen = ViewController::make<PhotoScreen>();
    showRoot(screen);
    QVActionSheetViewMgr::showActionSheetViewOfTakePhoto(screen);
    auto alert = QVActionSheetViewMgr::sharedInstance().actionSheet();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->preferredStyle(), AlertControllerStyle::ActionSheet);
    std::vector<std::string> titles;
    for (auto& b : alert->actionButtons()) titles.push_back(b->action()->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"拍照", "从手机相册选择", "取消"}));
    Driver driver;
    // Here false means success, since the driver returns an error only when the tap fails.
    ASSERT_FALSE(driver.tapAlertButton("从手机相册选择"));
    EXPECT_EQ(screen->picked, (std::vector<long>{1}));
    // Still held after a choice, until dismissed through the manager.
    EXPECT_EQ(QVActionSheetViewMgr::sharedInstance().actionSheet(), alert);
    QVActionSheetViewMgr::dismissActionSheetView();
    EXPECT_FALSE(QVActionSheetViewMgr::sharedInstance().actionSheet());
}

TEST_F(ActionSheetScreenTest, DismissClosesShownPhotoSheetAtOnceAndIgnoresNone) {
    QVActionSheetViewMgr::dismissActionSheetView();  // nothing held: nothing happens
    auto screen = ViewController::make<PhotoScreen>();
    showRoot(screen);
    QVActionSheetViewMgr::showActionSheetViewOfTakePhoto(screen);
    EXPECT_TRUE(screen->presentedViewController());
    QVActionSheetViewMgr::dismissActionSheetView();
    // Checked without advancing the clock: this dismissal is not animated.
    EXPECT_FALSE(screen->presentedViewController());
    // Closing through the manager is not a choice, so the delegate does not hear of the cancel
    // button.
    EXPECT_TRUE(screen->picked.empty());
}

// ---- Golden pictures

TEST_F(ActionSheetScreenTest, RendersLikeGoldenOnNarrowAndTallScreens) {
    for (int sizeClass : {1, 2, 5}) {
        Screen::mainScreen().setSizeClass(sizeClass);
        host = showRoot();
        auto title = View::make<Label>(Rect{20, 80, 300, 30});
        title->setText("定时转入管理");
        host->view()->addSubview(title);
        // Type 1 on the first row puts the marker into the picture as well. The block may be null
        // because nothing is tapped.
        QVActionSheetViewMgr::showActionSheetViewInViewController(
            host, items({{"修改定时转入", 1}, {"终止定时转入", 2}, {"取消", 2}}), nullptr);
        // Renders only after the slide has ended, so the sheet is at its resting place.
        advance(0.3);
        auto picture = platform::render::renderView(*window_, 2);
        ASSERT_TRUE(picture);
        const std::string path = std::string(KQVSourceDir) +
                                 "/tests/app/QVBaseUI/golden/action_sheet_class" +
                                 std::to_string(sizeClass) + ".png";
        // Written before the file is read back, so an update run compares the picture with itself
        // and also makes files that do not exist yet.
        if (qvtest::goldenUpdateRequested()) qvtest::writeGoldenFile(path, picture->pngData());
        auto golden = platform::media::Image::imageWithData(qvtest::readGoldenFile(path), 2);
        ASSERT_TRUE(golden) << "missing " << path << " (QV_UPDATE_GOLDEN=1 makes it)";
        // Sizes must agree first, as the pixel buffers are compared with each other below.
        ASSERT_EQ(golden->pixelWidth(), picture->pixelWidth());
        ASSERT_EQ(golden->pixelHeight(), picture->pixelHeight());
        // Tolerant of antialiasing differences between font builds, not of layout changes.
        const auto& a = golden->pixels();
        const std::size_t differing = qvtest::countDifferingPixels(a, picture->pixels(), 48);
        // Pixels take 4 bytes each, so size / 4 is their number. Fewer than 0.2 percent may
        // differ: in a picture of 1,000,000 pixels, 1,999 pass and 2,000 fail.
        EXPECT_LT(double(differing) / double(a.size() / 4), 0.002) << "class " << sizeClass;
        QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(nullptr);
        advance(0.3);
        window_->removeFromScreen();
    }
}

}  // namespace
