// The home presenter's bars: the notice bar per record and its unfolding, the
// restricted-purchase bar per record and login, the plan layer's kept record, and the
// activity button's picture.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCache/QVImageCache.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVHome/Controller/QVCommonRestrictionBuyTipsController.h"
#include "QVHome/Controller/QVHomeEvent.h"
#include "QVHome/Controller/QVHomePlanLayerViewController.h"
#include "QVHome/Model/QVHomeMgr.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"
#include "platform/ui/Screen.h"
#include "tests/support/QVLoopbackWait.h"
#include "tests/support/QVTestEnvironment.h"
#if __has_include("server/QVTestServer.h")
#include "server/QVTestServer.h"
// Defined only where the test server's header can be found. The download test at the end is
// compiled under it, and the other tests build and run without a server.
#define QV_HOME_BARS_HAVE_SERVER 1
#endif

namespace {

using namespace platform::ui;

// The screen's side of the bars: the bar's close takes it out of its parent.
struct BarsEventInterface : QVHomeEventInterface {
    // One list for all kinds of event, so a test can check the order between them as well as their
    // number.
    std::vector<std::string> calls;
    void handleBannerEvent(const std::string&, std::int64_t) override {}
    void handleViewDetailEvent() override {}
    void handleBuyImmediatelyEvent() override {}
    void handleBuyEvent() override {}
    void handleWithdrawEvent() override {}
    void handleOpenWebViewEvent(const std::string& link) override {
        calls.push_back("web " + link);
    }
    void handleHomeEarningsEvent(QVHomeEarningsEventType,
                                 const std::shared_ptr<QVHomeRowObject>&) override {}
    void handleOpenAnnouncementListEvent() override {}
    void handleHomeSecurityEvent(const std::string&) override {}
    // Both links are cut here, the view's and the controller's, because barIsUp() looks at both.
    // The presenter relies on this handler to take the bar down.
    void handleCloseHomeRestrictionBuyViewControllerEvent(
        const std::shared_ptr<ViewController>& viewController) override {
        calls.push_back("close bar");
        viewController->view()->removeFromSuperview();
        viewController->removeFromParentViewController();
    }
    // Notes only whether a record came along, not which one; the null case gives "none".
    void handleHomePlanLayerMainButtonEvent(const std::shared_ptr<QVHomeRowObject>& item) override {
        calls.push_back(std::string("plan main ") + (item ? "record" : "none"));
    }
    void handleHomePlanLayerSecondButtonEvent(
        const std::shared_ptr<QVHomeRowObject>& item) override {
        calls.push_back(std::string("plan second ") + (item ? "record" : "none"));
    }
};

// The presenter is given loose views and constraints in place of a loaded screen. The fixture
// keeps its own pointers to them, so the tests can read what the presenter wrote.
class QVHomePresenterBarsTest : public ::testing::Test {
  protected:
    qvtest::QVTestEnvironment env_;
    std::shared_ptr<QVHomePresenter> presenter_ = std::make_shared<QVHomePresenter>();
    std::shared_ptr<BarsEventInterface> events_ = std::make_shared<BarsEventInterface>();
    std::shared_ptr<ViewController> home_ = ViewController::make<ViewController>();
    std::shared_ptr<View> container_ = View::make<View>(Rect{0, 0, 300, 30});
    std::shared_ptr<Button> textButton_ = View::make<Button>(Rect{20, 0, 100, 30});
    std::shared_ptr<Button> iconButton_ = View::make<Button>(Rect{0, 0, 30, 30});
    std::shared_ptr<QVNavigationBar> bar_ = View::make<QVNavigationBar>(Rect{0, 0, 375, 64});
    // Both widths start at 100, a value the presenter has to overwrite: the tests expect 18 for an
    // empty title and more than 18 for a real one.
    LayoutConstraintPtr textWidth_ = fixedConstraint(textButton_, LayoutAttribute::Width, 100);
    LayoutConstraintPtr containerWidth_ = fixedConstraint(container_, LayoutAttribute::Width, 100);
    // These two constants carry the fold: both are 0 when the notice is open, and they go
    // negative, to the left, when it is folded.
    LayoutConstraintPtr textLeft_ = pinConstraint(textButton_, LayoutAttribute::Leading, container_,
                                                  LayoutAttribute::Leading, 0);
    LayoutConstraintPtr halfCircleLeft_ = pinConstraint(iconButton_, LayoutAttribute::Leading,
                                                        container_, LayoutAttribute::Leading, 0);

