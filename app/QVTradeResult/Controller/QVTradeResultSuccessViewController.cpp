/*
 * Shows the outcome of a trade as a table and runs the offers around it: remark panel, activity
 * overlay, withdrawal tips and biometric payment. viewDidLoad picks one of two paths: joining or
 * leaving the seven-days plan and add-rate fetch their rows from the server, while the other types
 * use items that must be set before the view loads. Both paths end in rebuildRows, which turns the
 * state into rowKinds_; the count, height and cell callbacks all read that list, so a state change
 * shows after another rebuildRows. The offers take turns through willShowWithdrawalTips_,
 * remarkShown_ and willShowTouchID_. The done button leaves through handleBackButtonEvent, which
 * pops to a known page or to the root.
 */
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVShareInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVOperationView/QVOpreationView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTradeResult/Controller/QVTradeResultActivityViewController.h"
#include "QVTradeResult/Controller/QVTradeResultRemarkViewController.h"
#include "QVTradeResult/Model/QVTradeResultRequests.h"
#include "QVTradeResult/View/QVTradeResultCells.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

namespace {

// In seconds, and used for both directions, so the panel slides in and out at the same speed.
constexpr double kRemarkSlideDuration = 0.2;
// The buy banner takes this type when resultItem_->firstRechargeType is 1. Another value, or no
// result item at all, gives kBannerTypePurchase.
constexpr std::int64_t kBannerTypeFirstPurchase = 15;
constexpr std::int64_t kBannerTypePurchase = 16;

// Takes a queued cell when there is one of type T, and makes a new one otherwise; the cast turns a
// queued cell of another class into a miss. A reused cell still carries the settings and targets
// of its last row, so the caller has to set again whatever may differ between rows.
template <class T>
std::shared_ptr<T> dequeueSuccessPageCell(TableView& tableView, const char* identifier) {
    if (auto cell =
            std::dynamic_pointer_cast<T>(tableView.dequeueReusableCellWithIdentifier(identifier)))
        return cell;
    return View::make<T>(TableViewCellStyle::Default, identifier);
}

// The text arrives with '#' where a line break belongs, so "a#b" is shown as two lines. The
// parameter is a copy, which leaves the item's own subtitle unchanged.
std::string replacingHashes(std::string text) {
    std::replace(text.begin(), text.end(), '#', '\n');
    return text;
}

// All four conditions must hold, and an unsupported device ends the check at the first one. It is
// asked while the layout is built and again in viewDidAppear, because the biometric settings may
// have changed in between.
bool biometricPaymentOfferDue() {
    return QVTouchID::deviceSupportTouchID() && QVTouchID::showTouchIDPaymentTipView() &&
           !QVTouchID::touchIDPaymentAvailable() && !QVTouchID::touchIDPaymentEverSetSuccess();
}

// Fills the "%@" marks from left to right, one value each: "%@不匹配" with {"X"} gives "X不匹配".
// Surplus values are ignored and surplus marks stay in the text. The search restarts at the
// beginning for each value, so a value must not contain "%@" itself.
std::string fillPlaceholders(std::string format, const std::vector<std::string>& values) {
    for (const auto& value : values) {
        const auto at = format.find("%@");
        if (at == std::string::npos) break;
        // The mark is two ASCII bytes, so replacing exactly 2 bytes never cuts into the multi-byte
        // UTF-8 characters around it.
        format.replace(at, 2, value);
    }
    return format;
}

}  // namespace

// The rows are either handed in or loaded once from viewDidLoad, so pulling down would have
// nothing to start.
QVTradeResultSuccessViewController::QVTradeResultSuccessViewController() {
    setShowPullToRefresh(false);
}

// request_ holds the request started last, either the row load or the plan status query. Its
// completion is cut off here, in addition to the weak pointer it captures.
QVTradeResultSuccessViewController::~QVTradeResultSuccessViewController() {
    if (request_) request_->invalidateCompletionBlock();
}

// The position is the contract: an item's iconType indexes this list directly, from 0 to 8, so new
// names go at the end and none may be reordered. Entry 0 is empty and stands for no image. The
// strings go to Image::named as they are, so their spelling has to match the image resources.
const std::vector<std::string>& QVTradeResultSuccessViewController::iconImageArray() {
    static const std::vector<std::string> icons{"",
                                                "complete_success",
                                                "complete_green_date",
                                                "complete_reward",
                                                "addrate_rmb",
                                                "complete_withdral",
                                                "complete_failure",
                                                "complete_acceped",
                                                "complete_dealWith"};
    return icons;
}

// In spite of the name, true means the user has turned the offer off. That is why viewDidAppear
// negates it before opening the panel.
bool QVTradeResultSuccessViewController::isShowRemark() {
    return QVTradeResultRemarkViewController::isShowRemark();
}

// The page and the remark panel share the same item. Calling this creates the panel if it does not
// exist yet, which works before the view is loaded.
void QVTradeResultSuccessViewController::setWithdrawalResultItem(
    std::shared_ptr<QVWithdrawalResultItem> item) {
    // Copy first, move second: the other order would leave the page with a null item.
    withdrawalResultItem_ = item;
    tradeResultRemarkViewController()->setWithdrawalResultItem(std::move(item));
}

