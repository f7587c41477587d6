/*
 * Coordinates the purchase page by routing coded events between a data manager, an action handler
 * and a table presenter. The three share one callback into handleAddRateEventCallBackEvent, where
 * a code with its payload selects the next step. A purchase moves through the pay-way list and a
 * chain of routing checks to a payment check, and submit replies end in a result page, a failure
 * notice, a retry or an unknown-outcome notice. The page holds its helpers strongly, while the
 * callbacks made here hold the page weakly. init has to run before the view loads, because loading
 * already uses the helpers.
 */
#include "QVAddRate/Controller/QVAddRateInfoViewController.h"

#include "QVAddRate/Controller/QVAddRateOperationMgr.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInParsers.h"
#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"
#include "QVAddRate/Model/QVAddRateInfoEventCode.h"
#include "QVAddRate/Model/QVAddRateInfoMgr.h"
#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/Model/TurnIn/QVAddRateTurnInWayItem.h"
#include "QVAddRate/View/QVAddRateInfoCells.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVBuy/Controller/QVComplianceLayerViewController.h"
#include "QVBuy/Model/QVBuyParsers.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
// Card states of a pay-way row that stop the purchase for a card page.
constexpr std::uint64_t kPageCardStateReview = 3;
constexpr std::uint64_t kPageCardStateRebind = 4;
constexpr std::int64_t kPageVerifiTypeCard = 2;
constexpr std::int64_t kPageVerifiTypeSms = 3;
// The codes from here on select the branch in handleSubmitError; a code not listed there gets a
// plain toast.
constexpr long kPageErrorFailTitle = -6003;
constexpr long kPageErrorFailMessage = -30108;
constexpr long kPageErrorSmsWarning = KQVErrorCodeBankSmsCodeWrong;
constexpr long kPageErrorRetry = -10303;
constexpr std::uint64_t kPageSetPasswordSmsType = 7;

// The cast needs the exact stored type: a shared_ptr to a derived class, or a bare object, does
// not match and yields null. Senders must therefore put in precisely shared_ptr<T>. The pointer
// form of any_cast is used because it reports a mismatch without throwing.
template <class T>
std::shared_ptr<T> pageContext(const std::any& context) {
    if (const auto* p = std::any_cast<std::shared_ptr<T>>(&context)) return *p;
    return nullptr;
}

// Matches std::string only; a string literal placed in the payload is a char pointer and gives no
// value. The optional keeps a missing text apart from an empty one.
std::optional<std::string> pageContextText(const std::any& context) {
    if (const auto* p = std::any_cast<std::string>(&context)) return *p;
    return std::nullopt;
}

// Replaces "##" pairs from left to right and resumes after the inserted break. "a##b" becomes two
// lines, "####" becomes two breaks, and "###" becomes one break followed by a single "#".
std::string pageLineBreaks(std::string text) {
    for (auto at = text.find("##"); at != std::string::npos; at = text.find("##", at + 1))
        text.replace(at, 2, "\n");
    return text;
}
}  // namespace

QVAddRateInfoViewController::~QVAddRateInfoViewController() {
    // Removal goes by raw address, since no shared pointer to the page can be obtained during
    // destruction.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QVAddRateInfoViewController::init() {
    QVTableViewController::init();
    // Needs an owning shared_ptr, which is why the wiring is done here and not in a constructor.
    auto self = std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    std::weak_ptr<QVAddRateInfoViewController> weakSelf = self;
    // One dispatcher serves all three helpers. The page owns them, so a strong capture would close
    // a cycle and the page would never be released; an event arriving after its release is
    // dropped.
    auto dispatch = [weakSelf](std::uint64_t code, const std::any& context) {
        if (auto page = weakSelf.lock()) page->handleAddRateEventCallBackEvent(code, context);
    };
    addRateInfoMgr_ = std::make_shared<QVAddRateInfoMgr>();
    addRateInfoMgr_->setAddrateViewController(self);
    addRateInfoMgr_->setAddRateInfoEventCallBackBlock(dispatch);

    addRateInfoEvent_ = std::make_shared<QVAddRateInfoEvent>();
    addRateInfoEvent_->setContainerViewController(self);
    addRateInfoEvent_->setAddRateInfoNetEventInterface(
        std::static_pointer_cast<QVAddRateInfoInterface>(self));
    // This payment manager reports to the event helper. The page creates a second one in
    // viewDidLoad with itself as delegate, and the two must not be mixed up, since their callbacks
    // go to different objects.
    auto paymentMgr = std::make_shared<QVPaymentMgr>();
    paymentMgr->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(addRateInfoEvent_));
    addRateInfoEvent_->setPaymentMgr(std::move(paymentMgr));
    // The event helper and the presenter get the same manager, so amount, period and list items
    // are shared state between them.
    addRateInfoEvent_->setAddRateInfoMgr(addRateInfoMgr_);
    addRateInfoEvent_->setAddRateInfoEventCallBackBlock(dispatch);

    addRateInfoPresenter_ = std::make_shared<QVAddRateInfoPresenter>();
    addRateInfoPresenter_->setAddRateInfoNetEventInterface(
        std::static_pointer_cast<QVAddRateInfoInterface>(self));
    addRateInfoPresenter_->setAddRateInfoMgr(addRateInfoMgr_);
    addRateInfoPresenter_->setAddRateInfoEventCallBackBlock(dispatch);
}

