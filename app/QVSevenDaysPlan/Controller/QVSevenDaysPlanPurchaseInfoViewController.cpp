/*
 * Drives the page where a user picks an amount and perhaps a coupon, then joins a seven-day plan
 * from the balance or by bank card. The purchase info reply is turned into joinItemList_, a list
 * of type-erased rows that the table draws by the type each one holds, and the limits, amount and
 * coupon id are kept in members that the ruler, coupon and submit steps share. Pressing join asks
 * for the pay ways; balance goes straight to the password, while a card passes a chain of routing
 * checks that ends in a bank SMS, a password or a first-buy SMS. Each submit ends in a result
 * page, a dialog, a toast, a further SMS step or a notice that the outcome is unknown. Many of
 * those steps read the stored limits and amount, so they rely on the purchase info having been
 * handled first.
 */
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanPurchaseInfoViewController.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVBuy/Controller/QVComplianceLayerViewController.h"
#include "QVBuy/Model/QVBuyParsers.h"
#include "QVSevenDaysPlan/View/PurchaseInfo/QVSevenDaysPlanPurchaseCells.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVTradeResult/Model/QVPaymentSmsRequests.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::ViewController;
using SDJoinPage = QVSevenDaysPlanPurchaseInfoViewController;
using SDJoinWarning = QVSevenDaysJoinWarning;

namespace {

// Server codes the join's answers are told apart by.
constexpr long kJoinAmountTooSmall = -30302;
constexpr long kJoinSoldOut = -30303;
constexpr long kJoinBalanceLack = -30108;
// This code is heeded for a failed card submit and the next one for errorCompletion; both lead to
// a toast followed by a reload of the page.
constexpr long kJoinRetry = -10303;
constexpr long kJoinFirstBuyRetry = -10308;
// Looked for in the routing check's failure, where the page reloads without showing the server's
// message.
constexpr long kJoinRoutingRestart = -10502;
constexpr const char kNoResponseMessage[] = "您请求的服务暂无响应";

// The button has no model object, so its row is a small JSON object marked with type 2. A JSON row
// without that key reads as 0 and is not taken for the button.
bool joinRowIsButton(const QVSevenDaysJoinRow& row) {
    const auto* dict = std::any_cast<nlohmann::json>(&row);
    return dict && dict->is_object() && dict->value(KQVSevenDaysPlanPurchaseInfoViewUIType, 0) == 2;
}

// A row matches when the any holds exactly shared_ptr<T>: one stored as a pointer to a base,
// derived or const type gives null here. A stored null pointer gives null too, so such a row
// matches no type and ends up as an empty cell of height 0.
template <class T>
std::shared_ptr<T> joinRowAs(const QVSevenDaysJoinRow& row) {
    const auto* item = std::any_cast<std::shared_ptr<T>>(&row);
    return item ? *item : nullptr;
}

// Text that is no amount is shown as "0.00元", so the password layer gets a well-formed figure even
// then.
std::string joinAmountWithYuan(const std::string& investAmount) {
    const auto amount = QVSevenDaysJoinRules::amountFromText(investAmount);
    return (amount ? amount->groupedText() : std::string("0.00")) + "元";
}

// May be null, so callers test it before they push.
std::shared_ptr<platform::ui::NavigationController> joinRootStack() {
    return QVAppRoutes::shared().rootNavigationCotroller();
}
}  // namespace

QVSevenDaysPlanPurchaseInfoViewController::QVSevenDaysPlanPurchaseInfoViewController() = default;

// The page must already be owned by a shared_ptr when this runs, which rules out calling it, or
// weakSelf(), from the constructor.
std::shared_ptr<SDJoinPage> SDJoinPage::self() {
    return std::static_pointer_cast<SDJoinPage>(shared_from_this());
}

// Blocks kept by objects the page owns capture this weak pointer. A strong one would close a
// cycle, page to manager to block to page, and the page would not be released.
std::weak_ptr<SDJoinPage> SDJoinPage::weakSelf() { return self(); }

// Can be called repeatedly: viewDidLoad and every purchase info request call it, so a load asked
// for before the view exists still finds its managers. The flag keeps a second call from replacing
// managers that may have a request under way.
void SDJoinPage::setUpManagers() {
    if (managersReady_) return;
    managersReady_ = true;
    auto weak = weakSelf();
    purchaseInfoEvent_ = std::make_shared<QVPurchaseInfoEvent>();
    purchaseInfoEvent_->setContainerViewController(weak);
    purchaseInfoEvent_->setPurchaseInfoEventCallBackBlock(
        [weak](std::uint64_t code, const std::any& context) {
            if (auto page = weak.lock()) page->handleAddRateEventCallBackEvent(code, context);
        });
    purchaseInfoMgr_ = std::make_shared<QVPurchaseInfoMgr>();
    purchaseInfoMgr_->setContainerViewController(weak);
    // Results of the SMS step arrive here with their own codes, apart from the network states
    // below, because that step submits by itself.
    purchaseInfoMgr_->setSevenDaysBankCardQuickSuccessCallBackBlock(
        [weak](QVSevenDaysSmsResultCode code, const std::any& object) {
            if (auto page = weak.lock()) page->handleSmsResult(code, object);
        });
    // Begin and Finished just drive the loading toast. Success and Failure carry a payload whose
    // type differs: an optional JSON value for the first, a QVRequestError for the second, and
    // each handler casts to exactly that.
    purchaseInfoMgr_->setSevenDaysNetworkCallBackBlock(
        [weak](QVSevenDaysNetworkState state, QVSevenDaysRequestType type, const std::any& object) {
            auto page = weak.lock();
            if (!page) return;
            switch (state) {
                case QVSevenDaysNetworkStateBegin:
                    page->seventDaysNetworkShowLoadingWaitingView(type);
                    break;
                case QVSevenDaysNetworkStateFinished:
                    page->seventDaysNetworkHiddenLoadingView(type);
                    break;
                case QVSevenDaysNetworkStateSuccess:
                    page->seventDaysNetworkRequestSuccessBlock(type, object);
                    break;
                case QVSevenDaysNetworkStateFailure:
                    page->seventDaysNetworkRequestFailureBlock(type, object);
                    break;
            }
        });
}

// Order matters towards the end: cell nibs are registered and the payment manager made before the
// request goes out, because its reply reloads the table and opens the way to paying.
void SDJoinPage::viewDidLoad() {
    setUpManagers();
    QVTableViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setBarTitle(kTitle);
    navigationBar()->setLeftBarItemTarget(self(), &SDJoinPage::handleBackEvent);
    // Worked out once from the screen width; the height of the ruler's row adds it to a fixed
    // part, so it must be set before the table asks for heights.
    vernierCaliperHeight_ = rulerHeightForWidth(QVDeviceInfo::screenWidth());
    joinItemList_.clear();
    // Made here and not in setUpManagers, so the password, set-password and first-buy steps need
    // the view to have loaded.
    paymentMgr_ = std::make_shared<QVPaymentMgr>();
    paymentMgr_->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(self()));
    // The agreement starts as ticked; the protocol cell shows this value and the join button
    // depends on it.
    agreeProtocol_ = true;
    experienceGoldArray_.clear();
    QVSevenDaysPlanProductSaleInfoCell::registerNib();
    QVExperienceOperationCell::registerNib();
    QVArticleGreyCell::registerNib();
    QVSevenDaysPlanProtocolCell::registerNib();
    QVSevenDaysPlanButtonCell::registerNib();
    QVSevenDaysPlanTipsCell::registerNib();
    if (auto table = tableView()) {
        table->setBackgroundColor(platform::ui::Color::clear());
        table->setSeparatorStyle(platform::ui::TableViewCellSeparatorStyle::None);
    }
    observeKeyboardForRulerWarning();
    handlePurchaseInfoRequest();
}

void SDJoinPage::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    // The cell is kept from the last time its row was drawn and is null when no sale row was
    // shown.
    if (productSaleInfoCell_) productSaleInfoCell_->stopScrolling();
}

