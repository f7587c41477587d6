/*
 * Shows a joined salary plan as a two-row table, a picture row over one tall content row, and runs
 * the actions on it: modify, stop, make up a failed month, read records and introduction. Each
 * appearance or pull loads the detail; the answer is parsed into item fields, and the table reload
 * fills the cells from them. Stop and make-up both pass through a payment password, and
 * salaryPlanAlreadyPayPwdType_ tells the shared completion which request the token is for. When
 * the outcome of either is unknown, the detail is asked for again, and askingAfterStop_ changes
 * how a refusal of that load is read.
 */
#include "QVSalaryPlan/Controller/QVSalaryPlanAlreadySettingViewController.h"

#include <utility>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVString.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanDetailPopups.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanPageRequest.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanStopResultViewController.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanTradeRecordViewController.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"
#include "QVSalaryPlan/Model/QVSalaryPlanRules.h"
#include "QVSalaryPlan/View/QVSalaryPlanAlreadySettingView/QVSalaryPlanDetailCells.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"

using namespace platform::ui;

namespace {

constexpr double kSalaryPlanLoadingDelay = 30;
constexpr double kSalaryPlanErrorDelay = 1.5;
constexpr double kSalaryPlanSupplementToastDelay = 2;
constexpr QVBindBankcardType kSalaryPlanBindBankcardType = 1005;
// The stop hands its type straight to the password page it builds; the make-up puts its own type
// in a QVPaymentPasswordItem and lets paymentMgr_ show the password.
constexpr QVCheckPaymentPwdType kSalaryPlanStopCheckType = 11;
constexpr QVCheckPaymentPwdType kSalaryPlanSupplementCheckType = 17;
constexpr double kSalaryPlanContentRowHeight = 450;

void salaryPlanEvent(const char* id) { QVBuriedPointTool::salary03ModuleBuriedPointEvent(id); }

// UTF-16 units of a UTF-8 text.
std::size_t salaryPlanUtf16Length(const std::string& text) {
    // The lead byte gives the length of each character, and a four-byte one counts as 2 because
    // UTF-16 writes it as a surrogate pair. The text must be valid UTF-8 and start on a character
    // boundary: a continuation byte taken for a lead would shift the rest of the count.
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
    }
    return units;
}

}  // namespace

// Needs the controller to be owned by a shared_ptr already, so it can't be called from a
// constructor. Blocks that outlive a call mostly take a weak_ptr made from it, to avoid keeping
// the page alive.
std::shared_ptr<QVSalaryPlanAlreadySettingViewController>
QVSalaryPlanAlreadySettingViewController::self() {
    return std::static_pointer_cast<QVSalaryPlanAlreadySettingViewController>(shared_from_this());
}

// Sets up what happens once per page: cell nib, bar, navigation stack, refresh header and payment
// manager. The detail itself is not loaded here but in viewWillAppear, which runs after this and
// on each later return to the page.
void QVSalaryPlanAlreadySettingViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    QVRegisterViewNib<QVSalaryPlanDetailContentCell>(QVSalaryPlanDetailContentCell::kIdentifier);
    setTitle(kTitle);
    auto bar = navigationBar();
    bar->setBackgroundColor(QVColor::colorWithValue(0xFFF3F1EA));
    bar->setBarTitle(kTitle);
    bar->setTitleColor(QVColor::colorWithValue(0xFF412F07));
    bar->setLeftBarItemText(
        std::nullopt, "currentBaby_back_default", "currentBaby_back_selected",
        QVTargetAction::make(self(), &QVSalaryPlanAlreadySettingViewController::handleBackEvent));
    // The menu is its picture alone (three dots): a title beside it has no room in the item.
    bar->setRightBarItemText(
        std::nullopt, "wagePlan_detail_more", "wagePlan_detail_more",
        QVTargetAction::make(self(),
                             &QVSalaryPlanAlreadySettingViewController::handlePlanMoreEvent));
    if (auto more = bar->rightBarItem()) {
        more->setAccessibilityIdentifier("salaryPlanMoreButton");
        more->setAccessibilityLabel("更多");
    }
    if (auto table = tableView()) {
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setAccessibilityIdentifier("salaryPlanTable");
    }
    handleNavigationViewControllers();
    handleUpdateEvent();
    // The menu, card and month handlers use paymentMgr_ without a null check. They are reachable
    // only from views shown after this point, so its creation has to stay in viewDidLoad. As the
    // delegate, this page gets the pay token in handlePaymentPasswordStringCompletion.
    paymentMgr_ = std::make_shared<QVPaymentMgr>();
    paymentMgr_->setDelegate(std::static_pointer_cast<QVPaymentManagerDelegate>(self()));
}

