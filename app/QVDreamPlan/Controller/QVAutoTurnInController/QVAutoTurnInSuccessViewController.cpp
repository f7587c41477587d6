/*
 * Shows the result of adding, modifying or stopping an automatic turn-in: a picture, two texts, a
 * follow invitation, a banner and a done button. viewDidLoad lays everything out from top to
 * bottom with one running offset, then asks the turn-in manager for the banner that fits the
 * page's type. The reply comes back through the manager's block to handleBannerReply, which stores
 * the link for a later tap and reveals the banner once its picture has loaded. The type, the
 * result record and the stop layout are read while the view loads, so they must be set before
 * that.
 */
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInSuccessViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVOperationView/QVOperationParser.h"
#include "QVBuildSettings.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr double kTurnInResultMargin = 20;
constexpr double kTurnInResultPictureSize = 80;
// The status picture sits this much lower than the page's own layout places it.
constexpr double kTurnInResultPictureDrop = 24;

// Zero lines means no limit, so long texts wrap. The label leaves here without a frame, because
// its height depends on the text the caller sets next.
std::shared_ptr<Label> turnInResultLabel(const std::shared_ptr<View>& parent,
                                         const char* identifier, double size,
                                         std::uint32_t colour) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(size));
    label->setTextColor(QVColor::colorWithValue(colour));
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setAccessibilityIdentifier(identifier);
    parent->addSubview(label);
    return label;
}

}  // namespace

// Created at first use and then kept, so the call-back block and the banner request in viewDidLoad
// reach the same manager.
std::shared_ptr<QVAutoTurnInMgr> QVAutoTurnInSuccessViewController::autoTurnInMgr() {
    if (!autoTurnInMgr_) autoTurnInMgr_ = std::make_shared<QVAutoTurnInMgr>();
    return autoTurnInMgr_;
}

void QVAutoTurnInSuccessViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    view()->setBackgroundColor(Color::white());
    const double h = QVDeviceInfo::uiScale();
    const double width = view()->bounds().size.width;
    const double textWidth = width - 2 * kTurnInResultMargin;
    auto root = view();
    const bool stopped = viewControllerType_ == QVAutoTurnInSuccessTypeStop;

    // The base offset grows with the screen scale while the drop is fixed: at scale 1 the picture
    // starts at 108 + 24 = 132 on an iPhone X type screen and at 84 + 24 = 108 on others.
    statusImageViewTopConsTraint_ = (isIPhoneX() ? 108 : 84) * h + kTurnInResultPictureDrop;
    // Must be cleared before the banner is placed, since this gap is added to the running offset
    // there.
    if (stopped) imageViewTopLayoutConstraint_ = 0;
    double y = statusImageViewTopConsTraint_;
    // Centred by hand: on a width of 375 the left edge is (375 - 80) / 2 = 147.5.
    statusImageView_ =
        View::make<ImageView>(Rect{(width - kTurnInResultPictureSize) / 2, y,
                                   kTurnInResultPictureSize, kTurnInResultPictureSize});
    statusImageView_->setImage(platform::media::Image::named("complete_success"));
    root->addSubview(statusImageView_);
    y += kTurnInResultPictureSize + 20;
    titleLabel_ = turnInResultLabel(root, "autoTurnInResultTitle", 21, 0xFF333333);
    subtitleLabel_ = turnInResultLabel(root, "autoTurnInResultSubTitle", 14, 0xFF666666);
    // Without a result record both texts stay empty, and the labels still take up their minimum
    // height.
    titleLabel_->setText(resultInfo_ ? resultInfo_->title : std::string());
    subtitleLabel_->setText(resultInfo_ ? resultInfo_->subTitle : std::string());
    for (const auto& label : {titleLabel_, subtitleLabel_}) {
        // The texts must already be set, as the height is measured from them. A measured height of
        // 17 is raised to 20 and moves the offset by 32; one of 50 is kept and moves it by 62.
        const double height = std::max(20.0, label->sizeThatFits(Size{textWidth, 1000}).height);
        label->setFrame(Rect{kTurnInResultMargin, y, textWidth, height});
        y += height + 12;
    }

    // The page must already be owned by a shared_ptr here. Its buttons and manager keep the
    // handlers below, so a strong pointer in them would form a cycle and the page would never be
    // freed.
    std::weak_ptr<QVAutoTurnInSuccessViewController> weak =
        std::static_pointer_cast<QVAutoTurnInSuccessViewController>(shared_from_this());
    tipsView_ = View::make<View>(Rect{kTurnInResultMargin, y, textWidth, 40});
    tipsView_->setBackgroundColor(QVColor::colorWithValue(0xFFF8F8F8));
    tipsView_->layer().setCornerRadius(4);
    followLabel_ = Button::buttonWithType(ButtonType::Custom);
    followLabel_->setFrame(Rect{0, 0, textWidth, 40});
    followLabel_->setTitle("关注官方公众号，及时获取转入提醒", ControlStateNormal);
    followLabel_->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
    // The whole invitation fits on one line of a 320-point screen too.
    followLabel_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    followLabel_->titleLabel()->setMinimumScaleFactor(0.75);
    followLabel_->setAccessibilityIdentifier("autoTurnInResultFollow");
    followLabel_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->handleFollowMeEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    tipsView_->addSubview(followLabel_);
    root->addSubview(tipsView_);
    // After a stop the banner moves up into the follow invitation's place.
    if (!stopped) y += 40;
    // With the invitation's top at 300, a stopped page puts the banner at 300, while the other
    // types put it at 340 plus the gap.
    y += imageViewTopLayoutConstraint_;

    linkImageView_ = View::make<ImageView>(Rect{kTurnInResultMargin, y, textWidth, 80});
    linkImageView_->setAccessibilityIdentifier("autoTurnInResultBanner");
    root->addSubview(linkImageView_);
    linkButton_ = Button::buttonWithType(ButtonType::Custom);
    linkButton_->setFrame(linkImageView_->frame());
    linkButton_->setAccessibilityIdentifier("autoTurnInResultBannerButton");
    linkButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->handleJumpToLinkEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    root->addSubview(linkButton_);
    // No empty plate with a tap area over it: the banner shows once its picture has come.
    linkImageView_->setHidden(true);
    linkButton_->setHidden(true);
    // The 80 of the banner and 20 of spacing are reserved even while it is hidden, so the done
    // button does not move when the picture arrives.
    y += 100;

    compeletionButton_ = View::make<QVCommonButton>(Rect{kTurnInResultMargin, y, textWidth, 48});
    compeletionButton_->setCommonButtonStyle(0);
    compeletionButton_->setTitle("完成", ControlStateNormal);
    compeletionButton_->setAccessibilityIdentifier("autoTurnInResultDoneButton");
    compeletionButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->handleFinishEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    root->addSubview(compeletionButton_);

    // Set before the request below goes out, so that no reply can come without a receiver.
    // Call-backs of other types are ignored here, and a banner payload of another type is dropped.
    autoTurnInMgr()->setAutoTurnInMgrCallBackBlock(
        [weak](QVAutoTurnInCallBackType type, const std::any& object) {
            auto self = weak.lock();
            if (!self || type != QVAutoTurnInCallBackTypeBanner) return;
            if (auto p = std::any_cast<std::shared_ptr<QVOperationParser>>(&object))
                self->handleBannerReply(*p);
        });
    if (stopped) {
        followLabel_->setHidden(true);
        tipsView_->setHidden(true);
        autoTurnInMgr()->handleLoadBannerRequest(kStopBannerType);
    } else {
        // Every type other than stop and add asks for the modify banner.
        autoTurnInMgr()->handleLoadBannerRequest(
            viewControllerType_ == QVAutoTurnInSuccessTypeAdd ? kAddBannerType : kModifyBannerType);
    }
}

void QVAutoTurnInSuccessViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // The change is done: the only way on is the done button.
    navigationBar()->resetLeftBarItem();
    // The setter is static rather than tied to this page, so handleFinishEvent has to switch the
    // gesture on again.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

// The show type and link are stored before the check, so they follow the latest reply even if its
// banner is not shown. Only show type 1 with an image address starts a load.
void QVAutoTurnInSuccessViewController::handleBannerReply(
    const std::shared_ptr<QVOperationParser>& parser) {
    if (!parser) return;
    showType_ = parser->showType();
    linkUrl_ = parser->linkUrl();
    if (showType_ != 1 || parser->imageUrl().empty()) return;
    std::weak_ptr<QVAutoTurnInSuccessViewController> weakSelf =
        std::static_pointer_cast<QVAutoTurnInSuccessViewController>(shared_from_this());
    // The page may be gone when the load ends, hence the weak pointer. After a failed load the
    // picture and its button both stay hidden.
    QVImageLoader::replaceImageWithURL(linkImageView_, parser->imageUrl(), [weakSelf](bool ok) {
        auto self = weakSelf.lock();
        if (!self || !ok || !self->linkImageView_) return;
        self->linkImageView_->setHidden(false);
        self->linkButton_->setHidden(false);
    });
}

// The tap is recorded for add and modify, not for stop, and also when the banner has no link to
// open.
void QVAutoTurnInSuccessViewController::handleJumpToLinkEvent(QVSender) {
    if (viewControllerType_ == QVAutoTurnInSuccessTypeAdd)
        QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01033");
    else if (viewControllerType_ == QVAutoTurnInSuccessTypeModify)
        QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01040");
    if (showType_ == 1 && !linkUrl_.empty()) QVBaseUICommon::showWebViewControllerWithUrl(linkUrl_);
}

// The account id replaces the pasteboard's content on each tap, whether or not the result brings a
// link to open.
void QVAutoTurnInSuccessViewController::handleFollowMeEvent(QVSender) {
    platform::Pasteboard::generalPasteboard().setString(KQVWeChatAccountId);
    if (resultInfo_ && !resultInfo_->followLinkUrl.empty())
        QVBaseUICommon::showWebViewControllerWithUrl(resultInfo_->followLinkUrl);
}

void QVAutoTurnInSuccessViewController::handleFinishEvent(QVSender) {
    // Comes before the early return below, so the gesture is restored even when the page has no
    // navigation stack.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
    if (viewControllerType_ == QVAutoTurnInSuccessTypeAdd)
        QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01032");
    else if (viewControllerType_ == QVAutoTurnInSuccessTypeModify)
        QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01039");
    auto nav = navigationController();
    if (!nav) return;
    // The first detail page in the stack's order wins if there are several, and the pages above it
    // are popped together with this one.
    for (const auto& page : nav->viewControllers()) {
        if (std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(page)) {
            nav->popToViewController(page, true);
            return;
        }
    }
    // No detail page: the root is the one safe place left, also after a stop.
    nav->popToRootViewControllerAnimated(true);
}
