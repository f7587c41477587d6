/*
 * Runs the two-step form for joining a monthly salary plan (type 1) or changing one (type 2). One
 * table row holds a pager with the amount page and the day page; one set-up request fills both,
 * and scrollToIndex moves between them. Joining passes a purchase check, then a password or a
 * first-purchase SMS step, whose token goes out with the add request. Changing goes to the
 * password at once, and its reply arrives in qvConnectionItem. The amount and day are read from
 * the child pages when a request is built, so those pages hold the form's state.
 */
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Model/QVBindBankcardType.h"
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanAlreadySettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanPageRequest.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingAmountViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingDateViewController.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"
#include "QVSalaryPlan/Model/ProtocolModel/QVSalaryPlanModifyPlanBuilder.h"
#include "QVSalaryPlan/Model/QVSalaryPlanRules.h"
#include "QVSalaryPlan/View/QVSalaryPlanSettingView/QVPlanSettingScrollTableViewCell.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {

constexpr double kSalarySettingLoadingDelay = 30;
constexpr double kSalarySettingErrorDelay = 1.5;
constexpr double kSalarySettingRefusalDelay = 3;
constexpr QVBindBankcardType kSalaryBindBankcardType = 1005;
// Compared with className() in handleJumpAlreadySettingEvent, so it must match that screen's class
// name exactly.
constexpr const char kSalaryRentSuccessPage[] =
    "QVRentOrMortgagePlanSettingSuccessedViewController";

// Picks the event by mode: type 1 sends the first code, type 2 the second, and other types send
// nothing. A null code skips the event for that mode.
void salarySettingEvent(long type, const char* setUp, const char* change) {
    if (type == 1 && setUp) QVBuriedPointTool::salary01ModuleBuriedPointEvent(setUp);
    if (type == 2 && change) QVBuriedPointTool::salary02ModuleBuriedPointEvent(change);
}

}  // namespace

QVSalaryPlanSettingViewController::~QVSalaryPlanSettingViewController() {
    // The cast picks the delegate base, whose address can differ from the page's own under
    // multiple inheritance; the connection was registered with that base pointer. self() cannot be
    // used here, since shared ownership has already ended.
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Needs a page that a shared_ptr owns, so it must not be called from the constructor or the
// destructor. The lazy child getters depend on it too.
std::shared_ptr<QVSalaryPlanSettingViewController> QVSalaryPlanSettingViewController::self() {
    return std::static_pointer_cast<QVSalaryPlanSettingViewController>(shared_from_this());
}

// Passes the mode on to both child pages and creates them if needed. A negative type is kept here
// as given but reaches the children as 0, because their field is unsigned: -1 would otherwise
// become a huge number.
void QVSalaryPlanSettingViewController::setSalaryPlanSettingType(long v) {
    salaryPlanSettingType_ = v;
    const auto mode = static_cast<std::uint64_t>(v < 0 ? 0 : v);
    amountViewController()->setSalaryPlanSettingType(mode);
    dateViewController()->setSalaryPlanSettingType(mode);
}

// Creates the amount page on first use and returns the same one afterwards. Its blocks hold this
// page weakly, since this page owns the child and a strong capture would form a cycle.
std::shared_ptr<QVSalaryPlanSettingAmountViewController>
QVSalaryPlanSettingViewController::amountViewController() {
    if (amountViewController_) return amountViewController_;
    amountViewController_ = ViewController::make<QVSalaryPlanSettingAmountViewController>();
    std::weak_ptr<QVSalaryPlanSettingViewController> weak = self();
    // The reported number is ignored. Requests take the amount later as text from amountString,
    // which avoids passing money through a double.
    amountViewController_->setAmountNextEventBlock([weak](double) {
        auto page = weak.lock();
        if (!page) return;
        salarySettingEvent(page->salaryPlanSettingType_, "salary01016", "salary02014");
        page->scrollToIndex(1);
    });
    amountViewController_->setCheckJumpBlock([weak](std::uint64_t status) {
        if (auto page = weak.lock()) page->handleBankCardJumpEvent(status);
    });
    // The form opens on the amount page, so keyboard listening starts at once; scrollToIndex stops
    // it and starts it again as the pages change.
    amountViewController_->addTextNSNotification();
    return amountViewController_;
}

std::shared_ptr<QVSalaryPlanSettingDateViewController>
QVSalaryPlanSettingViewController::dateViewController() {
    if (dateViewController_) return dateViewController_;
    dateViewController_ = ViewController::make<QVSalaryPlanSettingDateViewController>();
    std::weak_ptr<QVSalaryPlanSettingViewController> weak = self();
    // The one Join button serves both modes. Type 1 starts with the purchase check, type 2 with
    // the comparison against the old plan, and with another type a tap does nothing.
    dateViewController_->setAddPlanEventBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        if (page->salaryPlanSettingType_ == 1) {
            QVBuriedPointTool::salary01ModuleBuriedPointEvent("salary01008");
            page->handleCheckIsFirstBuyRequest();
        } else if (page->salaryPlanSettingType_ == 2) {
            QVBuriedPointTool::salary02ModuleBuriedPointEvent("salary02005");
            page->handleModifyPlanEvent();
        }
    });
    return dateViewController_;
}

void QVSalaryPlanSettingViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const bool change = salaryPlanSettingType_ == 2;
    setTitle(change ? kModifyTitle : kAddTitle);
    auto bar = navigationBar();
    bar->setBarTitle(change ? kModifyTitle : kAddTitle);
    bar->setLeftBarItemTarget(self(), &QVSalaryPlanSettingViewController::handleBackButtonEvent);
    std::weak_ptr<QVSalaryPlanSettingViewController> weak = self();
    bar->setRightBarItemOnlyText(
        "计划说明",
        QVTargetAction::make(self(), &QVSalaryPlanSettingViewController::handleRightBarItemTapped),
        0);

    const double top = QVNavigationBar::navigationBarHeight();
    const auto bounds = root->bounds();
    tableView_ = View::make<TableView>(Rect{0, top, bounds.size.width, bounds.size.height - top});
    tableView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tableView_->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier("salarySettingTable");
    // Screen type 5 gets a fixed 200; other screens scale from 130, so a scale of 1.2 gives 156.
    const double headerHeight =
        QVDeviceInfo::deviceScreenSizeType() == 5 ? 200 : 130 * QVDeviceInfo::uiScale();
    headerButton_ = View::make<Button>(Rect{0, 0, bounds.size.width, headerHeight});
    headerImageView_ = View::make<ImageView>(Rect{0, 0, bounds.size.width, headerHeight});
    headerImageView_->setAutoresizingMask(FlexibleWidth);
    // One picture for bands of every phone's shape: filled and cut, never stretched.
    headerImageView_->setContentMode(ContentMode::ScaleAspectFill);
    headerImageView_->setClipsToBounds(true);
    headerImageView_->setImage(
        platform::media::Image::named("dreamPlan_setting_background_default"));
    // The picture covers the whole button, so it must let touches through for the button's own
    // handler to run.
    headerImageView_->setUserInteractionEnabled(false);
    headerButton_->addSubview(headerImageView_);
    headerButton_->addTarget(
        [weak](Control&) {
            if (auto page = weak.lock()) page->handleBackgroundImageClickEvent();
        },
        ControlEventTouchUpInside);
    tableView_->setTableHeaderView(headerButton_);
    tableView_->setDataSource(
        std::weak_ptr<TableViewDataSource>(std::static_pointer_cast<TableViewDataSource>(self())));
    tableView_->setDelegate(
        std::weak_ptr<TableViewDelegate>(std::static_pointer_cast<TableViewDelegate>(self())));
    // A pull sets the refresh flag here and on the amount page before the request goes out,
    // because handleLoadSettingData reads the flag when the reply comes.
    tableView_->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->amountViewController()->setIsRefresh(true);
        page->isRefresh_ = true;
        page->handleLoadSettingDataNetRequest();
    }));
    root->addSubview(tableView_);

    // The bank card and password steps use paymentMgr_ without a null test, so it has to exist
    // before a reply or a tap can reach them. This page is its delegate and receives the tokens.
    paymentMgr_ = std::make_shared<QVPaymentMgr>();
    paymentMgr_->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(self()));
    handleLoadSettingDataNetRequest();
    // Binding a card changes the card data the amount page depends on, so the set-up is loaded
    // again when the notification arrives.
    platform::NotificationCenter::defaultCenter().addObserver<QVSalaryPlanSettingViewController>(
        self(), KQVPlanBindCardSuccessNotification,
        [](QVSalaryPlanSettingViewController& page, const platform::Notification&) {
            page.handleBindCardSuccessNotification();
        });
    amountViewController()->setTableView(tableView_);
    // If the mode was left at 0, the setter may never have run. Calling it here creates both child
    // pages and gives them mode 0.
    if (salaryPlanSettingType_ == 0) setSalaryPlanSettingType(0);
}

