// The home presenter's bars beside the feed: the notice bar, the restricted-purchase bar,
// the activity button, the guest's award picture and the plan layer's record.

#include <any>
#include <numbers>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVHome/Controller/QVCommonRestrictionBuyTipsController.h"
#include "QVHome/Controller/QVHomeEvent.h"
#include "QVHome/Controller/QVHomePlanLayerViewController.h"
#include "QVHome/Model/QVHomeMgr.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "QVHome/Presenter/QVHomePresenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"
#include "platform/ui/Animation.h"

using namespace platform::ui;

namespace {

// The user default of the plan layer's last shown record (nothing in the app writes it).
constexpr const char kBarsPlanLayerRecordIdKey[] = "HomePlanLayerRecordId";

// Title and icon are both written for these same three states, so the notice buttons keep one look
// whether normal, highlighted or selected.
constexpr unsigned kBarsNoticeStates[] = {ControlStateNormal, ControlStateHighlighted,
                                          ControlStateSelected};

// The picture is looked up once and shared by the states; a missing button is skipped, so callers
// need no check of their own.
void setBarsNoticeIcon(const std::shared_ptr<Button>& button, const char* name) {
    if (!button) return;
    auto image = platform::media::Image::named(name);
    for (unsigned state : kBarsNoticeStates) button->setImage(image, state);
}

bool homeBarsLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }

// The extras' entry under the key when it holds the record the key names.
template <class T>
std::shared_ptr<T> barsExtrasRecord(const QVHomeExtras& extras, const char* key) {
    // An absent key, a value of another type and a stored null pointer all come back as null, so
    // callers need a single test.
    auto it = extras.find(key);
    if (it == extras.end()) return nullptr;
    // The pointer form of any_cast gives null on a type mismatch where the reference form would
    // throw. The stored type must be exactly shared_ptr<T>; a shared_ptr to a derived type does
    // not match.
    if (const auto* record = std::any_cast<std::shared_ptr<T>>(&it->second)) return *record;
    return nullptr;
}

void setBarsTitlePictureAlpha(const std::shared_ptr<QVNavigationBar>& bar, double alpha) {
    if (!bar) return;
    if (auto title = bar->titleImageView()) title->setAlpha(alpha);
    // Without a title picture the bar shows its title as text, which the notice covers.
    if (auto title = bar->barTitleLabel()) title->setAlpha(alpha);
}

}  // namespace

// Each entry is handled on its own. A missing object or entry leaves the matching bar as it is, so
// an update may carry only some of the records.
void QVHomePresenter::updateHomePresenter(const std::shared_ptr<ViewController>& parent,
                                          const std::optional<QVHomeExtras>& object) {
    if (!object) return;
    const auto& extras = *object;
    // An entry of another kind than its key names is skipped.
    if (auto activity = barsExtrasRecord<QVHomeActivityItem>(extras, KQVHomeActivityItem))
        setUpHomeActivityItem(activity);
    if (auto restriction =
            barsExtrasRecord<QVHomeRestrictionBuyItem>(extras, KQVHomeRestrictionBuyItem)) {
        // The bar needs show type 1, a logged-in user and a bar not yet closed by hand. Any other
        // record takes the clearing branch, so a logout removes the bar only once the next update
        // brings such a record.
        if (restriction->restrictionBuyShowType == 1 && homeBarsLoggedIn() &&
            !restrictionBuyViewHiden()) {
            setUpHomeRestrictionBuyVC(parent, restriction);
        } else {
            clearHomeRestrictionBuyVC(parent);
        }
    }
    if (auto plan = barsExtrasRecord<QVHomePlanLayerItem>(extras, KQVHomePlanLayerItem)) {
        if (plan->layerShowType == 1 && homeBarsLoggedIn()) {
            const auto shown = platform::UserDefaults::standardUserDefaults().stringForKey(
                kBarsPlanLayerRecordIdKey);
            // A default that was never stored reads as an empty string. The separate test for an
            // empty recordId keeps a record without an id from passing, whatever the stored value
            // is.
            if (!plan->recordId.empty() && plan->recordId != shown.value_or(""))
                setHomePlanLayerItem(plan);
        }
    }
    if (auto it = extras.find(KQVHomeUnloginAwardItem); it != extras.end()) {
        // This entry holds a plain string, not a shared record, so it is cast here and not through
        // barsExtrasRecord.
        if (const auto* award = std::any_cast<std::string>(&it->second))
            QVImageLoader::setImageWithURL(experienceGoldImageView(), *award);
    }
}

