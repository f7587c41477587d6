/*
 * Runs the lock screen: it lays out the prompt, date, head picture and grid, and turns drawings
 * into a stored pattern, a check or a logout. initWithType builds the subviews, then applyType
 * picks the mode; the grid later calls gestureLockViewDidFinish, which routes by currentType_ to
 * settingRoad, verifyRoad or logoutRoad. Those change GestureTool and tell a weakly held delegate
 * the result. pendingPattern_ carries the first of two set-up drawings and currentWrongNumber_ the
 * failed tries. An optional shake picture runs on a repeating timer.
 */
#include "QVGestureView/View/GestureView.h"

#include <algorithm>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVGestureView/Model/GestureTool.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::View;

namespace {

constexpr std::uint32_t kTextColor = 0xff999999;
constexpr std::uint32_t kHeadBorderColor = 0xffe7dfc0;
constexpr double kTipKern = 2;
constexpr int kShakeFrameCount = 9;

constexpr const char kUserHeadImageUrlKey[] = "KQVUserHeadImageUrl";
constexpr const char kShakeKey[] = "QVShakeKey";
constexpr const char kEarningStatusKey[] = "KQVEarningStatus";

std::shared_ptr<Label> makeGreyLabel(double fontSize) {
    auto label = View::make<Label>();
    label->setFont(Font::systemFont(fontSize));
    label->setTextColor(Color::fromARGB(kTextColor));
    label->setTextAlignment(platform::ui::TextAlignment::Center);
    return label;
}

// The prompt as set at creation: the line's own look with a letter spacing of 2.
platform::ui::TextAttributes tipAttributes() {
    platform::ui::TextAttributes attributes;
    attributes.font = Font::systemFont(12);
    attributes.foregroundColor = Color::fromARGB(kTextColor);
    attributes.kern = kTipKern;
    return attributes;
}

}  // namespace

// A frame without a positive width and height is replaced by the whole screen. build comes after
// make because it calls shared_from_this, which needs an owning shared_ptr, and applyType comes
// last because it writes to the labels and the button that build creates.
std::shared_ptr<GestureView> GestureView::initWithType(GestureViewType type, const Rect& frame) {
    const Rect viewFrame = frame.size.width > 0 && frame.size.height > 0
                               ? frame
                               : platform::ui::Screen::mainScreen().bounds();
    auto view = View::make<GestureView>(viewFrame);
    view->build();
    view->applyType(type);
    return view;
}

GestureView::GestureView(const Rect& frame) : ImageView(frame) {}

GestureView::~GestureView() { closeCountTimeTimer(); }

void GestureView::build() {
    setUserInteractionEnabled(true);
    uiScale_ = QVDeviceInfo::uiScale();
    deviceSizeType_ = QVDeviceInfo::deviceScreenSizeType();

    gestureLockView_ = View::make<GestureLockPreviewView>(bounds());
    gestureLockView_->setDelegate(std::static_pointer_cast<GestureView>(shared_from_this()));
    // The grid is made with touches off for read-only use, so drawing has to be switched on here.
    // It is added before the labels and the button, which therefore lie in front of it.
    gestureLockView_->setUserInteractionEnabled(true);
    addSubview(gestureLockView_);

    buildTopArea();

    topTipLabel_ = makeGreyLabel(12);
    topTipLabel_->setBackgroundColor(Color::clear());
    topTipLabel_->setAttributedText(
        platform::ui::AttributedString("请绘制图案解锁", tipAttributes()));
    addSubview(topTipLabel_);

    forgetPasswordButton_ = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    forgetPasswordButton_->setTitle("忘记手势密码", platform::ui::ControlStateNormal);
    forgetPasswordButton_->titleLabel()->setFont(Font::systemFont(12));
    forgetPasswordButton_->setTitleColor(Color::fromARGB(kTextColor),
                                         platform::ui::ControlStateNormal);
    forgetPasswordButton_->setTitleColor(Color::white(1, 0.5),
                                         platform::ui::ControlStateHighlighted);
    // The button belongs to this view, so a strong pointer in its action would make an ownership
    // cycle.
    std::weak_ptr<GestureView> weakSelf = std::static_pointer_cast<GestureView>(shared_from_this());
    forgetPasswordButton_->addTarget(
        [weakSelf](platform::ui::Control&) {
            if (auto self = weakSelf.lock()) self->handleForgetPasswordEvent();
        },
        platform::ui::ControlEventTouchUpInside);
    addSubview(forgetPasswordButton_);

    bottomTipLabel_ = makeGreyLabel(12);
    bottomTipLabel_->setText("开启客户端时将启动手势密码");
    addSubview(bottomTipLabel_);

    buildShakeTip();
    setNeedsLayout();
}

