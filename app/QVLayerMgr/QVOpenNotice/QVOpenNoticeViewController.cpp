/*
 * Puts a card over a parent controller's view, asks for notifications and slides the card away
 * again. The first load builds the views at unscaled sizes and then scales their constraints in
 * place; showInViewController attaches the result. A tap or the app becoming active can lead to
 * hideNotificationOperationView, whose animation ends in the completion handler that frees the
 * layer queue's turn, stores the app version and asks for the next layer. leaving_ spans the time
 * from the start of the slide to that handler, so one exit runs at a time.
 */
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
// The interface file's unscaled layout of the card.
constexpr double kOpenNoticeCardWidth = 290;
constexpr double kTextWidth = 250;
constexpr double kButtonHeight = 45;
constexpr double kTextTop = 30;
constexpr double kTextHeight = 90;
constexpr double kTextToButtons = 20;
}  // namespace

std::shared_ptr<QVOpenNoticeViewController> QVOpenNoticeViewController::fromInterfaceFile() {
    return ViewController::make<QVOpenNoticeViewController>();
}

// Runs once per load; the views come before their constraints, which need a common ancestor when
// activated.
void QVOpenNoticeViewController::buildViews() {
    auto root = view();
    root->setBackgroundColor(Color::white(0, 0.4));

    containerView_ = View::make<View>();
    containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView_->setBackgroundColor(Color::white());
    containerView_->setAccessibilityIdentifier("openNoticeCard");
    root->addSubview(containerView_);

    noticeInfoLabel_ = View::make<Label>();
    noticeInfoLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    noticeInfoLabel_->setNumberOfLines(0);
    noticeInfoLabel_->setFont(Font::systemFont(15));
    noticeInfoLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    noticeInfoLabel_->setText("开启通知，收益到账、活动福利第一时间告诉您");
    containerView_->addSubview(noticeInfoLabel_);

    // The controller owns the buttons and the buttons own their handlers, so a strong capture here
    // would keep the controller alive through its own children.
    std::weak_ptr<QVOpenNoticeViewController> weak =
        std::static_pointer_cast<QVOpenNoticeViewController>(shared_from_this());
    auto makeButton = [&](const std::string& title, int tag, std::uint32_t colour) {
        auto button = View::make<Button>();
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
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
    cancelBtn_ = makeButton("以后再说", 0, 0xFF999999);
    okBtn_ = makeButton("去开启", 1, 0xFF976A01);

    auto& card = *containerView_;
    auto& text = *noticeInfoLabel_;
    // Kept apart from the constraints activated below so that placeContainerView can release the
    // centring alone and leave the inner layout standing while the card slides.
    containerPlacement_ = {card.centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
                           card.centerYAnchor().constraintEqualToAnchor(root->centerYAnchor())};
    contentViewWidthConstraint_ =
        card.widthAnchor().constraintEqualToConstant(kOpenNoticeCardWidth);
    noticeInfoLabelTopConstraint_ =
        text.topAnchor().constraintEqualToAnchor(card.topAnchor(), kTextTop);
    noticeInfoLabelWidthConstraint_ = text.widthAnchor().constraintEqualToConstant(kTextWidth);
    bottomButtonHeightConstraint_ =
        cancelBtn_->heightAnchor().constraintEqualToConstant(kButtonHeight);
    LayoutConstraint::activateConstraints(containerPlacement_);
    // These close a vertical chain that gives the card its height: 30 above the text, 90 of text,
    // 20 between and 45 of button make 185 unscaled. The equal button widths split the card's 290
    // into 145 and 145.
    LayoutConstraint::activateConstraints({
        contentViewWidthConstraint_,
        noticeInfoLabelTopConstraint_,
        noticeInfoLabelWidthConstraint_,
        bottomButtonHeightConstraint_,
        text.centerXAnchor().constraintEqualToAnchor(card.centerXAnchor()),
        text.heightAnchor().constraintEqualToConstant(kTextHeight),
        cancelBtn_->topAnchor().constraintEqualToAnchor(text.bottomAnchor(), kTextToButtons),
        cancelBtn_->leadingAnchor().constraintEqualToAnchor(card.leadingAnchor()),
        okBtn_->leadingAnchor().constraintEqualToAnchor(cancelBtn_->trailingAnchor()),
        okBtn_->trailingAnchor().constraintEqualToAnchor(card.trailingAnchor()),
        okBtn_->widthAnchor().constraintEqualToAnchor(cancelBtn_->widthAnchor()),
        okBtn_->topAnchor().constraintEqualToAnchor(cancelBtn_->topAnchor()),
        okBtn_->heightAnchor().constraintEqualToAnchor(cancelBtn_->heightAnchor()),
        card.bottomAnchor().constraintEqualToAnchor(cancelBtn_->bottomAnchor()),
    });
}

void QVOpenNoticeViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    buildViews();
    platform::NotificationCenter::defaultCenter().addObserver<QVOpenNoticeViewController>(
        std::static_pointer_cast<QVOpenNoticeViewController>(shared_from_this()),
        ApplicationDidBecomeActiveNotification,
        [](QVOpenNoticeViewController& self, const platform::Notification&) {
            self.applicationBecomeActive();
        });
    setIsHiddenNavigationBar(true);

    containerView_->layer().setCornerRadius(5);
    containerView_->layer().setMasksToBounds(true);

    const double widthScale = QVDeviceInfo::uiScaleForWidth();
    const double scale = QVDeviceInfo::uiScale();
    TextAttributes attributes;
    ParagraphStyle paragraph;
    paragraph.lineSpacing = 9 * widthScale;
    attributes.paragraphStyle = paragraph;
    AttributedString text(noticeInfoLabel_->text());
    text.addAttributes(attributes, TextRange{0, text.length()});
    noticeInfoLabel_->setAttributedText(text);

    // Scales what buildViews set by multiplying the current constant, so this must follow it and
    // run once for a built view. A width scale of 1.2 turns 290 into 348 and 250 into 300; a
    // repeat would scale them again.
    contentViewWidthConstraint_->setConstant(contentViewWidthConstraint_->constant() * widthScale);
    noticeInfoLabelWidthConstraint_->setConstant(noticeInfoLabelWidthConstraint_->constant() *
                                                 widthScale);
    bottomButtonHeightConstraint_->setConstant(bottomButtonHeightConstraint_->constant() * scale);
    // Size type 2 gets a fixed, unscaled 20; the others scale the 30, to 36 at a scale of 1.2.
    noticeInfoLabelTopConstraint_->setConstant(QVDeviceInfo::deviceScreenSizeType() == 2
                                                   ? 20.0
                                                   : noticeInfoLabelTopConstraint_->constant() *
                                                         scale);
    view()->layoutIfNeeded();
}

