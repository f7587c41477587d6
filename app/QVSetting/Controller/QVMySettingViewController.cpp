/*
 * Drives the account settings table from a flat list of row items, dataArray_, which the table
 * callbacks read for height, cell and tap. The list is built when the view loads and again when
 * the payment-password status fetched on appearing differs from the one held; the gesture switch
 * edits it in place. Taps push other screens, switches save their state, and the WeChat button
 * starts a bind request answered in qvConnectionItem. Log-out asks for confirmation, calls the
 * server, then clears the local session whether the reply is good or bad. Blocks handed to other
 * objects capture the page weakly.
 */
#include "QVSetting/Controller/QVMySettingViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVLogin/Model/QVLogoutRequest.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginMgr.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVModifyPassword/Controller/QVModifyPasswordController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "QVSetting/Model/QVChangeThirdPartyBindStatus.h"
#include "QVSetting/View/QVSettingFooterView.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTouchID/View/QVSettingCell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr std::uint64_t kSettingFirstPasswordSmsType = 7;
constexpr const char* kSettingSecurityTitle = "账户安全";
constexpr const char* kSettingFeatureTitle = "功能开启";
constexpr const char* kSettingSetPasswordTitle = "设置支付密码";
constexpr const char* kSettingModifyPasswordTitle = "修改支付密码";
constexpr const char* kSettingFindPasswordTitle = "找回支付密码";
constexpr const char* kSettingChangePhoneTitle = "更换手机号";
constexpr const char* kSettingPushTitle = "推送提醒";
constexpr const char* kSettingGestureTitle = "手势密码";
constexpr const char* kSettingShakeTitle = "摇一摇查收益";
constexpr const char* kSettingUnbindTitle = "取消绑定";
constexpr const char* kSettingBindTitle = "去绑定";
constexpr const char* kSettingNoResponse = "您请求的服务暂无响应";
// Passed as the delay of the loading indicator. The reply handlers hide the shared toast
// themselves, so a quick answer does not wait for it.
constexpr double kSettingLoadingDelay = 30;
constexpr double kSettingErrorDelay = 1.5;
constexpr double kSettingMismatchDelay = 3;
constexpr std::int64_t kSettingWeChatPlatformType = 1;

// The accessibility identifier of a row, by its kind.
std::string settingRowIdentifier(QVSettingUIType type) {
    // The arrow kind stands for the "设置支付密码" row here, as rebuildRows uses it for nothing else.
    // Kinds without a name of their own, such as the tip rows, get an empty identifier.
    switch (type) {
        case QVSettingUITypeArrow:
            return "setPayPasswordButton";
        case QVSettingUITypeModifyPassword:
            return "modifyPayPasswordButton";
        case QVSettingUITypeFindPassword:
            return "findPayPasswordButton";
        case QVSettingUITypeChangePhone:
            return "changePhoneNumberButton";
        case QVSettingUITypeThirdPartyBind:
            return "wechatBindCell";
        case QVSettingUITypeTouchIDSetting:
            return "touchIDSettingButton";
        case QVSettingUITypeGestureCode:
            return "gestureCodeCell";
        case QVSettingUITypeShake:
            return "shakeCell";
        case QVSettingUITypePushNotice:
            return "pushNoticeCell";
        default:
            return {};
    }
}

// The switch's identifier, so that scripts tell the three apart.
std::string settingSwitchIdentifier(QVSettingUIType type) {
    switch (type) {
        case QVSettingUITypeGestureCode:
            return "gestureCodeSwitch";
        case QVSettingUITypeShake:
            return "shakeSwitch";
        case QVSettingUITypePushNotice:
            return "pushNoticeSwitch";
        default:
            return "rightSwitch";
    }
}

// A toast over the root stack, which outlives this page.
void showSettingRootToast(const std::string& text, double delay) {
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    // Callers may pass an absent server message as an empty string; it shows nothing rather than a
    // blank toast.
    if (!root || text.empty()) return;
    QVToastView::sharedToastViewWithText(text)->showInView(root->view(), delay);
}
}  // namespace

