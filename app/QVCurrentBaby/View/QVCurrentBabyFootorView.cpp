/*
 * Runs a footer whose one button shows a buy picture, a start time, a countdown or a reserved
 * notice. Setting up a record chooses the clock correction and, for the statuses that wait for a
 * start, opens a one-second timer. The first tick runs at once, and later ones work out the time
 * left from the stored record and correction until the start passes and the timer is closed. A tap
 * reports whether buying has opened.
 */
#include "QVCurrentBaby/View/QVCurrentBabyFootorView.h"

#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
constexpr std::uint32_t kFootorBackground = 0xFFF5F5F5;
constexpr std::uint32_t kFootorStrip = 0xFF373737;
constexpr std::uint32_t kFootorTitleColor = 0xFF412F07;
constexpr long kFootorButtonStyle = 5;
constexpr double kCountdownSeconds = 300;

double footorDeviceNow() { return platform::RunLoop::main().now(); }

// The buy picture is the pill of the button itself: the button has the picture's proportions
// on every phone, so the picture fills it, as its style's plate does, instead of sitting at
// its own size on a plate wider (or narrower) than it.
class QVCurrentBabyFootorBuyButton : public QVCommonButton {
  public:
    Rect imageRectForContentRect(const Rect& contentRect) const override {
        return currentImage() ? contentRect : QVCommonButton::imageRectForContentRect(contentRect);
    }
};
}  // namespace

QVCurrentBabyFootorView::~QVCurrentBabyFootorView() { handleCloseCountTimeTimerEvent(); }

double QVCurrentBabyFootorView::heightForCurrentBabyFootorView() {
    const double width = QVDeviceInfo::screenWidth();
    return width <= 375 ? 80 : 0.24 * width;
}

void QVCurrentBabyFootorView::init() {
    View::init();
    setBackgroundColor(QVColor::colorWithValue(kFootorBackground));

    immediateSubmitButton_ = View::make<QVCurrentBabyFootorBuyButton>();
    immediateSubmitButton_->setImage(Image::named(kBuyImageName), ControlStateNormal);
    immediateSubmitButton_->setTitleColor(QVColor::colorWithValue(kFootorTitleColor),
                                          ControlStateNormal);
    immediateSubmitButton_->setBackgroundColor(Color::clear());
    immediateSubmitButton_->setCommonButtonStyle(kFootorButtonStyle);
    immediateSubmitButton_->setEnabled(false);
    immediateSubmitButton_->setAccessibilityIdentifier("currentBabyBuyButton");
    std::weak_ptr<QVCurrentBabyFootorView> weak =
        std::static_pointer_cast<QVCurrentBabyFootorView>(shared_from_this());
    immediateSubmitButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleSubmiyBuyButtonClickEvent();
        },
        ControlEventTouchUpInside);

    radianImageView_ = View::make<ImageView>(Image::named("current_bottomRadian"));
    bottomView_ = View::make<View>();
    bottomView_->setBackgroundColor(QVColor::colorWithValue(kFootorStrip));

    addSubview(radianImageView_);
    addSubview(bottomView_);
    addSubview(immediateSubmitButton_);
}

void QVCurrentBabyFootorView::layoutSubviews() {
    View::layoutSubviews();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const double screenWidth = QVDeviceInfo::screenWidth();
    // A width of 320 gives a curve 12 high, and the strip takes the rest of the height.
    const double curve = 3 * w / 80;
    radianImageView_->setFrame(Rect{0, 0, w, curve});
    bottomView_->setFrame(Rect{0, curve, w, h - curve});
    const double buttonWidth = screenWidth - 64;
    const double buttonHeight = 114 * buttonWidth / 616;
    // Only the size matters here; setCenter below puts the button 5 points under the middle. On a
    // 375 point screen it is 311 wide and about 57.6 high.
    immediateSubmitButton_->setFrame(Rect{0, 0, buttonWidth, buttonHeight});
    // The style's plate takes the pill's round ends, so no square corner shows behind them.
    immediateSubmitButton_->layer().setCornerRadius(buttonHeight / 2);
    immediateSubmitButton_->layer().setMasksToBounds(true);
    immediateSubmitButton_->setCenter(Point{w / 2, h / 2 + 5});
}

void QVCurrentBabyFootorView::setupCurrentBabyFootorViewWithCurrentBabyInfoItem(
    const std::shared_ptr<QVCurrentBabyInfoItem>& item) {
    // The same record set up again (a table reload, a reservation) keeps the lead taken when
    // it arrived: its server time has grown stale since, and would push the start away.
    const bool sameRecord = item && item == infoItem_ && leadTaken_;
    // Stored only after sameRecord is worked out, or each record would compare equal to itself.
    // The test is on the pointer, so a fresh object with the same contents takes a new lead.
    infoItem_ = item;
    const bool fullLayout =
        item && QVUserAccount::sharedUserAccount().isLoginned() && item->userType == 2;
    setBackgroundColor(fullLayout ? Color::white() : QVColor::colorWithValue(kFootorBackground));
    if (!item) return;
    // A cached record's server time is stale: the device clock is the reference then.
    const double lead = sameRecord ? jetLag_
                        : item->isLoadByCache
                            ? 0
                            : static_cast<double>(item->serverTime / 1000) - footorDeviceNow();
    // The lead is in seconds, hence the division of serverTime by 1000. The enabled states set for
    // 2 and 3 last only until the immediate first tick, which decides again.
    switch (item->demandStatus) {
        case 1:
            isTimerEnded_ = true;
            immediateSubmitButton_->setEnabled(true);
            showBuyImage();
            break;
        case 2:
            isTimerEnded_ = false;
            immediateSubmitButton_->setEnabled(true);
            startReserveTimer(lead);
            break;
        case 3:
            immediateSubmitButton_->setEnabled(false);
            // Set before the timer starts, because the first tick reads it to show the reserved
            // notice.
            isReserveInvestment_ = true;
            startReserveTimer(lead);
            break;
        default:
            break;
    }
}

