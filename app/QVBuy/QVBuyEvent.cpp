/*
 * Leads a purchase through its confirmation and on to its outcome. The kind of pay check selects
 * biometrics or password, the bank-SMS pop-up, or the payment manager's first-purchase flow; a
 * password or biometric result goes back to the page, which is reached through
 * buyNetEventInterface. Success, failure and toast outcomes pass through afterComplianceLayer, so
 * the overlay can come before them. The last amount and pay check are kept in members, because
 * fallbacks run long after the call that started them. Callbacks that need the event hold it
 * weakly and do nothing once it is gone.
 */
#include "QVBuy/QVBuyEvent.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVBuy/Controller/QVComplianceLayerViewController.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
// Shown when a route name yields no screen, so the user still gets an answer.
constexpr const char kBuyEventNoScreenToast[] = "您请求的服务暂无响应";

std::string buyReplaceLineMarks(std::string text) {
    // Each pair becomes one line break, and the search resumes just after it: "a##b" turns into
    // "a", a break, "b", while "###" leaves one "#" behind the break.
    for (auto at = text.find("##"); at != std::string::npos; at = text.find("##", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

void buyToastOver(const std::shared_ptr<ViewController>& page, const std::string& text,
                  double delay) {
    // An empty message shows nothing. The SMS pop-up's toast callback may bring one, and its other
    // work must still be done.
    if (!page || text.empty()) return;
    QVToastView::sharedToastViewWithText(text)->showInView(page->view(), delay);
}
}  // namespace

// Runs the next step after the overlay when the layer record has status 1, and otherwise at once,
// inside this call. Callers must therefore have everything ready before calling.
void QVBuyEvent::afterComplianceLayer(std::function<void()> then) {
    auto page = containerViewController();
    if (page && layerItem_ && layerItem_->status == 1) {
        QVComplianceLayerViewController::showInViewController(page, layerItem_, std::move(then));
        return;
    }
    // Also reached when the page is gone, so the step itself has to cope with a missing page.
    then();
}

// Accepts a null screen, so a route that makes nothing can be passed in directly; a page outside a
// navigation controller is ignored too.
void QVBuyEvent::pushScreen(const std::shared_ptr<ViewController>& screen) {
    auto page = containerViewController();
    if (!page || !screen) return;
    if (auto nav = page->navigationController()) nav->pushViewController(screen, true);
}

// Adds the child to the page itself instead of pushing it, so the page stays in place beneath the
// pop-up.
void QVBuyEvent::layOver(const std::shared_ptr<ViewController>& child) {
    auto page = containerViewController();
    if (!page || !child) return;
    // Appears with the page on show: the sheet slides in, the SMS pop-up asks for its code.
    page->layChildOver(child);
}

// ---- Confirmation

void QVBuyEvent::handleBuyPaymentActionEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo,
                                             QVMoney amount) {
    // Stored before any prompt: the password fallbacks below read these members when they finally
    // run, not the arguments of this call.
    amount_ = amount;
    payCheckInfo_ = payCheckInfo;
    if (!QVTouchID::touchIDPaymentAvailable()) {
        handleShowPayPasswordEvent(payCheckInfo, amount);
        return;
    }
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    QVTouchID::sharedInstance().handleTouchIDEvent(
        QVTouchIDActionTypePayment, QVCheckPaymentPwdTypeBuy,
        [weakSelf](bool success, QVTouchIDFailureType failureType,
                   const std::optional<std::string>& result) {
            // Copied to a plain string, because the referenced result need not outlive this
            // callback while the posted block runs later.
            const std::string value = result.value_or("");
            // The biometric module may answer from another queue: act on the main one.
            platform::RunLoop::main().post([weakSelf, success, failureType, value] {
                auto self = weakSelf.lock();
                if (!self) return;
                if (success) {
                    // Type 2 marks the value as a biometric token; the password sheet sends type
                    // 1. The two must not be swapped, as the submit request passes the type on
                    // beside the value.
                    if (auto page = self->buyNetEventInterface()) page->password(value, 2);
                    return;
                }
                // Choosing the password opens the sheet after a delay, without a further question.
                // The event can vanish during that delay, so it is locked once more.
                if (failureType == QVTouchIDFailureTypeUsePassword) {
                    QVBuriedPointTool::buyModuleBuriedPointEvent("buy015");
                    platform::RunLoop::main().postDelayed(KQVTouchIDRestartDelay, [weakSelf] {
                        if (auto s = weakSelf.lock())
                            s->handleShowPayPasswordEvent(s->payCheckInfo_, s->amount_);
                    });
                } else if (failureType == QVTouchIDFailureTypePasscodeCancel) {
                    // A cancelled passcode does not lead straight to the password: the user is
                    // asked first, and declining ends the attempt. Failure types other than these
                    // two do nothing here.
                    auto page = self->containerViewController();
                    if (!page) return;
                    QVAlertViewMgr::showAlertView(
                        page, QVTouchID::titleWord() + "验证失败，使用支付密码验证？", "",
                        KQVBuyUsePasswordTitle,
                        [weakSelf] {
                            if (auto s = weakSelf.lock())
                                s->handleShowPayPasswordEvent(s->payCheckInfo_, s->amount_);
                        },
                        KQVBuyTipCancelTitle, [] {});
                }
            });
        });
}

// Makes a new sheet on each call and shows it over the page. The sheet returns its result through
// callbacks, so this method ends before a password has been entered.
void QVBuyEvent::handleShowPayPasswordEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo,
                                            QVMoney amount) {
    auto page = containerViewController();
    if (!page) return;
    (void)payCheckInfo;
    auto popUp = ViewController::make<QVPayPasswordViewController>();
    popUp->setActionType(KQVBuyPasswordActionText);
    popUp->setAmountText(amount.groupedText() + "元");
    popUp->setCheckPaymentPwdType(QVCheckPaymentPwdTypeBuy);
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    popUp->setPayPasswordBuyCallBackBlock([weakSelf](const std::string& md5) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Type 1 tells the page that the value is the MD5 of a payment password.
        if (auto target = self->buyNetEventInterface()) target->password(md5, 1);
    });
    // The forgotten-password path belongs to the payment manager; without one the tap has no
    // effect.
    popUp->setPasswordForgetBlock([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->paymentMgr_) return;
        self->paymentMgr_->handleForgetPassword(self->containerViewController());
    });
    payPasswordViewController_ = popUp;
    popUp->showInViewController(page);
}

