/*
 * Shows one rent or mortgage plan and lets the user change it, stop it or buy into it. Each
 * appearance sends the detail request; its reply fills the stored plan items, which then feed the
 * table's header view, the menu actions and the pages pushed from here. Stopping runs through a
 * chain of callbacks: confirmation dialog, password pop-up, payment manager, delegate call with a
 * token, stop request, result page. Plan ids and type have to be set before the view loads,
 * because the title and the event names depend on them. Blocks that outlive a call hold the page
 * weakly and do nothing once it is gone.
 */
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanDetailViewController.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanRecordViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanStopPlanViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentPlanPageRequest.h"
#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanDetailRequests.h"
#include "QVRentOrMortgagePlan/View/QVRentOrMortgagePlanDetailView/QVRentOrMortgagePlanDetailHeadViewController.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Both are passed to showInView: 30 for the loading toast, which the detail reply normally hides
// sooner, and 1.5 for an error text, which nothing here hides.
constexpr double kRentDetailLoadingDelay = 30;
constexpr double kRentDetailErrorDelay = 1.5;

}  // namespace

std::shared_ptr<QVRentOrMortgagePlanDetailViewController>
QVRentOrMortgagePlanDetailViewController::self() {
    // shared_from_this gives the base type, hence the cast. The page must already be owned by a
    // shared_ptr, so this can't be used in a constructor or destructor.
    return std::static_pointer_cast<QVRentOrMortgagePlanDetailViewController>(shared_from_this());
}

// The plan type picks the event family and the digits complete the name: "003" becomes
// "house05003" for type 1 and "house04003" for type 2. Other types record nothing.
void QVRentOrMortgagePlanDetailViewController::recordEvent(const char* digits) const {
    if (planType_ == 1)
        QVBuriedPointTool::house05ModuleBuriedPointEvent(std::string("house05") + digits);
    else if (planType_ == 2)
        QVBuriedPointTool::house04ModuleBuriedPointEvent(std::string("house04") + digits);
}

void QVRentOrMortgagePlanDetailViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // Refreshing by pull or scroll is switched off; the detail is loaded from viewWillAppear
    // instead, and again by the retry blocks.
    setShowPullToRefresh(false);
    setShowInfiniteScrolling(false);
    setupSubviews();
    if (auto table = tableView()) {
        table->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setAccessibilityIdentifier("rentDetailTable");
        table->setRefreshHeader(nullptr);
        table->setRefreshFooter(nullptr);
    }
    // The manager reports the payment token back through handlePaymentPasswordStringCompletion, so
    // the delegate has to be set before the password pop-up can be used. The stop and buy handlers
    // use paymentMgr_ without a null check and rely on this having run.
    paymentMgr_ = std::make_shared<QVPaymentMgr>();
    paymentMgr_->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(self()));
}

void QVRentOrMortgagePlanDetailViewController::setupSubviews() {
    // The type is read once for the title, so a later setPlanType changes the event names but not
    // the title. A type other than 1 or 2 leaves the title empty.
    const char* title = planType_ == 1   ? KQVRentPlanDetail
                        : planType_ == 2 ? KQVMortgagePlanDetail
                                         : "";
    setTitle(title);
    navigationBar()->setBarTitle(title);
    navigationBar()->setLeftBarItemTarget(
        self(), &QVRentOrMortgagePlanDetailViewController::handleBackButtonEvent);
    navigationBar()->setRightBarItemText(
        std::nullopt, std::string("dreamPlan_detail_more"), std::string("dreamPlan_detail_more"),
        QVTargetAction::make(self(),
                             &QVRentOrMortgagePlanDetailViewController::handlePlanMoreEvent));
    if (auto more = navigationBar()->rightBarItem())
        more->setAccessibilityIdentifier("rentDetailMoreButton");
}

void QVRentOrMortgagePlanDetailViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // Loading here rather than in viewDidLoad also refreshes the plan when the user comes back
    // from the set-up or stop result page, where it may have changed.
    loadRentOrMortgagePlanDetailDataNetRequest();
}

void QVRentOrMortgagePlanDetailViewController::handleBackButtonEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVRentOrMortgagePlanDetailViewController::showRequestToastView() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kRentDetailLoadingDelay);
}

void QVRentOrMortgagePlanDetailViewController::showParserNotNetErrorToastView(
    const std::string& text) {
    QVToastView::sharedToastViewWithText(text)->showInView(view(), kRentDetailErrorDelay);
}

// ---- Loading

