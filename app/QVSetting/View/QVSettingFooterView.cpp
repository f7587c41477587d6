/*
 * Draws the log-out button at the bottom of a clear footer and passes its tap through
 * handleUserLoginOutEvent to the block that the owner has set.
 */
#include "QVSetting/View/QVSettingFooterView.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"

using namespace platform::ui;

namespace {
constexpr double kSettingFooterButtonHeight = 44;
constexpr double kSettingFooterSideMargin = 15;
}  // namespace

void QVSettingFooterView::init() {
    View::init();
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), settingFooterViewHeight()});
    setBackgroundColor(Color::clear());
    quitButton_ = View::make<QVCommonButton>();
    quitButton_->setTitle(KQVSettingQuitTitle, ControlStateNormal);
    quitButton_->setAccessibilityIdentifier("settingQuitButton");
    // The view owns the button, so the button's block holds the view weakly; a strong pointer
    // would keep both alive. shared_from_this also needs the view to be owned by a shared_ptr
    // before init runs.
    std::weak_ptr<QVSettingFooterView> weak =
        std::static_pointer_cast<QVSettingFooterView>(shared_from_this());
    quitButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleUserLoginOutEvent();
        },
        ControlEventTouchUpInside);
    addSubview(quitButton_);
}

void QVSettingFooterView::layoutSubviews() {
    View::layoutSubviews();
    quitButton_->setCommonButtonStyle(0);
    const auto size = bounds().size;
    // The button sits on the bottom edge: in a footer of 80 it starts at 80 - 44 = 36, and the
    // rest is the gap above it.
    quitButton_->setFrame({kSettingFooterSideMargin, size.height - kSettingFooterButtonHeight,
                           size.width - 2 * kSettingFooterSideMargin, kSettingFooterButtonHeight});
}

double QVSettingFooterView::settingFooterViewHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            // A width of 320 gives 320 * 92 / 600 + 18, about 67, which leaves about 23 above the
            // button.
            return QVDeviceInfo::screenWidth() * 92 / 600 + 18;
        case KQVDeviceScreenSize6Plus:
            return 120;
        default:
            return 80;
    }
}

void QVSettingFooterView::handleUserLoginOutEvent() {
    // Calling an empty std::function throws, so without a block a tap does nothing.
    if (handleUserLoginOutBlock_) handleUserLoginOutBlock_();
}
