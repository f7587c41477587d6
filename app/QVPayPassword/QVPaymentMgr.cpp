/*
 * Leads a payment from the user-status check to a confirmed password and reports to the delegate.
 * The status reply opens the card-binding page, the password pop-up or the offer to set a
 * password; the pop-up's answer goes to the delegate or to the password reset. Setting a password
 * first passes an SMS check, whose screen, request type and last code stay in members for the
 * request and its retry. Buying and the first-purchase layer are separate entries. Callbacks that
 * need the manager hold it weakly, so a shared_ptr must own it before these flows start.
 */
#include "QVPayPassword/QVPaymentMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVToastView.h"
#include "QVFindPassword/Controller/QVFindPasswordViewController.h"
#include "QVFindPassword/Model/QVFindPasswordRequests.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

using platform::ui::ViewController;

namespace {

// The two waiting values go to spinner toasts, which the replies normally hide earlier; the other
// toast values are for messages the user has to read.
constexpr double kStatusWaitingToastDelay = 30;
constexpr double kStatusMessageToastDelay = 3;
constexpr double kPushForgetDelay = 0.1;
constexpr double kCodeCheckWaitingDelay = 30;
constexpr double kCodeRefusedToastDelay = 1.5;

// Callers pass a screen just locked from a weak pointer, so null is an ordinary case here: the
// user has left and the message is dropped.
void showPaymentToast(const std::shared_ptr<ViewController>& screen, const std::string& text,
                      double delay) {
    if (!screen) return;
    QVToastView::sharedToastViewWithText(text)->showInView(screen->view(), delay);
}

// Prefers the stack the main screen sits in and falls back to the root one. The result can still
// be null, so callers test it before pushing.
std::shared_ptr<platform::ui::NavigationController> mainNavigationController() {
    auto main = QVAppRoutes::shared().mainViewController();
    if (main && main->navigationController()) return main->navigationController();
    return QVAppRoutes::shared().rootNavigationCotroller();
}

}  // namespace

QVPaymentMgr::QVPaymentMgr() = default;

// Withdraws the connections that name this manager as their delegate, so that no reply reaches a
// destroyed object. The cast yields the address of the delegate base, the same one
// checkPayPasswordAuthCodeNetRequest registers; shared_from_this cannot be used in a destructor.
QVPaymentMgr::~QVPaymentMgr() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

// ---- Status check and the decisions after it

void QVPaymentMgr::showPasswordInViewController(const Screen& viewController,
                                                const Item& passwordItem) {
    // An absent card type makes the status block decide by the item's own fields.
    startStatusCheck(viewController, passwordItem, std::nullopt);
}

void QVPaymentMgr::showPasswordInViewController(const Screen& viewController,
                                                const Item& passwordItem,
                                                QVBindBankcardType bankcardType) {
    // A given card type switches the status block to its second rule, which ignores the item's
    // notCheckBankStatus and fromViewControllerType.
    startStatusCheck(viewController, passwordItem, bankcardType);
}