void QVSalaryPlanSettingViewController::handleBackButtonEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Ends both signs of waiting, the toast and the pull header. It runs for each kind of request, so
// it copes with a table that does not exist yet and with a header that is not refreshing.
void QVSalaryPlanSettingViewController::hideLoading() {
    QVToastView::sharedToastView()->hide();
    if (auto header = tableView_ ? tableView_->refreshHeader() : nullptr;
        header && header->isRefreshing())
        header->endRefreshing();
}

// A missing error is shown as a default QVRequestError. The codes that isKickedOffline recognises
// show no toast here.
void QVSalaryPlanSettingViewController::showErrorToast(const std::optional<QVRequestError>& error) {
    const QVRequestError err = error.value_or(QVRequestError());
    if (QVPortMgr::isKickedOffline(err.code())) return;
    QVToastView::sharedToastViewWithText(err.messageForError())
        ->showInView(view(), kSalarySettingErrorDelay);
}

// Gives a request this page's usual handling of loading and errors, so a caller supplies just what
// to do with the reply. onUnknown is for a request that may have taken effect although no clear
// answer came back.
void QVSalaryPlanSettingViewController::startPageRequest(
    const std::shared_ptr<QVBaseRequest>& request,
    std::function<void(QVSalaryPlanSettingViewController&, const std::shared_ptr<QVBaseResponse>&)>
        done,
    std::function<void(QVSalaryPlanSettingViewController&)> onUnknown) {
    salaryPlanStartRequest<QVSalaryPlanSettingViewController>(
        request, self(), &QVSalaryPlanSettingViewController::hideLoading,
        &QVSalaryPlanSettingViewController::showErrorToast, std::move(done), std::move(onUnknown));
}

// ---- Loading

void QVSalaryPlanSettingViewController::handleLoadSettingDataNetRequest() {
    // Without a login no request is sent and no loading toast appears.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto header = tableView_ ? tableView_->refreshHeader() : nullptr;
    // During a pull the table header already shows the activity, so the toast is left out.
    if (!(header && header->isRefreshing()))
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(
            view(), kSalarySettingLoadingDelay);
    // Calls the helper directly and not through startPageRequest, because a failed load needs
    // showSettingLoadFailure and not a plain toast.
    salaryPlanStartRequest<QVSalaryPlanSettingViewController>(
        QVNewSalaryPlanSettingRequest::initWithProject(), self(),
        &QVSalaryPlanSettingViewController::hideLoading,
        &QVSalaryPlanSettingViewController::showSettingLoadFailure,
        [](QVSalaryPlanSettingViewController& page,
           const std::shared_ptr<QVBaseResponse>& response) {
            page.hideLoadFailure();
            page.handleLoadSettingData(response ? response->data() : std::nullopt);
        });
}

