#include "QVLayerMgr/QVOpenNotice/QVOpenNoticeViewController.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

namespace {
// Unscaled layout of the card (scaled at load).
constexpr double kCardWidth = 290;
constexpr double kTextWidth = 250;
constexpr double kButtonHeight = 45;
constexpr double kTextTop = 30;
constexpr double kTextHeight = 90;
}  // namespace

std::shared_ptr<QVOpenNoticeViewController> QVOpenNoticeViewController::fromInterfaceFile() {
    return ViewController::make<QVOpenNoticeViewController>();
}

void QVOpenNoticeViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color::white(0, 0.4));

    const double widthScale = QVDeviceInfo::uiScaleForWidth();
    const double scale = QVDeviceInfo::uiScale();
    const double cardWidth = kCardWidth * widthScale;
    const double textWidth = kTextWidth * widthScale;
    const double buttonHeight = kButtonHeight * scale;
    const double textTop =
        QVDeviceInfo::deviceScreenSizeType() == 2 ? 20.0 : kTextTop * scale;
    const double cardHeight = textTop + kTextHeight + 20 + buttonHeight;

    containerView_ = View::make<View>(Rect{0, 0, cardWidth, cardHeight});
    containerView_->setBackgroundColor(Color::white());
    containerView_->layer().setCornerRadius(5);
    containerView_->layer().setMasksToBounds(true);
    containerView_->setCenter(root->center());
    containerView_->setAutoresizingMask(FlexibleLeftMargin |
                                        FlexibleRightMargin |
                                        FlexibleTopMargin |
                                        FlexibleBottomMargin);
    root->addSubview(containerView_);

    noticeInfoLabel_ = View::make<Label>(
        Rect{(cardWidth - textWidth) / 2, textTop, textWidth, kTextHeight});
    noticeInfoLabel_->setNumberOfLines(0);
    noticeInfoLabel_->setFont(Font::systemFont(15));
    noticeInfoLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    noticeInfoLabel_->setText("开启通知，收益到账、活动福利第一时间告诉您");
    TextAttributes attributes;
    ParagraphStyle paragraph;
    paragraph.lineSpacing = 9 * widthScale;
    attributes.paragraphStyle = paragraph;
    AttributedString text(noticeInfoLabel_->text());
    text.addAttributes(attributes, TextRange{0, text.length()});
    noticeInfoLabel_->setAttributedText(text);
    containerView_->addSubview(noticeInfoLabel_);

    std::weak_ptr<QVOpenNoticeViewController> weak =
        std::static_pointer_cast<QVOpenNoticeViewController>(shared_from_this());
    auto makeButton = [&](const std::string& title, int tag, double x, std::uint32_t colour) {
        auto button =
            View::make<Button>(Rect{x, cardHeight - buttonHeight, cardWidth / 2, buttonHeight});
        button->setTitle(title, ControlStateNormal);
        button->setTitleColor(QVColor::colorWithValue(colour), ControlStateNormal);
        button->setTag(tag);
        std::weak_ptr<Button> weakButton = button;
        button->addTarget(
            [weak, weakButton](Control&) {
                if (auto self = weak.lock()) self->dismissViewController(weakButton.lock());
            },
            ControlEventTouchUpInside);
        containerView_->addSubview(button);
        return button;
    };
    cancelBtn_ = makeButton("以后再说", 0, 0, 0xFF999999);
    okBtn_ = makeButton("去开启", 1, cardWidth / 2, 0xFF976A01);

    platform::NotificationCenter::defaultCenter().addObserver<QVOpenNoticeViewController>(
        std::static_pointer_cast<QVOpenNoticeViewController>(shared_from_this()),
        ApplicationDidBecomeActiveNotification,
        [](QVOpenNoticeViewController& self, const platform::Notification&) {
            self.applicationBecomeActive();
        });
    setIsHiddenNavigationBar(true);
}

void QVOpenNoticeViewController::showInViewController(const std::shared_ptr<ViewController>& parent) {
    if (!parent) {
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    leaving_ = false;
    auto v = view();
    v->setFrame(parent->view()->frame());
    if (containerView_) containerView_->setCenter(Point{v->bounds().size.width / 2, v->bounds().size.height / 2});
    parent->view()->addSubview(v);
    parent->addChildViewController(shared_from_this());
    didMoveToParentViewController(parent.get());
}

void QVOpenNoticeViewController::dismissViewController(const std::shared_ptr<Button>& sender) {
    if (sender && sender->tag() == 1) {
        QVAppInfo::goToAppSystemSetting();
        return;
    }
    hideNotificationOperationView();
}

void QVOpenNoticeViewController::applicationBecomeActive() {
    if (!parentViewController() || leaving_) return;
    if (!QVAppInfo::isShowOpenNotice()) hideNotificationOperationView();
}

void QVOpenNoticeViewController::hideNotificationOperationView() {
    if (leaving_) return;
    leaving_ = true;
    std::weak_ptr<QVOpenNoticeViewController> weak =
        std::static_pointer_cast<QVOpenNoticeViewController>(shared_from_this());
    auto card = containerView_;
    auto root = view();
    View::animateWithDuration(
        0.5,
        [card, root] {
            card->setTranslatesAutoresizingMaskIntoConstraints(true);
            card->setCenter(Point{root->center().x, -card->frame().size.height / 2 - 20});
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->handleHideNotificationOperationViewCompletionEvent();
        });
}

void QVOpenNoticeViewController::handleHideNotificationOperationViewCompletionEvent() {
    QVLayerMgr::shareInstance().setIsShow(false);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(QVAppInfo::appVersion(), QVAppInfo::openNoticeKey());
    defaults.synchronize();
    if (parentViewController()) {
        view()->removeFromSuperview();
        removeFromParentViewController();
    }
    leaving_ = false;
    QVLayerMgr::shareInstance().checkShowLayerInfo();
}