void QVPaymentMgr::startStatusCheck(const Screen& viewController, const Item& passwordItem,
                                    std::optional<QVBindBankcardType> bankcardType) {
    // A null screen or item ends the confirmation silently, with no call to the delegate.
    // Otherwise the spinner goes up, the status is requested and the blocks below choose the next
    // step.
    if (!viewController || !passwordItem) return;
    std::weak_ptr<QVPaymentMgr> weakSelf = shared_from_this();
    std::weak_ptr<ViewController> weakScreen = viewController;

    // This check's own blocks: a check started meanwhile (by any manager) has its own.
    QVUserStatusMgr::CallBackBlocks blocks;
    // Event 2 hides the toast even when the screen has gone, because the toast is shared and does
    // not belong to that screen. Event 1 shows a message and so needs the screen.
    blocks.userStatusEventCallBackBlock = [weakScreen](std::uint64_t event,
                                                       const std::optional<std::string>& message) {
        auto screen = weakScreen.lock();
        if (event == 2) {
            QVToastView::sharedToastView()->hide();
        } else if (event == 1 && screen) {
            showPaymentToast(screen, message.value_or(kNoResponseMessage),
                             kStatusMessageToastDelay);
        }
    };
    // The item is captured by shared pointer and lives until the reply; the manager and the screen
    // are weak, so a slow reply does not keep a closed page alive.
    blocks.bindAndPasswordStautsCallBackBlock = [weakSelf, weakScreen, passwordItem, bankcardType](
                                                    std::int64_t bindCardStatus,
                                                    std::uint64_t paymentPasswordStatus) {
        auto self = weakSelf.lock();
        auto screen = weakScreen.lock();
        // The two rules differ for a user with a payment password but no card. With bindCardStatus
        // 0, paymentPasswordStatus 1 and notCheckBankStatus false, this branch opens the binding
        // page, while the rule further down, for a given card type, goes on to the password
        // pop-up.
        if (!bankcardType) {
            if (passwordItem->notCheckBankStatus) {
                // The screen may be null here: handlePasswordStatusEvent hides the spinner first
                // and tests the screen after that.
                if (self)
                    self->handlePaymentActionEvent(screen, passwordItem, paymentPasswordStatus);
            } else if (bindCardStatus == 1) {
                if (self && screen) {
                    self->handlePaymentActionEvent(screen, passwordItem, paymentPasswordStatus);
                }
            } else if (self) {
                // The binding page opens on the main stack, so this works without the calling
                // screen.
                self->pushToBindCardViewControllerWithBankcardType(
                    passwordItem->fromViewControllerType);
            }
            return;
        }
        if (!self || !screen) return;
        // A user with a payment password confirms without a bound card.
        if (bindCardStatus == 1 || paymentPasswordStatus == 1) {
            self->handlePaymentActionEvent(screen, passwordItem, paymentPasswordStatus);
        } else {
            self->pushToBindCardViewControllerWithBankcardType(*bankcardType);
        }
    };
    // The spinner must be up before the request starts, or a callback that came at once would hide
    // nothing and leave it showing.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(viewController->view(),
                                                                      kStatusWaitingToastDelay);
    QVUserStatusMgr::sharedInstance().updateUserStatusNetRequestForBuy(
        QVUserStatusRequestTypeBindAndPassword, std::move(blocks));
}

void QVPaymentMgr::handlePaymentActionEvent(const Screen& viewController, const Item& passwordItem,
                                            std::uint64_t passwordStatus) {
    handlePasswordStatusEvent(viewController, passwordItem, passwordStatus);
}

void QVPaymentMgr::handlePasswordStatusEvent(const Screen& viewController, const Item& passwordItem,
                                             std::uint64_t passwordStatus) {
    // Hiding comes before the screen test, so that the spinner goes away even if its page was
    // closed while waiting.
    QVToastView::sharedToastView()->hide();
    if (!viewController) return;
    // Status 1 means there is a password to ask for. Other values are treated as no password yet
    // and lead to the offer to set one.
    if (passwordStatus == 1) {
        handlePasswordInViewController(viewController, passwordItem);
        return;
    }
    std::weak_ptr<QVPaymentMgr> weakSelf = shared_from_this();
    std::weak_ptr<ViewController> weakScreen = viewController;
    // Confirming starts the SMS check, which ends on the set-password page and does not resume
    // this payment. The cancel button has no handler, so the delegate is not told of a refusal.
    QVAlertViewMgr::showAlertView(
        viewController, kSetPasswordAlertTitle, kSetPasswordAlertMessage, kSetPasswordButtonTitle,
        [weakSelf, weakScreen] {
            auto self = weakSelf.lock();
            auto screen = weakScreen.lock();
            if (self && screen) {
                self->handleSetPasswordMessageVerification(screen, kSetPasswordSmsRequestType);
            }
        },
        kCancelButtonTitle, nullptr);
}

// ---- The pop-up and its answers