// The header belongs to the table, which belongs to the page, so the block holds the page weakly;
// a strong pointer would close a cycle.
void QVSalaryPlanAlreadySettingViewController::handleUpdateEvent() {
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    if (auto table = tableView())
        table->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
            auto page = weak.lock();
            if (!page) return;
            page->loadSalaryPlanDetailRequest();
            // Set after the call because the load clears the flag on entry; the other way round
            // the pull would be forgotten. The response handler reads it later to decide whether a
            // calendar the user opened or closed may be changed.
            page->isPullRefresh_ = true;
        }));
}

// Loading on each appearance keeps the plan current after a return from the setting, bank card or
// record pages. Such a load counts as a fresh one, not a pull, so it may reset whether the
// calendar is open.
void QVSalaryPlanAlreadySettingViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    loadSalaryPlanDetailRequest();
    QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::Default);
}

// The dark status bar text set on appearing suits this page's light bar; it is put back to light
// content for whichever screen comes next.
void QVSalaryPlanAlreadySettingViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    QVBaseUICommon::updateStatusBarStyle(StatusBarStyle::LightContent);
}

// Takes the setting and web pages out of the stack so that Back from here doesn't walk through the
// joining steps again. For example, [home, web, setting, this] becomes [home, this]. A stack of
// two or fewer is left as it is.
void QVSalaryPlanAlreadySettingViewController::handleNavigationViewControllers() {
    auto nav = navigationController();
    if (!nav || nav->viewControllers().size() <= 2) return;
    std::vector<std::shared_ptr<ViewController>> kept;
    for (const auto& screen : nav->viewControllers()) {
        if (std::dynamic_pointer_cast<QVSalaryPlanSettingViewController>(screen)) continue;
        // Web pages are matched by their exact class name, so a subclass with another name stays
        // in the stack.
        if (screen && screen->className() == "QVWKWebViewController") continue;
        kept.push_back(screen);
    }
    // The stack is set again only when something was dropped, and without animation, since the
    // page on top doesn't change.
    if (kept.size() != nav->viewControllers().size()) nav->setViewControllers(kept, false);
}

void QVSalaryPlanAlreadySettingViewController::handleBackEvent(QVSender) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVSalaryPlanAlreadySettingViewController::showErrorToast(
    const std::optional<QVRequestError>& error) {
    // A missing error becomes a default QVRequestError, so the user still gets whatever message
    // that one yields. A kicked-offline code shows no toast at all.
    const QVRequestError err = error.value_or(QVRequestError());
    if (QVPortMgr::isKickedOffline(err.code())) return;
    QVToastView::sharedToastViewWithText(err.messageForError())
        ->showInView(view(), kSalaryPlanErrorDelay);
}

void QVSalaryPlanAlreadySettingViewController::hideLoading() {
    QVToastView::sharedToastView()->hide();
}

// The detail load may have been announced by the spinner toast or by the pull header, so both are
// ended here. Stop and make-up never use the header and finish with hideLoading alone.
void QVSalaryPlanAlreadySettingViewController::hideLoadingAndRefresh() {
    hideLoading();
    if (auto header = tableView() ? tableView()->refreshHeader() : nullptr;
        header && header->isRefreshing())
        header->endRefreshing();
}

// ---- Loading

void QVSalaryPlanAlreadySettingViewController::loadSalaryPlanDetailRequest() {
    // Cleared before the login check, so each load starts as a non-pull one; callers that want the
    // calendar left alone set it to true after this method returns.
    isPullRefresh_ = false;
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto header = tableView() ? tableView()->refreshHeader() : nullptr;
    // During a pull the header already shows progress, so the spinner toast is left out to avoid
    // two indicators at once.
    if (!(header && header->isRefreshing()))
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                          kSalaryPlanLoadingDelay);
    salaryPlanStartRequest<QVSalaryPlanAlreadySettingViewController>(
        QVLoadSalaryPlanDetailRequest::initWithSalaryPlanId(salaryPlanId_, detailPlanId_), self(),
        &QVSalaryPlanAlreadySettingViewController::hideLoadingAndRefresh,
        &QVSalaryPlanAlreadySettingViewController::handleDetailLoadError,
        [](QVSalaryPlanAlreadySettingViewController& page,
           const std::shared_ptr<QVBaseResponse>& response) {
            // A detail that arrives answers the question left by an unknown stop. Without this
            // reset, a refusal of some later load would pop the page as if it were the answer to
            // that stop.
            page.askingAfterStop_ = false;
            page.handleLoadSalaryPlanDetailDataSuccess(response);
        });
}

void QVSalaryPlanAlreadySettingViewController::handleDetailLoadError(
    const std::optional<QVRequestError>& error) {
    // Read and cleared in one step, so the flag covers one load only, whichever way that load
    // fails. A network failure after a stop therefore shows the error toast, and a later refusal
    // is treated as an ordinary error.
    const bool afterStop = std::exchange(askingAfterStop_, false);
    auto nav = navigationController();
    // The server refusing the detail means the stop was made: the page below reloads as it
    // shows and offers the join anew, instead of this page keeping a plan that has ended.
    if (afterStop && error && error->domain() == KQVRequestErrorServerDomain && nav &&
        nav->viewControllers().size() > 1 && nav->topViewController() == self()) {
        nav->popViewControllerAnimated(true);
        return;
    }
    showErrorToast(error);
}

