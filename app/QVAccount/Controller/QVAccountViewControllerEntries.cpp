// The account tab's rows, their destinations, the header's buttons, the operation tiles and
// the head image with its upload.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "QVAccount/Controller/QVAccountViewController.h"
#include "QVAccount/Model/QVAccountRequests.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVCustomerService/QVChatStyle.h"
#include "QVBaseLib/QVUtils/QVCameraAuthorityMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "QVBuildSettings.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVSetting/Controller/QVAboutViewController.h"
#include "QVSetting/Controller/QVMySettingViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::Image;
using platform::media::ImagePickerController;
using platform::media::ImagePickerControllerSourceType;

namespace {

// Each code names the entry that sent a visitor to the login screen. The row taps pass their own
// code through entryLogin, so a new entry that needs a login needs a code of its own, and changing
// a number here changes what the login route receives.
constexpr long kEntryLoginFinanceExamination = 0;
constexpr long kEntryLoginPrompt = 10;
constexpr long kEntryLoginSetting = 11;
constexpr long kEntryLoginTradeRecords = 12;
constexpr long kEntryLoginBanks = 13;
constexpr long kEntryLoginExperienceGold = 14;
constexpr long kEntryLoginInvite = 15;

constexpr double kEntryToastDelay = 1.5;
constexpr std::size_t kEntryHeadImageLimit = 524288;
constexpr const char* kEntryRobotTitle = "智能小橙";

// Treats a missing text and an empty one alike. The entry rows show their detail label whenever
// the optional holds a value, so an empty string has to be filtered out before it is stored there.
bool entryHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// Read at the moment of a tap or callback rather than remembered, because cells and pending
// callbacks can outlive a login or logout.
bool entryLoggedIn() { return QVUserAccount::sharedUserAccount().isLoginned(); }

void entryLogin(long enterType) {
    QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(enterType);
}

// A missing link is passed on as an empty string, so the web page call is made in either case.
void entryOpenWeb(const std::optional<std::string>& url) {
    QVBaseUICommon::showWebViewControllerWithUrl(url.value_or(""));
}

// What a row shows; every row sets all of it, so a reused cell keeps nothing of another.
struct AccountEntryLook {
    // The constructor makes the four texts mandatory while the optional parts keep their defaults.
    // Rows with nothing special can therefore pass a bare braced list, and the others change
    // fields afterwards.
    AccountEntryLook(const char* iconName, const char* titleName, const char* identifierName,
                     const char* spokenTitle)
        : icon(iconName), title(titleName), identifier(identifierName), label(spokenTitle) {}
    // These pointers are stored without copying the text, so they must outlive the look. The rows
    // here pass string literals, which last for the whole run.
    const char* icon;
    const char* title;
    const char* identifier;
    // The title the picture shows, for accessibility.
    const char* label;
    // True shows the red dot. The status checks used by the rows answer the other way round, so
    // the rows negate them.
    bool redTip = false;
    std::optional<std::string> detail;
    bool line = true;
};

}  // namespace

// ---- Rows