void QVPaymentMgr::handlePasswordInViewController(const Screen& viewController,
                                                  const Item& passwordItem) {
    // Fills the pop-up from the item, connects its three blocks to the delegate and shows it last,
    // so that an answer always finds its block in place.
    if (!viewController || !passwordItem) return;
    auto popup = ViewController::make<QVPayPasswordViewController>();
    popup->setActionType(passwordItem->actionType.value_or(""));
    popup->setAmountText(passwordItem->amount.value_or(""));
    popup->setCheckPaymentPwdType(passwordItem->checkPaymentPwdType);

    std::weak_ptr<QVPaymentMgr> weakSelf = shared_from_this();
    std::weak_ptr<ViewController> weakScreen = viewController;
    // Carries the answer of a checked password or the wish to reset it. Both need the calling
    // screen alive; the two blocks after this one need just the manager.
    popup->setPayPasswordCheckCallBackBlock(
        [weakSelf, weakScreen](QVPayPasswordCheckResultType type, const std::any& contextObject) {
            auto self = weakSelf.lock();
            auto screen = weakScreen.lock();
            if (self && screen) {
                self->handlePaymentPasswordCheckCallBackEvent(screen, type, contextObject, nullptr);
            }
        });
    // Used by flows that submit the hash with the trade, such as check types 1 and 19. The
    // delegate gets the hash through handlePasswordSuccess alone, without the
    // handlePaymentPasswordStringCompletion call that a checked token also makes.
    popup->setPayPasswordBuyCallBackBlock([weakSelf](const std::string& md5) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto delegate = self->delegate()) delegate->handlePasswordSuccess(md5, 1);
    });
    // Copying the number spares the close block from holding the whole item.
    const QVCheckPaymentPwdType checkType = passwordItem->checkPaymentPwdType;
    popup->setPasswordCloseButtonEventCallBackBlock(
        [weakSelf, checkType](std::uint64_t value, const std::any&) {
            auto self = weakSelf.lock();
            // A close is reported for check type 29 with value 1 alone; for a type such as 3 the
            // pop-up closes without the delegate hearing it.
            if (!self || value != 1 || checkType != QVCheckPaymentPwdTypeCloseReported) return;
            if (auto delegate = self->delegate()) delegate->handlePaymentPasswordCloseEvent();
        });
    payPasswordViewController_ = popup;
    popup->showInViewController(viewController);
}

void QVPaymentMgr::handlePaymentPasswordCheckCallBackEvent(
    const Screen& viewController, QVPayPasswordCheckResultType payPasswordCheckResultType,
    const std::any& contextObject, const std::shared_ptr<QVPayCheckInfo>&) {
    // The reset needs no context value, so it is handled before the token is read.
    if (payPasswordCheckResultType == QVPayPasswordCheckResultTypeForget) {
        handleForgetPassword(viewController);
        return;
    }
    if (payPasswordCheckResultType != QVPayPasswordCheckResultTypeChecked) return;
    // The pointer form of any_cast gives null instead of throwing when the context is empty or
    // holds another type. It matches std::string exactly: a char pointer in the context would end
    // here without a delegate call.
    const auto* payToken = std::any_cast<std::string>(&contextObject);
    if (!payToken) return;
    // Both calls carry the same token, the string completion first; a delegate that implements
    // both is told twice about one confirmation.
    if (auto delegate = this->delegate()) {
        delegate->handlePaymentPasswordStringCompletion(*payToken);
        delegate->handlePasswordSuccess(*payToken, 1);
    }
}

// Informs the delegate, prepares the reset page and pushes it after a short delay. When the reset
// reports back, the page for the new password goes on top of it.
void QVPaymentMgr::handleForgetPassword(const Screen& viewController) {
    if (auto delegate = this->delegate()) delegate->handlePaymentPasswordBuriedPoint();
    auto reset = ViewController::make<QVFindPasswordViewController>();
    std::weak_ptr<QVFindPasswordViewController> weakReset = reset;
    // The reset page stores this block itself, so a strong capture would make it own itself and
    // never be freed.
    reset->setFindPasswordCallBackBlock([weakReset] {
        auto reset = weakReset.lock();
        if (!reset || !reset->navigationController()) return;
        auto set = ViewController::make<QVSetPayPasswordController>();
        // Marks the page as part of a reset; showSetPasswordViewController, used for a first
        // password, leaves the type at its default.
        set->setSetPayPasswordFromType(QVSetPayPasswordFromTypeReset);
        reset->navigationController()->pushViewController(set, true);
    });
    // The delayed task holds the reset page strongly, as nothing else owns it until it is pushed.
    // The screen is weak: if it is gone after 0.1 s, the reset page is dropped unseen.
    std::weak_ptr<ViewController> weakScreen = viewController;
    // The pop-up removes itself 0.2 s after the alert's button; the reset comes first.
    platform::RunLoop::main().postDelayed(kPushForgetDelay, [weakScreen, reset] {
        auto screen = weakScreen.lock();
        if (!screen) return;
        auto nav = screen->navigationController();
        // A calling screen outside a navigation stack, for example one shown on its own, falls
        // back to the main stack.
        if (!nav) nav = mainNavigationController();
        if (nav) nav->pushViewController(reset, false);
    });
}

// ---- Screens of other features