    void SetUp() override {
        // All tests here run on one screen class, so their layout numbers belong to class 3 alone.
        Screen::mainScreen().setSizeClass(3);
        container_->addSubview(textButton_);
        container_->addSubview(iconButton_);
        presenter_->setHomeEventInterface(events_);
        presenter_->setHomeNoticeContainerView(container_);
        presenter_->setHomeNoticeTextButton(textButton_);
        presenter_->setHomeNoticeIconButton(iconButton_);
        presenter_->setNavigationBar(bar_);
        presenter_->setHomeNoticeTextButtonWidthLayoutConstraint(textWidth_);
        presenter_->setHomeNoticeContainerTextButtonWidthLayoutConstraint(containerWidth_);
        presenter_->setHomeNoticeTextButtonLeftLayoutConstraint(textLeft_);
        presenter_->setHomeNoticeHalfCircleImageViewLeftLayoutConstraint(halfCircleLeft_);
        // Not kept in the fixture; the picture test gets the button back from the presenter.
        presenter_->setHomeRedEnvelopeButton(View::make<Button>(Rect{0, 0, 60, 60}));
    }

    // Login is a matter of the shared account alone: the presenter is not told, and finds out when
    // the next record arrives.
    static void logIn() {
        QVUserAccount::sharedUserAccount().saveUserAccount("61", "token-61", "13800000061");
    }
    static std::shared_ptr<QVHomeNoticeItem> notice(std::int64_t showType, std::int64_t jumpType,
                                                    const std::string& title) {
        auto item = std::make_shared<QVHomeNoticeItem>();
        item->announcementShowType = showType;
        item->announcementJumpType = jumpType;
        item->title = title;
        return item;
    }
    // Tips and link are the same in every record, so a difference in the bar comes from the show
    // type, the title or the login.
    static std::shared_ptr<QVHomeRestrictionBuyItem> restriction(std::int64_t showType,
                                                                 const std::string& title) {
        auto item = std::make_shared<QVHomeRestrictionBuyItem>();
        item->restrictionBuyShowType = showType;
        item->restrictionBuyTitle = title;
        item->restrictionBuyTips = "今日额度已满";
        item->restrictionBuyLinkUrl = "https://m.qvwealth.test/limit";
        return item;
    }
    static std::shared_ptr<QVHomePlanLayerItem> plan(std::int64_t showType,
                                                     const std::string& recordId) {
        auto item = std::make_shared<QVHomePlanLayerItem>();
        item->layerShowType = showType;
        item->recordId = recordId;
        return item;
    }
    // The other two overloads wrap their record in a one-entry map under its own key and end here,
    // so records take the same way in as a whole reply. The home controller passed along is the
    // one barIsUp() expects as the bar's parent.
    void arrive(QVHomeExtras extras) { presenter_->updateHomePresenter(home_, extras); }
    void arrive(std::shared_ptr<QVHomeRestrictionBuyItem> record) {
        arrive(QVHomeExtras{{KQVHomeRestrictionBuyItem, std::move(record)}});
    }
    void arrive(std::shared_ptr<QVHomePlanLayerItem> record) {
        arrive(QVHomeExtras{{KQVHomePlanLayerItem, std::move(record)}});
    }
    // True only if the bar is attached both as a child controller and as a subview of the home
    // screen; with one of the two links cut it counts as down.
    bool barIsUp() const {
        auto bar = presenter_->commonRestrictionBuyTipsController();
        return bar->parentViewController() == home_ && bar->view()->superview() == home_->view();
    }
    double titlePictureAlpha() const { return bar_->titleImageView()->alpha(); }
};

TEST_F(QVHomePresenterBarsTest, NoticeBarShowsPerRecord) {
    struct Case {
        std::int64_t showType, jumpType;
        const char* title;
        bool startHidden;
        bool hidden;
    };
    // Where a record should change the bar, it starts in the opposite state, so the change can be
    // seen. Where nothing should change, start and result are the same: the empty title with jump
    // type 1, and both rows of show type 3.
    const Case cases[] = {
        {0, 0, "公告", false, true},
        {1, 0, "公告", true, false},
        {1, 1, "", true, true},  // an empty title with jump type 1 stays hidden
        {2, 0, "公告", false, true},
        {2, 1, "公告", true, false},  // jump type 1 with a title overrides show type 2
        {3, 0, "公告", true, true},   // another show type leaves the bar as it was
        {3, 0, "公告", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.showType) + "/" + std::to_string(c.jumpType) + " \"" +
                     c.title + "\"");
        container_->setHidden(c.startHidden);
        presenter_->updateHomeNoticeItem(notice(c.showType, c.jumpType, c.title));
        EXPECT_EQ(container_->isHidden(), c.hidden);
        // While the notice bar is hidden nothing covers the navigation bar's title picture, so it
        // must be fully opaque.
        if (c.hidden) {
            EXPECT_EQ(titlePictureAlpha(), 1);
        }
        // The title is written whatever the show type, so a hidden bar carries the new text too.
        EXPECT_EQ(textButton_->titleForState(ControlStateNormal), c.title);
    }
    // A missing record is treated like one with nothing to show: the bar goes and the widths
    // shrink to the bare margin.
    presenter_->updateHomeNoticeItem(nullptr);
    EXPECT_TRUE(container_->isHidden());
    EXPECT_EQ(textWidth_->constant(), 18);  // an empty title: 0 + 18
    EXPECT_EQ(containerWidth_->constant(), 18);
}

