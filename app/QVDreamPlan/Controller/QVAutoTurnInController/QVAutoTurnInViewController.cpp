/*
 * Runs the form on which the user sets or changes the automatic turn-in of one dream plan. Showing
 * the page asks for the setting info, whose reply fills in day, period and pay way and then asks
 * for the computed amount; the form's single row appears once that second reply is in. Picking
 * another day or pay way asks for the amount again. Confirming first checks the password status,
 * which leads to the SMS layer, the payment password or setting a password. The token from either
 * of the first two goes into the add or modify request. Replies come back through one callback
 * block, so it must be installed before a request is sent.
 */
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInScreenSupport.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInSuccessViewController.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVDreamPlanTurnInWayViewController.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVManageAutoTurnInViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanListViewController.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"
#include "QVDreamPlan/View/QVAutoTurnInCells.h"
#include "QVDreamPlan/View/QVDreamPlanPictureView.h"
#include "QVSalaryPlan/View/QVSalaryPlanSettingView/QVSalaryPlanDatePickerViewController.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Added to the header's height for the background picture, so the picture reaches this much
// further down than the texts' header.
constexpr double kAutoTurnInTableTop = 88;
// The check types of the payment password and the set-password SMS type.
constexpr QVCheckPaymentPwdType kAutoTurnInAddCheckType = 22;
constexpr QVCheckPaymentPwdType kAutoTurnInModifyCheckType = 23;
constexpr std::uint64_t kAutoTurnInSetPasswordSmsType = 7;

}  // namespace

// The page must already be held by a shared_ptr, or shared_from_this throws. The blocks below take
// this weak pointer because the page owns the objects that store them; a strong one would keep
// both alive for good.
std::weak_ptr<QVAutoTurnInViewController> QVAutoTurnInViewController::weakSelf() {
    return std::static_pointer_cast<QVAutoTurnInViewController>(shared_from_this());
}

// Made at first use and kept for the life of the page, so the block set by installCallBackBlock
// and the requests sent later belong to the same manager.
std::shared_ptr<QVAutoTurnInMgr> QVAutoTurnInViewController::turnInMgr() {
    if (!turnInMgr_) turnInMgr_ = std::make_shared<QVAutoTurnInMgr>();
    return turnInMgr_;
}

// Built late because it needs a shared pointer to this page, which does not exist yet while the
// constructor runs.
std::shared_ptr<QVPaymentMgr> QVAutoTurnInViewController::paymentMgr() {
    if (!paymentMgr_)
        paymentMgr_ = autoTurnInPaymentMgr(
            std::static_pointer_cast<QVAutoTurnInViewController>(shared_from_this()));
    return paymentMgr_;
}

std::shared_ptr<QVSalaryPlanDatePickerViewController>
QVAutoTurnInViewController::datePickerViewController() {
    if (!datePickerViewController_) {
        datePickerViewController_ = ViewController::make<QVSalaryPlanDatePickerViewController>();
        auto weak = weakSelf();
        datePickerViewController_->setPickerSelectedBlock([weak](const std::string& day) {
            if (auto self = weak.lock()) self->handlePickerViewSelectedEvent(day);
        });
    }
    // Set at every call and not just at creation: the picker is reused, while a reload of the
    // setting info may have brought another period. Before the first reply the page's own
    // periodsType_ is used.
    datePickerViewController_->setPeriodsType(
        turnInSettingInfoParser_ ? turnInSettingInfoParser_->periodsType() : periodsType_);
    return datePickerViewController_;
}

void QVAutoTurnInViewController::loadView() { QVTableViewController::loadView(); }

void QVAutoTurnInViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setupsubViews();
}

