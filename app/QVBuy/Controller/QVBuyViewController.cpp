/*
 * Runs the purchase page by joining three helpers: buyPresenter_ feeds the table and holds the
 * typed amount, buyMgr_ makes the requests, and buyEvent_ shows the payment pop-ups and results. A
 * purchase starts in checkBuyStatusNetRequestEvent, which stores the amount in the manager and
 * asks for the payment route; answers come back to handleBuyEventCallBackEvent as a code with a
 * std::any payload. init has to wire the helpers before the view loads, since viewDidLoad hands
 * the presenter to the table. showTextIndex_, showAuthorizeView_ and keyboardRaise_ carry the
 * keyboard's state between these steps.
 */
#include "QVBuy/Controller/QVBuyViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVBuy/Controller/QVComplianceLayerViewController.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {
constexpr double kBuyLoadingToastDelay = 30;
// Used both as the marquee's height and as the distance the table moves down for it, so the two
// stay in step.
constexpr double kBuyMarqueeHeight = 35;
// The band of offsets in which a deceleration brings the keyboard back (see
// scrollViewDidEndDecelerating), and the gap kept between the buy button and the keyboard.
constexpr double kBuyKeyboardBand = 25;
constexpr double kBuyButtonKeyboardGap = 2;
constexpr const char kBuyUpdateVersionNotification[] = "KQVUpdateVersionNotification";
constexpr const char kBuyIKnowTitle[] = "我知道了";
// Where the page shows what the server holds after a purchase whose outcome is unknown.
constexpr const char kBuyTradeRecordsName[] = "QVTradeRecordsViewController";

// Classes below the page that "back" returns to instead of the root.
bool buyReturnsToScreenBelow(const std::string& className) {
    // Whole class names are compared, so renaming one of these screens without changing this list
    // sends "back" to the root.
    return className == "QVCurrentBabyViewController" ||
           className == "QVAddRateInfoViewController" ||
           className == "QVDreamPlanDetailViewController" ||
           className == "QVRentOrMortgagePlanDetailViewController" ||
           className == "QVSevenDaysPlanPurchaseInfoViewController";
}

template <class T>
std::shared_ptr<T> buyContextAs(const std::any& context) {
    // The pointer form of any_cast gives null on a type mismatch where the reference form would
    // throw. The match is exact: a shared_ptr to a class derived from T is not found, so the
    // sender must store precisely shared_ptr<T>.
    if (const auto* p = std::any_cast<std::shared_ptr<T>>(&context)) return *p;
    return nullptr;
}

std::optional<std::string> buyContextString(const std::any& context) {
    // A string literal put straight into the std::any is held as const char* and yields nullopt
    // here; senders must store a std::string.
    if (const auto* p = std::any_cast<std::string>(&context)) return *p;
    return std::nullopt;
}

template <class T>
std::shared_ptr<T> buyDictionaryValue(const QVBuyEventDictionary& dictionary, const char* key) {
    // A missing key and a value of another type both give null, so callers cannot tell them apart.
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : buyContextAs<T>(it->second);
}
}  // namespace

