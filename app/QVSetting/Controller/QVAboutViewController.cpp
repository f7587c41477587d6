/*
 * Drives a short table whose rows live in two parallel arrays, titles and images, and the chain of
 * steps that moves the app to other servers. Loading fills the arrays, and the table callbacks
 * then read them by row number. The server chain starts when a motion ends: the address in use is
 * remembered, the picker is shown, and its block leads to the switch either directly or through
 * the root input page. Both ways end in one handler, which logs out against the remembered address
 * before the new one is set; the toast's block then returns the user home.
 */
#include "QVSetting/Controller/QVAboutViewController.h"

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVLogin/Model/QVLogoutRequest.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVSetting/Controller/QVEnvironmentInputViewController.h"
#include "QVSetting/Controller/QVEnvironmentPickerViewController.h"
#include "QVSetting/View/QVAboutCell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
constexpr const char* kAboutIntroduceTitle = "橙木舟介绍";
constexpr const char* kAboutEncourageTitle = "给我鼓励";
// Joined to baseH5URL() as plain text with no separator added, so the base has to end with the
// slash.
constexpr const char* kAboutTeamPagePath = "activity/team/index.html";
constexpr double kAboutEnvironmentToastDelay = 1;

}  // namespace

// The downcast is needed because shared_from_this() hands back a base class pointer. It works only
// once a shared_ptr owns the page, so it must not be called from a constructor.
std::shared_ptr<QVAboutViewController> QVAboutViewController::self() {
    return std::static_pointer_cast<QVAboutViewController>(shared_from_this());
}

bool QVAboutViewController::isEnvironmentSwitchAvailable() {
    return QVBaseLibCommon::isEnvironmentSwitchAvailable();
}

void QVAboutViewController::setEnvironmentSwitchAvailableOverride(std::optional<bool> available) {
    QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(available);
}

// The views are set up first because setupDatas() ends by reloading the table.
void QVAboutViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setupSubViews();
    setupDatas();
}

void QVAboutViewController::setupSubViews() {
    setTitle(KQVAboutUs);
    navigationBar()->setBarTitle(KQVAboutUs);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setTableFooterView(View::make<View>());
    tableView()->setAccessibilityIdentifier("aboutTableView");
    if (isIPhoneX()) {
        auto frame = tableView()->frame();
        // The old bottom edge is taken before the origin moves, so the table ends 34 above where
        // it did. A frame at y 0 with height 812 becomes y 88 with height 690.
        const double bottom = frame.origin.y + frame.size.height;
        frame.origin.y = 88;
        frame.size.height = bottom - 88 - 34;
        tableView()->setFrame(frame);
    }
}

void QVAboutViewController::setupDatas() {
    const auto latest = QVAppRoutes::shared().latestAppVersion();
    bool showAll = false;
    // Any difference counts, so an app newer than the latest known version also shows all rows. An
    // empty latest version means none is known and falls through to the switch.
    if (!latest.empty() && QVBaseLibCommon::compareAppVersion(latest) != QVComparisonResult::Same) {
        showAll = true;
    } else {
        // No newer or older version known: the config center's praise switch decides.
        auto praise = platform::UserDefaults::standardUserDefaults().objectForKey(KQVShowPraiseKey);
        // A missing value, or one that is not a number, counts as off.
        showAll = praise && praise->is_number() && praise->get<double>() == 1;
    }
    // The empty first entries hold the place of the header in row 0, so that an array index equals
    // a row number. Both arrays must grow together, since the cells read them with the same index:
    // two entries here, four when all rows show.
    cellTitleArray_ = {"", kAboutIntroduceTitle};
    cellImageArray_ = {"", "about_introduce"};
    if (showAll) {
        // These land in rows 2 and 3, the numbers that the selection switch tests. A change of
        // order here needs the same change there.
        cellTitleArray_.insert(cellTitleArray_.end(),
                               {kAboutEncourageTitle, KQVAboutVersionUpdateTitle});
        cellImageArray_.insert(cellImageArray_.end(), {"about_encourage", "about_versionUpdate"});
    }
    tableView()->reloadData();
}

long QVAboutViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(cellTitleArray_.size());
}

double QVAboutViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                const IndexPath& indexPath) {
    return indexPath.row == 0 ? QVAboutHeadCell::cellHeight() : QVAboutCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVAboutViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // The header takes nothing from the arrays, so a reused one is returned as it is.
    if (indexPath.row == 0) {
        auto head = tableView.dequeueReusableCellWithIdentifier(QVAboutHeadCell::kReuseIdentifier);
        return head ? head : View::make<QVAboutHeadCell>();
    }
    // The cast gives null both when no cell is waiting and when the waiting one has another type;
    // either way a new cell is made.
    auto cell = std::dynamic_pointer_cast<QVAboutCell>(
        tableView.dequeueReusableCellWithIdentifier(QVAboutCell::kReuseIdentifier));
    if (!cell) cell = View::make<QVAboutCell>();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < cellTitleArray_.size())
        cell->setupIconImage(cellImageArray_[row], cellTitleArray_[row]);
    return cell;
}

