// The layer screens' constraint layouts on every screen-size class, and the birthday
// layer's close block, button path and song as the queue puts the layer up.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVLayerMgr/Model/QVLayerRequests.h"
#include "QVLayerMgr/QVBirthday/QVLayerBirthdayMgr.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVNotification/QVLayerNotificationMgr.h"
#include "QVLayerMgr/QVNotification/QVNotificationViewController.h"
#include "QVLayerMgr/QVOpenNotice/QVOpenNoticeViewController.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "QVShake/Model/QVAudioPlayerMgr.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/GoldenImage.h"

namespace {

using nlohmann::json;
namespace ui = platform::ui;

// ---- Layouts per screen-size class

struct ClassRow {
    // Passed to setSizeClass(), while width and height only reach the view's frame through
    // loaded(), so each row has to pair a class with its own screen size.
    int sizeClass;
    double width, height;  // the screen
    // Open-notifications prompt: card width, text width, buttons' height, text top.
    double cardWidth, textWidth, buttonHeight, textTop;
    // Birthday layer: the close control's top distance.
    double closeTop;
};

// Class 3 (375 x 667) is the base. Widths scale with the screen's width: 290 * 320 / 375 =
// 247.4667 on class 1. The button height and text top scale with its height: 45 * 480 / 667 =
// 32.3838 and 30 * 480 / 667 = 21.5892. Class 2 breaks the pattern with a text top of 20, where
// scaling would give about 25.55. The close distances are plain values per class, not scaled ones.
const ClassRow kClasses[] = {
    {1, 320, 480, 247.4667, 213.3333, 32.3838, 21.5892, 15},
    {2, 320, 568, 247.4667, 213.3333, 38.3208, 20, 30},
    {3, 375, 667, 290, 250, 45, 30, 60},
    {4, 414, 736, 320.16, 276, 49.6552, 33.1034, 60},
    {5, 375, 812, 290, 250, 54.7826, 36.5217, 60},
};

// The table's figures are rounded to four decimals, so comparisons need a tolerance wider than
// that rounding.
constexpr double kTol = 0.001;

// Uses EXPECT rather than ASSERT, so one wrong rectangle reports all of its differing edges in a
// single run; what tells which view it was.
void expectRect(const ui::Rect& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.origin.x, x, kTol) << what;
    EXPECT_NEAR(r.origin.y, y, kTol) << what;
    EXPECT_NEAR(r.size.width, w, kTol) << what;
    EXPECT_NEAR(r.size.height, h, kTol) << what;
}

// Tests here change the size class of the one shared main screen, so the fixture puts it back
// after each test.
class QVLayerLayoutTest : public QVEntriesTest {
  protected:
    void TearDown() override {
        // Without this the last size class a test chose would carry over into the next test in the
        // process.
        ui::Screen::mainScreen().reset();
        QVEntriesTest::TearDown();
    }
    // A screen loaded on the row's class, its view over the whole screen.
    template <class T>
    static std::shared_ptr<T> loaded(std::shared_ptr<T> vc, const ClassRow& row) {
        // The frame has to be set before the layout pass, because the constraints are solved
        // against the view's size at that moment. Callers choose the size class before they create
        // the controller.
        vc->view()->setFrame(ui::Rect{0, 0, row.width, row.height});
        vc->view()->layoutIfNeeded();
        return vc;
    }
};

