#include "QVBindCards/Controller/QVTakePhotoFooterViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"

using namespace platform::ui;

void QVTakePhotoFooterViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const auto size = view()->bounds().size;
    submitButton_ = View::make<QVCommonButton>(Rect{15, 13, size.width - 30, 44});
    submitButton_->setTitle("提 交", ControlStateNormal);
    submitButton_->setAccessibilityIdentifier("submitButton");
    submitButton_->setAutoresizingMask(FlexibleWidth);
    submitButton_->setCommonButtonStyle(0);
    view()->addSubview(submitButton_);
    auto self = shared_from_this();
    std::weak_ptr<QVTakePhotoFooterViewController> weak =
        std::static_pointer_cast<QVTakePhotoFooterViewController>(self);
    submitButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control&) {
            auto strong = weak.lock();
            if (strong && strong->submitBlock_) strong->submitBlock_();
        },
        ControlEventTouchUpInside);
}

double QVTakePhotoFooterViewController::heightForFooterView() {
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
