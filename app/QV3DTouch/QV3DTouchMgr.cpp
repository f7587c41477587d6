#include "QV3DTouch/QV3DTouchMgr.h"

#include <array>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVBuy/Controller/QVBuyViewController.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVWithdrawals/Controller/QVWithdrawalsViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

struct ShortcutEntry {
    const char* type;
    const char* title;
    bool hasSubtitle;  // items 3 and 4 carry an empty subtitle
    const char* icon;
};

constexpr std::array<ShortcutEntry, 4> kShortcuts{{
    {QV3dTouchItemBuyType, "买入", false, "3dTouch_icon_buy"},
    {QV3dTouchItemTurnOutType, "转出", false, "3dTouch_icon_turnOut"},
    {QV3dTouchItemProfitType, "昨日收益", true, "3dTouch_icon_profit"},
    {QV3dTouchItemInvitationType, "邀请好友", true, "3dTouch_icon_invitation"},
}};

template <class T>
bool isA(const std::shared_ptr<platform::ui::ViewController>& vc) {
    return std::dynamic_pointer_cast<T>(vc) != nullptr;
}

// The shared background runs behind the login screen from now on; its own background goes
// (a screen without one keeps what it has).
template <class Screen>
void hideOwnBackground(Screen& screen) {
    if constexpr (requires {
                      screen.bgView();
                      screen.bgImageView();
                  }) {
        if (auto v = screen.bgView()) v->setHidden(true);
        if (auto v = screen.bgImageView()) v->setHidden(true);
    }
}

}  // namespace

std::shared_ptr<QV3DTouchMgr> QV3DTouchMgr::sharedInstance() {
    return platform::sharedInstance<QV3DTouchMgr>("QV3DTouchMgr");
}

QV3DTouchMgrHooks& QV3DTouchMgr::hooks() {
    static QV3DTouchMgrHooks hooks;
    return hooks;
}

void QV3DTouchMgr::installApplicationSteps() {
    auto& steps = QVApplicationSteps::shared();
    steps.handleInitShortcutItems = [] { sharedInstance()->handleInitShortcutItems(); };
    steps.shortcutItemTypeTitle = [] { return sharedInstance()->itemTypeTitle(); };
    steps.setShortcutItemTypeTitle = [](const std::string& type) {
        sharedInstance()->setItemTypeTitle(type);
    };
    steps.handleActiveShortcutItemEvent = [] { sharedInstance()->handleActiveShortcutItemEvent(); };
    // The buy page asks once whether the "buy" quick action opened it.
    QVBuyViewController::takeBuyQuickAction() = [] {
        auto manager = sharedInstance();
        if (manager->itemType() != 1) return false;
        manager->setItemType(0);
        return true;
    };
}

void QV3DTouchMgr::handleInitShortcutItems() {
    auto& app = platform::ui::Application::sharedApplication();
    if (app.shortcutItems().size() >= 3) return;
    std::vector<platform::ui::ApplicationShortcutItem> items;
    for (const auto& entry : kShortcuts) {
        platform::ui::ApplicationShortcutItem item;
        item.type = entry.type;
        item.localizedTitle = entry.title;
        if (entry.hasSubtitle) item.localizedSubtitle = std::string();
        item.iconTemplateImageName = entry.icon;
        items.push_back(std::move(item));
    }
    app.setShortcutItems(std::move(items));
}

void QV3DTouchMgr::setItemTypeTitle(const std::string& itemTypeTitle) {
    if (itemTypeTitle.empty()) return;
    itemTypeTitle_ = itemTypeTitle;
    for (std::size_t i = 0; i < kShortcuts.size(); ++i) {
        if (itemTypeTitle == kShortcuts[i].type) {
            itemType_ = i + 1;
            return;
        }
    }
}

void QV3DTouchMgr::handleActiveShortcutItemEvent() {
    itemTypeTitle_.clear();  // a choice runs once
    if (QVUserAccount::sharedUserAccount().isLoginned()) {
        switch (itemType_) {
            case 1:
            case 2:
                handleSetNewNavViewControllers(itemType_);
                break;
            case 3:
                handleProfitItem();
                break;
            default:
                break;
        }
    } else {
        presentLoginViewController();
    }
    if (itemType_ == 4) {
        QVBaseUICommon::showWebViewControllerWithUrl(QVBaseLibCommon::baseH5URL() +
                                                     "app/invite_circle.html");
    }
}

void QV3DTouchMgr::handleProfitItem() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (!defaults.boolForKey("QVShakeKey") || !defaults.boolForKey("KQVEarningStatus") ||
        defaults.boolForKey("QVTouchIDKey")) {
        return;
    }
    const auto& showShakeResult = hooks().showShakeResultView;
    if (!showShakeResult) return;
    QVBuriedPointTool::registerModuleBuriedPointEvent("register013");
    QVLayerMgr::shareInstance().setIsPreventedNewUserTransformShow(true);
    std::weak_ptr<QV3DTouchMgr> weak = shared_from_this();
    showShakeResult([weak](long, const std::string&) {
        QVLayerMgr::shareInstance().setIsPreventedNewUserTransformShow(false);
        platform::RunLoop::main().postDelayed(0.2, [weak] {
            QVLayerMgr::shareInstance().checkShowLayerInfo();
            if (auto self = weak.lock()) self->setItemType(0);
        });
    });
}

void QV3DTouchMgr::presentLoginViewController() {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (!root) return;
    auto login = platform::ui::ViewController::make<QVFirstRegistViewController>();
    login->setDefinesPresentationContext(true);
    login->setModalPresentationStyle(platform::ui::ModalPresentationStyle::OverCurrentContext);
    auto navigation = platform::ui::ViewController::make<QVNavigationController>(login);
    auto window = platform::ui::Application::sharedApplication().keyWindow();
    if (window && hooks().showLoginBgInView) hooks().showLoginBgInView(window);
    std::weak_ptr<QVFirstRegistViewController> weakLogin = login;
    root->presentViewController(navigation, true, [weakLogin] {
        auto screen = weakLogin.lock();
        if (!screen) return;
        hideOwnBackground(*screen);
        if (hooks().startLoginBgImageViewAnimation) hooks().startLoginBgImageViewAnimation();
    });
}

void QV3DTouchMgr::handleSetNewNavViewControllers(std::uint64_t itemType) {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (!root) return;
    const auto& stack = root->viewControllers();
    if (stack.empty()) return;
    auto main = stack.front();
    if (!QVAppRoutes::isMainViewController(main)) return;
    auto top = stack.back();
    if (itemType == 1) {
        if (isA<QVBuyViewController>(top)) return;
    } else if (itemType == 2) {
        if (isA<QVWithdrawalsViewController>(top)) return;
    } else {
        return;
    }
    QVAppRoutes::shared().updateBaseViewType(1);
    root->setViewControllers({main}, false);
    platform::NotificationCenter::defaultCenter().postNotificationName(KQV3DTouchTypeNotification,
                                                                       itemType);
}