TEST_F(QVLayerLayoutTest, OpenNoticeCardScalesPerSizeClass) {
    for (const auto& row : kClasses) {
        SCOPED_TRACE(row.sizeClass);
        // Set before the controller is made, so that whatever it reads from the screen while
        // loading already belongs to this row.
        ui::Screen::mainScreen().setSizeClass(row.sizeClass);
        auto vc = loaded(QVOpenNoticeViewController::fromInterfaceFile(), row);
        EXPECT_NEAR(vc->contentViewWidthConstraint()->constant(), row.cardWidth, kTol);
        EXPECT_NEAR(vc->noticeInfoLabelWidthConstraint()->constant(), row.textWidth, kTol);
        EXPECT_NEAR(vc->bottomButtonHeightConstraint()->constant(), row.buttonHeight, kTol);
        EXPECT_NEAR(vc->noticeInfoLabelTopConstraint()->constant(), row.textTop, kTol);

        // The card is centred; its height follows from text (90) + 20 + the buttons.
        const double cardHeight = row.textTop + 90 + 20 + row.buttonHeight;
        // On class 3 the height is 30 + 90 + 20 + 45 = 185, which puts the card at x = (375 - 290)
        // / 2 = 42.5 and y = (667 - 185) / 2 = 241.
        expectRect(vc->containerView()->frame(), (row.width - row.cardWidth) / 2,
                   (row.height - cardHeight) / 2, row.cardWidth, cardHeight, "card");
        // From here on the frames are relative to the card, not the screen: on class 3 the text
        // starts at x = (290 - 250) / 2 = 20.
        expectRect(vc->noticeInfoLabel()->frame(), (row.cardWidth - row.textWidth) / 2, row.textTop,
                   row.textWidth, 90, "text");
        // The two buttons split the card's bottom edge without a gap. On class 3 cancel covers x 0
        // to 145 and ok 145 to 290, both from y = 140.
        expectRect(vc->cancelBtn()->frame(), 0, cardHeight - row.buttonHeight, row.cardWidth / 2,
                   row.buttonHeight, "cancel");
        expectRect(vc->okBtn()->frame(), row.cardWidth / 2, cardHeight - row.buttonHeight,
                   row.cardWidth / 2, row.buttonHeight, "ok");
        // Frames can come out right even when the solver had to drop a constraint, so conflicts
        // are looked for separately.
        for (const auto& c : vc->view()->constraints())
            EXPECT_FALSE(c->isBroken()) << c->description();
    }
}

// Unlike the prompt's card, the envelope keeps one size, 304 x 386, on every class; only its
// centring and the close control's top distance change. On class 1 that leaves 8 points at each
// side and 47 above and below.
TEST_F(QVLayerLayoutTest, BirthdayEnvelopeAndClosePerSizeClass) {
    for (const auto& row : kClasses) {
        SCOPED_TRACE(row.sizeClass);
        ui::Screen::mainScreen().setSizeClass(row.sizeClass);
        auto vc = loaded(ui::ViewController::make<QVBirthdayViewController>(), row);
        EXPECT_EQ(vc->envelopeViewWidthConstraint()->constant(), 304);
        EXPECT_EQ(vc->envelopeViewHeightConstraint()->constant(), 386);
        EXPECT_EQ(vc->closeButtonTopConstraint()->constant(), row.closeTop);
        expectRect(vc->envelopeView()->frame(), (row.width - 304) / 2, (row.height - 386) / 2, 304,
                   386, "envelope");
        // A 36-point control starting 50 from the right edge leaves a 14-point margin: on a
        // 320-wide screen it spans 270 to 306.
        expectRect(vc->closeButton()->frame(), row.width - 50, row.closeTop, 36, 36, "close");
        EXPECT_TRUE(vc->navigationBar()->isHidden());
    }
}

// A card's close control comes to rest on the card, on every screen class, for a picture and
// a web page alike: never out on the dimmed screen over the home page's own controls.
TEST_F(QVLayerLayoutTest, NotificationCloseRestsOnTheCard) {
    for (int sizeClass : {1, 2, 5}) {
        for (std::uint64_t kind : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "class " << sizeClass << " kind " << kind);
            ui::Screen::mainScreen().setSizeClass(sizeClass);
            settle();
            auto info = std::make_shared<QVPopupNotificationInfo>();
            info->showStatus = 1;
            info->notificationId = "n1";
            info->notificationType = kind;
            info->imageUrl = "";
            info->h5Url = "";
            auto vc = ui::ViewController::make<QVNotificationViewController>();
            vc->setPopupNotificationInfo(info);
            vc->showInViewController(main_);
            settle(1);  // the wait and the drop
            // The two frames are compared as they stand, so the card and the close control must
            // share one superview's coordinates for the checks below to mean anything.
            const ui::Rect card = vc->containerView()->frame();
            const ui::Rect close = vc->closeButton()->frame();
            EXPECT_FALSE(vc->closeButton()->isHidden());
            // Checked ahead of the edges: a card still on its way down would make the comparison
            // with the close control meaningless.
            EXPECT_NEAR(card.midY(), vc->view()->bounds().midY(), kTol) << "the card came to rest";
            EXPECT_GE(close.minX(), card.minX());
            EXPECT_LE(close.maxX(), card.maxX());
            EXPECT_GE(close.minY(), card.minY());
            EXPECT_LE(close.maxY(), card.maxY());
            // Each pass closes its own card and waits until it has left main_, so the next class
            // and kind start without a leftover child.
            vc->handleCloseNotificationPopWindownEvent();
            settle(1);
            EXPECT_FALSE(vc->parentViewController());
        }
    }
}