void SDJoinPage::handleBackEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---------------------------------------------------------------- requests and rows

void SDJoinPage::listDataNetRequest() { handlePurchaseInfoRequest(); }

void SDJoinPage::handlePurchaseInfoRequest() {
    setUpManagers();
    purchaseInfoMgr_->loadSevenDaysPlanPurchaseInfoRequest();
}

void SDJoinPage::showRequestToastView() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), kLoadingToastDelay);
}

// The first argument tells the base class whether rows from an earlier reply are still on the
// page, so a failed reload can be told from a failed first load.
void SDJoinPage::showPurchaseInfoLoadFailure(const OptString& message) {
    showLoadFailure(!joinItemList_.empty(), message, purchaseInfoReload());
}

void SDJoinPage::showPurchaseInfoLoadFailure(const QVRequestError& error) {
    showLoadFailure(!joinItemList_.empty(), error, purchaseInfoReload());
}

// The block may be kept by the failure view, so it holds the page weakly and does nothing once the
// page has gone.
QVBaseViewController::VoidBlock SDJoinPage::purchaseInfoReload() {
    auto weak = weakSelf();
    return [weak] {
        if (auto page = weak.lock()) page->listDataNetRequest();
    };
}

void SDJoinPage::showPlainToast(const std::string& message) {
    QVToastView::sharedToastViewWithText(message)->showInView(view(), kPlainToastDelay);
}

// Rebuilds the page from one reply, on the first load and on every reload. Rows are added in
// display order. The start amount is settled in stages, each overriding the one before: the
// minimum, the first coupon's buy amount, the user's maximum if that is exceeded, then an amount
// given by a web page. An amount typed before a reload is therefore dropped.
void SDJoinPage::handlePurchaseInfo(const nlohmann::json& data) {
    auto parser = QVPurchaseInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // Kept for much later: the submit, result and toast steps ask this item whether the compliance
    // layer must be shown before they go on.
    layerItem_ = parser->complianceLayerItem();
    hideLoadFailure();
    joinItemList_.clear();
    minInvestAmountItem_ = parser->minInvestAmountItem();
    investAmount_ = QVSevenDaysJoinRules::amountText(minInvestAmountItem_->minInvestAmount);
    const auto operation = parser->experienceOperationItem();
    showMySevenDaysPlan_ = operation->showMySevenDaysPlan;
    buttonImageUrl_ = operation->buttonImageUrl;
    // The page can load many times, so the flag makes sure the navigation bar gets this item once.
    if (showMySevenDaysPlan_ == 1 && !rightItemShown_) {
        rightItemShown_ = true;
        navigationBar()->setRightBarItemOnlyText(
            kMySevenDaysPlanTitle, QVTargetAction::make(self(), &SDJoinPage::handleRightBtnEvent),
            5);
    }
    // The sale row is there for status 2 alone, the same state that marks the plan sold out and so
    // turns the join button off further down.
    if (const auto sale = parser->productSaleInfoItem(); sale && sale->productSaleStatus == 2) {
        joinItemList_.emplace_back(sale);
        isSoldOut_ = true;
    }
    joinItemList_.emplace_back(minInvestAmountItem_);
    // Exactly one of the two rows is added, so the ruler is followed by either the operation row
    // or the grey article row.
    if (operation->showStatus == 1) {
        joinItemList_.emplace_back(operation);
    } else {
        joinItemList_.emplace_back(parser->articleGreyItem());
    }
    const auto& coupons = parser->experienceGoldList();
    // The first coupon is the default one: its row is shown, its id is what a join would send and
    // its buy amount becomes the start amount. Just one coupon row is added however many coupons
    // there are; the rest stay in experienceGoldArray_ for matching.
    if (!coupons.empty()) {
        showTypeForExperienceGold_ = 1;
        experienceGoldArray_ = coupons;
        joinItemList_.emplace_back(coupons.front());
        investAmount_ = coupons.front()->experienceGoldBuyAmount;
        nowExperienceGoldId_ = coupons.front()->experienceGoldId;
    }
    joinItemList_.emplace_back(nlohmann::json{{KQVSevenDaysPlanPurchaseInfoViewUIType, 2}});
    if (auto protocol = parser->protocolInfoItem()) joinItemList_.emplace_back(protocol);
    joinItemList_.emplace_back(parser->bottomTipsItem());

    // Reads minInvestAmountItem_, so it has to follow the assignment above.
    userMaxBuyPower_ = handleGetMaxBuyPowerForUser();
    // A coupon's buy amount that is no whole amount counts as out of reach.
    const auto start = QVSevenDaysJoinRules::amountFromText(investAmount_);
    // With a maximum of 8000, a coupon that needs 10000 makes the page start at 8000 and its row
    // is taken out; a start amount of 1000 is left alone.
    if (!start || *start >= userMaxBuyPower_) {
        investAmount_ = QVSevenDaysJoinRules::amountText(userMaxBuyPower_);
        if (!experienceGoldArray_.empty()) {
            for (auto it = joinItemList_.begin(); it != joinItemList_.end(); ++it) {
                if (joinRowAs<QVAddRateExperienceGoldListItem>(*it)) {
                    // Erasing invalidates the iterator, so the loop has to stop here. One pass is
                    // enough because a single coupon row was added.
                    joinItemList_.erase(it);
                    break;
                }
            }
        }
    }
    // Runs after the cap, since it may replace the amount, and before the reload, since the cells
    // and row heights are drawn from what it decides.
    handleFromH5jumpToPurchaseInfoVCWithMatchingExperienceGold();
    // Sets the flag directly because the reload below builds the button cell from it. With a
    // minimum of 1000 and a maximum of 500 no amount can be joined, so the button starts disabled.
    joinButtonEnabled_ = !(minInvestAmountItem_->minInvestAmount > userMaxBuyPower_) &&
                         !isSoldOut_ && agreeProtocol_;
    // Makes the next typed entry count as the first again, which clears the amount this load put
    // in the field.
    firstInputDone_ = false;
    if (auto table = tableView()) table->reloadData();
}

// Embeds the dialog as a child controller filling the page. The order is that of view controller
// containment: add the child, add its view, then tell it that the move is done. An empty OK block
// is allowed and does nothing.
void SDJoinPage::showDialogViewController(const std::shared_ptr<QVDialogViewController>& dialog,
                                          const std::string& title, const std::string& message,
                                          const std::string& okButtonTitle,
                                          std::function<void()> okButtonEventBlock) {
    dialog->setDiaglogTitle(title, message);
    dialog->setOKButtonTitle(okButtonTitle, std::string());
    dialog->setOkButtonBlock([block = std::move(okButtonEventBlock)](QVSender) {
        if (block) block();
    });
    addChildViewController(dialog);
    dialog->view()->setFrame(view()->bounds());
    view()->addSubview(dialog->view());
    dialog->didMoveToParentViewController(this);
    // Holds the last dialog shown; the OK blocks keep weak pointers to it.
    shownDialog_ = dialog;
}

// The root stack is preferred and the page's own is the fallback. If the screen cannot be made or
// there is no stack, the user gets a "coming soon" toast instead of a dead button.
void SDJoinPage::handleRightBtnEvent(QVSender) {
    auto screen = QVAppRoutes::makeScreen(KQVSevenDaysPlanAssetsViewControllerName);
    auto nav = joinRootStack();
    if (!nav) nav = navigationController();
    if (screen && nav) {
        nav->pushViewController(screen, true);
    } else {
        showPlainToast("敬请期待");
    }
}

// The picture comes back when the button cell is next built, since that makes a new one from the
// stored URL.
void SDJoinPage::handleImageViewTapEvent() {
    if (firstImageView_) firstImageView_->removeFromSuperview();
}