void GestureView::buildTopArea() {
    topUserImage_ = View::make<ImageView>();
    topUserImage_->layer().setBorderWidth(1);
    topUserImage_->layer().setBorderColor(Color::fromARGB(kHeadBorderColor));
    topUserImage_->setClipsToBounds(true);
    refreshHeadImage();
    addSubview(topUserImage_);

    const bool small = deviceSizeType_ == KQVDeviceScreenSize4S;
    topDayLabel_ = makeGreyLabel(small ? 30 : 40);
    topWeekLabel_ = makeGreyLabel(small ? 9 : 11);
    topMonthLabel_ = makeGreyLabel(small ? 10 : 12);
    topDescriptionLabel_ = makeGreyLabel(small                                      ? 10
                                         : deviceSizeType_ == KQVDeviceScreenSize5S ? 11
                                                                                    : 12);
    for (const auto& label : {topDayLabel_, topWeekLabel_, topMonthLabel_, topDescriptionLabel_}) {
        label->setText("   ");
        addSubview(label);
    }
}

void GestureView::refreshHeadImage() {
    const auto stored = QVBaseLibCommon::stateObjectForKey(kUserHeadImageUrlKey);
    const std::string url = stored && stored->is_string() ? stored->get<std::string>() : "";
    QVImageLoader::setImageWithURL(topUserImage_, url, "defaultHeadPicture");
}

// Makes the shake picture only for a logged-in user with both flags set. Otherwise its views and
// timer stay null, which layoutSubviews, setShakeTipViewHidden and closeCountTimeTimer test for.
// Without a login the stored shake flag is cleared as well.
void GestureView::buildShakeTip() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        QVBaseLibCommon::clearStateValueWithKey(kShakeKey);
        return;
    }
    if (!QVBaseLibCommon::stateBoolForKey(kShakeKey) ||
        !QVBaseLibCommon::stateBoolForKey(kEarningStatusKey))
        return;

    shakeTipView_ = View::make<ImageView>(platform::media::Image::named("shakeBgImage"));
    auto first = platform::media::Image::named("shake_animation_1");
    shaketipImageView_ = View::make<ImageView>(first);
    std::vector<platform::media::ImagePtr> frames;
    for (int i = 1; i <= kShakeFrameCount; ++i) {
        if (auto image = platform::media::Image::named("shake_animation_" + std::to_string(i)))
            frames.push_back(image);
    }
    shaketipImageView_->setAnimationImages(std::move(frames));
    // One pass through the frames lasts as long as one timer step, which lets shakeTick switch the
    // animation pass by pass.
    shaketipImageView_->setAnimationDuration(kShakeTipInterval);
    shakeTipView_->addSubview(shaketipImageView_);
    addSubview(shakeTipView_);

    timerNumber_ = 0;
    countTimeTimer_ = std::make_shared<QVCountTimeTimer>();
    countTimeTimer_->setTimeInterval(kShakeTipInterval);
    countTimeTimer_->setIsTimerLoopRepeate(true);
    std::weak_ptr<GestureView> weakSelf = std::static_pointer_cast<GestureView>(shared_from_this());
    countTimeTimer_->setCountTimeCallBackBlock([weakSelf](QVCountTimeTimer&, double) {
        if (auto self = weakSelf.lock()) self->shakeTick();
    });
    countTimeTimer_->setIsOpen(true);
}

// Alternates play and rest: counts 0, 2 and 4 start the animation, counts 1 and 3 stop it.
void GestureView::shakeTick() {
    if (!shaketipImageView_) return;
    if (timerNumber_ % 2 == 0) {
        shaketipImageView_->startAnimating();
    } else {
        shaketipImageView_->stopAnimating();
    }
    ++timerNumber_;
}