TEST_F(QVLayerLayoutTest, OpenNoticeCardIsPlacedAgainAfterSlidingOut) {
    auto vc = QVOpenNoticeViewController::fromInterfaceFile();
    vc->showInViewController(main_);
    // Read straight after showing, with no layout call in between: showInViewController() has to
    // leave the card in its final place.
    const ui::Rect placed = vc->containerView()->frame();
    vc->hideNotificationOperationView();
    // The frame takes its end value at once, before the animation time has run; the controller is
    // only detached after settle().
    EXPECT_LT(vc->containerView()->frame().maxY(), 0) << "slid above the top edge";
    settle();
    EXPECT_FALSE(vc->parentViewController());
    // Shown again: the card is back in the middle, laid out by its constraints.
    vc->showInViewController(main_);
    expectRect(vc->containerView()->frame(), placed.origin.x, placed.origin.y, placed.size.width,
               placed.size.height, "card");
    // If this were true, constraints derived from the card's frame would compete with its own, and
    // later layouts could hold it where the slide left it.
    EXPECT_FALSE(vc->containerView()->translatesAutoresizingMaskIntoConstraints());
    vc->hideNotificationOperationView();
    settle();
}

// Both screens as shown over the main frame, on the narrow, the short and the tall class.
TEST_F(QVLayerLayoutTest, GoldenPromptAndBirthdayLayer) {
    auto expectGolden = [&](const std::string& name) {
        // Pending layout has to be finished before rendering, or the picture would show frames
        // from before the last change.
        window_->layoutIfNeeded();
        const std::string path =
            std::string(KQVSourceDir) + "/tests/app/QVLayerMgr/golden/" + name + ".png";
        // The whole window is rendered at scale 2, so the main frame behind the layer is part of
        // the comparison too.
        qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path, name);
    };
    for (int sizeClass : {2, 5, 1}) {
        SCOPED_TRACE(sizeClass);
        ui::Screen::mainScreen().setSizeClass(sizeClass);
        settle();
        const std::string suffix = "_class" + std::to_string(sizeClass);

        auto prompt = QVOpenNoticeViewController::fromInterfaceFile();
        prompt->showInViewController(main_);
        expectGolden("open_notice" + suffix);
        // Taken down by hand rather than through its hide animation, so that nothing of the prompt
        // is left in the window when the birthday layer is rendered.
        prompt->view()->removeFromSuperview();
        prompt->removeFromParentViewController();

        auto birthday = ui::ViewController::make<QVBirthdayViewController>();
        birthday->setBirthdayModel(QVBirthdayModel::fromJson(
            {{"isBirthdayDuration", 1},
             {"birthdayLayerType", 2},
             {"birthdayLayerName", "亲爱的小王"},
             {"birthdayLayerDesc", "今天是你好友的生日，快去送上祝福吧"},
             {"friendsBirthdayInfo", {{{"title", "小李"}}, {{"title", "小张"}}}}}));
        birthday->showInViewController(main_);
        settle(3);  // the envelope's whole opening sequence
        expectGolden("birthday_layer" + suffix);
        birthday->view()->removeFromSuperview();
        birthday->removeFromParentViewController();
        // Removing the views by hand skips the layer's own close path, so the shared player
        // manager is dropped here to give the next pass a fresh one.
        platform::ProcessState::resetInstance("QVAudioPlayerMgr");
    }
}

