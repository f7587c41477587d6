/*
 * Shows one notice as a card that drops in from above the screen, or as a full-screen picture, and
 * runs its exit. A show attaches the view to the parent and sets up the views for the notice's
 * kind. A card then gets a delayed entrance that ends by loading its page or picture, while the
 * full-screen picture is fetched at once. Close, follow and a failed full-screen picture share one
 * exit animation, whose completion frees the queue, stores the id, acts on the outcome and
 * detaches the view. The leaving flag guards that exit against a second start and against a
 * pending entrance.
 */
#include "QVLayerMgr/QVNotification/QVNotificationViewController.h"

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVProgressView.h"
#include "QVBaseUI/QVToastView.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLayerMgr/QVNotification/QVLayerNotificationMgr.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {

constexpr double kCardWidth = 280;
constexpr double kCardHeight = 360;
constexpr double kCloseSize = 40;
constexpr double kCloseInset = 8;

// The close control of a card rides on the card's top right corner, inside it: there it
// never lands on the home page's own controls (the mail icon) whatever the screen's size.
Point closeCentreOnCard(Point cardCentre, Size card) {
    // Half the control plus the inset is 28, so for a 280 by 360 card centred at (187.5, 333.5)
    // the centre is (299.5, 181.5), which leaves 8 points to the card's top and right edges.
    return Point{cardCentre.x + card.width / 2 - kCloseInset - kCloseSize / 2,
                 cardCentre.y - card.height / 2 + kCloseInset + kCloseSize / 2};
}

}  // namespace

std::shared_ptr<QVNotificationViewController> QVNotificationViewController::fromInterfaceFile() {
    return ViewController::make<QVNotificationViewController>();
}

void QVNotificationViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    auto root = view();
    // Black at 40 percent opacity, so the main frame shows through dimmed.
    root->setBackgroundColor(Color::white(0, 0.4));

    containerView_ = View::make<View>(Rect{0, 0, kCardWidth, kCardHeight});
    containerView_->setBackgroundColor(Color::white());
    containerView_->layer().setCornerRadius(6);
    // Clips the picture or web page, which fills the whole card, to the rounded corners.
    containerView_->layer().setMasksToBounds(true);
    containerView_->setAccessibilityIdentifier("notificationCard");
    root->addSubview(containerView_);

    // The buttons belong to this screen, so a strong capture in their actions would form a cycle
    // and keep it alive.
    std::weak_ptr<QVNotificationViewController> weak =
        std::static_pointer_cast<QVNotificationViewController>(shared_from_this());
    auto follow = [weak](Control&) {
        if (auto self = weak.lock()) self->handleJumpNativePageEvent();
    };
    imageButton_ = View::make<Button>(Rect{0, 0, kCardWidth, kCardHeight});
    imageButton_->setAccessibilityIdentifier("notificationImage");
    imageButton_->addTarget(follow, ControlEventTouchUpInside);
    containerView_->addSubview(imageButton_);

    iconImageView_ = View::make<ImageView>(Rect{0, 0, 40, 40});
    root->addSubview(iconImageView_);

    alienLayerButton_ = View::make<Button>(root->bounds());
    // The view loads before it takes the parent's frame, so the button has to stretch with it to
    // go on covering the whole screen.
    alienLayerButton_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    alienLayerButton_->setAccessibilityIdentifier("notificationFullScreen");
    alienLayerButton_->addTarget(follow, ControlEventTouchUpInside);
    root->addSubview(alienLayerButton_);

    // The full-screen picture's close sits in the screen's corner; a card's moves onto the
    // card as it drops in.
    closeButton_ =
        View::make<Button>(Rect{root->bounds().size.width - 50, 40, kCloseSize, kCloseSize});
    // Keeps the 10 points between the control and the right edge when the view takes the parent's
    // width.
    closeButton_->setAutoresizingMask(FlexibleLeftMargin);
    closeButton_->setTitle("关闭", ControlStateNormal);
    closeButton_->titleLabel()->setFont(Font::systemFont(13));
    // Light on a dark disc, over the dimmed screen or a bright picture alike.
    closeButton_->setTitleColor(Color::white(), ControlStateNormal);
    closeButton_->setBackgroundColor(Color::white(0, 0.4));
    closeButton_->layer().setCornerRadius(kCloseSize / 2);
    closeButton_->layer().setMasksToBounds(true);
    closeButton_->setAccessibilityIdentifier("notificationClose");
    closeButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleCloseNotificationPopWindownEvent();
        },
        ControlEventTouchUpInside);
    // Added last, so it lies above the full-screen button, which would otherwise take its taps.
    root->addSubview(closeButton_);
}

