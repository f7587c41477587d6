/*
 * Runs the add-rate buy page's requests and keeps the state they share: the row list, the chosen
 * amount and period, and the coupon to send. New-protocol requests answer in completion blocks,
 * older ones through qvConnectionItem, which picks a handler by connection type; both report to
 * the page through the single event callback. A details reply rebuilds the rows and presets the
 * coupon in handleUpdateList, and the later requests draw on that state, so the details have to
 * load first. The object must be owned by a shared_ptr, because replies reach it through weak
 * references.
 */
#include "QVAddRate/Model/QVAddRateInfoMgr.h"

#include <cstdlib>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVAddRate/Controller/QVAddRateTurnInWayViewController.h"
#include "QVAddRate/Model/ProtocolModel/QVAddRateInfoParser.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInParsers.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInRequests.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBuy/Model/QVBuyParsers.h"
#include "QVBuy/Model/QVBuyRequests.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/foundation/RunLoop.h"

namespace {
// An amount text as exact money; a text that is no amount counts as zero.
QVMoney addRateMoney(const std::optional<std::string>& text) {
    // Missing and unreadable amounts both become 0 fen, so in the comparisons below a coupon
    // without a readable minimum counts as having none.
    if (!text) return QVMoney::fromFen(0);
    return QVMoney::parse(*text).value_or(QVMoney::fromFen(0));
}

// A month count text: its leading whole number, 0 when it has none.
long long addRateMonths(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::string addRateDictText(const nlohmann::json& dict, const char* key) {
    return QVSafety::stringValueForKey(dict, key);
}
}  // namespace

// The list is created once, then cleared and refilled in place, so a holder of the same pointer
// sees every rebuild.
QVAddRateInfoMgr::QVAddRateInfoMgr() : itemList_(std::make_shared<QVAddRateInfoRowList>()) {}

// Withdraws the older-protocol items by raw pointer, since weak_from_this is already expired in a
// destructor. The new-protocol blocks need no such step: their weak reference fails to lock and
// they return.
QVAddRateInfoMgr::~QVAddRateInfoMgr() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

// The callback runs synchronously, so state the page may read has to be set before the event is
// sent. Without a callback the event is dropped.
void QVAddRateInfoMgr::send(std::uint64_t code, const std::any& context) const {
    if (addRateInfoEventCallBackBlock_) addRateInfoEventCallBackBlock_(code, context);
}

// Queues one older-protocol request with this manager as its weakly held delegate. The type given
// here comes back on the item and decides how qvConnectionItem treats the reply.
void QVAddRateInfoMgr::addConnectionItem(const std::string& url, const std::string& body,
                                         QVConnectionType type, bool limitTime) {
    auto item = QVConnectionItem::connectionItem(url, body, weak_from_this());
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics())
        .setIsLimitTime(limitTime)
        .setConnectionType(type);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// ---- New protocol

void QVAddRateInfoMgr::listDataNetRequest() {
    // Checked before the loading event: hiding is tied to a reply, so returning after it would
    // leave the loading toast up.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    send(QVAddRateInfoEventCodeShowLoading);
    std::weak_ptr<QVAddRateInfoMgr> weakSelf = weak_from_this();
    std::make_shared<QVAddRateInfoRequest>()->startRequestWithCompletionBlock(
        [weakSelf](bool failed, std::shared_ptr<QVBaseResponse> response,
                   std::optional<QVRequestError> error) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->send(QVAddRateInfoEventCodeHideLoading);
            if (!failed) {
                // A success without data still goes to the handler, as nullopt, and the rows are
                // rebuilt from whatever the parser makes of it.
                self->handleUpdateList(response ? response->data() : std::nullopt);
                return;
            }
            // A failure that brings no error object is handled as a default QVRequestError, so the
            // checks below always have a value to read.
            const QVRequestError err = error.value_or(QVRequestError());
            if (err.isNetError()) {
                self->send(QVAddRateInfoEventCodeNetworkBad);
                return;
            }
            // When there is a response its own error code takes precedence over the request
            // error's. A kicked-offline code ends here with no further event, so the page shows no
            // load failure for it.
            const long code = response ? static_cast<long>(response->error()) : err.code();
            if (QVPortMgr::isKickedOffline(code)) return;
            self->send(QVAddRateInfoEventCodeListLoadFailed, err);
        });
}