void QVBuyViewController::init() {
    QVBaseViewController::init();
    auto self = std::static_pointer_cast<QVBuyViewController>(shared_from_this());
    std::weak_ptr<QVBuyViewController> weakSelf = self;
    buyMgr_ = std::make_shared<QVBuyMgr>();
    // The page owns the manager, so the block holds the page weakly; a strong pointer would keep
    // both alive for good. The succeed type is copied to buyEvent_ before each event, so a result
    // screen opened by that event works with the page's current value.
    buyMgr_->setBuyEventCallBackBlock([weakSelf](std::uint64_t code, const std::any& context) {
        auto page = weakSelf.lock();
        if (!page) return;
        page->buyEvent_->setTradeResultSucceedType(page->tradeResultSucceedType_);
        page->handleBuyEventCallBackEvent(code, context);
    });
    buyEvent_ = std::make_shared<QVBuyEvent>();
    buyEvent_->setContainerViewController(self);
    buyEvent_->setBuyNetEventInterface(std::static_pointer_cast<QVBuyNetEventInterface>(self));
    auto paymentMgr = std::make_shared<QVPaymentMgr>();
    // buyEvent_ is both the owner's handle on the payment manager and its delegate, so it has to
    // exist before this line.
    paymentMgr->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(buyEvent_));
    buyEvent_->setPaymentMgr(std::move(paymentMgr));
    buyPresenter_ = std::make_shared<QVBuyPresenter>();
    buyPresenter_->setBuyNetEventInterface(std::static_pointer_cast<QVBuyNetEventInterface>(self));
    // The list is handed over this once. LoadSuccess reloads the table without passing it again.
    buyPresenter_->setItemList(buyMgr_->itemList());
    buyPresenter_->setHasShownMarqueeView(false);
    platform::NotificationCenter::defaultCenter().addObserver<QVBuyViewController>(
        self, kBuyUpdateVersionNotification,
        [](QVBuyViewController& page, const platform::Notification&) {
            page.handleUpdateVersionNotification();
        });
    // On the next turn: the shared keyboard avoidance has placed the field by then.
    platform::NotificationCenter::defaultCenter().addObserver<QVBuyViewController>(
        self, KeyboardWillShowNotification,
        [](QVBuyViewController& page, const platform::Notification&) {
            // The page may be gone by the next turn, hence the weak pointer.
            std::weak_ptr<QVBuyViewController> later =
                std::static_pointer_cast<QVBuyViewController>(page.shared_from_this());
            platform::RunLoop::main().post([later] {
                if (auto shown = later.lock()) shown->raiseBuyButtonAboveKeyboard();
            });
        });
    platform::NotificationCenter::defaultCenter().addObserver<QVBuyViewController>(
        self, KeyboardWillHideNotification,
        [](QVBuyViewController& page, const platform::Notification&) {
            page.lowerBuyButtonAfterKeyboard();
        });
}

// Scrolls the table just enough to show the buy button above the keyboard, and notes the distance
// for lowerBuyButtonAfterKeyboard. It does nothing unless the amount field has the focus, so a
// keyboard opened for a field in a pop-up does not move the table.
void QVBuyViewController::raiseBuyButtonAboveKeyboard() {
    auto inputCell = buyPresenter_->loadBuyTextInputCell();
    auto actionCell = buyPresenter_->loadBuyActionCell();
    if (!tableView || !inputCell || !actionCell || !actionCell->buyButton) return;
    if (!inputCell->textField->isFirstResponder()) return;
    auto window = view()->window();
    if (!window) return;
    const Rect keyboard = Application::sharedApplication().coveringKeyboardFrame(*window);
    if (keyboard.isEmpty()) return;
    const auto& button = actionCell->buyButton;
    // How far the button's lower edge, plus the gap, reaches below the keyboard's top, in window
    // coordinates. With the edge at 520 and the keyboard at 500 this is 520 + 2 - 500 = 22; a
    // button already clear gives zero or less, and nothing moves.
    const double below = button->convertRectToView(button->bounds(), nullptr).maxY() +
                         kBuyButtonKeyboardGap - keyboard.minY();
    const Point at = tableView->contentOffset();
    // The typed line stays under the table's top edge, in sight.
    const auto& field = inputCell->textField;
    // The distance from the table's top edge to the top of the text. Scrolling further than this
    // would push the typed amount out of sight.
    const double line = field->convertRectToView(field->bounds(), nullptr).midY() -
                        field->font().lineHeight() / 2 -
                        tableView->convertRectToView(tableView->bounds(), nullptr).minY();
    // The smallest limit wins. From offset 0 with line at 76, room is min(25, 76) = 25: a need of
    // 22 is met in full, a need of 42 is cut to 25. Staying within the band means the raised
    // offset still counts as the top of the page in scrollViewDidEndDecelerating.
    const double room = std::min(kBuyKeyboardBand - at.y, line);
    const double raise = std::min({below, room, tableView->maxContentOffset().y - at.y});
    if (raise <= 0) return;
    tableView->setContentOffset(Point{at.x, at.y + raise});
    // Added up, because the keyboard can announce itself again while it is shown: raises of 22 and
    // then 3 must be undone as 25.
    keyboardRaise_ += raise;
}