void QVSalaryPlanSettingViewController::showSettingLoadFailure(
    const std::optional<QVRequestError>& error) {
    const QVRequestError err = error.value_or(QVRequestError());
    // The code is checked for errors that are not network errors; a network error goes on to the
    // failure view or toast whatever its code.
    if (!err.isNetError() && QVPortMgr::isKickedOffline(err.code())) return;
    // Without the set-up data the form has no card and no limits to offer: the network
    // view, whose reload asks again. A form already filled keeps its data under a toast.
    std::weak_ptr<QVSalaryPlanSettingViewController> weak = self();
    showLoadFailure(settingItem_ != nullptr, err, [weak] {
        if (auto page = weak.lock()) page->handleLoadSettingDataNetRequest();
    });
}

// Spreads one reply over the form: the card, limits and agreement go to the amount page, and the
// agreement, restriction window and deal time to the day page. The day page does not test its day
// again here; that happens on the next pick or when scrollToIndex(1) runs.
void QVSalaryPlanSettingViewController::handleLoadSettingData(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVSalaryPlanSettingParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    const auto setting = parser->settingItem();
    if (!setting->backgroundImageUrl.empty())
        QVImageLoader::setImageWithURL(headerImageView_, setting->backgroundImageUrl,
                                       "dreamPlan_setting_background_default");
    // A stored item also marks the form as filled, so a later load failure keeps the form and does
    // not replace it.
    settingItem_ = setting;
    auto amount = amountViewController();
    amount->setBankCardItem(parser->bankCardItem());
    amount->setSettingItem(setting);
    amount->setAddPlanItem(parser->addPlanItem());
    auto date = dateViewController();
    date->setAddPlanItem(parser->addPlanItem());
    date->setRestrictionItem(parser->restrictionItem());
    date->setDealTime(setting->dealTime);
    // After a pull the table is not reloaded. The child pages have already taken the new data
    // through their setters, and the single cell stays in place.
    if (!isRefresh_ && tableView_) tableView_->reloadData();
}

void QVSalaryPlanSettingViewController::handleBindCardSuccessNotification() {
    handleLoadSettingDataNetRequest();
}

// ---- Pages

void QVSalaryPlanSettingViewController::scrollToIndex(long index) {
    if (amountViewController_ && amountViewController_->isViewLoaded())
        endEditing(*amountViewController_->view(), true);
    if (index != 0 && index != 1) return;
    if (!cell_) return;
    cell_->handleGoToStepEvent(index);
    auto pager = cell_->scrollView();
    // Each page is as wide as the pager: at a width of 360, index 1 scrolls to x = 360 and index 0
    // back to 0.
    pager->setContentOffset(Point{static_cast<double>(index) * pager->bounds().size.width, 0},
                            true);
    if (index == 0) {
        amountViewController()->addTextNSNotification();
        cell_->previousButton()->setHidden(true);
    } else {
        // The day page has no text field, so the amount page stops reacting to the keyboard while
        // it is out of view.
        amountViewController()->removeTextNSNotification();
        cell_->previousButton()->setHidden(false);
        // Runs on each arrival at the day page. It tests the day against the latest restriction
        // data and fills dateString for a user who leaves the wheel untouched, so the request has
        // a day to send.
        dateViewController()->handleFixForPurchasingEvent();
        // joinButton is null until the day page has loaded its view, hence the test.
        if (auto join = dateViewController()->joinButton())
            join->setTitle(salaryPlanSettingType_ == 2 ? "确 认 修 改" : "加入工资计划",
                           ControlStateNormal);
    }
}