void QVHomePresenter::setUpHomeActivityItem(const std::shared_ptr<QVHomeActivityItem>& item) {
    auto button = homeRedEnvelopeButton();
    if (!item || !button) return;
    if (item->homeActivityButtonStatus != 1) {
        // Hiding leaves the stored address and load flag alone, so a button shown again with the
        // same address can keep its picture without a new download.
        button->setHidden(true);
        return;
    }
    button->setHidden(false);
    // Both halves matter: an unchanged address with a loaded picture ends here, while the same
    // address after a failed load goes on and is requested again.
    if (item->activityIconUrl == activityIconUrl() && isLoadImageSuccess()) return;
    // The address is stored and the flag cleared before the request starts, because the callback
    // compares its own copy of the address with the stored one. If A is requested and then B, a
    // late answer for A finds B stored and leaves the flag alone.
    setActivityIconUrl(item->activityIconUrl);
    setIsLoadImageSuccess(false);
    std::weak_ptr<QVHomePresenter> weak = weak_from_this();
    const std::string url = item->activityIconUrl;
    QVImageLoader::setImageWithURL(button, ControlStateNormal, url, {}, [weak, url](bool loaded) {
        // A download for an address since replaced
        // says nothing about the current picture.
        auto self = weak.lock();
        if (self && self->activityIconUrl() == url)
            self->setIsLoadImageSuccess(loaded && !url.empty());
    });
}

// Builds the bar on first use and returns the same one afterwards, so the frame and the button
// blocks are set only once.
std::shared_ptr<QVCommonRestrictionBuyTipsController>
QVHomePresenter::commonRestrictionBuyTipsController() {
    if (!commonRestrictionBuyTipsController_) {
        auto bar = QVCommonRestrictionBuyTipsController::fromInterfaceFile();
        const double y = QVDeviceInfo::deviceScreenSizeType() == 5 ? 44 : 20;
        bar->view()->setFrame(Rect{0, y, QVDeviceInfo::screenWidth(), 50});
        // The presenter keeps the bar and the bar keeps its blocks, so a strong pointer to either
        // one inside a block would form a cycle that is never freed.
        std::weak_ptr<QVHomePresenter> weak = weak_from_this();
        std::weak_ptr<QVCommonRestrictionBuyTipsController> weakBar = bar;
        bar->setRestrictionBuyTipsCloseButtonBlock([weak, weakBar] {
            auto self = weak.lock();
            if (!self) return;
            // The flag is set before the delegate is told, so an update that arrives from then on
            // takes the clearing branch and does not put the bar back.
            self->setRestrictionBuyViewHiden(true);
            QVBuriedPointTool::buriedPointEvent(std::string("homepage01"),
                                                std::string("homepage01010"));
            if (auto delegate = self->homeEventInterface()) {
                if (auto shown = weakBar.lock())
                    delegate->handleCloseHomeRestrictionBuyViewControllerEvent(shown);
            }
        });
        bar->setRestrictionBuyTipsButtonBlock([weak] {
            auto self = weak.lock();
            if (!self) return;
            QVBuriedPointTool::buriedPointEvent(std::string("homepage01"),
                                                std::string("homepage01009"));
            // The record is read at the time of the tap, so the reused bar opens the link of the
            // latest record; with no record the link is empty.
            const auto& item = self->homeRestrictionBuyItem();
            if (auto delegate = self->homeEventInterface())
                delegate->handleOpenWebViewEvent(item ? item->restrictionBuyLinkUrl
                                                      : std::string());
        });
        commonRestrictionBuyTipsController_ = bar;
    }
    commonRestrictionBuyTipsController_->view();
    return commonRestrictionBuyTipsController_;
}

void QVHomePresenter::setUpHomeRestrictionBuyVC(
    const std::shared_ptr<ViewController>& parent,
    const std::shared_ptr<QVHomeRestrictionBuyItem>& item) {
    if (!parent || !item) return;
    auto bar = commonRestrictionBuyTipsController();
    bar->setRestrictionTips(item->restrictionBuyTips);
    bar->setRestrictionTitle(item->restrictionBuyTitle);
    setHomeRestrictionBuyItem(item);
    // Updates may repeat with the same parent, so the child link is made only when the parent
    // differs. The view calls below run every time and put the bar above views added since.
    if (bar->parentViewController() != parent) parent->addChildViewController(bar);
    parent->view()->addSubview(bar->view());
    parent->view()->bringSubviewToFront(bar->view());
}

