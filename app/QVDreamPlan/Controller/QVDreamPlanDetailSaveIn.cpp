// The detail page's manual save-in: the amount rules, the save-in card, the payment
// confirmation (check type 7, card code 1003), the older-protocol save-in request (type
// 418) and its reply. Every amount is exact: the balance and the remaining amount are
// compared in whole fen as their two-decimal texts.

#include <cstdio>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailDialogMgr.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRules.h"
#include "QVDreamPlan/View/QVDreamPlanDetailCells.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

// A server error after which the page's figures are stale.
constexpr long kDreamSaveInReloadError = -4002;

}  // namespace

// Stores a chosen amount and brings the tip and the button in line with it. handleAccelerateCell
// also calls it, so it has to work while either card does not exist yet.
void QVDreamPlanDetailViewController::handleAccelerateDreamPlanEvent(double amount) {
    // While the last deposit is processed the amount, the tip and the button stay put.
    if (autoTurnInItem() && autoTurnInItem()->lastDealingType == 1) return;
    // The double goes no further than this conversion; the stored text and the comparison both
    // come from the exact amount.
    const QVMoney chosen = QVDreamPlanSaveInRules::moneyFromYuan(amount);
    setSavingMoney(QVDreamPlanSaveInRules::savingMoneyText(chosen));
    const auto detail = detailItem();
    // Before a detail reply is there, both limits fall back to a default QVMoney.
    const QVMoney balance = detail ? detail->currentAssert : QVMoney();
    const QVMoney remaining = detail ? detail->surplusMoney : QVMoney();
    const auto check = QVDreamPlanSaveInRules::checkSavingMoney(chosen, balance, remaining);
    if (auto tips = savingMoneyTipCell())
        tips->setDreamPlanDetailTipShowType(
            static_cast<QVDreamPlanDetailTipShowType>(check.tipShowType));
    if (auto card = detailAccelerateCell()) card->changeButtonEnabled(check.buttonEnabled);
}

// Reuses or makes the save-in card, fills it and wires its buttons. A dequeued cell of another
// type fails the cast and is replaced by a new one.
std::shared_ptr<platform::ui::TableViewCell> QVDreamPlanDetailViewController::handleAccelerateCell(
    platform::ui::TableView& tableView, const std::shared_ptr<QVDreamPlanAutoTurnInItem>& item) {
    auto cell = std::dynamic_pointer_cast<QVDreamPlanDetailAccelerateCell>(
        tableView.dequeueReusableCellWithIdentifier(QVDreamPlanDetailAccelerateCell::kIdentifier));
    if (!cell) {
        cell = platform::ui::View::make<QVDreamPlanDetailAccelerateCell>(
            platform::ui::TableViewCellStyle::Default,
            std::string(QVDreamPlanDetailAccelerateCell::kIdentifier));
    }
    cell->setAutoTurnInItem(item);
    cell->setSavingMoney(savingMoney());
    // Must be stored before the call below, which reaches this card's button through
    // detailAccelerateCell().
    detailAccelerateCell_ = cell;
    // The tip card and this card agree from the first display on.
    handleAccelerateDreamPlanEvent(
        static_cast<double>(QVMoney::parse(savingMoney()).value_or(QVMoney()).fen()) / 100.0);
    cell->setAccelerateItem(accelerateItem());
    std::weak_ptr<QVDreamPlanDetailViewController> weak = weakSelf();
    // Set again on each pass, so a reused cell calls the present page. The type kAutoTurnIn opens
    // the auto turn-in; every other value starts the manual save-in.
    cell->setAutoTurnInBlock([weak](long type) {
        auto self = weak.lock();
        if (!self) return;
        if (type == QVDreamPlanDetailAccelerateCell::kAutoTurnIn)
            self->handleAutoTurnInEvent();
        else
            self->handleAddDreamPlanEvent();
    });
    return cell;
}

// Fixes the amount and asks for the payment password; the request itself goes out later, from
// handlePaymentPasswordStringCompletion. Nothing is sent if the password view is left without a
// token.
void QVDreamPlanDetailViewController::handleAddDreamPlanEvent() {
    platform::ui::endEditing(*view(), true);
    if (autoTurnInItem() && autoTurnInItem()->lastDealingType == 1) return;
    const QVMoney chosen = QVMoney::parse(savingMoney()).value_or(QVMoney());
    const double yuan = static_cast<double>(chosen.fen()) / 100.0;
    const auto hundreds = QVAutoTurnInMgr::handleCalculateIntegerTimesOfHundred(yuan, 100);
    // The result is taken as whole yuan and turned into fen: 300 becomes 30000 fen, which is 300
    // yuan.
    const QVMoney amount = QVMoney::fromFen(static_cast<std::int64_t>(hundreds) * 100);
    // Written back because the request reads savingMoney() once the password is confirmed; without
    // this it could send a different amount from the one passed to the password view.
    setSavingMoney(QVDreamPlanSaveInRules::savingMoneyText(amount));

    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->amount = QVDreamPlanSaveInRules::paymentAmountText(amount);
    item->actionType = KQVDreamPlanSaveInActionType;
    item->checkPaymentPwdType = QVDreamPlanCheckPaymentPwdTypeSaveIn;
    // Has to be set before the password view opens, since the completion chooses between stop and
    // save-in by this value alone.
    setDreamPlanActionType(QVDreamPlanActionTypeSaveIn);
    paymentMgr()->showPasswordInViewController(shared_from_this(), item,
                                               QVDreamPlanBindBankcardType);
}