// Builds the views once, after the base class has loaded. Picture and texts start hidden and are
// shown by handleAutoTurnInComputeEvent, so the page does not show an empty form while the two
// requests run.
void QVAutoTurnInViewController::setupsubViews() {
    auto self = std::static_pointer_cast<QVAutoTurnInViewController>(shared_from_this());
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    navigationBar()->setLeftBarItemTarget(self, &QVAutoTurnInViewController::handleBackButtonEvent);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const double width = QVDeviceInfo::screenWidth();
    // The 5S size type gets a taller header. With a uiScale of 1 the header is 153 high (177
    // there) and the picture 153 + 88 = 241.
    const double headerHeight =
        (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S ? 177 : 153) *
        QVDeviceInfo::uiScale();

    backgroundImageView_ = View::make<QVDreamPlanPictureView>(
        Rect{0, QVNavigationBar::navigationBarHeight(), width, headerHeight + kAutoTurnInTableTop});
    backgroundImageView_->setContentMode(ContentMode::ScaleAspectFill);
    backgroundImageView_->setClipsToBounds(true);
    backgroundImageView_->setHidden(true);
    // Index 0 puts the picture behind the table, whose background and header are cleared below so
    // that it shows through.
    view()->insertSubview(backgroundImageView_, 0);
    // The dream's title and goal ride in the table's header view, so they scroll with the rows
    // and are cut at the bar's edge as the rows are.
    topView_ = View::make<View>(Rect{0, 0, width, headerHeight});
    dreamTitleLabel_ = View::make<Label>(Rect{15, 30, width - 30, 28});
    dreamTitleLabel_->setFont(QVFont::fontBoldSize(20));
    dreamTitleLabel_->setTextColor(Color::white());
    dreamTitleLabel_->setTextAlignment(TextAlignment::Center);
    dreamTitleLabel_->setAccessibilityIdentifier("autoTurnInDreamTitle");
    dreamTipsLabel_ = View::make<Label>(Rect{15, 64, width - 30, 20});
    dreamTipsLabel_->setFont(QVFont::fontSize(13));
    dreamTipsLabel_->setTextColor(Color::white(1.0, 0.8));
    dreamTipsLabel_->setTextAlignment(TextAlignment::Center);
    topView_->addSubview(dreamTitleLabel_);
    topView_->addSubview(dreamTipsLabel_);
    topView_->setHidden(true);

    auto table = tableView();
    table->setBackgroundColor(Color::clear());
    table->setAccessibilityIdentifier("autoTurnInTable");
    // The texts sit in a wrapper of the same size: hiding topView_ hides the texts, while the
    // header keeps its height and the row its place.
    auto header = View::make<View>(Rect{0, 0, width, headerHeight});
    header->setBackgroundColor(Color::clear());
    header->addSubview(topView_);
    table->setTableHeaderView(header);
    table->registerClass<QVAutoTurnInCell>(QVAutoTurnInCell::kIdentifier);
    // An empty list tells the failure branch of installCallBackBlock that no setting info has
    // arrived yet.
    itemList().clear();
}

// A load overwrites day and pay way with the server's values. With the protocol flag set no load
// starts here, which keeps what the user has picked but not yet confirmed.
void QVAutoTurnInViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    if (!isBackFromProtocolPage_) loadAutoTurnInInfo();
}

// The pop gesture is taken once the page is fully on show and given back in viewWillDisappear.
// Keep the two calls paired, so that the page does not go on answering for the gesture after it
// has left.
void QVAutoTurnInViewController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    popGesture_.take(*this,
                     std::static_pointer_cast<QVAutoTurnInViewController>(shared_from_this()));
}

void QVAutoTurnInViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    popGesture_.giveBack(*this, this);
}

// A back swipe is refused as a gesture and run as a press of the back button instead. A plain
// swipe would uncover the page directly below, while the button may skip several pages when a
// turn-in is being set up.
bool QVAutoTurnInViewController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    if (QVPopGestureTakeover::isPopGesture(*this, g)) {
        handleBackButtonEvent(nullptr);
        return false;
    }
    return true;
}

void QVAutoTurnInViewController::handleBackEvent(QVSender sender) { handleBackButtonEvent(sender); }

// ---- Loading