void QVHomePresenter::clearHomeRestrictionBuyVC(const std::shared_ptr<ViewController>&) {
    // The field is read directly, since the accessor would build a bar just to clear it. A bar
    // without a parent is not on show and needs no event. Taking it down is left to the delegate.
    auto bar = commonRestrictionBuyTipsController_;
    if (!bar || !bar->parentViewController()) return;
    if (auto delegate = homeEventInterface())
        delegate->handleCloseHomeRestrictionBuyViewControllerEvent(bar);
}

// Built once and kept, like the restriction bar. Its blocks hold the presenter weakly to avoid a
// cycle and fetch homePlanLayerItem at the tap, so a newer record needs no new blocks.
std::shared_ptr<QVHomePlanLayerViewController> QVHomePresenter::planLayerViewController() {
    if (!planLayerViewController_) {
        auto layer = QVHomePlanLayerViewController::fromInterfaceFile();
        std::weak_ptr<QVHomePresenter> weak = weak_from_this();
        layer->setHomePlanLayerMainButtonBlock([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto delegate = self->homeEventInterface())
                delegate->handleHomePlanLayerMainButtonEvent(self->homePlanLayerItem());
        });
        layer->setHomePlanLayerSecondButtonBlock([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto delegate = self->homeEventInterface())
                delegate->handleHomePlanLayerSecondButtonEvent(self->homePlanLayerItem());
        });
        layer->view();
        planLayerViewController_ = layer;
    }
    return planLayerViewController_;
}

// Fills in the title and width first, then matches icon and page title to the expanded state, and
// last decides whether the bar shows. A null item counts as an empty title with show type 0, which
// hides the bar.
void QVHomePresenter::updateHomeNoticeItem(const std::shared_ptr<QVHomeNoticeItem>& item) {
    auto textButton = homeNoticeTextButton();
    auto container = homeNoticeContainerView();
    const std::string title = item ? item->title : std::string();
    if (textButton) {
        for (unsigned state : kBarsNoticeStates) textButton->setTitle(title, state);
        const double width =
            title.empty()
                ? 0
                : QVBaseUICommon::sizeString(title, textButton->titleLabel()->font()).width;
        // Button and container get the same width: a title measuring 100 gives 118, an empty one
        // 18. setIsHomeNoticeExpand later reads this constant as its sliding distance, so the
        // width must be set before the notice is opened or closed.
        if (auto c = homeNoticeTextButtonWidthLayoutConstraint()) c->setConstant(width + 18);
        if (auto c = homeNoticeContainerTextButtonWidthLayoutConstraint())
            c->setConstant(width + 18);
        textButton->setTitleEdgeInsets(EdgeInsets{0, -5, 0, 0});
    }
    if (isHomeNoticeExpand()) {
        setBarsNoticeIcon(homeNoticeIconButton(), "homenoticeclose");
        setBarsTitlePictureAlpha(navigationBar(), 0);
    } else {
        setBarsNoticeIcon(homeNoticeIconButton(), "homenoticeplus");
        setBarsTitlePictureAlpha(navigationBar(), 1);
    }
    auto hideBar = [&](bool hidden) {
        if (container) container->setHidden(hidden);
        // Hiding the notice brings the page title back, since an expanded notice had faded it out
        // and nothing would cover the gap.
        if (hidden) setBarsTitlePictureAlpha(navigationBar(), 1);
    };
    const std::int64_t showType = item ? item->announcementShowType : 0;
    // Show type 0 ends here, so the jump type below cannot bring the bar back.
    if (showType == 0) {
        hideBar(true);
        return;
    }
    if (showType == 1) {
        if (container) container->setHidden(false);
    } else if (showType == 2) {
        hideBar(true);
    }
    // Jump type 1 overrides the show type and lets the title decide: with show type 2 and a title
    // the bar is hidden above and shown again here, while with show type 1 and no title it ends up
    // hidden.
    if (item && item->announcementJumpType == 1) hideBar(title.empty());
}