// Ticking the box is not enough to enable the button: the amount must be readable and reach the
// minimum, and amountToInvest must cover at least one minimum join. With a minimum of 1000 and an
// amount of 500 the button stays off even when ticked.
void SDJoinPage::handleCheckBoxEvent(bool selected) {
    agreeProtocol_ = selected;
    const auto amount = QVSevenDaysJoinRules::amountFromText(investAmount_);
    setJoinButtonEnabled(
        agreeProtocol_ && amount && *amount >= minInvestAmountItem_->minInvestAmount &&
        minInvestAmountItem_->amountToInvest >= minInvestAmountItem_->minInvestAmount);
}

void SDJoinPage::handleProtocolEvent() {
    for (const auto& row : joinItemList_) {
        if (auto protocol = joinRowAs<QVProtocolInfoItem>(row)) {
            // A protocol without a link makes the tap do nothing; the search still ends at the
            // first protocol row.
            if (!protocol->protocolLinkUrl.empty())
                QVBaseUICommon::showWebViewControllerWithUrl(protocol->protocolLinkUrl);
            return;
        }
    }
}

// Keeps the flag and the live button in step. Before the button row has been drawn there is no
// cell to update, and the flag is applied when the cell is built.
void SDJoinPage::setJoinButtonEnabled(bool enabled) {
    joinButtonEnabled_ = enabled;
    if (buttonCell_ && buttonCell_->actionButton) buttonCell_->actionButton->setEnabled(enabled);
}

// ---------------------------------------------------------------- amount and limits

QVMoney SDJoinPage::handleGetMaxBuyPowerForUser() const {
    // Dereferences the limits unchecked, so they must be stored first, as handlePurchaseInfo does.
    return QVSevenDaysJoinRules::userMaxBuyPower(*minInvestAmountItem_);
}

void SDJoinPage::handleInitState() { clearRulerFlags(); }

void SDJoinPage::hideWarning() {
    warningShown_ = false;
    setRulerWarning(std::nullopt);
}

// Keep leaves whatever is on display as it is, while Hide takes it away; any other value builds
// its text from the current limits and shows it.
void SDJoinPage::showWarning(QVSevenDaysJoinWarning warning) {
    if (warning == SDJoinWarning::Keep) return;
    if (warning == SDJoinWarning::Hide) {
        hideWarning();
        return;
    }
    warningShown_ = true;
    warningString_ = QVSevenDaysJoinRules::warningText(warning, *minInvestAmountItem_);
    setRulerWarning(warningString_);
}

void SDJoinPage::handleThousandWarningView(bool show) {
    showWarning(show ? SDJoinWarning::NotMultiple : SDJoinWarning::Hide);
}

// Handles a change typed into the ruler's field. Both early returns switch the button off but
// leave investAmount_ at its last value, so a cleared field does not mean an amount of zero.
void SDJoinPage::handleTypedEntry(const std::string& fieldText, double value) {
    hideWarning();
    // The first entry after a load is thrown away along with the start amount shown in the field,
    // so typing continues in an empty field rather than on the end of that amount.
    if (!firstInputDone_) {
        firstInputDone_ = true;
        setRulerFieldText("");
        setJoinButtonEnabled(false);
        return;
    }
    // Written as a negation so that a NaN is turned away as well as zero and negative values; a
    // plain "value <= 0" would let NaN through.
    if (!(value > 0)) {
        setRulerFieldText("");
        setJoinButtonEnabled(false);
        return;
    }
    const auto& limits = *minInvestAmountItem_;
    const QVMoney maximum = QVSevenDaysJoinRules::rulerMaximum(limits);
    std::string text = fieldText;
    // Deleting is left out on purpose: going from "50" back to "5" must stay "5", or the zeros
    // would return each time and the field could not be emptied.
    if (fieldText.size() == 1 && !isRulerDeleting()) {
        // The first digit stands for thousands: "5" becomes "5000" with the cursor after
        // the 5, so further digits go before the zeros.
        text = fieldText + "000";
        setRulerFieldText(text, 3);
        const auto amount = QVSevenDaysJoinRules::amountFromText(text);
        // The grid is not checked on this branch, only that the filled-up amount is readable and
        // within the maximum: with a maximum of 3000, typing "5" gives 5000 and the button stays
        // off.
        setJoinButtonEnabled(agreeProtocol_ && amount && *amount <= maximum);
    } else {
        const auto amount = QVSevenDaysJoinRules::amountFromText(text);
        // On a grid of 1000, "52000" can enable the button while "5200" cannot; the box must be
        // ticked and the maximum kept as well.
        setJoinButtonEnabled(amount && QVSevenDaysJoinRules::isMultipleOfBase(*amount, limits) &&
                             agreeProtocol_ && *amount <= maximum);
    }
    // The text is stored even when the button has just been disabled, so investAmount_ may hold an
    // amount that cannot be joined. It is the button's state that holds such an amount back.
    investAmount_ = text;
    handleMatchingExperienceGoldToOptimize();
}

// Handles the value the ruler comes to rest on. It is rounded to whole yuan with negatives taken
// as zero, so 1999.6 becomes 2000 and -3 becomes 0, and the same whole number is judged and then
// stored.
void SDJoinPage::handleSettledValue(double value, const QVSevenDaysRulerFlags& flags) {
    const auto yuan = static_cast<std::int64_t>(std::llround(value < 0 ? 0 : value));
    const QVMoney v = QVMinInvestAmountItem::fromYuan(yuan);
    const auto result = QVSevenDaysJoinRules::settledValue(v, *minInvestAmountItem_, flags);
    // When the result asks for neither of these two, the button keeps its present state.
    if (result.button == QVSevenDaysJoinButton::Disable) setJoinButtonEnabled(false);
    if (result.button == QVSevenDaysJoinButton::FollowAgreement)
        setJoinButtonEnabled(agreeProtocol_);
    showWarning(result.warning);
    // The flags have done their work once the result is known; clearing them now keeps this
    // movement from affecting how the next one is judged.
    handleInitState();
    investAmount_ = std::to_string(yuan);
    handleMatchingExperienceGoldToOptimize();
}

void SDJoinPage::handleScrolling() { resignRulerField(); }

// ---------------------------------------------------------------- coupons

void SDJoinPage::putCouponInRow(const std::shared_ptr<QVAddRateExperienceGoldListItem>& item) {
    // Replaces the coupon row in place and adds nothing if there is none, so a row taken out as
    // out of reach stays out until the next load. The assigned shared_ptr keeps the stored type
    // that joinRowAs looks for.
    for (auto& row : joinItemList_) {
        if (joinRowAs<QVAddRateExperienceGoldListItem>(row)) {
            row = item;
            return;
        }
    }
}

// Picks the coupon that suits the current amount best and is run after every typed or settled
// amount, so it also overrides a coupon the user chose earlier. An unreadable amount counts as
// having no match.
void SDJoinPage::handleMatchingExperienceGoldToOptimize() {
    const auto amount = QVSevenDaysJoinRules::amountFromText(investAmount_);
    const auto index =
        amount ? QVSevenDaysJoinRules::bestCouponIndex(
                     *amount, minInvestAmountItem_->minInvestAmount, experienceGoldArray_)
               : std::nullopt;
    if (!index) {
        // The collapsed row shows no coupon, so none is sent with the join.
        showTypeForExperienceGold_ = 2;
        nowExperienceGoldId_.clear();
        refreshCouponRow();
        return;
    }
    showTypeForExperienceGold_ = 1;
    // The index was worked out over this same array, so it needs no range check as long as the
    // array is not changed in between.
    const auto& coupon = experienceGoldArray_[*index];
    nowExperienceGoldId_ = coupon->experienceGoldId;
    putCouponInRow(coupon);
    refreshCouponRow();
}