const std::shared_ptr<QVAddRateTurnInWayRowList>& QVAddRateInfoViewController::turnInWayList() {
    // Created on first use and then kept. handleTurnInWayList empties and refills this same list,
    // so a holder of the pointer sees the new rows.
    if (!turnInWayList_) turnInWayList_ = std::make_shared<QVAddRateTurnInWayRowList>();
    return turnInWayList_;
}

void QVAddRateInfoViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    listDataNetRequest();
    paymentMgr_ = std::make_shared<QVPaymentMgr>();
    // The page is the delegate here; this manager runs the set-password step offered by
    // handleRoutingChain.
    paymentMgr_->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(
        std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this())));
    setupsubViews();
}

void QVAddRateInfoViewController::setupsubViews() {
    auto self = std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    navigationBar()->setBarTitle(KQVAddRate);
    navigationBar()->setLeftBarItemTarget(self, &QVAddRateInfoViewController::handleBakcEvent);
    navigationBar()->setRightBarItemOnlyText(
        KQVAddRateAssetsBarTitle,
        QVTargetAction::make(addRateInfoEvent_,
                             &QVAddRateInfoEvent::handleNavigationBarRightButtonEvent),
        0);
    if (auto table = tableView()) {
        table->setAccessibilityIdentifier("addRateTable");
        table->setTableFooterView(View::make<View>(Rect{}));
        auto frame = table->frame();
        // The table moves down and loses the same amount of height, so its bottom edge stays put.
        // With an extra of 10, a table at 64 with height 500 goes to 74 with height 490 and still
        // ends at 564.
        tableTopConstraint_ = frame.origin.y + KQVAddRateTableTopExtra;
        frame.size.height -= KQVAddRateTableTopExtra;
        frame.origin.y = tableTopConstraint_;
        table->setFrame(frame);
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    }
    std::weak_ptr<QVAddRateInfoViewController> weakSelf = self;
    // The callback gets the page as an argument and captures nothing, so registering adds no
    // owning reference through the lambda.
    platform::NotificationCenter::defaultCenter().addObserver<QVAddRateInfoViewController>(
        self, KQVAddRateBindCardSuccessNotification,
        [](QVAddRateInfoViewController& page, const platform::Notification&) {
            page.handleBindCardSuccessNotification();
        });
}

// Only sets a flag, so no request is sent here; the reload waits until the page is about to appear
// again.
void QVAddRateInfoViewController::handleBindCardSuccessNotification() { isBindCardSuccess_ = true; }

void QVAddRateInfoViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // The first load comes from viewDidLoad, so an ordinary return to the page sends no request.
    // Only a card bound in the meantime makes it load again.
    if (isBindCardSuccess_) listDataNetRequest();
    QVBuriedPointTool::regularModuleBuriedPointEvent("regular01");
}

void QVAddRateInfoViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    // Clears a flag that was already used, so one bound card does not reload the page on later
    // visits. A notification that arrives while the page is covered comes after this and survives
    // until the return.
    isBindCardSuccess_ = false;
}

void QVAddRateInfoViewController::handleBakcEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Table: the presenter answers

long QVAddRateInfoViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                  long section) {
    // Count, height and cell are all answered by the presenter. Answering one of them here instead
    // could let them disagree about the rows.
    return addRateInfoPresenter_->tableView_numberOfRowsInSection(tableView, section);
}

double QVAddRateInfoViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    return addRateInfoPresenter_->tableView_heightForRowAtIndexPath(tableView, indexPath);
}

std::shared_ptr<TableViewCell> QVAddRateInfoViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    return addRateInfoPresenter_->tableView_cellForRowAtIndexPath(tableView, indexPath);
}

// ---- Offered to the companions