QVMySettingViewController::~QVMySettingViewController() {
    // Bind requests name this page as their delegate, so it is taken out of the network queue
    // before it goes. The cast matters: with several base classes the delegate part can have
    // another address than the page itself, and the items were given the delegate pointer. self()
    // cannot be used here, because shared_from_this() throws once destruction has begun.
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

std::shared_ptr<QVMySettingViewController> QVMySettingViewController::self() {
    // Works only while a shared_ptr owns the page, so not from the constructor or destructor. The
    // result is a strong reference; blocks that are stored must take it as a weak_ptr, or they
    // would keep the page alive.
    return std::static_pointer_cast<QVMySettingViewController>(shared_from_this());
}

void QVMySettingViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVMySetting);
    navigationBar()->setBarTitle(KQVMySetting);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setAccessibilityIdentifier("settingTableView");
    std::weak_ptr<QVMySettingViewController> weak = self();
    // The notification center outlives the page, hence the weak capture: a strong one would keep
    // the page alive for as long as the observer is registered.
    backgroundObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        ApplicationDidEnterBackgroundNotification, [weak](const platform::Notification& note) {
            if (auto page = weak.lock()) page->handleApplicationDidEnterBackgroundEvent(note);
        });
    setupSubViewsData();
}

void QVMySettingViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // Asked again on each appearance, not once at load, so that a password set or reset on a
    // pushed screen changes the rows when the user comes back.
    loadPaymentPasswordStatus();
}

// ---- Rows

void QVMySettingViewController::setupSubViewsData() {
    // Only an empty name is replaced, so a nickname already taken from a bind reply would survive
    // another call.
    if (thirdPartyNickName_.empty()) thirdPartyNickName_ = KQVWechatDefaultName;
    auto& account = QVUserAccount::sharedUserAccount();
    auto stored = QVBaseLibCommon::stateObjectForKey(KQVCurrentUserPhoneNumberKey);
    const std::string phone = account.phoneNumber();
    // Written only when the stored value is missing, is not a string or differs from the account's
    // number. The is_string test has to come before get, which throws on a JSON value of another
    // type.
    if (!stored || !stored->is_string() || stored->get<std::string>() != phone)
        QVBaseLibCommon::saveStateValue(phone, KQVCurrentUserPhoneNumberKey);
    rebuildRows();
}

void QVMySettingViewController::rebuildRows() {
    const auto biometric = QVTouchID::titleWord();
    // The shake item is created once and kept, because handleReloadTableViewForGestureCodeSwitch
    // looks it up by pointer. A fresh item on each rebuild would not be found there and the row
    // could be neither removed nor recognised as present.
    if (!shakeItem_)
        shakeItem_ = QVSettingItem::itemWithTitle(kSettingShakeTitle, QVSettingUITypeShake);
    dataArray_.clear();
    auto add = [this](const std::string& title, QVSettingUIType type) {
        dataArray_.push_back(QVSettingItem::itemWithTitle(title, type));
    };
    add(kSettingSecurityTitle, QVSettingUITypeTips);
    // The status is optional and gives three cases. 1 adds the modify and find rows; another
    // value, such as 0, adds the single set row; no value yet, as before the first reply, adds
    // none of them, so the user is not offered the wrong action while the status is unknown.
    if (paymentPasswordStatus_ == 1) {
        add(kSettingModifyPasswordTitle, QVSettingUITypeModifyPassword);
        add(kSettingFindPasswordTitle, QVSettingUITypeFindPassword);
    } else if (paymentPasswordStatus_) {
        // Without a password the first one is set from here.
        add(kSettingSetPasswordTitle, QVSettingUITypeArrow);
    }
    add(kSettingChangePhoneTitle, QVSettingUITypeChangePhone);
    if (!QVAppRoutes::shared().isShowAppleBanner())
        add(thirdPartyNickName_, QVSettingUITypeThirdPartyBind);
    add(kSettingFeatureTitle, QVSettingUITypeTips);
    // One of three signs is enough. The stored switch counts by itself, so the row stays reachable
    // for a user who turned the feature on even when both device checks say no.
    const bool biometricRow =
        QVTouchID::deviceSupportTouchID() || QVTouchID::touchIDPaymentAvailable() ||
        platform::UserDefaults::standardUserDefaults().boolForKey(KQVSettingTouchIDKey);
    // The biometric settings are opened by name; without them there is no row.
    if (biometricRow && QVAppRoutes::makeScreen("QVTouchIDSettingController"))
        add(biometric + "设置", QVSettingUITypeTouchIDSetting);
    add(kSettingGestureTitle, QVSettingUITypeGestureCode);
    // The shake row depends on the gesture code being on, and its place between the gesture and
    // push rows must match the one where the switch handler inserts it.
    if (QVBaseLibCommon::stateBoolForKey(KQVSettingGestureCodeKey))
        dataArray_.push_back(shakeItem_);
    // Must stay the last row added: the gesture switch inserts the shake row one place before the
    // end of the list. A row added after this one would end up below the shake row with the push
    // row above it.
    add(kSettingPushTitle, QVSettingUITypePushNotice);
    if (isViewLoaded()) tableView()->reloadData();
}

long QVMySettingViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(dataArray_.size());
}

double QVMySettingViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                    const IndexPath& indexPath) {
    // The cast makes one comparison cover both ends: a row of -1 becomes a huge unsigned number
    // and fails the bound check just like a row past the end.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataArray_.size()) return 0;
    switch (dataArray_[row]->settingUIType) {
        case QVSettingUITypeNormal:
            return 0;
        case QVSettingUITypeTips:
            return QVSettingCell::cellHeightForTipItem();
        default:
            return QVSettingCell::cellHeight();
    }
}

std::shared_ptr<TableViewCell> QVMySettingViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto cell = QVSettingCell::cellWithTableView(tableView);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataArray_.size()) return cell;
    const auto item = dataArray_[row];
    // A cell may have served another row before. Its old handlers are dropped before the new item
    // is set, so that neither this setup nor a later touch can run the action of the former row,
    // and rows without a control keep none.
    cell->setSwitchChangeBolck(nullptr);
    cell->setRightDescButtonBolck(nullptr);
    cell->setSettingItem(item);
    cell->setAccessibilityIdentifier(settingRowIdentifier(item->settingUIType));
    std::weak_ptr<QVMySettingViewController> weak = self();
    std::weak_ptr<QVSettingCell> weakCell = cell;
    switch (item->settingUIType) {
        case QVSettingUITypeThirdPartyBind: {
            // Remembered so that a bind reply can change the title and button of this cell
            // directly, without reloading the table. The reference is weak, so the cell may be
            // gone by then.
            wechatBindCell_ = cell;
            cell->titleLabel()->setText(thirdPartyNickName_);
            cell->rightDescButton()->setTitle(
                isBindWechat_ ? kSettingUnbindTitle : kSettingBindTitle, ControlStateNormal);
            // The bound state is read at the moment of the tap, not when the cell is built. After
            // a reply flips isBindWechat_, the same block sends the right action: 2 to unbind
            // while bound, 1 to bind otherwise.
            cell->setRightDescButtonBolck([weak] {
                if (auto page = weak.lock())
                    page->handleThirdPartyBindSwitchEvent(page->isBindWechat() ? 2 : 1);
            });
            break;
        }
        case QVSettingUITypeGestureCode:
            // The block is stored in the cell it refers to, so a strong capture would make a cycle
            // and the cell would never be freed. The handler reads the state from the switch
            // itself, which is why the bool goes unused.
            cell->setSwitchChangeBolck([weak, weakCell](bool) {
                auto page = weak.lock();
                auto strongCell = weakCell.lock();
                if (page && strongCell) page->handleGestureCodeSwitchEvent(strongCell);
            });
            break;
        case QVSettingUITypeShake:
            cell->setSwitchChangeBolck([weak](bool isOn) {
                if (auto page = weak.lock()) page->handleShakeSwitchEvent(isOn);
            });
            break;
        case QVSettingUITypePushNotice:
            cell->setSwitchChangeBolck([weak](bool isOn) {
                if (auto page = weak.lock()) page->handlePushNotificationSwitchEvent(isOn);
            });
            break;
        default:
            break;
    }
    // The range test relies on the enum order: gesture code, shake and push notice must lie in one
    // run, with gesture code first and push notice last. A new switch kind outside that run would
    // get no identifier for its switch.
    if (item->settingUIType >= QVSettingUITypeGestureCode &&
        item->settingUIType <= QVSettingUITypePushNotice)
        cell->rightSwitch()->setAccessibilityIdentifier(
            settingSwitchIdentifier(item->settingUIType));
    return cell;
}

std::shared_ptr<View> QVMySettingViewController::tableView_viewForFooterInSection(TableView&,
                                                                                  long) {
    // A new footer is made whenever the table asks for one, and footerView_ holds the latest. The
    // page owns the footer, so the footer's block must not own the page in return.
    footerView_ = View::make<QVSettingFooterView>();
    std::weak_ptr<QVMySettingViewController> weak = self();
    footerView_->setHandleUserLoginOutBlock([weak] {
        if (auto page = weak.lock()) page->handleUserLoginOutEvent();
    });
    return footerView_;
}

