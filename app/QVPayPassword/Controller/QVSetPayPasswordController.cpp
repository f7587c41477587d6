#include "QVPayPassword/Controller/QVSetPayPasswordController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

void QVSetPayPasswordController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    const auto bounds = view()->bounds();
    const double top = QVNavigationBar::navigationBarHeight();
    titleLabel_ = platform::ui::View::make<platform::ui::Label>(
        platform::ui::Rect{0, top, bounds.size.width, bounds.size.height - top});
    titleLabel_->setText(kTitle);
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    titleLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    view()->addSubview(titleLabel_);
}