void QVBuyViewController::lowerBuyButtonAfterKeyboard() {
    if (!tableView || keyboardRaise_ <= 0) return;
    const Point at = tableView->contentOffset();
    // Takes back the raise and not the user's own scrolling. At offset 40 after a raise of 22 the
    // table goes to 18; at 10 it would go to -12, so it stops at the minimum offset.
    const double y = std::max(tableView->minContentOffset().y, at.y - keyboardRaise_);
    keyboardRaise_ = 0;
    tableView->setContentOffset(Point{at.x, y});
}

void QVBuyViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX) tableViewTopConstraint = 88;
    navigationBar()->setLeftBarItemTarget(
        std::static_pointer_cast<QVBuyViewController>(shared_from_this()),
        &QVBuyViewController::handleBackButtonEvent);
    const auto bounds = view()->bounds();
    marqueeView = View::make<QVMarqueeView>(Rect{0, 0, bounds.size.width, kBuyMarqueeHeight});
    marqueeView->setBackgroundColor(QVColor::colorWithValue(0xFFFFF6E5));
    marqueeView->setTextColor(QVColor::colorWithValue(0xFFFF7A00));
    marqueeView->setAccessibilityIdentifier("buyMarquee");
    view()->addSubview(marqueeView);
    tableView = View::make<TableView>(Rect{}, TableViewStyle::Plain);
    tableView->setBackgroundColor(Color::clear());
    tableView->setAccessibilityIdentifier("buyTable");
    tableView->setDataSource(buyPresenter_);
    tableView->setDelegate(buyPresenter_);
    view()->addSubview(tableView);
    // The bar stays in front of the marquee as it slides down from under it.
    view()->bringSubviewToFront(navigationBar());
    layoutTable();
    setUpTableViewPullUIAndEvent();
    std::weak_ptr<QVBuyViewController> weakSelf =
        std::static_pointer_cast<QVBuyViewController>(shared_from_this());
    auto tap = std::make_shared<TapGestureRecognizer>([weakSelf](GestureRecognizer&) {
        if (auto page = weakSelf.lock()) page->handleTapEvent();
    });
    // Lets the touch go on to the rows and buttons. Otherwise the tap that closes the keyboard
    // would also swallow the press on what lies under it.
    tap->setCancelsTouchesInView(false);
    tableView->addGestureRecognizer(tap);
}

void QVBuyViewController::layoutTable() {
    // Layout can run before viewDidLoad has built the views. The marquee is made before the table,
    // so this one check covers both.
    if (!tableView) return;
    const auto bounds = view()->bounds();
    tableView->setFrame(Rect{0, tableViewTopConstraint, bounds.size.width,
                             bounds.size.height - tableViewTopConstraint});
    auto frame = marqueeView->frame();
    frame.origin.y = marqueeViewTopConstraint;
    frame.size.width = bounds.size.width;
    marqueeView->setFrame(frame);
}

void QVBuyViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    layoutTable();
}

void QVBuyViewController::setUpTableViewPullUIAndEvent() {
    std::weak_ptr<QVBuyViewController> weakSelf =
        std::static_pointer_cast<QVBuyViewController>(shared_from_this());
    tableView->setRefreshHeader(
        RefreshHeader::headerWithRefreshingBlock<QVRefreshGifHeader>([weakSelf] {
            if (auto page = weakSelf.lock()) page->handlePullToRefresh();
        }));
}

void QVBuyViewController::handlePullToRefresh() {
    // Marks the load as started by the pull, so that RequestFinished knows to end the header's
    // animation. It has to be set before the request goes out.
    refreshing_ = true;
    if (buyPresenter_->marqueeView()) buyPresenter_->marqueeView()->endAnimations();
    buyPresenter_->handleClearBuyInputTextFieldEvent();
    buyMgr_->loadBuyNetRequest();
}

void QVBuyViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // Runs on each appearance, so coming back from a pushed screen such as the trade records
    // refreshes the page without further code.
    buyMgr_->loadBuyNetRequest();
    QVBuriedPointTool::buriedPointEvent("buy", "buy000");
}

void QVBuyViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // The item is null until a first reply has been laid out, and the keyboard may then open
    // before the maintenance state is known.
    const auto maintenance = buyPresenter_->bankMaintenanceInfoItem();
    if ((maintenance && maintenance->maintenanceStatus == 1) || showAuthorizeView_) return;
    // Opened by the quick action the page shows whole, the keyboard away.
    if (const auto& quickAction = takeBuyQuickAction(); quickAction && quickAction()) return;
    // Remembered as well as acted on: handleMaintenanceLayout opens the keyboard again after a
    // later reply while this is 1.
    showTextIndex_ = 1;
    buyPresenter_->setIsShowTextInput(true);
}

// Returns a reference to one function shared by all pages, so whoever handles the quick action
// installs it by assigning to the result. It starts empty and is tested before the call; a true
// result makes viewDidAppear leave the keyboard closed.
std::function<bool()>& QVBuyViewController::takeBuyQuickAction() {
    static std::function<bool()> take;
    return take;
}

void QVBuyViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    if (buyPresenter_->marqueeView()) buyPresenter_->marqueeView()->endAnimations();
}

QVMoney QVBuyViewController::managerAmount() const {
    // An amount that does not parse becomes a default QVMoney here and raises no error.
    return QVMoney::parse(buyMgr_->amount()).value_or(QVMoney());
}

void QVBuyViewController::closePasswordPopUp() {
    if (auto popUp = buyEvent_->payPasswordViewController()) popUp->dismissSelfViewController();
}

void QVBuyViewController::showMessage(const std::string& message, std::function<void()> after) {
    auto layer = buyMgr_->layerItem();
    std::weak_ptr<QVBuyViewController> weakSelf =
        std::static_pointer_cast<QVBuyViewController>(shared_from_this());
    // The toast is built as a closure so that it can run at once or be handed to the compliance
    // layer when its status is 1. The layer may outlast the page, so the page is held weakly. An
    // empty message still shows the layer but no toast.
    auto toast = [weakSelf, message] {
        auto page = weakSelf.lock();
        if (!page || message.empty()) return;
        QVToastView::sharedToastViewWithText(message)->showInView(page->view(), KQVBuyToastDelay);
    };
    if (layer && layer->status == 1) {
        QVComplianceLayerViewController::showInViewController(shared_from_this(), layer, toast);
    } else {
        toast();
    }
    (void)after;
}

// ---- The central switch