// Applies what a web page passed in: an amount, a coupon id, both or neither. The amount goes
// first because the coupon is judged against it.
void SDJoinPage::handleFromH5jumpToPurchaseInfoVCWithMatchingExperienceGold() {
    // A web page's amount is taken only when the ruler can show it: a whole amount within
    // the limits and on the grid. Anything else would be submitted while the ruler showed
    // another amount.
    if (!amount_.empty()) {
        const auto& limits = *minInvestAmountItem_;
        const auto given = QVSevenDaysJoinRules::amountFromText(amount_);
        // With a minimum of 1000, a maximum of 20000 and a grid of 1000, "5000" is taken, while
        // "5500" and "25000" are ignored and the amount chosen so far stays.
        if (given && *given >= limits.minInvestAmount &&
            *given <= QVSevenDaysJoinRules::rulerMaximum(limits) &&
            QVSevenDaysJoinRules::isMultipleOfBase(*given, limits))
            investAmount_ = QVSevenDaysJoinRules::amountText(*given);
    }
    // Without a named coupon, or with no coupons held, the selection made by handlePurchaseInfo is
    // left untouched.
    if (experienceGoldId_.empty() || experienceGoldArray_.empty()) return;
    // The named coupon goes with the join only when the amount reaches its buy amount (the
    // server refuses it otherwise, after the password); else the page picks as for a typed
    // amount.
    const auto held =
        QVAddRateExperienceGoldListItem::heldCoupon(experienceGoldArray_, experienceGoldId_);
    const auto amount = QVSevenDaysJoinRules::amountFromText(investAmount_);
    // An id that is not among the held coupons leaves this empty and falls through to normal
    // matching. The same happens to a coupon that needs 10000 when the amount is 5000.
    const auto need = held ? QVMoney::parse(held->experienceGoldBuyAmount) : std::nullopt;
    if (amount && need && *amount >= *need) {
        putCouponInRow(held);
        nowExperienceGoldId_ = held->experienceGoldId;
        return;
    }
    handleMatchingExperienceGoldToOptimize();
}

void SDJoinPage::handleExperienceGoldSelectedEventWithItem(
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& item) {
    if (!item) return;
    nowExperienceGoldId_ = item->experienceGoldId;
    openCouponList();
}

// Takes over a coupon handed back to the page: the row and id change first, then the amount
// follows the coupon's buy amount.
void SDJoinPage::handleDataSourceWithBackExperienceGoldItemEvent(
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& item) {
    if (!item) return;
    // Id and amount are compared as text, so "1000" against "1000.00" counts as a change and
    // merely costs a reload.
    if (!(item->experienceGoldId == nowExperienceGoldId_ &&
          item->experienceGoldBuyAmount == investAmount_)) {
        changeDataSourceWithMatchItemEvent(item);
        if (auto table = tableView()) table->reloadData();
    }
    // A coupon without a buy amount leaves the present amount as it is.
    if (!item->experienceGoldBuyAmount.empty()) investAmount_ = item->experienceGoldBuyAmount;
}

void SDJoinPage::changeDataSourceWithMatchItemEvent(
    const std::shared_ptr<QVAddRateExperienceGoldListItem>& item) {
    nowExperienceGoldId_ = item->experienceGoldId;
    putCouponInRow(item);
}

// ---------------------------------------------------------------- pay way and routing gate

void SDJoinPage::handlePurchaseEventCallBackEvent() {
    // Pressing the button submits nothing yet: it asks which pay ways exist for this amount, and
    // the user's choice then comes back to handleAddRateEventCallBackEvent.
    purchaseInfoMgr_->loadSevenDaysPlanPaymentTypeRequestWithAmount(investAmount_);
    resignRulerField();
}

// The list is rebuilt for each reply and starts with a heading row, so it is never empty; that is
// why the parser's list, not this one, is tested before the layer is shown.
void SDJoinPage::handleSevenDayPaymentInfo(const nlohmann::json& data) {
    auto parser = QVSevenDayPaymentParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    turnInWayList_.clear();
    turnInWayList_.push_back(paymentHeadRow());
    if (parser->sevenDayPaymentList().empty()) return;
    for (const auto& row : parser->sevenDayPaymentList()) turnInWayList_.emplace_back(row);
    purchaseInfoEvent_->showTurnInWayViewController(turnInWayList_);
}

// Records the chosen pay way before going on, because handlePasswordSuccess later picks the submit
// by it. Balance leads straight to the password, whereas a card must first pass the routing check.
// Other codes change nothing.
void SDJoinPage::handleAddRateEventCallBackEvent(std::uint64_t code, const std::any&) {
    if (code == QVSevenDaysPurchaseEventTypeBalance) {
        purchaseEventType_ = QVSevenDaysPurchaseEventTypeBalance;
        handleSevenDaysPlanWithCurrentBuyMethod();
    } else if (code == QVSevenDaysPurchaseEventTypeBankCard) {
        purchaseEventType_ = QVSevenDaysPurchaseEventTypeBankCard;
        purchaseInfoMgr_->loadCheckRoutingStatusRequestWithRechargeAmount(investAmount_,
                                                                          QVRechargeTypeSevenDays);
    }
}

void SDJoinPage::handleSevenDaysPlanWithCurrentBuyMethod() {
    QVBuriedPointTool::sevenDaysPlanPurchaseInfoModuleBuriedPointEvent("seven02001");
    showPasswordViewController();
}

// Starts a chain of checks in which each one either stops with its own screen or message or hands
// the same parser to the next: demand status, bound card, payment password, bank status, tip, and
// last the way to confirm. The order decides what a user sees first; someone without a card is
// sent to bind one before a password is mentioned.
void SDJoinPage::handleAddRateRoutingStatusStatusSuccess(const nlohmann::json& data) {
    auto parser = QVCheckRoutingStatusParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    handleBuyStatusOfRouting(parser);
}

void SDJoinPage::handleBuyStatusOfRouting(
    const std::shared_ptr<QVCheckRoutingStatusParser>& parser) {
    // Status 2 leaves for another screen and ends the join attempt; any other value goes on to the
    // card check.
    if (parser->demandStatus() == 2) {
        auto screen = QVAppRoutes::makeScreen(KQVCurrentBabyViewControllerName);
        if (auto nav = navigationController(); screen && nav) nav->pushViewController(screen, true);
        return;
    }
    handleBindCardStatusOfRouting(parser);
}

void SDJoinPage::handleBindCardStatusOfRouting(
    const std::shared_ptr<QVCheckRoutingStatusParser>& parser) {
    // Only a status of 1 passes; otherwise the card's own status chooses the screen to open.
    if (parser->bindCardStatus() == 1) {
        handlePsdStatusOfRouting(parser);
        return;
    }
    handleAddRateInfoUserStatusEvent(parser->bankCardStatus(), {});
}

// Maps a card status to a screen: 0 to bind a card, 1 to its status page, 4 to the list of cards.
// Other values open nothing, and the join just stops.
void SDJoinPage::handleAddRateInfoUserStatusEvent(std::uint64_t status, const std::any&) {
    std::shared_ptr<ViewController> screen;
    switch (status) {
        case 0:
            screen = QVAppRoutes::makeScreen(KQVBindCardViewControllerName, QVBindBankcardTypeBuy);
            break;
        case 1:
            screen = QVAppRoutes::makeScreen(KQVBindCardStatusViewControllerName,
                                             QVBankCardCheckingType{0});
            break;
        case 4:
            screen = QVAppRoutes::makeScreen(KQVMyBankCardsViewControllerName);
            break;
        default:
            return;
    }
    std::shared_ptr<platform::ui::NavigationController> nav;
    // The main controller's stack comes first, and the page's own is used when that one is
    // missing.
    if (auto main = QVAppRoutes::shared().mainViewController()) nav = main->navigationController();
    if (!nav) nav = navigationController();
    if (screen && nav) nav->pushViewController(screen, true);
}

void SDJoinPage::handlePsdStatusOfRouting(
    const std::shared_ptr<QVCheckRoutingStatusParser>& parser) {
    // A first buy confirmed by SMS uses no payment password, so it passes without one. Everybody
    // else must have set it; if not, an alert offers to do so, and cancelling ends the attempt.
    if (parser->payCheckInfo()->payCheckType == QVPayCheckTypeFirstBuySms ||
        parser->paymentPasswordStatus() == 1) {
        handleBankStatusOfRouting(parser);
        return;
    }
    auto weak = weakSelf();
    QVAlertViewMgr::showAlertView(
        self(), QVPaymentMgr::kSetPasswordAlertTitle, QVPaymentMgr::kSetPasswordAlertMessage,
        QVPaymentMgr::kSetPasswordButtonTitle,
        [weak] {
            if (auto page = weak.lock())
                page->paymentMgr_->handleSetPasswordMessageVerification(
                    page, QVPaymentMgr::kSetPasswordSmsRequestType);
        },
        QVPaymentMgr::kCancelButtonTitle, [] {});
}