// Sends the user where the card's problem can be dealt with: no card leads to binding, a card
// under review to its status page, and the verify and other-review states to the card list. Any
// other state, including a usable card, does nothing. The events are sent in type 1 alone.
void QVSalaryPlanSettingViewController::handleBankCardJumpEvent(std::uint64_t status) {
    const bool setUp = salaryPlanSettingType_ == 1;
    switch (status) {
        case QVSalaryPlanBankCardStatusNone:
            if (setUp) QVBuriedPointTool::salary01ModuleBuriedPointEvent("salary01007");
            paymentMgr_->pushToBindCardViewControllerWithBankcardType(kSalaryBindBankcardType);
            break;
        case QVSalaryPlanBankCardStatusToVerify:
            if (setUp) QVBuriedPointTool::salary01ModuleBuriedPointEvent("salary01005");
            paymentMgr_->pushToMyBankCardViewController();
            break;
        case QVSalaryPlanBankCardStatusReviewing:
            if (setUp) QVBuriedPointTool::salary01ModuleBuriedPointEvent("salary01006");
            paymentMgr_->pushToBindCardStatusViewControllerWithBankCardCheckingType(0);
            break;
        case QVSalaryPlanBankCardStatusReviewingOther:
            if (setUp) QVBuriedPointTool::salary01ModuleBuriedPointEvent("salary01006");
            paymentMgr_->pushToMyBankCardViewController();
            break;
        default:
            break;
    }
}

// ---- Add

std::string QVSalaryPlanSettingViewController::chosenAmount() const {
    if (!amountViewController_) return "";
    const std::string& text = amountViewController_->amountString();
    const auto money = QVSalaryPlanRules::moneyFromText(text);
    return money && money->fen() > 0 ? text : "";
}

// The first step of joining decides how the user confirms. buyStatus 1 stops with the server's
// message, isBuyFirst other than 1 goes to the payment password, and a first purchase goes to the
// SMS step with the amount and day filled in.
void QVSalaryPlanSettingViewController::handleCheckIsFirstBuyRequest() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kSalarySettingLoadingDelay);
    startPageRequest(QVCheckBankStatusRequest::initWithLatitude("0", "0"),
                     [](QVSalaryPlanSettingViewController& screen,
                        const std::shared_ptr<QVBaseResponse>& response) {
                         // A strong pointer is taken because the payment manager is handed the
                         // page itself.
                         auto page = screen.self();
                         auto parser = QVCheckBankStatusParser::jsonParserWithSelfClass();
                         parser->setDataDictionary(response ? response->data() : std::nullopt);
                         // A buyer the server refuses joins nothing: its reason, as at a
                         // purchase.
                         if (parser->buyStatus() == 1) {
                             QVToastView::sharedToastViewWithText(
                                 response && response->message() ? *response->message() : "")
                                 ->showInView(page->view(), kSalarySettingErrorDelay);
                             return;
                         }
                         if (parser->isBuyFirst() != 1) {
                             page->handleAddPlanEvent();
                             return;
                         }
                         auto info = parser->payCheckInfo();
                         auto item = std::make_shared<QVFirstBuyParameterItem>();
                         item->amount = page->chosenAmount();
                         item->date = page->dateViewController()->dateString();
                         item->businessType = QVFirstBuyBusinessTypeSalaryPlan;
                         item->phoneNumber = parser->phoneNumber();
                         // The pay check record may be missing; the SMS step then starts without a
                         // buy token.
                         if (info) {
                             info->phoneNumber = parser->phoneNumber();
                             item->buyToken = info->buyToken;
                         }
                         page->paymentMgr_->handleShowFirstBuyWithSmsEvent(item, page);
                     });
}

// Asks for the password and sends nothing yet. The token comes back through
// handlePaymentPasswordStringCompletion.
void QVSalaryPlanSettingViewController::handleAddPlanEvent() {
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->checkPaymentPwdType = QVCheckPaymentPwdTypeSalaryPlanAdd;
    paymentMgr_->showPasswordInViewController(self(), item, kSalaryBindBankcardType);
}

// Joining and changing share this callback, and the page's mode decides which request the token is
// for. Other modes drop the token.
void QVSalaryPlanSettingViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    if (salaryPlanSettingType_ == 1)
        handleAddSalaryPlanRequest(payToken);
    else if (salaryPlanSettingType_ == 2)
        handleModifySalaryPlanRequest(payToken);
}

