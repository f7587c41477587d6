/*
 * Builds a paged guide screen and carries it from start-up to dismissal. The steps installed at
 * the end of the code call showGuide, which checks the stored version, puts the guide's view
 * straight onto the app window and keeps its controller in the manager. No parent controller
 * drives that view, so showGuide and exitGuide send the appearance transitions by hand; these
 * reach viewWillAppear and viewWillDisappear, which set and lift the hold on the birthday layer. A
 * tap on the last page returns through exitGuide and then runs the unlock step. The kept
 * controller is the shared state: guideView reports a guide for as long as it is set.
 */
#include "QVGuide/QVGuideMgr.h"

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVLinkMe/QVLinkMeMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Window.h"

// ---- Guide screen

void QVGuideViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::ui::Color::fromRGB(0xEFEFF4));  // grouped-table background
    const double width = QVDeviceInfo::screenWidth();
    const double height = QVDeviceInfo::screenHeight();
    guideScrollView_ =
        platform::ui::View::make<platform::ui::ScrollView>(platform::ui::Rect{0, 0, width, height});
    guideScrollView_->setPagingEnabled(true);
    // The scroll range is fixed at four pages while the loop below follows imageArray_, so the two
    // must change together. At a width of 375 the range is 1500 and the pages start at 0, 375, 750
    // and 1125.
    guideScrollView_->setContentSize({width * 4, height});
    guideScrollView_->setShowsHorizontalScrollIndicator(false);
    guideScrollView_->setBounces(false);
    guideScrollView_->setDelaysContentTouches(false);
    view()->addSubview(guideScrollView_);

    // Screen size type 5 takes the "~2436h" pictures and every other type the "~1334h" ones, so a
    // name in imageArray_ needs a file in both sets, such as guide_0~1334h.webp.
    const std::string suffix =
        static_cast<long>(QVDeviceInfo::deviceScreenSizeType()) == 5 ? "~2436h" : "~1334h";
    for (std::size_t i = 0; i < imageArray_.size(); ++i) {
        guideImageView_ = platform::ui::View::make<platform::ui::ImageView>(
            platform::ui::Rect{static_cast<double>(i) * width, 0, width, height});
        path_ = platform::FileUtil::join(platform::Sandbox::resourcesPath(),
                                         imageArray_[i] + suffix + ".webp");
        // Pages are full-screen pictures: decoded off the main loop and shown when ready. A
        // missing page picture leaves the page blank.
        std::weak_ptr<platform::ui::ImageView> page = guideImageView_;
        // The path is copied into the task because path_ is overwritten on the next pass. The page
        // is held weakly, so a guide closed before decoding ends just drops its picture.
        platform::DispatchQueue::globalQueue()->async([page, path = path_] {
            auto image = platform::media::Image::imageWithContentsOfFile(path);
            if (!image) return;
            platform::RunLoop::main().post([page, image] {
                if (auto view = page.lock()) view->setImage(image);
            });
        });
        // The pictures are drawn for the 16:9 phones: on 320x480 they fill the page whole,
        // cut at the top and bottom, rather than squashed.
        guideImageView_->setContentMode(platform::ui::ContentMode::ScaleAspectFill);
        guideImageView_->setClipsToBounds(true);
        // The start button is a child of the last page, so the page itself has to accept touches
        // for the button to receive them.
        guideImageView_->setUserInteractionEnabled(true);
        guideScrollView_->addSubview(guideImageView_);
        if (i == imageArray_.size() - 1) {
            startBtn_ =
                platform::ui::View::make<platform::ui::Button>(platform::ui::ButtonType::Custom);
            // At a height of 667 the area starts at 513.6 and is 133.4 high, so it ends 20 points
            // above the bottom edge.
            startBtn_->setFrame({0, height * 4 / 5 - 20, width, height / 5});
            startBtn_->setAccessibilityIdentifier("guideStartButton");
            std::weak_ptr<QVGuideViewController> weak = weakSelf();
            startBtn_->addTarget(
                [weak](platform::ui::Control& sender) {
                    if (auto self = weak.lock()) self->handleStartBtnEvent(sender);
                },
                platform::ui::ControlEventTouchUpInside);
            guideImageView_->addSubview(startBtn_);
        }
    }
}

void QVGuideViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    QVLayerMgr::shareInstance().setIsPreventedBirthdayLayerShow(true);
}

void QVGuideViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // With a lock screen to come, both the release of the hold and the status check notification
    // are skipped here.
    if (QVGuideMgr::lockScreenWillReleaseLayers()) return;
    QVLayerMgr::shareInstance().setIsPreventedBirthdayLayerShow(false);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVNewUserTransformStatusCheckNotification);
}

void QVGuideViewController::handleStartBtnEvent(platform::ui::Control&) {
    QVGuideMgr::sharedInstance().exitGuide();
    if (auto& unlock = QVApplicationSteps::shared().handleTouchIDUnlockEvent) unlock();
}

// ---- Manager

QVGuideMgr& QVGuideMgr::sharedInstance() {
    return *platform::sharedInstance<QVGuideMgr>(
        "QVGuideMgr", [] { return std::shared_ptr<QVGuideMgr>(new QVGuideMgr()); });
}

// This is a query with a side effect: with "1.0" stored and "1.1" installed the first call returns
// true and the next one false, so an extra call elsewhere would use up the guide. Any difference
// counts, a lower version too.
bool QVGuideMgr::isShowGuideView() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const auto stored = defaults.stringForKey(KQVAppVersionKey);
    const std::string installed = QVAppInfo::appVersion();
    if (stored && *stored == installed) return false;
    defaults.setObject(installed, KQVAppVersionKey);
    defaults.synchronize();
    return true;
}

void QVGuideMgr::showGuide() {
    if (!isShowGuideView()) return;
    auto main = QVAppRoutes::shared().mainViewController();
    if (main) QVAppRoutes::shared().setIsNavigationBarHide(true);
    guideViewController_ = platform::ui::ViewController::make<QVGuideViewController>();
    auto view = guideViewController_->view();
    if (main) view->setFrame(main->view()->frame());
    auto window = QVAppRoutes::shared().window();
    if (!window) return;
    // The transition begins before the view is added, so the birthday layer is already held back
    // when the guide reaches the window.
    guideViewController_->beginAppearanceTransition(true, false);
    window->addSubview(view);
    window->bringSubviewToFront(view);
    window->makeKeyAndVisible();
    guideViewController_->endAppearanceTransition();
}

void QVGuideMgr::exitGuide() {
    // The local pointer keeps the controller alive through the teardown, and the member is cleared
    // only after the transition ends. With no guide up, the steps below still run.
    if (auto guide = guideViewController_) {
        guide->beginAppearanceTransition(false, false);
        guide->view()->removeFromSuperview();
        guide->endAppearanceTransition();
        guideViewController_.reset();
    }
    QVAppRoutes::shared().setIsNavigationBarHide(false);
    // This has to follow the transition above, because viewWillDisappear is where the hold on the
    // birthday layer is lifted.
    QVLayerMgr::shareInstance().checkShowLayerInfo();
    platform::RunLoop::main().postDelayed(
        0.3, [] { QVLinkMeMgr::shareLinkMge()->handleDeepLinkWithParams(); });
}

std::shared_ptr<platform::ui::View> QVGuideMgr::guideView() const {
    return guideViewController_ ? guideViewController_->view() : nullptr;
}

bool QVGuideMgr::lockScreenWillReleaseLayers() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const bool lockOn =
        defaults.boolForKey("QVGestureCodeKey") || defaults.boolForKey("QVTouchIDKey");
    return lockOn && QVUserAccount::sharedUserAccount().isLoginned();
}

void QVGuideMgr::installApplicationSteps() {
    auto& steps = QVApplicationSteps::shared();
    steps.showGuide = [] { QVGuideMgr::sharedInstance().showGuide(); };
    steps.guideViewIsShown = [] { return QVGuideMgr::sharedInstance().guideView() != nullptr; };
    steps.guideView = [] { return QVGuideMgr::sharedInstance().guideView(); };
}