void QVAutoTurnInViewController::installCallBackBlock() {
    // The manager belongs to the page and keeps this block, so the page is captured weakly; a
    // reply that arrives after the page has gone is dropped.
    auto weak = weakSelf();
    turnInMgr()->setAutoTurnInMgrCallBackBlock([weak](QVAutoTurnInCallBackType type,
                                                      const std::any& object) {
        auto self = weak.lock();
        if (!self) return;
        // The shared handler sees a reply first; whatever it reports as handled does not reach the
        // switch. Below, the pointer form of any_cast yields null for an unexpected payload type,
        // so such a reply is ignored instead of throwing.
        if (handleAutoTurnInFeedback(*self, type, object)) return;
        switch (type) {
            case QVAutoTurnInCallBackTypeBannerFailed:
                self->showConnectTypeNotMatchToastView();
                return;
            case QVAutoTurnInCallBackTypeSettingInfoFailed: {
                const auto* error = std::any_cast<QVRequestError>(&object);
                // The first argument says whether there is content to keep on screen. A payload
                // that is not a QVRequestError is replaced by a general error, so the failure is
                // still shown.
                self->showLoadFailure(
                    !self->itemList().empty(),
                    error ? *error : QVRequestError::errorWithNSError(std::nullopt), [weak] {
                        if (auto page = weak.lock()) page->loadAutoTurnInInfo();
                    });
                return;
            }
            case QVAutoTurnInCallBackTypeComputeFailed: {
                // With the form on show it stays, under a toast; before it ever showed, the
                // network view and its reload.
                const auto* error = std::any_cast<QVRequestError>(&object);
                // The reload starts again from the setting info and not from the amount alone; its
                // reply then sends the compute request by itself.
                self->showLoadFailure(
                    self->turnInComputeParser_ != nullptr,
                    error ? *error : QVRequestError::errorWithNSError(std::nullopt), [weak] {
                        if (auto page = weak.lock()) page->loadAutoTurnInInfo();
                    });
                return;
            }
            case QVAutoTurnInCallBackTypeSettingInfo:
                if (auto p = std::any_cast<std::shared_ptr<QVAutoTurnInSettingInfoParser>>(&object))
                    self->handleAutoTurnInSettingInfoEvent(*p);
                return;
            case QVAutoTurnInCallBackTypeCompute:
                if (auto p = std::any_cast<std::shared_ptr<QVAutoTurnInComputeParser>>(&object))
                    self->handleAutoTurnInComputeEvent(*p);
                return;
            case QVAutoTurnInCallBackTypeAdd:
            case QVAutoTurnInCallBackTypeModify:
                // The payload is passed on untouched, since add and modify replies may hold
                // different types; handleJumpToSuccessController tells them apart.
                self->handleJumpToSuccessController(object);
                return;
            case QVAutoTurnInCallBackTypeCheckPayPassword:
                if (auto p = std::any_cast<std::shared_ptr<QVCheckBankStatusParser>>(&object))
                    self->handlePasswordSetting(*p);
                return;
            case QVAutoTurnInCallBackTypeOutcomeUnknown:
                self->showOutcomeUnknown();
                return;
            default:
                return;
        }
    });
}

void QVAutoTurnInViewController::showOutcomeUnknown() {
    // The turn-in may be set now: the page below shows what the server holds (the dream plan
    // reloads as it shows; the management page is asked here), so no second one is made.
    auto weak = weakSelf();
    QVTradeOutcomeUnknown::show(shared_from_this(), [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto nav = self->navigationController();
        // Without a page below, or when this one is no longer on top, popping would do nothing or
        // remove the wrong page, so the form reloads itself instead.
        if (!nav || nav->viewControllers().size() < 2 || nav->topViewController() != self) {
            self->loadAutoTurnInInfo();
            return;
        }
        // The page directly below is the last but one: with three pages on the stack it is index
        // 1. The size check above keeps this index from going below zero.
        const auto& stack = nav->viewControllers();
        auto below = stack[stack.size() - 2];
        if (auto manage = std::dynamic_pointer_cast<QVManageAutoTurnInViewController>(below))
            manage->loadManageData(true);
        nav->popViewControllerAnimated(true);
    });
}

// First of the two loading steps, also used as the retry after a failure. The block is installed
// again before the request goes out, so the reply finds a receiver.
void QVAutoTurnInViewController::loadAutoTurnInInfo() {
    installCallBackBlock();
    turnInMgr()->handleLoadSettingInfoRequest(dreamPlanId_);
}