TEST_F(QVHomePresenterBarsTest, NoticeUnfoldsOnceWhileAnimating) {
    presenter_->updateHomeNoticeItem(notice(1, 0, "新功能上线"));
    // Measured and not written as a number, since it depends on the font; the same value is needed
    // below for the folded position.
    const double width = textWidth_->constant();
    // The title's width comes on top of the fixed 18, so a text that was not measured would give
    // exactly 18.
    EXPECT_GT(width, 18);
    EXPECT_EQ(containerWidth_->constant(), width);

    // Two quick taps: the second comes while the first animates and is dropped.
    presenter_->handleHomeNoticeIconButtonEvent(iconButton_);
    presenter_->handleHomeNoticeIconButtonEvent(iconButton_);
    // The flag turns at the tap, not at the end of the animation. Had the second tap counted, it
    // would have turned it back to false.
    EXPECT_TRUE(presenter_->isHomeNoticeExpand());
    EXPECT_TRUE(presenter_->isAnimating());
    // Moves the run loop's clock past the end of the animation, with no real waiting.
    platform::RunLoop::main().advance(0.3);
    EXPECT_FALSE(presenter_->isAnimating());
    EXPECT_TRUE(presenter_->isHomeNoticeExpand());
    EXPECT_EQ(textLeft_->constant(), 0);
    EXPECT_EQ(halfCircleLeft_->constant(), 0);
    EXPECT_EQ(titlePictureAlpha(), 0);
    // Whatever turn the icon makes on the way, it must end untransformed, as only the picture
    // tells open from closed.
    EXPECT_TRUE(iconButton_->transform().isIdentity());
    EXPECT_EQ(iconButton_->imageForState(ControlStateNormal),
              platform::media::Image::named("homenoticeclose"));

    // Setting the property folds the notice through the same animation as a tap. The text goes
    // left by its own full width and the half circle by 11, so only the icon's end stays in sight.
    presenter_->setIsHomeNoticeExpand(false);
    platform::RunLoop::main().advance(0.3);
    EXPECT_FALSE(presenter_->isAnimating());
    EXPECT_EQ(textLeft_->constant(), -width);
    EXPECT_EQ(halfCircleLeft_->constant(), -11);
    EXPECT_EQ(titlePictureAlpha(), 1);
    EXPECT_EQ(iconButton_->imageForState(ControlStateNormal),
              platform::media::Image::named("homenoticeplus"));
}