void GestureView::applyType(GestureViewType type) {
    // A type the store should never hold reads as a lock: every view has a road.
    if (type != GestureViewTypeSetting && type != GestureViewTypeModify)
        type = GestureViewTypeVerify;
    currentType_ = type;
    // A modify view leaves the stored type alone: the next lock screen, built from it, must
    // check the pattern rather than offer to set a new one.
    if (type != GestureViewTypeModify)
        GestureTool::setGestureType(static_cast<std::uint32_t>(type));
    const auto attributes = tipAttributes();
    // A first drawing made under the previous mode must not be confirmed under this one.
    pendingPattern_.reset();
    if (type == GestureViewTypeSetting || type == GestureViewTypeModify) {
        // The stored pattern stays until a new one is confirmed: leaving a set-up half-way
        // must not leave the app without a lock.
        topTipLabel_->setAttributedText(
            platform::ui::AttributedString("请绘制手势图案", attributes));
        // The button and the bottom line share the same place under the grid, so one is shown
        // exactly when the other is hidden.
        forgetPasswordButton_->setHidden(true);
        bottomTipLabel_->setHidden(false);
    } else {
        topTipLabel_->setAttributedText(
            platform::ui::AttributedString("请绘制手势图案解锁", attributes));
        forgetPasswordButton_->setHidden(false);
        bottomTipLabel_->setHidden(true);
    }
}

// Positions follow from the grid. At scale 1 on a 400 by 800 view the default grid is 300 wide at
// (50, 320); going up, the prompt starts at 290, the description at 266, the date at 220 and the
// head picture at 150, while the button starts below the grid at 630.
void GestureView::layoutSubviews() {
    ImageView::layoutSubviews();
    const Rect b = bounds();
    const double scale = uiScale_ > 0 ? uiScale_ : 1;
    const double side = b.size.width * 0.75;
    // No positive width means no rectangle has been given yet. Once filled in, the default is kept
    // just like a given one, and later passes leave it alone.
    if (gestureContentViewRect_.size.width <= 0) {
        gestureContentViewRect_ = Rect{(b.size.width - side) / 2, b.size.height * 0.4, side, side};
        gestureLockView_->setContentViewRect(gestureContentViewRect_);
    }
    gestureLockView_->setFrame(b);
    const Rect grid = gestureContentViewRect_;
    // Stacked upwards from the grid, so that the top area never runs into the prompt line.
    const double tipY = grid.origin.y - 30 * scale;
    topTipLabel_->setFrame(Rect{0, tipY, b.size.width, 20 * scale});
    const double descriptionY = tipY - 24 * scale;
    topDescriptionLabel_->setFrame(Rect{0, descriptionY, b.size.width, 18 * scale});
    const double dateY = descriptionY - 46 * scale;
    topDayLabel_->setFrame(Rect{0, dateY, b.size.width / 3, 44 * scale});
    topWeekLabel_->setFrame(Rect{b.size.width / 3, dateY, b.size.width / 3, 20 * scale});
    topMonthLabel_->setFrame(
        Rect{b.size.width / 3, dateY + 20 * scale, b.size.width / 3, 20 * scale});
    const double headSide = 60 * scale;
    // The floor of 20 keeps the picture from sliding off the top when the grid sits high: at scale
    // 1 with dateY at 80 the formula gives 10, so 20 is used.
    const double headY = std::max(20 * scale, dateY - 10 * scale - headSide);
    topUserImage_->setFrame(Rect{b.size.width / 2 - headSide / 2, headY, headSide, headSide});
    topUserImage_->layer().setCornerRadius(headSide / 2);
    const double belowGrid = grid.origin.y + grid.size.height + 10 * scale;
    forgetPasswordButton_->setFrame(Rect{b.size.width / 2 - 60, belowGrid, 120, 30 * scale});
    bottomTipLabel_->setFrame(Rect{0, belowGrid, b.size.width, 20 * scale});
    if (shakeTipView_) {
        const double width = 120 * scale;
        shakeTipView_->setFrame(
            Rect{b.size.width / 2 - width / 2, b.size.height - 70 * scale, width, 50 * scale});
        if (auto image = shaketipImageView_->image()) {
            const bool scaled = deviceSizeType_ == KQVDeviceScreenSize4S ||
                                deviceSizeType_ == KQVDeviceScreenSize5S;
            // Only the two small screen classes scale the picture; on others it keeps its natural
            // size.
            const double factor = scaled ? QVDeviceInfo::uiScaleForWidth() : 1;
            const auto size = image->size();
            const double w = size.width * factor;
            const double h = size.height * factor;
            // Centred on its plate.
            shaketipImageView_->setFrame(Rect{(width - w) / 2, (50 * scale - h) / 2, w, h});
        }
    }
}