// The SMS step is started from the joining path alone, so a token that arrives in another mode is
// ignored.
void QVSalaryPlanSettingViewController::handleFirstBuyWithSmsVerifyCompletion(
    const std::string& payToken, const std::string&) {
    if (salaryPlanSettingType_ == 1) handleAddSalaryPlanRequest(payToken);
}

void QVSalaryPlanSettingViewController::handleAddSalaryPlanRequest(const std::string& payToken) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kSalarySettingLoadingDelay);
    // The amount and day are read now and not when Join was tapped, so the child pages must still
    // hold the user's choice after the password or SMS step.
    auto request = QVSalaryPlanAddPlanRequest::initWithTurnInSalary(
        chosenAmount(), planId_, QVSalaryPlanRules::dayFilter(dateViewController()->dateString()),
        payToken);
    startPageRequest(
        request,
        [](QVSalaryPlanSettingViewController& page,
           const std::shared_ptr<QVBaseResponse>& response) {
            auto parser = QVSalaryPlanAddPlanParser::jsonParserWithSelfClass();
            parser->setDataDictionary(response ? response->data() : std::nullopt);
            // The new plan's id goes into the dialog, whose button then opens that plan.
            page.handleShowDialogViewControllerWithTitle("加入成功!", parser->addSuccessTips(),
                                                         parser->planDetailId());
        },
        [](QVSalaryPlanSettingViewController& page) {
            // The plan may exist now: the page below shows what the server holds.
            std::weak_ptr<QVSalaryPlanSettingViewController> weak = page.self();
            QVTradeOutcomeUnknown::showAndGoBack(page.self(), [weak] {
                if (auto again = weak.lock()) again->handleLoadSettingDataNetRequest();
            });
        });
}

// planDetailId decides what the button does: a filled id opens the plan page, an empty one goes
// back one screen. Joining passes the id from the reply, changing passes "".
void QVSalaryPlanSettingViewController::handleShowDialogViewControllerWithTitle(
    const std::string& title, const std::string& message, const std::string& planDetailId) {
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(title, message);
    dialog->setOKButtonTitle("我知道了", std::nullopt);
    dialog->setTextAlignment(TextAlignment::Center);
    std::weak_ptr<QVSalaryPlanSettingViewController> weak = self();
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    // The dialog keeps this block, so it is captured weakly to avoid owning itself. The id is
    // copied because the reference parameter is gone by the time of the tap. The dialog is hidden
    // first, even if the page no longer exists.
    dialog->setOkButtonBlock([weak, weakDialog, planDetailId](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
        auto page = weak.lock();
        if (!page) return;
        if (!planDetailId.empty()) {
            page->handleJumpAlreadySettingEvent(planDetailId);
        } else if (auto nav = page->navigationController()) {
            nav->popViewControllerAnimated(true);
        }
    });
    dialog->showInViewController(self());
}

// Opens the plan page on the app's root navigation controller, or on this page's own one if there
// is no root. With neither, nothing opens.
void QVSalaryPlanSettingViewController::handleJumpAlreadySettingEvent(
    const std::string& planDetailId) {
    endEditing(*view(), true);
    auto plan = ViewController::make<QVSalaryPlanAlreadySettingViewController>();
    plan->setSalaryPlanId(planId_);
    plan->setDetailPlanId(planDetailId);
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    auto nav = navigationController();
    bool fromRentSuccess = false;
    // Looks through the whole stack and not just the screen below, since other screens may lie
    // between.
    if (nav)
        for (const auto& screen : nav->viewControllers())
            if (screen && screen->className() == kSalaryRentSuccessPage) fromRentSuccess = true;
    if (!root) root = nav;
    if (!root) return;
    // When the user came through the rent success page, the stack is cleared first, so going back
    // from the plan does not lead through the finished steps. Neither move is animated, so the
    // root screen does not slide past on the way.
    if (fromRentSuccess) {
        root->popToRootViewControllerAnimated(false);
        root->pushViewController(plan, false);
    } else {
        root->pushViewController(plan, true);
    }
}