double QVMySettingViewController::tableView_heightForFooterInSection(TableView&, long) {
    return QVSettingFooterView::settingFooterViewHeight();
}

void QVMySettingViewController::tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                                  const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < dataArray_.size()) handleCellTapEvent(dataArray_[row]);
}

void QVMySettingViewController::handleCellTapEvent(const std::shared_ptr<QVSettingItem>& item) {
    if (!item) return;
    switch (item->settingUIType) {
        case QVSettingUITypeArrow:
            pushToSetPayPasswordViewController();
            break;
        case QVSettingUITypeModifyPassword:
            pushToModifyPasswordController();
            break;
        case QVSettingUITypeFindPassword:
            pushToFindPasswordViewController();
            break;
        case QVSettingUITypeChangePhone:
            pushToChangeRegistPhoneNumberViewController();
            break;
        case QVSettingUITypeTouchIDSetting:
            pushToTouchIDSettingController();
            break;
        // Tip rows do nothing when tapped. The WeChat and switch rows also end here, since they
        // act through their own button or switch and not through a tap on the row.
        default:
            break;
    }
}

// ---- Switches

void QVMySettingViewController::handleGestureCodeSwitchEvent(
    const std::shared_ptr<QVSettingCell>& cell) {
    const bool on = cell->rightSwitch()->isOn();
    // Saved before the table is touched, because rebuildRows decides from this stored value
    // whether the shake row belongs in the list. A rebuild that comes later therefore agrees with
    // the edit made below.
    QVBaseLibCommon::saveStateValue(on, KQVSettingGestureCodeKey);
    QVBuriedPointTool::setModuleBuriedPointEvent(on ? "set01003" : "set01004");
    // The parameter means "is off", hence the negation. Hiding the shake row leaves its own saved
    // setting under KQVSettingShakeKey as it was.
    handleReloadTableViewForGestureCodeSwitch(!on);
}

void QVMySettingViewController::handleReloadTableViewForGestureCodeSwitch(bool isOff) {
    // The search makes repeated calls harmless: switching off without the row, or on with the row
    // present, changes nothing but the reload. With [..., gesture, push], switching on gives [...,
    // gesture, shake, push], and switching off gives the first list back.
    auto found = std::find(dataArray_.begin(), dataArray_.end(), shakeItem_);
    if (isOff) {
        if (found != dataArray_.end()) dataArray_.erase(found);
    } else if (found == dataArray_.end() && !dataArray_.empty()) {
        // Right above "推送提醒", which is always last.
        dataArray_.insert(dataArray_.end() - 1, shakeItem_);
    }
    tableView()->reloadData();
}

void QVMySettingViewController::handleShakeSwitchEvent(bool isOn) {
    QVBuriedPointTool::setModuleBuriedPointEvent(isOn ? "set01005" : "set01006");
    QVBaseLibCommon::saveStateValue(isOn, KQVSettingShakeKey);
}

void QVMySettingViewController::handlePushNotificationSwitchEvent(bool isOn) {
    auto& routes = QVAppRoutes::shared();
    if (isOn) {
        // Switching on sends three tags, the last being this client's own push id. Switching off
        // sends a single opt-out tag rather than an empty list.
        routes.setPushTags({"ALLUSER", "LOGINUSER", routes.pushClientId()});
        QVBuriedPointTool::setModuleBuriedPointEvent("set01001");
    } else {
        routes.setPushTags({"NOTRECEIVE"});
        QVBuriedPointTool::setModuleBuriedPointEvent("set01002");
    }
    QVBaseLibCommon::saveStateValue(isOn, KQVSettingPushSwitchKey);
}

void QVMySettingViewController::handleApplicationDidEnterBackgroundEvent(
    const platform::Notification&) {
    // Only the cells are set up again here; the list of rows stays as it is. Without a loaded view
    // there is no table to refresh.
    if (isViewLoaded()) tableView()->reloadData();
}

// ---- WeChat binding