void QVAddRateInfoViewController::listDataNetRequest() { addRateInfoMgr_->listDataNetRequest(); }
// This and the following request methods only pass the call on to the manager. Answers come back
// as event codes, not as return values, so what happens next is decided in the dispatcher.
void QVAddRateInfoViewController::loadOrderAddRateRequest() {
    addRateInfoMgr_->loadOrderAddRateRequest();
}
void QVAddRateInfoViewController::loadAddRateTurnInWayRequest() {
    addRateInfoMgr_->loadAddRateTurnInWayRequest();
}
void QVAddRateInfoViewController::loadAddRateRoutingStatusRequest() {
    addRateInfoMgr_->loadAddRateRoutingStatusRequest();
}
void QVAddRateInfoViewController::loadAddRateTurnInByQuickRequest(
    const QVAddRateSubmitRecord& record) {
    addRateInfoMgr_->loadAddRateTurnInByQuickRequest(record);
}
void QVAddRateInfoViewController::loadTurnInAddRateByBalanceRequest(
    const QVAddRateSubmitRecord& record) {
    addRateInfoMgr_->loadTurnInAddRateByBalanceRequest(record);
}

void QVAddRateInfoViewController::reloadTableView() {
    if (auto table = tableView()) table->reloadData();
}

void QVAddRateInfoViewController::handleSetInteractivePopGestureRecognizerEnable(bool enable) {
    addRateInfoEvent_->handleSetInteractivePopGestureRecognizerEnable(enable);
}

void QVAddRateInfoViewController::hidePaymentMessageValidationViewController() {
    // The manager holds the pop-up. Without one this is a no-op, so result handlers can call it
    // without checking first.
    auto popUp = addRateInfoMgr_->paymentMessageValidationViewController();
    if (!popUp) return;
    // The view is detached before its controller, and the manager's reference goes last. The local
    // pointer keeps the pop-up alive through these steps.
    popUp->view()->removeFromSuperview();
    popUp->removeFromParentViewController();
    addRateInfoMgr_->setPaymentMessageValidationViewController(nullptr);
}

void QVAddRateInfoViewController::showToast(const std::string& text, double delay) {
    // An empty message shows nothing, so callers may pass on a server text without testing it.
    if (text.empty()) return;
    QVToastView::sharedToastViewWithText(text)->showInView(view(), delay);
}

void QVAddRateInfoViewController::showAfterComplianceLayer(std::function<void()> then) {
    auto layer = addRateInfoMgr_->layerItem();
    // Only status 1 calls for the layer, which then takes over the continuation. In other cases,
    // including a missing layer item, it runs at once, before this method returns. Callers must
    // cope with both timings, so they capture the page weakly.
    if (layer && layer->status == 1) {
        QVComplianceLayerViewController::showInViewController(shared_from_this(), layer,
                                                              std::move(then));
        return;
    }
    then();
}

void QVAddRateInfoViewController::handleShowToastViewEvent(const std::string& text) {
    std::weak_ptr<QVAddRateInfoViewController> weakSelf =
        std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    showAfterComplianceLayer([weakSelf, text] {
        if (auto page = weakSelf.lock()) page->showToast(text, KQVAddRateToastDelay);
    });
}

void QVAddRateInfoViewController::showLoadingToast() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      KQVAddRateLoadingDelay - 1);
}

void QVAddRateInfoViewController::hideLoadingToast() { QVToastView::sharedToastView()->hide(); }

void QVAddRateInfoViewController::showNetworkBadView() {
    std::weak_ptr<QVAddRateInfoViewController> weakSelf =
        std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    networkBadView_ = QVNetWorkBadView::netWorkBadViewWithText("");
    // The page keeps this view in a member, so the retry block holds the page weakly to avoid a
    // cycle.
    networkBadView_->showInView(view(), [weakSelf](bool) {
        if (auto page = weakSelf.lock()) page->listDataNetRequest();
    });
    // The failure view was added last and could cover the bar; raising the bar keeps the back
    // button within reach.
    view()->bringSubviewToFront(navigationBar());
}

// ---- The dispatcher