// Page and panel point to one object, so the showType that closeRemarkPanel writes is seen by
// both.
void QVTradeResultSuccessViewController::setWithdrawalRemarkItem(
    std::shared_ptr<QVWithdrawalRemarkItem> item) {
    withdrawalRemarkItem_ = item;
    tradeResultRemarkViewController()->setWithdrawalRemarkItem(std::move(item));
}

// Created on first use, because the item setters may run before viewDidLoad. Later calls return
// the same instance, which keeps the items already handed over and the attached view.
std::shared_ptr<QVTradeResultRemarkViewController>
QVTradeResultSuccessViewController::tradeResultRemarkViewController() {
    if (!remarkViewController_)
        remarkViewController_ =
            platform::ui::ViewController::make<QVTradeResultRemarkViewController>();
    return remarkViewController_;
}

// ---- Loading

void QVTradeResultSuccessViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    if (auto table = tableView()) {
        table->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setAccessibilityIdentifier("tradeResultTable");
    }
    // Three types load their rows from the server and the rest go through buildHandedInLayout. The
    // remark panel is attached on the second path only, so the first one has no panel to slide in.
    const auto type = tradeResultType_;
    if (type == QVTradeResultTypeSevenDaysJoin || type == QVTradeResultTypeAddRate ||
        type == QVTradeResultTypeSevenDaysExit) {
        // Has to be set before any rows are built: rebuildRows and the table callbacks use it to
        // choose between serverRows_ and completeArray_.
        newLoadView_ = true;
        navigationBar()->setBarTitle(KQVTradeDetail);
        loadServerRows();
    } else {
        buildHandedInLayout();
    }
}

// Returns at once. Until the answer comes serverRowsLoaded_ is false and the table has no rows;
// success and failure both set it and then rebuild.
void QVTradeResultSuccessViewController::loadServerRows() {
    showLoadingAnimation();
    auto request = QVRegularDisplayRequest::initWithBusinessId(businessId_);
    // Kept as a member so that the destructor can reach the request while it is still running.
    request_ = request;
    std::weak_ptr<QVTradeResultSuccessViewController> weakSelf =
        std::static_pointer_cast<QVTradeResultSuccessViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weakSelf](bool failed,
                                                        std::shared_ptr<QVBaseResponse> response,
                                                        std::optional<QVRequestError> error) {
        // The page may have been closed while the request ran. The strong pointer then holds it
        // for the rest of this completion.
        auto self = weakSelf.lock();
        if (!self) return;
        self->hiddenLoadingAnimation();
        if (failed) {
            // A failure may come without an error object; code -1 stands in so that there is still
            // a message to show.
            const auto err = error.value_or(QVRequestError::errorWithCode(-1, std::nullopt));
            // Being kicked offline brings no toast here, but the rows below are still rebuilt.
            if (!QVPortMgr::isKickedOffline(err.code()))
                self->showTextToastView(err.messageForError());
            // Without rows the page still offers its done button, so the user can leave.
            self->serverRows_.clear();
            // Must come before rebuildRows, which otherwise returns early with an empty table.
            // With no server rows the result is three rows: spacer, done button, operation.
            self->serverRowsLoaded_ = true;
            self->rebuildRows();
            return;
        }
        auto parser = QVRegularDisplayParser::jsonParserWithSelfClass();
        // A missing response is passed on as nullopt and a missing model becomes an empty list, so
        // the page ends with the same three rows as after a failure.
        parser->setDataDictionary(response ? response->data() : std::nullopt);
        auto model = parser->listModel();
        self->completeArray_ = model ? model->descriptionList : QVAddRateHandleResultItemList{};
        self->serverRows_ = self->completeArray_;
        self->activityItem_ = parser->activityItem();
        self->serverRowsLoaded_ = true;
        // activityItem_ has to be stored by now, because showActivityViewController reads it from
        // the member rather than from an argument.
        if (self->activityItem_ && self->activityItem_->showActivityType == 1)
            self->showActivityViewController(self->tradeResultType_);
        self->rebuildRows();
    });
}