void QVMySettingViewController::handleThirdPartyBindSwitchEvent(std::int64_t bindType) {
    std::weak_ptr<QVMySettingViewController> weak = self();
    // Unbinding (2) needs no authorisation code, so it goes from the confirmation straight to the
    // request. Binding (1) first leaves for WeChat to fetch a code. Other values are ignored.
    if (bindType == 2) {
        QVBuriedPointTool::setModuleBuriedPointEvent("set01010");
        QVAlertViewMgr::showAlertView(
            shared_from_this(), "解除绑定关系", "", "确定",
            [weak] {
                if (auto page = weak.lock())
                    page->loadChangeThirdPartyBindStatusRequest(QVThirdPartyBindActionTypeUnbind,
                                                                "", "");
            },
            "取消", nullptr);
        return;
    }
    if (bindType != 1) return;
    QVBuriedPointTool::setModuleBuriedPointEvent("set01009");
    // The code arrives through this block some time after the authorisation call has returned, so
    // the block has to be in place before that call is made at the end of the method.
    QVAppRoutes::shared().setThirdPartySettingLoginBlock([weak](const std::string& code) {
        // A cancelled or failed authorisation has no code: nothing to bind.
        if (code.empty()) return;
        if (auto page = weak.lock())
            page->loadChangeThirdPartyBindStatusRequest(QVThirdPartyBindActionTypeBind, code, "");
    });
    // Leaving for WeChat builds no lock screen.
    QVUserLoginMgr::sharedInstance().setGestureViewControllerShowType(2);
    handleThirdPartyAuthorizationEvent(QVThirdPartyTypeWeChat);
}

void QVMySettingViewController::handleThirdPartyAuthorizationEvent(std::int64_t thirdPartyType) {
    std::weak_ptr<QVMySettingViewController> weak = self();
    auto& mgr = QVThirdPartyLoginMgr::sharedThirdPartyLoginMgr();
    // Set before the authorisation starts, since that call is what finds out whether the client is
    // installed. For a name of "微信" the alert reads "需安装微信客户端才可进行微信绑定".
    mgr.setUninstalledThirdPartyEventBlock([weak](const std::string& name) {
        if (auto page = weak.lock())
            page->showThirdPartyUninstallAlert("需安装" + name + "客户端才可进行" + name + "绑定");
    });
    mgr.handleThirdPartyAuthorization(thirdPartyType, KQVThirdPartyStateMySetting);
}

void QVMySettingViewController::showThirdPartyUninstallAlert(const std::string& message) {
    if (message.empty()) return;
    QVAlertViewMgr::showAlertView(shared_from_this(), message, "", "确定", nullptr);
}

void QVMySettingViewController::showThirdPartyBindAlert(const std::string& message,
                                                        const std::string& uniqueBindId) {
    if (message.empty()) return;
    std::weak_ptr<QVMySettingViewController> weak = self();
    QVAlertViewMgr::showAlertView(
        shared_from_this(), message, "", "确定",
        [weak, uniqueBindId] {
            if (auto page = weak.lock())
                page->loadChangeThirdPartyBindStatusRequest(QVThirdPartyBindActionTypeChangeBind,
                                                            "", uniqueBindId);
        },
        "取消", nullptr);
}

void QVMySettingViewController::loadChangeThirdPartyBindStatusRequest(
    std::int64_t actionType, const std::string& tokenCode, const std::string& uniqueBindId) {
    // Which arguments are filled depends on the action: binding passes a code, changing a binding
    // passes the unique id, and unbinding passes neither. The indicator shown here is taken down
    // in qvConnectionItem.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), kSettingLoadingDelay);
    auto builder = QVChangeThirdPartyBindStatusBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(kSettingWeChatPlatformType, actionType, tokenCode, uniqueBindId);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    // The type is what handleConnectionSuccess later checks to route the reply, so it is set
    // before the item is handed to the network queue.
    item->setConnectionType(KQVConnectionTypeChangeThirdPartyBindStatus);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVMySettingViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                 const std::optional<QVNetworkError>& error) {
    // Hidden first, so the indicator goes away on each path below, including those that show
    // nothing, and does not cover or take down the toast that may follow.
    QVToastView::sharedToastView()->hide();
    if (error) {
        if (error->isNetError()) showTextToastView(error->errorMessage(), kSettingErrorDelay);
        return;
    }
    if (item) handleConnectionSuccess(item);
}

void QVMySettingViewController::handleConnectionSuccess(
    const std::shared_ptr<QVConnectionItem>& item) {
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // A body that yields no JSON dictionary ends here without a message, and the bind state stays
    // as it was.
    if (!dictionary) return;
    if (item->connectionType() == KQVConnectionTypeChangeThirdPartyBindStatus)
        handleThirdPartyBindStatusResponse(*dictionary);
}

