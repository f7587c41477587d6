#include "QVSetting/Controller/QVMySettingViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVModifyPassword/Controller/QVModifyPasswordController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr double kSettingRowHeight = 55;
constexpr double kSettingRowGap = 10;
constexpr std::uint64_t kSettingFirstPasswordSmsType = 7;

std::shared_ptr<Button> makeSettingRow(const std::string& title, const std::string& identifier,
                                       double width) {
    auto row = View::make<Button>(Rect{0, 0, width, kSettingRowHeight});
    row->setTitle(title, ControlStateNormal);
    row->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
    row->titleLabel()->setFont(QVFont::fontSize(15));
    row->setBackgroundColor(Color::white());
    row->setAccessibilityIdentifier(identifier);
    row->setAutoresizingMask(FlexibleWidth);
    return row;
}
}  // namespace

void QVMySettingViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    const double width = view()->bounds().size.width;
    std::weak_ptr<QVMySettingViewController> weak =
        std::static_pointer_cast<QVMySettingViewController>(shared_from_this());
    auto add = [&](const std::string& title, const std::string& identifier,
                   void (QVMySettingViewController::*action)()) {
        auto row = makeSettingRow(title, identifier, width);
        row->addTarget(
            std::weak_ptr<const void>(weak.lock()),
            [weak, action](Control&) {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            ControlEventTouchUpInside);
        view()->addSubview(row);
        return row;
    };
    changePhoneNumberButton_ =
        add("更换手机号", "changePhoneNumberButton",
            &QVMySettingViewController::pushToChangeRegistPhoneNumberViewController);
    setPayPasswordButton_ = add("设置支付密码", "setPayPasswordButton",
                                &QVMySettingViewController::pushToSetPayPasswordViewController);
    modifyPayPasswordButton_ = add(KQVModifyPayPassword, "modifyPayPasswordButton",
                                   &QVMySettingViewController::pushToModifyPasswordViewController);
    findPayPasswordButton_ = add(KQVFindPayPassword, "findPayPasswordButton",
                                 &QVMySettingViewController::pushToFindPasswordViewController);
    touchIDSettingButton_ = add("指纹/面容设置", "touchIDSettingButton",
                                &QVMySettingViewController::pushToTouchIDSettingViewController);
    setPaymentPasswordStatus(paymentPasswordStatus_);
}

void QVMySettingViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    loadPaymentPasswordStatus();
}

// Lays the rows out from the top: change of number, the password rows that apply, biometrics.
void QVMySettingViewController::setPaymentPasswordStatus(std::optional<std::uint64_t> status) {
    paymentPasswordStatus_ = status;
    if (!isViewLoaded()) return;
    const bool known = status.has_value();
    const bool hasPassword = known && *status == 1;
    setPayPasswordButton_->setHidden(!known || hasPassword);
    modifyPayPasswordButton_->setHidden(!hasPassword);
    findPayPasswordButton_->setHidden(!hasPassword);
    // Nothing registered for the biometric settings: no row that would lead nowhere.
    touchIDSettingButton_->setHidden(!QVAppRoutes::makeScreen("QVTouchIDSettingController"));
    double y = QVNavigationBar::navigationBarHeight() + kSettingRowGap;
    for (const auto& row :
         {changePhoneNumberButton_, setPayPasswordButton_, modifyPayPasswordButton_,
          findPayPasswordButton_, touchIDSettingButton_}) {
        if (row->isHidden()) continue;
        auto frame = row->frame();
        frame.origin.y = y;
        row->setFrame(frame);
        y += kSettingRowHeight + 1;
    }
}

void QVMySettingViewController::loadPaymentPasswordStatus() {
    auto request = QVAppRoutes::shared().makeUserStatusRequest(false);
    if (!request) return;
    std::weak_ptr<QVMySettingViewController> weak =
        std::static_pointer_cast<QVMySettingViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        if (failed) {
            if (error && !QVPortMgr::isKickedOffline(error->code()))
                self->showTextToastView(error->messageForError());
            return;
        }
        auto info =
            QVAppRoutes::shared().readUserStatus(false, response ? response->data() : std::nullopt);
        if (info) self->setPaymentPasswordStatus(info->paymentPasswordStatus);
    });
}

void QVMySettingViewController::pushToSetPayPasswordViewController() {
    // The SMS sheet first; a confirmed code opens the set-password screen.
    if (!paymentMgr_) paymentMgr_ = std::make_shared<QVPaymentMgr>();
    paymentMgr_->handleSetPasswordMessageVerification(shared_from_this(),
                                                      kSettingFirstPasswordSmsType);
}

void QVMySettingViewController::pushToModifyPasswordViewController() {
    QVBuriedPointTool::changePasswordModuleBuriedPointEvent("changePassword01001");
    auto modify = ViewController::make<QVModifyPasswordController>();
    modify->setModifyPasswordType(QVModifyPasswordTypeChange);
    if (auto nav = navigationController()) nav->pushViewController(modify, true);
}

void QVMySettingViewController::pushToFindPasswordViewController() {
    auto find = ViewController::make<QVFindPasswordViewController>();
    std::weak_ptr<QVFindPasswordViewController> weakFind = find;
    find->setFindPasswordCallBackBlock([weakFind] {
        auto screen = weakFind.lock();
        if (!screen) return;
        auto set = ViewController::make<QVSetPayPasswordController>();
        set->setSetPayPasswordFromType(QVSetPayPasswordFromTypeReset);
        if (auto nav = screen->navigationController()) nav->pushViewController(set, true);
    });
    if (auto nav = navigationController()) nav->pushViewController(find, true);
}

void QVMySettingViewController::pushToTouchIDSettingViewController() {
    // Given the payment-password status the biometric settings ask about.
    auto touch =
        QVAppRoutes::makeScreen("QVTouchIDSettingController",
                                static_cast<std::int64_t>(paymentPasswordStatus_.value_or(0)));
    auto nav = navigationController();
    if (touch && nav) nav->pushViewController(touch, true);
}

void QVMySettingViewController::pushToChangeRegistPhoneNumberViewController() {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01");
    auto nav = navigationController();
    switch (phoneStatus_) {
        case 1:
            // The change-of-number screens are built on this one and register themselves.
            if (auto change = QVAppRoutes::makeScreen("QVChangePhoneNumberWithLoginViewController"))
                if (nav) nav->pushViewController(change, true);
            break;
        case 2:
            showTextToastView(notCertifiedMessage_, 3);
            break;
        case 3: {
            // Given the number under review.
            auto result = QVAppRoutes::makeScreen("QVResultOfChangePhoneViewController",
                                                  examiningPhoneNumber_);
            if (result && nav) nav->pushViewController(result, true);
            break;
        }
        default:
            break;
    }
}