void QVAddRateInfoViewController::handleAddRateEventCallBackEvent(std::uint64_t code,
                                                                  const std::any& contextObject) {
    // The code fixes which type the payload must have. For most codes a payload of another type is
    // ignored and nothing happens; where the handling differs, the case or its handler supplies a
    // substitute. Unknown codes are ignored as well.
    switch (code) {
        case QVAddRateInfoEventCodeShowLoading:
            showLoadingToast();
            break;
        case QVAddRateInfoEventCodeHideLoading:
            hideLoadingToast();
            break;
        case QVAddRateInfoEventCodeNetworkBad:
            showNetworkBadView();
            break;
        case QVAddRateInfoEventCodeShowToast:
            if (auto text = pageContextText(contextObject)) showToast(*text, KQVAddRateToastDelay);
            break;
        case QVAddRateInfoEventCodeNoResponse:
            showToast(KQVAddRateNoResponse, KQVAddRateNoResponseDelay);
            break;
        case QVAddRateInfoEventCodeListLoadFailed: {
            std::weak_ptr<QVAddRateInfoViewController> weakSelf =
                std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
            const auto* error = std::any_cast<QVRequestError>(&contextObject);
            // The first argument tells whether the page already has rows. A payload without a
            // QVRequestError is replaced by an error built from nothing, so the failure is still
            // reported.
            showLoadFailure(!addRateInfoMgr_->itemList()->empty(),
                            error ? *error : QVRequestError::errorWithNSError(std::nullopt),
                            [weakSelf] {
                                if (auto page = weakSelf.lock()) page->listDataNetRequest();
                            });
            break;
        }
        case QVAddRateInfoEventCodeReloadList:
            // The failure view goes before the rows are redrawn, so a successful retry uncovers
            // the page.
            hideLoadFailure();
            handlePageDataReady();
            break;
        case QVAddRateInfoEventCodeMatchExperienceGold: {
            const auto* indexPath = std::any_cast<IndexPath>(&contextObject);
            if (!indexPath) return;
            // The period comes from the picker's current choice; with no choice, or no month in
            // it, an empty text is passed.
            const auto info = addRateInfoMgr_->selectPickerInfo();
            addRateInfoEvent_->handleExperienceGoldCellWithAmount(
                addRateInfoMgr_->selectAmount(), info ? info->holdingPeriodMonth.value_or("") : "",
                *indexPath, tableView());
            break;
        }
        case QVAddRateInfoEventCodeLoadTurnInWay:
            addRateInfoMgr_->loadAddRateTurnInWayRequest();
            break;
        case QVAddRateInfoEventCodeOrderAddRate:
            addRateInfoMgr_->loadOrderAddRateRequest();
            break;
        case QVAddRateInfoEventCodeJumpExperienceGoldList:
            // The cast only checks the type. The payload itself is forwarded unchanged, and the
            // event helper unpacks it again.
            if (pageContext<QVAddRateInfoExperienceGoldItem>(contextObject))
                addRateInfoEvent_->handleJumpExperienceGoldList(contextObject);
            break;
        case QVAddRateInfoEventCodeTurnInByBalance:
            if (const auto* record = std::any_cast<QVAddRateSubmitRecord>(&contextObject);
                record && record->is_object())
                loadTurnInAddRateByBalanceRequest(*record);
            break;
        case QVAddRateInfoEventCodeTurnInByAgent: {
            const auto* record = std::any_cast<QVAddRateSubmitRecord>(&contextObject);
            if (!record || !record->is_object()) return;
            // A missing key or a value that is not a string reads as empty text, so the lookup
            // does not throw on an incomplete record.
            auto text = [record](const char* key) {
                const auto it = record->find(key);
                return it != record->end() && it->is_string() ? it->get<std::string>()
                                                              : std::string();
            };
            // Only the text "1" selects type 1. A JSON number 1 is not a string, so it reads as
            // empty and gives 0, the same as a missing key.
            const std::uint64_t passwordType = text(KQVAddRatePasswordTypeKey) == "1" ? 1 : 0;
            addRateInfoMgr_->turnInAddRateNetRequestWithAmount(
                text(KQVAddRateSelectAmountKey), text(KQVAddRatePeriodIdKey),
                text(KQVAddRatePayTokenKey), passwordType);
            break;
        }
        case QVAddRateInfoEventCodeTurnInByQuick:
            if (const auto* record = std::any_cast<QVAddRateSubmitRecord>(&contextObject);
                record && record->is_object())
                loadAddRateTurnInByQuickRequest(*record);
            break;
        case QVAddRateInfoEventCodeCheckRoutingStatus:
            addRateInfoMgr_->loadAddRateRoutingStatusRequest();
            break;
        case QVAddRateInfoEventCodeOldTurnInReply:
            if (const auto* reply = std::any_cast<nlohmann::json>(&contextObject);
                reply && reply->is_object())
                addRateInfoMgr_->handleTurnInAddRateSuccess(*reply);
            break;
        case QVAddRateInfoEventCodeOrderSuccess: {
            auto text = pageContextText(contextObject);
            if (!text) return;
            std::weak_ptr<QVAddRateInfoViewController> weakSelf =
                std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
            // The reservation is marked on the page only when the alert's button is pressed, not
            // when the event arrives.
            QVAlertViewMgr::showAlertView(shared_from_this(), KQVAddRateReserveAlertTitle, *text,
                                          KQVAddRateReserveAlertButton, [weakSelf] {
                                              if (auto page = weakSelf.lock())
                                                  page->handleAppointmentAlarming();
                                          });
            break;
        }
        case QVAddRateInfoEventCodeShowTurnInWay:
            handleTurnInWayList(contextObject);
            break;
        case QVAddRateInfoEventCodeRoutingStatus: {
            auto parser = pageContext<QVCheckRoutingStatusParser>(contextObject);
            if (!parser) return;
            // The check info and the buy token are stored before the chain runs, because the chain
            // may start a payment at once. A reply without check info clears payCheckInfo_ but
            // leaves the manager's earlier token.
            payCheckInfo_ = parser->payCheckInfo();
            if (payCheckInfo_) addRateInfoMgr_->setBuyTokenString(payCheckInfo_->buyToken);
            handleRoutingChain(contextObject);
            break;
        }
        case QVAddRateInfoEventCodeOldTurnInResult:
            handleOldSubmitResult(contextObject);
            break;
        case QVAddRateInfoEventCodeNewTurnInResult:
            handleNewSubmitResult(contextObject);
            break;
        case QVAddRateInfoEventCodeTurnInOutcomeUnknown:
            handleSubmitOutcomeUnknown();
            break;
        case QVAddRateInfoEventCodeLogin:
            addRateInfoEvent_->showLoginViewController();
            break;
        case QVAddRateInfoEventCodeOldTurnInNoResponse: {
            std::weak_ptr<QVAddRateInfoViewController> weakSelf =
                std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
            // The notice waits behind a compliance layer when one is due, unlike the plain
            // no-response event above, which shows its toast immediately.
            showAfterComplianceLayer([weakSelf] {
                if (auto page = weakSelf.lock())
                    page->showToast(KQVAddRateNoResponse, KQVAddRateNoResponseDelay);
            });
            break;
        }
        default:
            break;
    }
}