// A bank status of 1 means stop, with the server's message shown as the reason if there is one;
// with an empty message the attempt ends without a word.
void SDJoinPage::handleBankStatusOfRouting(
    const std::shared_ptr<QVCheckRoutingStatusParser>& parser) {
    if (parser->bankStatus() != 1) {
        handleShowTipViewStatusOfRouting(parser);
        return;
    }
    const std::string message = parser->bankMessage();
    if (message.empty()) return;
    auto weak = weakSelf();
    // The message is copied and the page held weakly, since the parser and even the page may be
    // gone when the delay is over.
    platform::RunLoop::main().postDelayed(kBankMessageDelay, [weak, message] {
        if (auto page = weak.lock())
            QVToastView::sharedToastViewWithText(message)->showInView(page->view(),
                                                                      kBankMessageHideDelay);
    });
}

void SDJoinPage::handleShowTipViewStatusOfRouting(
    const std::shared_ptr<QVCheckRoutingStatusParser>& parser) {
    // With status 1 the user must confirm the tip before the last step; otherwise that step
    // follows at once.
    if (parser->buyTipViewItem()->isShowTipViewStatus == 1) {
        handleShowDialogViewController(parser);
    } else {
        handlePayCheckTypeStatusOfRouting(parser);
    }
}

void SDJoinPage::handleShowDialogViewController(
    const std::shared_ptr<QVCheckRoutingStatusParser>& parser) {
    auto dialog = ViewController::make<QVDialogViewController>();
    const auto tip = parser->buyTipViewItem();
    dialog->setDiaglogTitle(tip->tipViewTitle, tip->tipViewDescription);
    dialog->setOKButtonTitle(std::string("确认加入"), std::string("取消"));
    // The dialog owns the blocks set below, so a strong pointer to it inside them would keep it
    // alive for good.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    auto weak = weakSelf();
    // The routing reply that opened the dialog is the one its OK confirms.
    auto routing = std::make_shared<QVCheckRoutingStatusParser>(*parser);
    dialog->setOkButtonBlock([weak, weakDialog, routing](QVSender) {
        auto page = weak.lock();
        auto shown = weakDialog.lock();
        // Both must still exist: without the page there is nothing to continue, and a dialog that
        // has gone can no longer be confirmed.
        if (!page || !shown) return;
        page->handlePayCheckTypeStatusOfRouting(routing);
        shown->hidden();
    });
    dialog->setCancelButtonBlock([weakDialog](QVSender) {
        if (auto shown = weakDialog.lock()) shown->hidden();
    });
    dialog->showInViewController(self());
    shownDialog_ = dialog;
}

