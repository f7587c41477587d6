/*
 * Shows the running automatic turn-in of one dream plan and lets the user change or stop it. A
 * manage request fills a picture header behind the table and up to two rows; the menu button leads
 * either to the setup form in its modify mode or to a confirmation, the payment password and a
 * delete request. Replies to both requests come back through one block on the turn-in manager,
 * installed before each request goes out. The row list built from the last reply decides what the
 * table methods return.
 */
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVManageAutoTurnInViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInScreenSupport.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInSuccessViewController.h"
#include "QVDreamPlan/Controller/QVAutoTurnInController/QVAutoTurnInViewController.h"
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInMgr.h"
#include "QVDreamPlan/View/QVAutoTurnInCells.h"
#include "QVDreamPlan/View/QVDreamPlanPictureView.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Makes a header line without a frame; viewDidLoad places it once the header height is known.
std::shared_ptr<Label> manageTurnInHeaderLabel(double size, double alpha) {
    auto label = View::make<Label>();
    label->setFont(QVFont::fontSize(size));
    label->setTextColor(Color::white(1.0, alpha));
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

}  // namespace

// For blocks kept by objects the page itself owns, such as the turn-in manager and the menu
// button. A strong pointer there would form a cycle and the page would never be freed.
std::weak_ptr<QVManageAutoTurnInViewController> QVManageAutoTurnInViewController::weakSelf() {
    return std::static_pointer_cast<QVManageAutoTurnInViewController>(shared_from_this());
}

// Made on first use and then kept, so the manage and the delete request share one manager and its
// single callback block.
std::shared_ptr<QVAutoTurnInMgr> QVManageAutoTurnInViewController::turnInMgr() {
    if (!turnInMgr_) turnInMgr_ = std::make_shared<QVAutoTurnInMgr>();
    return turnInMgr_;
}

// Made on first use because it needs a shared pointer to the page, which cannot be had while the
// page is being constructed. The password result comes back in
// handlePaymentPasswordStringCompletion.
std::shared_ptr<QVPaymentMgr> QVManageAutoTurnInViewController::paymentMgr() {
    if (!paymentMgr_)
        paymentMgr_ = autoTurnInPaymentMgr(
            std::static_pointer_cast<QVManageAutoTurnInViewController>(shared_from_this()));
    return paymentMgr_;
}