namespace {

// Builds an entry row from its look and its tap action. The cell keeps the action and the screen
// keeps the table, so an action that captured the screen strongly would form an ownership cycle;
// that is why the rows capture a weak pointer.
std::shared_ptr<QVAccountCell> configureAccountEntry(TableView& tv, const AccountEntryLook& look,
                                                     std::function<void()> tap) {
    // Needs a table that is already owned by a shared pointer, since shared_from_this has nothing
    // to return otherwise.
    auto table = std::static_pointer_cast<TableView>(tv.shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVAccountCell>(
        QVBaseUICommon::cellFromIdentifier(QVAccountCell::kReuseIdentifier, table));
    // The cast also gives null for a cell of another class. Making one here means the caller gets
    // a usable cell in both cases.
    if (!cell) cell = View::make<QVAccountCell>();
    cell->iconImageView->setImage(Image::named(look.icon));
    cell->updateTitleImageView(Image::named(look.title));
    cell->redTipImageView->setHidden(!look.redTip);
    // Visibility follows the presence of the optional, not its length: a detail holding an empty
    // string would leave an empty label showing.
    cell->descriptionLabel->setHidden(!look.detail);
    cell->descriptionLabel->setText(look.detail.value_or(""));
    cell->lineImageView->setHidden(!look.line);
    cell->nextButton->setAccessibilityIdentifier(look.identifier);
    cell->nextButton->setAccessibilityLabel(look.label);
    // Replaces the action of the row this cell served before. Without it a reused cell would look
    // like the new row but still open the old destination.
    cell->accountButtonEventBlock = std::move(tap);
    return cell;
}

}  // namespace

std::shared_ptr<TableViewCell> QVAccountViewController::cellForTradeRecords(TableView& tv) {
    auto weak = weakSelf();
    return configureAccountEntry(tv,
                                 {"account_tradeRecords", "account_tradeRecordsTextImage",
                                  "accountEntryTradeRecords", "交易记录"},
                                 [weak] {
                                     auto screen = weak.lock();
                                     if (!screen) return;
                                     // The login state is checked on the tap, not when the cell is
                                     // built, so a cell made for a visitor goes straight to the
                                     // records once the user has signed in.
                                     if (!entryLoggedIn())
                                         return entryLogin(kEntryLoginTradeRecords);
                                     screen->handleEnterTradeRecordsEvent();
                                 });
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForMyBanks(TableView& tv) {
    auto weak = weakSelf();
    return configureAccountEntry(
        tv, {"account_myBanks", "account_myBanksTextImage", "accountEntryCards", "我的银行卡"},
        [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            if (!entryLoggedIn()) return entryLogin(kEntryLoginBanks);
            screen->handleEnterBanksEvent();
        });
}

// Signed-out taps go to login, signed-in taps to the experience-gold page. Both the dot and the
// detail are read while the cell is built, so a change in either shows only after the row is
// reloaded.
std::shared_ptr<TableViewCell> QVAccountViewController::cellForMyExperienceGold(TableView& tv) {
    AccountEntryLook look{"account_experienceGold", "account_experienceGoldTextImage",
                          "accountEntryExperienceGold", "体验金"};
    // The dot shows while the check returns false. handleEnterExperienceGoldEvent saves the latest
    // id and then has this row reloaded, which runs the check again.
    look.redTip = !QVAppRoutes::shared().handleCheckMyExperienceGoldRedTipStatus();
    if (accountInfoItem_ && entryHasText(accountInfoItem_->toBeActivatedExpMoney))
        look.detail = accountInfoItem_->toBeActivatedExpMoney;
    auto weak = weakSelf();
    return configureAccountEntry(tv, look, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        if (!entryLoggedIn()) return entryLogin(kEntryLoginExperienceGold);
        screen->handleEnterExperienceGoldEvent();
    });
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForInvite(TableView& tv) {
    AccountEntryLook look{"account_invite", "account_inviteTextImage", "accountEntryInvite",
                          "邀请好友"};
    if (accountInfoItem_ && entryHasText(accountInfoItem_->earningsArrivedDesc))
        look.detail = accountInfoItem_->earningsArrivedDesc;
    look.line = false;
    auto weak = weakSelf();
    return configureAccountEntry(tv, look, [weak] {
        // Sent before the screen and login checks, so a visitor's tap is counted too, even though
        // it leads to the login page.
        QVBuriedPointTool::mineModuleBuriedPointEvent("mine01020");
        auto screen = weak.lock();
        if (!screen) return;
        if (!entryLoggedIn()) return entryLogin(kEntryLoginInvite);
        screen->handleEnterInviteEvent();
    });
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForHelpCenter(TableView& tv) {
    auto weak = weakSelf();
    return configureAccountEntry(
        tv, {"account_help", "account_helpCenterTextImage", "accountEntryHelp", "帮助中心"},
        [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            // The link is looked up on the tap, from the record that belongs to the current login
            // state. A reply that arrived after the cell was built is therefore used without a
            // reload.
            if (entryLoggedIn())
                entryOpenWeb(screen->accountInfoItem_ ? screen->accountInfoItem_->helpLinkUrl
                                                      : std::nullopt);
            else
                entryOpenWeb(screen->accountWithOutLoginInfo_
                                 ? screen->accountWithOutLoginInfo_->helpLinkUrl
                                 : std::nullopt);
        });
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForVipBelong(TableView& tv) {
    AccountEntryLook look{"account_vipBelong", "account_vipBelongTextImage", "accountEntryVip",
                          "VIP专属服务"};
    look.detail = "大额买入转出专属";
    auto weak = weakSelf();
    return configureAccountEntry(tv, look, [weak] {
        auto screen = weak.lock();
        // Unlike the other account rows, a signed-out tap does nothing here instead of starting a
        // login.
        if (!screen || !entryLoggedIn()) return;
        entryOpenWeb(screen->vipUserItem_ ? screen->vipUserItem_->vipLinkUrl : std::nullopt);
    });
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForContact(TableView& tv) {
    auto weak = weakSelf();
    return configureAccountEntry(
        tv, {"account_contact", "account_contactTextImage", "accountEntryContact", "联系客服"},
        [weak] {
            // One tap on this row sends two events: this one, and "mine01012" from
            // handleContactWayViewController.
            QVBuriedPointTool::mineModuleBuriedPointEvent("mine01011");
            if (auto screen = weak.lock()) screen->handleContactWayViewController();
        });
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForWeChat(TableView& tv) {
    auto weak = weakSelf();
    return configureAccountEntry(
        tv,
        {"account_weChat", "account_wechatAttentionTextImage", "accountEntryWeChat",
         "关注微信公众号"},
        [weak] {
            QVBuriedPointTool::mineModuleBuriedPointEvent("mine01006");
            // Copies the account id before the page opens, for visitors and signed-in users alike,
            // so it is ready to paste whichever help page follows.
            platform::Pasteboard::generalPasteboard().setString(KQVWeChatAccountId);
            auto screen = weak.lock();
            if (!screen) return;
            if (entryLoggedIn())
                entryOpenWeb(screen->accountInfoItem_ ? screen->accountInfoItem_->weChatHelpUrl
                                                      : std::nullopt);
            else
                entryOpenWeb(screen->accountWithOutLoginInfo_
                                 ? screen->accountWithOutLoginInfo_->weChatHelpUrl
                                 : std::nullopt);
        });
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForFinanceExamination(TableView& tv) {
    AccountEntryLook look{"account_financeExamination", "account_financeExaminationTextImage",
                          "accountEntryFinanceExamination", "理财体检"};
    // Only status 1 offers the report. Any other status, or no account data yet, reads as not
    // examined; the && binds tighter than the ?:, so the null check guards the whole condition.
    look.detail =
        accountInfoItem_ && accountInfoItem_->examinationStatus == 1 ? "查看报告" : "未体检";
    auto weak = weakSelf();
    return configureAccountEntry(tv, look, [weak] {
        QVBuriedPointTool::mineModuleBuriedPointEvent("mine01014");
        auto screen = weak.lock();
        if (!screen) return;
        if (!entryLoggedIn()) return entryLogin(kEntryLoginFinanceExamination);
        entryOpenWeb(screen->accountInfoItem_ ? screen->accountInfoItem_->examinationLinkUrl
                                              : std::nullopt);
    });
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForAbout(TableView& tv) {
    AccountEntryLook look{"account_about", "account_aboutTextImage", "accountEntryAbout",
                          "关于我们"};
    // As with the experience-gold dot, false from the check means the dot is shown. The About
    // page's version click leads back here through handleUpdateRedTipViewEvent.
    look.redTip = !QVAppRoutes::shared().checkVersionUpdateRedTipStatus();
    look.line = false;
    auto weak = weakSelf();
    return configureAccountEntry(tv, look, [weak] {
        if (auto screen = weak.lock()) screen->handleAboutViewController();
    });
}

// A transparent row without selection. It also stands in for the tile row when no tile cell can be
// had, so it must return a cell every time.
std::shared_ptr<TableViewCell> QVAccountViewController::cellForBlank(TableView& tv) {
    auto cell = tv.dequeueReusableCellWithIdentifier("cellID");
    if (!cell) cell = View::make<TableViewCell>(TableViewCellStyle::Subtitle, "cellID");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    return cell;
}

std::shared_ptr<TableViewCell> QVAccountViewController::cellForOperation(TableView& tv, long row) {
    (void)row;
    auto table = std::static_pointer_cast<TableView>(tv.shared_from_this());
    auto cell = std::dynamic_pointer_cast<QVAccountOperationCell>(
        QVBaseUICommon::cellFromIdentifier(QVAccountOperationCell::kReuseIdentifier, table));
    // No tile cell is made in code, unlike in the entry rows. The blank cell takes its place
    // because the table still needs a cell for the row.
    if (!cell) return cellForBlank(tv);
    if (operationArray_ && !operationArray_->empty()) {
        cell->setOperationArray(*operationArray_);
        auto weak = weakSelf();
        // The block outlives this call, so it looks the tile up in the list held at tap time,
        // comparing pointers rather than contents. The third tile gives position 2. If the list
        // was replaced in between, the old tile is not found and gives -1: the tap then sends no
        // event but still opens its target.
        cell->operationEventBlock = [weak](const std::shared_ptr<QVAccountOperationItem>& item) {
            auto screen = weak.lock();
            if (!screen || !screen->operationArray_) return;
            const auto& list = *screen->operationArray_;
            auto it = std::find(list.begin(), list.end(), item);
            const long position = it == list.end() ? -1 : static_cast<long>(it - list.begin());
            screen->handeleOperationEvent(item, position);
        };
    }
    return cell;
}

// ---- Destinations

void QVAccountViewController::handleEnterSettingViewEvent() {
    auto screen = QVAppRoutes::makeScreen("QVMySettingViewController");
    // The values are handed over before the push. If the route returns another kind of screen, it
    // is pushed without them.
    if (auto setting = std::dynamic_pointer_cast<QVMySettingViewController>(screen)) {
        auto& account = QVUserAccount::sharedUserAccount();
        // Password and card state come from the shared user account, while the WeChat and phone
        // values come from the last account reply. The first two are therefore set even before any
        // reply has arrived.
        setting->setPaymentPasswordStatus(account.paymentPasswordStatus());
        setting->setIsBindCard(account.isBindCard() ? 1 : 0);
        const bool wechat = accountInfoItem_ && accountInfoItem_->wechatBindStatus == 1;
        setting->setIsBindWechat(wechat);
        // The label is built only for a bound account. A nickname of "A" gives 绑定微信（A）, and a
        // missing nickname leaves the brackets empty.
        if (wechat)
            setting->setThirdPartyNickName("绑定微信（" +
                                           accountInfoItem_->wechatNickName.value_or("") + "）");
        if (accountInfoItem_) {
            setting->setPhoneStatus(static_cast<std::int64_t>(accountInfoItem_->phoneStatus));
            setting->setNotCertifiedMessage(accountInfoItem_->notCertifiedMessage.value_or(""));
            setting->setExaminingPhoneNumber(accountInfoItem_->examiningPhoneNumber.value_or(""));
        }
    }
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (screen && nav) nav->pushViewController(screen, true);
}

void QVAccountViewController::handleEnterTradeRecordsEvent() {
    pushAccountScreen("QVTradeRecordsViewController");
}

void QVAccountViewController::handleEnterBanksEvent() {
    // The same code is sent for both arguments, wrapped in std::string explicitly.
    QVBuriedPointTool::buriedPointEvent(std::string("card01"), std::string("card01"));
    pushAccountScreen("QVMyBankCardsViewController");
}

void QVAccountViewController::handleEnterExperienceGoldEvent() {
    // The id is saved first, so that the badge and the rows refreshed by the next call read the
    // status as it stands after the save. Swapping the two would redraw the dot from the earlier
    // status.
    QVAppRoutes::shared().handleSaveLatestExperienceGoldIdEvent();
    handleUpdateRedTipViewEvent();
    handleExperienceGoldConvertEvent(experienceGoldUrl_.value_or(""));
}

// Fills in a model instead of calling the url-only helper, because the status bar and navigation
// settings travel with the model.
void QVAccountViewController::handleExperienceGoldConvertEvent(const std::string& url) {
    auto model = std::make_shared<QVWebViewModel>();
    model->requestUrl = url;
    model->isChangeStatusBarStyle = true;
    model->navigationUIType = 1;
    QVBaseUICommon::showWebViewController(model);
}

void QVAccountViewController::handleConvertExperienceGoldEvent() {
    QVBuriedPointTool::buriedPointEvent(std::string("gold"), std::string("gold01001"));
    QVBaseUICommon::showWebViewControllerWithUrl(QVBaseLibCommon::baseH5URL() +
                                                 "app/convertgold.html");
}

// Pops the page on top of the root navigation stack. The tab is not on that stack itself, so it
// stays where it is.
void QVAccountViewController::handleBackEvent(QVSender) {
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (nav) (void)nav->popViewControllerAnimated(true);
}

// Assumes that a login has already been checked by the caller, as the row does before forwarding
// here.
void QVAccountViewController::handleEnterInviteEvent() {
    QVBaseUICommon::showWebViewControllerWithUrl(invitationLinkUrl_.value_or(""));
}

void QVAccountViewController::handleAboutViewController() {
    auto screen = QVAppRoutes::makeScreen("QVAboutViewController");
    if (auto about = std::dynamic_pointer_cast<QVAboutViewController>(screen)) {
        auto weak = weakSelf();
        // The About page keeps this block, so it holds the tab weakly. The block is set before the
        // push, so the page has it from the first moment it can be tapped.
        about->setVersionUpdateClickBlock([weak] {
            if (auto tab = weak.lock()) tab->handleUpdateRedTipViewEvent();
        });
    }
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (screen && nav) nav->pushViewController(screen, true);
}

// Has no login check: visitors reach the chat as well.
void QVAccountViewController::handleContactWayViewController() {
    QVBuriedPointTool::mineModuleBuriedPointEvent("mine01012");
    platform::services::ChatOpenRequest request;
    request.style = QVChatStyle::appStyle();
    request.robotNavigationTitle = kEntryRobotTitle;
    request.presentation = platform::services::ChatPresentation::Present;
    request.fromScreen = "QVMainViewController";
    platform::services::Services::shared().customerServiceChat().showChat(request, nullptr);
}

// ---- Header buttons

void QVAccountViewController::handleSettingButtonEvent(Control&) { handleEnterSettingViewEvent(); }

// Also reached when a visitor taps the head image, so that tap is counted as "mine01010" and not
// as the picture's own event.
void QVAccountViewController::handleToLoginEvent(Control&) {
    QVBuriedPointTool::mineModuleBuriedPointEvent("mine01010");
    entryLogin(kEntryLoginPrompt);
}

void QVAccountViewController::handleTotalAssetsButtonEvent(Control&) {
    // Status 1 sends the user to the linked web page. Any other value, or no account data, falls
    // through to the built-in assets page.
    if (accountInfoItem_ && accountInfoItem_->newInterestStatus == 1) {
        entryOpenWeb(accountInfoItem_->totalAssetsLinkUrl);
        return;
    }
    pushAccountScreen("QVHomeTotalAssetsViewController");
}

// ---- Operation tiles

void QVAccountViewController::handeleOperationEvent(
    const std::shared_ptr<QVAccountOperationItem>& item, long row) {
    // Counted before the checks below, so taps by visitors are included.
    handleBuriedPointEvent(row);
    if (!item) return;
    // Visitors get the tile's plain link whatever its type, which keeps the card and plan screens
    // below for signed-in users.
    if (!entryLoggedIn()) return entryOpenWeb(item->operationLinkUrl);
    switch (item->operationType) {
        case KQVAccountOperationTypeCreditCard:
            return showCreditCardViewController(item);
        case KQVAccountOperationTypeRentOrMortgage:
            return showRentOrMortgageViewController(item);
        case KQVAccountOperationTypeSalary:
            return showSalaryViewController(item);
        // A type this switch does not know still opens its link, so a new kind of tile works
        // without a change here.
        default:
            return entryOpenWeb(item->operationLinkUrl);
    }
}

// Maps a tile's position to its event: 0 gives "mine01016" and 2 gives "mine01018".
void QVAccountViewController::handleBuriedPointEvent(long row) {
    static constexpr const char* kTileEvents[] = {"mine01016", "mine01017", "mine01018",
                                                  "mine01019"};
    // Rejects -1, which stands for a tile no longer in the list, and tiles from the fifth on. The
    // bounds must follow the size of the array above, or the index would run past its end.
    if (row < 0 || row > 3) return;
    QVBuriedPointTool::mineModuleBuriedPointEvent(kTileEvents[row]);
}

void QVAccountViewController::showCreditCardViewController(
    const std::shared_ptr<QVAccountOperationItem>& item) {
    // A credit-card tile with another target opens its link, like the plan tiles.
    if (item->jumpGoal == 2) return pushAccountScreen("QVCreditCardListViewController");
    entryOpenWeb(item->operationLinkUrl);
}

// The jump goal picks the page: 3 opens the set-up of a new plan with the plan's id, 4 opens the
// plan list with no parameters. Other goals open the tile's link and send no plan event.
void QVAccountViewController::showRentOrMortgageViewController(
    const std::shared_ptr<QVAccountOperationItem>& item) {
    if (item->jumpGoal == 3) {
        QVBuriedPointTool::planModuleBuriedPointEvent("plan01007");
        return pushAccountScreen("QVRentOrMortgagePlanSettingViewController",
                                 QVAccountPlanParams{item->planId.value_or(""), {}, 1});
    }
    if (item->jumpGoal == 4) {
        QVBuriedPointTool::planModuleBuriedPointEvent("plan01008");
        return pushAccountScreen("QVRentOrMortgagePlanListViewController");
    }
    entryOpenWeb(item->operationLinkUrl);
}

void QVAccountViewController::showSalaryViewController(
    const std::shared_ptr<QVAccountOperationItem>& item) {
    // The set-up page receives the plan id, an empty detail id and setting type 1, as no existing
    // plan is being shown.
    if (item->jumpGoal == 5) {
        QVBuriedPointTool::planModuleBuriedPointEvent("plan01005");
        return pushAccountScreen("QVSalaryPlanSettingViewController",
                                 QVAccountPlanParams{item->planId.value_or(""), {}, 1});
    }
    // An existing plan needs both ids to be found, and setting type 0 sets it apart from a new
    // one. For example, ids "7" and "9" arrive as {"7", "9", 0}.
    if (item->jumpGoal == 6) {
        QVBuriedPointTool::planModuleBuriedPointEvent("plan01006");
        return pushAccountScreen(
            "QVSalaryPlanAlreadySettingViewController",
            QVAccountPlanParams{item->planId.value_or(""), item->planDetailId.value_or(""), 0});
    }
    entryOpenWeb(item->operationLinkUrl);
}

// ---- Head image

void QVAccountViewController::updateHeadImageContainerView() {
    QVImageLoader::setImageWithURL(
        headImageView_, accountInfoItem_ ? accountInfoItem_->headImageUrl.value_or("") : "",
        "defaultHeadPicture");
    birthdayImageView_->setHidden(!(accountInfoItem_ && accountInfoItem_->birthdayStatus == 1));
}

// The ring's path is a full circle, since 7π/2 minus 3π/2 is 2π. It begins at the top instead of
// at the right, where angle 0 lies: with centre (50, 50), radius 10 and y running down, the first
// point is (50, 40). A ring stroked in part therefore grows from the top.
BezierPath QVAccountViewController::pathWithCenter(Point center, double radius) {
    return BezierPath::arc(center, radius, 3 * std::numbers::pi / 2, 7 * std::numbers::pi / 2,
                           true);
}

void QVAccountViewController::handleHeadImageButtonEvent(Control& sender) {
    if (!entryLoggedIn()) return handleToLoginEvent(sender);
    QVBuriedPointTool::buriedPointEvent(std::string("mine"), std::string("mine01005"));
    // The sheet answers through actionSheet, where the chosen button becomes a picker type.
    QVActionSheetViewMgr::showActionSheetViewOfTakePhoto(shared_from_this());
}

void QVAccountViewController::actionSheet(AlertController&, long buttonIndex) {
    // The button order is the reverse of the picker types: button 0 is the camera, type 1, and
    // button 1 is the library, type 0. Any other index opens nothing.
    if (buttonIndex == 0) imgPickerWithType(1);
    if (buttonIndex == 1) imgPickerWithType(0);
}

void QVAccountViewController::imgPickerWithType(long type) {
    if (!QVCameraAuthorityMgr::sharedInstance().deviceCameraAuthorityStatus()) return;
    auto source = type == 1 ? ImagePickerControllerSourceType::Camera
                            : ImagePickerControllerSourceType::PhotoLibrary;
    // A device without a usable camera gets the photo library instead, because the picker cannot
    // present a source it does not have.
    if (source == ImagePickerControllerSourceType::Camera &&
        !ImagePickerController::isSourceTypeAvailable(source))
        source = ImagePickerControllerSourceType::PhotoLibrary;
    // The picker is made once and used again, so the settings that can differ between uses are
    // applied after this block on every call.
    if (!imagePickerController_) {
        imagePickerController_ = ImagePickerController::create();
        // Two casts are needed: shared_from_this gives a pointer to a base class that knows
        // nothing of the picker's delegate interface. The first goes down to this class, the
        // second up to the interface.
        imagePickerController_->setDelegate(
            std::static_pointer_cast<platform::media::ImagePickerControllerDelegate>(
                std::static_pointer_cast<QVAccountViewController>(shared_from_this())));
    }
    imagePickerController_->setAllowsEditing(true);
    imagePickerController_->setSourceType(source);
    imagePickerController_->didPresent();
}

void QVAccountViewController::imagePickerController(ImagePickerController&,
                                                    const platform::media::ImagePickerInfo& info) {
    // The cropped picture wins; the original is used only when no edited one came back.
    auto image = info.editedImage ? info.editedImage : info.originalImage;
    if (!image || !entryLoggedIn()) return;
    // Encoding a camera picture, perhaps several times, is too long for the main loop.
    auto weak = weakSelf();
    // The image is captured so that it lives until the encoding is done. The weak pointer is
    // merely carried through and is locked on the main queue, so the background work neither
    // touches the screen nor drops the last reference to it.
    platform::DispatchQueue::globalQueue()->async([weak, image] {
        auto data = compressedHeadImageData(*image);
        platform::DispatchQueue::mainQueue()->async([weak, data = std::move(data)] {
            auto screen = weak.lock();
            // A pick completed after a logout uploads nothing.
            if (screen && entryLoggedIn()) screen->netAccountUploadHeadImageRequest(data);
        });
    });
}

// Encodes at quality 1.0, then 0.9 and so on down to 0.0, at most 11 times, and returns the first
// result below the limit. With 700000 bytes at 1.0, 530000 at 0.9 and 500000 at 0.8, the 0.8 data
// is returned. If even 0.0 is too large, that last result is returned all the same, so callers
// cannot rely on the limit.
std::string QVAccountViewController::compressedHeadImageData(const Image& image) {
    // Tenths as integers, so the steps stop exactly after quality 0.0.
    std::vector<std::uint8_t> data;
    for (int tenths = 10; tenths >= 0; --tenths) {
        data = image.jpegData(tenths / 10.0);
        // The comparison is strict: data of exactly 524288 bytes is encoded once more.
        if (data.size() < kEntryHeadImageLimit) break;
    }
    // Built from the iterator range, so zero bytes inside the JPEG data are kept; treating it as a
    // C string would cut it short.
    return std::string(data.begin(), data.end());
}

// Sends the encoded picture and reports the outcome in a toast. The login check belongs to the
// caller, which makes it just before this call on the main queue.
void QVAccountViewController::netAccountUploadHeadImageRequest(const std::string& imageData) {
    auto request = std::make_shared<QVUploadHeadImageRequest>();
    auto weak = weakSelf();
    request->startUploadImageDataRequest(
        imageData,
        [weak](bool failed, std::shared_ptr<QVBaseResponse>, std::optional<QVRequestError>) {
            auto screen = weak.lock();
            if (!screen) return;
            if (failed) return screen->showToastView("头像上传失败", kEntryToastDelay);
            screen->showToastView("头像上传成功", kEntryToastDelay);
            // The upload's own reply is not read. The account data is requested again instead,
            // since the head image is drawn from the address in accountInfoItem_.
            screen->updateAccountInfoNetRequest();
        });
}
