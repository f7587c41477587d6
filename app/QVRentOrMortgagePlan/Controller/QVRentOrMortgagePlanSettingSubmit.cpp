// Submitting a rent or mortgage plan from its set-up screen: the empty-change check, the
// payment password (check type 12 adding, 13 changing), the older-protocol add (430) or
// change (431), and the success page or the server's reason.

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Model/QVBindBankcardType.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanListViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanAmountSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanCircleSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSetting/QVRentOrMortgagePlanDateSettingViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingSuccessedViewController.h"
#include "QVRentOrMortgagePlan/Controller/QVRentOrMortgagePlanSettingViewController.h"
#include "QVRentOrMortgagePlan/Model/ProtocolModel/QVRentOrMortgagePlanProtocolRequests.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingRules.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
namespace Rules = QVRentOrMortgagePlanSettingRules;

namespace {

// Upper limit for the loading toast on a submit. qvConnectionItem hides the toast as soon as an
// answer comes, so this value counts only while none has arrived.
constexpr double kRentSubmitLoadingDelay = 30;
constexpr double kRentSubmitErrorDelay = 1.5;

// The terms in the form they are sent. The amount is already parsed money here, so neither builder
// has to deal with the text typed on the page.
struct RentChosenTerms {
    std::string date;
    QVMoney amount;
};

// The first date and the amount off the right (mortgage) or left (rent) flow's steps; nothing
// after a toast when the amount is no plain sum (it is never sent as something else).
std::optional<RentChosenTerms> rentChosenTerms(QVRentOrMortgagePlanSettingViewController& page,
                                               bool right) {
    // The page getters build their page when it does not exist yet, so this is not a pure read.
    // The flag picks the same side for date and amount, which keeps the terms of one flow from
    // mixing with the other's.
    auto date = right ? page.rentOrMortgagePlanDateSettingViewRightController()
                      : page.rentOrMortgagePlanDateSettingViewController();
    auto amountPage = right ? page.rentOrMortgagePlanAmountSettingRightViewController()
                            : page.rentOrMortgagePlanAmountSettingViewController();
    const auto amount = Rules::amountFromText(amountPage->amountString());
    if (!amount) {
        page.showParserNotNetErrorToastView("请输入正确的金额");
        return std::nullopt;
    }
    return RentChosenTerms{date->dateString(), *amount};
}

// Sends a built add or change over the older protocol, the page its delegate.
void rentSendPlanRequest(QVRentOrMortgagePlanSettingViewController& page, const std::string& url,
                         const std::string& postData, QVConnectionType type) {
    // shared_from_this gives a pointer to a base class, so it is cast down to the page class first
    // and from there to the delegate interface the item expects.
    auto item = QVConnectionItem::connectionItem(
        url, postData,
        std::static_pointer_cast<QVConnectionItemDelegate>(
            std::static_pointer_cast<QVRentOrMortgagePlanSettingViewController>(
                page.shared_from_this())));
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    // The type travels with the item and is what qvConnectionItem reads back to pick the parser.
    // Like the headers, it has to be set before the item is handed to the net interface.
    item->setConnectionType(type);
    item->setIsLimitTime(false);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

}  // namespace

void QVRentOrMortgagePlanSettingViewController::showRequestToastView() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kRentSubmitLoadingDelay);
}

// Despite its name this also serves checks made on the device: an amount that does not parse and a
// first date that has passed, besides the reason the server gives.
void QVRentOrMortgagePlanSettingViewController::showParserNotNetErrorToastView(
    const std::string& text) {
    QVToastView::sharedToastViewWithText(text)->showInView(view(), kRentSubmitErrorDelay);
}

namespace {

constexpr char kRentFirstDatePassed[] = "首次扣款日期须晚于今天，请重新选择";

// The set-up's wheels again from the server's present; true when a chosen first date is no
// longer after the server's today (and now shows the new first date).
bool rentFirstDatesRefreshed(QVRentOrMortgagePlanSettingViewController& page) {
    // Both flows are refreshed without stopping at the first one that moved, so one call brings
    // the rent and the mortgage wheels up to date. The result is true when either of them moved.
    bool moved = false;
    for (const auto& date : {page.rentOrMortgagePlanDateSettingViewController(),
                             page.rentOrMortgagePlanDateSettingViewRightController()})
        if (date && date->refreshFirstDate()) moved = true;
    return moved;
}

}  // namespace