// Sets which views are visible for the notice's kind and rebuilds the web view when the kind
// changes. A missing notice counts as kind 0 and ends in the default case. The views must already
// be loaded.
void QVNotificationViewController::configureForKind() {
    const std::uint64_t kind = info_ ? info_->notificationType : 0;
    // The remembered kind is empty before the first show, so even kind 0 is configured once. A
    // repeat of the same kind keeps its views, including the web view, which gets a new request in
    // loadContent.
    if (configuredKind_ && *configuredKind_ == kind) return;
    configuredKind_ = kind;
    auto root = view();
    root->setHidden(false);
    if (wkWebView_) {
        // The delegate goes first, so a page still loading in the discarded web view no longer
        // reports to this screen.
        wkWebView_->setNavigationDelegate({});
        wkWebView_->removeFromSuperview();
        wkWebView_.reset();
    }
    if (alienImageView_) {
        alienImageView_->removeFromSuperview();
        alienImageView_.reset();
    }
    if (kind == 1) {
        wkWebView_ = View::make<WebView>(containerView_->bounds());
        wkWebView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        wkWebView_->setNavigationDelegate(
            std::static_pointer_cast<QVNotificationViewController>(shared_from_this()));
        // Below the picture button, which is hidden for this kind and so leaves the touches to the
        // page.
        containerView_->insertSubviewBelow(wkWebView_, imageButton_);
    }
    switch (kind) {
        case 2:
            alienLayerButton_->setHidden(true);
            iconImageView_->setHidden(true);
            // Hidden only until runEntrance has moved the card above the screen; shown here, it
            // would flash in place before dropping in.
            containerView_->setHidden(true);
            imageButton_->setHidden(false);
            break;
        case 1:
            alienLayerButton_->setHidden(true);
            iconImageView_->setHidden(true);
            containerView_->setHidden(true);
            imageButton_->setHidden(true);
            break;
        case 3:
            // The transparent button over the whole screen takes the tap for this kind; the
            // picture itself is slipped in beneath it later.
            alienLayerButton_->setHidden(false);
            iconImageView_->setHidden(true);
            containerView_->setHidden(true);
            imageButton_->setHidden(true);
            break;
        default:
            alienLayerButton_->setHidden(true);
            iconImageView_->setHidden(true);
            containerView_->setHidden(true);
            imageButton_->setHidden(true);
            // An unknown kind shows nothing at all, and showInViewController exits it at once.
            root->setHidden(true);
            break;
    }
}

