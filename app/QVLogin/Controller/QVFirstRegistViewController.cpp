#include "QVLogin/Controller/QVFirstRegistViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseLib/QVLinkMe/QVLinkMeMgr.h"

void QVFirstRegistViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    auto self = std::static_pointer_cast<QVFirstRegistViewController>(shared_from_this());
    navigationBar()->setLeftBarItemText(
        "关闭", QVTargetAction::make(self, &QVFirstRegistViewController::handleCloseEvent));
    if (auto item = navigationBar()->leftBarItem())
        item->setAccessibilityIdentifier("loginCloseButton");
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

void QVFirstRegistViewController::handleCloseEvent(QVSender) {
    // The login flow is presented as a whole (this screen is the root of its stack).
    std::shared_ptr<platform::ui::ViewController> flow = shared_from_this();
    while (auto parent = flow->parentViewController()) flow = parent;
    flow->dismissViewControllerAnimated(
        true, [] { QVLinkMeMgr::shareLinkMge()->handleDeepLinkWithParams(); });
}