// Builds the page from the items set beforehand. The order matters: overlays come first, since
// they decide whether the biometric offer may be made; then the cover and the remark panel are
// stacked on top, hidden; the rows come last.
void QVTradeResultSuccessViewController::buildHandedInLayout() {
    const auto type = tradeResultType_;
    navigationBar()->setBarTitle(type == QVTradeResultTypeRepaymentReserved
                                     ? KQVCreditCardPaymentResultTitle
                                     : KQVTradeDetail);
    if (auto table = tableView()) table->setTableFooterView(View::make<View>(Rect{}));
    auto self = std::static_pointer_cast<QVTradeResultSuccessViewController>(shared_from_this());
    // Becomes true when the activity overlay or the withdrawal tips take the screen, and is read
    // once below to hold back the biometric offer.
    bool overlayOpened = false;
    if (type == QVTradeResultTypeBuy) {
        if (resultItem_ && resultItem_->showMatchScheduleType == 1) {
            navigationBar()->setRightBarItemOnlyText(
                kMatchScheduleTitle,
                QVTargetAction::make(
                    self, &QVTradeResultSuccessViewController::handleMatchScheduleButtonEvent),
                0);
        }
        if (activityItem_ && activityItem_->showActivityType == 1) {
            showActivityViewController(QVTradeResultTypeBuy);
            overlayOpened = true;
        }
    } else if (type == QVTradeResultTypeWithdrawal) {
        if (withdrawalResultItem_ && withdrawalResultItem_->scheduleShowType == 1) {
            navigationBar()->setRightBarItemOnlyText(
                kWithdrawScheduleTitle,
                QVTargetAction::make(
                    self, &QVTradeResultSuccessViewController::handleWithdrawScheduleButtonEvent),
                0);
        }
        if (withdrawalResultItem_ && withdrawalResultItem_->withdrawalTipsShowType == 1) {
            // Read again in viewDidAppear, which then does not slide the remark panel in over the
            // tips, and handed to the done button's cell.
            willShowWithdrawalTips_ = true;
            auto tips =
                QVAppRoutes::makeScreen(KQVWithdrawalTipsViewControllerName, withdrawalResultItem_);
            if (tips) {
                // The usual containment order: join as a child, size the view, add it, then report
                // the move. The same sequence is used for the activity overlay and the remark
                // panel.
                addChildViewController(tips);
                tips->view()->setFrame(view()->frame());
                view()->addSubview(tips->view());
                tips->didMoveToParentViewController(this);
            }
            overlayOpened = true;
        }
    }
    // The biometric offer waits behind an overlay: its tip count is taken back instead.
    if (overlayOpened) {
        if (QVTouchID::deviceSupportTouchID() && !QVTouchID::touchIDPaymentEverSetSuccess())
            QVTouchID::subtractTouchIDPaymentTipNumber();
    } else if (biometricPaymentOfferDue() &&
               (type == QVTradeResultTypeBuy || type == QVTradeResultTypeWithdrawal)) {
        // A one-time promise to show the offer later. viewDidAppear redeems it, or
        // closeRemarkPanel does when the remark panel came first; leaving the page cancels it.
        willShowTouchID_ = true;
    }

    // The remark panel waits one screen height below the page.
    auto remark = tradeResultRemarkViewController();
    // The page owns the panel and the panel keeps this closure, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<QVTradeResultSuccessViewController> weakSelf = self;
    remark->setCloseBlock([weakSelf](std::uint64_t showType) {
        if (auto strong = weakSelf.lock()) strong->closeRemarkPanel(showType);
    });
    // A half-transparent black layer that dims the page while the remark panel is open. It is
    // added before the panel, so the panel lies above it.
    coverImageView_ = View::make<View>(view()->bounds());
    coverImageView_->setBackgroundColor(Color{0, 0, 0, 0.5});
    coverImageView_->setHidden(true);
    view()->addSubview(coverImageView_);
    // Gives the panel its parent, which handleShowRemarkEvent checks before it shows anything.
    addChildViewController(remark);
    const auto bounds = view()->bounds();
    remark->view()->setFrame(
        Rect{0, QVDeviceInfo::screenHeight(), bounds.size.width, bounds.size.height});
    // Parked below the page it is hidden, out of everyone's way.
    remark->view()->setHidden(true);
    view()->addSubview(remark->view());
    remark->didMoveToParentViewController(this);
    rebuildRows();
}

// Translates the current state into one kind per row and reloads the table. On the server path
// three descriptions give six rows: 0 to 2 descriptions, 3 spacer, 4 done button, 5 operation.
void QVTradeResultSuccessViewController::rebuildRows() {
    rowKinds_.clear();
    if (newLoadView_) {
        // Before the answer arrives the list stays empty, but the table is still reloaded so that
        // it matches rowKinds_.
        if (!serverRowsLoaded_) {
            if (auto table = tableView()) table->reloadData();
            return;
        }
        // Descriptions must stay at the front: the height and cell callbacks use the table row
        // directly as the index into the item list. A kind placed before them would shift that
        // index.
        rowKinds_.assign(serverRows_.size(), QVTradeResultRowKind::Description);
        rowKinds_.push_back(QVTradeResultRowKind::Spacer);
        rowKinds_.push_back(QVTradeResultRowKind::DoneButton);
        rowKinds_.push_back(QVTradeResultRowKind::Operation);
    } else {
        rowKinds_.assign(completeArray_.size(), QVTradeResultRowKind::Description);
        rowKinds_.push_back(QVTradeResultRowKind::Spacer);
        if (tradeResultType_ == QVTradeResultTypeBuy) {
            const bool showShare = shareInfo_ && shareInfo_->showShare == 1;
            const bool sevenDays = sevenDayBtnInfo_ && sevenDayBtnInfo_->btnStatus == 1;
            rowKinds_.push_back(QVTradeResultRowKind::BuySuccess);
            rowKinds_.push_back(QVTradeResultRowKind::DoneButton);
            // Three outcomes for a purchase. Sharing on gives a share button and then a follow
            // row; the seven-days button alone gives the share button row without a follow row;
            // neither gives just the follow row.
            rowKinds_.push_back(showShare || sevenDays ? QVTradeResultRowKind::ShareButton
                                                       : QVTradeResultRowKind::Follow);
            if (showShare) rowKinds_.push_back(QVTradeResultRowKind::Follow);
        } else {
            rowKinds_.push_back(QVTradeResultRowKind::DoneButton);
            rowKinds_.push_back(QVTradeResultRowKind::Operation);
        }
    }
    if (auto table = tableView()) table->reloadData();
}