void GestureView::setBackgroundImage(platform::media::ImagePtr image) {
    backgroundImage_ = image;
    setImage(std::move(image));
}

void GestureView::setNormalGestureNodeImage(platform::media::ImagePtr image) {
    gestureLockView_->setNormalGestureNodeImage(std::move(image));
}

void GestureView::setSelectedGestureNodeImage(platform::media::ImagePtr image) {
    gestureLockView_->setSelectedGestureNodeImage(std::move(image));
}

// A rectangle with a positive width also turns off the default in layoutSubviews. The grid is told
// here because layoutSubviews passes on only the default.
void GestureView::setGestureContentViewRect(const Rect& rect) {
    gestureContentViewRect_ = rect;
    gestureLockView_->setContentViewRect(rect);
    setNeedsLayout();
}

void GestureView::setLineColor(const Color& color) { gestureLockView_->setLineColor(color); }

void GestureView::setLineWidth(double width) { gestureLockView_->setLineWidth(width); }

// Seeds the count that verifyRoad goes on from, without writing it to the store: with 2 given, the
// next miss is the third.
void GestureView::setInitWrongNumber(std::int64_t number) {
    initWrongNumber_ = number;
    currentWrongNumber_ = number;
    if (currentType_ == GestureViewTypeVerify) setTip("请绘制图案解锁");
}

void GestureView::setShakeTipViewHidden(bool hidden) {
    if (shakeTipView_) shakeTipView_->setHidden(hidden);
}

// Dropping the pointer makes a second call do nothing, so the roads, their caller and the
// destructor can each call this.
void GestureView::closeCountTimeTimer() {
    if (!countTimeTimer_) return;
    countTimeTimer_->setIsOpen(false);
    countTimeTimer_.reset();
}

void GestureView::setTip(const std::string& text) { topTipLabel_->setText(text); }

// Each step starts when the one before it completes. Moves of -10, +20, -20 and +10 put the label
// at -10, +10, -10 and 0 from its start, so after about 0.4 seconds it is back in place. The moves
// are relative, so dropping or changing one would leave the label shifted.
void GestureView::shakeTipLabel() {
    std::weak_ptr<GestureView> weakSelf = std::static_pointer_cast<GestureView>(shared_from_this());
    auto label = topTipLabel_;
    auto move = [label](double dx) {
        return [label, dx]() {
            auto centre = label->center();
            label->setCenter(platform::ui::Point{centre.x + dx, centre.y});
        };
    };
    View::animateWithDuration(0.1, move(-10), [move](bool) {
        View::animateWithDuration(0.1, move(20), [move](bool) {
            View::animateWithDuration(0.1, move(-20),
                                      [move](bool) { View::animateWithDuration(0.1, move(10)); });
        });
    });
}

// Receives a finished drawing from the grid. A modify view stops the shake timer after any
// drawing, even a refused one, whereas a setting view stops it only on success.
void GestureView::gestureLockViewDidFinish(GestureLockPreviewView& view,
                                           const std::string& passcode) {
    (void)view;
    switch (currentType_) {
        case GestureViewTypeSetting:
            settingRoad(passcode);
            break;
        case GestureViewTypeModify:
            settingRoad(passcode);
            closeCountTimeTimer();
            break;
        case GestureViewTypeVerify:
            // Asks only whether an item exists. A damaged one passes here and then counts as a
            // wrong drawing in verifyRoad.
            if (GestureTool::findPassword()) {
                verifyRoad(passcode);
            } else {
                // Nothing to check against: a drawing must never become the pattern here,
                // or anyone could unlock. The user logs in again, as after a forgotten one.
                logoutRoad();
                closeCountTimeTimer();
            }
            break;
    }
}

