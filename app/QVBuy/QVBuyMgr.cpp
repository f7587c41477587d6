/*
 * Carries a purchase through three requests: loading the page's payment information, checking how
 * the payment may be confirmed, and submitting it. Each completion announces the end of the
 * request first, then passes a good reply to a handler, which has a parser read it and answers
 * with event codes through send(), or turns the error into an event. The steps are linked by
 * member state: amount_ goes into both the routing check and the submit, and buyToken_ is taken
 * from the check's reply and sent back by the submit. The amount must therefore be set before the
 * check, and the check answered before the submit.
 */
#include "QVBuy/QVBuyMgr.h"

#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBuy/Model/QVBuyRequests.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"

// The row list and the bottom tip record are created once and kept for the manager's lifetime.
// Loads refill the same list and append the same tip record, so pointers handed out by the getters
// stay current.
QVBuyMgr::QVBuyMgr()
    : itemList_(std::make_shared<QVBuyRowList>()),
      bottomTipItem_(std::make_shared<QVBuyBottomTipItem>()) {}

// Without a callback block the event is dropped, not queued, so the block has to be set before the
// first request.
void QVBuyMgr::send(std::uint64_t code, const std::any& context) const {
    if (buyEventCallBackBlock_) buyEventCallBackBlock_(code, context);
}

// The limit is compared in fen, 100 of them to the yuan: "0.99" is 99 fen and gives nullopt, "1"
// is exactly 100 and passes. Text that does not parse is refused the same way.
std::optional<std::string> QVBuyAmountTextToSend(const std::string& amount) {
    const auto money = QVMoney::parse(amount);
    if (!money || *money < QVMoney::fromFen(100)) return std::nullopt;
    return money->wireText(amount);
}

void QVBuyMgr::loadBuyNetRequest() {
    // Only a load with no rows yet announces a start; a reload over existing rows begins silently.
    // The finish event is sent in both cases, so its receiver must accept one without a matching
    // start.
    if (itemList_->empty()) send(QVBuyEventCodeRequestStarted);
    std::weak_ptr<QVBuyMgr> weakSelf = weak_from_this();
    std::make_shared<QVLoadBuyRequest>()->startRequestWithCompletionBlock(
        [weakSelf](bool failed, std::shared_ptr<QVBaseResponse> response,
                   std::optional<QVRequestError> error) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->send(QVBuyEventCodeRequestFinished);
            if (!failed) {
                self->handleLoadBuyResponse(response ? response->data() : std::nullopt);
                return;
            }
            // Whatever went wrong (no network, a failing server, a lost or unreadable reply,
            // the server's refusal), the page is told with the error: it says so in itself
            // and offers the reload. A log-out code has its own road.
            const QVRequestError err = error.value_or(QVRequestError());
            // The network test comes first, so a network error is reported whatever its code; a
            // log-out code silences the event only for other errors.
            if (err.isNetError() || !QVPortMgr::isKickedOffline(err.code()))
                self->send(QVBuyEventCodeNetworkBad, err);
        });
}

void QVBuyMgr::handleLoadBuyResponse(const std::optional<nlohmann::json>& data) {
    auto parser = QVLoadBuyParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // Stored before any event goes out, because events are synchronous and a receiver may read
    // layerItem() while handling the load success.
    layerItem_ = parser->complianceLayerItem();
    // Emptied in place rather than replaced: the presenter holds this same list object and would
    // otherwise keep showing the old rows.
    itemList_->clear();
    itemList_->push_back(parser->textInputItem());
    itemList_->push_back(parser->buyPaymentItem());
    if (parser->operationRewardItem()->showStatus == 1)
        itemList_->push_back(parser->operationRewardItem());
    itemList_->push_back(parser->actionItem());
    // The agreements go in as one row holding the whole list, not one row per agreement.
    if (!parser->buyProtocolItemlist().empty()) itemList_->push_back(parser->buyProtocolItemlist());
    if (parser->userTipsItem()->showStatus == 1) itemList_->push_back(parser->userTipsItem());
    itemList_->push_back(parser->tipsItem());
    itemList_->push_back(bottomTipItem_);
    send(QVBuyEventCodeLoadSuccess, parser->maintenanceInfoItem());
    // Runs after the load success, so the page already has its rows when an authorisation or
    // evaluation is asked for.
    decideAuthorization(parser->authorizeInfoItem());
}