// Replaces all the plan state with what the response holds, then reloads the table. The fields
// have to be filled before reloadData, because the cells are built from them and not from the
// response. The parser must return a description item, as its fields are read here without a
// check.
void QVSalaryPlanAlreadySettingViewController::handleLoadSalaryPlanDetailDataSuccess(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVSalaryPlanAlreadySettingParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    modifyStatus_ = parser->modifyStatus();
    notModifyDescription_ = parser->notModifyDescription();
    nextMonthStartShowType_ = parser->nextMonthStartShowType();
    auto& rows = itemList();
    rows.clear();
    imageItem_ = parser->imageItem();
    rows.push_back(imageItem_);
    calendarItems_ = parser->calendarItemList();
    // Dropped first so that a response without a usable year doesn't leave the month popup titled
    // with a year from the previous load.
    selectedCalendarItem_ = nullptr;
    if (calendarItems_.size() == 1) {
        selectedYearIndex_ = 0;
        selectedCalendarItem_ = calendarItems_.front();
        rows.push_back(selectedCalendarItem_);
        // With a single year the calendar opens if a month failed and closes otherwise. A pull
        // skips this, so a calendar the user has just opened or closed stays that way.
        if (!isPullRefresh_) showCalendarCell_ = parser->hasFailedMonth() == 1;
    } else {
        const double serverTime = response ? static_cast<double>(response->hostServerTime()) : 0;
        // The year comes from the server's clock, not the device's, and gets the suffix that the
        // items' year texts are matched with: a server time in 2024 gives "2024年". With no
        // response the time is 0.
        const std::string current = QVDate::currentYearWithTime(serverTime) + "年";
        if (auto index = QVSalaryPlanRules::shownYearIndex(calendarItems_, current)) {
            selectedYearIndex_ = static_cast<long>(*index);
            selectedCalendarItem_ = calendarItems_[*index];
            rows.push_back(selectedCalendarItem_);
            // With several years a failed month in the shown year opens the calendar, on a pull as
            // well, but the absence of one doesn't close it. This differs from the single-year
            // case above.
            if (selectedCalendarItem_->hasFailedMonth()) showCalendarCell_ = true;
        } else if (!calendarItems_.empty()) {
            // No year of today's: the latest year the server sent.
            selectedYearIndex_ = static_cast<long>(calendarItems_.size() - 1);
            selectedCalendarItem_ = calendarItems_.back();
            rows.push_back(selectedCalendarItem_);
        }
    }
    // Only the value 1 shows the next-month block. The flag also hides the shadow image in
    // loadTurnInData, as the two share the state.
    showNextMonthCell_ = nextMonthStartShowType_ == 1;
    nextMonthItem_ = parser->nextMonthStartItem();
    if (showNextMonthCell_) rows.push_back(nextMonthItem_);
    cardItem_ = parser->bankCardInfoItem();
    descriptionItem_ = parser->descriptionItem();
    rows.push_back(cardItem_);
    rows.push_back(descriptionItem_);
    // The text goes through QVSalaryPlanLineBreaks before it is kept, as the stop dialog shows it
    // exactly as stored.
    stopSalaryPlanDescription_ =
        QVSalaryPlanLineBreaks(descriptionItem_->stopSalaryPlanDescription);
    // These copies serve two uses: the content cell shows the amount and date, and the setting
    // page is prefilled with them when the plan is modified.
    turnInMonthSalary_ = descriptionItem_->turnInMoneys;
    turnInMonthDate_ = descriptionItem_->turnInDate;
    turnInTime_ = descriptionItem_->turnInTime;
    salaryPlanIntroduceUrlString_ = descriptionItem_->salaryPlanIntroduceUrl;
    if (auto table = tableView()) table->reloadData();
}

// ---- Rows

long QVSalaryPlanAlreadySettingViewController::tableView_numberOfRowsInSection(TableView&, long) {
    // The item list only tells whether a detail has been loaded: empty means no rows, anything
    // else means two. The calendar, next-month, card and description items all share the second
    // row, so adding an item to the list doesn't add a table row.
    return itemList().empty() ? 0 : 2;
}

double QVSalaryPlanAlreadySettingViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    // The second row keeps one height whether the calendar is open or closed, so a tap can expand
    // the calendar in the cell without asking the table for new heights.
    return indexPath.row == 0 ? QVSalaryPlanDetailImageCell::cellHeight()
                              : kSalaryPlanContentRowHeight;
}