// Asks about selectAmount_, so the wheel's choice has to be stored with setWheelChoice, or preset
// by a details reply, before this is called.
void QVAddRateInfoMgr::loadAddRateRoutingStatusRequest() {
    send(QVAddRateInfoEventCodeShowLoading);
    std::weak_ptr<QVAddRateInfoMgr> weakSelf = weak_from_this();
    QVCheckRoutingStatusRequest::initWithRechargeAmount(selectAmount_, QVRechargeTypeAddRate)
        ->startRequestWithCompletionBlock([weakSelf](bool failed,
                                                     std::shared_ptr<QVBaseResponse> response,
                                                     std::optional<QVRequestError> error) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->send(QVAddRateInfoEventCodeHideLoading);
            if (!failed) {
                self->handleAddRateRoutingStatusStatusSuccess(response ? response->data()
                                                                       : std::nullopt);
                return;
            }
            const QVRequestError err = error.value_or(QVRequestError());
            if (err.isNetError()) {
                self->send(QVAddRateInfoEventCodeNetworkBad);
                return;
            }
            // The order matters: a kicked-offline code stays silent, the reload code refreshes the
            // page, and only what is left is shown as a toast.
            if (QVPortMgr::isKickedOffline(err.code())) return;
            // This code leads to a fresh load of the details after a delay, without a toast. The
            // weak reference is locked again when the delay ends because the manager may be gone
            // by then, and listDataNetRequest repeats the login check.
            if (err.code() == KQVAddRateRoutingReloadCode) {
                platform::RunLoop::main().postDelayed(KQVAddRateRoutingReloadDelay, [weakSelf] {
                    if (auto again = weakSelf.lock()) again->listDataNetRequest();
                });
                return;
            }
            self->send(QVAddRateInfoEventCodeShowToast, err.messageForError());
        });
}

// The amount, period, pay token and password type come from the caller, but the buy token and the
// coupon id are the manager's own at the time of the call. An empty nowExperienceGoldId_ means
// that no coupon goes with the purchase.
void QVAddRateInfoMgr::turnInAddRateNetRequestWithAmount(const std::string& amount,
                                                         const std::string& periodId,
                                                         const std::string& payToken,
                                                         std::uint64_t passwordType) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    send(QVAddRateInfoEventCodeShowLoading);
    std::weak_ptr<QVAddRateInfoMgr> weakSelf = weak_from_this();
    QVAddRateTurnInRequest::initWithRechargeAmount(amount, payToken, buyTokenString_, periodId,
                                                   nowExperienceGoldId_, passwordType)
        ->startRequestWithCompletionBlock([weakSelf](bool, std::shared_ptr<QVBaseResponse> response,
                                                     std::optional<QVRequestError>) {
            // The failure flag and the error are not looked at: the response goes to the page as
            // it is, and the page judges the outcome. The std::any holds exactly a
            // shared_ptr<QVBaseResponse>, so the receiver must cast to that type.
            auto self = weakSelf.lock();
            if (!self) return;
            self->send(QVAddRateInfoEventCodeHideLoading);
            self->send(QVAddRateInfoEventCodeNewTurnInResult, response);
        });
}

// ---- Older protocol

void QVAddRateInfoMgr::loadOrderAddRateRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    send(QVAddRateInfoEventCodeShowLoading);
    auto builder = QVOrderAddRateBuilder::jsonBuilderWithSelfClass();
    // Has to come before postData() is read below, since it is what fills the body.
    builder->buildPostData();
    addConnectionItem(builder->requestURL(), builder->postData(), QVConnectionTypeOrderAddRate,
                      true);
}