// ---- Table

long QVTradeResultSuccessViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(rowKinds_.size());
}

// Trims the banner row by screen size. If cellHeight() were 100, the 4S and 5S sizes would get 75,
// the 6 Plus size 100 and other sizes 88.
double QVTradeResultSuccessViewController::singleBannerHeight() {
    const double height = QVTradeOperationCell::cellHeight();
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return height - 25;
        case KQVDeviceScreenSize6Plus:
            return height;
        default:
            return height - 12;
    }
}

// Maps the trade type to the banner of the operation row. 0 means there is no special banner, and
// the cell code then does not set a type. Purchases land there too, as their rows include no
// operation row.
std::int64_t QVTradeResultSuccessViewController::operationBannerType(QVTradeResultType type) {
    switch (type) {
        case QVTradeResultTypeWithdrawal:
            return 2;
        case QVTradeResultTypeSevenDaysJoin:
            return 9;
        case QVTradeResultTypeSevenDaysExit:
            return 10;
        case QVTradeResultTypeAddRate:
            return 11;
        default:
            return 0;
    }
}

double QVTradeResultSuccessViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Guards the list access below; a row beyond rowKinds_ takes no space.
    if (row >= rowKinds_.size()) return 0;
    // The same choice as in rebuildRows and in the cell callback. All three must agree, or a
    // description row would index the wrong list.
    const auto& rows = newLoadView_ ? serverRows_ : completeArray_;
    switch (rowKinds_[row]) {
        case QVTradeResultRowKind::Description:
            // An entry may be null, in which case the height is asked for without a subtitle.
            return QVTradeResultCell::cellHeight(rows[row] ? std::optional(rows[row]->subTitle)
                                                           : std::nullopt);
        case QVTradeResultRowKind::Spacer:
            return kSpacerHeight;
        case QVTradeResultRowKind::DoneButton:
            if (newLoadView_) return QVTradeResultCompleteBtnCell::cellHeight() - 59;
            // The done row is 39 lower unless the remark item's showType is 1. closeRemarkPanel
            // writes that field and rebuilds, so closing with 2 shrinks the row and closing with 1
            // keeps it at full height.
            return QVTradeResultCompleteBtnCell::cellHeight() -
                   (withdrawalRemarkItem_ && withdrawalRemarkItem_->showType == 1 ? 0 : 39);
        case QVTradeResultRowKind::Operation:
            return singleBannerHeight();
        case QVTradeResultRowKind::BuySuccess:
            return QVBuyTradeResultBuySuccessCell::cellHeight();
        case QVTradeResultRowKind::ShareButton:
            // The share button's own cell height applies when sharing is on. With the seven-days
            // button alone the row takes kFollowHeight, and rebuildRows adds no follow row after
            // it.
            return shareInfo_ && shareInfo_->showShare == 1
                       ? QVTradeResultAddRateBtnCell::cellHeight()
                       : kFollowHeight;
        case QVTradeResultRowKind::Follow:
            return kFollowHeight;
    }
    return 0;
}