void QVBuyEvent::handleShowSmsViewEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo,
                                        QVMoney amount) {
    // Kept as well as passed on, since handlePaymentPasswordPayCheckInfo reopens the SMS step with
    // the stored amount.
    amount_ = amount;
    payCheckInfo_ = payCheckInfo;
    auto page = containerViewController();
    if (!page) return;
    // One parameter object carries both the input of the pop-up and the callbacks for its possible
    // endings; it has to be complete before the screen is made from it.
    auto parameter = std::make_shared<QVBuySmsScreenParameter>();
    parameter->payCheckInfo = payCheckInfo;
    parameter->amount = amount;
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    parameter->success = [weakSelf](QVAddRateHandleResultItemList rows,
                                    std::shared_ptr<QVBuyActivityItem> activity,
                                    std::shared_ptr<QVBuySubmitBuyResultShareInfo> shareInfo,
                                    std::shared_ptr<QVBuySubmitBuyResultItem> resultItem,
                                    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo) {
        if (auto self = weakSelf.lock())
            self->handleShowBuyResultEvent(std::move(rows), std::move(activity),
                                           std::move(shareInfo), std::move(resultItem),
                                           std::move(sevenDayBtnInfo));
    };
    parameter->toast = [weakSelf](const std::string& message) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Undoes the switch-off made when the pop-up was laid over the page. It comes before the
        // toast, so even an empty message gives the back swipe back.
        self->handleSetInteractivePopGestureRecognizerEnable(true);
        self->handleShowToastViewEvent(message);
    };
    parameter->failure = [weakSelf](const std::string& message) {
        if (auto self = weakSelf.lock()) self->handleShowBuyFailEvent(message);
    };
    // Used when neither success nor failure can be told. No result screen is opened here; the page
    // is told and decides what follows.
    parameter->outcomeUnknown = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->handleSetInteractivePopGestureRecognizerEnable(true);
        if (auto page = self->buyNetEventInterface()) page->outcomeUnknown();
    };
    auto sms = QVAppRoutes::makeScreen(KQVBuyPaymentMessageValidationName, parameter);
    // Checked before the back swipe is turned off: returning here leaves the swipe as it was,
    // whereas the other order would leave it off with no pop-up to turn it on again.
    if (!sms) {
        buyToastOver(page, kBuyEventNoScreenToast, KQVBuyToastDelay);
        return;
    }
    handleSetInteractivePopGestureRecognizerEnable(false);
    layOver(sms);
}

