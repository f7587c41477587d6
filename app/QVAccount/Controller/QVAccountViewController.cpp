#include "QVAccount/Controller/QVAccountViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

void QVAccountViewController::viewDidLoad() {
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

void QVAccountViewController::setIsShow(bool isShow) {
    isShow_ = isShow;
    view()->setHidden(!isShow);
    if (isShow) ++dataRequestCount_;
}

std::shared_ptr<platform::ui::View> QVAccountViewController::accountHeaderView() {
    if (!accountHeaderView_) {
        accountHeaderView_ = platform::ui::View::make<platform::ui::View>(platform::ui::Rect{
            0, -KQVImageOriginHight, view()->bounds().size.width, KQVImageOriginHight});
        accountHeaderView_->setAccessibilityIdentifier("accountHeaderView");
    }
    return accountHeaderView_;
}

std::shared_ptr<platform::ui::View> QVAccountViewController::accountHeaderWithOutLoginView() {
    if (!accountHeaderWithOutLoginView_) {
        accountHeaderWithOutLoginView_ = platform::ui::View::make<platform::ui::View>(
            platform::ui::Rect{0, -KQVHeaderHeight, view()->bounds().size.width, KQVHeaderHeight});
        accountHeaderWithOutLoginView_->setAccessibilityIdentifier("accountHeaderWithOutLoginView");
    }
    return accountHeaderWithOutLoginView_;
}