// Sends at most one event, with authorisation ahead of evaluation. With both switches 1 and both
// statuses 0, code 26 goes out with the "authorise and evaluate" title; once authStatus is 1, the
// same record leads to code 27.
void QVBuyMgr::decideAuthorization(const std::shared_ptr<QVAuthorizeInfoItem>& info) {
    if (!info) return;
    const bool authOn = info->authSwitch == 1, evaluateOn = info->evaluateSwitch == 1;
    const bool authDone = info->authStatus == 1, evaluateDone = info->evaluateStatus == 1;
    if (authOn && !authDone) {
        info->authorizeButtonTitle =
            evaluateOn && !evaluateDone ? KQVAuthorizeAndEvaluateTitle : KQVAuthorizeAndBuyTitle;
        send(QVBuyEventCodeAuthorize, info);
    } else if (evaluateOn && !evaluateDone) {
        send(QVBuyEventCodeEvaluate, info);
    }
}

void QVBuyMgr::checkRechargePaymentRoutingStatus() {
    send(QVBuyEventCodeRequestStarted);
    std::weak_ptr<QVBuyMgr> weakSelf = weak_from_this();
    QVCheckRoutingStatusRequest::initWithRechargeAmount(amount_, QVRechargeTypeCurrent)
        ->startRequestWithCompletionBlock([weakSelf](bool failed,
                                                     std::shared_ptr<QVBaseResponse> response,
                                                     std::optional<QVRequestError> error) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->send(QVBuyEventCodeRequestFinished);
            if (!failed) {
                self->handleCheckRoutingStatusResponse(response ? response->data() : std::nullopt);
                return;
            }
            const QVRequestError err = error.value_or(QVRequestError());
            if (QVPortMgr::isKickedOffline(err.code())) return;
            // Both codes carry the message as a std::string, so only the code tells a reload from
            // a plain toast.
            self->send(err.code() == KQVBuyErrorCodeRoutingReload ? QVBuyEventCodeReload
                                                                  : QVBuyEventCodeShowToast,
                       err.messageForError());
        });
}

void QVBuyMgr::handleCheckRoutingStatusResponse(const std::optional<nlohmann::json>& data) {
    auto parser = QVCheckRoutingStatusParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    if (!buyEventCallBackBlock_) return;
    const auto payCheckInfo = parser->payCheckInfo();
    const auto payCheckType = payCheckInfo->payCheckType;
    // Kept before the branches below, so whichever confirmation follows, the submit has this
    // reply's token. Each handled reply overwrites the previous one.
    buyToken_ = payCheckInfo->buyToken;
    if (parser->bindCardStatus() != 1) {
        switch (parser->bankCardStatus()) {
            case 1:
                send(QVBuyEventCodeCardInChecking);
                break;
            case 4:
                send(QVBuyEventCodeCardChangeInChecking);
                break;
            default:
                send(QVBuyEventCodeBindCard);
                break;
        }
        return;
    }
    // The first-purchase SMS type is exempt from the password requirement: status 0 with type 3
    // goes on to the bank and dialog tests and can end in code 13, while status 0 with type 2
    // stops here with code 9.
    if (parser->paymentPasswordStatus() == 0 && payCheckType != QVPayCheckTypeFirstBuySms) {
        send(QVBuyEventCodeSetPayPassword);
    } else if (parser->bankStatus() == 1) {
        send(QVBuyEventCodeBankRefuse, parser->bankMessage());
    } else if (parser->buyTipViewItem()->isShowTipViewStatus == 1) {
        // The dialog is chosen before the pay-check type is looked at, so the record travels with
        // it for the confirmation that comes after.
        send(QVBuyEventCodeShowTipView,
             QVBuyEventDictionary{{"buyTipViewItem", parser->buyTipViewItem()},
                                  {"payCheckInfo", payCheckInfo}});
    } else if (payCheckType == QVPayCheckTypePassword) {
        send(QVBuyEventCodePayByPassword, payCheckInfo);
    } else if (payCheckType == QVPayCheckTypeBankSms) {
        send(QVBuyEventCodePayBySms, payCheckInfo);
    } else if (payCheckType == QVPayCheckTypeFirstBuySms) {
        send(QVBuyEventCodePayByFirstBuySms, payCheckInfo);
    } else {
        // A way of paying this page does not know: say so instead of doing nothing.
        send(QVBuyEventCodeShowToast, std::string(KQVBuyUnknownPayCheckMessage));
    }
}