std::shared_ptr<TableViewCell>
QVSalaryPlanAlreadySettingViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    if (indexPath.row == 0) {
        auto cell = std::dynamic_pointer_cast<QVSalaryPlanDetailImageCell>(
            tableView.dequeueReusableCellWithIdentifier(QVSalaryPlanDetailImageCell::kIdentifier));
        if (!cell) cell = View::make<QVSalaryPlanDetailImageCell>();
        const auto item = imageItem_ ? imageItem_ : std::make_shared<QVSalaryPlanDetailImageItem>();
        if (!item->persistMonths.empty()) {
            AttributedString text(item->persistMonths);
            // find gives a byte offset while the text range counts UTF-16 units, so the part
            // before the unit is measured again. In "已坚持12个月" the unit is at byte 11 (three
            // characters of 3 bytes, two digits), which is 3 + 2 = 5 units, giving the range {5,
            // 2}. Using 11 would point past the end of the text.
            const auto unit = item->persistMonths.find("个月");
            if (unit != std::string::npos) {
                TextAttributes big;
                big.font = Font::systemFont(27);
                text.addAttributes(
                    big, TextRange{salaryPlanUtf16Length(item->persistMonths.substr(0, unit)), 2});
            }
            cell->persistMonthsLabel->setAttributedText(text);
        }
        cell->turnInTotalMoneyLabel->setText(item->turnInTotalMoney);
        // The total sits in the centre while the button is shown and moves by 30 points, scaled to
        // the screen width, when it is hidden. Both branches set both properties because a reused
        // cell may come from the other state.
        if (item->useGetStatus == 1) {
            cell->withdrawButton->setHidden(false);
            cell->withdrawButton->setTitle(item->useGetText, ControlStateNormal);
            cell->setTurnInTotalMoneyLblCenterX(0);
        } else {
            cell->withdrawButton->setHidden(true);
            cell->setTurnInTotalMoneyLblCenterX(30 * QVDeviceInfo::uiScaleForWidth());
        }
        cell->descriptionLabel->setText(item->bottomOfficialDocuments);
        // The block keeps the item this cell was filled from, so the dialog's title and text match
        // what the cell shows.
        cell->salaryPlanWithdrawEventBlock = [weak, item](const auto&) {
            auto page = weak.lock();
            if (!page) return;
            salaryPlanEvent("salary03001");
            page->showDialogViewController(item->useGetTitle, item->useGetExplain, "我知道了",
                                           std::nullopt, nullptr, nullptr);
        };
        return cell;
    }
    if (indexPath.row != 1) return nullptr;
    auto cell =
        std::dynamic_pointer_cast<QVSalaryPlanDetailContentCell>(QVBaseUICommon::cellFromIdentifier(
            QVSalaryPlanDetailContentCell::kIdentifier,
            std::static_pointer_cast<TableView>(tableView.shared_from_this())));
    if (!cell) cell = View::make<QVSalaryPlanDetailContentCell>();
    contentCell_ = cell;
    fillContentCell(*cell);
    return cell;
}

void QVSalaryPlanAlreadySettingViewController::fillContentCell(
    QVSalaryPlanDetailContentCell& cell) {
    // The four fill steps set texts, hidden flags and heights; layoutBlocks comes last so that it
    // works on their final values.
    loadCalendarData(cell);
    loadNextMonthData(cell);
    loadTurnInData(cell);
    loadDescriptionData(cell);
    cell.layoutBlocks();
}

void QVSalaryPlanAlreadySettingViewController::loadCalendarData(
    QVSalaryPlanDetailContentCell& cell) {
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    cell.calendarYearEventBlock = [weak](long index) {
        auto page = weak.lock();
        // The index comes from the cell, and the list may have been replaced by a reload since the
        // cell was filled, so it is checked against the list as it is now. An index out of range
        // leaves the selection alone.
        if (!page || index < 0 || index >= static_cast<long>(page->calendarItems_.size())) return;
        page->selectedYearIndex_ = index;
        page->selectedCalendarItem_ = page->calendarItems_[static_cast<std::size_t>(index)];
    };
    cell.selectedCalendarItem = selectedCalendarItem_;
    cell.itemList = calendarItems_;
    cell.setSelectedYearIndex(selectedYearIndex_);
    cell.calendarMonthEventBlock = [weak](const auto& month) {
        if (auto page = weak.lock()) page->handleCalendarMonthEvent(month);
    };
    // The cell stores this block, so a strong pointer to the cell inside it would keep the cell
    // alive for good.
    std::weak_ptr<QVSalaryPlanDetailContentCell> weakCell =
        std::static_pointer_cast<QVSalaryPlanDetailContentCell>(cell.shared_from_this());
    cell.salaryPlanDetailCalendarTapCellBlock = [weak, weakCell] {
        auto page = weak.lock();
        auto c = weakCell.lock();
        if (page && c) page->handleSalaryPlanDetailCalendarTapCell(*c);
    };
    cell.setCalendarExpanded(showCalendarCell_);
}

