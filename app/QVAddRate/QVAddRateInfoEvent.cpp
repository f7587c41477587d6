/*
 * Drives one purchase from the coupon match to the result screen. The choices and purchase state
 * live in the shared manager (addRateInfoMgr_). The steps here read them, open the sheet, password
 * or SMS screen that is due, pack the confirmed values into a submit record and hand it out as an
 * event code through callBack_. The pay type must be set before a confirmation starts, because
 * both the kind of password check and the shape of the record depend on it. Screens and delayed
 * work hold this object weakly, so their callbacks do nothing once it is gone.
 */
#include "QVAddRate/QVAddRateInfoEvent.h"

#include <cmath>
#include <cstdio>

#include "QVAddRate/Controller/QVAddRateAssetsViewController.h"
#include "QVAddRate/Controller/QVAddRateExperienceGoldViewController.h"
#include "QVAddRate/Model/QVAddRateInfoEventCode.h"
#include "QVAddRate/Model/QVAddRateInfoMgr.h"
#include "QVAddRate/Model/QVAddRateInfoRecords.h"
#include "QVAddRate/QVAddRateInfoText.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVBuy/Controller/QVComplianceLayerViewController.h"
#include "QVBuy/Model/QVBuyRecords.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
// Card states of the routing answer that send the buyer to a card page.
constexpr std::uint64_t kEventCardNotBound = 0;
constexpr std::uint64_t kEventCardInReview = 1;
constexpr std::uint64_t kEventCardChanging = 4;
constexpr QVBindBankcardType kEventBindCardNoCard = 1000;

// Removes the space character only; tabs, dashes and other signs stay. "12 34-5" becomes "1234-5".
// Phone numbers pass through here before they are stored or submitted.
std::string eventWithoutBlanks(std::string text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

// "%.2f" of an amount, exact to the fen (the pay-check record's amount is a double).
std::string eventTwoDecimals(double amount) {
    // Rounding is needed because a double seldom holds a decimal exactly: 19.99 * 100 is
    // 1998.9999999999998, which a plain cast would cut to 1998 fen, while llround gives 1999.
    return QVMoney::fromFen(std::llround(amount * 100)).text();
}
}  // namespace

// The block runs before send returns, so a caller that goes on afterwards must expect that the
// page has already reacted. Without a block the event is dropped.
void QVAddRateInfoEvent::send(std::uint64_t code, const std::any& context) {
    if (callBack_) callBack_(code, context);
}

// Runs the step at once unless a layer with status 1 has to be shown first; then the layer screen
// receives the step and decides when it runs. The step also runs when the page is gone, so callers
// must check the page again inside it.
void QVAddRateInfoEvent::afterComplianceLayer(std::function<void()> then) {
    auto page = containerViewController();
    if (page && layerItem_ && layerItem_->status == 1) {
        QVComplianceLayerViewController::showInViewController(page, layerItem_, std::move(then));
        return;
    }
    then();
}

// The root navigation controller comes first and the page's own one is the fallback. With neither
// of them the screen is released without being shown.
void QVAddRateInfoEvent::pushOnRoot(const std::shared_ptr<ViewController>& screen) {
    if (!screen) return;
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (!nav) {
        if (auto page = containerViewController()) nav = page->navigationController();
    }
    if (nav) nav->pushViewController(screen, true);
}

void QVAddRateInfoEvent::layOver(const std::shared_ptr<ViewController>& child) {
    auto page = containerViewController();
    if (!page || !child) return;
    // Appears with the page on show: the sheet slides in, the SMS pop-up asks for its code.
    page->layChildOver(child);
}

// ---- Coupons