// Once the envelope has opened, the letter's words show whole and clear of the sparkles, and
// the letter is where it is drawn: a touch on its friends' row reaches the row.
TEST_F(QVLayerLayoutTest, TheOpenLetterIsWholeAndWhereItIsDrawn) {
    struct Case {
        int kind;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {1, "生日快乐", "祝您生日快乐"},
        {2, "亲爱的小王", "今天是你好友的生日，快去送上祝福吧"},
    };
    // Both layer types run through the same checks, one with a short text and one with a longer
    // text that is more likely to be cut off or to reach the sparkles.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto birthday = ui::ViewController::make<QVBirthdayViewController>();
        birthday->setBirthdayModel(QVBirthdayModel::fromJson(
            {{"isBirthdayDuration", 1},
             {"birthdayLayerType", c.kind},
             {"birthdayLayerName", c.name},
             {"birthdayLayerDesc", c.text},
             {"friendsBirthdayInfo", {{{"title", "小李"}}, {{"title", "小张"}}}}}));
        birthday->showInViewController(main_);
        settle(3);  // the whole opening sequence
        window_->layoutIfNeeded();
        auto envelope = birthday->envelopeView();
        auto letter = envelope->letterPaperImageView();
        auto sparkles = envelope->shreddedPaperImageView();
        EXPECT_EQ(letter->frame().origin.y, 0) << "risen to the top of its window";

        // Scale 1 makes one pixel equal one point, so a rectangle in the sparkle view's
        // coordinates can index the picture directly.
        auto picture = platform::render::renderView(*sparkles, 1);
        ASSERT_TRUE(picture);
        for (const auto& view : envelope->userDescView()->subviews()) {
            auto words = std::dynamic_pointer_cast<ui::Label>(view);
            // Subviews that are not labels carry no words to check.
            if (!words) continue;
            SCOPED_TRACE(words->text());
            EXPECT_FALSE(words->isTruncated());
            // Takes the area the words really fill, not the whole label, so sparkles over a
            // label's empty margin do not count. It is then converted into the sparkle view's
            // coordinates to match the picture.
            const ui::Rect text = words->convertRectToView(
                words->textRectForBounds(words->bounds(), words->numberOfLines()), sparkles.get());
            // Counts the pixels under the words that are not fully transparent. Edges are cut to
            // whole numbers, so words from x = 10.6 to 20.2 test columns 10 to 19; positions
            // outside the picture are skipped because nothing is drawn there.
            int blotted = 0;
            for (int y = int(text.minY()); y < int(text.maxY()); ++y)
                for (int x = int(text.minX()); x < int(text.maxX()); ++x)
                    if (x >= 0 && y >= 0 && x < picture->pixelWidth() &&
                        y < picture->pixelHeight() && picture->pixelAt(x, y).a > 0)
                        ++blotted;
            EXPECT_EQ(blotted, 0) << "no sparkle lies on the words";
        }
        // A letter without a friends' row skips the touch check.
        if (auto row = envelope->userDescView()->collectionView()) {
            // Converting to a null view gives window coordinates, which is what the window's
            // hitTest() expects.
            const ui::Rect r = row->convertRectToView(row->bounds(), nullptr);
            // hitTest() returns the deepest view at the point, so a cell inside the row is as good
            // as the row itself. A view lying over the row, or a letter whose touch area is not
            // where it is drawn, would give some other view.
            auto touched = window_->hitTest({r.midX(), r.midY()});
            EXPECT_TRUE(touched && (touched == row || touched->isDescendantOfView(row.get())))
                << "a touch on the friends' row reaches it";
        }
        birthday->view()->removeFromSuperview();
        birthday->removeFromParentViewController();
        platform::ProcessState::resetInstance("QVAudioPlayerMgr");
    }
}

// ---- The birthday layer through the queue

class QVBirthdayQueueTest : public QVEntriesTest {
  protected:
    // Brings the queue to a state where it can show a layer: the birthday kind installed,
    // notifications allowed, the main frame on its tab, home data present and a user logged in.
    // handleBirthdayReply() relies on all of this being in place.
    void SetUp() override {
        QVEntriesTest::SetUp();
        QVLayerBirthdayMgr::installLayerKind();
        platform::Device::currentDevice().setAllowedNotificationTypes(
            platform::UserNotificationTypeAlert);
        main_->updateBaseViewType(1);
        QVLayerMgr::shareInstance().setIsHaveHomeNetData(true);
        logIn();
        settle();
    }
    void TearDown() override {
        // The kind is installed on the queue's class, not on this fixture, so it is replaced by an
        // empty one to keep it out of other tests.
        QVLayerMgr::setBirthdayKind({});
        QVEntriesTest::TearDown();
    }