void QVAddRateInfoMgr::loadAddRateTurnInWayRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    send(QVAddRateInfoEventCodeShowLoading);
    auto builder = QVAddRateTurnInWayBuilder::jsonBuilderWithSelfClass();
    // The period id can be missing: applyExperienceGold stores a picker record with months only,
    // and the id is there once setWheelChoice brings a full record. Until then the query carries
    // an empty addRatePeriodId.
    const std::string periodId =
        selectPickerInfo_ ? selectPickerInfo_->holdingPeriodId.value_or("") : "";
    builder->buildPostData(periodId, selectAmount_);
    addConnectionItem(builder->requestURL(), builder->postData(), QVConnectionTypeAddRateTurnInWay,
                      false);
}

// Every submitted value comes from the event's dictionary, including amount and coupon id, and
// none from the manager's own selection. The dictionary must therefore be complete: a key left out
// becomes an empty pair in the body, not an error.
void QVAddRateInfoMgr::loadAddRateTurnInByQuickRequest(const nlohmann::json& dictionary) {
    auto builder = QVTurnInAddRateByQuickBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(
        addRateDictText(dictionary, KQVAddRateHoldingPeriodIdKey),
        addRateDictText(dictionary, KQVAddRateMoneyKey),
        addRateDictText(dictionary, KQVAddRateExperienceGoldIdKey),
        addRateDictText(dictionary, KQVAddRatePayTokenKey),
        addRateDictText(dictionary, KQVAddRateBuyTokenKey),
        addRateDictText(dictionary, KQVAddRatePhoneNumberKey),
        static_cast<long>(QVSafety::integerValueForKey(dictionary, KQVAddRatePhoneNumberTypeKey)),
        addRateDictText(dictionary, KQVAddRateSmsCodeKey),
        addRateDictText(dictionary, KQVAddRateOrderNoKey),
        addRateDictText(dictionary, KQVAddRateQuickCodeKey),
        addRateDictText(dictionary, KQVAddRateSignKey));
    addConnectionItem(builder->requestURL(), builder->postData(),
                      QVConnectionTypeTurnInAddRateByQuick, true);
}

// Works from the dictionary like the quick submit, but reads only the keys this body needs; the
// password type is read as an integer, the rest as texts.
void QVAddRateInfoMgr::loadTurnInAddRateByBalanceRequest(const nlohmann::json& dictionary) {
    auto builder = QVTurnInAddRateByBalanceBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(
        addRateDictText(dictionary, KQVAddRateHoldingPeriodIdKey),
        addRateDictText(dictionary, KQVAddRateMoneyKey),
        addRateDictText(dictionary, KQVAddRateExperienceGoldIdKey),
        addRateDictText(dictionary, KQVAddRatePayTokenKey),
        static_cast<long>(QVSafety::integerValueForKey(dictionary, KQVAddRatePasswordTypeKey)));
    addConnectionItem(builder->requestURL(), builder->postData(),
                      QVConnectionTypeTurnInAddRateByBalance, true);
}

// Receives the replies to all the older-protocol requests. It hides the loading toast, then tests
// in turn for a submit with unknown outcome, a transport error and an unreadable body, and only
// then dispatches. The type is the one set when the request was queued, not one read from the
// reply.
void QVAddRateInfoMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                        const std::optional<QVNetworkError>& error) {
    // Keeps the manager alive while the events run, even when the page lets go of it.
    auto keep = weak_from_this().lock();
    send(QVAddRateInfoEventCodeHideLoading);
    const auto type = item->connectionType();
    auto dictionary =
        error ? std::nullopt : QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // A submit may have moved the money whatever went wrong on the way back.
    if ((type == QVConnectionTypeTurnInAddRateByQuick ||
         type == QVConnectionTypeTurnInAddRateByBalance) &&
        QVTradeOutcomeUnknown::isUnknown(error, dictionary)) {
        // Tested before the general error branch so that such a submit does not end in the
        // network-error view, whose retry could suggest that nothing had been bought.
        send(QVAddRateInfoEventCodeTurnInOutcomeUnknown);
        return;
    }
    if (error) {
        if (error->isNetError())
            send(QVAddRateInfoEventCodeNetworkBad);
        else
            send(QVAddRateInfoEventCodeShowToast, error->errorMessage());
        return;
    }
    // Valid JSON that is not an object, such as an array, is turned away too, so the handlers
    // below can look up keys.
    if (!dictionary || !dictionary->is_object()) {
        // The page's button stays usable: the user is told and may tap again.
        send(QVAddRateInfoEventCodeNoResponse);
        return;
    }
    switch (type) {
        case QVConnectionTypeOrderAddRate:
            handleOrderAddRateSuccess(*dictionary);
            break;
        case QVConnectionTypeAddRateTurnInWay:
            handleAddRateTurnInWaySuccess(*dictionary);
            break;
        case QVConnectionTypeTurnInAddRateByQuick:
            // Puts back the status that came with the last details reply, because a balance submit
            // may have overwritten it with 2. It is set before the event so that the page already
            // sees it, and the layer item may be null if no details reply supplied one.
            if (layerItem_) layerItem_->status = layerShowStatus_;
            // The page gets the decoded reply unparsed; the parsed result is raised separately by
            // handleTurnInAddRateSuccess, which this switch does not call.
            send(QVAddRateInfoEventCodeOldTurnInReply, *dictionary);
            break;
        case QVConnectionTypeTurnInAddRateByBalance:
            if (layerItem_) layerItem_->status = 2;
            send(QVAddRateInfoEventCodeOldTurnInReply, *dictionary);
            break;
        default:
            break;
    }
}

