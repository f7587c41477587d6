#include "QVGestureView/Controller/GestureViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

std::shared_ptr<GestureViewController> GestureViewController::initWithType(
    GestureViewType gestureType) {
    auto screen = make<GestureViewController>();
    screen->gestureType_ = gestureType;
    return screen;
}

void GestureViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    const auto bounds = view()->bounds();
    const double top = QVNavigationBar::navigationBarHeight();
    titleLabel_ = platform::ui::View::make<platform::ui::Label>(
        platform::ui::Rect{0, top, bounds.size.width, bounds.size.height - top});
    titleLabel_->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    titleLabel_->setText(kTitle);
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    titleLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    view()->addSubview(titleLabel_);
}

void GestureViewController::handleDismissEvent() {
    auto block = dissmissBlock_;
    dismissViewControllerAnimated(false, [block] {
        if (block) block();
    });
}