// ---- Steps

void QVAddRateInfoViewController::handlePageDataReady() {
    // A web page's coupon goes with the purchase only when the user holds it and may use it,
    // and then with the server's own record of it.
    if (fromWhichViewController_ == KQVAddRateFromExperienceGold && experienceGoldListItem_) {
        // Searched by id in the manager's list, so this can only work once the page data has
        // arrived.
        if (auto held = QVAddRateExperienceGoldListItem::heldCoupon(
                addRateInfoMgr_->experienceGoldList(), experienceGoldListItem_->experienceGoldId);
            held && held->mayGoWithAddRate())
            addRateInfoEvent_->handleDataSourceWithBackExperienceGoldItemEvent(held);
    }
    // Redrawn after the coupon has been handed over, so the rows are built with it in place.
    reloadTableView();
    handleUpdateAddRateInfoViewControllerEvent();
    addRateInfoEvent_->setLayerItem(addRateInfoMgr_->layerItem());
}

// Shows an operation picture once per user and operation. The two ids are joined into one key, so
// user "u1" with operation "7" gives "u17". Only the latest key is stored: another user or another
// operation replaces it and is shown in turn.
void QVAddRateInfoViewController::handleUpdateAddRateInfoViewControllerEvent(const std::any&) {
    auto operation = addRateInfoMgr_->operationItem();
    if (!operation || operation->isOperation != 1) return;
    const std::string key = QVUserAccount::sharedUserAccount().userId() + operation->operationId;
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (defaults.stringForKey(KQVAddRateOperationIDKey) == key) return;
    (void)defaults.setObject(key, KQVAddRateOperationIDKey);
    (void)defaults.synchronize();
    std::weak_ptr<QVAddRateInfoViewController> weakSelf =
        std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    // The key was written before this wait, so a second load during the delay finds it and does
    // not schedule the picture again.
    platform::RunLoop::main().postDelayed(KQVAddRateOperationDelay, [weakSelf] {
        if (auto page = weakSelf.lock()) page->handleNewMethod();
    });
}

void QVAddRateInfoViewController::handleNewMethod() {
    // Read again because the delay leaves time for a reload to replace or remove the item.
    auto operation = addRateInfoMgr_->operationItem();
    if (!operation) return;
    QVBuriedPointTool::regularModuleBuriedPointEvent("regular01005");
    std::weak_ptr<QVAddRateInfoViewController> weakSelf =
        std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    // Copied, so the picture on screen keeps the link it was shown with even if the manager's item
    // changes later.
    const std::string link = operation->linkUrl;
    QVAddRateOperationMgr::sharedInstance()->showAddRateOperationInView(
        view(), operation->imageUrl, [weakSelf, link] {
            // Holding the page weakly serves as a check that it still exists; with the page gone
            // or an empty link the tap opens nothing.
            if (weakSelf.lock() && !link.empty())
                QVBaseUICommon::showWebViewControllerWithUrl(link);
        });
}