void QVBuyViewController::handleBuyEventCallBackEvent(std::uint64_t code,
                                                      const std::any& contextObject) {
    // Each code has its own payload type, and most cases do nothing when the payload is of another
    // type. A new code therefore needs its sender and its case to agree on the exact type held in
    // the std::any.
    std::weak_ptr<QVBuyViewController> weakSelf =
        std::static_pointer_cast<QVBuyViewController>(shared_from_this());
    switch (code) {
        case QVBuyEventCodeLoadSuccess: {
            auto item = buyContextAs<QVBankMaintenanceInfoItem>(contextObject);
            if (!item) return;
            hideLoadFailure();
            tableView->reloadData();
            buyEvent_->setLayerItem(buyMgr_->layerItem());
            // Put off to the next turn, so the new layout is applied after reloadData and the rest
            // of this event.
            platform::RunLoop::main().post([weakSelf, item] {
                if (auto page = weakSelf.lock()) page->handleMaintenanceLayout(item);
            });
            break;
        }
        case QVBuyEventCodeShowToast: {
            auto message = buyContextString(contextObject);
            if (!message) return;
            // The pop-up goes first, because the message is shown in the page's own view.
            closePasswordPopUp();
            showMessage(*message);
            break;
        }
        case QVBuyEventCodeNetworkBad: {
            // The rows read before stay with a toast; a page with none shows the network
            // view, whose reload asks again.
            const auto* err = std::any_cast<QVRequestError>(&contextObject);
            showLoadFailure(!buyMgr_->itemList()->empty(), err ? *err : QVRequestError(),
                            [weakSelf] {
                                if (auto page = weakSelf.lock()) page->buyMgr_->loadBuyNetRequest();
                            });
            break;
        }
        case QVBuyEventCodeShowTipView:
            if (const auto* d = std::any_cast<QVBuyEventDictionary>(&contextObject))
                buyEvent_->handleShowTipViewEvent(*d, managerAmount());
            break;
        case QVBuyEventCodeRequestFinished:
            QVToastView::sharedToastView()->hide();
            // Loads started by viewWillAppear also end here, with the flag false, and leave the
            // header alone.
            if (refreshing_) {
                refreshing_ = false;
                if (auto header = tableView->refreshHeader()) header->endRefreshing();
            }
            break;
        case QVBuyEventCodeRequestStarted:
            QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(
                view(), kBuyLoadingToastDelay - 1);
            break;
        case QVBuyEventCodeSetPayPassword:
            QVAlertViewMgr::showAlertView(
                shared_from_this(), QVPaymentMgr::kSetPasswordAlertTitle,
                QVPaymentMgr::kSetPasswordAlertMessage, QVPaymentMgr::kSetPasswordButtonTitle,
                [weakSelf] {
                    auto page = weakSelf.lock();
                    if (!page) return;
                    page->buyPresenter_->setIsShowTextInput(false);
                    page->buyEvent_->paymentMgr()->handleSetPasswordMessageVerification(
                        page, QVPaymentMgr::kSetPasswordSmsRequestType);
                },
                QVPaymentMgr::kCancelButtonTitle, [] {});
            break;
        case QVBuyEventCodePayByPassword:
            if (auto info = buyContextAs<QVPayCheckInfo>(contextObject))
                buyEvent_->handleBuyPaymentActionEvent(info, managerAmount());
            break;
        case QVBuyEventCodePayBySms:
            if (auto info = buyContextAs<QVPayCheckInfo>(contextObject))
                buyEvent_->handleShowSmsViewEvent(info, managerAmount());
            break;
        case QVBuyEventCodePayByFirstBuySms:
            if (auto info = buyContextAs<QVPayCheckInfo>(contextObject))
                buyEvent_->handleShowFirstBuyWithSmsEvent(info, buyMgr_->amount());
            break;
        case QVBuyEventCodeBuySuccess:
            if (const auto* d = std::any_cast<QVBuyEventDictionary>(&contextObject)) {
                std::vector<std::shared_ptr<QVAddRateHandleResultItem>> rows;
                // The rows are stored as a list by value, which buyDictionaryValue cannot read
                // since it looks for a shared_ptr. Without them the result is still shown, with an
                // empty list.
                if (auto it = d->find("itemList"); it != d->end())
                    if (const auto* p = std::any_cast<QVAddRateHandleResultList>(&it->second))
                        rows = *p;
                buyEvent_->handleShowBuyResultEvent(
                    rows, buyDictionaryValue<QVBuyActivityItem>(*d, "activityItem"),
                    buyDictionaryValue<QVBuySubmitBuyResultShareInfo>(*d, "shareInfo"),
                    buyDictionaryValue<QVBuySubmitBuyResultItem>(*d, "resultItem"),
                    buyDictionaryValue<QVSevenDayBtnInfo>(*d, "sevenDayBtnInfo"));
            }
            break;
        case QVBuyEventCodeBuyFail:
            if (const auto* d = std::any_cast<QVBuyEventDictionary>(&contextObject)) {
                auto it = d->find("title");
                auto title = it == d->end() ? std::nullopt : buyContextString(it->second);
                // The default replaces a title that is missing or not a string; an empty string is
                // kept as it is.
                buyEvent_->handleShowBuyFailEvent(title.value_or(KQVBuyFailDefaultTitle));
            } else {
                // Never leave the outcome unseen.
                buyEvent_->handleShowBuyFailEvent(KQVBuyFailDefaultTitle);
            }
            break;
        case QVBuyEventCodeBindCard:
            buyEvent_->handleBindBankCardEvent();
            break;
        case QVBuyEventCodeCardInChecking:
            buyEvent_->handleBankCardInCheckingEvent();
            break;
        case QVBuyEventCodeCardChangeInChecking:
            buyEvent_->handleBankCardChangeInCheckingEvent();
            break;
        case QVBuyEventCodeAuthentication:
            buyEvent_->handleShowAuthenticationViewEvent();
            break;
        case QVBuyEventCodeSubmitFail:
            if (auto message = buyContextString(contextObject))
                buyEvent_->handleShowBuyFailEvent(*message);
            break;
        case QVBuyEventCodeBankRefuse:
            if (auto message = buyContextString(contextObject); message && !message->empty())
                QVToastView::sharedToastViewWithText(*message)->showInView(
                    view(), KQVBuyBankRefuseToastDelay);
            break;
        case QVBuyEventCodeExchangeQuickRecharge:
            if (const auto* c = std::any_cast<QVBuyExchangeContext>(&contextObject))
                buyEvent_->handleShowExchangeQuickRechargePaymentViewEvent(c->failedInfo,
                                                                           c->payCheckInfo);
            break;
        case QVBuyEventCodeReload: {
            auto message = buyContextString(contextObject);
            if (!message) return;
            closePasswordPopUp();
            buyPresenter_->setIsShowTextInput(false);
            showMessage(*message);
            double delay = KQVBuyReloadDelay;
            auto layer = buyMgr_->layerItem();
            // The wait grows by the layer's time, as the toast comes through the layer. The cast
            // drops any fraction, so a duration of 3.7 adds 3.
            if (layer && layer->status == 1) delay += static_cast<long>(layer->duration);
            // Held until it has run: the page starts over even if the user waits.
            auto page = std::static_pointer_cast<QVBuyViewController>(shared_from_this());
            platform::RunLoop::main().postDelayed(delay, [page] {
                page->buyPresenter_->handleClearBuyInputTextFieldEvent();
                page->buyMgr_->loadBuyNetRequest();
            });
            break;
        }
        case QVBuyEventCodeAuthorize:
        case QVBuyEventCodeEvaluate: {
            auto item = buyContextAs<QVAuthorizeInfoItem>(contextObject);
            if (!item) return;
            // These two fields close both ways by which the keyboard opens by itself,
            // viewDidAppear and handleMaintenanceLayout. The swipe back is switched off too, and
            // comes back when the authorisation is complete or the evaluation is cancelled.
            showTextIndex_ = 0;
            showAuthorizeView_ = true;
            buyPresenter_->setIsShowTextInput(false);
            QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
            if (code == QVBuyEventCodeEvaluate) {
                handleShowEvaluationAlertViewEvent(item);
                break;
            }
            buyEvent_->handleShowAuthorizePopView(item, [weakSelf, item] {
                if (auto page = weakSelf.lock()) page->handleAuthorizeSuccessEvent(item);
            });
            break;
        }
        case QVBuyEventCodePasswordWrong:
        case QVBuyEventCodePasswordLocked: {
            auto message = buyContextString(contextObject);
            if (!message) return;
            const bool locked = code == QVBuyEventCodePasswordLocked;
            auto popUp = buyEvent_->payPasswordViewController();
            // A pop-up object may still be held after it was dismissed, so having a parent is what
            // shows that it is on screen.
            if (popUp && popUp->parentViewController()) {
                popUp->showAlertView(locked ? 1 : 0, *message);
            } else if (QVTouchID::touchIDPaymentAvailable()) {
                auto nav = QVAppRoutes::shared().rootNavigationCotroller();
                auto top = nav ? nav->topViewController() : shared_from_this();
                if (!locked) {
                    // Done before the alert, so the Touch ID entry is already cleared when the
                    // user chooses the password there. The locked case offers no such choice.
                    QVTouchID::handleClearCurrentUserTouchIDPaymentIndexEvent();
                    QVAlertViewMgr::showAlertView(
                        top, "", *message, KQVBuyUsePasswordTitle,
                        [] { QVTouchID::sharedInstance().handleTouchIDAlertCompletion(); },
                        kBuyIKnowTitle, [] {});
                } else {
                    QVAlertViewMgr::showAlertView(top, "", *message, kBuyIKnowTitle, [] {});
                }
            } else {
                // Nothing open to show it in: the message itself.
                showMessage(*message);
            }
            break;
        }
        case QVBuyEventCodeSubmitReturned:
            closePasswordPopUp();
            break;
        case QVBuyEventCodeOutcomeUnknown:
            closePasswordPopUp();
            QVTradeOutcomeUnknown::show(shared_from_this(), [weakSelf] {
                if (auto page = weakSelf.lock()) page->showWhatTheServerHolds();
            });
            break;
        default:
            break;
    }
}