// Shows the notice and continues the payment only on OK. The dictionary holds type-erased values,
// and the pointer form of any_cast gives null on another type instead of throwing, so a value must
// be stored as exactly this shared_ptr type to be found.
void QVBuyEvent::handleShowTipViewEvent(const QVBuyEventDictionary& dictionary, QVMoney amount) {
    std::shared_ptr<QVBuyTipViewItem> tip;
    std::shared_ptr<QVPayCheckInfo> info;
    if (auto it = dictionary.find("buyTipViewItem"); it != dictionary.end())
        if (const auto* p = std::any_cast<std::shared_ptr<QVBuyTipViewItem>>(&it->second)) tip = *p;
    if (auto it = dictionary.find("payCheckInfo"); it != dictionary.end())
        if (const auto* p = std::any_cast<std::shared_ptr<QVPayCheckInfo>>(&it->second)) info = *p;
    auto page = containerViewController();
    // Only the notice is required. If the pay check is missing, the dialog still appears, but OK
    // merely closes it.
    if (!page || !tip) return;
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(tip->tipViewTitle, tip->tipViewDescription);
    dialog->setOKButtonTitle(std::string(KQVBuyTipOkTitle), std::string(KQVBuyTipCancelTitle));
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    // The pay check and amount are captured by value, so they stay those of this notice. The
    // dialog is captured weakly because it holds this block itself, and a strong reference would
    // keep it alive in a cycle. The next confirmation starts before the dialog is hidden.
    dialog->setOkButtonBlock([weakSelf, weakDialog, info, amount](QVSender) {
        if (auto self = weakSelf.lock()) self->handleAlertViewOkayEvent(info, amount);
        if (auto d = weakDialog.lock()) d->hidden();
    });
    dialog->setCancelButtonBlock([weakDialog](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
    });
    dialog->showInViewController(page);
}

// Selects the confirmation by payCheckType: 2 goes to biometrics or password, 1 to the bank SMS, 3
// to the first-purchase SMS. Another value, such as the record's default 0, opens nothing.
void QVBuyEvent::handleAlertViewOkayEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo,
                                          QVMoney amount) {
    if (!payCheckInfo) return;
    switch (payCheckInfo->payCheckType) {
        case QVPayCheckTypePassword:
            handleBuyPaymentActionEvent(payCheckInfo, amount);
            break;
        case QVPayCheckTypeBankSms:
            handleShowSmsViewEvent(payCheckInfo, amount);
            break;
        // Four zeros are added to the two decimals of the money text: "100.00" goes on as
        // "100.000000".
        case QVPayCheckTypeFirstBuySms:
            // Six decimals, as the layer sends the amount on.
            handleShowFirstBuyWithSmsEvent(payCheckInfo, amount.text() + "0000");
            break;
        default:
            break;
    }
}

// Takes the amount as finished text and passes it on unchanged. The manager runs the flow, and its
// result comes back through firstBuyCompletion or errorCompletion.
void QVBuyEvent::handleShowFirstBuyWithSmsEvent(std::shared_ptr<QVPayCheckInfo> payCheckInfo,
                                                const std::string& amount) {
    auto page = containerViewController();
    if (!page || !payCheckInfo || !paymentMgr_) return;
    auto item = std::make_shared<QVFirstBuyParameterItem>();
    item->amount = amount;
    item->businessType = QVFirstBuyBusinessTypeBuy;
    item->phoneNumber = payCheckInfo->phoneNumber;
    item->buyToken = payCheckInfo->buyToken;
    paymentMgr_->handleShowFirstBuyWithSmsEvent(item, page);
}