void QVAddRateInfoViewController::handleAppointmentAlarming() {
    const auto& rows = *addRateInfoMgr_->itemList();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are stored as untyped payloads, so the join row is found by its type. The first
        // match is changed and the search stops there.
        auto join = pageContext<QVAddRateInfoJoinBtnItem>(rows[i]);
        if (!join) continue;
        // The row keeps the reserved state, so a redraw cannot offer the reservation again.
        join->addRateBuyStatus = 3;
        if (auto table = tableView()) {
            // The table may have no cell for a row that is off screen. The cast then gives null,
            // and the changed record supplies the state when the row is next drawn.
            auto cell = std::dynamic_pointer_cast<QVAddRateInfoJoinBtnCell>(
                table->cellForRowAtIndexPath(IndexPath{0, static_cast<long>(i)}));
            if (cell) {
                cell->joinButton->setTitle(std::string(KQVAddRateReservedButtonTitle),
                                           ControlStateNormal);
                cell->joinButton->setEnabled(false);
            }
        }
        break;
    }
    // Set even if no join row was found, so the manager and the row agree on the reserved state.
    addRateInfoMgr_->setAddRateBuyStatus(3);
}

void QVAddRateInfoViewController::handleTurnInWayList(const std::any& context) {
    auto parser = pageContext<QVAddRateTurnInWayParser>(context);
    if (!parser) return;
    auto nav = navigationController();
    for (const auto& row : parser->turnInWayItemList()) {
        // Only bank-card rows can stop the purchase here. The first one in the rebind or review
        // state decides, and the list is then not shown.
        if (!row || row->paymentStyle != KQVTurnInWayBankCard) continue;
        if (row->bankInfoStatus == kPageCardStateRebind) {
            // The rebind page is told that it was opened for the add-rate plan.
            auto screen = QVAppRoutes::makeScreen(
                KQVBindCardViewControllerName, QVBindBankcardType(QVBindBankcardTypeAddRatePlan));
            if (screen && nav) nav->pushViewController(screen, true);
            return;
        }
        if (row->bankInfoStatus == kPageCardStateReview) {
            auto screen = QVAppRoutes::makeScreen(KQVBindCardStatusViewControllerName,
                                                  QVBankCardCheckingType(0));
            if (screen && nav) nav->pushViewController(screen, true);
            return;
        }
    }
    // The list is shared, so it is cleared first; otherwise a second reply would add its rows
    // below the old ones.
    auto list = turnInWayList();
    list->clear();
    auto top = std::make_shared<QVAddRateTurnInWayTopItem>();
    top->announcement = parser->announcement();
    // The amount comes from the manager, not from the reply, so the header shows what the user has
    // selected at this moment.
    top->selectedMoneyString = addRateInfoMgr_->selectAmount();
    list->push_back(top);
    // Null entries are dropped. Three rows with one null among them give a list of three: the top
    // item and two ways to pay.
    for (const auto& row : parser->turnInWayItemList())
        if (row) list->push_back(row);
    addRateInfoEvent_->showTurnInWayViewController(list);
}