void QVBuyMgr::rechargeNetRequest(const std::string& password, std::int64_t passwordType) {
    send(QVBuyEventCodeRequestStarted);
    const auto amount = QVBuyAmountTextToSend(amount_);
    if (!amount) {
        // Never charge more than was typed: an amount below 1 is refused, not raised.
        send(QVBuyEventCodeRequestFinished);
        send(QVBuyEventCodeShowToast, std::string("买入金额不能低于1元"));
        return;
    }
    std::weak_ptr<QVBuyMgr> weakSelf = weak_from_this();
    QVBuyRechargeRequest::initWithRechargeAmount(*amount, passwordType, password, buyToken_)
        ->startRequestWithCompletionBlock([weakSelf](bool failed,
                                                     std::shared_ptr<QVBaseResponse> response,
                                                     std::optional<QVRequestError> error) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->send(QVBuyEventCodeRequestFinished);
            if (!failed) {
                // Sent only when the submit did not fail, and ahead of the result events; the
                // error path goes without it.
                self->send(QVBuyEventCodeSubmitReturned);
                self->handleRechargeResponse(response ? response->data() : std::nullopt);
                return;
            }
            self->handleRechargeError(error.value_or(QVRequestError()));
        });
}

void QVBuyMgr::handleRechargeResponse(const std::optional<nlohmann::json>& data) {
    auto parser = QVBuyRechargeParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    switch (parser->tradeStatus()) {
        case 1: {
            QVBuyEventDictionary success{{"itemList", parser->handleResultItemList()}};
            // Optional records are added only when present, so a reader has to look a key up and
            // not assume it exists.
            if (parser->activityItem()) success["activityItem"] = parser->activityItem();
            if (parser->buySubmitBuyResultShareInfo())
                success["shareInfo"] = parser->buySubmitBuyResultShareInfo();
            if (parser->resultItem()) success["resultItem"] = parser->resultItem();
            if (parser->sevenDayBtnInfo()) success["sevenDayBtnInfo"] = parser->sevenDayBtnInfo();
            send(QVBuyEventCodeBuySuccess, success);
            break;
        }
        case 2:
            send(QVBuyEventCodeExchangeQuickRecharge,
                 QVBuyExchangeContext{parser->failedInfo(), parser->payCheckInfo()});
            break;
        case 4: {
            // A failure without a title still shows the failure page, with a general one.
            std::string title;
            const auto& rows = parser->handleResultItemList();
            if (!rows.empty()) title = rows.front()->title;
            send(QVBuyEventCodeBuyFail,
                 QVBuyEventDictionary{
                     {"title", title.empty() ? std::string(KQVBuyFailDefaultTitle) : title}});
            break;
        }
        default: {
            // Any other status is a trade still being settled: it may yet succeed, so it is
            // shown on the result page as accepted, never as a failure.
            auto rows = parser->handleResultItemList();
            // Rows from the server are shown as they came; only an empty list gets a made-up one.
            // Status 3 without rows, for example, still gives a result page with a single "being
            // processed" row.
            if (rows.empty()) {
                auto accepted = std::make_shared<QVAddRateHandleResultItem>();
                accepted->title = KQVBuyUnknownStatusTitle;
                accepted->iconType = KQVBuyAcceptedIconType;
                rows.push_back(std::move(accepted));
                // Has to follow the push, since it works on the rows already in the list.
                QVSetResultItemCellTypes(rows);
            }
            send(QVBuyEventCodeBuySuccess, QVBuyEventDictionary{{"itemList", rows}});
            break;
        }
    }
}

void QVBuyMgr::handleRechargeError(const QVRequestError& error) {
    // Tested before the log-out check and the code switch, so a submit that may have moved money
    // is never silenced or reduced to a plain message.
    if (QVTradeOutcomeUnknown::isUnknown(error)) {
        send(QVBuyEventCodeOutcomeUnknown);
        return;
    }
    if (QVPortMgr::isKickedOffline(error.code())) return;
    const std::string message = error.messageForError();
    switch (error.code()) {
        case KQVBuyErrorCodeSubmitFail:
            send(QVBuyEventCodeSubmitFail, message);
            break;
        case KQVBuyErrorCodeSubmitReload:
            send(QVBuyEventCodeReload, message);
            break;
        case KQVBuyErrorCodePasswordWrong:
            send(QVBuyEventCodePasswordWrong, message);
            break;
        case KQVBuyErrorCodePasswordLocked:
            send(QVBuyEventCodePasswordLocked, message);
            break;
        default:
            send(QVBuyEventCodeShowToast, message);
            break;
    }
}