// Last step of the routing chain: the reply's pay check type decides whether a bank SMS, the
// payment password or the first-buy SMS confirms the join. A type not listed here starts nothing.
void SDJoinPage::handlePayCheckTypeStatusOfRouting(
    const std::shared_ptr<QVCheckRoutingStatusParser>& parser) {
    const auto info = parser->payCheckInfo();
    switch (info->payCheckType) {
        case QVPayCheckTypeBankSms:
            purchaseInfoMgr_->showSmsViewController(info, nowExperienceGoldId_, investAmount_);
            break;
        case QVPayCheckTypePassword:
            showCardPasswordViewController();
            break;
        case QVPayCheckTypeFirstBuySms: {
            // The first-buy flow is run by the payment manager, so everything it needs is handed
            // over now: amount, coupon id, phone number and the token from the routing reply.
            auto item = std::make_shared<QVFirstBuyParameterItem>();
            item->amount = investAmount_;
            item->experienceGoldId = nowExperienceGoldId_;
            item->businessType = QVFirstBuyBusinessTypeSevenDays;
            item->phoneNumber = info->phoneNumber;
            item->buyToken = info->buyToken;
            paymentMgr_->handleShowFirstBuyWithSmsEvent(item, self());
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------- confirmation and submits

void SDJoinPage::showPasswordViewController() {
    // The amount in this item is display text with its unit; the submit later reads investAmount_
    // instead. The check type marks the password as one for a join from the balance.
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->amount = joinAmountWithYuan(investAmount_);
    item->actionType = kPasswordActionType;
    item->checkPaymentPwdType = QVCheckPaymentPwdTypeSevenDaysJoinFromBalance;
    paymentMgr_->showPasswordInViewController(self(), item, QVBindBankcardType{0});
}

void SDJoinPage::showCardPasswordViewController() {
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->amount = joinAmountWithYuan(investAmount_);
    item->actionType = kPasswordActionType;
    // This check type, and the missing bind-card argument in the call below, are what set the card
    // version apart from the balance one.
    item->checkPaymentPwdType = QVCheckPaymentPwdTypeSevenDaysJoinByCard;
    paymentMgr_->showPasswordInViewController(self(), item);
}

// Chooses the submit by the pay way recorded when the user picked it, so that choice has to come
// first. The amount is not passed along: each submit reads investAmount_ as it stands at this
// moment.
void SDJoinPage::handlePasswordSuccess(const std::string& password, std::uint64_t passwordType) {
    const auto type = static_cast<std::int64_t>(passwordType);
    if (purchaseEventType_ == QVSevenDaysPurchaseEventTypeBalance) {
        handlePurchaseSubmitRequest(password, nowExperienceGoldId_, type);
    } else if (purchaseEventType_ == QVSevenDaysPurchaseEventTypeBankCard) {
        handlePurchaseBandCardRequest(password, nowExperienceGoldId_, type);
    }
}

// The coupon id argument has no name because it is not used; nowExperienceGoldId_ is sent instead.
// The caller here passes that same id, but passing a different one would have no effect.
void SDJoinPage::handlePurchaseSubmitRequest(const std::string& payToken, const std::string&,
                                             std::int64_t passwordType) {
    purchaseInfoMgr_->loadSevenDaysCurrentBuyingSubmitRequest(investAmount_, payToken,
                                                              nowExperienceGoldId_, passwordType);
}

void SDJoinPage::handlePurchaseBandCardRequest(const std::string& payToken,
                                               const std::string& experienceGoldId,
                                               std::int64_t passwordType) {
    purchaseInfoMgr_->loadSevenDaysAgentSubmitRequest(investAmount_, payToken, experienceGoldId,
                                                      passwordType);
}

void SDJoinPage::firstBuyCompletion(const nlohmann::json& data) {
    // An object is read just as the reply to a card submit is, with the same trade states.
    if (data.is_object()) handleCardReply(data);
}

void SDJoinPage::errorCompletion(const QVRequestError& error) {
    // The SMS layer's own submit ended without the server's answer: the join may stand.
    if (QVTradeOutcomeUnknown::isUnknown(error)) {
        showJoinOutcomeUnknown();
        return;
    }
    const std::string message = error.messageForError();
    switch (error.code()) {
        case kJoinAmountTooSmall:
            handleFailureAmountLessThanDialog(message);
            break;
        case kJoinSoldOut:
            handleBankCardQuickFaulureAmountSoldOutCallBack(message);
            break;
        case kJoinBalanceLack:
            handleSevenDaysBankCardBalanceLackCallBack(message);
            break;
        case kJoinFirstBuyRetry:
            showErrorToastLaterAndReload(message);
            break;
        default:
            handleShowToastViewEvent(message);
            break;
    }
}

void SDJoinPage::seventDaysNetworkShowLoadingWaitingView(QVSevenDaysRequestType) {
    showRequestToastView();
}

void SDJoinPage::seventDaysNetworkHiddenLoadingView(QVSevenDaysRequestType) {
    QVToastView::sharedToastView()->hide();
}

// Hands a successful reply to the handler for its request. The cast must name the exact stored
// type, optional JSON, so a payload of another kind counts as no data, as do an empty optional and
// JSON that is no object.
void SDJoinPage::seventDaysNetworkRequestSuccessBlock(QVSevenDaysRequestType requestType,
                                                      const std::any& object) {
    const auto* data = std::any_cast<std::optional<nlohmann::json>>(&object);
    const bool submit = requestType == QVSevenDaysRequestTypeBalanceSubmit ||
                        requestType == QVSevenDaysRequestTypeAgentSubmit;
    if (!data || !*data || !(*data)->is_object()) {
        // A join accepted without its result: the user must not take it for nothing done.
        if (submit) showJoinOutcomeUnknown();
        // A missing purchase info reply gets the failure view with its retry, and missing pay ways
        // get a toast. A routing reply without data simply ends the attempt, as nothing has been
        // paid yet.
        if (requestType == QVSevenDaysRequestTypePurchaseInfo)
            showPurchaseInfoLoadFailure(OptString{});
        if (requestType == QVSevenDaysRequestTypePaymentWays) showPlainToast(kNoResponseMessage);
        return;
    }
    // The first star follows the pointer from the cast and the second opens the optional, both
    // checked above.
    const auto& d = **data;
    switch (requestType) {
        case QVSevenDaysRequestTypePurchaseInfo:
            handlePurchaseInfo(d);
            break;
        case QVSevenDaysRequestTypeRoutingStatus:
            handleAddRateRoutingStatusStatusSuccess(d);
            break;
        case QVSevenDaysRequestTypeBalanceSubmit:
            handlePurchaseSubmit(d);
            break;
        case QVSevenDaysRequestTypeAgentSubmit:
            handleBandCardAgentInfo(d);
            break;
        case QVSevenDaysRequestTypePaymentWays:
            handleSevenDayPaymentInfo(d);
            break;
    }
}

void SDJoinPage::seventDaysNetworkRequestFailureBlock(QVSevenDaysRequestType requestType,
                                                      const std::any& object) {
    const auto* error = std::any_cast<QVRequestError>(&object);
    if (!error) return;
    const std::string message = error->messageForError();
    const bool netError = error->isNetError();
    // Being kicked offline is not reported by this page. The network error test stands in front so
    // that a transport error's code is not compared with server codes.
    if (!netError && QVPortMgr::isKickedOffline(error->code())) return;
    const long code = error->code();
    switch (requestType) {
        case QVSevenDaysRequestTypePurchaseInfo:
            showPurchaseInfoLoadFailure(*error);
            break;
        case QVSevenDaysRequestTypePaymentWays:
            showPlainToast(message);
            break;
        case QVSevenDaysRequestTypeRoutingStatus:
            // A network error goes through the compliance-aware toast. The restart code shows
            // nothing and reloads after a delay, and other server errors show their message
            // directly.
            if (netError) {
                handleShowToastViewEvent(message);
            } else if (code == kJoinRoutingRestart) {
                auto weak = weakSelf();
                platform::RunLoop::main().postDelayed(kReloadDelay, [weak] {
                    if (auto page = weak.lock()) page->listDataNetRequest();
                });
            } else {
                showPlainToast(message);
            }
            break;
        case QVSevenDaysRequestTypeBalanceSubmit:
        case QVSevenDaysRequestTypeAgentSubmit:
            // Checked ahead of the codes for the same reason as in errorCompletion: an unanswered
            // submit must not be presented as a failure.
            if (QVTradeOutcomeUnknown::isUnknown(*error)) {
                showJoinOutcomeUnknown();
            } else if (code == kJoinAmountTooSmall) {
                handleFailureAmountLessThanDialog(message);
            } else if (code == kJoinSoldOut) {
                handleBankCardQuickFaulureAmountSoldOutCallBack(message);
            } else if (requestType == QVSevenDaysRequestTypeAgentSubmit &&
                       code == kJoinBalanceLack) {
                handleSevenDaysBankCardBalanceLackCallBack(message);
            } else if (requestType == QVSevenDaysRequestTypeAgentSubmit && code == kJoinRetry) {
                showErrorToastLaterAndReload(message);
            } else {
                handleShowPurchaseSubmitErrorView(message);
            }
            break;
    }
}

// ---------------------------------------------------------------- results and failures

void SDJoinPage::showErrorToastLaterAndReload(const std::string& message) {
    // Two independent timers: the toast comes before the reload only as long as kErrorToastLead is
    // shorter than kReloadDelay. Each one checks for itself that the page still exists.
    auto weak = weakSelf();
    platform::RunLoop::main().postDelayed(kErrorToastLead, [weak, message] {
        if (auto page = weak.lock()) page->handleShowToastViewEvent(message);
    });
    platform::RunLoop::main().postDelayed(kReloadDelay, [weak] {
        if (auto page = weak.lock()) page->listDataNetRequest();
    });
}

void SDJoinPage::handlePurchaseSubmit(const nlohmann::json& data) {
    // For a balance join the layer's own status decides; card joins look at bankBuyStatus instead.
    // The reply is copied into the block because the reference does not outlive this call.
    if (layerItem_ && layerItem_->status == 1) {
        auto weak = weakSelf();
        QVComplianceLayerViewController::showInViewController(self(), layerItem_, [weak, data] {
            if (auto page = weak.lock()) page->handlePurchaseSuccessData(data);
        });
        return;
    }
    handlePurchaseSuccessData(data);
}

void SDJoinPage::handlePurchaseSuccessData(const nlohmann::json& data) {
    auto parser = QVPurchaseSubmitParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto success = ViewController::make<QVTradeResultSuccessViewController>();
    success->setTradeResultType(QVTradeResultTypeSevenDaysJoin);
    success->setBusinessId(parser->purchaseSumitItem()->businessId);
    // The back swipe is turned off so that the result page cannot be swiped away to return to the
    // form of a finished join.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    if (auto nav = navigationController()) nav->pushViewController(success, true);
}

// Shared way to a result page after a card join. The block owns the page, since nothing else keeps
// it alive while the compliance layer is up. If there is no root stack, nothing is pushed.
void SDJoinPage::pushByCardRule(const std::shared_ptr<ViewController>& page,
                                bool turnOffBackSwipe) {
    if (turnOffBackSwipe)
        QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    auto push = [page] {
        if (auto nav = joinRootStack()) nav->pushViewController(page, true);
    };
    if (layerItem_ && layerItem_->bankBuyStatus == 1) {
        QVComplianceLayerViewController::showInViewController(self(), layerItem_, push);
    } else {
        push();
    }
}

void SDJoinPage::pushSuccessPageByCardRule(const std::string& businessId) {
    auto success = ViewController::make<QVTradeResultSuccessViewController>();
    success->setTradeResultType(QVTradeResultTypeSevenDaysJoin);
    success->setBusinessId(businessId);
    pushByCardRule(success, true);
}

void SDJoinPage::pushFailPageByCardRule(const std::string& title, bool turnOffBackSwipe) {
    auto fail = ViewController::make<QVTradeResultFailViewController>();
    fail->setTitleText(title);
    pushByCardRule(fail, turnOffBackSwipe);
}

void SDJoinPage::handleBandCardAgentInfo(const nlohmann::json& data) { handleCardReply(data); }

// Reads the reply to a card submit or a first buy. Trade status 1 leads to the success page, 4 to
// the fail page, 3 to the SMS page, and 2 to a dialog whose OK opens the SMS page.
void SDJoinPage::handleCardReply(const nlohmann::json& data) {
    auto parser = QVSevenDayBankCardQuickSmsValidParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    const auto check = parser->chekItem();
    const auto failed = parser->failedInfoItem();
    // Captures check by reference, so it must be used within this call; it is run just for the two
    // states that need an SMS.
    auto payCheckInfo = [&check] {
        auto info = std::make_shared<QVPayCheckInfo>();
        // A check type outside 1 to 3 is not copied, so the pay check type keeps the default of a
        // new item.
        if (check->checkType >= 1 && check->checkType <= 3) info->payCheckType = check->checkType;
        info->phoneNumber = check->phoneNumber;
        info->smsPrompt = check->smsPrompt;
        info->smsCountDownTime = check->smsCountDownTime;
        info->buyToken = check->buyToken;
        info->payAmount = check->payAmount;
        return info;
    };
    switch (check->tradeStatus) {
        case 1:
            // The business id comes from the failed-info item even for a success, because that is
            // where the parser keeps it.
            pushSuccessPageByCardRule(failed->businessId);
            break;
        case 4:
            pushFailPageByCardRule(check->failedDesc, true);
            break;
        case 3:
            purchaseInfoMgr_->showSmsViewController(payCheckInfo(), nowExperienceGoldId_,
                                                    investAmount_);
            break;
        case 2:
            handleShowQuickRechargePaymentViewEvent(failed, payCheckInfo());
            break;
        default:
            // Still in hand or a state this page does not know: the server says more later.
            showJoinOutcomeUnknown();
            break;
    }
}

void SDJoinPage::showJoinOutcomeUnknown() {
    // The SMS page goes first, so that it does not stay over the notice and invite a second submit
    // of a join that may already stand.
    hideSmsPage();
    auto weak = weakSelf();
    QVTradeOutcomeUnknown::show(self(), [weak] {
        // Reloading brings in the server's current limits and coupons, which may have changed if
        // the join did go through.
        if (auto page = weak.lock()) page->listDataNetRequest();
    });
}

// Tells the user why the card payment needs another step, then opens the SMS page on OK. The
// coupon id and amount are read when OK is pressed, not when the dialog is built.
void SDJoinPage::handleShowQuickRechargePaymentViewEvent(
    const std::shared_ptr<QVSevenDayQuickValidFailedInfoItem>& failedInfo,
    const std::shared_ptr<QVPayCheckInfo>& payCheckInfo) {
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(failedInfo->failedTitle, failedInfo->failedDescription);
    dialog->setOKButtonTitle(failedInfo->failedButtonStr, std::string("知道了"));
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    auto weak = weakSelf();
    dialog->setOkButtonBlock([weak, weakDialog, payCheckInfo](QVSender) {
        auto page = weak.lock();
        auto shown = weakDialog.lock();
        if (!page || !shown) return;
        page->purchaseInfoMgr_->showSmsViewController(payCheckInfo, page->nowExperienceGoldId_,
                                                      page->investAmount_);
        shown->hidden();
    });
    dialog->setCancelButtonBlock([weakDialog](QVSender) {
        if (auto shown = weakDialog.lock()) shown->hidden();
    });
    dialog->showInViewController(self());
    shownDialog_ = dialog;
}

void SDJoinPage::hideSmsPage() {
    // There may be no SMS page, as when a reply came from the password flow; then nothing happens,
    // which lets callers run this without asking first.
    if (auto sms = purchaseInfoMgr_->paymentMessageValidationViewController()) {
        sms->view()->removeFromSuperview();
        sms->removeFromParentViewController();
    }
}

// Sends each outcome of the SMS step to the handler that the other submits use too. The payload's
// type depends on the code: where it is text it becomes the message, otherwise the message is
// empty and the raw object is passed on.
void SDJoinPage::handleSmsResult(QVSevenDaysSmsResultCode code, const std::any& object) {
    const auto* text = std::any_cast<std::string>(&object);
    const std::string message = text ? *text : std::string();
    switch (code) {
        case QVSevenDaysSmsResultCodePaid:
            handleBankCardQuickSuccessCallBack(object);
            break;
        case QVSevenDaysSmsResultCodeFailed:
            handleBankCardQuickFailureCallBack(object);
            break;
        case QVSevenDaysSmsResultCode30302:
            handleFailureAmountLessThanDialog(message);
            break;
        case QVSevenDaysSmsResultCode30303:
            handleBankCardQuickFaulureAmountSoldOutCallBack(message);
            break;
        case QVSevenDaysSmsResultCodeRetryToast:
        case QVSevenDaysSmsResultCodeOtherError:
            handleShowToastViewEvent(message);
            break;
        case QVSevenDaysSmsResultCodeRetryReload:
            // This outcome reloads at once and, unlike its neighbours, shows no text.
            listDataNetRequest();
            break;
        case QVSevenDaysSmsResultCode6003:
        case QVSevenDaysSmsResultCode30108:
            handleSevenDaysBankCardBalanceLackCallBack(message);
            break;
    }
}

// Handles a payment confirmed by SMS. The payload is one of two types depending on which step
// answered; if it is neither, the success page still opens, with an empty business id, because the
// payment itself has been confirmed.
void SDJoinPage::handleBankCardQuickSuccessCallBack(const std::any& object) {
    hideSmsPage();
    // Counts a reminder for devices that support Touch ID where paying by it has never been set
    // up.
    if (QVTouchID::deviceSupportTouchID() && !QVTouchID::touchIDPaymentEverSetSuccess())
        QVTouchID::addTouchIDPaymentTipNumber();
    std::string businessId;
    if (const auto* info =
            std::any_cast<std::shared_ptr<QVSevenDayQuickValidFailedInfoItem>>(&object);
        info && *info)
        businessId = (*info)->businessId;
    else if (const auto* reply = std::any_cast<QVSevenDayQuickSubmitResult>(&object))
        businessId = reply->businessId;  // the bank SMS pop-up's own reply
    pushSuccessPageByCardRule(businessId);
}

void SDJoinPage::handleBankCardQuickFailureCallBack(const std::any& object) {
    hideSmsPage();
    const auto* text = std::any_cast<std::string>(&object);
    pushFailPageByCardRule(text ? *text : std::string(), true);
}

// The amount no longer meets the server's minimum. OK reloads the purchase info rather than just
// closing, so the user corrects the amount against fresh limits.
void SDJoinPage::handleFailureAmountLessThanDialog(const std::string& message) {
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setTextAlignment(platform::ui::TextAlignment::Center);
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    auto weak = weakSelf();
    showDialogViewController(dialog, "", message, "返回修改", [weak, weakDialog] {
        // The tap is recorded before the checks below, so it counts even if the page or dialog has
        // already gone.
        QVBuriedPointTool::sevenDaysPlanPurchaseInfoModuleBuriedPointEvent("seven02005");
        auto page = weak.lock();
        auto shown = weakDialog.lock();
        if (!page || !shown) return;
        shown->hidden();
        page->handlePurchaseInfoRequest();
    });
}

// Nothing is left to join here, so OK leaves the page instead of reloading it.
void SDJoinPage::handleBankCardQuickFaulureAmountSoldOutCallBack(const std::string& message) {
    auto dialog = ViewController::make<QVDialogViewController>();
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    auto weak = weakSelf();
    showDialogViewController(dialog, "已售罄", message, "去预约", [weak, weakDialog] {
        QVBuriedPointTool::sevenDaysPlanPurchaseInfoModuleBuriedPointEvent("seven02006");
        auto page = weak.lock();
        auto shown = weakDialog.lock();
        if (!page || !shown) return;
        shown->hidden();
        if (auto nav = page->navigationController()) nav->popViewControllerAnimated(true);
    });
}

void SDJoinPage::handleSevenDaysBankCardBalanceLackCallBack(const std::string& message) {
    // The back swipe is not turned off here, in contrast to the other fail pages, so the user can
    // go back and try another amount or pay way.
    pushFailPageByCardRule(message, false);
}

// With bankBuyStatus 1 the compliance layer comes first and the toast is shown from its block;
// otherwise the toast appears directly. The weak pointer covers a page closed while the layer is
// up.
void SDJoinPage::handleShowToastViewEvent(const std::string& message) {
    if (layerItem_ && layerItem_->bankBuyStatus == 1) {
        auto weak = weakSelf();
        QVComplianceLayerViewController::showInViewController(self(), layerItem_, [weak, message] {
            if (auto page = weak.lock()) page->showPlainToast(message);
        });
        return;
    }
    showPlainToast(message);
}

void SDJoinPage::handleShowPurchaseSubmitErrorView(const std::string& message) {
    handleShowToastViewEvent(message);
}

// ---------------------------------------------------------------- table

long SDJoinPage::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(joinItemList_.size());
}

// Must know the same row types as tableView_cellForRowAtIndexPath: a type missing here gets height
// 0 and stays invisible even if a cell is made for it.
double SDJoinPage::tableView_heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(joinItemList_.size())) return 0;
    const auto& row = joinItemList_[static_cast<std::size_t>(indexPath.row)];
    if (joinRowAs<QVProductSaleInfoItem>(row))
        return QVSevenDaysPlanProductSaleInfoCell::cellHeight();
    if (joinRowAs<QVMinInvestAmountItem>(row)) return rulerRowHeight() + vernierCaliperHeight_;
    if (joinRowAs<QVExperienceOperationItem>(row)) return QVExperienceOperationCell::cellHeight();
    if (joinRowAs<QVArticleGreyItem>(row)) return QVArticleGreyCell::cellHeight();
    if (joinRowIsButton(row)) return QVSevenDaysPlanButtonCell::cellHeight();
    if (joinRowAs<QVAddRateExperienceGoldListItem>(row)) {
        const auto amount = QVSevenDaysJoinRules::amountFromText(investAmount_);
        // The coupon row is hidden by height, not removed, so it can return when the amount
        // changes. With a minimum of 1000 and an amount of 500 it is 0 high, as it is when
        // matching found no coupon.
        const bool below = !amount || minInvestAmountItem_->minInvestAmount > *amount;
        return below || showTypeForExperienceGold_ != 1 ? 0 : couponRowHeight();
    }
    if (joinRowAs<QVProtocolInfoItem>(row)) return QVSevenDaysPlanProtocolCell::cellHeight();
    if (joinRowAs<QVBottomTipsItem>(row)) return QVSevenDaysPlanTipsCell::cellHeight();
    return 0;
}

