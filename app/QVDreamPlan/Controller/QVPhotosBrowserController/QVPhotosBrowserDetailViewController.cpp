/*
 * Shows one chosen picture above a bottom button and, on a tap, asks the server to make it the
 * plan's background. Setting the URL schedules loadImage on the main run loop, which fills the
 * image view and ends the loading indicator. A tap sends the plan and template ids held at that
 * moment. A good reply goes on to handleUpdateBgImageReply, which looks for the detail page on the
 * navigation stack, refreshes its picture and pops to it after a toast. Blocks that run later hold
 * the pages weakly, so a pending load or reply keeps none of them alive.
 */
#include "QVDreamPlan/Controller/QVPhotosBrowserController/QVPhotosBrowserDetailViewController.h"

#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanPhotoTemplateRequests.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr double kDreamPreviewButtonHeight = 50;
constexpr const char kDreamPreviewPlaceholder[] = "dreamPlan_set_bg_detail_default";
constexpr const char kDreamDetailBackground[] = "dreamPlan_detail_background";

}  // namespace

// shared_from_this() needs a shared_ptr that already owns the page, so this cannot be called from
// a constructor.
std::weak_ptr<QVPhotosBrowserDetailViewController> QVPhotosBrowserDetailViewController::weakSelf() {
    return std::static_pointer_cast<QVPhotosBrowserDetailViewController>(shared_from_this());
}

void QVPhotosBrowserDetailViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(KQVDreamPlan);
    navigationBar()->setBarTitle(KQVDreamPlan);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFF000000));
    // On an X-class screen the button stands 34 points above the bottom edge. With a height of
    // 812, buttonTop is 812 - 50 - 34 = 728, and the picture fills the space between the bar and
    // that line.
    settingButtonBottomConstraint_ = isIPhoneX() ? 34 : 0;
    const auto bounds = view()->bounds();
    const double top = QVNavigationBar::navigationBarHeight();
    const double buttonTop =
        bounds.size.height - kDreamPreviewButtonHeight - settingButtonBottomConstraint_;
    imageView_ = View::make<ImageView>(Rect{0, top, bounds.size.width, buttonTop - top});
    imageView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    imageView_->setAccessibilityIdentifier("dreamPhotoPreview");
    view()->addSubview(imageView_);
    auto button = View::make<QVCommonButton>(
        Rect{0, buttonTop, bounds.size.width, kDreamPreviewButtonHeight});
    // The flexible top margin keeps the button at the bottom when the view changes height; the
    // picture above takes up the difference.
    button->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    button->setCommonButtonStyle(0);
    button->setTitle(kSettingTitle, ControlStateNormal);
    button->setAccessibilityIdentifier("dreamPhotoSetButton");
    auto weak = weakSelf();
    button->addTarget(
        [weak](Control& sender) {
            if (auto page = weak.lock()) page->handleSettingBgViewEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    settingButton_ = button;
    view()->addSubview(settingButton_);
    // Subviews added later lie on top, so the bar is raised again once the picture and the button
    // are in.
    view()->bringSubviewToFront(navigationBar());
}

void QVPhotosBrowserDetailViewController::setImageUrlStr(const std::string& url) {
    if (url.empty()) return;
    imageUrlStr_ = url;
    auto weak = weakSelf();
    // The block runs after the current call has returned, so the caller can still set the ids and
    // push the page. It reads imageUrlStr_ when it fires: two calls within the delay both load the
    // later URL.
    platform::RunLoop::main().postDelayed(kLoadDelay, [weak] {
        if (auto page = weak.lock()) page->loadImage();
    });
}

void QVPhotosBrowserDetailViewController::loadImage() {
    (void)view();
    showLoadingAnimation();
    auto weak = weakSelf();
    QVImageLoader::setImageWithURL(imageView_, imageUrlStr_, kDreamPreviewPlaceholder,
                                   [weak](bool success) {
                                       // Hidden before the page is checked, so the shared toast
                                       // view also goes away when the page is gone. It has to come
                                       // before the failure text, which would otherwise be hidden
                                       // with it.
                                       QVToastView::sharedToastView()->hide();
                                       auto page = weak.lock();
                                       if (!success && page)
                                           page->showTextToastView(kLoadFailedText, 3);
                                   });
}

void QVPhotosBrowserDetailViewController::handleSettingBgViewEvent(QVSender) {
    QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02033");
    showLoadingAnimation();
    auto request =
        QVDreamPlanBgImageUpdateRequest::initWithDreamPlanId(dreamPlanId_, templatePicId_);
    auto weak = weakSelf();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        page->hiddenLoadingAnimation();
        if (!failed && response) {
            // A reply without data still counts as success and is passed on as a null JSON value.
            page->handleUpdateBgImageReply(response->data().value_or(nlohmann::json()));
            return;
        }
        // A missing error is tested as code 0. When the account was kicked offline, this page
        // shows no message of its own.
        if (QVPortMgr::isKickedOffline(error ? error->code() : 0)) return;
        page->showTextToastView(error ? error->messageForError()
                                      : QVRequestError().messageForError());
    });
}

void QVPhotosBrowserDetailViewController::handleUpdateBgImageReply(const nlohmann::json& data) {
    auto parser = QVDreamPlanUpdateBgImageParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto nav = navigationController();
    if (!nav) return;
    std::shared_ptr<QVDreamPlanDetailViewController> detail;
    // The search takes the first match in the order of viewControllers(). Without a navigation
    // controller or a detail page the method ends silently, with no toast and no pop.
    for (const auto& vc : nav->viewControllers()) {
        detail = std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(vc);
        if (detail) break;
    }
    if (!detail) return;
    // The detail page's picture starts loading before the toast appears, so it has the toast's 1.5
    // seconds to arrive before the user sees that page again.
    if (auto imageView = detail->backgroundImageView())
        QVImageLoader::setImageWithURL(imageView, parser->itemInfo()->imageUrl,
                                       kDreamDetailBackground);
    std::weak_ptr<QVDreamPlanDetailViewController> target = detail;
    std::weak_ptr<NavigationController> weakNav = nav;
    // Both targets are locked only when the toast ends; if either has gone by then, nothing is
    // popped.
    showTextToastView(kChangedText, 1.5, [target, weakNav](bool) {
        auto page = target.lock();
        auto stack = weakNav.lock();
        if (page && stack) (void)stack->popToViewController(page, true);
    });
}