void QVMySettingViewController::handleThirdPartyBindStatusResponse(
    const nlohmann::json& dictionary) {
    auto parser = QVChangeThirdPartyBindStatusParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // The reply's own type is checked before its success flag, because the flag means nothing in a
    // reply of another kind. Such a reply shows its message if it has one, otherwise the general
    // "no response" text.
    if (parser->type() != KQVConnectionTypeChangeThirdPartyBindStatus) {
        showTextToastView(parser->message().value_or(kSettingNoResponse), kSettingMismatchDelay);
        return;
    }
    if (!parser->isSuccess()) {
        // Being kicked offline gets no toast from this page; other failures show the server's
        // message.
        if (!QVPortMgr::isKickedOffline(static_cast<long>(parser->error())))
            showTextToastView(parser->message().value_or(""), kSettingErrorDelay);
        return;
    }
    const auto item = parser->changeThirdPartyBindStatusItem();
    auto cell = wechatBindCell_.lock();
    // 1 means bound: with the nickname "Li" the row title becomes the default name followed by
    // "（Li）". Other values put the row back to unbound. Of these, 2 with both a tip and a unique
    // id also offers to move the binding, and confirming that sends another request whose reply
    // comes through here again.
    if (item->thirdPartyStatus == 1) {
        thirdPartyNickName_ = std::string(KQVWechatDefaultName) + "（" + item->bindNickName + "）";
        isBindWechat_ = true;
        if (cell) cell->rightDescButton()->setTitle(kSettingUnbindTitle, ControlStateNormal);
    } else {
        thirdPartyNickName_ = KQVWechatDefaultName;
        isBindWechat_ = false;
        if (cell) cell->rightDescButton()->setTitle(kSettingBindTitle, ControlStateNormal);
        if (item->thirdPartyStatus == 2 && !item->changeBindTips.empty() &&
            !item->uniqueBindId.empty())
            showThirdPartyBindAlert(item->changeBindTips, item->uniqueBindId);
    }
    // The item is updated along with the cell, because setSettingItem hands it to the cell on the
    // next reload; otherwise the old name would still be in the list.
    for (auto& row : dataArray_)
        if (row->settingUIType == QVSettingUITypeThirdPartyBind) row->title = thirdPartyNickName_;
    if (cell) {
        cell->titleLabel()->setText(thirdPartyNickName_);
        cell->setNeedsLayout();
    }
}

// ---- Log-out

void QVMySettingViewController::handleUserLoginOutEvent() {
    QVBuriedPointTool::buriedPointEvent("set", "set01007");
    std::weak_ptr<QVMySettingViewController> weak = self();
    QVAlertViewMgr::showAlertView(
        shared_from_this(), "确认退出账号吗？", "", "确定",
        [weak] {
            if (auto page = weak.lock()) page->logoutNetRequest();
        },
        "取消", nullptr);
}

void QVMySettingViewController::logoutNetRequest() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), kSettingLoadingDelay);
    auto request = std::make_shared<QVLogoutRequest>();
    std::weak_ptr<QVMySettingViewController> weak = self();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        QVToastView::sharedToastView()->hide();
        if (failed) {
            // The server could not be told; the user asked to leave, so the session ends here.
            const bool kicked = error && QVPortMgr::isKickedOffline(error->code());
            page->clearAccountData();
            if (error && !kicked)
                showSettingRootToast(error->messageForError(), kSettingErrorDelay);
            return;
        }
        page->handleLogoutResponse(response ? response->sourceData() : std::nullopt);
    });
}

void QVMySettingViewController::handleLogoutResponse(
    const std::optional<nlohmann::json>& sourceData) {
    auto parser = QVJsonParser::jsonParserWithSelfClass();
    // Without a body the parser is simply left unfilled, and the checks below still run on it.
    if (sourceData) parser->setSourceData(*sourceData);
    // Whatever the server answered, the user asked to leave: the local session ends.
    clearAccountData();
    // The toast comes after the clearing, when this page has already been popped, and so goes to
    // the root stack. Success shows nothing, and neither does a kicked-offline error.
    if (parser->type() != KQVLogoutResponseType) {
        showSettingRootToast(kSettingNoResponse, kSettingMismatchDelay);
    } else if (!parser->isSuccess() &&
               !QVPortMgr::isKickedOffline(static_cast<long>(parser->error()))) {
        showSettingRootToast(parser->message().value_or(""), kSettingErrorDelay);
    }
}