// Lays out two layers: the picture and labels at the back, and the table with a clear header of
// the same height in front, through which they show. The request goes last, since its reply writes
// to the labels and the table set up here.
void QVManageAutoTurnInViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    auto self = std::static_pointer_cast<QVManageAutoTurnInViewController>(shared_from_this());
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    setShowPullToRefresh(true);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    // Room kept free under the last row, used below as the table's bottom inset: 60 on the two
    // small screens, 120 on the 6 Plus size, 100 on the others.
    bottomHeightLayoutConstraint_ =
        sizeType == KQVDeviceScreenSize4S || sizeType == KQVDeviceScreenSize5S ? 60
        : sizeType == KQVDeviceScreenSize6Plus                                 ? 120
                                                                               : 100;
    const double width = QVDeviceInfo::screenWidth();
    const double headerHeight =
        (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S ? 177 : 153) *
        QVDeviceInfo::uiScale();

    topView_ = View::make<View>(Rect{0, topConstraint_, width, headerHeight});
    bankgroundImageView_ = View::make<QVDreamPlanPictureView>(Rect{0, 0, width, headerHeight});
    bankgroundImageView_->setContentMode(ContentMode::ScaleAspectFill);
    bankgroundImageView_->setClipsToBounds(true);
    titleLabel_ = manageTurnInHeaderLabel(18, 1);
    titleLabel_->setAccessibilityIdentifier("manageTurnInTitle");
    dateDescriptionLabel_ = manageTurnInHeaderLabel(14, 0.9);
    dateDescriptionLabel_->setAccessibilityIdentifier("manageTurnInDate");
    detailDescriptionLabel_ = manageTurnInHeaderLabel(13, 0.8);
    tipsLabel_ = manageTurnInHeaderLabel(11, 0.7);
    // The 320x480 header is 110 points tall: the lines close up from its foot so the last
    // stays above the table's first row, and the title keeps clear of the manage button.
    if (headerHeight < 140) {
        // Offsets count back from the tips line. With a height of 110 the tips start at 86, the
        // detail at 65, the date at 44 and the title at 16. The title then shares its height with
        // the manage button at 17 to 38, so it is inset by 81 on both sides and ends exactly where
        // the button begins.
        const double tipsTop = headerHeight - 24;
        titleLabel_->setFrame(Rect{81, tipsTop - 70, width - 162, 26});
        dateDescriptionLabel_->setFrame(Rect{15, tipsTop - 42, width - 30, 20});
        detailDescriptionLabel_->setFrame(Rect{15, tipsTop - 21, width - 30, 20});
        tipsLabel_->setFrame(Rect{15, tipsTop, width - 30, 16});
    } else {
        // Here the title starts at 40, below the button's foot at 38, so it can use the full
        // width.
        titleLabel_->setFrame(Rect{15, 40, width - 30, 26});
        dateDescriptionLabel_->setFrame(Rect{15, 72, width - 30, 20});
        detailDescriptionLabel_->setFrame(Rect{15, 96, width - 30, 20});
        tipsLabel_->setFrame(Rect{15, 120, width - 30, 16});
    }
    for (const std::shared_ptr<View>& v : {std::static_pointer_cast<View>(bankgroundImageView_),
                                           std::static_pointer_cast<View>(titleLabel_),
                                           std::static_pointer_cast<View>(dateDescriptionLabel_),
                                           std::static_pointer_cast<View>(detailDescriptionLabel_),
                                           std::static_pointer_cast<View>(tipsLabel_)})
        topView_->addSubview(v);
    // Stays hidden until the first reply, as the labels have no text and the picture has no
    // address before that.
    topView_->setHidden(true);
    // Index 0 puts it behind the other subviews, so the rows pass over the picture as they scroll.
    view()->insertSubview(topView_, 0);

    auto table = tableView();
    table->setBackgroundColor(Color::clear());
    // The present inset is read and only its bottom changed, which keeps the other three sides as
    // the base class set them.
    platform::ui::EdgeInsets inset = table->contentInset();
    inset.bottom = bottomHeightLayoutConstraint_;
    table->setContentInset(inset);
    auto header = View::make<View>(Rect{0, 0, width, headerHeight});
    header->setBackgroundColor(Color::clear());
    // The button sits in the table's header and not in the picture view, because the table lies
    // over that view and would take its touches. It also scrolls along with the content this way.
    manageButton_ = Button::buttonWithType(ButtonType::Custom);
    manageButton_->setFrame(Rect{width - 81, 17, 66, 21});
    manageButton_->setTitle(KQVManageAutoTurnInMenuTitle, ControlStateNormal);
    manageButton_->setTitleColor(Color::white(), ControlStateNormal);
    manageButton_->setTitleColor(Color::white(1.0, 0.7), ControlStateHighlighted);
    manageButton_->setTitleColor(Color::white(1.0, 0.7), ControlStateSelected);
    manageButton_->titleLabel()->setFont(Font::systemFont(12));
    manageButton_->layer().setBorderColor(Color::white());
    manageButton_->layer().setBorderWidth(1);
    manageButton_->layer().setCornerRadius(10);
    manageButton_->setAlpha(0.7);
    manageButton_->setAccessibilityIdentifier("manageTurnInButton");
    std::weak_ptr<QVManageAutoTurnInViewController> weak = self;
    manageButton_->addTarget(
        [weak](Control& sender) {
            if (auto s = weak.lock()) s->handleManageButtonEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    header->addSubview(manageButton_);
    table->setTableHeaderView(header);
    loadManageData(true);
}

// Routes the manager's replies. Toasts and dialogs first end a running pull to refresh, then the
// shared feedback handler gets its turn, and only what it leaves reaches the switch. A reply that
// arrives after the page is gone is dropped.
void QVManageAutoTurnInViewController::installCallBackBlock() {
    auto weak = weakSelf();
    turnInMgr()->setAutoTurnInMgrCallBackBlock(
        [weak](QVAutoTurnInCallBackType type, const std::any& object) {
            auto self = weak.lock();
            if (!self) return;
            // A failed refresh lets the user pull again.
            if ((type == QVAutoTurnInCallBackTypeShowToast ||
                 type == QVAutoTurnInCallBackTypeShowDialog) &&
                self->isRefreshViewAnimating())
                self->stopRefreshAction();
            if (handleAutoTurnInFeedback(*self, type, object)) return;
            switch (type) {
                case QVAutoTurnInCallBackTypeStop:
                    // The pointer form of any_cast yields null when the payload has another type,
                    // so such a reply is ignored instead of throwing.
                    if (auto p = std::any_cast<std::shared_ptr<QVAutoTurnInUpdateParser>>(&object))
                        self->handleStopDone(*p);
                    return;
                case QVAutoTurnInCallBackTypeManage:
                    if (auto p = std::any_cast<std::shared_ptr<QVAutoTurnInManageParser>>(&object))
                        self->handleManageReply(*p);
                    return;
                case QVAutoTurnInCallBackTypeOutcomeUnknown: {
                    // The stop may have been made, and a stopped turn-in has no management
                    // data: the plan below reloads as it shows and tells whether it runs.
                    std::weak_ptr<QVManageAutoTurnInViewController> again = self;
                    QVTradeOutcomeUnknown::showAndGoBack(self, [again] {
                        if (auto page = again.lock()) page->loadManageData(true);
                    });
                    return;
                }
                default:
                    return;
            }
        });
}

// The block has to be in place before the request starts, as the answer has no other way back to
// the page.
void QVManageAutoTurnInViewController::loadManageData(bool showLoading) {
    installCallBackBlock();
    turnInMgr()->handleManageRequest(dreamPlanId_, showLoading);
}

// Asks for no loading display, since the pull to refresh indicator already shows progress. It is
// stopped in handleManageReply, or in the callback block when a toast or dialog comes instead.
void QVManageAutoTurnInViewController::pullToRefreshAction() { loadManageData(false); }

// Replaces the whole page content with one reply. The refresh indicator stops before the null
// test, so an empty reply still ends the refresh and leaves the earlier content standing.
void QVManageAutoTurnInViewController::handleManageReply(
    const std::shared_ptr<QVAutoTurnInManageParser>& parser) {
    if (isRefreshViewAnimating()) stopRefreshAction();
    if (!parser) return;
    turnInInfo_ = parser->turnInInfo();
    nextTurnInInfo_ = parser->nextTurnInInfo();
    recordInfo_ = parser->recordInfo();
    // A copy: the reused parser's item is refilled by the next reply.
    restrictionInfo_ = std::make_shared<QVDreamPlanForRestrictionItem>(*parser->restrictionInfo());
    // Missing turn-in info blanks the lines, so that text from an earlier reply does not stay
    // beside newer rows.
    titleLabel_->setText(turnInInfo_ ? turnInInfo_->title : std::string());
    dateDescriptionLabel_->setText(turnInInfo_ ? turnInInfo_->dateDescription : std::string());
    detailDescriptionLabel_->setText(turnInInfo_ ? turnInInfo_->detailDescription : std::string());
    tipsLabel_->setText(turnInInfo_ ? turnInInfo_->tip : std::string());
    QVImageLoader::setImageWithURL(bankgroundImageView_,
                                   turnInInfo_ ? turnInInfo_->backgroundImageUrl : std::string(),
                                   "dreamPlan_detail_background");
    // Rebuilt from nothing, or each refresh would append the rows again. The next turn-in comes
    // before the records; if a reply carries only records, the list holds one entry and row 0 is
    // the record cell.
    rows_.clear();
    if (nextTurnInInfo_) rows_.push_back(RowKind::NextTurnIn);
    if (recordInfo_) rows_.push_back(RowKind::Records);
    topView_->setHidden(false);
    tableView()->reloadData();
}

// Opens the menu. The order of the titles is a contract with handleMenuClickEvent, which knows the
// choices only by their index.
void QVManageAutoTurnInViewController::handleManageButtonEvent(QVSender) {
    auto weak = weakSelf();
    QVActionSheetViewMgr::showActionSheetViewInViewController(
        shared_from_this(),
        QVActionSheetViewMgr::configActionSheetItemArray(
            {KQVManageAutoTurnInModifyTitle, KQVManageAutoTurnInStopTitle, "取消"}),
        [weak](long index) {
            // The sheet is taken away before the choice is acted on, since both choices may bring
            // up a dialog or another page. It goes even if this page no longer exists.
            QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(nullptr);
            if (auto self = weak.lock()) self->handleMenuClickEvent(index);
        });
}

// Index 0 changes, 1 stops and 2 is the cancel entry, which is only recorded. Other values do
// nothing.
void QVManageAutoTurnInViewController::handleMenuClickEvent(long index) {
    if (index == 0)
        handleModifyEvent();
    else if (index == 1)
        handleStopEvent();
    else if (index == 2)
        QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01043");
}

// Status 2 blocks the change with a notice; with no turn-in info yet the form opens all the same.
// The form needs the plan id and the modify type before it is pushed, because its loading depends
// on them. Without a navigation controller nothing is shown.
void QVManageAutoTurnInViewController::handleModifyEvent() {
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01041");
    if (turnInInfo_ && turnInInfo_->turnInStatus == 2) {
        showDialogViewWithTitle(
            "提示", KQVManageAutoTurnInBusyModify, TextAlignment::Left, "我知道了", std::nullopt,
            [] { QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01046"); });
        return;
    }
    auto form = ViewController::make<QVAutoTurnInViewController>();
    form->setDreamPlanId(dreamPlanId_);
    form->setAutoTurnInViewControllerType(QVAutoTurnInViewControllerTypeModify);
    if (auto nav = autoTurnInNavigation(*this)) nav->pushViewController(form, true);
}

// First link of the stop chain: confirmation, password, then the delete request made in
// handlePaymentPasswordStringCompletion. Nothing is sent to the server from here, so leaving at
// the dialog changes nothing. Status 2 ends the chain before the confirmation.
void QVManageAutoTurnInViewController::handleStopEvent() {
    QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01042");
    if (turnInInfo_ && turnInInfo_->turnInStatus == 2) {
        showDialogViewWithTitle(
            "提示", KQVManageAutoTurnInBusyStop, TextAlignment::Left, "我知道了", std::nullopt,
            [] { QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01046"); });
        return;
    }
    auto weak = weakSelf();
    showDialogViewWithController(
        shared_from_this(), "提示", KQVManageAutoTurnInStopConfirm, TextAlignment::Left, "确定终止",
        "取消",
        [weak] {
            QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01045");
            auto self = weak.lock();
            if (!self) return;
            auto item = std::make_shared<QVPaymentPasswordItem>();
            item->checkPaymentPwdType = kStopCheckType;
            self->paymentMgr()->handlePasswordInViewController(self->shared_from_this(), item);
        },
        [] { QVBuriedPointTool::dream01ModuleBuriedPointEvent("dream01044"); });
}

// Reached once the password step has produced a pay token, which goes straight into the delete
// request and is not kept on the page. The outcome returns through the callback block, either as a
// finished stop or as an unknown outcome.
void QVManageAutoTurnInViewController::handlePaymentPasswordStringCompletion(
    const std::string& payToken) {
    installCallBackBlock();
    turnInMgr()->handleDeleteRequest(dreamPlanId_, payToken);
}

// Opens the result page in its stop form. A null parser is allowed and gives a page without result
// info; the plan id is passed on in either case.
void QVManageAutoTurnInViewController::handleStopDone(
    const std::shared_ptr<QVAutoTurnInUpdateParser>& parser) {
    auto page = ViewController::make<QVAutoTurnInSuccessViewController>();
    page->setResultInfo(parser ? parser->resultInfo() : nullptr);
    page->setDreamPlanId(dreamPlanId_);
    page->setViewControllerType(QVAutoTurnInSuccessTypeStop);
    if (auto nav = autoTurnInNavigation(*this)) nav->pushViewController(page, true);
}

// Zero until the first reply with content, so the table shows just its header while loading.
long QVManageAutoTurnInViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(rows_.size());
}

// Picks the cell by the kind stored in the row list, not by the row number, since either row may
// be missing. Cells are reused, so their data is set again on each call.
std::shared_ptr<TableViewCell> QVManageAutoTurnInViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < rows_.size() && rows_[row] == RowKind::NextTurnIn) {
        auto cell = std::dynamic_pointer_cast<QVManageTurnInDetailCell>(
            tableView.dequeueReusableCellWithIdentifier(QVManageTurnInDetailCell::kIdentifier));
        if (!cell)
            cell = View::make<QVManageTurnInDetailCell>(
                TableViewCellStyle::Default, std::string(QVManageTurnInDetailCell::kIdentifier));
        // Not null here: this kind of row is added only when the reply held a next turn-in, and
        // both values come from that same reply.
        cell->setNextTurnInInfo(nextTurnInInfo_);
        cell->setRestrictionInfo(restrictionInfo_);
        return cell;
    }
    if (row < rows_.size() && rows_[row] == RowKind::Records) {
        auto cell = std::dynamic_pointer_cast<QVManageAutoTurnInListCell>(
            tableView.dequeueReusableCellWithIdentifier(QVManageAutoTurnInListCell::kIdentifier));
        if (!cell)
            cell = View::make<QVManageAutoTurnInListCell>(
                TableViewCellStyle::Default, std::string(QVManageAutoTurnInListCell::kIdentifier));
        cell->setRecordInfo(recordInfo_);
        return cell;
    }
    // Fallback for a row outside the list; the height method answers 44 for it.
    return View::make<TableViewCell>(TableViewCellStyle::Default, std::string("empty"));
}

// Must follow the same row list as the cell method, or a cell would get the height of the other
// kind.
double QVManageAutoTurnInViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= rows_.size()) return 44;
    return rows_[row] == RowKind::NextTurnIn ? QVManageTurnInDetailCell::cellHeight()
                                             : QVManageAutoTurnInListCell::cellHeight();
}

// Moves the picture along with the table. At offset 0 its top is at 64, scrolled up by 50 it is at
// 14, and pulled down by 30 it is at 94, so it stays under the clear table header.
void QVManageAutoTurnInViewController::scrollViewDidScroll(ScrollView& scrollView) {
    topConstraint_ = 64 - scrollView.contentOffset().y;
    // Scrolling may be reported before the header exists. The value is stored first, and
    // viewDidLoad uses it as the starting position.
    if (!topView_) return;
    auto frame = topView_->frame();
    frame.origin.y = topConstraint_;
    topView_->setFrame(frame);
}