bool QVAddRateInfoEvent::isMatchConditionExperienceGoldWithAmount(const std::string& amount,
                                                                  const std::string& month) {
    // Walks the coupons in list order and takes the first that fits, not the most valuable. With
    // coupons of 10000 for 3 months and 1000 for 1 month, a choice of 5000 for 2 months fails the
    // first and gets the second. Amount and months must both reach the coupon's minimum, and the
    // coupon itself must allow this use. It also writes the match into the manager, unless a
    // coupon picked by hand is being kept.
    if (!addRateInfoMgr_) return false;
    // The walk uses its own copy of the list, so replacing the manager's list meanwhile cannot
    // disturb it.
    const auto list = addRateInfoMgr_->experienceGoldList();
    const auto money = QVAddRateMoney(amount);
    const long months = QVAddRateMonths(month);
    // True while a coupon picked on the coupon list has priority. The walk then only answers
    // whether something fits and leaves the current id and the rows alone.
    const bool back = addRateInfoMgr_->isBackExperienceGold();
    for (const auto& coupon : list) {
        if (!coupon) continue;
        const auto least = QVAddRateMoney(coupon->experienceGoldBuyAmount);
        // Both amounts are optional: if either text yields no amount, this coupon does not fit,
        // and the checks before the comparison keep an empty value from being read.
        const bool fits = money && least && *money >= *least &&
                          months >= QVAddRateMonths(coupon->experienceGoldPeriod) &&
                          coupon->mayGoWithAddRate();
        if (fits) {
            if (!back) changeDataSourceWithMatchItemEvent(coupon);
            return true;
        }
        // Cleared at each coupon that fails and set again by a later one that fits, so after a
        // walk without a match the id is empty. An empty list leaves the id as it was.
        if (!back) addRateInfoMgr_->setNowExperienceGoldId("");
    }
    return false;
}

// Makes this coupon the current one and copies its terms into the picker row and the coupon row.
// Only the data change here; redrawing is left to the caller.
void QVAddRateInfoEvent::changeDataSourceWithMatchItemEvent(
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& item) {
    if (!addRateInfoMgr_ || !item) return;
    addRateInfoMgr_->setNowExperienceGoldId(item->experienceGoldId);
    int changed = 0;
    // The cast by pointer gives null for a row of another kind instead of throwing. The rows hold
    // shared pointers, so writing through them changes the very objects the page's list refers to.
    for (auto& row : *addRateInfoMgr_->itemList()) {
        if (auto* picker = std::any_cast<std::shared_ptr<QVAddRateInfoPickerItem>>(&row)) {
            if (!*picker) continue;
            (*picker)->buyExperienceAmount = item->experienceGoldBuyAmount;
            (*picker)->buyExperienceMonth = item->experienceGoldPeriod;
            ++changed;
        } else if (auto* gold =
                       std::any_cast<std::shared_ptr<QVAddRateInfoExperienceGoldItem>>(&row)) {
            if (!*gold) continue;
            (*gold)->experienceGoldMoney = item->experienceGoldMoney;
            (*gold)->experienceGoldId = item->experienceGoldId;
            ++changed;
        }
        // One picker row and one coupon row make two changes; the remaining rows need no visit.
        if (changed == 2) break;
    }
}

// Shows, changes or hides the coupon row after the wheel moved. The old id is the coupon last put
// on show and the now id is the current match. Old "" and now "A" brings the row in, "A" and "A"
// leaves it alone, and no match with an empty now id takes it out.
void QVAddRateInfoEvent::handleExperienceGoldCellWithAmount(
    const std::string& amount, const std::string& month, const IndexPath& indexPath,
    const std::shared_ptr<TableView>& tableView) {
    if (!addRateInfoMgr_ || !tableView) return;
    // The coupon row is looked for directly below the picker row that indexPath names, so the
    // order of the rows matters here.
    const IndexPath goldPath{indexPath.section, indexPath.row + 1};
    if (goldPath.row >= static_cast<long>(addRateInfoMgr_->itemList()->size())) return;
    auto mgr = addRateInfoMgr_;
    // Ends the priority of a hand-picked coupon once it is on show. Right after a pick the ids
    // still differ, so that call keeps the pick; once the row has been updated they are equal, and
    // the next call matches freely again.
    if (mgr->oldExperienceGoldId() == mgr->nowExperienceGoldId())
        mgr->setIsBackExperienceGold(false);
    const bool fits = isMatchConditionExperienceGoldWithAmount(amount, month);
    auto cell = tableView->cellForRowAtIndexPath(goldPath);
    std::weak_ptr<TableView> weakTable = tableView;
    std::weak_ptr<QVAddRateInfoMgr> weakMgr = mgr;
    if (fits && mgr->oldExperienceGoldId() != mgr->nowExperienceGoldId()) {
        // Runs after the fade, when the page may have closed, hence the weak manager and table.
        // The old id is moved up only here; until then another call still sees two different ids
        // and starts the update again.
        auto finish = [weakMgr, weakTable, goldPath, cell](bool) {
            auto m = weakMgr.lock();
            if (!m) return;
            m->setIsShowExperienceGoldCell(true);
            m->setOldExperienceGoldId(m->nowExperienceGoldId());
            if (cell) cell->setHidden(true);
            if (auto table = weakTable.lock())
                table->reloadRowsAtIndexPaths({goldPath}, TableViewRowAnimation::None);
        };
        // The table may have no cell for this path, for example when the row is scrolled out of
        // view. There is nothing to fade then, but the state must still be brought up to date.
        if (cell)
            View::animateWithDuration(
                KQVAddRateCouponFadeDuration, [cell] { cell->setAlpha(1); }, finish);
        else
            finish(true);
    } else if (!fits && mgr->nowExperienceGoldId().empty()) {
        // A coupon was shown and none applies any more.
        auto finish = [weakMgr, weakTable, goldPath, cell](bool) {
            auto m = weakMgr.lock();
            if (!m) return;
            m->setIsShowExperienceGoldCell(false);
            m->setOldExperienceGoldId(m->nowExperienceGoldId());
            if (cell) cell->setHidden(true);
            if (auto table = weakTable.lock())
                table->reloadRowsAtIndexPaths({goldPath}, TableViewRowAnimation::Automatic);
        };
        if (cell)
            View::animateWithDuration(
                KQVAddRateCouponFadeDuration, [cell] { cell->setAlpha(0); }, finish);
        else
            finish(true);
    }
}

