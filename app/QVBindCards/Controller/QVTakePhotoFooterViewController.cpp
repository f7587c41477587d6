/*
 * Builds a page holding a single submit button and passes its press to the block set by the owner.
 * The button exists once the view has loaded, and the block is looked up at press time, so it may
 * be set or replaced later.
 */
#include "QVBindCards/Controller/QVTakePhotoFooterViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"

using namespace platform::ui;

void QVTakePhotoFooterViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    const auto size = view()->bounds().size;
    // Leaves 15 points on each side: a width of 375 gives a button of 345. The flexible width
    // keeps those margins when the owner resizes the view.
    submitButton_ = View::make<QVCommonButton>(Rect{15, 13, size.width - 30, 44});
    submitButton_->setTitle("提 交", ControlStateNormal);
    submitButton_->setAccessibilityIdentifier("submitButton");
    submitButton_->setAutoresizingMask(FlexibleWidth);
    submitButton_->setCommonButtonStyle(5);
    view()->addSubview(submitButton_);
    std::weak_ptr<QVTakePhotoFooterViewController> weak =
        std::static_pointer_cast<QVTakePhotoFooterViewController>(shared_from_this());
    submitButton_->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control&) {
            if (auto strong = weak.lock()) strong->handleSubmitEvent(strong->submitButton_);
        },
        ControlEventTouchUpInside);
}

// The sender is not used, so a caller may pass null.
void QVTakePhotoFooterViewController::handleSubmitEvent(QVSender sender) {
    (void)sender;
    if (submitBlock_) submitBlock_();
}

double QVTakePhotoFooterViewController::heightForFooterView() {
    // Depends only on the screen class, so the owner can ask for the height before the footer
    // exists.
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