void QVHomePresenter::setIsHomeNoticeExpand(bool expand) {
    // A request made while an animation runs is dropped, not queued, and asking for the current
    // state does nothing.
    if (isAnimating() || expand == isHomeNoticeExpand_) return;
    // The new state is stored before the animation starts, so isHomeNoticeExpand gives the target
    // state while the parts are still moving.
    isHomeNoticeExpand_ = expand;
    setIsAnimating(true);
    auto container = homeNoticeContainerView();
    auto icon = homeNoticeIconButton();
    auto textLeft = homeNoticeTextButtonLeftLayoutConstraint();
    auto halfCircleLeft = homeNoticeHalfCircleImageViewLeftLayoutConstraint();
    const double textWidth = homeNoticeTextButtonWidthLayoutConstraint()
                                 ? homeNoticeTextButtonWidthLayoutConstraint()->constant()
                                 : 0;
    auto bar = navigationBar();
    auto layout = [container] {
        if (container) container->layoutIfNeeded();
    };
    auto turnIcon = [icon](bool turned) {
        if (!icon) return;
        // An eighth of a turn, 45 degrees, which makes a plus look like a cross and a cross look
        // like a plus.
        icon->setTransform(turned ? AffineTransform::rotation(std::numbers::pi / 4)
                                  : AffineTransform::identity());
    };
    std::weak_ptr<QVHomePresenter> weak = weak_from_this();
    // Shared last step of both directions. The turn is undone together with the swap to the
    // picture of the new state, which would otherwise appear tilted. Clearing the animating flag
    // is what lets the next request through.
    auto finish = [weak, turnIcon, icon](const char* picture) {
        turnIcon(false);
        setBarsNoticeIcon(icon, picture);
        if (auto self = weak.lock()) self->setIsAnimating(false);
    };
    if (expand) {
        // Start position: with a width constant of 118 the text begins at -118. The layout in the
        // first, very short animation applies it, so the 0.2 second slide to 0 starts from there.
        if (textLeft) textLeft->setConstant(-textWidth);
        setBarsTitlePictureAlpha(bar, 1);
        if (halfCircleLeft) halfCircleLeft->setConstant(-11);
        View::animateWithDuration(
            0.005,
            [halfCircleLeft, layout] {
                if (halfCircleLeft) halfCircleLeft->setConstant(0);
                layout();
            },
            [textLeft, layout, turnIcon, icon, bar, finish](bool) {
                // The slide is started from the first animation's completion, so the half circle
                // is in place before the text moves out.
                View::animateWithDuration(
                    0.2,
                    [textLeft, layout, turnIcon, icon, bar] {
                        if (textLeft) textLeft->setConstant(0);
                        layout();
                        turnIcon(true);
                        if (icon) icon->setTranslatesAutoresizingMaskIntoConstraints(true);
                        setBarsTitlePictureAlpha(bar, 0);
                    },
                    [finish](bool) { finish("homenoticeclose"); });
            });
        return;
    }
    if (textLeft) textLeft->setConstant(0);
    setBarsTitlePictureAlpha(bar, 0);
    turnIcon(false);
    View::animateWithDuration(
        0.2,
        [textLeft, textWidth, layout, turnIcon, icon, bar] {
            // Closing runs the opening backwards: the text slides out by its width first, and only
            // then does the half circle go from 0 to -11.
            if (textLeft) textLeft->setConstant(-textWidth);
            layout();
            turnIcon(true);
            if (icon) icon->setTranslatesAutoresizingMaskIntoConstraints(true);
            setBarsTitlePictureAlpha(bar, 1);
        },
        [halfCircleLeft, layout, finish](bool) {
            if (halfCircleLeft) halfCircleLeft->setConstant(0);
            View::animateWithDuration(
                0.001,
                [halfCircleLeft, layout] {
                    if (halfCircleLeft) halfCircleLeft->setConstant(-11);
                    layout();
                },
                [finish](bool) { finish("homenoticeplus"); });
        });
}

void QVHomePresenter::handleHomeNoticeIconButtonEvent(const std::shared_ptr<View>&) {
    // Asks for the opposite of the stored state; a tap during an animation is ignored by the
    // setter.
    setIsHomeNoticeExpand(!isHomeNoticeExpand());
}