    // A reply with a running birthday event and a notice behind it.
    static void handleBirthdayReply(const std::string& link) {
        auto& queue = QVLayerMgr::shareInstance();
        // Clears what an earlier reply left before the new one is handled, since the same queue
        // instance serves every call.
        queue.resetData();
        queue.setLayerDealingType(QVLayerDealingTypeAll);
        // Both the birthday and the notice are due in this reply, so a test can see which one the
        // queue takes first and whether the other follows.
        queue.handleLayerInfoData(
            {{"control", {{"type", 323}, {"error", 0}}},
             {"data",
              {{"birthdayInfo",
                {{"isBirthdayDuration", 1},
                 {"birthdayEventId", "e1"},
                 {"birthdayLayerType", 1},
                 {"birthdayJumpLinkUrl", link}}},
               {"notificationInfo",
                {{"showStatus", 1}, {"notificationId", "n1"}, {"notificationType", 2}}}}}});
    }
    // Looks the player up afresh on each call and gives null once the song has been stopped and
    // dropped, so callers test it before use.
    static std::shared_ptr<platform::media::AudioPlayer> song() {
        return QVAudioPlayerMgr::sharedInstance().playerForName("birthday.mp3");
    }
    // Recognises the notice by its controller type among the main frame's children, so it also
    // works while the birthday layer is another child.
    bool noticeShown() const {
        for (const auto& child : main_->childViewControllers())
            if (std::dynamic_pointer_cast<QVNotificationViewController>(child)) return true;
        return false;
    }
};

// Runs the three ways out of the layer through one sequence: show, outlast the song, leave, fade,
// then the notice. The exits may differ only in whether a web page opens.
TEST_F(QVBirthdayQueueTest, SongLoopsFromAppearanceUntilTheLayerIsTakenDown) {
    enum class Exit { Close, ButtonWithLink, ButtonWithoutLink };
    struct Row {
        Exit exit;
        const char* link;
        bool opensPage;
    };
    const Row rows[] = {
        {Exit::Close, "http://127.0.0.1/h5/birthday", false},
        {Exit::ButtonWithLink, "http://127.0.0.1/h5/birthday", true},
        {Exit::ButtonWithoutLink, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.exit));
        // Every pass sends the same event e1 and notice n1. The marks stored by the pass before
        // are removed so that both count as unseen again; 10001 is the logged-in test user's id.
        QVBaseLibCommon::clearStateValueWithKey("10001_KQVBirthdayEventIdKey");
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            KQVNotificationPopWindowKey);
        handleBirthdayReply(row.link);
        platform::RunLoop::main().advance(0.1);  // the player gets ready on the next turn
        auto vc = QVLayerBirthdayMgr::shareInstance().birthdayViewController();
        ASSERT_TRUE(vc) << "the birthday comes before the notice";
        ASSERT_TRUE(vc->birthdayLayerCloseBlock());
        ASSERT_TRUE(song());
        EXPECT_TRUE(song()->isPlaying());
        EXPECT_LT(song()->numberOfLoops(), 0) << "loops until stopped";

        // Past the song's own length and the envelope's sequence: still playing.
        settle(song()->duration() + 3);
        // Looked up again because a player that had ended and been dropped during the wait would
        // be null here.
        ASSERT_TRUE(song());
        EXPECT_TRUE(song()->isPlaying());

        if (row.exit == Exit::Close) {
            vc->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        } else {
            // The envelope's button needs the same treatment with and without a link, as the link
            // alone decides whether a page opens.
            vc->envelopeView()->clickButton()->sendActionsForControlEvents(
                ui::ControlEventTouchUpInside);
        }
        // The fade takes 0.5 s; the song stops when it completes.
        platform::RunLoop::main().advance(0.4);
        // At 0.4 s the fade is still running, so both the song and the manager's hold on the
        // screen must remain. The next 0.2 s bring the total to 0.6 s, past the end of the fade.
        EXPECT_TRUE(song() && song()->isPlaying());
        EXPECT_TRUE(QVLayerBirthdayMgr::shareInstance().birthdayViewController());
        platform::RunLoop::main().advance(0.2);
        EXPECT_FALSE(song());
        EXPECT_FALSE(QVLayerBirthdayMgr::shareInstance().birthdayViewController());
        EXPECT_FALSE(vc->parentViewController());

        // The queue was asked while the main frame was still on top: the notice follows.
        EXPECT_TRUE(noticeShown());
        // The flag stays set because the turn passed from the birthday straight to the notice.
        EXPECT_TRUE(QVLayerMgr::shareInstance().isShow());
        // The page is looked for only after pending work has run, while the notice was checked
        // before it: the queue must not wait for the page.
        settle();
        auto page = topAs<QVRecordingWebScreen>();
        EXPECT_EQ(page != nullptr, row.opensPage);
        if (page) {
            // rfind() from position 0 is a prefix test, so the page may add parameters after the
            // link.
            EXPECT_EQ(page->url.rfind(row.link, 0), 0u) << page->url;
            // The main frame has to be on top again, or the next pass could not show its layer.
            root_->popToRootViewControllerAnimated(false);
            settle();
        }
        // Closes the notice left by this pass so that the queue is free when the next reply comes
        // in.
        for (const auto& child : main_->childViewControllers()) {
            if (auto card = std::dynamic_pointer_cast<QVNotificationViewController>(child))
                card->handleCloseNotificationPopWindownEvent();
        }
        settle();
    }
}