void QVAddRateInfoViewController::handleRoutingChain(const std::any& context) {
    auto answer = pageContext<QVCheckRoutingStatusParser>(context);
    if (!answer) return;
    auto nav = navigationController();
    // The checks run in a fixed order, and the first that applies ends the chain: demand status,
    // bound card, payment password, bank status, purchase tip. Payment starts only after they are
    // passed, so moving one changes which message the user sees first.
    if (answer->demandStatus() == 2) {
        auto screen = QVAppRoutes::makeScreen(KQVCurrentBabyViewControllerName);
        if (screen && nav) nav->pushViewController(screen, true);
        return;
    }
    if (answer->bindCardStatus() != 1) {
        addRateInfoEvent_->handleAddRateInfoUserStatusEvent(answer->bankCardStatus());
        return;
    }
    auto info = answer->payCheckInfo();
    // Without check info the type counts as 0, so the checks below still run, but the payment step
    // at the end does nothing.
    const std::int64_t checkType = info ? info->payCheckType : 0;
    std::weak_ptr<QVAddRateInfoViewController> weakSelf =
        std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    // First-buy SMS is let through without a payment password; the other types need one to be set
    // first.
    if (checkType != QVPayCheckTypeFirstBuySms && answer->paymentPasswordStatus() == 0) {
        QVAlertViewMgr::showAlertView(
            shared_from_this(), QVPaymentMgr::kSetPasswordAlertTitle,
            QVPaymentMgr::kSetPasswordAlertMessage, QVPaymentMgr::kSetPasswordButtonTitle,
            [weakSelf] {
                auto page = weakSelf.lock();
                // The alert can outlive the page, and the page's own payment manager exists only
                // after the view has loaded, so both are tested when the button is pressed.
                if (page && page->paymentMgr_)
                    page->paymentMgr_->handleSetPasswordMessageVerification(
                        page, kPageSetPasswordSmsType);
            },
            QVPaymentMgr::kCancelButtonTitle, [] {});
        return;
    }
    // Bank status 1 stops the purchase even when the message is empty; in that case only the toast
    // is missing.
    if (answer->bankStatus() == 1) {
        const std::string message = answer->bankMessage();
        if (!message.empty()) {
            platform::RunLoop::main().postDelayed(KQVAddRateShortDelay, [weakSelf, message] {
                if (auto page = weakSelf.lock())
                    page->showToast(message, KQVAddRateNoResponseDelay);
            });
        }
        return;
    }
    // Wrapped in a lambda because it runs either directly or later from the dialog's confirm
    // button. It keeps the check info by shared pointer and the page weakly. Missing info or an
    // unknown check type starts no payment.
    auto payByCheckType = [weakSelf, info] {
        auto page = weakSelf.lock();
        if (!page || !info) return;
        switch (info->payCheckType) {
            case QVPayCheckTypeBankSms:
                // The verification type is stored before the payment screen opens, so it is
                // already in place when the next step reads it from the manager. The bank SMS path
                // stores 3 and the password path 2, while the first-buy path leaves the stored
                // value alone.
                page->addRateInfoMgr_->setAddRatePaymentVerifiType(kPageVerifiTypeSms);
                page->addRateInfoEvent_->showSmsViewController(info);
                break;
            case QVPayCheckTypePassword:
                page->addRateInfoMgr_->setAddRatePaymentVerifiType(kPageVerifiTypeCard);
                page->addRateInfoEvent_->handleAddratePaymentActionEvent();
                break;
            case QVPayCheckTypeFirstBuySms:
                page->addRateInfoEvent_->handleShowFirstBuyWithSms(page, info);
                break;
            default:
                break;
        }
    };
    auto tip = answer->buyTipViewItem();
    if (tip && tip->isShowTipViewStatus == 1) {
        auto dialog = ViewController::make<QVDialogViewController>();
        dialog->setDiaglogTitle(tip->tipViewTitle, tip->tipViewDescription);
        dialog->setOKButtonTitle(std::string("确认买入"), std::string("取消"));
        // The dialog owns its button blocks, so they refer to it weakly; a strong capture would
        // keep it alive through itself.
        std::weak_ptr<QVDialogViewController> weakDialog = dialog;
        dialog->setOkButtonBlock([payByCheckType, weakDialog](QVSender) {
            // Payment starts before the dialog is hidden. Cancelling only hides it, so the
            // purchase ends there without a request from this chain.
            payByCheckType();
            if (auto d = weakDialog.lock()) d->hidden();
        });
        dialog->setCancelButtonBlock([weakDialog](QVSender) {
            if (auto d = weakDialog.lock()) d->hidden();
        });
        dialog->showInViewController(shared_from_this());
        return;
    }
    payByCheckType();
}

// ---- Submit results

void QVAddRateInfoViewController::handleSubmitSuccess(std::int64_t tradeStatus,
                                                      const std::any& parser, bool newProtocol,
                                                      const std::string& message) {
    // Both parser types are viewed through their common data base, so old and new replies share
    // the rest of this method. The raw pointer stays valid after the local shared pointers are
    // gone, because the payload in the parameter still owns the parser.
    const QVAddRateTurnInData* data = nullptr;
    if (auto p = pageContext<QVTurnInAddRateParser>(parser)) data = p.get();
    if (auto p = pageContext<QVAddRateTurnInParser>(parser)) data = p.get();
    if (!data) return;
    (void)newProtocol;
    // A reply without an error code can still carry a trade that did not go through, so the trade
    // status is tested before the result page is opened.
    if (tradeStatus == static_cast<std::int64_t>(KQVAddRateTradeStatusQuickRecharge)) {
        addRateInfoEvent_->handleShowExchangeQuickRechargePaymentViewEvent(data->failedInfo(),
                                                                           data->payCheckInfo());
        return;
    }
    if (tradeStatus == static_cast<std::int64_t>(KQVAddRateTradeStatusFailed)) {
        // The failure text is the reply's message with its "##" marks turned into line breaks.
        addRateInfoEvent_->handleShowBuyFailEvent(pageLineBreaks(message));
        return;
    }
    // Counts a tip only on devices with Touch ID where payment by it has not yet been set up
    // successfully.
    if (QVTouchID::deviceSupportTouchID() && !QVTouchID::touchIDPaymentEverSetSuccess())
        QVTouchID::addTouchIDPaymentTipNumber();
    // Reached for any remaining trade status, not just for one particular success value.
    addRateInfoEvent_->handleEnterResultSuccessEvent(data->handleResultItemList(),
                                                     data->activityItem(), QVTradeResultTypeAddRate,
                                                     data->sevenDayBtnInfo(), data->businessId());
}

