/*
 * Builds the authorisation card in code, fills it from an info item, and sends the grant request
 * when the button is tapped. The card is laid out once, when the view loads, and later calls only
 * change texts, the tick image and the button state. A tap leads to a QVAuthorizeRequest whose
 * completion either shows the error in a toast or closes the overlay and runs the success block.
 * Showing and closing go through child-controller containment, and the parent controller decides
 * whether the overlay counts as shown.
 */
#include "QVTradeResult/Controller/QVAuthorizeViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVTradeResult/Model/QVTradeResultRequests.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

// The request may still be running when the overlay goes, so its completion is cut off here
// instead of being left to fire later.
QVAuthorizeViewController::~QVAuthorizeViewController() {
    if (request_) request_->invalidateCompletionBlock();
}

// Places everything with a running y that grows by each item's height plus its gap, so changing
// one height or gap moves all that follows. On a narrow screen the logo is at 28, the description
// at 28+60+20=108, the wireframe at 180, the tick box at 288, the button at 335 and the bottom
// text at 396.5, ending at 436.5 inside the 470-high card. The object must already be owned by a
// shared_ptr, since shared_from_this is called here.
void QVAuthorizeViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color{0, 0, 0, 0.7});
    auto self = std::static_pointer_cast<QVAuthorizeViewController>(shared_from_this());
    std::weak_ptr<QVAuthorizeViewController> weak = self;
    const auto bounds = view()->bounds();
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    const bool narrow = type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
    // The two small screens replace the whole set of spacings, the 6 Plus only widens the
    // description, and other sizes keep the defaults from the Layout struct.
    if (narrow) {
        layout_ = Layout{.logoImageViewTopConstraint = 28,
                         .authorizeImageViewTopConstraint = 20,
                         .authorizeButtonTopConstraint = 23,
                         .bottomDesLabelTopConstraint = 33,
                         .firstWireframeCenterConstraint = 42,
                         .firstTopTipLabelWidthConstraint = 172.5,
                         .descriptionLabelWidthConstraint = 215};
    } else if (type == KQVDeviceScreenSize6Plus) {
        layout_.descriptionLabelWidthConstraint = 278;
    }
    const auto& l = layout_;
    // The card keeps a margin of 20 on both sides and is centred vertically: a view 320 by 568
    // gives a card 280 wide starting at y 49.
    const double width = bounds.size.width - 40;
    constexpr double kCardHeight = 470;
    contentView_ =
        View::make<View>(Rect{20, (bounds.size.height - kCardHeight) / 2, width, kCardHeight});
    contentView_->setBackgroundColor(Color::white());
    contentView_->layer().setCornerRadius(5);
    contentView_->setClipsToBounds(true);
    view()->addSubview(contentView_);
    auto label = [&](Rect frame, double size, const std::string& identifier) {
        auto made = View::make<Label>(frame);
        made->setFont(Font::systemFont(size));
        made->setNumberOfLines(0);
        made->setAccessibilityIdentifier(identifier);
        contentView_->addSubview(made);
        return made;
    };
    double y = l.logoImageViewTopConstraint;
    logoImageView_ = View::make<ImageView>(Rect{(width - 60) / 2, y, 60, 60});
    contentView_->addSubview(logoImageView_);
    y += 60 + l.authorizeImageViewTopConstraint;
    descriptionLabel_ = label(Rect{(width - l.descriptionLabelWidthConstraint) / 2, y,
                                   l.descriptionLabelWidthConstraint, 40},
                              narrow ? 10 : 13, "authorizeDescription");
    descriptionLabel_->setTextAlignment(TextAlignment::Center);
    y += 48;
    firstTopTipLabel_ = label(Rect{(width - l.firstTopTipLabelWidthConstraint) / 2, y,
                                   l.firstTopTipLabelWidthConstraint, 18},
                              narrow ? 11 : 13, "authorizeTopTip");
    firstTopTipLabel_->setText("授权信息");
    firstTopTipLabel_->setTextAlignment(TextAlignment::Center);
    y += 24;
    firstWireframeView_ = View::make<View>(Rect{20, y, width - 40, 96});
    firstWireframeView_->layer().setBorderColor(QVColor::colorWithValue(0xFFEAE3D2));
    firstWireframeView_->layer().setBorderWidth(1);
    contentView_->addSubview(firstWireframeView_);
    // The value column starts where the tip column ends, at 100, and leaves 30 free on the right.
    // A card 280 wide therefore gives 150 to each value.
    const double tipWidth = 70, valueX = 30 + tipWidth;
    // Creates a tip and its value side by side and stores both through the references, so the
    // member labels are set by these calls.
    auto row = [&](double rowY, const char* tip, std::shared_ptr<Label>& tipLabel,
                   std::shared_ptr<Label>& value, const std::string& identifier) {
        tipLabel = label(Rect{30, rowY, tipWidth, 24}, narrow ? 10 : 13, identifier + "Tip");
        tipLabel->setText(tip);
        value = label(Rect{valueX, rowY, width - valueX - 30, 24}, narrow ? 12 : 14, identifier);
    };
    // Rows are 24 high and 28 apart; the last one ends at y+88, inside the 96-high wireframe.
    row(y + 8, "姓名", realNameTipLabel_, realNameLabel_, "authorizeRealName");
    row(y + 36, "身份证号", identityCardTipLabel_, identityCardLabel_, "authorizeIdentityCard");
    row(y + 64, "手机号", phoneNumberTipLabel_, phoneNumberLabel_, "authorizePhoneNumber");
    y += 96 + 12;
    checkBoxButton_ = View::make<Button>(Rect{20, y, 24, 24});
    checkBoxButton_->setImage(platform::media::Image::named("buy_protocol_selected"),
                              ControlStateNormal);
    checkBoxButton_->setAccessibilityIdentifier("authorizeCheckBox");
    contentView_->addSubview(checkBoxButton_);
    protocolButton_ = View::make<Button>(Rect{48, y, width - 68, 24});
    protocolButton_->setTitleColor(QVColor::colorWithValue(0xFF4A90E2), ControlStateNormal);
    protocolButton_->titleLabel()->setFont(Font::systemFont(12));
    protocolButton_->setAccessibilityIdentifier("authorizeProtocolButton");
    contentView_->addSubview(protocolButton_);
    y += 24 + l.authorizeButtonTopConstraint;
    authorizeButton_ = View::make<QVCommonButton>(Rect{20, y, width - 40, 45});
    authorizeButton_->setCommonButtonStyle(0);
    authorizeButton_->titleLabel()->setFont(Font::systemFont(narrow ? 16 : 20));
    authorizeButton_->setTitle("授权", ControlStateNormal);
    authorizeButton_->setAccessibilityIdentifier("authorizeButton");
    contentView_->addSubview(authorizeButton_);
    // Only half of the constraint is used as the gap here: 40 gives 20 and the narrow screens' 33
    // gives 16.5.
    y += 45 + l.bottomDesLabelTopConstraint / 2;
    bottomDescriptionLabel_ =
        label(Rect{20, y, width - 40, 40}, narrow ? 8 : 11, "authorizeBottomDescription");
    // The handler captures the controller weakly because the controller owns these buttons; a
    // strong capture would form a cycle and keep both alive.
    auto connect = [&](const std::shared_ptr<Control>& control,
                       void (QVAuthorizeViewController::*action)()) {
        control->addTarget(
            std::weak_ptr<const void>(self),
            [weak, action](Control&) {
                if (auto strong = weak.lock()) ((*strong).*action)();
            },
            ControlEventTouchUpInside);
    };
    connect(checkBoxButton_, &QVAuthorizeViewController::handleCheckBoxButtonEvent);
    connect(protocolButton_, &QVAuthorizeViewController::handleProtocolButtonEvent);
    connect(authorizeButton_, &QVAuthorizeViewController::handleAuthorizeButtonEvent);
    // Matches the selected image set on the tick box above; the flag and the image must change
    // together.
    isAvailabel_ = true;
}