void QVMySettingViewController::clearAccountData() {
    // The session is ended first, so that the home view is refreshed for a logged-out user; then
    // the page is popped and the base view switched to home. The pop can drop the navigation
    // stack's reference to this page, but the reply block in logoutNetRequest holds a strong one
    // until this method is done.
    QVUserLoginMgr::sharedInstance().handleUserExitLoginEvent();
    QVAppRoutes::shared().updateHomeViewWhenUserExit();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
}

// ---- Navigation of the rows

void QVMySettingViewController::setPaymentPasswordStatus(std::optional<std::int64_t> status) {
    // Compared before the new value is stored, as rebuildRows reads the field. The first reply,
    // from no value to 0, counts as a change and brings in the set row; a second 0 leaves the
    // table alone, so returning to the page does not reload it needlessly.
    const bool changed = status != paymentPasswordStatus_;
    paymentPasswordStatus_ = status;
    if (changed && isViewLoaded()) rebuildRows();
}

void QVMySettingViewController::loadPaymentPasswordStatus() {
    auto request = QVAppRoutes::shared().makeUserStatusRequest(false);
    // With no request to send, the last known status and its rows remain.
    if (!request) return;
    std::weak_ptr<QVMySettingViewController> weak = self();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        // A reply that comes after the log-out has nothing left to show.
        if (!page || !QVUserAccount::sharedUserAccount().isLoginned()) return;
        if (failed) {
            if (error && !QVPortMgr::isKickedOffline(error->code()))
                page->showTextToastView(error->messageForError());
            return;
        }
        auto info =
            QVAppRoutes::shared().readUserStatus(false, response ? response->data() : std::nullopt);
        // An unreadable reply keeps the earlier status instead of clearing it, so the password
        // rows do not vanish.
        if (info)
            page->setPaymentPasswordStatus(static_cast<std::int64_t>(info->paymentPasswordStatus));
    });
}

void QVMySettingViewController::pushToSetPayPasswordViewController() {
    // The SMS sheet first; a confirmed code opens the set-password screen.
    if (!paymentMgr_) paymentMgr_ = std::make_shared<QVPaymentMgr>();
    // The manager is a member, made on first use, so that it is still there when the user answers
    // the sheet after this method has returned.
    paymentMgr_->handleSetPasswordMessageVerification(shared_from_this(),
                                                      kSettingFirstPasswordSmsType);
}

void QVMySettingViewController::pushToModifyPasswordController() {
    QVBuriedPointTool::changePasswordModuleBuriedPointEvent("changePassword01001");
    auto modify = ViewController::make<QVModifyPasswordController>();
    modify->setModifyPasswordType(QVModifyPasswordTypeChange);
    if (auto nav = navigationController()) nav->pushViewController(modify, true);
}

void QVMySettingViewController::pushToFindPasswordViewController() {
    auto find = ViewController::make<QVFindPasswordViewController>();
    std::weak_ptr<QVMySettingViewController> weak = self();
    // Runs when the find screen reports back. It opens the set-password screen in its reset mode
    // on the navigation stack of this page, and does nothing if the page is gone by then.
    find->setFindPasswordCallBackBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        auto set = ViewController::make<QVSetPayPasswordController>();
        set->setSetPayPasswordFromType(QVSetPayPasswordFromTypeReset);
        if (auto nav = page->navigationController()) nav->pushViewController(set, true);
    });
    if (auto nav = navigationController()) nav->pushViewController(find, true);
}

void QVMySettingViewController::pushToTouchIDSettingController() {
    // A status not yet known is passed on as 0, the same as having no payment password.
    // rebuildRows called makeScreen just to learn whether the screen exists; the one that is shown
    // is built here.
    QVBuriedPointTool::setModuleBuriedPointEvent("set01008");
    // Given the payment-password status the biometric settings ask about.
    auto touch =
        QVAppRoutes::makeScreen("QVTouchIDSettingController", paymentPasswordStatus_.value_or(0));
    auto nav = navigationController();
    if (touch && nav) nav->pushViewController(touch, true);
}

void QVMySettingViewController::pushToChangeRegistPhoneNumberViewController() {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01");
    auto nav = navigationController();
    // The phone status picks the outcome: 1 opens the change screen, 2 shows the not-certified
    // message, 3 opens the result screen with the number under review. With another value the tap
    // is recorded and nothing opens.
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
