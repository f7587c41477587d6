#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

namespace {
constexpr double kCurrentBabyButtonMargin = 15;
constexpr double kCurrentBabyButtonHeight = 45;
}  // namespace

void QVCurrentBabyViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    const auto bounds = view()->bounds();
    const double top = QVNavigationBar::navigationBarHeight();
    const double buttonTop = bounds.size.height - kCurrentBabyButtonHeight - 30;
    titleLabel_ = View::make<Label>(Rect{0, top, bounds.size.width, buttonTop - top});
    titleLabel_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    titleLabel_->setText(kTitle);
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    view()->addSubview(titleLabel_);
    buyButton_ = View::make<QVCommonButton>(Rect{kCurrentBabyButtonMargin, buttonTop,
                                                 bounds.size.width - 2 * kCurrentBabyButtonMargin,
                                                 kCurrentBabyButtonHeight});
    buyButton_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    buyButton_->setCommonButtonStyle(0);
    buyButton_->setTitle(kBuyButtonTitle, ControlStateNormal);
    buyButton_->setAccessibilityIdentifier("currentBabyBuyButton");
    std::weak_ptr<QVCurrentBabyViewController> weakSelf =
        std::static_pointer_cast<QVCurrentBabyViewController>(shared_from_this());
    buyButton_->addTarget(
        [weakSelf](Control&) {
            if (auto self = weakSelf.lock()) self->handleBuyEvent();
        },
        ControlEventTouchUpInside);
    view()->addSubview(buyButton_);
}

void QVCurrentBabyViewController::handleBuyEvent(QVSender) {
    if (!paymentMgr_) paymentMgr_ = std::make_shared<QVPaymentMgr>();
    paymentMgr_->handleBuyCurrentEvent(shared_from_this());
}