// ---- Change

void QVSalaryPlanSettingViewController::handleModifyPlanEvent() {
    const std::string amount = amountViewController()->amountString();
    const std::string day = QVSalaryPlanRules::dayFilter(dateViewController()->dateString());
    // Amounts are compared as money, so "1500" and "1500.00" count as equal where a text
    // comparison would see a change. Text that does not parse counts as a default QVMoney on
    // either side.
    const auto newAmount = QVSalaryPlanRules::moneyFromText(amount).value_or(QVMoney());
    const auto oldAmount = QVSalaryPlanRules::moneyFromText(turnInSalary_).value_or(QVMoney());
    // The day text is read as a number: "15" matches a turnInTime_ of 15. atoll gives 0 for text
    // that does not start with a number.
    if (newAmount == oldAmount && std::atoll(day.c_str()) == turnInTime_) {
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->checkPaymentPwdType = QVCheckPaymentPwdTypeSalaryPlanModify;
    paymentMgr_->showPasswordInViewController(self(), item, kSalaryBindBankcardType);
}

// Sends the change through QVConnectionItem, with this page as its delegate. The answer therefore
// comes back to qvConnectionItem and not to a closure, as it does for joining.
void QVSalaryPlanSettingViewController::handleModifySalaryPlanRequest(const std::string& payToken) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kSalarySettingLoadingDelay);
    auto builder = QVSalaryPlanModifyPlanBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithPlanId(
        planId_, planDetailId_, amountViewController()->amountString(),
        QVSalaryPlanRules::dayFilter(dateViewController()->dateString()), payToken, 2);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    // qvConnectionItem recognises the reply by this type and ignores others, so it has to be set
    // before the item is queued.
    item->setConnectionType(QVConnectionTypeSalaryPlanModify);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVSalaryPlanSettingViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    // Loading ends before the item is examined, so even a reply that is ignored below does not
    // leave the toast up.
    hideLoading();
    if (!item || item->connectionType() != QVConnectionTypeSalaryPlanModify) return;
    // A transport error leaves the dictionary empty, so the body is parsed only when the exchange
    // itself worked.
    auto dictionary =
        error ? std::nullopt : QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // The change may have been made: the plan page below, reloading as it shows, tells.
    if (QVTradeOutcomeUnknown::isUnknown(error, dictionary)) {
        std::weak_ptr<QVSalaryPlanSettingViewController> weak = self();
        QVTradeOutcomeUnknown::showAndGoBack(self(), [weak] {
            if (auto page = weak.lock()) page->handleLoadSettingDataNetRequest();
        });
        return;
    }
    auto parser = QVSalaryPlanModifyPlanParser::jsonParserWithSelfClass();
    // The dictionary is dereferenced without a test of its own. This relies on isUnknown answering
    // true whenever there is no dictionary, so the check above must stay first.
    parser->setSourceData(*dictionary);
    // The reply must carry the type of the request. One with another type is treated as no answer:
    // it shows the no-response message, and its success flag is not read.
    if (parser->type() != QVConnectionTypeSalaryPlanModify) {
        QVToastView::sharedToastViewWithText(QVPaymentMgr::kNoResponseMessage)
            ->showInView(view(), kSalarySettingRefusalDelay);
        return;
    }
    if (parser->isSuccess()) {
        // The empty id makes the dialog's button go back one screen, to the page from which the
        // change was opened.
        handleShowDialogViewControllerWithTitle("修改成功!", parser->modifySuccessTips(), "");
        return;
    }
    // The refusal text is shown unless the code is one that isKickedOffline recognises, in line
    // with showErrorToast.
    if (QVPortMgr::isKickedOffline(static_cast<long>(parser->error()))) return;
    QVToastView::sharedToastViewWithText(parser->message().value_or(""))
        ->showInView(view(), kSalarySettingErrorDelay);
}