// Builds the cell for the kind stored at this row. Cells are reused, so the branches set the
// visible parts again, and button handlers are removed before they are added. The handlers hold
// the page weakly because a cell may keep them for long.
std::shared_ptr<TableViewCell> QVTradeResultSuccessViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto self = std::static_pointer_cast<QVTradeResultSuccessViewController>(shared_from_this());
    std::weak_ptr<QVTradeResultSuccessViewController> weakSelf = self;
    // A row outside the list is answered with a plain spacer cell instead of an access past the
    // end.
    const auto kind = row < rowKinds_.size() ? rowKinds_[row] : QVTradeResultRowKind::Spacer;
    const auto& rows = newLoadView_ ? serverRows_ : completeArray_;
    switch (kind) {
        case QVTradeResultRowKind::Description: {
            auto cell = dequeueSuccessPageCell<QVTradeResultCell>(tableView,
                                                                  QVTradeResultCell::kIdentifier);
            const auto& item = rows[row];
            if (!item) return cell;
            cell->titleLabel()->setText(item->title);
            cell->detailLabel()->setText(replacingHashes(item->subTitle));
            const auto& icons = iconImageArray();
            // iconType comes from the data, so it is checked against the list before use. 0 clears
            // the image through the empty name; a negative value, or 9 and above, does not touch
            // the image.
            if (item->iconType >= 0 && item->iconType < static_cast<std::int64_t>(icons.size())) {
                const auto& name = icons[static_cast<std::size_t>(item->iconType)];
                cell->markImageView()->setImage(name.empty() ? nullptr
                                                             : platform::media::Image::named(name));
            }
            if (item->titleColorType == 1)
                cell->titleLabel()->setTextColor(QVColor::colorWithValue(0xFF40B004));
            else if (item->titleColorType == 2)
                cell->titleLabel()->setTextColor(QVColor::colorWithValue(0xFF999999));
            cell->detailLabel()->setTextColor(
                QVColor::colorWithValue(item->subTitleColorType == 1 ? 0xFF40B004 : 0xFFCCCCCC));
            // The top and bottom image views form the line that links one step to the next: green
            // for the normal course, grey for the other parts.
            const auto green = QVColor::colorWithValue(0xFF43BC23);
            const auto grey = QVColor::colorWithValue(0xFFE2E3E5);
            // First step: nothing leads into it, and the line below is shown only if there are
            // further rows.
            if (item->cellType == 0) {
                cell->topImageView()->setHidden(true);
                cell->bottomImageView()->setHidden(rows.size() == 1);
                cell->bottomImageView()->setBackgroundColor(green);
            } else if (item->cellType == 1) {
                cell->topImageView()->setHidden(false);
                cell->bottomImageView()->setHidden(false);
                // Middle steps have the line on both sides. It is grey when leaving the seven-days
                // plan and green for the other types.
                const auto colour =
                    tradeResultType_ == QVTradeResultTypeSevenDaysExit ? grey : green;
                cell->topImageView()->setBackgroundColor(colour);
                cell->bottomImageView()->setBackgroundColor(colour);
            } else if (item->cellType == 2) {
                // Last step: the line comes in from above in grey and ends here.
                cell->topImageView()->setHidden(false);
                cell->bottomImageView()->setHidden(true);
                cell->topImageView()->setBackgroundColor(grey);
            }
            return cell;
        }
        case QVTradeResultRowKind::Spacer: {
            // Shares its identifier with the fallback at the end of the method, so both draw from
            // the same pool of plain cells.
            auto cell = dequeueSuccessPageCell<TableViewCell>(tableView, "UITableViewCell");
            cell->setBackgroundColor(Color::white());
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
            return cell;
        }
        case QVTradeResultRowKind::DoneButton: {
            auto cell = dequeueSuccessPageCell<QVTradeResultCompleteBtnCell>(
                tableView, QVTradeResultCompleteBtnCell::kIdentifier);
            cell->setRemarkBlock([weakSelf] {
                if (auto strong = weakSelf.lock()) strong->handleShowRemarkEvent();
            });
            auto button = cell->btn();
            // Without this a reused cell would gain one more handler each time it is configured,
            // and a single tap would run handleBackButtonEvent several times.
            button->removeTarget(self.get(), ControlEventAllEvents);
            button->addTarget(
                std::weak_ptr<const void>(self),
                [weakSelf](Control& sender) {
                    if (auto strong = weakSelf.lock())
                        strong->handleBackButtonEvent(sender.shared_from_this());
                },
                ControlEventTouchUpInside);
            // The golden style is for purchases that offer sharing or an added rate. Both branches
            // set style and width ratio, since the reused cell may have been in the other state
            // before.
            const bool golden = tradeResultType_ == QVTradeResultTypeBuy &&
                                ((shareInfo_ && shareInfo_->showShare == 1) ||
                                 (resultItem_ && resultItem_->showAddRate == 1));
            if (golden) {
                button->setCommonButtonStyle(6);
                button->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
                cell->setButtonWidthRatio(0);
            } else {
                button->setCommonButtonStyle(0);
                // About 5.40. The operands are doubles on purpose: integer division would give 5.
                cell->setButtonWidthRatio(308.0 / 57.0);
            }
            button->setTitle(kDoneTitle, ControlStateNormal);
            // The cell gets its inputs first and reloadSubViews comes last, so that the layout is
            // built from the current values.
            cell->setWillShowWithdrawalTips(willShowWithdrawalTips_);
            cell->setWithdrawalRemarkItem(withdrawalRemarkItem_);
            cell->reloadSubViews();
            return cell;
        }
        case QVTradeResultRowKind::Operation: {
            auto cell = dequeueSuccessPageCell<QVTradeOperationCell>(
                tableView, QVTradeOperationCell::kIdentifier);
            cell->setBackgroundColor(tableView.backgroundColor());
            cell->opreationView()->setBackgroundColor(tableView.backgroundColor());
            // For type 0 the call is skipped and the view keeps the banner type it has.
            if (const auto banner = operationBannerType(tradeResultType_); banner != 0)
                cell->opreationView()->setBannerType(static_cast<std::uint64_t>(banner));
            return cell;
        }
        case QVTradeResultRowKind::BuySuccess: {
            auto cell = dequeueSuccessPageCell<QVBuyTradeResultBuySuccessCell>(
                tableView, QVBuyTradeResultBuySuccessCell::kIdentifier);
            cell->setBannerType(resultItem_ && resultItem_->firstRechargeType == 1
                                    ? kBannerTypeFirstPurchase
                                    : kBannerTypePurchase);
            return cell;
        }
        case QVTradeResultRowKind::ShareButton: {
            auto cell = dequeueSuccessPageCell<QVTradeResultAddRateBtnCell>(
                tableView, QVTradeResultAddRateBtnCell::kIdentifier);
            auto button = cell->handelAddRateBtn();
            // The seven-days button wins over sharing when both are on.
            // handleShareOrActivityBtnEvent tests the same condition first, so change both
            // together, or the label and the action will part ways.
            const bool sevenDays = sevenDayBtnInfo_ && sevenDayBtnInfo_->btnStatus == 1;
            button->setTitle(sevenDays ? sevenDayBtnInfo_->btnText : std::string(kShareTitle),
                             ControlStateNormal);
            button->removeTarget(self.get(), ControlEventAllEvents);
            button->addTarget(
                std::weak_ptr<const void>(self),
                [weakSelf](Control& sender) {
                    if (auto strong = weakSelf.lock())
                        strong->handleShareOrActivityBtnEvent(sender.shared_from_this());
                },
                ControlEventTouchUpInside);
            return cell;
        }
        case QVTradeResultRowKind::Follow: {
            auto cell = dequeueSuccessPageCell<QVResultBottomCell>(tableView,
                                                                   QVResultBottomCell::kIdentifier);
            cell->setFollowLinkUrl(resultItem_ ? resultItem_->followLinkUrl : std::string());
            return cell;
        }
    }
    return dequeueSuccessPageCell<TableViewCell>(tableView, "UITableViewCell");
}

