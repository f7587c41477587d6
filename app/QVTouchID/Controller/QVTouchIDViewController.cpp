/*
 * Shows the lock screen for biometric unlock and passes its button taps on. loadView creates and
 * places the views for both bottom layouts, and viewDidLoad then picks one by the stored gesture
 * flag and adds the title, gradient and head image. The prompt itself runs in QVTouchID, while
 * gesture login and a new login go through QVAppRoutes. Appearing and disappearing set and clear a
 * shared flag there, so the two calls have to stay paired.
 */
#include "QVTouchID/Controller/QVTouchIDViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVTouchID/QVTouchID.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Image.h"
#include "platform/ui/Layer.h"

namespace {

namespace ui = platform::ui;

constexpr std::uint32_t kTouchIDScreenEdgeColor = 0xffdddddd;
constexpr std::uint32_t kTouchIDScreenMiddleColor = 0xfffbfbfb;
constexpr std::uint32_t kTouchIDHeadBorderColor = 0xffe7dfc0;
// Also sets the corner radius and the position of the prompt button, so a change here moves more
// than the image.
constexpr double kTouchIDHeadSize = 80;
constexpr double kTouchIDBottomButtonHeight = 44;

// Gives the buttons their common grey look; the caller adds the target, the frame and any
// different colour.
std::shared_ptr<ui::Button> makeTouchIDScreenButton(const std::string& title, double fontSize) {
    auto button = ui::View::make<ui::Button>(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xff666666), ui::ControlStateNormal);
    button->titleLabel()->setFont(QVFont::fontSize(fontSize));
    return button;
}

}  // namespace

void QVTouchIDViewController::loadView() {
    QVBaseViewController::loadView();
    auto weak = std::weak_ptr<QVTouchIDViewController>(
        std::static_pointer_cast<QVTouchIDViewController>(shared_from_this()));
    // Wraps a member function as a button target. The buttons are owned by this screen, so the
    // wrapper holds it weakly to avoid a cycle, and it hands the touched control over as the
    // sender view.
    auto bind = [weak](void (QVTouchIDViewController::*action)(QVSender)) {
        return [weak, action](ui::Control& control) {
            if (auto self = weak.lock())
                (self.get()->*action)(
                    std::static_pointer_cast<ui::View>(control.shared_from_this()));
        };
    };

    headImageView_ = ui::View::make<ui::ImageView>();
    headImageView_->setAccessibilityIdentifier("headImageView");
    view()->addSubview(headImageView_);

    // Starts with the fingerprint title; viewDidLoad replaces it on a Face ID device.
    touchIdButton_ = makeTouchIDScreenButton(kTouchIDButtonTitle, 15);
    // Overrides the grey that the helper has just set.
    touchIdButton_->setTitleColor(QVColor::mainColor(), ui::ControlStateNormal);
    touchIdButton_->setAccessibilityIdentifier("touchIdButton");
    touchIdButton_->addTarget(bind(&QVTouchIDViewController::handleTouchIDButtonEvent),
                              ui::ControlEventTouchUpInside);
    view()->addSubview(touchIdButton_);

    leftGestureButton_ = makeTouchIDScreenButton("手势密码登录", 14);
    leftGestureButton_->setAccessibilityIdentifier("leftGestureButton");
    leftGestureButton_->addTarget(bind(&QVTouchIDViewController::handleGestureButtonEvent),
                                  ui::ControlEventTouchUpInside);
    view()->addSubview(leftGestureButton_);

    rightReloginButton_ = makeTouchIDScreenButton("重新登录", 14);
    rightReloginButton_->setAccessibilityIdentifier("rightReloginButton");
    rightReloginButton_->addTarget(bind(&QVTouchIDViewController::handleReloginButtonEvent),
                                   ui::ControlEventTouchUpInside);
    view()->addSubview(rightReloginButton_);

    // A second button with the same action as the right one, for the layout without a gesture
    // button.
    middleReloginButton_ = makeTouchIDScreenButton("重新登录", 14);
    middleReloginButton_->setAccessibilityIdentifier("middleReloginButton");
    middleReloginButton_->addTarget(bind(&QVTouchIDViewController::handleReloginButtonEvent),
                                    ui::ControlEventTouchUpInside);
    view()->addSubview(middleReloginButton_);

    middleLineView_ = ui::View::make<ui::View>();
    middleLineView_->setBackgroundColor(QVColor::colorWithValue(0xffcccccc));
    view()->addSubview(middleLineView_);

    // Laid out for the full screen, resizing with it.
    const auto bounds = view()->bounds();
    // The frames come from the size at load time, and the masks below adapt them afterwards. The
    // numbers in the comments here assume a view of 375 by 667.
    const double w = bounds.size.width;
    const double h = bounds.size.height;
    // Gives x = (375 - 80) / 2 = 147.5 and y = 667 * 0.18 = 120.06.
    headImageView_->setFrame(
        {(w - kTouchIDHeadSize) / 2, h * 0.18, kTouchIDHeadSize, kTouchIDHeadSize});
    headImageView_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    // Starts 60 below the image, at 120.06 + 80 + 60 = 260.06, and spans the full width.
    touchIdButton_->setFrame({0, h * 0.18 + kTouchIDHeadSize + 60, w, 60});
    touchIdButton_->setAutoresizingMask(ui::FlexibleWidth);
    // Leaves 30 under the buttons: 667 - 30 - 44 = 593.
    const double bottomY = h - 30 - kTouchIDBottomButtonHeight;
    // The left button covers 57.5 to 177.5 and the right one 197.5 to 317.5, a gap of 20 around
    // the centre. The middle button covers 127.5 to 247.5 and overlaps both, so the two layouts
    // must not show together.
    leftGestureButton_->setFrame({w / 2 - 130, bottomY, 120, kTouchIDBottomButtonHeight});
    rightReloginButton_->setFrame({w / 2 + 10, bottomY, 120, kTouchIDBottomButtonHeight});
    middleReloginButton_->setFrame({(w - 120) / 2, bottomY, 120, kTouchIDBottomButtonHeight});
    // The line is 1 wide on the centre and 44 - 28 = 16 high, inset by 14 at the top and the
    // bottom.
    middleLineView_->setFrame({w / 2 - 0.5, bottomY + 14, 1, kTouchIDBottomButtonHeight - 28});
    // A flexible top margin keeps the distance to the bottom edge when the height changes, and
    // flexible sides keep the group centred.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             leftGestureButton_, rightReloginButton_, middleReloginButton_, middleLineView_})
        v->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin |
                               ui::FlexibleTopMargin);
}

void QVTouchIDViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    if (QVTouchID::deviceSupportFaceID())
        touchIdButton_->setTitle(kFaceIDButtonTitle, ui::ControlStateNormal);

    // Inserted at index 0 so that it lies behind the views added in loadView. Its frame is taken
    // from the bounds once, here.
    auto gradient = std::make_shared<ui::GradientLayer>();
    gradient->setFrame(view()->bounds());
    gradient->colors = {ui::Color::fromARGB(kTouchIDScreenEdgeColor),
                        ui::Color::fromARGB(kTouchIDScreenMiddleColor),
                        ui::Color::fromARGB(kTouchIDScreenEdgeColor)};
    // One location for each colour, in the same order: the edge colour at both ends and the
    // lighter one halfway.
    gradient->locations = {0, 0.5, 1.0};
    view()->layer().insertSublayer(gradient, 0);

    // Half of the side length, 40 of 80, makes the square a circle, and masking clips the picture
    // to it.
    headImageView_->layer().setCornerRadius(kTouchIDHeadSize / 2);
    headImageView_->layer().setMasksToBounds(true);
    headImageView_->layer().setBorderWidth(1.5);
    headImageView_->layer().setBorderColor(ui::Color::fromARGB(kTouchIDHeadBorderColor));
    const auto stored = QVBaseLibCommon::stateObjectForKey("KQVUserHeadImageUrl");
    // A missing value or one that is not a string becomes an empty address, and the default
    // picture's name is passed along as well.
    const std::string url = stored && stored->is_string() ? stored->get<std::string>() : "";
    QVImageLoader::setImageWithURL(headImageView_, url, "defaultHeadPicture");

    // This one flag drives four hidden states, so exactly one bottom layout is visible: left, line
    // and right with a gesture, the middle button without.
    const bool gesture = QVBaseLibCommon::stateBoolForKey("QVGestureCodeKey");
    middleLineView_->setHidden(!gesture);
    leftGestureButton_->setHidden(!gesture);
    rightReloginButton_->setHidden(!gesture);
    middleReloginButton_->setHidden(gesture);
}

void QVTouchIDViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    QVAppRoutes::shared().setIsPreventedBirthdayLayerShow(true);
}

// Clears the flag first, so observers of the notification already find the layers released.
void QVTouchIDViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    QVAppRoutes::shared().setIsPreventedBirthdayLayerShow(false);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        kNewUserTransformStatusCheckNotification);
}

void QVTouchIDViewController::handleTouchIDButtonEvent(QVSender) {
    // This support test asks whether biometrics can be evaluated, whatever their type, so a Face
    // ID device takes this branch too.
    if (QVTouchID::deviceSupportTouchID()) {
        QVTouchID::handleTouchIDUnlockEvent();
    } else {
        QVAppRoutes::shared().alertViewInTouchIDViewController();
    }
}

void QVTouchIDViewController::handleGestureButtonEvent(QVSender) {
    QVAppRoutes::shared().handleChangetoGestureLoginEvent();
}

void QVTouchIDViewController::handleReloginButtonEvent(QVSender) {
    QVAppRoutes::shared().handleChangetoReloginEvent();
}