TEST_F(QVHomePresenterBarsTest, RestrictionBarFollowsRecordLoginAndClose) {
    // A visitor never gets the bar.
    arrive(restriction(1, "限购"));
    EXPECT_FALSE(barIsUp());

    logIn();
    // The same kind of record as before; only the login differs, so it alone decides.
    arrive(restriction(1, "限购"));
    ASSERT_TRUE(barIsUp());
    // The presenter keeps one bar controller through all the records, so this pointer stays good
    // to the end of the test and its close button can be tapped much later.
    auto bar = presenter_->commonRestrictionBuyTipsController();
    EXPECT_EQ(bar->restrictionBuyTitleLabel()->text(), "限购");
    // The bar spans the screen, 50 points high, starting 20 points from the top.
    EXPECT_EQ(bar->view()->frame(), (Rect{0, 20, QVDeviceInfo::screenWidth(), 50}));
    // An empty title keeps the one shown.
    arrive(restriction(1, ""));
    EXPECT_EQ(bar->restrictionBuyTitleLabel()->text(), "限购");
    // Opens the link of the record shown; this is the first entry in the list of calls checked at
    // the end.
    bar->restrictionBuyButton()->sendActionsForControlEvents(ControlEventTouchUpInside);

    // An entry of another kind is skipped; the others are still handled.
    arrive(QVHomeExtras{{KQVHomeRestrictionBuyItem, plan(1, "p9")},
                        {KQVHomePlanLayerItem, plan(1, "p9")}});
    // The plan record under the restriction key is passed over and not read as an order to hide,
    // so the bar from before stays.
    EXPECT_TRUE(barIsUp());
    EXPECT_EQ(presenter_->homePlanLayerItem()->recordId, "p9");
    // A record without show type 1 takes it away; a reply without a record changes nothing.
    arrive(restriction(0, "限购"));
    EXPECT_FALSE(barIsUp());
    arrive(restriction(1, "限购"));
    // An empty reply differs from a record with show type 0: only the latter is a statement about
    // the bar.
    arrive(QVHomeExtras{});
    EXPECT_TRUE(barIsUp());

    // Closed by the user: later replies do not bring it back until the next login.
    bar->restrictionBuyCloseButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(barIsUp());
    // The close is remembered in this flag, and the next reply with show type 1 must respect it.
    EXPECT_TRUE(presenter_->restrictionBuyViewHiden());
    arrive(restriction(1, "限购"));
    EXPECT_FALSE(barIsUp());
    // The flag is cleared by hand here instead of through a new login, which shows that nothing
    // else was holding the bar back.
    presenter_->setRestrictionBuyViewHiden(false);
    arrive(restriction(1, "限购"));
    EXPECT_TRUE(barIsUp());
    // One "close bar" is from the record with show type 0 and the other from the user's tap.
    // Replies that came while the bar was already down add none.
    EXPECT_EQ(events_->calls, (std::vector<std::string>{"web https://m.qvwealth.test/limit",
                                                        "close bar", "close bar"}));
}

TEST_F(QVHomePresenterBarsTest, PlanLayerKeepsOnlyANewShownRecord) {
    auto first = plan(1, "p1");
    arrive(first);
    EXPECT_FALSE(presenter_->homePlanLayerItem());  // a visitor keeps nothing

    logIn();
    // The id of the last layer shown is kept in the user defaults; p0 is put there before the
    // records arrive, so a record with that id counts as seen.
    platform::UserDefaults::standardUserDefaults().setObject(std::string("p0"),
                                                             "HomePlanLayerRecordId");
    // The rows build on each other: p1 is kept, the next three leave p1 in place, and p3 then
    // replaces it. A record needs show type 1, an id that is not empty and one other than the
    // stored p0.
    const std::pair<std::shared_ptr<QVHomePlanLayerItem>, bool> cases[] = {
        {plan(1, "p1"), true}, {plan(0, "p2"), false},
        {plan(1, ""), false},  {plan(1, "p0"), false},  // the record already shown
        {plan(1, "p3"), true},
    };
    for (const auto& [record, kept] : cases) {
        SCOPED_TRACE(record->recordId);
        // Taken before the record arrives, because a rejected record must leave the very same
        // object in place, not clear it.
        auto before = presenter_->homePlanLayerItem();
        arrive(record);
        EXPECT_EQ(presenter_->homePlanLayerItem(), kept ? record : before);
    }

    // The layer's buttons act on the record held at the moment of the tap.
    auto layer = presenter_->planLayerViewController();
    // Asking twice gives the same controller: it is made once and kept, so its buttons stay wired
    // to the presenter.
    EXPECT_EQ(layer, presenter_->planLayerViewController());
    layer->mainButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    layer->secondButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(events_->calls, (std::vector<std::string>{"plan main record", "plan second record"}));
}