// ---- Appearing and leaving

void QVTradeResultSuccessViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // Repeated on each appearance, together with switching off the swipe back, so this page takes
    // both over again after another screen has been on top.
    navigationBar()->resetLeftBarItem();
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
}

void QVTradeResultSuccessViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    // The gesture setting goes through a static call and is not tied to this page, so it has to be
    // turned on again here, or the screens that follow would lose the swipe back.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
    // An offer that was not shown by now lapses; returning to the page does not bring it up.
    willShowTouchID_ = false;
}

void QVTradeResultSuccessViewController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    // The remark panel comes before the biometric offer. If both are due, willShowTouchID_ stays
    // set here and closeRemarkPanel makes the offer once the panel has slid away.
    if (withdrawalRemarkItem_ && withdrawalRemarkItem_->showType == 1 && !isShowRemark()) {
        tradeResultRemarkViewController()->reloadSubView();
        // With the withdrawal tips on screen the panel is filled but not opened; the block given
        // to the done button's cell can open it later.
        if (!willShowWithdrawalTips_) handleShowRemarkEvent();
    } else if (biometricPaymentOfferDue() && willShowTouchID_ &&
               (tradeResultType_ == QVTradeResultTypeBuy ||
                tradeResultType_ == QVTradeResultTypeWithdrawal ||
                tradeResultType_ == QVTradeResultTypeAddRate)) {
        // Cleared before the alert goes up, so that the next viewDidAppear does not offer it a
        // second time.
        willShowTouchID_ = false;
        handleShowTouchIDSettingTipViewEvent();
    }
}

// ---- Remark panel

void QVTradeResultSuccessViewController::handleShowRemarkEvent() {
    auto remark = tradeResultRemarkViewController();
    // On the server path the panel may exist without ever being attached, and there is nothing to
    // slide in then.
    if (!remark->parentViewController()) return;
    // Set before the animation: if a closing slide is still running, its completion sees this and
    // leaves the panel visible.
    remarkShown_ = true;
    const auto bounds = view()->bounds();
    // The panel is parked hidden, so it must be made visible before it moves or the slide would
    // not be seen.
    remark->view()->setHidden(false);
    View::animateWithDuration(kRemarkSlideDuration, [&] {
        remark->view()->setFrame(Rect{0, 0, bounds.size.width, bounds.size.height});
    });
    if (coverImageView_) coverImageView_->setHidden(false);
    // Lifts the panel above the cover and above overlays that were added to the page since.
    view()->bringSubviewToFront(remark->view());
    remark->reloadSubView();
}

// Called by the panel's close block with 1 (offer off) or 2 (offer on, or remark sent). Slides the
// panel back below the page, removes the cover and updates the rows.
void QVTradeResultSuccessViewController::closeRemarkPanel(std::uint64_t showType) {
    auto remark = tradeResultRemarkViewController();
    remarkShown_ = false;
    const auto bounds = view()->bounds();
    std::weak_ptr<QVTradeResultSuccessViewController> weakSelf =
        std::static_pointer_cast<QVTradeResultSuccessViewController>(shared_from_this());
    View::animateWithDuration(
        kRemarkSlideDuration,
        [&] {
            remark->view()->setFrame(
                Rect{0, QVDeviceInfo::screenHeight(), bounds.size.width, bounds.size.height});
        },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            // The panel may have been opened again during the 0.2 s slide; hiding it then would
            // leave the page dimmed with no panel on it.
            if (!self->remarkShown_)
                self->tradeResultRemarkViewController()->view()->setHidden(true);
            // The biometric offer that waited behind the panel is made now, once the panel is out
            // of the way.
            if (!self->willShowTouchID_) return;
            self->willShowTouchID_ = false;
            self->handleShowTouchIDSettingTipViewEvent();
        });
    if (coverImageView_) coverImageView_->setHidden(true);
    // This drives the height of the done row and also stops the panel from opening by itself on
    // the next appearance: 2 fails the showType test in viewDidAppear, and with 1 the user's
    // switch is off.
    if (withdrawalRemarkItem_) withdrawalRemarkItem_->showType = showType;
    rebuildRows();
}