// Offers the bank SMS after a refused payment, with titles taken from the reply. Without
// failedInfo there is no offer to show, and nothing happens.
void QVBuyEvent::handleShowExchangeQuickRechargePaymentViewEvent(
    std::shared_ptr<QVBuyFailedInfo> failedInfo, std::shared_ptr<QVPayCheckInfo> payCheckInfo) {
    auto page = containerViewController();
    if (!page || !failedInfo) return;
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(failedInfo->failedTitle, failedInfo->failedDescription);
    dialog->setOKButtonTitle(failedInfo->failedButtonStr, std::string(KQVBuyExchangeCancelTitle));
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weakSelf, weakDialog, payCheckInfo](QVSender) {
        if (auto self = weakSelf.lock(); self && payCheckInfo)
            self->handleShowSmsViewEvent(
                payCheckInfo, QVMoney::fromFen(std::llround(payCheckInfo->payAmount * 100)));
        if (auto d = weakDialog.lock()) d->hidden();
    });
    dialog->setCancelButtonBlock([weakDialog](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
    });
    dialog->showInViewController(page);
}

std::shared_ptr<ViewController> QVBuyEvent::authorizeViewController() {
    // Made on first use and then reused. When the route makes nothing the member stays null, so
    // the next call tries again with a fresh parameter.
    if (!authorizeViewController_) {
        authorizeParameter_ = std::make_shared<QVBuyAuthorizeScreenParameter>();
        std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
        authorizeParameter_->success = [weakSelf] {
            if (auto self = weakSelf.lock()) self->handleAuthorizeSuccessEvent();
        };
        authorizeViewController_ =
            QVAppRoutes::makeScreen(KQVBuyAuthorizeName, authorizeParameter_);
    }
    return authorizeViewController_;
}

void QVBuyEvent::handleShowAuthorizePopView(std::shared_ptr<QVAuthorizeInfoItem> item,
                                            std::function<void()> completion) {
    // The screen is shared between calls, so its success callback runs whichever completion was
    // stored last, not the one given when the screen was made.
    completion_ = std::move(completion);
    auto page = containerViewController();
    if (!page) return;
    auto pop = authorizeViewController();
    if (!pop) {
        buyToastOver(page, kBuyEventNoScreenToast, KQVBuyToastDelay);
        return;
    }
    // Loaded first, so the record can fill it.
    (void)pop->view();
    // Nothing here assigns this setter, so it is tested first: calling an empty std::function
    // throws.
    if (authorizeParameter_->setAuthorizeInfoItem) authorizeParameter_->setAuthorizeInfoItem(item);
    // If the pop-up already lies on the page, it has just received the new record and must not be
    // added a second time.
    for (const auto& child : page->childViewControllers())
        if (child == pop) return;
    handleSetInteractivePopGestureRecognizerEnable(false);
    layOver(pop);
}

void QVBuyEvent::handleAuthorizeSuccessEvent() {
    // The completion is not cleared afterwards; it stays until the next show replaces it.
    if (completion_) completion_();
}

// ---- Outcomes

void QVBuyEvent::handleShowBuyResultEvent(
    std::vector<std::shared_ptr<QVAddRateHandleResultItem>> itemList,
    std::shared_ptr<QVBuyActivityItem> activityItem,
    std::shared_ptr<QVBuySubmitBuyResultShareInfo> shareInfo,
    std::shared_ptr<QVBuySubmitBuyResultItem> resultItem,
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo) {
    auto page = containerViewController();
    if (!page) return;
    // Counts one more tip when the device supports biometrics but payment by it was never set up.
    // This happens before the overlay, whether or not the result page is pushed later.
    if (QVTouchID::deviceSupportTouchID() && !QVTouchID::touchIDPaymentEverSetSuccess())
        QVTouchID::addTouchIDPaymentTipNumber();
    // The page is filled completely before the overlay starts, so the step that follows has only
    // to push it.
    auto success = ViewController::make<QVTradeResultSuccessViewController>();
    success->setCompleteArray(std::move(itemList));
    success->setBuySubmitBuyResultShareInfo(std::move(shareInfo));
    success->setTradeResultType(QVTradeResultTypeBuy);
    success->setResultItem(std::move(resultItem));
    success->setActivityItem(std::move(activityItem));
    success->setSevenDayBtnInfo(std::move(sevenDayBtnInfo));
    success->setTradeResultSucceedType(tradeResultSucceedType_);
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    // Capturing the page keeps it alive while the overlay is up; pushScreen then looks up the
    // container again and needs it to be there.
    afterComplianceLayer([weakSelf, page, success] {
        if (auto self = weakSelf.lock()) self->pushScreen(success);
    });
}