// Second loading step. Day, period and pay way must be stored before the compute request, which
// sends them. A null parser leaves the page as it was.
void QVAutoTurnInViewController::handleAutoTurnInSettingInfoEvent(
    const std::shared_ptr<QVAutoTurnInSettingInfoParser>& parser) {
    if (!parser) return;
    hideLoadFailure();
    turnInSettingInfoParser_ = parser;
    handleAutoTurnInDreamInfo(parser->autoTurnInDreamInfo());
    itemList().clear();
    // Stands for the form's single row; the code here reads the list's size and not this value.
    // The row still stays away until turnInComputeParser_ is set.
    itemList().push_back(std::make_shared<long>(0));
    turnInDate_ = parser->turnInDate();
    periodsType_ = parser->periodsType();
    selectedPaymentType_ = parser->selectedPaymentType();
    turnInMgr()->handleLoadComputeRequest(dreamPlanId_, turnInDate_, periodsType_,
                                          selectedPaymentType_);
}

// Null info empties both labels, so a reload cannot leave an earlier dream's texts standing.
void QVAutoTurnInViewController::handleAutoTurnInDreamInfo(
    const std::shared_ptr<QVAutoTurnInDreamInfo>& info) {
    dreamTitleLabel_->setText(info ? info->dreamTitle : std::string());
    dreamTipsLabel_->setText(info ? info->dreamTips : std::string());
    QVImageLoader::setImageWithURL(backgroundImageView_, info ? info->backgroundImageUrl : "",
                                   "dreamPlan_detail_background");
}

// Runs after the first load and after each new pick. The pay way is taken from the reply, so the
// server's choice replaces the one that was sent. The parser has to be stored before reloadData,
// because the row count and the cell both read it.
void QVAutoTurnInViewController::handleAutoTurnInComputeEvent(
    const std::shared_ptr<QVAutoTurnInComputeParser>& parser) {
    if (!parser) return;
    hideLoadFailure();
    turnInComputeParser_ = parser;
    selectedPaymentType_ = parser->selectedPaymentType();
    paymentInfoArray_ = parser->paymentInfoArray();
    backgroundImageView_->setHidden(false);
    topView_->setHidden(false);
    tableView()->reloadData();
}

// turnInDate_ counts from 1 while the list counts from 0: day 3 of a weekly plan reads days[2]. A
// day outside the list, such as 0 before loading, gives an empty label instead of reading past the
// end.
std::string QVAutoTurnInViewController::dayLabelText() const {
    const std::uint64_t type =
        turnInSettingInfoParser_ ? turnInSettingInfoParser_->periodsType() : periodsType_;
    const auto days = type == QVAutoTurnInPeriodsTypeWeekly
                          ? QVAutoTurnInMgr::handleLoadWeekArray()
                          : QVAutoTurnInMgr::handleLoadMonthArray();
    if (turnInDate_ < 1 || turnInDate_ > static_cast<std::int64_t>(days.size())) return {};
    return days[static_cast<std::size_t>(turnInDate_ - 1)];
}