void QVPaymentMgr::pushOnMainStack(const std::string& className, const std::any& params) {
    // Creates a screen by class name, so this feature need not include the headers of the others.
    // The any keeps the exact type it was given, so changing a parameter type in a caller also
    // affects the screen that reads it.
    auto nav = mainNavigationController();
    auto screen = QVAppRoutes::makeScreen(className, params);
    if (!screen || !nav) {
        // Nothing to open: say so rather than leave the user waiting.
        auto main = QVAppRoutes::shared().mainViewController();
        // The message goes to the main screen, else to the top of the stack; with neither,
        // showPaymentToast receives null and does nothing.
        showPaymentToast(main ? main : (nav ? nav->topViewController() : nullptr),
                         kNoResponseMessage, kStatusMessageToastDelay);
        return;
    }
    nav->pushViewController(screen, true);
}

void QVPaymentMgr::pushToBindCardViewControllerWithBankcardType(QVBindBankcardType bankcardType) {
    pushOnMainStack(KQVBindCardViewControllerName, bankcardType);
}

void QVPaymentMgr::pushToBindCardStatusViewControllerWithBankCardCheckingType(
    QVBankCardCheckingType bankCardCheckingType) {
    // The typed parameter matters: the literal 0 passed by handleBankCardStatusEvent becomes a
    // QVBankCardCheckingType here, whereas placed straight into the any it would be an int.
    pushOnMainStack(KQVBindCardStatusViewControllerName, bankCardCheckingType);
}

void QVPaymentMgr::pushToMyBankCardViewController() {
    pushOnMainStack(KQVMyBankCardsViewControllerName);
}

// ---- Buy now

void QVPaymentMgr::handleBuyCurrentEvent(const Screen& viewController) {
    // Asks for the user's status and lets the two status blocks pick the page: the buy decision in
    // handleBuyDemandStatusEvent, the card decision in handleBankCardStatusEvent.
    if (!viewController) return;
    std::int64_t tradeResultSucceedType = 0;
    // The result type stays 0 unless the screen has this class name and also implements the source
    // interface; the name alone is not enough, as the cast then gives null.
    if (viewController->className() == KQVCurrentBabyViewControllerName) {
        if (auto source = std::dynamic_pointer_cast<QVTradeResultSucceedTypeSource>(viewController))
            tradeResultSucceedType = source->tradeResultSucceedType();
    }
    std::weak_ptr<QVPaymentMgr> weakSelf = shared_from_this();
    std::weak_ptr<ViewController> weakScreen = viewController;
    QVUserStatusMgr::CallBackBlocks blocks;
    blocks.userStatusEventCallBackBlock = [weakScreen](std::uint64_t event,
                                                       const std::optional<std::string>& message) {
        if (event == 2) {
            QVToastView::sharedToastView()->hide();
        } else if (event == 1) {
            showPaymentToast(weakScreen.lock(), message.value_or(kNoResponseMessage),
                             kStatusMessageToastDelay);
        }
    };
    // The result type was read before the request and is captured by value, so the buy page gets
    // it even if the calling screen has closed by the time of the reply.
    blocks.tolvStatusCallBackBlock = [weakSelf, tradeResultSucceedType](std::int64_t status) {
        if (auto self = weakSelf.lock())
            self->handleBuyDemandStatusEvent(status, tradeResultSucceedType);
    };
    blocks.userStatusCallBackBlock = [weakSelf](std::uint64_t status,
                                                const std::optional<std::string>& object) {
        if (auto self = weakSelf.lock()) self->handleBankCardStatusEvent(status, object);
    };
    // The status handlers of this flow do not hide the spinner themselves, unlike
    // handlePasswordStatusEvent; event 2 does it.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(viewController->view(),
                                                                      kStatusWaitingToastDelay);
    QVUserStatusMgr::sharedInstance().updateUserStatusNetRequestForBuy(QVUserStatusRequestTypeBuy,
                                                                       std::move(blocks));
}

void QVPaymentMgr::handleBuyDemandStatusEvent(std::int64_t status,
                                              std::int64_t tradeResultSucceedType) {
    // Status 1 opens the buy page with the result type, 2 the current product's page without
    // parameters, and 100 shows a message. Other values leave the user where they are.
    switch (status) {
        case 1:
            pushOnMainStack(KQVBuyViewControllerName, tradeResultSucceedType);
            break;
        case 2:
            pushOnMainStack(KQVCurrentBabyViewControllerName);
            break;
        case 100:
            // The calling screen is not passed down to this method, so the message appears on the
            // main one.
            showPaymentToast(QVAppRoutes::shared().mainViewController(), kNoResponseMessage,
                             kStatusMessageToastDelay);
            break;
        default:
            break;
    }
}

