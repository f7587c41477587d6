#include "QVAccount/Controller/QVAccountViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/ui/NavigationController.h"

namespace {
// The login's after-login jump that opens the settings page (QVLoginEnterType).
constexpr long KQVAccountLoginEnterTypeSetting = 11;
// A plain login, for the total-assets entry of a visitor.
constexpr long KQVAccountLoginEnterTypeLoginOnly = 16;
}  // namespace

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

    settingButton_ = platform::ui::View::make<platform::ui::Button>(
        platform::ui::Rect{bounds.size.width - 70, top + 10, 60, 40});
    settingButton_->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
    settingButton_->setTitle("设置", platform::ui::ControlStateNormal);
    settingButton_->setTitleColor(QVColor::colorWithValue(0xFF333333),
                                  platform::ui::ControlStateNormal);
    settingButton_->titleLabel()->setFont(QVFont::fontSize(15));
    settingButton_->setAccessibilityIdentifier("accountSettingButton");
    std::weak_ptr<QVAccountViewController> weak =
        std::static_pointer_cast<QVAccountViewController>(shared_from_this());
    settingButton_->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](platform::ui::Control&) {
            if (auto self = weak.lock()) self->handleEnterSettingViewEvent();
        },
        platform::ui::ControlEventTouchUpInside);
    view()->addSubview(settingButton_);
    addStandInEntries();

    totalAssetsButton_ =
        platform::ui::View::make<platform::ui::Button>(platform::ui::Rect{10, top + 10, 100, 40});
    totalAssetsButton_->setTitle("总资产明细", platform::ui::ControlStateNormal);
    totalAssetsButton_->setTitleColor(QVColor::colorWithValue(0xFF333333),
                                      platform::ui::ControlStateNormal);
    totalAssetsButton_->titleLabel()->setFont(QVFont::fontSize(15));
    totalAssetsButton_->setAccessibilityIdentifier("accountTotalAssetsButton");
    totalAssetsButton_->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](platform::ui::Control&) {
            if (auto self = weak.lock()) self->handleEnterTotalAssetsEvent();
        },
        platform::ui::ControlEventTouchUpInside);
    view()->addSubview(totalAssetsButton_);
}

void QVAccountViewController::handleEnterTotalAssetsEvent() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
            KQVAccountLoginEnterTypeLoginOnly);
        return;
    }
    // The breakdown lives in the home folder; the shell registers it by name.
    auto page = QVAppRoutes::makeScreen("QVHomeTotalAssetsViewController");
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (page && nav) nav->pushViewController(page, true);
}

void QVAccountViewController::handleEnterSettingViewEvent() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
            KQVAccountLoginEnterTypeSetting);
        return;
    }
    // The settings page lies above this folder; the shell registers it by name.
    auto setting = QVAppRoutes::makeScreen("QVMySettingViewController");
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (setting && nav) nav->pushViewController(setting, true);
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