void QVCurrentBabyFootorView::setupReserveTimer(long long now) {
    startReserveTimer(static_cast<double>(now) - footorDeviceNow());
}

void QVCurrentBabyFootorView::startReserveTimer(double lead) {
    // Ends an earlier timer so that only one drives the button.
    handleCloseCountTimeTimerEvent();
    // tick reads the lead, so it is stored before the first call. That call runs before the new
    // timer exists; if the start has passed, the timer made below lives until its next callback
    // closes it.
    jetLag_ = lead;
    leadTaken_ = true;
    tick();
    countTimeTimer_ = std::make_shared<QVCountTimeTimer>();
    countTimeTimer_->setTimeInterval(1);
    countTimeTimer_->setIsTimerLoopRepeate(true);
    countTimeTimer_->setDelegate(
        std::static_pointer_cast<QVCurrentBabyFootorView>(shared_from_this()));
    countTimeTimer_->setIsOpen(true);
}

void QVCurrentBabyFootorView::notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) {
    (void)timer;
    (void)timeOffset;
    tick();
}

void QVCurrentBabyFootorView::tick() {
    if (!infoItem_) return;
    // With a start at 1000, a device time of 640 and a lead of 60, exactly 300 seconds are left
    // and the first branch still applies.
    const double left = infoItem_->startTime - (footorDeviceNow() + jetLag_);
    if (left >= kCountdownSeconds) {
        immediateSubmitButton_->setEnabled(true);
        showTitle(QVDate::dateWithTime(infoItem_->startTime, kStartTimeFormat), 18);
        // Has to come last, because it turns the button off again and replaces the title just set.
        if (isReserveInvestment_) handleReserveInvestmentSuccess();
    } else if (left > 0) {
        immediateSubmitButton_->setEnabled(false);
        // Fractions are cut, so 299.9 seconds show as 00:04:59, and the last part of a second
        // shows 00:00:00 with the button still off.
        const long s = static_cast<long>(left);
        char text[48];
        std::snprintf(text, sizeof text, "倒计时 %.2ld:%.2ld:%.2ld", s / 3600, (s % 3600) / 60,
                      s % 60);
        showTitle(text, 18);
        immediateSubmitButton_->sizeToFit();
    } else {
        isTimerEnded_ = true;
        immediateSubmitButton_->setEnabled(true);
        handleCloseCountTimeTimerEvent();
        showBuyImage();
        immediateSubmitButton_->titleLabel()->setFont(QVFont::fzzhengRegularFontSize(24));
    }
}

void QVCurrentBabyFootorView::showBuyImage() {
    immediateSubmitButton_->setTitle(std::string(), ControlStateNormal);
    immediateSubmitButton_->setImage(Image::named(kBuyImageName), ControlStateNormal);
}

void QVCurrentBabyFootorView::showTitle(const std::string& title, double fontSize) {
    // Title and picture replace each other; showBuyImage reverses these two steps once the
    // countdown ends.
    immediateSubmitButton_->setTitle(title, ControlStateNormal);
    immediateSubmitButton_->setImage(nullptr, ControlStateNormal);
    immediateSubmitButton_->titleLabel()->setFont(QVFont::fzzhengRegularFontSize(fontSize));
}

// Leaves the timer running, so tick repeats this call while 300 seconds or more remain and then
// shows the countdown. Without a record the time formatted is 0.
void QVCurrentBabyFootorView::handleReserveInvestmentSuccess() {
    immediateSubmitButton_->setEnabled(false);
    isReserveInvestment_ = true;
    const double start = infoItem_ ? infoItem_->startTime : 0;
    showTitle(QVDate::dateWithTime(start, kReservedTimeFormat), 18);
}

void QVCurrentBabyFootorView::handleCloseCountTimeTimerEvent() {
    // Repeated calls do nothing, which lets the destructor, a restart and the last tick share this
    // method.
    if (!countTimeTimer_) return;
    countTimeTimer_->setIsOpen(false);
    countTimeTimer_.reset();
}

void QVCurrentBabyFootorView::handleSubmiyBuyButtonClickEvent(QVSender sender) {
    (void)sender;
    // The flag lets the receiver tell a tap after buying has opened from one made before the
    // start.
    if (submitBuyButtonClickBlock_) submitBuyButtonClickBlock_(isTimerEnded_);
}