// A null item is stored too, but it leaves the texts alone, and a tap on the agreement then does
// nothing.
void QVAuthorizeViewController::setAuthorizeInfoItem(std::shared_ptr<QVAuthorizeInfoItem> item) {
    authorizeInfoItem_ = std::move(item);
    // Loading the view creates the labels and buttons written below, which are still null before
    // that.
    view();
    if (!authorizeInfoItem_) return;
    const auto& i = *authorizeInfoItem_;
    if (!i.authorizeButtonTitle.empty())
        authorizeButton_->setTitle(i.authorizeButtonTitle, ControlStateNormal);
    if (!i.authTopDescription.empty())
        descriptionLabel_->setAttributedText(QVMutableString::getAttributedStringWithTitle(
            i.authTopDescription, 5, TextAlignment::Center));
    if (!i.realName.empty()) realNameLabel_->setText(i.realName);
    if (!i.identityCard.empty()) identityCardLabel_->setText(i.identityCard);
    if (!i.phoneNumber.empty()) phoneNumberLabel_->setText(i.phoneNumber);
    const auto protocol = authorizeInfoItem_->protocolItem();
    if (!protocol->protocolName.empty())
        protocolButton_->setTitle(protocol->protocolName, ControlStateNormal);
    if (!i.authBottomDescription.empty()) bottomDescriptionLabel_->setText(i.authBottomDescription);
}