// Both password flows of the page end here. The token goes to the request that matches the last
// action type; under any other type it is dropped.
void QVDreamPlanDetailViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    if (dreamPlanActionType() == QVDreamPlanActionTypeStop)
        loadStopDreamPlanDataNetRequest(payToken);
    else if (dreamPlanActionType() == QVDreamPlanActionTypeSaveIn)
        loadSavingMoneyDreamPlanDataNetRequestWithPayToken(payToken);
}

// Sends the save-in with the amount stored by handleAddDreamPlanEvent. The reply, good or bad,
// arrives in qvConnectionItem, which also takes the loading view away.
void QVDreamPlanDetailViewController::loadSavingMoneyDreamPlanDataNetRequestWithPayToken(
    const std::string& payToken) {
    // Tested before the loading view is shown, because without a request no reply would come to
    // hide it.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showRequestToastView();
    auto builder = QVDreamPlanSavingMoneyBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithDreamPlanId(dreamPlanId(), payToken, savingMoney());
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(
            std::static_pointer_cast<QVDreamPlanDetailViewController>(shared_from_this())));
    // The reply handler recognises the save-in by this type and ignores items of other types.
    item->setConnectionType(QVConnectionTypeDreamPlanSavingMoney);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVDreamPlanDetailViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    // Done before any test, so that no early return below leaves the loading view on the page.
    hiddenLoadingAnimation();
    if (!item) return;
    // The body is parsed only without a network error; otherwise the dictionary stays empty for
    // the unknown-outcome test.
    auto dictionary =
        error ? std::nullopt : QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (item->connectionType() != QVConnectionTypeDreamPlanSavingMoney) return;
    // The money may have moved: say so and reload the plan; never repeat the save-in.
    if (QVTradeOutcomeUnknown::isUnknown(error, dictionary)) {
        auto weak = weakSelf();
        QVTradeOutcomeUnknown::show(shared_from_this(), [weak] {
            if (auto self = weak.lock()) self->loadDreamPlanDetailDataNetRequest();
        });
        return;
    }
    // Dereferences the optional, so isUnknown must have returned true for each reply that has no
    // dictionary.
    handleSavingMoneyDreamPlanData(*dictionary);
}

void QVDreamPlanDetailViewController::handleSavingMoneyDreamPlanData(const nlohmann::json& data) {
    auto parser = QVDreamPlanSavingMoneyParser::jsonParserWithSelfClass();
    parser->setSourceData(data);
    // Compares the type inside the reply with the one requested, before its status or texts are
    // used.
    if (parser->type() != QVConnectionTypeDreamPlanSavingMoney) {
        showConnectTypeNotMatchToastView();
        return;
    }
    if (!parser->isSuccess()) {
        const long code = static_cast<long>(parser->error());
        // Returns without a message of its own when the code means that the session was ended.
        if (QVPortMgr::isKickedOffline(code)) return;
        auto weak = weakSelf();
        // The reload waits for the toast's callback, so the user sees the message first; failures
        // other than kDreamSaveInReloadError leave the page as it is.
        QVMarkToastViewController::showMarkToastInViewController(
            shared_from_this(), parser->message().value_or(""), false, [weak, code] {
                auto self = weak.lock();
                if (self && code == kDreamSaveInReloadError)
                    self->loadDreamPlanDetailDataNetRequest();
            });
        return;
    }
    // The list below shows the old saved amount: it reloads when it shows again.
    if (auto list = QVDreamPlanListViewController::listOnStack(navigationController())) {
        // The list may not be on the stack or may have no block set; both cases are skipped and
        // the save-in still counts as done.
        if (list->dreamPlanLoadDataBlock()) list->dreamPlanLoadDataBlock()(true);
    }
    // Status 1 shows the success toast and 2 the finished dialog, each reloading the plan
    // afterwards; another value shows nothing here.
    if (parser->dreamStatus() == 1) {
        handleSavingMoneySuccessDialogEvent(parser->successDescription());
    } else if (parser->dreamStatus() == 2) {
        handleShowFinishDialogViewControllerEvent(parser->dialogFinishedItem());
    }
}

// An empty server message is replaced by the fixed success text. The plan is reloaded from the
// toast's callback, which brings the new saved amount onto the page.
void QVDreamPlanDetailViewController::handleSavingMoneySuccessDialogEvent(
    const std::string& message) {
    auto weak = weakSelf();
    QVMarkToastViewController::showMarkToastInViewController(
        shared_from_this(), message.empty() ? KQVDreamPlanSaveInSuccessText : message, true,
        [weak] {
            if (auto self = weak.lock()) self->loadDreamPlanDetailDataNetRequest();
        });
}

void QVDreamPlanDetailViewController::handleShowFinishDialogViewControllerEvent(
    const std::shared_ptr<QVDreamPlanDetailDialogFinishedItem>& item) {
    auto weak = weakSelf();
    // OK is this dialog's only button, so the reload hangs on it. A null item is allowed: the
    // dialog then shows empty texts.
    QVDreamPlanDetailDialogMgr::showFinishedDialogInViewController(
        shared_from_this(), item, [weak] {
            if (auto self = weak.lock()) self->loadDreamPlanDetailDataNetRequest();
        });
}