// Fills the whole row again from the stored parsers at each reload, so nothing depends on what a
// reused cell held before. A label text that must survive a reload has to be backed by a member.
std::shared_ptr<TableViewCell> QVAutoTurnInViewController::cellForAutoTurnInInput(
    TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<QVAutoTurnInCell>(
        tableView.dequeueReusableCellWithIdentifier(QVAutoTurnInCell::kIdentifier));
    if (!cell)
        cell = View::make<QVAutoTurnInCell>(TableViewCellStyle::Default,
                                            std::string(QVAutoTurnInCell::kIdentifier));
    // Remembered so that the day and pay way handlers can update the row at once, without waiting
    // for the amount to come back.
    autoTurnInCell_ = cell;
    const auto& compute = turnInComputeParser_;
    cell->setBankStatus(compute ? compute->bankStatus() : 0);
    cell->autoTurnInAmountLabel()->setText(compute ? compute->autoTurnInAmount() : "");
    cell->anticipateAchieveDreamTipLabel()->setText(compute ? compute->dreamRealizedDesc() : "");
    cell->autoTurnInWayLabel()->setText(dayLabelText());
    // Keeps the label and pay way as first shown, for the nothing-changed test in
    // handlePasswordSetting. The empty check makes this happen once: if the form opens on day 5
    // and the user picks day 8, the reload leaves day 5 as the starting value.
    if (autoTurnInViewControllerType_ == QVAutoTurnInViewControllerTypeModify &&
        initialTurnInDate_.empty()) {
        initialTurnInDate_ = cell->autoTurnInWayLabel()->text();
        initialSelectedPaymentType_ = selectedPaymentType_;
    }
    cell->setWarningVisible(selectedPaymentType_ == QVAutoTurnInPaymentTypeBankCard);
    cell->setTurnInSettingInfoParser(turnInSettingInfoParser_);
    auto weak = weakSelf();
    cell->setShowDatePickerBlock([weak] {
        if (auto self = weak.lock()) self->handleShowDatePickerViewEvent();
    });
    cell->setChooseTurnInWayBlock([weak] {
        if (auto self = weak.lock()) self->showTurnInWayViewController();
    });
    cell->setTurnInBlock([weak](std::uint64_t event) {
        auto self = weak.lock();
        if (!self) return;
        if (event == QVAutoTurnInCellEventProtocol) {
            const auto protocol = self->turnInSettingInfoParser_
                                      ? self->turnInSettingInfoParser_->autoTurnInProtocolInfo()
                                      : nullptr;
            if (protocol && !protocol->protocolLinkUrl.empty())
                QVBaseUICommon::showWebViewControllerWithUrl(protocol->protocolLinkUrl);
            // Makes viewWillAppear skip its load, which would undo the user's picks.
            self->isBackFromProtocolPage_ = true;
        } else if (event == QVAutoTurnInCellEventConfirm) {
            // Confirming sends no turn-in yet. The answer to this check arrives in
            // handlePasswordSetting, which picks the next step.
            self->turnInMgr()->handleCheckPayPasswordRequest();
        }
    });
    cell->confirmButton()->setTitle(
        autoTurnInViewControllerType_ == QVAutoTurnInViewControllerTypeModify
            ? KQVAutoTurnInModifyConfirmTitle
            : KQVAutoTurnInConfirmTitle,
        ControlStateNormal);
    // Status 1 shows the chosen pay way with its icon; any other status, or no computed result,
    // shows the view for a missing bank card.
    if (compute && compute->bankStatus() == 1) {
        cell->notBindCardView()->setHidden(true);
        cell->bankCardView()->setHidden(false);
        for (const auto& way : compute->paymentInfoArray()) {
            if (!way || way->paymentType != compute->selectedPaymentType()) continue;
            std::string title = way->paymentTitle;
            // Removes the "##" marks from the server's title: "A##B##C" becomes "ABC". Each pass
            // shortens the string by two, so the loop ends.
            for (auto at = title.find("##"); at != std::string::npos; at = title.find("##"))
                title.erase(at, 2);
            cell->bankCardLabel()->setText(title);
            cell->setWayIcon(way->paymentIconImageUrl,
                             way->paymentType == QVAutoTurnInPaymentTypeBankCard);
        }
    } else {
        cell->notBindCardView()->setHidden(false);
        cell->bankCardView()->setHidden(true);
    }
    return cell;
}

// ---- Day and pay way

void QVAutoTurnInViewController::handleShowDatePickerViewEvent() {
    // The getter has already set the period, so the day is matched to the right list. The day
    // comes from the label on screen, with the stored day as fallback when there is no cell.
    auto picker = datePickerViewController();
    auto cell = autoTurnInCell();
    picker->setSelectedDay(cell ? cell->autoTurnInWayLabel()->text() : dayLabelText());
    picker->showInViewController(shared_from_this());
}

// The picker hands back a label, not a number, so the day is found by its place in the same list
// that produced the label.
void QVAutoTurnInViewController::handlePickerViewSelectedEvent(const std::string& selectedDay) {
    if (auto cell = autoTurnInCell()) cell->autoTurnInWayLabel()->setText(selectedDay);
    const auto days = periodsType_ == QVAutoTurnInPeriodsTypeMonthly
                          ? QVAutoTurnInMgr::handleLoadMonthArray()
                          : QVAutoTurnInMgr::handleLoadWeekArray();
    const auto it = std::find(days.begin(), days.end(), selectedDay);
    // A label outside the list keeps the day as it was rather than sending a day 0.
    if (it == days.end()) return;
    // Back to counting from 1: the fifth label has index 4 and is sent as day 5.
    turnInDate_ = 1 + (it - days.begin());
    turnInMgr()->handleLoadComputeRequest(dreamPlanId_, turnInDate_, periodsType_,
                                          selectedPaymentType_);
}