// ---- Reply handlers

void QVAddRateInfoMgr::handleOrderAddRateSuccess(const nlohmann::json& reply) {
    auto parser = QVOrderAddRateParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    if (parser->type() != QVConnectionTypeOrderAddRate) {
        send(QVAddRateInfoEventCodeNoResponse);
    } else if (parser->isSuccess()) {
        send(QVAddRateInfoEventCodeOrderSuccess, parser->message().value_or(""));
    } else if (!QVPortMgr::isKickedOffline(parser->error())) {
        send(QVAddRateInfoEventCodeShowToast, parser->message().value_or(""));
    }
}

// Differs from the reservation in two ways: a success with an empty list of pay ways raises no
// event, and a refusal is reported as no response without the server's message.
void QVAddRateInfoMgr::handleAddRateTurnInWaySuccess(const nlohmann::json& reply) {
    auto parser = QVAddRateTurnInWayParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    if (parser->type() != QVConnectionTypeAddRateTurnInWay) {
        send(QVAddRateInfoEventCodeNoResponse);
    } else if (parser->isSuccess()) {
        if (!parser->turnInWayItemList().empty()) send(QVAddRateInfoEventCodeShowTurnInWay, parser);
    } else if (!QVPortMgr::isKickedOffline(parser->error())) {
        send(QVAddRateInfoEventCodeNoResponse);
    }
}

// Checks only that the reply belongs to one of the two older submits. Success is not tested here,
// so a refused purchase also arrives as a result and the receiver has to ask the parser.
void QVAddRateInfoMgr::handleTurnInAddRateSuccess(const nlohmann::json& reply) {
    auto parser = QVTurnInAddRateParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    if (parser->type() == QVConnectionTypeTurnInAddRateByBalance ||
        parser->type() == QVConnectionTypeTurnInAddRateByQuick) {
        send(QVAddRateInfoEventCodeOldTurnInResult, parser);
    } else {
        send(QVAddRateInfoEventCodeOldTurnInNoResponse);
    }
}

// Reached only when the request succeeded, so there is no type or error check; the data may still
// be nullopt and the parser is sent on regardless.
void QVAddRateInfoMgr::handleAddRateRoutingStatusStatusSuccess(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCheckRoutingStatusParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    send(QVAddRateInfoEventCodeRoutingStatus, parser);
}

// Stores what the wheel shows. A null info replaces the amount but keeps the earlier period
// record.
void QVAddRateInfoMgr::setWheelChoice(std::string amount,
                                      std::shared_ptr<QVAddRateInfoPickerInfo> info) {
    selectAmount_ = std::move(amount);
    if (info) selectPickerInfo_ = std::move(info);
    // Reads the members, since info has been moved from by now. An amount of "1000" with a record
    // whose period id is blank gives false: both parts are needed for a join.
    hasWheelChoice_ = !selectAmount_.empty() && selectPickerInfo_ &&
                      !QVSafety::isBlankString(selectPickerInfo_->holdingPeriodId);
}