// Flips the flag, then brings the button and the image in line with it. The disabled button is
// what holds the request back without a tick, because the request method does not look at the flag
// itself.
void QVAuthorizeViewController::handleCheckBoxButtonEvent() {
    isAvailabel_ = !isAvailabel_;
    authorizeButton_->setEnabled(isAvailabel_);
    checkBoxButton_->setImage(
        platform::media::Image::named(isAvailabel_ ? "buy_protocol_selected"
                                                   : "buy_protocol_unselected"),
        ControlStateNormal);
}

void QVAuthorizeViewController::handleProtocolButtonEvent() {
    if (!authorizeInfoItem_) return;
    const auto url = authorizeInfoItem_->protocolItem()->protocolLinkUrl;
    if (!url.empty()) QVBaseUICommon::showWebViewControllerWithUrl(url);
}

void QVAuthorizeViewController::handleAuthorizeButtonEvent() { handleAuthorizeRequestEvent(); }

void QVAuthorizeViewController::handleAuthorizeRequestEvent() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), 30);
    auto request = QVAuthorizeRequest::init();
    // Kept as a member so that the destructor can reach the request and invalidate its completion.
    request_ = request;
    std::weak_ptr<QVAuthorizeViewController> weak =
        std::static_pointer_cast<QVAuthorizeViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        // A reply that arrives after the overlay has been destroyed is dropped before anything is
        // touched.
        auto self = weak.lock();
        if (!self) return;
        // Hidden before the outcome is looked at, so that the waiting indicator is gone on success
        // and failure alike and does not cover the error toast.
        QVToastView::sharedToastView()->hide();
        if (failed) {
            // A failure without error details is given code -1, so there is an error object to
            // take a message from. Being kicked offline shows no toast here.
            const auto err = error.value_or(QVRequestError::errorWithCode(-1, std::nullopt));
            if (!QVPortMgr::isKickedOffline(err.code()))
                QVToastView::sharedToastViewWithText(err.messageForError())
                    ->showInView(self->view(), 1.5);
            return;
        }
        self->handleAuthorizeResponesSuccess(
            response && response->data() ? *response->data() : nlohmann::json::object());
    });
}

// Removing the overlay from its parent can drop the last reference to it, so keep holds the object
// until the success block, which is a member, has returned. The overlay is closed first, so the
// block finds it already detached.
void QVAuthorizeViewController::handleAuthorizeResponesSuccess(const nlohmann::json&) {
    auto keep = shared_from_this();
    dismissViewController();
    if (authorizeSuccessEventBlock_) authorizeSuccessEventBlock_();
}

// Does nothing for a null screen or when the overlay already belongs to that screen, so repeated
// calls don't add it twice.
void QVAuthorizeViewController::showInViewController(
    const std::shared_ptr<ViewController>& screen) {
    if (!screen || parentViewController() == screen) return;
    screen->addChildViewController(shared_from_this());
    view()->setFrame(screen->view()->frame());
    // If the screen has already appeared, the overlay gets its own appearance transition, begun
    // before its view is added and ended after the move is reported. Otherwise both calls are left
    // out.
    const bool appearNow = screen->isAppeared();
    if (appearNow) beginAppearanceTransition(true, false);
    screen->view()->addSubview(view());
    didMoveToParentViewController(screen.get());
    if (appearNow) endAppearanceTransition();
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller()) {
        if (auto nav = std::dynamic_pointer_cast<QVNavigationController>(root))
            nav->setInteractivePopGestureRecognizerEnable(false);
    }
}

// Returns at once when there is no parent, so it may be called when the overlay is not showing.
// The view is taken off before the controller leaves its parent.
void QVAuthorizeViewController::dismissViewController() {
    if (!parentViewController()) return;
    view()->removeFromSuperview();
    removeFromParentViewController();
}