// With bank status 1 the sheet of pay ways opens; otherwise the user is taken to the page for
// binding a card. The sheet's list comes from the same compute reply that handleTurnInWayChosen
// looks its row up in.
void QVAutoTurnInViewController::showTurnInWayViewController() {
    if (turnInComputeParser_ && turnInComputeParser_->bankStatus() == 1) {
        auto sheet = ViewController::make<QVDreamPlanTurnInWayViewController>();
        sheet->setTurnInWayList(paymentInfoArray_);
        auto weak = weakSelf();
        sheet->setChooseRowBlock([weak](long row, const std::string& title) {
            if (auto self = weak.lock()) self->handleTurnInWayChosen(row, title);
        });
        sheet->showInViewController(shared_from_this());
        return;
    }
    auto page = QVAppRoutes::makeScreen(KQVBindCardViewControllerName);
    auto nav = autoTurnInNavigation(*this);
    if (page && nav) nav->pushViewController(page, true);
}

void QVAutoTurnInViewController::handleTurnInWayChosen(long row, const std::string& title) {
    if (!turnInComputeParser_) return;
    const auto& ways = turnInComputeParser_->paymentInfoArray();
    // Rows count from 1 here: row 1 is ways[0], and row 0 or one past the end is ignored.
    if (row < 1 || row > static_cast<long>(ways.size())) return;
    const auto& way = ways[static_cast<std::size_t>(row - 1)];
    if (!way) return;
    selectedPaymentType_ = way->paymentType;
    if (auto cell = autoTurnInCell()) {
        cell->bankCardLabel()->setText(title);
        cell->setWayIcon(way->paymentIconImageUrl,
                         way->paymentType == QVAutoTurnInPaymentTypeBankCard);
        cell->setWarningVisible(selectedPaymentType_ == QVAutoTurnInPaymentTypeBankCard);
    }
    // The amount shown is the server's for this pay way, as for a chosen day.
    turnInMgr()->handleLoadComputeRequest(dreamPlanId_, turnInDate_, periodsType_,
                                          selectedPaymentType_);
}

// ---- Confirming

std::string QVAutoTurnInViewController::getChineseNumber(std::int64_t number) {
    // Weekdays run from 1 (Monday) to 7 (Sunday, 日). Any other number gives an empty string and
    // never touches the array.
    static const char* const names[] = {"一", "二", "三", "四", "五", "六", "日"};
    if (number < 1 || number > 7) return {};
    return names[number - 1];
}

void QVAutoTurnInViewController::handlePasswordSetting(
    const std::shared_ptr<QVCheckBankStatusParser>& parser) {
    if (!parser) return;
    const bool adding = autoTurnInViewControllerType_ == QVAutoTurnInViewControllerTypeAdd;
    // This test must stay ahead of the password test: a first purchase by bank card during a
    // set-up goes through the SMS layer even if a payment password exists.
    if (parser->isBuyFirst() == 1 && selectedPaymentType_ == QVAutoTurnInPaymentTypeBankCard &&
        adding) {
        QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01027");
        // The date as the user reads it: weekly with day 3 gives 每周三, monthly with day 15 gives
        // 每月15日.
        std::string date;
        if (periodsType_ == QVAutoTurnInPeriodsTypeWeekly)
            date = "每周" + getChineseNumber(turnInDate_);
        else if (periodsType_ == QVAutoTurnInPeriodsTypeMonthly)
            date = "每月" + std::to_string(turnInDate_) + "日";
        auto payCheck = parser->payCheckInfo();
        // The number comes with the parser and not with the pay-check info, so it is copied over
        // first. Without pay-check info both phone number and buy token go out empty.
        if (payCheck) payCheck->phoneNumber = parser->phoneNumber();
        auto item = std::make_shared<QVFirstBuyParameterItem>();
        auto cell = autoTurnInCell();
        item->amount = cell ? cell->autoTurnInAmountLabel()->text() : std::string();
        item->date = date;
        item->businessType = QVFirstBuyBusinessTypeAutoTurnIn;
        item->phoneNumber = payCheck ? payCheck->phoneNumber : std::string();
        item->buyToken = payCheck ? payCheck->buyToken : std::string();
        paymentMgr()->handleShowFirstBuyWithSmsEvent(item, shared_from_this());
        return;
    }
    if (parser->paymentPasswordStatus() == 1) {
        if (!adding) {
            auto cell = autoTurnInCell();
            const std::string shown = cell ? cell->autoTurnInWayLabel()->text() : dayLabelText();
            // Compares what is shown now with what was shown first, so going from day 5 to 8 and
            // back counts as unchanged. Both day and pay way must match; then neither a password
            // is asked for nor a request sent.
            if (shown == initialTurnInDate_ &&
                selectedPaymentType_ == initialSelectedPaymentType_) {
                // Nothing changed: leave as the back button does.
                handleBackButtonEvent(nullptr);
                return;
            }
        }
        QVBuriedPointTool::dream01ModuleBuriedPointEvent(adding ? "dream01027" : "dream01034");
        showPasswordViewController();
        return;
    }
    // Reached when the password status is not 1; nothing is submitted on this path.
    handleShowSettingPayPasswordViewEvent();
}