// Rows are told apart by number alone. Without the extra rows the table has only rows 0 and 1, so
// cases 2 and 3 cannot be reached by a tap; a tap on the header does nothing beyond the deselect.
void QVAboutViewController::tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                              const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    switch (indexPath.row) {
        case 1:
            QVBuriedPointTool::aboutModuleBuriedPointEvent("about01001");
            QVBaseUICommon::showWebViewControllerWithUrl(QVBaseLibCommon::baseH5URL() +
                                                         kAboutTeamPagePath);
            break;
        case 2:
            QVBuriedPointTool::aboutModuleBuriedPointEvent("about01002");
            QVAppInfo::goToAppStore();
            break;
        case 3:
            handleVersionUpdateEvent();
            break;
        default:
            break;
    }
}

void QVAboutViewController::handleVersionUpdateEvent() {
    QVBuriedPointTool::aboutModuleBuriedPointEvent("about01003");
    std::weak_ptr<QVAboutViewController> weak = self();
    // The table is reloaded again when the check calls back, as the reload below may come before
    // its result.
    QVAppRoutes::shared().checkTolvarVerstionUpdate(true, [weak] {
        if (auto page = weak.lock()) page->tableView()->reloadData();
    });
    // The dot goes with the offer marked as seen.
    tableView()->reloadData();
    // Runs on every tap of the row, whatever the check finds.
    if (versionUpdateClickBlock_) versionUpdateClickBlock_();
}

// ---- The environment switch

void QVAboutViewController::motionBegan(MotionType motion) {
    QVTableViewController::motionBegan(motion);
    if (!isEnvironmentSwitchAvailable()) return;
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
}

void QVAboutViewController::motionEnded(MotionType motion) {
    QVTableViewController::motionEnded(motion);
    // Only test editions can re-point the app: a shipped app keeps its servers.
    if (!isEnvironmentSwitchAvailable()) return;
    // The servers in use before a switch: the picker and the root page store the new choice
    // before the switch is applied, and the logout must still reach these.
    serversBeforeSwitch_ = QVNetworkConfig::sharedInstance().baseUrl().value_or("");
    // With no base set in the network config, the address from the common settings is remembered
    // instead. This has to happen before the picker opens, because a confirmed choice is stored at
    // once.
    if (serversBeforeSwitch_.empty()) serversBeforeSwitch_ = QVBaseLibCommon::baseURL();
    environmentPickerViewController()->showInViewController(shared_from_this());
}

// Made on first use and kept, so later motions show the same picker. The page owns the picker and
// the picker owns the block; a strong capture would keep both alive for good.
std::shared_ptr<QVEnvironmentPickerViewController>
QVAboutViewController::environmentPickerViewController() {
    if (!environmentPickerViewController_) {
        environmentPickerViewController_ =
            ViewController::make<QVEnvironmentPickerViewController>();
        std::weak_ptr<QVAboutViewController> weak = self();
        environmentPickerViewController_->setEnvironmentPickerClickBlock([weak](bool isCustom) {
            auto page = weak.lock();
            if (!page) return;
            // For the custom environment nothing is stored yet, so the input page comes first.
            // Otherwise the picker has already stored the name and the switch can be applied.
            if (isCustom)
                page->environmentInputViewController()->showInViewController(page);
            else
                page->handleChangeNetEnvironmentSuccessEvent();
        });
    }
    return environmentPickerViewController_;
}

std::shared_ptr<QVEnvironmentInputViewController>
QVAboutViewController::environmentInputViewController() {
    if (!environmentInputViewController_) {
        environmentInputViewController_ = ViewController::make<QVEnvironmentInputViewController>();
        std::weak_ptr<QVAboutViewController> weak = self();
        environmentInputViewController_->setEnvironmentInputClickBlock([weak] {
            if (auto page = weak.lock()) page->handleChangeNetEnvironmentSuccessEvent();
        });
    }
    return environmentInputViewController_;
}

void QVAboutViewController::handleChangeNetEnvironmentSuccessEvent() {
    // Log out first, while the requests still go to the old servers: the old session ends
    // there and its token never reaches the new ones.
    if (QVUserAccount::sharedUserAccount().isLoginned() && !serversBeforeSwitch_.empty()) {
        // Put back before the request starts, so that the logout is sent to the servers that
        // issued the session. The empty completion block means its outcome is ignored and a failed
        // logout does not stop the switch.
        QVNetworkConfig::sharedInstance().setBaseUrl(serversBeforeSwitch_);
        std::make_shared<QVLogoutRequest>()->startRequestWithCompletionBlock(
            [](bool, std::shared_ptr<QVBaseResponse>, std::optional<QVRequestError>) {});
    }
    // Runs even when no user was logged in, after the logout request has been started.
    QVUserLoginMgr::sharedInstance().handleUserExitLoginEvent();
    // Older-protocol builders took the old root when they were made.
    QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    // baseURL() is read only now, after the new choice was stored, and must stay below the logout,
    // which needs the old address.
    QVNetworkConfig::sharedInstance().setBaseUrl(QVBaseLibCommon::baseURL());
    std::weak_ptr<QVAboutViewController> weak = self();
    QVToastView::sharedToastViewWithText(KQVChangeNetEnvironmentSuccess)
        ->showInView(view(), kAboutEnvironmentToastDelay, [weak](bool) {
            if (auto page = weak.lock()) page->handleBackToHomeViewControllerEvent();
        });
}

void QVAboutViewController::handleBackToHomeViewControllerEvent() {
    // The tab type is changed before the root controller is asked for, so the pop acts on the
    // controller in place after the change. With no root controller, only the type changes.
    QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->popToRootViewControllerAnimated(true);
}