void QVSalaryPlanAlreadySettingViewController::loadNextMonthData(
    QVSalaryPlanDetailContentCell& cell) {
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    if (showNextMonthCell_ && nextMonthItem_) {
        cell.bgViewOfNextMonth->setHidden(false);
        cell.heightConstraintOfNextMonth = 45;
        cell.nextMonthStartLabel->setText(nextMonthItem_->nextMonthStart);
        auto item = nextMonthItem_;
        cell.nextMothTipsBlock = [weak, item] {
            if (auto page = weak.lock()) page->handleNextMonthTipsEvent(item);
        };
    } else {
        // The height goes to 0 along with the hidden flag so that the block takes no room, and the
        // tips block is removed so that a reused cell can't open the tips of an older item.
        cell.bgViewOfNextMonth->setHidden(true);
        cell.heightConstraintOfNextMonth = 0;
        cell.nextMothTipsBlock = nullptr;
    }
}

// Fills the card, amount and date lines. It also copies the card's status and message into fields
// that handleModifySalaryPlanEvent reads, so the check made before modifying follows the card last
// drawn here.
void QVSalaryPlanAlreadySettingViewController::loadTurnInData(QVSalaryPlanDetailContentCell& cell) {
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    cell.shadowImageView->setHidden(showNextMonthCell_);
    const auto card =
        cardItem_ ? cardItem_ : std::make_shared<QVSalaryPlanDetailBankCardInfoItem>();
    cell.salaryPlanDetailBankCardInfoItem = card;
    cell.titleLabel->setText("银行卡");
    bankCardStatus_ = card->salaryPlanBankCardStatus;
    bankCardDescription_ = card->updatePlanBankMessege;
    // A usable card shows its name and icon with no action; the other listed states swap these for
    // a button. Each case sets all three views, since the reused cell may have shown another
    // state. An unlisted status leaves them untouched.
    switch (bankCardStatus_) {
        case QVSalaryPlanBankCardStatusUsable:
            cell.valueLabel->setHidden(false);
            cell.bankImageView->setHidden(false);
            cell.valueLabel->setText(card->bankNameNumber);
            cell.bankButton->setHidden(true);
            cell.salaryPlanBankEventBlock = nullptr;
            break;
        case QVSalaryPlanBankCardStatusToVerify:
            cell.valueLabel->setHidden(true);
            cell.bankImageView->setHidden(true);
            cell.bankButton->setHidden(false);
            cell.bankButton->setTitle("待验证", ControlStateNormal);
            cell.salaryPlanBankEventBlock = [weak](const auto& reported) {
                auto page = weak.lock();
                if (!page) return;
                salaryPlanEvent("salary03005");
                // The dialog keeps its blocks until it is closed, so the page is taken weakly
                // again instead of being captured through the locked pointer.
                std::weak_ptr<QVSalaryPlanAlreadySettingViewController> inner = page;
                page->showDialogViewController(
                    "修改说明", reported ? reported->updatePlanBankMessege : "", "立即验证",
                    std::string("我知道了"),
                    [inner] {
                        salaryPlanEvent("salary03019");
                        if (auto p = inner.lock()) p->paymentMgr_->pushToMyBankCardViewController();
                    },
                    [] { salaryPlanEvent("salary03020"); });
            };
            break;
        case QVSalaryPlanBankCardStatusReviewing:
        case QVSalaryPlanBankCardStatusReviewingOther: {
            cell.valueLabel->setHidden(true);
            cell.bankImageView->setHidden(true);
            cell.bankButton->setHidden(false);
            cell.bankButton->setTitle("审核中", ControlStateNormal);
            // Both review states look the same but lead to different pages: Reviewing opens the
            // card-binding status, ReviewingOther the user's card list. The choice is captured
            // when the cell is filled.
            const bool binding = bankCardStatus_ == QVSalaryPlanBankCardStatusReviewing;
            cell.salaryPlanBankEventBlock = [weak, binding](const auto&) {
                auto page = weak.lock();
                if (!page) return;
                salaryPlanEvent("salary03004");
                if (binding)
                    page->paymentMgr_->pushToBindCardStatusViewControllerWithBankCardCheckingType(
                        0);
                else
                    page->paymentMgr_->pushToMyBankCardViewController();
            };
            break;
        }
        default:
            break;
    }
    QVImageLoader::setImageWithURL(cell.bankImageView, card->bankCardIconImageUrl);
    cell.amoutTitleLabel->setText("每月转入金额");
    // An amount that can't be read as money falls back to a default QVMoney instead of leaving the
    // line unfilled.
    const auto amount = QVSalaryPlanRules::moneyFromText(turnInMonthSalary_).value_or(QVMoney());
    cell.amountValueLabel->setText(amount.groupedText() + "元");
    cell.timeTitleLabel->setText("转入时间");
    cell.timeValueLabel->setText(turnInMonthDate_);
}

void QVSalaryPlanAlreadySettingViewController::loadDescriptionData(
    QVSalaryPlanDetailContentCell& cell) {
    const std::string restriction =
        descriptionItem_ ? descriptionItem_->restrictionDescription : std::string();
    cell.bgViewOfBottom->setHidden(restriction.empty());
    cell.bottomTitleLabel->setText(restriction);
}

