/*
 * Lays out a single full-width button on a clear background and tells the table how tall that
 * footer is. The button gets no action here; whoever asks for it through submitButton(), which
 * loads the view first, attaches one.
 */
#include "QVBindCards/Controller/QVBindCardStatusFooterViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"

using namespace platform::ui;

void QVBindCardStatusFooterViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color::clear());
    const auto size = view()->bounds().size;
    submitButton_ = View::make<QVCommonButton>(Rect{15, 18, size.width - 30, 44});
    submitButton_->setTitle("完 成", ControlStateNormal);
    submitButton_->setAccessibilityIdentifier("statusSubmitButton");
    submitButton_->setAutoresizingMask(FlexibleWidth);
    submitButton_->setCommonButtonStyle(0);
    view()->addSubview(submitButton_);
}

double QVBindCardStatusFooterViewController::heightForFooterView(
    std::uint64_t bankCardCheckingType) {
    (void)bankCardCheckingType;
    // The button ends at y 62 (18 + 44), so even the lowest height, 70, holds it whole.
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return 70;
        case KQVDeviceScreenSize6Plus:
            return 90;
        default:
            return 80;
    }
}