void QVRentOrMortgagePlanSettingViewController::handleAddOrModifyPlanEvent() {
    // Left open past the server's midnight, the chosen first date may be today now: the page
    // says so and offers the new first date before asking for the password.
    if (rentFirstDatesRefreshed(*this)) {
        showParserNotNetErrorToastView(kRentFirstDatePassed);
        return;
    }
    const bool mortgage = planType_ == 2;
    // Adding has nothing to compare with, and neither has a change opened without the plan's
    // values. Both go straight on to the password.
    if (changing() && dataDict_.is_object() && !dataDict_.empty()) {
        auto date = mortgage ? rentOrMortgagePlanDateSettingViewRightController()
                             : rentOrMortgagePlanDateSettingViewController();
        auto amount = mortgage ? rentOrMortgagePlanAmountSettingRightViewController()
                               : rentOrMortgagePlanAmountSettingViewController();
        // Compares what the steps show now with the plan as it was opened. The cycle is the one
        // stored when the cycle step was confirmed. A missing amount counts as "0.00" and a
        // missing cycle as 0.
        const bool empty = Rules::isEmptyChange(
            date->dateString(), amount->amountString(), rentCycleType_,
            QVSafety::stringValueForKey(dataDict_, "planDateForModify"),
            QVSafety::stringValueForKey(dataDict_, "planAmount", "0.00"),
            static_cast<long>(QVSafety::integerValueForKey(dataDict_, "rentCycleType", 0)));
        if (empty) {
            // Nothing changed, so no password is asked and the user goes back to the plan list. If
            // no list page is in the stack, the loop ends without returning and the password step
            // follows.
            if (auto nav = navigationController()) {
                for (const auto& page : nav->viewControllers()) {
                    if (std::dynamic_pointer_cast<QVRentOrMortgagePlanListViewController>(page)) {
                        nav->popToViewController(page, true);
                        return;
                    }
                }
            }
        }
    }
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->checkPaymentPwdType =
        changing() ? QVCheckPaymentPwdTypeRentPlanModify : QVCheckPaymentPwdTypeRentPlanAdd;
    // The answer comes back through handlePaymentPasswordStringCompletion, because viewDidLoad
    // made this page the manager's delegate. The manager does not exist before that.
    paymentMgr_->showPasswordInViewController(shared_from_this(), item,
                                              QVBindBankcardTypeSalaryPlan);
}

// Second half of the submit, entered with the token from the password check. An empty token ends
// it without a message. Setting type 1 adds, 2 changes, and other values send nothing.
void QVRentOrMortgagePlanSettingViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    if (payToken.empty()) return;
    if (planSettingType_ == 1)
        handleAddPlanEvent(payToken);
    else if (planSettingType_ == 2)
        handleModifyRentOrMortgagePlanRequestWithPayToken(payToken);
}

void QVRentOrMortgagePlanSettingViewController::handleAddPlanEvent(const std::string& payToken) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // Kind 1 reads the rent pages, and any other kind the mortgage pages.
    const auto terms = rentChosenTerms(*this, planType_ != 1);
    // Leaves before the loading toast goes up, so the amount error stays visible and nothing is
    // sent.
    if (!terms) return;
    // Reads the member instead of calling the getter, so a submit never builds the cycle step. A
    // flow in which that step was not opened sends 0.
    const long cycle = circlePage_ ? circlePage_->rentCycleType() : 0;
    showRequestToastView();
    auto builder = QVRentOrMortgagePlanAddPlanBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithJoinInDate(terms->date, terms->amount, payToken,
                                         static_cast<std::uint64_t>(cycle),
                                         static_cast<std::uint64_t>(planType_), planId_);
    rentSendPlanRequest(*this, builder->requestURL(), builder->postData(),
                        QVConnectionTypeRentOrMortgagePlanAdd);
}

void QVRentOrMortgagePlanSettingViewController::handleModifyRentOrMortgagePlanRequestWithPayToken(
    const std::string& payToken) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    const auto terms = rentChosenTerms(*this, planType_ == 2);
    if (!terms) return;
    const long cycle = circlePage_ ? circlePage_->rentCycleType() : 0;
    showRequestToastView();
    auto builder = QVRentOrMortgagePlanModifyPlanBuilder::jsonBuilderWithSelfClass();
    // The order of arguments differs from the add builder: the amount comes before the date here,
    // and the two ids stand at opposite ends, planId_ first and rentOrMortgagePlanId_ last.
    builder->buildPostDataWithPlanId(planId_, terms->amount, terms->date, cycle, planType_,
                                     payToken, rentOrMortgagePlanId_);
    rentSendPlanRequest(*this, builder->requestURL(), builder->postData(),
                        QVConnectionTypeRentOrMortgagePlanModify);
}

void QVRentOrMortgagePlanSettingViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    // Comes before every early return, so the loading toast goes away whatever the answer is.
    QVToastView::sharedToastView()->hide();
    if (!item) return;
    // The body is parsed only when there was no error. One that gives no dictionary leaves this
    // empty, and the unknown-outcome test below sees that as well.
    auto dictionary =
        error ? std::nullopt : QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // The callbacks below can run after the page has been closed, so they hold it weakly and do
    // nothing once it is gone.
    std::weak_ptr<QVRentOrMortgagePlanSettingViewController> weak =
        std::static_pointer_cast<QVRentOrMortgagePlanSettingViewController>(shared_from_this());
    const auto type = item->connectionType();
    // The plan may exist now: the user hears so, and the plan list or detail below (which
    // reloads as it shows) tells what the server holds before any second try.
    if ((type == QVConnectionTypeRentOrMortgagePlanAdd ||
         type == QVConnectionTypeRentOrMortgagePlanModify) &&
        QVTradeOutcomeUnknown::isUnknown(error, dictionary)) {
        QVTradeOutcomeUnknown::showAndGoBack(shared_from_this(), [weak] {
            if (auto page = weak.lock()) page->sendRentOrMortgagePlanSettingNetRequest();
        });
        return;
    }
    if (!error) {
        if (dictionary) handleConnectionSuccess(type, *dictionary);
        return;
    }
    // Errors that are not network errors end here without a message. The toast is already hidden
    // by then.
    if (!error->isNetError()) return;
    // Retrying loads the set-up data again and does not send the plan a second time. A new submit
    // has to go through the password again.
    showNetworkBadView([weak](bool) {
        if (auto page = weak.lock()) page->sendRentOrMortgagePlanSettingNetRequest();
    });
    // The network view has just been added over the page, so the bar is raised to keep the back
    // item within reach.
    view()->bringSubviewToFront(navigationBar());
}

void QVRentOrMortgagePlanSettingViewController::handleConnectionSuccess(
    QVConnectionType type, const nlohmann::json& dictionary) {
    if (type == QVConnectionTypeRentOrMortgagePlanAdd)
        handleAddPlanData(dictionary);
    else if (type == QVConnectionTypeRentOrMortgagePlanModify)
        handleModifyPlanData(dictionary);
}

namespace {

// Common end of add and change. A refusal leaves the user on the set-up screen with the reason,
// and a success opens the result page.
void rentShowSettingResult(QVRentOrMortgagePlanSettingViewController& screen,
                           const QVRentOrMortgagePlanSettingResultParser& parser, bool updating) {
    if (!parser.isSuccess()) {
        // When the code means the account was kicked offline, no reason is shown here. A refusal
        // without a message passes an empty text to the toast.
        if (!QVPortMgr::isKickedOffline(static_cast<long>(parser.error())))
            screen.showParserNotNetErrorToastView(parser.message().value_or(""));
        // A first date the server no longer takes: the wheels offer the new one.
        (void)rentFirstDatesRefreshed(screen);
        return;
    }
    auto page = ViewController::make<QVRentOrMortgagePlanSettingSuccessedViewController>();
    // All values go in before the push: the result page picks its title from the updating flag and
    // loads its table in viewDidLoad.
    page->setPlanType(screen.planType());
    page->setIsUpdating(updating);
    page->setPaymentDetailItem(parser.paymentDetailItem());
    page->setSettingJoinSalaryPlanItem(parser.settingJoinSalaryPlanItem());
    page->setProgressList(parser.progressList());
    if (auto nav = screen.navigationController()) nav->pushViewController(page, true);
}

}  // namespace

void QVRentOrMortgagePlanSettingViewController::handleAddPlanData(
    const nlohmann::json& dictionary) {
    auto parser = QVRentOrMortgagePlanAddPlanParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // The flag is what sets an add apart from a change on the result page: it chooses the title
    // and the events recorded there.
    rentShowSettingResult(*this, *parser, false);
}

void QVRentOrMortgagePlanSettingViewController::handleModifyPlanData(
    const nlohmann::json& dictionary) {
    auto parser = QVRentOrMortgagePlanModifyPlanParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    rentShowSettingResult(*this, *parser, true);
}