// Attaches the screen and starts what the kind needs. The order matters: loading the view creates
// the subviews that configureForKind changes, and the parent must be set before the closing
// viewWillAppear call, which does nothing without one.
void QVNotificationViewController::showInViewController(
    const std::shared_ptr<ViewController>& parent) {
    if (!parent) {
        // Nothing was put up, so the turn goes back, without storing the id.
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    // The screen is reused between notices, so each show starts with the exit guard open.
    leaving_ = false;
    auto v = view();  // loads the screen on its first show
    v->setFrame(parent->view()->frame());
    parent->view()->addSubview(v);
    parent->addChildViewController(shared_from_this());
    didMoveToParentViewController(parent.get());
    configureForKind();
    const std::uint64_t kind = info_ ? info_->notificationType : 0;
    // A card's close waits where the card comes to rest, so the screen can be left at once.
    if (kind == 1 || kind == 2) {
        const auto bounds = v->bounds();
        closeButton_->setCenter(closeCentreOnCard(
            Point{bounds.size.width / 2, bounds.size.height / 2}, containerView_->frame().size));
    }
    if (kind == 3) {
        // The indicator covers the wait for the picture; handleIrregularImage hides it whether the
        // picture came or not.
        toastView_ = QVToastView::toastViewWithIndicatorAndText("");
        toastView_->showInView(v, 30);
        std::weak_ptr<QVNotificationViewController> weak =
            std::static_pointer_cast<QVNotificationViewController>(shared_from_this());
        // The notice cannot be null here, since kind 3 was read from it.
        QVImageLoader::imageWithURL(info_->imageUrl.value_or(""), 2,
                                    [weak](platform::media::ImagePtr image) {
                                        if (auto self = weak.lock())
                                            self->handleIrregularImage(image);
                                    });
    } else if (kind != 1 && kind != 2) {
        // Leaves as a close, so the id of a notice this screen cannot draw is stored and the
        // notice does not come up again.
        hideHideNotificationOperationView(true);
    }
    // Called by hand as the last step, to schedule the entrance for kinds 1 and 2.
    viewWillAppear(false);
}

void QVNotificationViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    const std::uint64_t kind = info_ ? info_->notificationType : 0;
    // The full-screen picture has no entrance; it appears when its load ends.
    if (kind != 1 && kind != 2) return;
    if (!parentViewController()) return;
    std::weak_ptr<QVNotificationViewController> weak =
        std::static_pointer_cast<QVNotificationViewController>(shared_from_this());
    // The screen can be closed during this delay, so runEntrance checks its state again rather
    // than relying on the checks made here.
    platform::RunLoop::main().postDelayed(0.3, [weak] {
        if (auto self = weak.lock()) self->runEntrance();
    });
}

// Puts the card above the screen, unhides it and animates it to the middle. Loading starts only
// after the animation, so the content does not arrive while the card is moving.
void QVNotificationViewController::runEntrance() {
    if (leaving_ || !parentViewController()) return;
    auto root = view();
    const Point middle{root->bounds().size.width / 2, root->bounds().size.height / 2};
    const double cardHeight = containerView_->frame().size.height;
    const Size cardSize = containerView_->frame().size;
    // The 360 high card gets its centre at -200, so its lower edge starts 20 points above the
    // screen.
    containerView_->setCenter(Point{middle.x, -cardHeight / 2 - 20});
    iconImageView_->setCenter(Point{middle.x, -20});
    containerView_->setHidden(false);
    iconImageView_->setHidden(false);

    // Drops any progress view left from an earlier entrance, so that two never lie on the card.
    removeProgressView();
    const double w = root->bounds().size.width - 70;
    // The ratio is 5 to 7: on a 375 wide screen the width is 305 and the height 427. It stays
    // hidden until loadContent starts it.
    progressView_ = View::make<QVProgressView>(Rect{0, 0, w, 7 * w / 5});
    progressView_->setStrokeColor(QVColor::colorWithValue(0xFFC8A556));
    progressView_->setCenterImage(platform::media::Image::named("addrate_loading_logo"));
    progressView_->setHidden(true);
    containerView_->addSubview(progressView_);

    std::weak_ptr<QVNotificationViewController> weak =
        std::static_pointer_cast<QVNotificationViewController>(shared_from_this());
    auto card = containerView_;
    auto icon = iconImageView_;
    auto close = closeButton_;
    View::animateWithDuration(
        0.6,
        [card, icon, close, middle, cardHeight, cardSize] {
            card->setCenter(middle);
            // The icon comes to rest centred on the card's lower edge.
            icon->setCenter(Point{middle.x, middle.y + cardHeight / 2});
            // The control already waits at this spot from the show; setting it again fits it to
            // the view's size at this moment.
            close->setCenter(closeCentreOnCard(middle, cardSize));
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->loadContent();
        });
}