// ---- Cells' events

void QVSalaryPlanAlreadySettingViewController::handleSalaryPlanDetailCalendarTapCell(
    QVSalaryPlanDetailContentCell& cell) {
    showCalendarCell_ = !showCalendarCell_;
    cell.setCalendarExpanded(showCalendarCell_);
}

void QVSalaryPlanAlreadySettingViewController::handleCalendarMonthEvent(
    const std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem>& month) {
    if (!month) return;
    if (month->salaryPlanDetailCalendarMonthStatus == QVSalaryPlanMonthStatusFailed) {
        // The month's id and amount are kept in fields because the password step comes between
        // this tap and the request: the amount is shown with the password, and the id is sent once
        // the token arrives.
        turnInId_ = month->turnInId;
        turnInAmount_ = month->turnInMoney;
        handleSupplementEvent();
        return;
    }
    const std::string year = selectedCalendarItem_ ? selectedCalendarItem_->year : "";
    showCalendarMonthViewControllerTitle(year + month->month + "转入情况", month->turnInMonthDate,
                                         month->turnInMoney, month->statusDescription,
                                         month->turnInDescription, month->isSuccess());
}

void QVSalaryPlanAlreadySettingViewController::showCalendarMonthViewControllerTitle(
    const std::string& title, const std::string& timeValue, const std::string& moneyValue,
    const std::string& statusValue, const std::string& reasonValue, bool success) {
    auto popup = ViewController::make<QVSalaryPlanCalendarMonthViewController>();
    popup->showInViewController(self());
    popup->showViewControllerTitle(title, timeValue, moneyValue + "元", statusValue, reasonValue,
                                   success);
    std::weak_ptr<QVSalaryPlanCalendarMonthViewController> weakPopup = popup;
    // The popup holds this block, so it refers to itself weakly; a strong pointer would keep it
    // alive after closing.
    popup->setCloseButtonBlock([weakPopup](QVSender) {
        if (auto p = weakPopup.lock()) p->hiddenViewController();
    });
}

void QVSalaryPlanAlreadySettingViewController::handleNextMonthTipsEvent(
    const std::shared_ptr<QVSalaryPlanDetailNextMonthStartItem>& item) {
    salaryPlanEvent("salary03028");
    auto popup = ViewController::make<QVSalaryPlanDetailNextMonthStartTipsViewController>();
    popup->setNextMonthStartItem(item);
    popup->showNextMonthTipsInViewController(self());
}

// Common dialog for this page. Either button hides the dialog before running its block, so a block
// that opens another page or popup doesn't do so under this one. Both blocks may be null, in which
// case the button only closes the dialog.
void QVSalaryPlanAlreadySettingViewController::showDialogViewController(
    const std::string& title, const std::string& message, const std::string& okButtonTitle,
    const std::optional<std::string>& cancelButtonTitle, std::function<void()> okEventBlock,
    std::function<void()> cancelEventBlock) {
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(title, message);
    dialog->setOKButtonTitle(okButtonTitle, cancelButtonTitle);
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weakDialog, okEventBlock](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
        if (okEventBlock) okEventBlock();
    });
    dialog->setCancelButtonBlock([weakDialog, cancelEventBlock](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
        if (cancelEventBlock) cancelEventBlock();
    });
    dialog->showInViewController(self());
}

// ---- Menu

void QVSalaryPlanAlreadySettingViewController::handlePlanMoreEvent(QVSender) {
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    QVActionSheetViewMgr::showActionSheetViewInViewController(
        self(),
        QVActionSheetViewMgr::configActionSheetItemArray(
            {"修改计划", "终止计划", "查看记录", "计划说明", "取消"}),
        [weak](long index) {
            // Logged for each reported choice, Cancel included; the event of the chosen action is
            // logged after it by its own handler.
            salaryPlanEvent("salary03006");
            QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion([] {});
            if (auto page = weak.lock()) page->handleActionSheetSelectedAction(index);
        });
}

// The indexes follow the order of the titles given in handlePlanMoreEvent, from 0 for "修改计划" to 4
// for "取消". Reordering or adding a title there means changing the cases here too.
void QVSalaryPlanAlreadySettingViewController::handleActionSheetSelectedAction(long index) {
    switch (index) {
        case 0:
            handleModifySalaryPlanEvent();
            break;
        case 1:
            handleStopSalaryPlanEvent();
            break;
        case 2:
            handleJumpSalaryPlanTradeRecordEvent();
            break;
        case 3:
            handleJumpSalaryPlanIntroduceEvent();
            break;
        case 4:
            handleActionSheetHiddenEvent();
            break;
        default:
            break;
    }
}