// Finds out the row's type by trying each in turn and fills the matching cell. A bad index, a cell
// that cannot be made or an unknown type all give an empty cell, so the table gets one in each
// case.
std::shared_ptr<TableViewCell> SDJoinPage::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(joinItemList_.size()))
        return cellForSpace(tableView);
    const auto& row = joinItemList_[static_cast<std::size_t>(indexPath.row)];
    auto weak = weakSelf();
    if (auto sale = joinRowAs<QVProductSaleInfoItem>(row)) {
        auto cell = std::dynamic_pointer_cast<QVSevenDaysPlanProductSaleInfoCell>(
            QVBaseUICommon::cellFromIdentifier(QVSevenDaysPlanProductSaleInfoCell::kIdentifier,
                                               table));
        if (!cell) return cellForSpace(tableView);
        cell->setProductSaleInfoItem(sale);
        // Remembered so that its scrolling can be stopped when the page disappears.
        productSaleInfoCell_ = cell;
        return cell;
    }
    if (auto limits = joinRowAs<QVMinInvestAmountItem>(row)) {
        auto cell = rulerCell(table, limits);
        if (!cell) return cellForSpace(tableView);
        return cell;
    }
    if (auto operation = joinRowAs<QVExperienceOperationItem>(row)) {
        auto cell = std::dynamic_pointer_cast<QVExperienceOperationCell>(
            QVBaseUICommon::cellFromIdentifier(QVExperienceOperationCell::kIdentifier, table));
        if (!cell) return cellForSpace(tableView);
        cell->setExperienceOperationItem(operation);
        cell->setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    if (joinRowAs<QVArticleGreyItem>(row)) {
        auto cell = QVBaseUICommon::cellFromIdentifier(QVArticleGreyCell::kIdentifier, table);
        if (!cell) return cellForSpace(tableView);
        cell->setBackgroundColor(platform::ui::Color::clear());
        cell->setSelectionStyle(platform::ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    if (joinRowIsButton(row)) {
        auto cell = std::dynamic_pointer_cast<QVSevenDaysPlanButtonCell>(
            QVBaseUICommon::cellFromIdentifier(QVSevenDaysPlanButtonCell::kIdentifier, table));
        if (!cell) return cellForSpace(tableView);
        cell->setButtonTitle(kJoinButtonTitle);
        buttonCell_ = cell;
        // The state is taken from the flag because the cell is built after the checks have run,
        // and a reused cell would otherwise keep an old state.
        cell->actionButton->setEnabled(joinButtonEnabled_);
        cell->setActionButtonEventBlock([weak] {
            if (auto page = weak.lock()) page->handlePurchaseEventCallBackEvent();
        });
        // The previous picture is taken off first; without this each reload would lay one more
        // picture over the button.
        if (firstImageView_) firstImageView_->removeFromSuperview();
        firstImageView_.reset();
        if (!buttonImageUrl_.empty()) {
            auto picture = platform::ui::View::make<platform::ui::ImageView>();
            picture->setUserInteractionEnabled(true);
            picture->setAccessibilityIdentifier("sevenDaysJoinButtonImage");
            picture->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>(
                [weak](platform::ui::GestureRecognizer&) {
                    if (auto page = weak.lock()) page->handleImageViewTapEvent();
                }));
            cell->contentView()->addSubview(picture);
            firstImageView_ = picture;
            // The image arrives later, when a reload may have replaced the picture, so the block
            // must not keep the old one alive.
            std::weak_ptr<platform::ui::ImageView> weakPicture = picture;
            QVImageLoader::setImageWithURL(picture, buttonImageUrl_, {}, [weakPicture](bool ok) {
                // Until the image has loaded its size is unknown, so the frame is set here and a
                // failed load leaves the picture without one. It is centred on the screen width,
                // so a 100-wide image on a 375-wide screen starts at 137.5, five points above the
                // top of the cell.
                auto shown = weakPicture.lock();
                if (!ok || !shown || !shown->image()) return;
                const auto size = shown->image()->size();
                shown->setFrame(
                    {(QVDeviceInfo::screenWidth() - size.width) / 2, -5, size.width, size.height});
            });
        }
        return cell;
    }
    if (auto coupon = joinRowAs<QVAddRateExperienceGoldListItem>(row)) {
        auto cell = couponCell(table, coupon);
        if (!cell) return cellForSpace(tableView);
        return cell;
    }
    if (auto protocol = joinRowAs<QVProtocolInfoItem>(row)) {
        auto cell = std::dynamic_pointer_cast<QVSevenDaysPlanProtocolCell>(
            QVBaseUICommon::cellFromIdentifier(QVSevenDaysPlanProtocolCell::kIdentifier, table));
        if (!cell) return cellForSpace(tableView);
        cell->setProtocolInfoItem(protocol);
        // Restores the user's tick after a reload, since the cell itself does not outlast one
        // reliably.
        cell->checkBoxBtn->setSelected(agreeProtocol_);
        cell->setCheckBoxButtonEventBlock([weak](bool selected) {
            if (auto page = weak.lock()) page->handleCheckBoxEvent(selected);
        });
        cell->setProtocolButtonEventBlock([weak] {
            if (auto page = weak.lock()) page->handleProtocolEvent();
        });
        return cell;
    }
    if (auto tips = joinRowAs<QVBottomTipsItem>(row)) {
        auto cell = std::dynamic_pointer_cast<QVSevenDaysPlanTipsCell>(
            QVBaseUICommon::cellFromIdentifier(QVSevenDaysPlanTipsCell::kIdentifier, table));
        if (!cell) return cellForSpace(tableView);
        cell->setBottomTipsItem(tips);
        return cell;
    }
    return cellForSpace(tableView);
}

// Tapping any row ends editing in the ruler's field; rows have no other action of their own here.
void SDJoinPage::tableView_didSelectRowAtIndexPath(TableView&, const IndexPath&) {
    resignRulerField();
}