// The check type tells the payment manager what the password is for: 22 for a set-up, 23 for any
// other mode. It has to agree with the request that submitWithPayToken sends afterwards.
void QVAutoTurnInViewController::showPasswordViewController() {
    const bool adding = autoTurnInViewControllerType_ == QVAutoTurnInViewControllerTypeAdd;
    QVBuriedPointTool::dream01ModuleBuriedPointEvent(adding ? "dream01028" : "dream01035");
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->checkPaymentPwdType = adding ? kAutoTurnInAddCheckType : kAutoTurnInModifyCheckType;
    paymentMgr()->handlePasswordInViewController(shared_from_this(), item);
}

void QVAutoTurnInViewController::handleShowSettingPayPasswordViewEvent() {
    auto weak = weakSelf();
    QVAlertViewMgr::showAlertView(
        shared_from_this(), "提示", "为保障您的交易安全，请先设置支付密码", "设置支付密码",
        [weak] {
            if (auto self = weak.lock())
                self->paymentMgr()->handleSetPasswordMessageVerification(
                    self->shared_from_this(), kAutoTurnInSetPasswordSmsType);
        },
        "取消", nullptr);
}

// Sends the stored day, period and pay way, not the texts on screen, so a handler that changes a
// label must also change its member. Any mode other than Add is sent as a change. The token is
// passed on without being kept.
void QVAutoTurnInViewController::submitWithPayToken(const std::string& payToken) {
    installCallBackBlock();
    if (autoTurnInViewControllerType_ == QVAutoTurnInViewControllerTypeAdd)
        turnInMgr()->handleAddRequest(dreamPlanId_, turnInDate_, periodsType_, selectedPaymentType_,
                                      payToken);
    else
        turnInMgr()->handleModifyRequest(dreamPlanId_, turnInDate_, periodsType_,
                                         selectedPaymentType_, payToken);
}

void QVAutoTurnInViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    submitWithPayToken(payToken);
}

// Installs no callback block of its own; it relies on the one from loadAutoTurnInInfo, which has
// run before the form could be confirmed.
void QVAutoTurnInViewController::handleFirstBuyWithSmsVerifyCompletion(const std::string& payToken,
                                                                       const std::string&) {
    // Only a set-up reaches the SMS layer; the buy token stays here.
    turnInMgr()->handleAddRequest(dreamPlanId_, turnInDate_, periodsType_, selectedPaymentType_,
                                  payToken);
}

// ---- Success and back

void QVAutoTurnInViewController::handleJumpToSuccessController(const std::any& object) {
    auto nav = autoTurnInNavigation(*this);
    if (!nav) return;
    bool hasDetail = false;
    for (const auto& page : nav->viewControllers())
        if (std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(page)) hasDetail = true;
    // The success page leads back to the plan's detail page, so one is put underneath if the stack
    // has none. It is pushed without animation, so the user sees a single transition.
    if (!hasDetail) {
        auto detail = ViewController::make<QVDreamPlanDetailViewController>();
        detail->setDreamPlanId(dreamPlanId_);
        detail->setDreamPlanAssetsDetailListType(1);
        nav->pushViewController(detail, false);
    }
    std::shared_ptr<QVAutoTurnInResultInfo> result;
    // The reply may be a raw envelope, which is parsed here, or an update that is already parsed.
    // Anything else leaves the result null, and the success page opens all the same because the
    // server has accepted the request.
    if (auto envelope = std::any_cast<std::shared_ptr<QVBaseResponse>>(&object)) {
        auto parser = QVDreamPlanAutoTurnInAddParser::jsonParserWithSelfClass();
        parser->setDataDictionary(*envelope ? (*envelope)->data() : std::nullopt);
        result = parser->resultInfo();
    } else if (auto update = std::any_cast<std::shared_ptr<QVAutoTurnInUpdateParser>>(&object)) {
        result = *update ? (*update)->resultInfo() : nullptr;
    }
    handleJumpToTurnInSuccessViewController(result);
}