void QVRentOrMortgagePlanDetailViewController::loadRentOrMortgagePlanDetailDataNetRequest() {
    // Without a login nothing is sent and no toast appears; whatever the header showed before
    // stays.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showRequestToastView();
    auto request =
        QVLoadRentOrMortgagePlanDetailRequest::initWithPlanId(planId_, rentOrMortgagePlanId_);
    // One field holds the latest request, whether detail or stop, so a new request replaces the
    // reference to the previous one.
    request_ = request;
    std::weak_ptr<QVRentOrMortgagePlanDetailViewController> weak = self();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        // The loading toast goes first in both outcomes, so that neither the header nor an error
        // text is shown underneath it.
        QVToastView::sharedToastView()->hide();
        if (!failed) {
            page->handleLoadRentOrMortgagePlanDetailDataSuccess(response ? response->data()
                                                                         : std::nullopt);
            return;
        }
        // A failure without an error object is treated as a default QVRequestError. A network
        // error offers a retry that runs the whole load again, a kicked-offline code shows nothing
        // here, and the rest show their message as a toast.
        const QVRequestError err = error.value_or(QVRequestError());
        if (err.isNetError()) {
            page->showNetworkBadView([weak](bool) {
                if (auto again = weak.lock()) again->loadRentOrMortgagePlanDetailDataNetRequest();
            });
        } else if (!QVPortMgr::isKickedOffline(err.code())) {
            page->showParserNotNetErrorToastView(err.messageForError());
        }
    });
}

void QVRentOrMortgagePlanDetailViewController::handleLoadRentOrMortgagePlanDetailDataSuccess(
    const std::optional<nlohmann::json>& data) {
    // Both items are replaced on each successful reply; later menu actions read infoItem_, so they
    // follow the latest server answer and not the one the page opened with.
    auto parser = QVRentOrMortgagePlanDetailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    infoItem_ = parser->infoItem();
    detailItem_ = parser->detailItem();
    // Only these three values travel to the set-up page, through handleModifyPlanEvent; a further
    // field needed there has to be added here.
    dataDict_ = {{"planAmount", infoItem_->planAmount},
                 {"rentCycleType", infoItem_->rentCycleType},
                 {"planDateForModify", infoItem_->planDateForModify}};
    auto table = tableView();
    if (!table) return;
    // The first reply installs the header; headViewController() has already given it the new item.
    // Later replies tell the existing header to update itself and then hand its view to the table
    // again, since its content has changed.
    if (!table->tableHeaderView()) {
        table->setTableHeaderView(headViewController()->view());
        table->reloadData();
    } else {
        headViewController()->handleUpdateViewControllerEvent(detailItem_);
        table->setTableHeaderView(headViewController()->view());
    }
}

std::shared_ptr<QVRentOrMortgagePlanDetailHeadViewController>
QVRentOrMortgagePlanDetailViewController::headViewController() {
    // The header controller is made on first use and kept, so its blocks are set once. The item is
    // assigned on each call, which means that calling this getter also pushes the current
    // detailItem_ into the header, null before the first reply.
    if (!headViewController_) {
        headViewController_ = ViewController::make<QVRentOrMortgagePlanDetailHeadViewController>();
        // The page owns the header controller and the controller keeps these blocks, so a strong
        // capture would form a cycle and neither would be freed.
        std::weak_ptr<QVRentOrMortgagePlanDetailViewController> weak = self();
        headViewController_->setSpreadoutBlock([weak] {
            if (auto page = weak.lock()) {
                page->recordEvent("001");
                // Uses the field and not headViewController(), so expanding the header hands its
                // view to the table again without assigning the item a second time.
                if (auto table = page->tableView())
                    table->setTableHeaderView(page->headViewController_->view());
            }
        });
        headViewController_->setImmediatelyBuyBlock([weak] {
            if (auto page = weak.lock()) {
                page->recordEvent("002");
                page->handleImmediatelyBuyEvent();
            }
        });
    }
    headViewController_->setItem(detailItem_);
    return headViewController_;
}

// ---- Menu

void QVRentOrMortgagePlanDetailViewController::handlePlanMoreEvent(QVSender) {
    recordEvent("003");
    std::weak_ptr<QVRentOrMortgagePlanDetailViewController> weak = self();
    // The position of each title is the index that handleActionSheetSelectedAction switches on:
    // "修改计划" is 0 and "取消" is 4. Reordering or inserting a title means changing that switch too.
    QVActionSheetViewMgr::showActionSheetViewInViewController(
        shared_from_this(),
        QVActionSheetViewMgr::configActionSheetItemArray(
            {"修改计划", "终止计划", "转出记录", "计划说明", "取消"}),
        [weak](long index) {
            if (auto page = weak.lock()) page->handleActionSheetSelectedAction(index);
        });
}