// The manager's current coupon id goes along so that the list knows which one is selected. The
// choice comes back through the block, which does nothing if this object has gone in the meantime.
void QVAddRateInfoEvent::handleJumpExperienceGoldList(const std::any&) {
    if (!addRateInfoMgr_) return;
    auto list = ViewController::make<QVAddRateExperienceGoldViewController>();
    list->setExperienceGoldList(addRateInfoMgr_->experienceGoldList());
    list->setSelectedExperienceGoldId(addRateInfoMgr_->nowExperienceGoldId());
    std::weak_ptr<QVAddRateInfoEvent> weakSelf = weak_from_this();
    list->setSelectedItemBlock([weakSelf](std::shared_ptr<QVAddRateExperienceGoldListItem> item) {
        if (auto self = weakSelf.lock())
            self->handleDataSourceWithBackExperienceGoldItemEvent(item);
    });
    pushOnRoot(list);
}

void QVAddRateInfoEvent::handleDataSourceWithBackExperienceGoldItemEvent(
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& item) {
    if (!addRateInfoMgr_ || !item) return;
    const auto info = addRateInfoMgr_->selectPickerInfo();
    const std::string month = info ? QVAddRateText(info->holdingPeriodMonth) : "";
    // Coupon, months and amount must all be unchanged for the early return. The amounts are
    // compared as texts, so "1000" and "1000.00" count as different and lead to a reload.
    if (addRateInfoMgr_->nowExperienceGoldId() == item->experienceGoldId &&
        month == item->experienceGoldPeriod &&
        addRateInfoMgr_->selectAmount() == item->experienceGoldBuyAmount) {
        addRateInfoMgr_->setIsBackExperienceGold(false);
        return;
    }
    // The flag goes up before the rows change and the table reloads, so that a match run during
    // the reload cannot replace the picked coupon with the first fitting one. The picker's reload
    // mark is likewise set first, so that the page finds it when it rebuilds the row.
    addRateInfoMgr_->setIsBackExperienceGold(true);
    changeDataSourceWithMatchItemEvent(item);
    addRateInfoMgr_->setIsReloadPickerView(true);
    if (auto page = addRateInfoNetEventInterface()) page->reloadTableView();
}

// ---- Card pages and pay way

void QVAddRateInfoEvent::handleAddRateInfoUserStatusEvent(std::uint64_t status, const std::any&) {
    // Each known card state leads to one screen; another status opens nothing.
    std::shared_ptr<ViewController> screen;
    switch (status) {
        case kEventCardNotBound:
            screen = QVAppRoutes::makeScreen(KQVBindCardViewControllerName,
                                             QVBindBankcardType(kEventBindCardNoCard));
            break;
        case kEventCardInReview:
            screen = QVAppRoutes::makeScreen(KQVBindCardStatusViewControllerName,
                                             QVBankCardCheckingType(0));
            break;
        case kEventCardChanging:
            screen = QVAppRoutes::makeScreen(KQVMyBankCardsViewControllerName);
            break;
        default:
            return;
    }
    if (!screen) return;
    // Here the main screen's navigation controller is preferred and the root one is the fallback.
    auto main = QVAppRoutes::shared().mainViewController();
    auto nav = main ? main->navigationController() : nullptr;
    if (!nav) nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (nav) nav->pushViewController(screen, true);
}