// Status 0 opens the binding page with code 1000, 1 the card-review page with checking type 0, and
// 4 the user's card list; a value such as 2 does nothing. The second argument is not read.
void QVPaymentMgr::handleBankCardStatusEvent(std::uint64_t status, const std::any&) {
    switch (status) {
        case 0:
            pushToBindCardViewControllerWithBankcardType(QVBindBankcardTypeBuy);
            break;
        case 1:
            pushToBindCardStatusViewControllerWithBankCardCheckingType(0);
            break;
        case 4:
            pushToMyBankCardViewController();
            break;
        default:
            break;
    }
}

// ---- First-purchase SMS layer

void QVPaymentMgr::handleShowFirstBuyWithSmsEvent(
    const std::shared_ptr<QVFirstBuyParameterItem>& item, const Screen& viewController) {
    // Makes the layer, gives it the purchase and three blocks, then shows it. The blocks pass the
    // outcome on to the delegate and do nothing once the manager is gone.
    if (!viewController) return;
    auto screen = QVAppRoutes::makeScreen(KQVFirstBuyWithSmsLayerClassName);
    // Casting a null pointer gives null again, so one test covers both a screen that could not be
    // made and one that is not such a layer.
    auto layer = std::dynamic_pointer_cast<QVFirstBuyWithSmsLayer>(screen);
    if (!layer) {
        // Without the layer the payment cannot be confirmed: the flow hears it.
        if (auto delegate = this->delegate()) {
            delegate->errorCompletion(QVRequestError::errorWithCode(-1, kNoResponseMessage));
        }
        return;
    }
    // The title is replaced for this one page; over other pages the layer keeps its own.
    if (viewController->className() == KQVSevenDaysPlanPurchaseInfoViewControllerName) {
        layer->setTitleText(KQVFirstBuyWithSmsSevenDaysTitle);
    }
    layer->setBuyFirstParameterItem(item);
    std::weak_ptr<QVPaymentMgr> weakSelf = shared_from_this();
    // The token is copied now, so the completion returns the one this layer was opened with even
    // if the item changes later. A null item gives an empty token.
    const std::string buyToken = item ? item->buyToken : std::string();
    layer->setCompletionBlock([weakSelf, buyToken](const std::string& payToken) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto delegate = self->delegate()) {
            delegate->handleFirstBuyWithSmsVerifyCompletion(payToken, buyToken);
        }
    });
    // Here the layer has submitted the purchase itself, so the delegate gets the reply data and
    // not a pay token to submit.
    layer->setFirstBuyCompletionBlock([weakSelf](const nlohmann::json& data) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto delegate = self->delegate()) delegate->firstBuyCompletion(data);
    });
    layer->setErrorCompletionBlock([weakSelf](const QVRequestError& error) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto delegate = self->delegate()) delegate->errorCompletion(error);
    });
    // Showing comes last, when the blocks are set. The manager keeps no reference to the layer; as
    // a child of the screen it lives on there.
    layer->showInViewController(viewController);
}

// ---- Set-password SMS check

void QVPaymentMgr::handleSetPasswordMessageVerification(const Screen& viewController,
                                                        std::uint64_t smsRequestType) {
    // Opens the sheet for the SMS code. The screen and request type are stored first because the
    // code check, its retry and its messages read them later, when no caller is there to pass
    // them.
    if (!viewController) return;
    viewController_ = viewController;
    smsRequestType_ = smsRequestType;
    // One sheet at a time: a second call replaces the first.
    if (payActionViewController_) handleHidePayActionViewEvent();
    // The manager owns the sheet, so the sheet gets a weak reference back; two strong ones would
    // keep both alive.
    payActionViewController_ = PayActionViewController::initAndShowInParentViewController(
        viewController, weak_from_this(), smsRequestType, std::string(kSetPasswordSmsTitle));
}

// The entered code comes in here, and the check uses the request type stored when the sheet was
// opened.
void QVPaymentMgr::verificationCode(const std::string& code) {
    checkPayPasswordAuthCodeNetRequest(code);
}

void QVPaymentMgr::cancel() { handleHidePayActionViewEvent(); }