// ---- Offers

void QVTradeResultSuccessViewController::showActivityViewController(QVTradeResultType type) {
    // Used on both paths. The overlay gets its item and type before its view is first touched,
    // since asking for the view may load it.
    auto activity = platform::ui::ViewController::make<QVTradeResultActivityViewController>();
    activity->setActivityItem(activityItem_);
    activity->setTradeResultType(type);
    addChildViewController(activity);
    activity->view()->setFrame(view()->frame());
    // Clear, so that the result page stays visible around the overlay's content.
    activity->view()->setBackgroundColor(Color::clear());
    view()->addSubview(activity->view());
    activity->didMoveToParentViewController(this);
}

// Asks whether to turn on biometric payment. Agreeing starts a verification, and only a successful
// one saves the setting; refusing just logs an event.
void QVTradeResultSuccessViewController::handleShowTouchIDSettingTipViewEvent() {
    const std::string word = QVTouchID::titleWord();
    // Two marks, two values in order: the first takes the name of the device feature, the second
    // the word from titleWord().
    const std::string title =
        fillPlaceholders("您的设备已开启%@，现可将%@用于橙木舟支付。",
                         {QVTouchID::deviceSupportFaceID() ? "Face ID" : "Touch ID", word});
    std::weak_ptr<QVTradeResultSuccessViewController> weakSelf =
        std::static_pointer_cast<QVTradeResultSuccessViewController>(shared_from_this());
    QVAlertViewMgr::showAlertView(
        shared_from_this(), title, "", fillPlaceholders("开启%@支付", {word}),
        [weakSelf, word] {
            QVBuriedPointTool::buyModuleBuriedPointEvent("buy017");
            QVTouchID::sharedInstance().handleTouchIDEvent(
                QVTouchIDActionTypeSetting, 0,
                [weakSelf, word](bool success, QVTouchIDFailureType,
                                 const std::optional<std::string>&) {
                    // The verification result may arrive off the main thread, so the screen work
                    // is posted to the main loop. The page is locked inside the posted task,
                    // because it could close between the two.
                    platform::RunLoop::main().post([weakSelf, word, success] {
                        auto self = weakSelf.lock();
                        if (!self) return;
                        if (success) {
                            QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
                            QVMarkToastViewController::showMarkToastInViewController(
                                self,
                                fillPlaceholders(
                                    "已经开启%@支付，\n下次可通过验证%@完成买入和转出。",
                                    {word, word}),
                                true, nullptr);
                        } else {
                            QVMarkToastViewController::showMarkToastInViewController(
                                self, fillPlaceholders("%@不匹配", {word}), false, nullptr);
                        }
                    });
                });
        },
        "取消", [] { QVBuriedPointTool::buyModuleBuriedPointEvent("buy018"); });
}

// One button with two jobs. With the seven-days button on it rebuilds the navigation stack and
// leaves the page; otherwise it shares.
void QVTradeResultSuccessViewController::handleShareOrActivityBtnEvent(QVSender) {
    if (sevenDayBtnInfo_ && sevenDayBtnInfo_->btnStatus == 1) {
        auto root = QVAppRoutes::shared().rootNavigationCotroller();
        // The stack must hold at least one screen, as front() on an empty list is undefined.
        if (!root || root->viewControllers().empty()) return;
        auto frame = root->viewControllers().front();
        if (!QVAppRoutes::isMainViewController(frame)) return;
        QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypePlanList);
        // Becomes {main, plan detail}, or just {main} if the detail screen cannot be made. The
        // result page is not part of it, so going back from the detail leads to the main screen.
        std::vector<std::shared_ptr<ViewController>> stack{frame};
        if (auto detail = QVAppRoutes::makeScreen(KQVSevenDaysPlanDetailViewControllerName))
            stack.push_back(detail);
        root->setViewControllers(std::move(stack), true);
        return;
    }
    QVBuriedPointTool::buriedPointEvent("buy", "buy008");
    // Without share data an empty info object is passed, so the share handler does not get a null
    // pointer.
    auto info = shareInfo_ ? shareInfo_->shareInfo() : std::make_shared<QVShareInfo>();
    QVAppRoutes::shared().handleShareEvent(info);
}

void QVTradeResultSuccessViewController::handleMatchScheduleButtonEvent(QVSender) {
    QVBuriedPointTool::buyModuleBuriedPointEvent("buy009");
    auto nav = navigationController();
    auto page = QVAppRoutes::makeScreen(KQVHomeWaitToBeMatchViewControllerName);
    // The event above is logged in any case; the push needs both a navigation controller and a
    // page.
    if (nav && page) nav->pushViewController(page, true);
}