// Shows the pay ways and turns the buyer's choice into the next step. In both paying branches that
// step is handed to the sheet's hide call as its completion.
void QVAddRateInfoEvent::showTurnInWayViewController(
    std::shared_ptr<QVAddRateTurnInWayRowList> turnInWayList) {
    auto page = containerViewController();
    if (!page || !addRateInfoMgr_) return;
    auto sheet = ViewController::make<QVAddRateTurnInWayViewController>();
    sheet->setTurnInWayList(std::move(turnInWayList));
    std::weak_ptr<QVAddRateInfoEvent> weakSelf = weak_from_this();
    // The sheet owns this block, so a strong reference to the sheet inside it would keep the sheet
    // alive for good.
    std::weak_ptr<QVAddRateTurnInWayViewController> weakSheet = sheet;
    sheet->setTurnInBlock([weakSelf, weakSheet](std::uint64_t paymentStyle) {
        auto self = weakSelf.lock();
        auto sheet = weakSheet.lock();
        if (!self || !sheet) return;
        if (paymentStyle == KQVTurnInWayClosed) {
            sheet->hideTurnInWayViewController(nullptr);
        } else if (paymentStyle == KQVTurnInWayBalance) {
            sheet->hideTurnInWayViewController([weakSelf] {
                auto s = weakSelf.lock();
                if (!s || !s->addRateInfoMgr_) return;
                // Must be set before the confirmation starts: checkPaymentPwdType and
                // submitAfterConfirmation both read it, and a stale value would choose the other
                // kind of check and record.
                s->addRateInfoMgr_->setAddRatePaymentVerifiType(KQVAddRatePaymentVerifiTypeBalance);
                s->handleAddratePaymentActionEvent();
            });
        } else {
            // Every style other than closed and balance lands here. No confirmation is asked yet;
            // the routing check comes first.
            sheet->hideTurnInWayViewController([weakSelf] {
                if (auto s = weakSelf.lock()) s->send(QVAddRateInfoEventCodeCheckRoutingStatus);
            });
        }
    });
    addRateInfoMgr_->setAddRateTurnInWayViewController(sheet);
    layOver(sheet);
}

// ---- Confirmation

std::uint64_t QVAddRateInfoEvent::checkPaymentPwdType() const {
    // Without a manager the answer is the non-balance type. Biometrics and the password pop-up
    // both take the type from here, so a purchase that falls back from one to the other keeps the
    // same kind.
    const bool balance = addRateInfoMgr_ && addRateInfoMgr_->addRatePaymentVerifiType() ==
                                                KQVAddRatePaymentVerifiTypeBalance;
    return balance ? QVCheckPaymentPwdTypeAddRateFromBalance : QVCheckPaymentPwdTypeAddRate;
}

// Starts the confirmation: biometrics when available for payments, otherwise the payment password
// directly.
void QVAddRateInfoEvent::handleAddratePaymentActionEvent(const std::any& object) {
    if (!QVTouchID::touchIDPaymentAvailable()) {
        showPayPasswordViewController(object);
        return;
    }
    std::weak_ptr<QVAddRateInfoEvent> weakSelf = weak_from_this();
    QVTouchID::sharedInstance().handleTouchIDEvent(
        QVTouchIDActionTypePayment, checkPaymentPwdType(),
        [weakSelf](bool success, QVTouchIDFailureType failureType,
                   const std::optional<std::string>& result) {
            // Copied because result is only a reference into the callback, while the posted step
            // runs later. A missing result becomes an empty text.
            const std::string value = result.value_or("");
            // Failures may come from another queue: every reaction runs on the main one.
            platform::RunLoop::main().post([weakSelf, success, failureType, value] {
                if (auto self = weakSelf.lock())
                    self->handlePayByTouchIDCompletion({}, success, failureType, value);
            });
        });
}