// Coupons are offered only when one of them may go with a purchase; the first such is the
// one preset (the parser took the reply's first, which may be one the user cannot use).
bool QVAddRateInfoMgr::presetChoosableCoupon(
    const std::shared_ptr<QVAddRateInfoExperienceGoldItem>& goldItem,
    const std::shared_ptr<QVAddRateInfoPickerItem>& pickerItem) {
    // Returns before touching the picker, so in this case the terms the parser set there are kept.
    if (goldItem->showExperienceGoldType != 1) return false;
    for (const auto& coupon : goldItem->experienceGoldList) {
        // Only status 1 passes: with statuses 2, 0 and 1 in that order, the third coupon is
        // preset.
        if (!coupon || !coupon->mayGoWithAddRate()) continue;
        // One coupon feeds two rows: its id and money go to the coupon row, its minimum amount and
        // months to the picker, where applyExperienceGold reads them as the starting selection.
        goldItem->experienceGoldId = coupon->experienceGoldId;
        goldItem->experienceGoldMoney = coupon->experienceGoldMoney;
        pickerItem->buyExperienceAmount = coupon->experienceGoldBuyAmount;
        pickerItem->buyExperienceMonth = coupon->experienceGoldPeriod;
        return true;
    }
    // No coupon is usable, so the terms the parser took from an unusable one must not stay in the
    // picker.
    pickerItem->buyExperienceAmount.reset();
    pickerItem->buyExperienceMonth.reset();
    return false;
}

// Rebuilds the page state from a details reply. The rows go in as banner, picker, coupon if
// offered, join button and tips, and the event comes last, once everything is in place.
void QVAddRateInfoMgr::handleUpdateList(const std::optional<nlohmann::json>& data) {
    auto parser = QVAddRateInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // The wheel is about to be reloaded, so an earlier choice no longer counts until
    // setWheelChoice is called again.
    hasWheelChoice_ = false;
    layerItem_ = parser->complianceLayerItem();
    // A separate copy is kept because the submit replies change layerItem_->status.
    layerShowStatus_ = layerItem_ ? layerItem_->status : 0;
    // An empty text leaves the previously known assets in place.
    if (!parser->addRateAssets().empty()) addRateAssetsString_ = parser->addRateAssets();

    itemList_->clear();
    itemList_->push_back(parser->bannerItem());
    auto page = addrateViewController_.lock();
    const auto pickerItem = parser->pickerItem();
    const auto goldItem = parser->experienceGoldItem();
    // Must run before the limited offer is applied below: it writes or clears the same two picker
    // fields and would wipe out the offer's terms.
    const bool couponOffered = presetChoosableCoupon(goldItem, pickerItem);
    if (page && page->fromWhichViewController() == KQVAddRateFromLimitedOffer) {
        if (const auto offer = page->experienceGoldListItem()) {
            pickerItem->buyExperienceAmount = offer->experienceGoldBuyAmount;
            pickerItem->buyExperienceMonth = offer->experienceGoldPeriod;
        }
    }
    itemList_->push_back(pickerItem);

    if (couponOffered) {
        // Sets the selection and the show flags. The row is added in either case, and
        // isShowExperienceGoldCell_ says whether it is shown.
        applyExperienceGold(goldItem, pickerItem);
        itemList_->push_back(goldItem);
    } else {
        // No coupon offered now (the last one may have gone with a purchase, or none may be
        // chosen): the page is as for a user without one, and none is sent.
        experienceGoldList_.clear();
        // The stored amount and period record are left alone here; hasWheelChoice_, already false,
        // marks them as not chosen.
        isShowExperienceGoldCell_ = false;
        isShowExperienceGoldCellDefaut_ = false;
        oldExperienceGoldId_.clear();
        nowExperienceGoldId_.clear();
    }

    itemList_->push_back(parser->joinBtnItem());
    itemList_->push_back(parser->tipsItem());
    operationItem_ = parser->operationItem();
    // Written to the shared account object, so it outlives this manager and is seen beyond this
    // page.
    QVUserAccount::sharedUserAccount().setEncodeName(parser->encodeName());
    addRateBuyStatus_ = parser->joinBtnItem()->addRateBuyStatus;
    // Set before the event because the page may read it while the callback runs.
    isReloadPickerView_ = true;
    send(QVAddRateInfoEventCodeReloadList);
}