void QVBuyEvent::handleShowBuyFailEvent(const std::string& message) {
    auto page = containerViewController();
    if (!page) return;
    auto fail = ViewController::make<QVTradeResultFailViewController>();
    // The reply marks line breaks with "##", which the title would otherwise show literally.
    fail->setTitleText(buyReplaceLineMarks(message));
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    afterComplianceLayer([weakSelf, page, fail] {
        if (auto self = weakSelf.lock()) self->pushScreen(fail);
    });
}

void QVBuyEvent::handleShowToastViewEvent(const std::string& message) {
    auto page = containerViewController();
    if (!page) return;
    // Holds the page rather than the event, so the toast still appears if the event is released
    // while the overlay is up.
    afterComplianceLayer([page, message] { buyToastOver(page, message, KQVBuyToastDelay); });
}

// ---- Card pages

void QVBuyEvent::handleBindBankCardEvent() {
    pushScreen(QVAppRoutes::makeScreen(KQVBindCardViewControllerName,
                                       QVBindBankcardType(QVBindBankcardTypeBuy)));
}

void QVBuyEvent::handleBankCardInCheckingEvent() {
    pushScreen(
        QVAppRoutes::makeScreen(KQVBindCardStatusViewControllerName, QVBankCardCheckingType(0)));
}

void QVBuyEvent::handleBankCardChangeInCheckingEvent() {
    pushScreen(QVAppRoutes::makeScreen(KQVMyBankCardsViewControllerName));
}

void QVBuyEvent::handleSetInteractivePopGestureRecognizerEnable(bool enable) {
    // Works on the root navigation controller, not on the page's own. A missing root, or one of
    // another class, makes the cast null and the call has no effect.
    if (auto nav = std::dynamic_pointer_cast<QVNavigationController>(
            QVAppRoutes::shared().rootNavigationCotroller()))
        nav->setInteractivePopGestureRecognizerEnable(enable);
}

// ---- Reached by no event of the buy page

void QVBuyEvent::handleShowChargeWaitingEvent() {
    auto page = containerViewController();
    if (!page) return;
    toastView_ = QVToastView::toastViewWithIndicatorAndText("");
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    // When the toast ends while the member is still set, the wait is taken as failed and the
    // failure page follows. The member is emptied first, so this can happen only once for each
    // wait.
    toastView_->showInView(page->view(), KQVBuyChargeWaitingDelay - 1, [weakSelf](bool) {
        if (auto self = weakSelf.lock(); self && self->toastView_) {
            self->toastView_.reset();
            self->handleShowBuyFailEvent(KQVBuyChargeWaitingTitle);
        }
    });
}

void QVBuyEvent::handleHideChargeWaitingEvent() {
    if (!toastView_) return;
    // Moving the pointer out empties the member before hide() runs. A callback fired by hiding
    // then finds no toast and opens no failure page.
    auto toast = std::move(toastView_);
    toast->hide();
}

void QVBuyEvent::handleShowAuthenticationViewEvent() {
    if (!containerViewController()) return;
    std::weak_ptr<QVBuyEvent> weakSelf = weak_from_this();
    // Declared as std::function<void()>, the parameter type the real-name page takes; a bare
    // lambda would have a type of its own.
    std::function<void()> done = [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        // After a successful check the page asks for the buy status again, rather than resuming
        // the earlier payment.
        if (auto page = self->buyNetEventInterface()) page->checkBuyStatusNetRequestEvent();
    };
    pushScreen(QVAppRoutes::makeScreen(KQVBuyAuthenticationName, done));
}

void QVBuyEvent::handlePaymentPasswordPayCheckInfo(const std::shared_ptr<QVPayCheckInfo>& info) {
    // Relies on an earlier confirmation step having stored the amount; the one in the pay check is
    // not used.
    handleShowSmsViewEvent(info, amount_);
}

// ---- The payment manager's delegate

void QVBuyEvent::firstBuyCompletion(const nlohmann::json& data) {
    // The raw reply goes on unread; interpreting it is left to the page.
    if (auto page = buyNetEventInterface()) page->firstBuyCompletion(data);
}

void QVBuyEvent::errorCompletion(const QVRequestError& error) {
    if (auto page = buyNetEventInterface()) page->errorCompletion(error);
}