void QVOpenNoticeViewController::placeContainerView(bool active) {
    if (!containerView_) return;
    if (active) {
        // The exit switches this on to move the card by its centre; left on, constraints derived
        // from the frame would compete with the centring ones.
        containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        LayoutConstraint::activateConstraints(containerPlacement_);
    } else {
        LayoutConstraint::deactivateConstraints(containerPlacement_);
    }
}

void QVOpenNoticeViewController::showInViewController(
    const std::shared_ptr<ViewController>& parent) {
    // With no parent nothing can be shown, so the turn is given back or the queue would go on
    // counting a layer as up.
    if (!parent) {
        QVLayerMgr::shareInstance().setIsShow(false);
        return;
    }
    leaving_ = false;
    auto v = view();
    v->setFrame(parent->view()->frame());
    placeContainerView(true);
    parent->view()->addSubview(v);
    parent->addChildViewController(shared_from_this());
    didMoveToParentViewController(parent.get());
    v->layoutIfNeeded();
}

void QVOpenNoticeViewController::dismissViewController(const std::shared_ptr<Button>& sender) {
    if (sender && sender->tag() == 1) {
        QVAppInfo::goToAppSystemSetting();
        return;
    }
    hideNotificationOperationView();
}

void QVOpenNoticeViewController::applicationBecomeActive() {
    // The observer stays registered between shows, so a controller without a parent must ignore
    // the event, and one already sliding out must not start again.
    if (!parentViewController() || leaving_) return;
    if (!QVAppInfo::isShowOpenNotice()) hideNotificationOperationView();
}

void QVOpenNoticeViewController::hideNotificationOperationView() {
    // A second tap or a return to the app within the half second would otherwise queue a second
    // completion.
    if (leaving_) return;
    leaving_ = true;
    std::weak_ptr<QVOpenNoticeViewController> weak =
        std::static_pointer_cast<QVOpenNoticeViewController>(shared_from_this());
    auto card = containerView_;
    auto root = view();
    View::animateWithDuration(
        0.5,
        [this, card, root] {
            // The centring is released before the centre is set, or layout would pull the card
            // back. With a height of 185 the centre goes to -112.5, which leaves the lower edge 20
            // above the top of the root view.
            placeContainerView(false);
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
    // Comes last: the next layer may go up from inside this call, so the turn, the stored version
    // and the card's removal have to be settled first.
    QVLayerMgr::shareInstance().checkShowLayerInfo();
}