void QVAddRateInfoEvent::handlePayByTouchIDCompletion(const std::any&, bool boolValue,
                                                      QVTouchIDFailureType touchIDFailureType,
                                                      const std::string& resultString) {
    // On success the result text serves as the pay token, and "1" marks the confirmation as
    // biometric.
    if (boolValue) {
        submitAfterConfirmation(resultString, "1");
        return;
    }
    std::weak_ptr<QVAddRateInfoEvent> weakSelf = weak_from_this();
    // Two failures lead to the password after a short delay and a cancelled passcode asks the
    // buyer first. Any other failure ends the attempt without a submit.
    switch (touchIDFailureType) {
        case QVTouchIDFailureTypeNotAvailable:
        case QVTouchIDFailureTypeUsePassword:
            platform::RunLoop::main().postDelayed(KQVAddRateTouchIDRetryDelay, [weakSelf] {
                if (auto self = weakSelf.lock()) self->showPayPasswordViewController();
            });
            break;
        case QVTouchIDFailureTypePasscodeCancel: {
            auto page = containerViewController();
            if (!page) return;
            QVAlertViewMgr::showAlertView(
                page, QVTouchID::titleWord() + "验证失败，使用支付密码验证？", "",
                KQVAddRateUsePasswordTitle,
                [weakSelf] {
                    if (auto self = weakSelf.lock()) self->showPayPasswordViewController();
                },
                KQVAddRateCancelTitle, [] {});
            break;
        }
        default:
            break;
    }
}

void QVAddRateInfoEvent::showPayPasswordViewController(const std::any&) {
    auto page = containerViewController();
    if (!page || !paymentMgr_ || !addRateInfoMgr_) return;
    auto item = std::make_shared<QVPaymentPasswordItem>();
    const auto amount = QVAddRateMoney(addRateInfoMgr_->selectAmount());
    // An amount text that cannot be read as money is shown unchanged, so the pop-up still names
    // what the buyer chose.
    item->amount = (amount ? amount->groupedText() : addRateInfoMgr_->selectAmount()) + "元";
    item->actionType = std::string(KQVAddRatePasswordActionType);
    item->checkPaymentPwdType = checkPaymentPwdType();
    paymentMgr_->showPasswordInViewController(page, item, QVBindBankcardType(0));
}

// Biometric and password confirmations meet here. The pay type decides between two records with
// different keys: the balance record carries the coupon id, the other one does not.
void QVAddRateInfoEvent::submitAfterConfirmation(const std::string& payToken,
                                                 const std::string& passwordType) {
    if (!addRateInfoMgr_) return;
    auto mgr = addRateInfoMgr_;
    const auto info = mgr->selectPickerInfo();
    // Without a chosen period the id is sent as an empty text.
    const std::string periodId = info ? QVAddRateText(info->holdingPeriodId) : "";
    if (mgr->addRatePaymentVerifiType() == KQVAddRatePaymentVerifiTypeBalance) {
        // A balance payment is only sent for the user who confirmed it.
        if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
        // Comes after the login check, so a logged-out return does not leave a loading state with
        // no request to end it.
        send(QVAddRateInfoEventCodeShowLoading);
        QVAddRateSubmitRecord record = {
            {KQVAddRateHoldingPeriodIdKey, periodId},
            {KQVAddRateMoneyKey, mgr->selectAmount()},
            {KQVAddRateExperienceGoldIdKey, mgr->nowExperienceGoldId()},
            {KQVAddRatePayTokenKey, payToken},
            {KQVAddRatePasswordTypeKey, passwordType},
        };
        send(QVAddRateInfoEventCodeTurnInByBalance, record);
        return;
    }
    // These four values correspond to the arguments of the manager's
    // turnInAddRateNetRequestWithAmount.
    QVAddRateSubmitRecord record = {
        {KQVAddRateSelectAmountKey, mgr->selectAmount()},
        {KQVAddRatePeriodIdKey, periodId},
        {KQVAddRatePayTokenKey, payToken},
        {KQVAddRatePasswordTypeKey, passwordType},
    };
    send(QVAddRateInfoEventCodeTurnInByAgent, record);
}

void QVAddRateInfoEvent::handlePaymentPasswordStringCompletion(const std::string& payToken) {
    submitAfterConfirmation(payToken, "0");
}