void QVRentOrMortgagePlanDetailViewController::handleActionSheetSelectedAction(long index) {
    // The sheet is dismissed before the action runs, since an action may push a page or show a
    // dialog. An index outside 0 to 4 therefore just closes the sheet.
    QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(nullptr);
    switch (index) {
        case 0:
            return handleModifyPlanEvent();
        case 1:
            return handleStopPlanEvent();
        case 2:
            return handleJumpPlanTradeRecordEvent();
        case 3:
            return handleJumpPlanIntroduceEvent();
        case 4:
            return handleCancelActionEvent();
        default:
            return;
    }
}

void QVRentOrMortgagePlanDetailViewController::showDialog(
    const std::string& title, const std::string& message, const std::string& okTitle,
    const std::string& cancelTitle, std::function<void()> onOk, std::function<void()> onCancel) {
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(title, message);
    // An empty cancel title is passed as no title at all, which is how the notices with a single
    // button ask for it.
    dialog->setOKButtonTitle(
        okTitle, cancelTitle.empty() ? std::nullopt : std::optional<std::string>(cancelTitle));
    // The dialog stores both button blocks, so they refer to it weakly; a strong reference would
    // keep the dialog alive through its own blocks.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weakDialog, onOk](QVSender) {
        // The dialog is hidden before the caller's block runs, so that the password pop-up opened
        // by a stop confirmation isn't started while the dialog is still up.
        if (auto shown = weakDialog.lock()) shown->hidden();
        if (onOk) onOk();
    });
    dialog->setCancelButtonBlock([weakDialog, onCancel](QVSender) {
        if (auto shown = weakDialog.lock()) shown->hidden();
        if (onCancel) onCancel();
    });
    dialog->showInViewController(shared_from_this());
    // Plain notices, with neither a cancel title nor a cancel block, keep the default button
    // colours. The stop confirmation passes a cancel block, so it is coloured even if the server's
    // cancel text is empty.
    if (!onCancel && cancelTitle.empty()) return;
    if (auto ok = dialog->okButton())
        ok->setTitleColor(QVColor::colorWithValue(0xFFD4BB8A), ControlStateNormal);
    if (auto cancel = dialog->cancelButton())
        cancel->setTitleColor(QVColor::colorWithValue(0xFFC8A556), ControlStateNormal);
}

void QVRentOrMortgagePlanDetailViewController::handleModifyPlanEvent() {
    recordEvent("004");
    // A non-empty tip from the server blocks the change and is shown as the reason. The check
    // needs a loaded plan: before the first reply infoItem_ is null and the set-up page opens
    // without it.
    if (infoItem_ && !infoItem_->updatePlanAbnormalTips.empty()) {
        showDialog("修改说明", infoItem_->updatePlanAbnormalTips, "我知道了", "", nullptr, nullptr);
        return;
    }
    auto setting = ViewController::make<QVRentOrMortgagePlanSettingViewController>();
    // Type 2 goes with an existing plan and its stored values; the list page's add button passes 1
    // and no rentOrMortgagePlanId.
    setting->setPlanSettingType(2);
    setting->setDataDict(dataDict_);
    setting->setPlanId(planId_);
    setting->setPlanType(static_cast<long>(planType_));
    setting->setRentOrMortgagePlanId(rentOrMortgagePlanId_);
    setting->setRentCycleType(
        static_cast<long>(QVSafety::integerValueForKey(dataDict_, "rentCycleType", 0)));
    if (auto nav = navigationController()) nav->pushViewController(setting, true);
}

void QVRentOrMortgagePlanDetailViewController::handleStopPlanEvent() {
    recordEvent("005");
    // As with a change, a non-empty tip replaces the confirmation, so the password step can't be
    // reached from this menu entry.
    if (infoItem_ && !infoItem_->stopPlanAbnormalTips.empty()) {
        showDialog("终止说明", infoItem_->stopPlanAbnormalTips, "我知道了", "", nullptr, nullptr);
        return;
    }
    std::weak_ptr<QVRentOrMortgagePlanDetailViewController> weak = self();
    // Title, text and cancel label come from the server, while the confirm label is fixed.
    // Confirming opens the password check; cancelling only records event 009.
    showDialog(
        infoItem_ ? infoItem_->stopPlanTitle : "", infoItem_ ? infoItem_->stopPlanContent : "",
        "确定终止", infoItem_ ? infoItem_->cancelStopPlanText : "",
        [weak] {
            if (auto page = weak.lock()) page->handleStopPlanActionEvent();
        },
        [weak] {
            if (auto page = weak.lock()) page->recordEvent("009");
        });
}