void QVSalaryPlanAlreadySettingViewController::handleModifySalaryPlanEvent() {
    salaryPlanEvent("salary03007");
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    // The card is checked before modifyStatus_: while it waits for verification or is under
    // review, the dialog explains the card's state even if the server allows changes to the plan.
    if (bankCardStatus_ == QVSalaryPlanBankCardStatusToVerify) {
        showDialogViewController(
            "修改说明", bankCardDescription_, "立即验证", std::string("我知道了"),
            [weak] {
                if (auto page = weak.lock()) page->paymentMgr_->pushToMyBankCardViewController();
            },
            nullptr);
        return;
    }
    if (bankCardStatus_ == QVSalaryPlanBankCardStatusReviewing ||
        bankCardStatus_ == QVSalaryPlanBankCardStatusReviewingOther) {
        showDialogViewController(
            "修改说明", bankCardDescription_, "我知道了", std::nullopt,
            [] { salaryPlanEvent("salary03021"); }, nullptr);
        return;
    }
    if (modifyStatus_ == 1) {
        auto setting = ViewController::make<QVSalaryPlanSettingViewController>();
        // The setting page starts from the current values and gets both plan ids, so that it works
        // on this plan. Only modifyStatus_ 1 gets here; any other value shows the server's reason
        // instead.
        setting->setTurnInSalary(turnInMonthSalary_);
        setting->setTurnInDate(turnInMonthDate_);
        setting->setTurnInTime(turnInTime_);
        setting->setPlanId(salaryPlanId_);
        setting->setPlanDetailId(detailPlanId_);
        setting->setSalaryPlanSettingType(2);
        if (auto nav = navigationController()) nav->pushViewController(setting, true);
        return;
    }
    showDialogViewController(
        "修改说明", notModifyDescription_, "我知道了", std::nullopt,
        [] { salaryPlanEvent("salary03021"); }, nullptr);
}

void QVSalaryPlanAlreadySettingViewController::handleStopSalaryPlanEvent() {
    salaryPlanEvent("salary03008");
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    // The buttons are reversed on purpose of the flow: "继续计划" is the OK button and only logs,
    // while "确定终止" is the cancel button, so the stop starts from the cancel block. Swapping the
    // two blocks would stop the plan of a user who chose to keep it.
    showDialogViewController(
        "提示", stopSalaryPlanDescription_, "继续计划", std::string("确定终止"),
        [] { salaryPlanEvent("salary03012"); },
        [weak] {
            salaryPlanEvent("salary03013");
            if (auto page = weak.lock()) page->showPayPasswordViewController();
        });
}

void QVSalaryPlanAlreadySettingViewController::showPayPasswordViewController() {
    salaryPlanEvent("salary03014");
    // Must be set before the password is asked for, as the completion picks the request by it: 2
    // stops the plan, 1 makes up a month.
    salaryPlanAlreadyPayPwdType_ = 2;
    auto popup = ViewController::make<QVPayPasswordViewController>();
    popup->setCheckPaymentPwdType(kSalaryPlanStopCheckType);
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    std::weak_ptr<QVPayPasswordViewController> weakPopup = popup;
    popup->setPayPasswordCheckCallBackBlock([weak, weakPopup](QVPayPasswordCheckResultType type,
                                                              const std::any& context) {
        salaryPlanEvent("salary03015");
        auto page = weak.lock();
        if (!page) return;
        page->paymentMgr_->handlePaymentPasswordCheckCallBackEvent(page, type, context, nullptr);
    });
    // The containment order matters: the popup becomes a child first, its view is then sized and
    // added, and didMoveToParentViewController closes the sequence. The clear background leaves
    // the plan visible behind it.
    addChildViewController(popup);
    popup->view()->setFrame(view()->bounds());
    popup->view()->setBackgroundColor(Color::clear());
    view()->addSubview(popup->view());
    popup->didMoveToParentViewController(this);
}

// Both password flows end here with the pay token. The type set when the flow began chooses the
// request, and a value other than 1 or 2 sends nothing.
void QVSalaryPlanAlreadySettingViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    if (salaryPlanAlreadyPayPwdType_ == 1)
        supplementSalaryPlanRequest(payToken);
    else if (salaryPlanAlreadyPayPwdType_ == 2)
        stopSalaryPlanRequest(payToken);
}

void QVSalaryPlanAlreadySettingViewController::handlePaymentPasswordBuriedPoint() {
    salaryPlanEvent("salary03015");
}

// Sends the stop with the token. There are three ends: success opens the result page, an error
// shows a toast, and an unknown outcome goes to showOutcomeUnknown, which reads the plan again
// rather than repeating the stop.
void QVSalaryPlanAlreadySettingViewController::stopSalaryPlanRequest(const std::string& payToken) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kSalaryPlanLoadingDelay);
    salaryPlanStartRequest<QVSalaryPlanAlreadySettingViewController>(
        QVStopSalaryPlanRequest::initWithSalaryPlanId(salaryPlanId_, detailPlanId_, payToken),
        self(), &QVSalaryPlanAlreadySettingViewController::hideLoading,
        &QVSalaryPlanAlreadySettingViewController::showErrorToast,
        [](QVSalaryPlanAlreadySettingViewController& page,
           const std::shared_ptr<QVBaseResponse>& response) {
            page.handleStopSalaryPlanSuccess(response);
        },
        [](QVSalaryPlanAlreadySettingViewController& page) { page.showOutcomeUnknown(); });
}