void QVAddRateInfoEvent::handleShowFirstBuyWithSms(const std::shared_ptr<ViewController>& page,
                                                   const std::shared_ptr<QVPayCheckInfo>& info) {
    // The amount is the buyer's current choice, while the phone number and buy token come from the
    // pay check.
    if (!page || !info || !paymentMgr_ || !addRateInfoMgr_) return;
    auto item = std::make_shared<QVFirstBuyParameterItem>();
    item->amount = addRateInfoMgr_->selectAmount();
    item->businessType = QVFirstBuyBusinessTypeAddRate;
    item->phoneNumber = info->phoneNumber;
    item->buyToken = info->buyToken;
    paymentMgr_->handleShowFirstBuyWithSmsEvent(item, page);
}

void QVAddRateInfoEvent::handleFirstBuyWithSmsVerifyCompletion(const std::string& payToken,
                                                               const std::string&) {
    // A first purchase confirmed by SMS goes out through the agent submit whatever pay type is
    // stored. It shares password type "0" with the payment password; the second argument is not
    // used.
    if (!addRateInfoMgr_) return;
    const auto info = addRateInfoMgr_->selectPickerInfo();
    QVAddRateSubmitRecord record = {
        {KQVAddRateSelectAmountKey, addRateInfoMgr_->selectAmount()},
        {KQVAddRatePeriodIdKey, info ? QVAddRateText(info->holdingPeriodId) : ""},
        {KQVAddRatePayTokenKey, payToken},
        {KQVAddRatePasswordTypeKey, "0"},
    };
    send(QVAddRateInfoEventCodeTurnInByAgent, record);
}

void QVAddRateInfoEvent::showSmsViewController(const std::shared_ptr<QVPayCheckInfo>& info) {
    auto page = containerViewController();
    if (!page || !info || !addRateInfoMgr_) return;
    auto popUp = ViewController::make<QVPaymentMessageValidationViewController>();
    popUp->setPaymentMessageValidationType(QVPaymentMessageValidationTypeAddRate);
    std::string amount = addRateInfoMgr_->selectAmount();
    std::string buyToken = addRateInfoMgr_->buyTokenString();
    // Amount and buy token change together so that they stay a pair. If the check says 500 while
    // "1000" is selected, the pop-up works on "500.00" with the check's token; with no positive
    // amount both come from the manager.
    if (info->payAmount > 0) {
        amount = eventTwoDecimals(info->payAmount);
        buyToken = info->buyToken;
    }
    std::weak_ptr<QVAddRateInfoEvent> weakSelf = weak_from_this();
    std::weak_ptr<QVPaymentMessageValidationViewController> weakPopUp = popUp;
    // Amount and token are captured by value: what is submitted later is what the pop-up was
    // opened with, even if the manager's values change in between.
    popUp->setPaymentMessageValidationViewControllerInputSmsCodeCompletion(
        [weakSelf, weakPopUp, amount, buyToken](const std::string& code, const std::string& orderNo,
                                                const std::string& phoneNumber) {
            if (auto self = weakSelf.lock())
                self->handlePaymentMessageValidationViewControllerInputSmsCodeCompletion(
                    weakPopUp.lock(), code, orderNo, amount, buyToken, phoneNumber);
        });
    popUp->setPaymentMessageValidationViewControllerToastCompletion(
        [weakSelf](const std::string& text) {
            auto self = weakSelf.lock();
            if (!self) return;
            // The swipe back is enabled again before the toast is raised.
            self->handleSetInteractivePopGestureRecognizerEnable(true);
            self->send(QVAddRateInfoEventCodeShowToast, text);
        });
    popUp->setPaymentMessageValidationViewControllerFailureCompletion(
        [weakSelf](const std::string& text) {
            if (auto self = weakSelf.lock()) self->handleShowBuyFailEvent(text);
        });
    popUp->setPayCheckInfo(info);
    // Dividing by 100.0 keeps the fen: 1250 fen give 12.5 yuan, where a whole-number division
    // would give 12.
    popUp->setRechargeAmount(QVAddRateMoney(amount).value_or(QVMoney()).fen() / 100.0);
    // Stored before the pop-up appears because the submit reads the phone number from the manager.
    // A number reported with the code replaces it.
    addRateInfoMgr_->setPhoneNumberString(info->phoneNumber);
    // Lets a later warning text or a cancel find the pop-up that is on show.
    addRateInfoMgr_->setPaymentMessageValidationViewController(popUp);
    layOver(popUp);
}