// Works in two passes told apart by pendingPattern_: empty means this drawing is the first, filled
// means it is the confirmation.
void GestureView::settingRoad(const std::string& passcode) {
    auto self =
        std::static_pointer_cast<GestureView>(shared_from_this());  // outlives the delegate call
    if (!pendingPattern_) {
        // A pattern of n single-digit nodes has n - 1 commas, so 2n - 1 characters. For a minimum
        // of 4 the bound is 6: three nodes give 5 and are refused, four give 7 and pass. The
        // confirming drawing needs no such test, since it must equal the first.
        if (passcode.size() < 2 * kMinimumNodes - 2) {
            setTip("至少连接4个点，请重新绘制");
            return;
        }
        // Held here until confirmed; the store keeps the old pattern meanwhile.
        pendingPattern_ = passcode;
        setTip("请再次绘制手势图案进行确认");
        return;
    }
    const bool same = *pendingPattern_ == passcode;
    // Cleared before the outcome is known, so after success or failure the next drawing counts as
    // a first one.
    pendingPattern_.reset();
    if (same && GestureTool::settingPassword(passcode)) {
        // The delegate hears of success only once the new pattern is stored. The type goes to 0
        // after that, since no set-up is due any more.
        if (auto delegate = delegate_.lock()) delegate->settingPasswordSuccess(*this);
        GestureTool::setGestureType(0);
        closeCountTimeTimer();
        return;
    }
    // Should the store refuse it, the user simply starts over as after a mismatch.
    setTip("确认失败,请重新设置手势密码");
    shakeTipLabel();
}

void GestureView::verifyRoad(const std::string& passcode) {
    // Keeps the view alive should the delegate drop it, since members are still used after the
    // call.
    auto self = std::static_pointer_cast<GestureView>(shared_from_this());
    if (GestureTool::isMatchPassword(passcode)) {
        if (auto delegate = delegate_.lock()) delegate->inputPasswordSuccess(*this);
        closeCountTimeTimer();
        return;
    }
    ++currentWrongNumber_;
    // Written at each miss, so a screen built later can go on from the same count. With a limit of
    // 5, say, the first miss leaves 4 tries, the fourth leaves 1 and the fifth logs out.
    GestureTool::updateCurrentWrongNumber(currentWrongNumber_);
    if (currentWrongNumber_ < kMaxWrongNumber) {
        char text[96];
        // In UTF-8 the text takes 40 bytes without the number, and a 64-bit number adds at most
        // 20, so the buffer holds it with its terminator. The cast makes the argument match %ld.
        std::snprintf(text, sizeof text, "绘制手势图案错误,还可尝试%ld次",
                      static_cast<long>(kMaxWrongNumber - currentWrongNumber_));
        setTip(text);
        shakeTipLabel();
        return;
    }
    logoutRoad();
    closeCountTimeTimer();
}

// Serves both too many misses and a missing pattern. The stored count and the pattern are cleared
// before the delegate is called, so whatever it starts finds no old lock.
void GestureView::logoutRoad() {
    GestureTool::updateCurrentWrongNumber(0);
    GestureTool::removePassword();
    if (auto delegate = delegate_.lock()) delegate->makeAccountLogout(*this);
}

void GestureView::handleForgetPasswordEvent() {
    QVBuriedPointTool::registerModuleBuriedPointEvent("register012");
    std::weak_ptr<GestureView> weakSelf = std::static_pointer_cast<GestureView>(shared_from_this());
    // The confirming action holds the view weakly: if the view has gone by then, the pattern is
    // still removed but no delegate is told. Cancelling records an event and leaves the pattern as
    // it is.
    QVAlertViewMgr::showAlertView(
        weakViewController_.lock(), "", "忘记手势密码，请重新登录设置", "确定",
        [weakSelf]() {
            QVBuriedPointTool::registerModuleBuriedPointEvent("register015");
            GestureTool::removePassword();
            if (auto self = weakSelf.lock()) {
                if (auto delegate = self->delegate_.lock()) delegate->makeAccountLogout(*self);
            }
        },
        "取消", []() { QVBuriedPointTool::registerModuleBuriedPointEvent("register016"); });
}