void QVNotificationViewController::loadContent() {
    // A close tapped during the drop has already begun the exit, so no load is started for it.
    if (leaving_ || !info_) return;
    if (progressView_) {
        progressView_->setHidden(false);
        progressView_->startProgressAnimating();
    }
    if (info_->notificationType == 1) {
        loadWebPage();
        return;
    }
    // The placeholder stays when the picture does not come.
    imageButton_->setBackgroundImage(platform::media::Image::named("versionupdate_default_image"),
                                     ControlStateNormal);
    std::weak_ptr<QVNotificationViewController> weak =
        std::static_pointer_cast<QVNotificationViewController>(shared_from_this());
    // The progress view goes whether or not a picture came; a null picture just leaves the
    // placeholder on the button.
    QVImageLoader::imageWithURL(
        info_->imageUrl.value_or(""), 2, [weak](platform::media::ImagePtr image) {
            auto self = weak.lock();
            if (!self) return;
            if (image) self->imageButton_->setBackgroundImage(image, ControlStateNormal);
            self->removeProgressView();
        });
}

void QVNotificationViewController::loadWebPage() {
    if (!wkWebView_) return;
    // The user's info is appended to the notice's address, so the page opens for the current user.
    URLRequest request(QVBaseLibCommon::appendingUserInfoByUrlstring(info_->h5Url.value_or("")));
    // Bypasses the local cache, so a page changed on the server shows in its current state.
    request.cachePolicy = URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    request.timeoutInterval = 60;
    request.headers.push_back({"User-Agent", "iOS-webview"});
    request.headers.push_back({"packageName", QVAppInfo::packageName()});
    // The header is left out altogether when the version is unknown, rather than sent empty.
    if (!QVAppInfo::appVersion().empty())
        request.headers.push_back({"AppVersion", QVAppInfo::appVersion()});
    wkWebView_->loadRequest(request);
}

void QVNotificationViewController::webView_didFinishNavigation(WebView&, const Navigation&) {
    removeProgressView();
}

// Runs when the page fails before its content starts to arrive. The card stays up with its close
// control, and a short toast asks the user to try again later.
void QVNotificationViewController::webView_didFailProvisionalNavigation_withError(
    WebView&, const Navigation&, const platform::Error&) {
    removeProgressView();
    // Status 0 counts as no connection and only selects between the two texts.
    const bool reachable =
        QVReachabilityMgr::sharedReachabilityMgr().currentReachabilityStatus() != 0;
    auto toast = QVToastView::sharedToastViewWithText(
        reachable ? "您的网络信号不给力，请稍后重试。" : "您的网络信号不给力，请稍候重试。");
    toast->showInView(view(), 1.5);
}

// Ends the wait for a kind 3 picture. The toast is hidden before the other checks, so it goes even
// when the user has already left.
void QVNotificationViewController::handleIrregularImage(platform::media::ImagePtr image) {
    if (toastView_) toastView_->hide();
    if (leaving_ || !parentViewController()) return;
    // The width is a divisor below, so a zero width is treated like a missing picture and the
    // notice closes.
    if (!image || image->size().width <= 0) {
        hideHideNotificationOperationView(true);
        return;
    }
    auto root = view();
    const double w = root->bounds().size.width;
    // Fills the screen's width and keeps the proportions: a 750 by 1000 picture on a 375 wide
    // screen becomes 375 by 500, centred vertically.
    alienImageView_ =
        View::make<ImageView>(Rect{0, 0, w, w * image->size().height / image->size().width});
    alienImageView_->setCenter(Point{w / 2, root->bounds().size.height / 2});
    alienImageView_->setImage(image);
    // Beneath the full-screen button, so a tap on the picture reaches the button and follows the
    // jump.
    root->insertSubviewBelow(alienImageView_, alienLayerButton_);
}