void QVAddRateInfoEvent::handlePaymentMessageValidationViewControllerInputSmsCodeCompletion(
    const std::shared_ptr<QVPaymentMessageValidationViewController>& popUp,
    const std::string& smsCode, const std::string& orderNo, const std::string& amountStr,
    const std::string& buyToken, const std::string& phoneNumber) {
    if (!addRateInfoMgr_) return;
    // An empty number keeps the one stored when the pop-up was opened.
    if (!phoneNumber.empty())
        addRateInfoMgr_->setPhoneNumberString(eventWithoutBlanks(phoneNumber));
    handlePaySmsCodeCompletion(smsCode, orderNo, amountStr, buyToken, popUp);
}

void QVAddRateInfoEvent::handlePaySmsCodeCompletion(
    const std::string& smsCode, const std::string& orderNo, const std::string& amountStr,
    const std::string& buyToken,
    const std::shared_ptr<QVPaymentMessageValidationViewController>& payViewController) {
    if (!addRateInfoMgr_) return;
    auto mgr = addRateInfoMgr_;
    // The pop-up reports an empty code only when the buyer cancelled it (an empty entry is
    // refused on the pop-up itself): nothing is paid then.
    if (QVSafety::isBlankString(smsCode)) {
        // The manager lets go only of the pop-up that was cancelled; if it already holds another
        // one, that one stays.
        if (payViewController && mgr->paymentMessageValidationViewController() == payViewController)
            mgr->setPaymentMessageValidationViewController(nullptr);
        handleSetInteractivePopGestureRecognizerEnable(true);
        return;
    }
    mgr->setSmsCodeString(smsCode);
    // A blank order number does not wipe the one stored earlier, so the record below can still
    // carry it.
    if (!QVSafety::isBlankString(orderNo)) mgr->setOrderNoString(orderNo);
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    send(QVAddRateInfoEventCodeShowLoading);
    const auto info = mgr->selectPickerInfo();
    // The signature is the login token encrypted with RSA. If the encryption gives no result, the
    // field is sent empty.
    const auto sign = QVAppSign::encryptWithRSA(QVUserAccount::sharedUserAccount().token());
    // The pop-up is held weakly by its completion and may be gone by now; the quick code is 0
    // then.
    const long quickCode =
        payViewController ? static_cast<long>(payViewController->quickCode()) : 0;
    // Amount and buy token are those handed over by the pop-up, while period and coupon are read
    // from the manager at this moment. The pay token is empty because the SMS code takes its
    // place.
    QVAddRateSubmitRecord record = {
        {KQVAddRateHoldingPeriodIdKey, info ? QVAddRateText(info->holdingPeriodId) : ""},
        {KQVAddRateMoneyKey, amountStr},
        {KQVAddRateExperienceGoldIdKey, mgr->nowExperienceGoldId()},
        {KQVAddRatePayTokenKey, ""},
        {KQVAddRateBuyTokenKey, buyToken},
        {KQVAddRatePhoneNumberKey, eventWithoutBlanks(mgr->phoneNumberString())},
        {KQVAddRatePhoneNumberTypeKey, "1"},
        {KQVAddRateSmsCodeKey, mgr->smsCodeString()},
        {KQVAddRateOrderNoKey, mgr->orderNoString()},
        {KQVAddRateQuickCodeKey, std::to_string(quickCode)},
        {KQVAddRateSignKey, sign.value_or("")},
    };
    send(QVAddRateInfoEventCodeTurnInByQuick, record);
}

// Shows a text on the open SMS pop-up; an empty text clears the label and hides the mark. In both
// cases the code field is emptied and focused, so the buyer can type a new code at once.
void QVAddRateInfoEvent::handleWarningLabelContentEvent(const std::string& text) {
    if (!addRateInfoMgr_) return;
    auto popUp = addRateInfoMgr_->paymentMessageValidationViewController();
    if (!popUp) return;
    (void)popUp->view();
    if (auto label = popUp->warningLabel()) label->setText(text);
    if (auto mark = popUp->warningIndexImageView()) mark->setHidden(text.empty());
    if (auto field = popUp->verifyCodeTextField()) {
        field->setText("");
        field->becomeFirstResponder();
    }
}