void QVRentOrMortgagePlanDetailViewController::handleStopPlanActionEvent() {
    auto popup = ViewController::make<QVPayPasswordViewController>();
    popup->setCheckPaymentPwdType(QVCheckPaymentPwdTypeRentPlanStop);
    std::weak_ptr<QVRentOrMortgagePlanDetailViewController> weak = self();
    std::weak_ptr<QVPayPasswordViewController> weakPopup = popup;
    // The result isn't judged here but passed to the payment manager, which answers through the
    // delegate method below. The pop-up stores this block, so it is captured weakly too; if it or
    // the page has gone, the result is dropped and no stop is sent.
    popup->setPayPasswordCheckCallBackBlock([weak, weakPopup](QVPayPasswordCheckResultType type,
                                                              const std::any& context) {
        auto page = weak.lock();
        auto shown = weakPopup.lock();
        if (!page || !shown) return;
        page->paymentMgr_->handlePaymentPasswordCheckCallBackEvent(shown, type, context, nullptr);
    });
    popup->showInViewController(self());
    popup->view()->setBackgroundColor(Color::clear());
}

void QVRentOrMortgagePlanDetailViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    // The stop is only ever sent with a token.
    if (payToken.empty()) return;
    loadStopPlanDataNetRequest(payToken);
}

void QVRentOrMortgagePlanDetailViewController::loadStopPlanDataNetRequest(
    const std::string& payToken) {
    // The login is checked again because it may have ended while the dialog and pop-up were open;
    // in that case the token is dropped without a message.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showRequestToastView();
    auto request =
        QVStopRentOrMortgagePlanRequest::initWithPlanId(planId_, rentOrMortgagePlanId_, payToken);
    request_ = request;
    rentPlanStartRequest<QVRentOrMortgagePlanDetailViewController>(
        request, self(),
        [](QVRentOrMortgagePlanDetailViewController& page,
           const std::shared_ptr<QVBaseResponse>& response) {
            page.handleStopRentOrMortgagePlanSuccess(response ? response->data() : std::nullopt);
        },
        [](QVRentOrMortgagePlanDetailViewController& page) {
            // The plan may have stopped: the detail as the server holds it shows next.
            std::weak_ptr<QVRentOrMortgagePlanDetailViewController> weak = page.self();
            // An unknown outcome leads to a fresh load of the plan and not to a second stop
            // request, since the first one may already have taken effect.
            QVTradeOutcomeUnknown::show(page.self(), [weak] {
                if (auto again = weak.lock()) again->loadRentOrMortgagePlanDetailDataNetRequest();
            });
        });
}

void QVRentOrMortgagePlanDetailViewController::handleStopRentOrMortgagePlanSuccess(
    const std::optional<nlohmann::json>& data) {
    // The result page is pushed on top of this one, so returning from it reloads the plan through
    // viewWillAppear.
    auto parser = QVRentOrMortgagePlanStopPlanParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto page = ViewController::make<QVRentOrMortgagePlanStopPlanViewController>();
    page->setPlanType(planType_);
    page->setStopPlanItem(parser->stopPlanItem());
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void QVRentOrMortgagePlanDetailViewController::handleJumpPlanTradeRecordEvent() {
    recordEvent("006");
    auto records = ViewController::make<QVRentOrMortgagePlanRecordViewController>();
    records->setSelectedIndex(0);
    records->setRentOrMortgagePlanId(rentOrMortgagePlanId_);
    if (auto nav = navigationController()) nav->pushViewController(records, true);
}

void QVRentOrMortgagePlanDetailViewController::handleJumpPlanIntroduceEvent() {
    recordEvent("007");
    // The address comes with the detail reply; before that, choosing this entry only records the
    // event.
    if (infoItem_) QVBaseUICommon::showWebViewControllerWithUrl(infoItem_->planIntroduceUrl);
}

void QVRentOrMortgagePlanDetailViewController::handleCancelActionEvent() { recordEvent("008"); }

void QVRentOrMortgagePlanDetailViewController::handleImmediatelyBuyEvent() {
    paymentMgr_->handleBuyCurrentEvent(shared_from_this());
}

// ---- Table

long QVRentOrMortgagePlanDetailViewController::tableView_numberOfRowsInSection(TableView&, long) {
    // With no rows, everything visible is the table's header view, which
    // handleLoadRentOrMortgagePlanDetailDataSuccess sets. The cell and height methods below just
    // complete the table's interface.
    return 0;
}

std::shared_ptr<TableViewCell>
QVRentOrMortgagePlanDetailViewController::tableView_cellForRowAtIndexPath(TableView& tableView,
                                                                          const IndexPath&) {
    return cellForSpace(tableView);
}

double QVRentOrMortgagePlanDetailViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath&) {
    return 0;
}