void QVBuyViewController::handleMaintenanceLayout(
    const std::shared_ptr<QVBankMaintenanceInfoItem>& item) {
    // The presenter needs the item and the marquee before handleMarqueeAnimation runs. During
    // maintenance the table moves down while hasShownMarqueeView is false, 64 becoming 99, so a
    // repeated reply with the flag set does not move it again. The marquee's top is read after the
    // call, as the presenter holds that value.
    buyPresenter_->setBankMaintenanceInfoItem(item);
    buyPresenter_->setMarqueeView(marqueeView);
    if (item->maintenanceStatus == 1) {
        if (buyPresenter_->hasShownMarqueeView()) {
            marqueeView->endAnimations();
        } else {
            buyPresenter_->setView(view());
            tableViewTopConstraint += kBuyMarqueeHeight;
        }
        buyPresenter_->handleMarqueeAnimation();
        marqueeViewTopConstraint = buyPresenter_->marqueeViewTopConstraint();
    } else {
        // A reply that lands late must not take the keyboard from what is over the page: the
        // password typed into the pop-up would go into the amount, in the clear.
        if (showTextIndex_ == 1 && nothingIsOverThePage()) buyPresenter_->setIsShowTextInput(true);
        buyPresenter_->setMarqueeViewTopConstraint(0);
        marqueeViewTopConstraint = 0;
        // Set outright and not reduced by the marquee's height, so it is right whether or not the
        // table had been moved: both 99 and 64 end as 64.
        tableViewTopConstraint =
            QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 88 : 64;
    }
    layoutTable();
}