// ---- Header and bar

void QVSalaryPlanSettingViewController::handleBackgroundImageClickEvent() {
    endEditing(*view(), true);
    // The header is a button even when it has no link. The tap then just closes the keyboard, and
    // no event is counted.
    if (!settingItem_ || settingItem_->backgroundImageLinkUrl.empty()) return;
    salarySettingEvent(salaryPlanSettingType_, "salary01015", "salary02011");
    QVBaseUICommon::showWebViewControllerWithUrl(settingItem_->backgroundImageLinkUrl);
}

void QVSalaryPlanSettingViewController::handleRightBarButtonItemEvent() {
    salarySettingEvent(salaryPlanSettingType_, "salary01001", "salary02001");
    endEditing(*view(), true);
    // Before the set-up data has loaded there is no address yet, so an empty string is passed on.
    QVBaseUICommon::showWebViewControllerWithUrl(settingItem_ ? settingItem_->salaryPlanIntroduceUrl
                                                              : std::string());
}

// ---- Table

long QVSalaryPlanSettingViewController::numberOfSectionsInTableView(TableView&) { return 1; }

// The whole form is one row: its two steps are pages inside that row's pager, not rows of their
// own.
long QVSalaryPlanSettingViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return 1;
}

double QVSalaryPlanSettingViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                            const IndexPath&) {
    return QVPlanSettingScrollTableViewCell::cellHeight();
}

// Builds the cell once and returns the same one on each request. It holds the live child pages
// with the user's input and the pager's position, which a fresh or reused cell would lose.
std::shared_ptr<TableViewCell> QVSalaryPlanSettingViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath&) {
    if (!cell_) {
        cell_ = View::make<QVPlanSettingScrollTableViewCell>();
        cell_->setFrame(Rect{0, 0, tableView.bounds().size.width,
                             QVPlanSettingScrollTableViewCell::cellHeight()});
        std::weak_ptr<QVSalaryPlanSettingViewController> weak = self();
        // The cell is owned by the page, so its Previous block holds the page weakly.
        cell_->setPreviousBlock([weak] {
            if (auto page = weak.lock()) page->scrollToIndex(0);
        });
    }
    auto pager = cell_->scrollView();
    auto amount = amountViewController();
    // isViewLoaded comes first so that the test itself does not load the view. Once the page sits
    // in this pager the block is skipped, and a table reload leaves the user's edits alone.
    if (!amount->isViewLoaded() || amount->view()->superview() != pager) {
        addChildViewController(amount);
        pager->addSubview(amount->view());
        amount->didMoveToParentViewController(this);
        // The old amount goes in once, when the page is first attached. By then adding the subview
        // has loaded the page's view, so its controls exist.
        if (salaryPlanSettingType_ == 2 && !turnInSalary_.empty())
            amount->setInputAmountString(turnInSalary_);
    }
    auto date = dateViewController();
    if (!date->isViewLoaded() || date->view()->superview() != pager) {
        addChildViewController(date);
        pager->addSubview(date->view());
        date->didMoveToParentViewController(this);
        if (salaryPlanSettingType_ == 2) {
            // A turnInTime_ of 0 or less means no old day, and the wheel keeps its default.
            // Otherwise the number becomes text, so 15 is passed as "15".
            if (turnInTime_ > 0) date->setInputDateString(std::to_string(turnInTime_));
            // joinButton is created in the day page's viewDidLoad, so it can be used here only
            // because date->view() was called above. scrollToIndex(1) sets the title again on
            // arrival.
            date->joinButton()->setTitle(kModifyTitle, ControlStateNormal);
        } else {
            date->joinButton()->setTitle("加入工资计划", ControlStateNormal);
        }
    }
    cell_->setNeedsLayout();
    return cell_;
}