TEST_F(QVBirthdayQueueTest, ShowingAgainReplacesTheScreenAndRestartsTheSong) {
    handleBirthdayReply("");
    platform::RunLoop::main().advance(0.1);
    auto first = QVLayerBirthdayMgr::shareInstance().birthdayViewController();
    ASSERT_TRUE(first);
    // Keeping a reference lets the old player be asked after the manager has dropped it. It also
    // keeps its address from being reused, so the later inequality really proves a second player.
    auto firstSong = song();
    ASSERT_TRUE(firstSong);
    // A second show while the first is up drops the first screen and its song at once.
    QVLayerBirthdayMgr::shareInstance().handleShowBirthdayViewControllerEvent();
    auto second = QVLayerBirthdayMgr::shareInstance().birthdayViewController();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->parentViewController());
    EXPECT_FALSE(firstSong->isPlaying());
    // The new player also needs a turn of the run loop before it plays.
    platform::RunLoop::main().advance(0.1);
    ASSERT_TRUE(song());
    EXPECT_NE(song(), firstSong);
    EXPECT_TRUE(song()->isPlaying());
}

// Works on a bare controller without the queue, which shows that leaving the screen is entirely up
// to the block its owner sets.
TEST(QVBirthdayScreen, DismissRunsTheCloseBlockWhenSet) {
    auto vc = ui::ViewController::make<QVBirthdayViewController>();
    vc->dismiss();  // no block: nothing happens
    int closed = 0;
    vc->setBirthdayLayerCloseBlock([&] { ++closed; });
    // Passes the close control as the sender, as a tap would, whereas the call above leaves it
    // out.
    vc->dismiss(vc->closeButton().get());
    EXPECT_EQ(closed, 1);
}

// ---- The layer request's body

TEST_F(QVLayerLayoutTest, LayerRequestBodyFollowsItsFormat) {
    struct Row {
        int sizeClass;
        const char* imageType;
    };
    for (const Row row : {Row{2, "3"}, Row{4, "4"}}) {
        ui::Screen::mainScreen().setSizeClass(row.sizeClass);
        // The logged-out pass has to come first, since logIn() stays in force until the account is
        // reset after the inner loop.
        for (bool loggedIn : {false, true}) {
            if (loggedIn) logIn();
            auto builder = QVLayerBuilder::jsonBuilderWithSelfClass();
            // The body is put together here; postData() below only hands it out.
            builder->buildPostData();
            // The session prefix (its sign is made afresh each time), then the rest in order.
            const std::string body = builder->postData();
            // Logged out, the user and token fields are still sent, just empty, so the order of
            // fields does not change.
            const std::string head = loggedIn ? "userId=10001&token=token-10001&verificationSign="
                                              : "userId=&token=&verificationSign=";
            // The package name is compared in its form-encoded shape; imageType comes from the
            // size class, 3 for class 2 and 4 for class 4.
            const std::string tail = "&" + QVBaseLibCommon::statistics() + "&packageName=" +
                                     QVJsonBuilder::formValue(QVAppInfo::packageName()) +
                                     "&imageType=" + row.imageType;
            EXPECT_EQ(body.rfind(head, 0), 0u) << body;
            // Strictly greater, so the sign has at least one character. It stops the test here
            // because the unsigned subtractions below would wrap round on a shorter body.
            ASSERT_GT(body.size(), head.size() + tail.size());
            EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
            // What remains between head and tail is the sign. Its value changes from call to call,
            // so only its shape can be checked.
            const std::string sign =
                body.substr(head.size(), body.size() - head.size() - tail.size());
            EXPECT_EQ(sign.find('&'), std::string::npos) << "one field between head and tail";
            EXPECT_NE(builder->requestURL().find("v3/loadLayerInfo"), std::string::npos);
        }
        // Drops the logged-in account so that the next size class starts logged out again.
        platform::ProcessState::resetInstance("QVUserAccount");
    }
}

}  // namespace