// Chooses the starting amount, months and coupon, either from a limited offer or from the preset
// coupon. Call it after presetChoosableCoupon, whose values it reads.
void QVAddRateInfoMgr::applyExperienceGold(
    const std::shared_ptr<QVAddRateInfoExperienceGoldItem>& goldItem,
    const std::shared_ptr<QVAddRateInfoPickerItem>& pickerItem) {
    experienceGoldList_ = goldItem->experienceGoldList;
    // Starts an empty record so that the old period id cannot be sent with new months; only the
    // months are filled in here.
    selectPickerInfo_ = std::make_shared<QVAddRateInfoPickerInfo>();
    auto page = addrateViewController_.lock();
    // If the page is already gone or was opened another way there is no offer, and the preset
    // coupon is used.
    const auto offer = page && page->fromWhichViewController() == KQVAddRateFromLimitedOffer
                           ? page->experienceGoldListItem()
                           : nullptr;
    if (offer) {
        // A limited offer fixes amount and months: only a coupon within both may go with it,
        // the first such in the reply's order.
        // With none fitting the row stays hidden and no coupon goes with the purchase.
        isShowExperienceGoldCell_ = false;
        isShowExperienceGoldCellDefaut_ = false;
        oldExperienceGoldId_.clear();
        nowExperienceGoldId_.clear();
        selectAmount_ = offer->experienceGoldBuyAmount;
        selectPickerInfo_->holdingPeriodMonth = offer->experienceGoldPeriod;
        const QVMoney offerAmount = addRateMoney(offer->experienceGoldBuyAmount);
        const long long offerMonths = addRateMonths(offer->experienceGoldPeriod);
        // For an offer of 10000 and 6 months, a coupon asking 20000 and 3 months fails on the
        // amount and one asking 5000 and 12 months fails on the months, while one asking 10000 and
        // 6 months is taken, since equal values pass.
        for (const auto& coupon : experienceGoldList_) {
            if (!coupon || !coupon->mayGoWithAddRate()) continue;
            if (addRateMoney(coupon->experienceGoldBuyAmount) > offerAmount) continue;
            if (addRateMonths(coupon->experienceGoldPeriod) > offerMonths) continue;
            isShowExperienceGoldCell_ = true;
            isShowExperienceGoldCellDefaut_ = true;
            oldExperienceGoldId_ = coupon->experienceGoldId;
            nowExperienceGoldId_ = coupon->experienceGoldId;
            // Writes into the page's offer record, so its id and money now name the matched
            // coupon; its amount and months stay as they were.
            offer->experienceGoldId = coupon->experienceGoldId;
            offer->experienceGoldMoney = coupon->experienceGoldMoney;
            break;
        }
        return;
    }
    isShowExperienceGoldCell_ = true;
    isShowExperienceGoldCellDefaut_ = true;
    oldExperienceGoldId_ = goldItem->experienceGoldId;
    nowExperienceGoldId_ = goldItem->experienceGoldId;
    // Starts at the larger of the coupon's minimum and the plan's. With a plan minimum of 1000, a
    // coupon asking 5000 gives 5000 and one asking 500 gives 1000. The amounts are compared as
    // money, but the server's text is what gets stored.
    selectAmount_ =
        addRateMoney(pickerItem->buyExperienceAmount) > addRateMoney(pickerItem->minAmount)
            ? pickerItem->buyExperienceAmount.value_or(pickerItem->minAmount)
            : pickerItem->minAmount;
    // Only the months are known from the coupon; the matching period id has to come from the
    // wheel.
    selectPickerInfo_->holdingPeriodMonth = pickerItem->buyExperienceMonth;
}