bool QVBuyViewController::nothingIsOverThePage() const {
    // Covers the three ways something can lie over the page: a child controller such as the
    // password pop-up, an alert, and a screen pushed on top. Without a navigation controller the
    // last cannot happen, so the page counts as clear.
    if (!childViewControllers().empty() || QVAlertViewMgr::isShowAlertView()) return false;
    auto nav = navigationController();
    return !nav || nav->topViewController().get() == this;
}

// The purchase may have gone through: the amount is not offered again, and the trade records
// show whether it did (the page reloads when the user comes back to it).
void QVBuyViewController::showWhatTheServerHolds() {
    buyPresenter_->handleClearBuyInputTextFieldEvent();
    auto nav = navigationController();
    auto records = nav ? QVAppRoutes::makeScreen(kBuyTradeRecordsName) : nullptr;
    if (records) {
        nav->pushViewController(records, true);
        return;
    }
    // Reached when there is no navigation controller or the records screen cannot be made; the
    // page then asks the server itself.
    buyMgr_->loadBuyNetRequest();
}

// ---- QVBuyNetEventInterface

void QVBuyViewController::checkBuyStatusNetRequestEvent() {
    const std::string typed = buyPresenter_->textInputAmount();
    const auto amount = QVBuyAmountTextToSend(typed);
    if (!amount) {
        // Never sent as more than was typed.
        showMessage(QVBuyPresenter::kAmountBelowOne);
        return;
    }
    // Must come before the routing check: the payment steps that follow read the amount back from
    // the manager and not from the field.
    buyMgr_->setAmount(*amount);
    buyMgr_->checkRechargePaymentRoutingStatus();
}