void QVTradeResultSuccessViewController::handleWithdrawScheduleButtonEvent(QVSender) {
    QVBuriedPointTool::redeemModuleBuriedPointEvent("redeem006");
    auto nav = navigationController();
    QVTradeRecordDetailsParams params;
    params.tradeRecordId = withdrawalResultItem_ ? withdrawalResultItem_->withdrawResultId : "";
    params.tradeType = 2;
    auto page = QVAppRoutes::makeScreen(KQVTradeRecordDetailsControllerName, params);
    if (nav && page) nav->pushViewController(page, true);
}

// ---- Done

void QVTradeResultSuccessViewController::handleBackButtonEvent(QVSender) {
    // Logs the done tap under the module of the trade type. Types without a case, such as
    // add-rate, leave no event.
    switch (tradeResultType_) {
        case QVTradeResultTypeBuy:
            QVBuriedPointTool::buriedPointEvent("buy", "buy006");
            break;
        case QVTradeResultTypeWithdrawal:
            QVBuriedPointTool::buriedPointEvent("redeem", "redeem003");
            break;
        case QVTradeResultTypeSevenDaysJoin:
            QVBuriedPointTool::sevenDaysPlanPurchaseInfoModuleBuriedPointEvent("seven02007");
            break;
        case QVTradeResultTypeSevenDaysExit:
            QVBuriedPointTool::sevenDaysPlanWithdrawInfoModuleBuriedPointEvent("seven03004");
            break;
        case QVTradeResultTypeRepaymentReserved:
            QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02018");
            break;
        case QVTradeResultTypeRepaymentNow:
            QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02012");
            break;
        default:
            break;
    }
    // This case has to ask the server before it knows where to go, so the page stays up until the
    // answer arrives. The other cases leave at once through returnAfterDone.
    if (tradeResultType_ == QVTradeResultTypeBuy && tradeResultSucceedType_ == 1) {
        // A first purchase may lead back into the seven-days plan, by its sale status.
        auto request = QVSevenDaysPlanStatusRequest::initWithProjectForStatus();
        request_ = request;
        std::weak_ptr<QVTradeResultSuccessViewController> weakSelf =
            std::static_pointer_cast<QVTradeResultSuccessViewController>(shared_from_this());
        request->startRequestWithCompletionBlock(
            [weakSelf](bool failed, std::shared_ptr<QVBaseResponse> response,
                       std::optional<QVRequestError> error) {
                auto self = weakSelf.lock();
                if (!self) return;
                if (failed) {
                    const auto err =
                        error.value_or(QVRequestError::errorWithCode(-1, std::nullopt));
                    if (!QVPortMgr::isKickedOffline(err.code()))
                        self->showTextToastView(err.messageForError(), 1.5);
                    // The toast does not hold the user back: a failed query still leads to the
                    // default page.
                    self->popToDefaultViewController();
                    return;
                }
                auto parser = QVSevenDaysPlanStatusParser::jsonParserWithSelfClass();
                parser->setDataDictionary(response ? response->data() : std::nullopt);
                const auto status = parser->sevenDaysPlanStatus();
                // Status 1 looks for the plan's purchase page and 2 for its detail page; another
                // value gives no target and ends at the default page.
                const char* wanted = status == 1   ? KQVSevenDaysPlanPurchaseInfoPageName
                                     : status == 2 ? KQVSevenDaysPlanDetailViewControllerName
                                                   : nullptr;
                auto nav = self->navigationController();
                if (wanted && nav) {
                    // The wanted page is used only if it is already in the stack; it is not
                    // created here. Otherwise the code falls through to
                    // popToDefaultViewController.
                    for (const auto& screen : nav->viewControllers()) {
                        if (screen && screen->className() == wanted) {
                            nav->popToViewController(screen, true);
                            return;
                        }
                    }
                }
                self->popToDefaultViewController();
            });
        return;
    }
    returnAfterDone();
}

// Searches the stack from the root upwards and pops to the first match, so of two matching pages
// the one nearer the root wins. Returns false, without navigating, when there is no navigation
// controller or no match.
bool QVTradeResultSuccessViewController::popToKnownPage() {
    auto nav = navigationController();
    if (!nav) return false;
    for (const auto& screen : nav->viewControllers()) {
        if (!screen) continue;
        const auto name = screen->className();
        if (name == KQVDreamPlanDetailViewControllerName ||
            name == KQVRentOrMortgagePlanDetailViewControllerName ||
            name == KQVCreditCardListViewControllerName) {
            nav->popToViewController(screen, true);
            return true;
        }
    }
    return false;
}

// The order of preference: back to the plan or card page the user came through, and home only if
// none is in the stack.
void QVTradeResultSuccessViewController::returnAfterDone() {
    if (!popToKnownPage()) popToDefaultViewController();
}

// Also switches the main screen to home, which popToKnownPage does not do. The switch happens even
// when there is no navigation controller to pop.
void QVTradeResultSuccessViewController::popToDefaultViewController() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    QVAppRoutes::shared().updateBaseViewType(KQVBaseViewTypeHome);
}