void QVPaymentMgr::checkPayPasswordAuthCodeNetRequest(const std::string& code) {
    // Without a login nothing is sent, and the code of an earlier try stays as it was.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // Kept for the retry of the bad-network view, which has no code of its own to pass.
    pendingAuthCode_ = code;
    if (auto screen = viewController_.lock()) {
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(screen->view(),
                                                                          kCodeCheckWaitingDelay);
    }
    auto builder = QVCheckPayPasswordCodeBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithAuthCode(code, smsRequestType_);
    // The manager is registered as the delegate, so the answer arrives in qvConnectionItem; the
    // destructor removes the connection by the same base pointer.
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(shared_from_this()));
    // qvConnectionItem reads this type back to recognise the reply, so it has to be set before the
    // item is added.
    item->setConnectionType(QVConnectionTypeCheckPaymentPwdAuthCode);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVPaymentMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                    const std::optional<QVNetworkError>& error) {
    // The spinner goes first, whatever the outcome. A network error offers a retry, other errors
    // and unreadable replies show a message, and a readable reply goes to
    // handleCheckPayPasswordAuthCode. The sheet stays open in the failure cases.
    QVToastView::sharedToastView()->hide();
    if (!item) return;
    auto screen = viewController_.lock();
    if (error) {
        if (error->isNetError()) {
            if (!screen) return;
            std::weak_ptr<QVPaymentMgr> weakSelf = shared_from_this();
            // The retry sends the code stored at the moment of the tap, through the same method as
            // the first try, so the login is tested again and a new connection is made.
            QVNetWorkBadView::sharedNetWorkBadViewWithText("")->showInView(
                screen->view(), [weakSelf](bool) {
                    if (auto self = weakSelf.lock())
                        self->checkPayPasswordAuthCodeNetRequest(self->pendingAuthCode_);
                });
        } else {
            // Say it failed; the sheet stays for another try.
            showPaymentToast(screen, KQVNetResponseErrorMessage, kCodeRefusedToastDelay);
        }
        return;
    }
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!dictionary) {
        showPaymentToast(screen, KQVNetResponseErrorMessage, kCodeRefusedToastDelay);
        return;
    }
    // Replies of other connection types are dropped without a message.
    if (item->connectionType() == QVConnectionTypeCheckPaymentPwdAuthCode) {
        handleCheckPayPasswordAuthCode(*dictionary);
    }
}

void QVPaymentMgr::handleCheckPayPasswordAuthCode(const nlohmann::json& dictionary) {
    auto parser = QVJsonParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    auto screen = viewController_.lock();
    // The connection type told which request was answered; this compares the type the reply itself
    // states. A mismatch is shown as a failure before the success flag is looked at.
    if (parser->type() != QVConnectionTypeCheckPaymentPwdAuthCode) {
        showPaymentToast(screen, kNoResponseMessage, kStatusMessageToastDelay);
        return;
    }
    // The sheet is removed before the new page is pushed, so it does not remain on the screen
    // underneath. Removing it leaves viewController_ set, which the push may need as a fallback.
    if (parser->isSuccess()) {
        pendingAuthCode_.clear();
        handleHidePayActionViewEvent();
        showSetPasswordViewController();
        return;
    }
    const long code = static_cast<long>(parser->error());
    // A kicked-offline code ends here without a toast from this flow.
    if (QVPortMgr::isKickedOffline(code)) return;
    // A missing message and an empty one are treated alike: both show the general text instead of
    // a blank toast.
    const std::string message = parser->message().value_or("");
    showPaymentToast(screen, message.empty() ? std::string(kNoResponseMessage) : message,
                     kCodeRefusedToastDelay);
}

void QVPaymentMgr::handleHidePayActionViewEvent() {
    // Moving the pointer out empties the member before the removal starts, so a cancel raised
    // during it finds nothing to remove again. The local copy keeps the sheet alive until the call
    // returns, and calling this without a sheet does nothing.
    if (auto sheet = std::move(payActionViewController_)) {
        sheet->removePayActionViewFromParentViewController();
    }
    payActionViewController_.reset();
}

void QVPaymentMgr::showSetPasswordViewController() {
    // Takes the root stack first, where pushOnMainStack prefers the main screen's, and then the
    // stack of the screen that opened the sheet. With neither, no page opens.
    auto nav = QVAppRoutes::shared().rootNavigationCotroller();
    if (!nav) {
        if (auto screen = viewController_.lock()) nav = screen->navigationController();
    }
    if (!nav) return;
    nav->pushViewController(ViewController::make<QVSetPayPasswordController>(), true);
}