void QVAutoTurnInViewController::handleJumpToTurnInSuccessViewController(
    const std::shared_ptr<QVAutoTurnInResultInfo>& resultInfo) {
    auto page = ViewController::make<QVAutoTurnInSuccessViewController>();
    page->setResultInfo(resultInfo);
    page->setDreamPlanId(dreamPlanId_);
    // The two enums are separate, so the mode is translated; whatever is not Modify counts as a
    // set-up. All values are set before the push, so they are in place when the page's view loads.
    page->setViewControllerType(autoTurnInViewControllerType_ ==
                                        QVAutoTurnInViewControllerTypeModify
                                    ? QVAutoTurnInSuccessTypeModify
                                    : QVAutoTurnInSuccessTypeAdd);
    if (auto nav = autoTurnInNavigation(*this)) nav->pushViewController(page, true);
}

// When changing a turn-in, back goes one page down. During a set-up it looks for a better target:
// root, list, detail, form returns to the detail page; root, list, form returns to the list; with
// neither it goes to the root.
void QVAutoTurnInViewController::handleBackButtonEvent(QVSender) {
    auto nav = navigationController();
    if (!nav) return;
    if (autoTurnInViewControllerType_ != QVAutoTurnInViewControllerTypeAdd) {
        nav->popViewControllerAnimated(true);
        return;
    }
    std::shared_ptr<ViewController> target;
    for (const auto& page : nav->viewControllers()) {
        if (std::dynamic_pointer_cast<QVDreamPlanDetailViewController>(page)) {
            target = page;
            break;
        }
        // A list is a fallback, so the search goes on after it in case a detail page lies higher
        // up. Its animation flag is set even when a detail page wins in the end.
        if (auto list = std::dynamic_pointer_cast<QVDreamPlanListViewController>(page)) {
            list->setIsAnimationRepeat(true);
            target = page;
        }
    }
    if (target)
        nav->popToViewController(target, true);
    else
        nav->popToRootViewControllerAnimated(true);
}

// ---- Table

long QVAutoTurnInViewController::tableView_numberOfRowsInSection(TableView&, long) {
    // No row until the first amount has been computed.
    return turnInComputeParser_ ? static_cast<long>(itemList().size()) : 0;
}

std::shared_ptr<TableViewCell> QVAutoTurnInViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath&) {
    // The index path can be ignored because the table has at most one row.
    return cellForAutoTurnInInput(tableView);
}

double QVAutoTurnInViewController::tableView_heightForRowAtIndexPath(TableView&, const IndexPath&) {
    return QVAutoTurnInCell::cellHeight();
}

void QVAutoTurnInViewController::scrollViewDidScroll(ScrollView& scrollView) {
    topConstraint_ = 64 - scrollView.contentOffset().y;
    // The picture behind the header follows the rows from the top of their inset, so at rest
    // it meets the bar; the header's texts scroll in the table.
    if (backgroundImageView_) {
        // The base class loads before setupsubViews makes the picture, so a scroll event may come
        // while it is still null.
        auto frame = backgroundImageView_->frame();
        // The two 64s cancel out, leaving bar height minus offset minus top inset. With a bar of
        // 64 and an inset of 88, the resting offset of -88 gives 64, the bar's lower edge;
        // scrolling up by 20 gives 44.
        frame.origin.y = topConstraint_ - 64 + QVNavigationBar::navigationBarHeight() -
                         scrollView.contentInset().top;
        backgroundImageView_->setFrame(frame);
    }
}