void QVSalaryPlanAlreadySettingViewController::showOutcomeUnknown() {
    // The stop or make-up may have been made: the plan as the server holds it shows next.
    std::weak_ptr<QVSalaryPlanAlreadySettingViewController> weak = self();
    // Read now and captured by value, since the field may be set by another password flow before
    // the block runs.
    const bool stop = salaryPlanAlreadyPayPwdType_ == 2;
    QVTradeOutcomeUnknown::show(self(), [weak, stop] {
        auto page = weak.lock();
        if (!page) return;
        // Set before the load so that its error handler sees it. After a stop, a server refusal
        // then pops this page; after a make-up the flag is false and the same refusal is shown as
        // an error.
        page->askingAfterStop_ = stop;
        page->loadSalaryPlanDetailRequest();
    });
}

void QVSalaryPlanAlreadySettingViewController::handleStopSalaryPlanSuccess(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVSalaryPlanStopPlanParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    showSalaryPlanResultViewController(parser->salaryPlanStopPlanItem());
}

void QVSalaryPlanAlreadySettingViewController::handleSupplementSalaryPlanSuccess(
    const std::shared_ptr<QVBaseResponse>& response) {
    QVToastView::sharedToastViewWithText(response ? response->message().value_or("") : "")
        ->showInView(view(), kSalaryPlanSupplementToastDelay);
    // The reload runs even when the page has been left meanwhile.
    auto page = self();
    platform::RunLoop::main().postDelayed(kSupplementReloadDelay, [page] {
        page->loadSalaryPlanDetailRequest();
        // Marks the reload like a pull, after the call for the same reason as in
        // handleUpdateEvent: with a single year, the calendar the user was working in stays open
        // even if no failed month is left.
        page->isPullRefresh_ = true;
    });
}

void QVSalaryPlanAlreadySettingViewController::showSalaryPlanResultViewController(
    const std::shared_ptr<QVSalaryPlanStopPlanItem>& item) {
    auto result = ViewController::make<QVSalaryPlanStopResultViewController>();
    result->setSalaryPlanStopPlanItem(item);
    if (auto nav = navigationController()) nav->pushViewController(result, true);
}

// Relies on handleCalendarMonthEvent having stored the month's amount and id first. Unlike the
// stop, the password page is shown by paymentMgr_, with the amount in the item.
void QVSalaryPlanAlreadySettingViewController::handleSupplementEvent() {
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->amount = turnInAmount_ + "元";
    item->actionType = "转入金额";
    item->checkPaymentPwdType = kSalaryPlanSupplementCheckType;
    salaryPlanAlreadyPayPwdType_ = 1;
    paymentMgr_->showPasswordInViewController(self(), item, kSalaryPlanBindBankcardType);
}

void QVSalaryPlanAlreadySettingViewController::supplementSalaryPlanRequest(
    const std::string& payToken) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kSalaryPlanLoadingDelay);
    // Identifies the month by turnInId_ alone, without the plan ids the stop sends. An unknown
    // outcome reloads the detail, where the month's status shows whether the money went in.
    salaryPlanStartRequest<QVSalaryPlanAlreadySettingViewController>(
        QVSupplementSalaryPlanRequest::initWithTurnInId(turnInId_, payToken), self(),
        &QVSalaryPlanAlreadySettingViewController::hideLoading,
        &QVSalaryPlanAlreadySettingViewController::showErrorToast,
        [](QVSalaryPlanAlreadySettingViewController& page,
           const std::shared_ptr<QVBaseResponse>& response) {
            page.handleSupplementSalaryPlanSuccess(response);
        },
        [](QVSalaryPlanAlreadySettingViewController& page) { page.showOutcomeUnknown(); });
}

void QVSalaryPlanAlreadySettingViewController::handleJumpSalaryPlanTradeRecordEvent() {
    salaryPlanEvent("salary03009");
    auto records = ViewController::make<QVSalaryPlanTradeRecordViewController>();
    if (auto nav = navigationController()) nav->pushViewController(records, true);
}

// The address comes from the last loaded description item, so it is whatever that response held.
void QVSalaryPlanAlreadySettingViewController::handleJumpSalaryPlanIntroduceEvent() {
    salaryPlanEvent("salary03010");
    QVBaseUICommon::showWebViewControllerWithUrl(salaryPlanIntroduceUrlString_);
}

void QVSalaryPlanAlreadySettingViewController::handleActionSheetHiddenEvent() {
    salaryPlanEvent("salary03011");
}