void QVAddRateInfoEvent::handleSetInteractivePopGestureRecognizerEnable(bool enable) {
    // If the root controller is of another class the cast gives null and the call has no effect.
    if (auto nav = std::dynamic_pointer_cast<QVNavigationController>(
            QVAppRoutes::shared().rootNavigationCotroller()))
        nav->setInteractivePopGestureRecognizerEnable(enable);
}

// ---- Outcomes

void QVAddRateInfoEvent::handleShowExchangeQuickRechargePaymentViewEvent(
    const std::shared_ptr<QVBuyFailedInfo>& failedInfo,
    const std::shared_ptr<QVPayCheckInfo>& payCheckInfo) {
    // Offers another way to pay after a failed purchase. Accepting opens the SMS pop-up with the
    // given check data and then closes the dialog; without check data it only closes.
    auto page = containerViewController();
    if (!page || !failedInfo) return;
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(failedInfo->failedTitle, failedInfo->failedDescription);
    dialog->setOKButtonTitle(failedInfo->failedButtonStr,
                             std::string(KQVAddRateExchangeCancelTitle));
    std::weak_ptr<QVAddRateInfoEvent> weakSelf = weak_from_this();
    // The dialog owns both button blocks, so they refer to it weakly to avoid keeping it alive.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weakSelf, weakDialog, payCheckInfo](QVSender) {
        if (auto self = weakSelf.lock(); self && payCheckInfo)
            self->showSmsViewController(payCheckInfo);
        if (auto d = weakDialog.lock()) d->hidden();
    });
    dialog->setCancelButtonBlock([weakDialog](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
    });
    dialog->showInViewController(page);
}

void QVAddRateInfoEvent::handleEnterResultSuccessEvent(
    QVAddRateHandleResultItemList completeArray, std::shared_ptr<QVBuyActivityItem> activityItem,
    std::int64_t tradeResultType, std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo,
    const std::string& businessId) {
    // Opens the success screen, after the compliance layer if one is due. The screen is built
    // first and captured strongly, so it survives while the layer is up.
    if (!containerViewController()) return;
    auto success = ViewController::make<QVTradeResultSuccessViewController>();
    success->setCompleteArray(std::move(completeArray));
    success->setActivityItem(std::move(activityItem));
    success->setTradeResultType(static_cast<QVTradeResultType>(tradeResultType));
    success->setSevenDayBtnInfo(std::move(sevenDayBtnInfo));
    success->setBusinessId(businessId);
    // Takes effect immediately, so swiping back is already off while the compliance layer is still
    // showing.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    std::weak_ptr<QVAddRateInfoEvent> weakSelf = weak_from_this();
    afterComplianceLayer([weakSelf, success] {
        auto self = weakSelf.lock();
        // Checked again because the page may have closed while the layer was up; the result is not
        // pushed then.
        if (self && self->containerViewController()) self->pushOnRoot(success);
    });
}

// Takes the same path as the success screen, through the compliance layer and a second check of
// the page, but leaves the swipe-back setting alone.
void QVAddRateInfoEvent::handleShowBuyFailEvent(const std::string& text) {
    if (!containerViewController()) return;
    auto fail = ViewController::make<QVTradeResultFailViewController>();
    fail->setTitleText(text);
    std::weak_ptr<QVAddRateInfoEvent> weakSelf = weak_from_this();
    afterComplianceLayer([weakSelf, fail] {
        auto self = weakSelf.lock();
        if (self && self->containerViewController()) self->pushOnRoot(fail);
    });
}

void QVAddRateInfoEvent::handleNavigationBarRightButtonEvent(QVSender) {
    // Recorded before the check, so the tap is counted even when there is no assets text and
    // nothing opens.
    QVBuriedPointTool::regularModuleBuriedPointEvent("regular01008");
    if (!addRateInfoMgr_ || addRateInfoMgr_->addRateAssetsString().empty()) return;
    auto assets = ViewController::make<QVAddRateAssetsViewController>();
    assets->setAddRateAssets(addRateInfoMgr_->addRateAssetsString());
    pushOnRoot(assets);
}

void QVAddRateInfoEvent::showLoginViewController() {
    // No jump after the login (login enter type 0).
    QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(0);
}