#ifdef QV_HOME_BARS_HAVE_SERVER
TEST_F(QVHomePresenterBarsTest, ActivityPictureIsFetchedOnceUntilItFails) {
    QVTestServer server;
    // Without a server every wait below would run out, so the test stops here with the server's
    // own message.
    ASSERT_TRUE(server.isRunning()) << server.error();
    std::string base = server.baseURL();
    base.erase(base.size() - 4);  // "…/app/" to "…/"
    auto activity = [](std::int64_t status, const std::string& url) {
        auto item = std::make_shared<QVHomeActivityItem>();
        item->homeActivityButtonStatus = status;
        item->activityIconUrl = url;
        return item;
    };
    auto button = presenter_->homeRedEnvelopeButton();
    // Status 0 hides the button, whatever the address says.
    presenter_->setUpHomeActivityItem(activity(0, ""));
    EXPECT_TRUE(button->isHidden());

    const std::string picture = base + "home/img/activity.png";
    presenter_->setUpHomeActivityItem(activity(1, picture));
    EXPECT_FALSE(button->isHidden());
    // The download ends on the run loop, so the loop must be turned until the flag comes on; the
    // button is shown before that.
    ASSERT_TRUE(qvRunLoopUntil([&] { return presenter_->isLoadImageSuccess(); }));
    ASSERT_TRUE(button->imageForState(ControlStateNormal));

    // The same address after a good download asks nothing again: a new request would first
    // empty the button (the cache no longer holds the picture).
    QVImageCache::sharedImageCache().removeAllObjects();
    presenter_->setUpHomeActivityItem(activity(1, picture));
    EXPECT_TRUE(button->imageForState(ControlStateNormal));
    EXPECT_TRUE(presenter_->isLoadImageSuccess());
    EXPECT_EQ(presenter_->activityIconUrl(), picture);

    // A picture that did not come leaves the flag off, so the next reply asks again.
    const std::string missing = base + "home/img/none.png";
    // A new address takes the flag down at once and is stored at once. Both are read before the
    // loop turns again, so they show the state just after the request was made.
    presenter_->setUpHomeActivityItem(activity(1, missing));
    EXPECT_EQ(presenter_->activityIconUrl(), missing);
    EXPECT_FALSE(presenter_->isLoadImageSuccess());
    // The cache was emptied above, so this is a real download; it also puts the picture back into
    // the cache, which the last part depends on.
    presenter_->setUpHomeActivityItem(activity(1, picture));
    ASSERT_TRUE(qvRunLoopUntil([&] { return presenter_->isLoadImageSuccess(); }));
    EXPECT_TRUE(button->imageForState(ControlStateNormal));

    // A failed download for an address already replaced leaves the current state alone: the
    // cached picture answers at once, the missing one fails afterwards. Other tests' requests
    // may still be about, so wait for a fall in the count after ours raised it.
    int last = -1;
    bool raised = false, fell = false;
    platform::HttpClient::setNetworkActivityHandler([&](int count) {
        if (count > last && count > 0) raised = true;
        // Reports of 1 and then 0 set first raised, then fell. A fall before any rise is ignored,
        // as it belongs to an older request.
        if (raised && count < last) fell = true;
        last = count;
    });
    presenter_->setUpHomeActivityItem(activity(1, missing));
    // Called with no turn of the loop in between, so the missing address is already replaced when
    // its failure arrives.
    presenter_->setUpHomeActivityItem(activity(1, picture));
    // True without running the loop: the picture can only have come from the cache.
    EXPECT_TRUE(presenter_->isLoadImageSuccess());
    ASSERT_TRUE(qvRunLoopUntil([&] { return fell; }));
    // The count may fall before the failure has reached the presenter, so the loop is emptied
    // first; otherwise the checks below could pass too early.
    while (platform::RunLoop::main().runOnce() != 0) {
    }
    // The handler refers to local variables of this test, so it is taken off once the wait is
    // over.
    platform::HttpClient::setNetworkActivityHandler(nullptr);
    // Had the late failure been taken for the current address, the flag would be off here.
    EXPECT_TRUE(presenter_->isLoadImageSuccess());
    EXPECT_EQ(presenter_->activityIconUrl(), picture);
}
#endif

}  // namespace