void QVAddRateInfoViewController::handleSubmitError(long code, const std::string& message,
                                                    bool newProtocol,
                                                    const std::string& firstRowTitle) {
    std::weak_ptr<QVAddRateInfoViewController> weakSelf =
        std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    switch (code) {
        case kPageErrorFailTitle:
            // The SMS pop-up is taken down first, so the failure notice does not compete with it.
            hidePaymentMessageValidationViewController();
            addRateInfoEvent_->handleShowBuyFailEvent(firstRowTitle);
            break;
        case kPageErrorFailMessage:
            // With the old protocol the pop-up is closed here; with the new one it is left to the
            // caller's flow.
            if (!newProtocol) hidePaymentMessageValidationViewController();
            addRateInfoEvent_->handleShowBuyFailEvent(pageLineBreaks(message));
            break;
        case kPageErrorSmsWarning:
            // The pop-up stays open for this code, so the warning can appear there and the user
            // can enter the SMS code again.
            addRateInfoEvent_->handleWarningLabelContentEvent(message);
            break;
        case kPageErrorRetry: {
            // The message comes first after a short delay, and the page data is requested again
            // after a longer one. Both tasks hold the page weakly and lapse if it has been
            // released.
            platform::RunLoop::main().postDelayed(KQVAddRateShortDelay, [weakSelf, message] {
                if (auto page = weakSelf.lock()) page->handleShowToastViewEvent(message);
            });
            double delay = KQVAddRateReloadDelay;
            auto layer = addRateInfoMgr_->layerItem();
            if (newProtocol && layer && layer->status == 1)
                delay += QVComplianceLayerViewController::holdTime(layer.get());
            platform::RunLoop::main().postDelayed(delay, [weakSelf] {
                if (auto page = weakSelf.lock()) page->listDataNetRequest();
            });
            break;
        }
        default:
            hidePaymentMessageValidationViewController();
            handleShowToastViewEvent(message);
            break;
    }
}

// A submit with no readable answer may have moved the money: say so, then reload the page
// data so what the buyer sees next comes from the server.
void QVAddRateInfoViewController::handleSubmitOutcomeUnknown() {
    // Removed first, so the buyer cannot submit again from the pop-up while the outcome is open.
    hidePaymentMessageValidationViewController();
    std::weak_ptr<QVAddRateInfoViewController> weakSelf =
        std::static_pointer_cast<QVAddRateInfoViewController>(shared_from_this());
    QVTradeOutcomeUnknown::show(shared_from_this(), [weakSelf] {
        if (auto page = weakSelf.lock()) page->listDataNetRequest();
    });
}

void QVAddRateInfoViewController::handleOldSubmitResult(const std::any& context) {
    auto parser = pageContext<QVTurnInAddRateParser>(context);
    if (!parser) return;
    const std::string message = parser->message().value_or("");
    // For this protocol the parser holds everything: success flag, error code, message and trade
    // status all come from it.
    if (parser->isSuccess()) {
        hidePaymentMessageValidationViewController();
        // The payload is passed on as received, since handleSubmitSuccess recognises the protocol
        // by the parser type inside it.
        handleSubmitSuccess(static_cast<std::int64_t>(parser->tradeStatus()), context, false,
                            message);
        return;
    }
    const auto& rows = parser->handleResultItemList();
    // The first result row's title serves as the failure text for one error code; an empty list or
    // a null first row gives empty text.
    handleSubmitError(static_cast<long>(parser->error()), message, false,
                      rows.empty() || !rows.front() ? "" : rows.front()->title);
}

void QVAddRateInfoViewController::handleNewSubmitResult(const std::any& context) {
    auto response = pageContext<QVBaseResponse>(context);
    if (!response) {
        // Without a response object nothing says whether the trade took place, so this is treated
        // as an open outcome and not as a failure.
        handleSubmitOutcomeUnknown();
        return;
    }
    auto parser = QVAddRateTurnInParser::jsonParserWithSelfClass();
    // The parser gets only the response's data part. Error code and message are read from the
    // response around it, unlike the old protocol, where the parser supplies them.
    parser->setDataDictionary(response->data());
    const std::string message = response->message().value_or("");
    if (response->error() == 0) {
        // The parser is wrapped as a shared_ptr to QVAddRateTurnInParser, exactly the type that
        // handleSubmitSuccess looks for.
        handleSubmitSuccess(static_cast<std::int64_t>(parser->tradeStatus()), parser, true,
                            message);
        return;
    }
    // The rows are read on the error path too, because a failed submit may still describe itself
    // in its first row.
    const auto& rows = parser->handleResultItemList();
    handleSubmitError(static_cast<long>(response->error()), message, true,
                      rows.empty() || !rows.front() ? "" : rows.front()->title);
}