// Does nothing when there is no progress view, so the load callbacks and the exit can each call it
// in any order.
void QVNotificationViewController::removeProgressView() {
    if (!progressView_) return;
    progressView_->stopProgressAnimating();
    progressView_->removeFromSuperview();
    progressView_.reset();
}

void QVNotificationViewController::handleJumpNativePageEvent() {
    hideHideNotificationOperationView(false);
}

void QVNotificationViewController::handleCloseNotificationPopWindownEvent() {
    hideHideNotificationOperationView(true);
}

// Lifts the card out and finishes the notice in the completion. Queue, defaults and navigation are
// untouched until the animation ends.
void QVNotificationViewController::hideHideNotificationOperationView(bool isClose) {
    // A second tap during the half second of animation would otherwise store the id and follow the
    // jump twice.
    if (leaving_) return;
    leaving_ = true;
    removeProgressView();
    std::weak_ptr<QVNotificationViewController> weak =
        std::static_pointer_cast<QVNotificationViewController>(shared_from_this());
    auto card = containerView_;
    auto icon = iconImageView_;
    auto close = closeButton_;
    const bool onCard = info_ && (info_->notificationType == 1 || info_->notificationType == 2);
    auto root = view();
    View::animateWithDuration(
        0.5,
        [card, icon, close, onCard, root] {
            // Lets the card be placed by its centre instead of by layout constraints.
            card->setTranslatesAutoresizingMaskIntoConstraints(true);
            const double x = root->bounds().size.width / 2;
            // The same spot above the screen from which the entrance starts.
            card->setCenter(Point{x, -card->frame().size.height / 2 - 20});
            icon->setCenter(Point{x, -20});
            // Reads the centre just set, so the control leaves together with the card. For the
            // full-screen picture it stays in its corner.
            if (onCard) close->setCenter(closeCentreOnCard(card->center(), card->frame().size));
        },
        [weak, isClose](bool) {
            auto self = weak.lock();
            if (!self) return;
            // The turn is given back before the check below, which is meant to find no layer
            // showing.
            QVLayerMgr::shareInstance().setIsShow(false);
            auto info = self->info_;
            auto& defaults = platform::UserDefaults::standardUserDefaults();
            // Stored before the queue runs again, or isShowNotification would find this same
            // notice still due. The new id replaces the previous one, and a missing id is stored
            // as an empty string.
            defaults.setObject(info && info->notificationId ? *info->notificationId : "",
                               KQVNotificationPopWindowKey);
            defaults.synchronize();
            if (isClose) {
                if (QVUserAccount::sharedUserAccount().isLoginned())
                    QVLayerMgr::shareInstance().checkShowLayerInfo();
            } else if (info) {
                // Any other jump type just dismisses the notice. The jump starts before this view
                // is detached below.
                switch (info->jumpType) {
                    case 1:
                        // The announcements list, installed by its owner with start-up.
                        if (const auto& show =
                                QVApplicationSteps::shared().showAnnouncementsViewController)
                            show();
                        break;
                    case 3:
                        QVAppRoutes::shared().updateBaseViewType(3);
                        break;
                    case 4:
                        // This is the jump's own link, separate from h5Url, the page shown inside
                        // a kind 1 card.
                        QVBaseUICommon::showWebViewControllerWithUrl(info->linkUrl.value_or(""));
                        break;
                    default:
                        break;
                }
            }
            // Detaches the view and the child screen but keeps both objects, so the next show can
            // attach them again.
            if (self->parentViewController()) {
                self->view()->removeFromSuperview();
                self->removeFromParentViewController();
            }
            // Reopens the exit guard once the screen is detached.
            self->leaving_ = false;
        });
}