void QVBuyViewController::password(const std::string& password, std::int64_t passwordType) {
    buyMgr_->rechargeNetRequest(password, passwordType);
}

void QVBuyViewController::firstBuyCompletion(const std::optional<nlohmann::json>& data) {
    // The first purchase by SMS ends in the same manager handler as its other recharge replies, so
    // its outcome need not be handled separately here.
    buyMgr_->handleRechargeResponse(data);
}

void QVBuyViewController::errorCompletion(const QVRequestError& error) {
    buyMgr_->handleRechargeError(error);
}

void QVBuyViewController::outcomeUnknown() {
    // Calls the switch directly, without the manager's block; this case reads no payload, so an
    // empty one will do.
    handleBuyEventCallBackEvent(QVBuyEventCodeOutcomeUnknown, {});
}

// ---- Authorisation and evaluation

void QVBuyViewController::handleAuthorizeSuccessEvent(
    const std::shared_ptr<QVAuthorizeInfoItem>& item) {
    if (!item) return;
    // Finished when no evaluation is asked for or it is already done. Switch 0 reloads whatever
    // the status, 1 with status 1 reloads too, and 1 with status 0 opens the examination page if
    // there is an address.
    if (item->evaluateSwitch != 1 || item->evaluateStatus == 1) {
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
        buyEvent_->handleSetInteractivePopGestureRecognizerEnable(true);
        buyMgr_->loadBuyNetRequest();
    } else if (!item->financialExaminationUrl.empty()) {
        QVBaseUICommon::showWebViewControllerWithUrl(item->financialExaminationUrl);
    }
}

void QVBuyViewController::handleShowEvaluationAlertViewEvent(
    const std::shared_ptr<QVAuthorizeInfoItem>& item) {
    if (!item) return;
    std::weak_ptr<QVBuyViewController> weakSelf =
        std::static_pointer_cast<QVBuyViewController>(shared_from_this());
    // Copied so that the confirm block needs neither the page nor the item.
    const std::string url = item->financialExaminationUrl;
    showDialogViewWithController(
        shared_from_this(), std::nullopt, item->notEvaluatedDesc, TextAlignment::Center,
        std::string("去测评"), std::string("取消"),
        [url] {
            if (!url.empty()) QVBaseUICommon::showWebViewControllerWithUrl(url);
        },
        [weakSelf] {
            auto page = weakSelf.lock();
            if (!page) return;
            QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
            page->buyEvent_->handleSetInteractivePopGestureRecognizerEnable(true);
            // Naming the base class skips virtual dispatch, so an override of handleBackEvent
            // would not run here.
            page->QVBaseViewController::handleBackEvent(nullptr);
        });
}

// ---- Navigation and keyboard

void QVBuyViewController::handleBackButtonEvent(QVSender) {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // The last entry is this page, so size - 2 is the screen below it. The size test comes first
    // because the subtraction is unsigned and would wrap on a shorter stack.
    if (stack.size() >= 2 && buyReturnsToScreenBelow(stack[stack.size() - 2]->className())) {
        nav->popViewControllerAnimated(true);
    } else {
        nav->popToRootViewControllerAnimated(true);
    }
}

void QVBuyViewController::handleTapEvent() { (void)endEditing(*view(), true); }

void QVBuyViewController::handleUpdateVersionNotification() { (void)endEditing(*view(), true); }

void QVBuyViewController::scrollViewWillBeginDragging(ScrollView&) {
    buyPresenter_->setIsShowTextInput(false);
}

void QVBuyViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    // A table that comes to rest near its top reopens the keyboard that dragging closed: 12 does,
    // 40 does not, and neither does a negative offset.
    if (y >= 0 && y <= kBuyKeyboardBand) buyPresenter_->setIsShowTextInput(true);
}
