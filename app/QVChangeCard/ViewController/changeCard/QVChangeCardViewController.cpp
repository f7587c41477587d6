/*
 * Turns one account reply into a flat list of rows and shows every later change by redrawing them.
 * handleLoadChangeCardData stores the model and rebuilds itemList(): the card record first, then
 * boxed row kinds. The height and cell methods both look a row up through rowKindAt and read the
 * same state (isChosenChangeCard_, isChosenLostCard_, transferType_), so that state has to change
 * before the reload that shows it. Closed panels stay in the list with height 0, which keeps the
 * row numbers fixed while the options open and close.
 */
#include "QVChangeCard/ViewController/changeCard/QVChangeCardViewController.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangeCard/View/QVChangeCardCells.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardDetailsViewController.h"
#include "QVChangeCard/ViewController/changeCard/QVChangeCardRequestSupport.h"
#include "QVTradeRecords/View/QVTradeRecordDetailsCells.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr double kTipToastDelay = 1.5;
constexpr char kModule[] = "card01";
constexpr char kSafetyTipsPath[] = "app/safety_tips.html";

}  // namespace

std::weak_ptr<QVChangeCardViewController> QVChangeCardViewController::weakSelf() {
    // The strong pointer is only a temporary; callers get a weak one, so a block stored in a cell
    // does not keep alive the screen that owns the table. The screen must already be held by a
    // shared_ptr when this runs.
    return std::static_pointer_cast<QVChangeCardViewController>(shared_from_this());
}

void QVChangeCardViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    showLoadingAnimation();
    loadDataNetRequest();
    setTitle(KQVChangeCard);
    navigationBar()->setBarTitle(KQVChangeCard);
    auto self = std::static_pointer_cast<QVChangeCardViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self, &QVChangeCardViewController::handleBackEvent);
    isChosenChangeCard_ = false;
    isChosenLostCard_ = false;
    tableView()->setAccessibilityIdentifier("changeCardTable");
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // A footer of height 0 goes in first, so the table still has a footer view when the nib below
    // yields nothing.
    tableView()->setTableFooterView(View::make<View>(Rect{0, 0, view()->bounds().width(), 0}));
    QVTradeRecordDetailsFooterView::registerNib();
    auto objects = QVBaseUICommon::loadNibNamed(QVTradeRecordDetailsFooterView::kNibName);
    if (!objects.empty() && objects.back()) {
        auto footer = objects.back();
        // Only the width follows the screen; the height stays the one from the nib.
        footer->setFrame(Rect{0, 0, view()->bounds().width(), footer->frame().height()});
        // Shown once the rows are there.
        footer->setHidden(true);
        tableView()->setTableFooterView(footer);
    }
}

void QVChangeCardViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::shared_ptr<QVChangeCardTopItem> QVChangeCardViewController::changeCardTopItem() {
    // The object is made once and kept, so the pointer at index 0 of itemList() sees each refill.
    // Without a bound card the fields come from an empty QVMyBankCardInfo, which clears what an
    // earlier card left.
    if (!changeCardTopItem_) changeCardTopItem_ = std::make_shared<QVChangeCardTopItem>();
    const QVMyBankCardInfo card = myBankCardInfo_ ? *myBankCardInfo_ : QVMyBankCardInfo{};
    changeCardTopItem_->bankcardIconUrl = card.bankIconImageUrl;
    changeCardTopItem_->bankcardName = card.bankName;
    // The last four bytes, and only of a longer number: "12345678" gives "5678", while "1234"
    // gives nullopt and cellForCardInfoItem then leaves the label blank.
    changeCardTopItem_->bankcardTailNum =
        card.cardNumber.size() > 4
            ? std::optional<std::string>(card.cardNumber.substr(card.cardNumber.size() - 4))
            : std::nullopt;
    return changeCardTopItem_;
}

std::optional<QVChangeCardRowKind> QVChangeCardViewController::rowKindAt(std::size_t row) {
    // Row 0 holds a QVChangeCardTopItem, not a long, and static_pointer_cast checks nothing at run
    // time, so it has to be turned away before the cast. Whatever is pushed after row 0 must be a
    // shared_ptr<long>, as `add` does in handleLoadChangeCardData.
    if (row == 0 || row >= itemList().size()) return std::nullopt;
    return static_cast<QVChangeCardRowKind>(*std::static_pointer_cast<long>(itemList()[row]));
}

// ---- Loading

void QVChangeCardViewController::loadDataNetRequest() {
    // Without a login no request starts, so neither handler runs and the list stays as it is.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVChangeCardStartRequest(std::make_shared<QVLoadChangeCardAccountRequest>(), weakSelf(),
                             &QVChangeCardViewController::handleLoadChangeCardData,
                             &QVChangeCardViewController::handleNetWorkBadEvent);
}

void QVChangeCardViewController::handleNetWorkBadEvent() {
    auto weak = weakSelf();
    // The retry takes the whole path again, login check included, and a further network failure
    // ends up back here.
    showNetworkBadView([weak](bool) {
        if (auto again = weak.lock()) again->loadDataNetRequest();
    });
}

void QVChangeCardViewController::handleLoadChangeCardData(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVLoadChangeCardAccountParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // The list is rebuilt from index 0; without this a second load would append its rows to the
    // first ones and break the rule that only row 0 is the card record.
    itemList().clear();
    // The parser has to give a model even for a reply without data, because the next line reads it
    // at once.
    accountModel_ = parser->changeCardAccountModel();
    notChangeCardTips_ = accountModel_->notChangeCardTips;
    itemList().push_back(changeCardTopItem());
    auto add = [this](QVChangeCardRowKind kind) {
        itemList().push_back(std::make_shared<long>(kind));
    };
    // Level 1 picks the high-level panels; every other value picks the low-level ones.
    const bool high = accountModel_->securityLevel == 1;
    if (accountModel_->assetsStatus == 1) {
        add(QVChangeCardRowAvailable);
        // A withdraw status of 1 outranks the security level for the first option, but not for the
        // second. With all three values at 1 the rows are card, Available, TransferAll, Lost,
        // LostHighDetail, BottomTips. An assetsStatus other than 1 gives just card, NoAssets,
        // BottomTips.
        if (accountModel_->assetsWithdrawStatus == 1)
            add(QVChangeCardRowTransferAll);
        else
            add(high ? QVChangeCardRowAvailableHighDetail : QVChangeCardRowAvailableLowDetail);
        add(QVChangeCardRowLost);
        add(high ? QVChangeCardRowLostHighDetail : QVChangeCardRowLostLowDetail);
    } else {
        add(QVChangeCardRowNoAssets);
    }
    add(QVChangeCardRowBottomTips);
    if (auto footer = tableView()->tableFooterView()) footer->setHidden(false);
    tableView()->reloadData();
}

// ---- Table

long QVChangeCardViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList().size());
}

double QVChangeCardViewController::tableView_heightForRowAtIndexPath(TableView&,
                                                                     const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The model is null until a reply has been handled; zeros stand in for it, which match neither
    // status 1 nor level 1.
    const std::uint64_t assetsStatus = accountModel_ ? accountModel_->assetsStatus : 0;
    const std::uint64_t securityLevel = accountModel_ ? accountModel_->securityLevel : 0;
    if (row == 0 && !itemList().empty())
        return QVChangeCardTopCell::cellHeightWithAssetsStatus(assetsStatus);
    auto kind = rowKindAt(row);
    if (!kind) return 0;
    // A panel is opened and closed through its height alone: 0 while its option's flag is false.
    // Each kind here must be measured with the same cell class that
    // tableView_cellForRowAtIndexPath builds for it, or the content will not fit the row.
    switch (*kind) {
        case QVChangeCardRowNoAssets:
            return QVChangeCardNoAssetsCell::cellHeight();
        case QVChangeCardRowBottomTips:
            return QVChangeCardBottomCell::cellHeight();
        case QVChangeCardRowAvailable:
        case QVChangeCardRowLost:
            return QVChangeCardTypeCell::cellHeight();
        case QVChangeCardRowAvailableHighDetail:
            return isChosenChangeCard_ ? QVChangeCardDetailsCell::cellHeightWithCellType(
                                             QVChangeCardCellTypeAvailable)
                                       : 0;
        case QVChangeCardRowAvailableLowDetail:
            return isChosenChangeCard_
                       ? QVChangeCardDetailsLowSecurityLevelCell::cellHeightWithCellType(
                             QVChangeCardCellTypeAvailable)
                       : 0;
        case QVChangeCardRowLostHighDetail:
            return isChosenLostCard_
                       ? QVChangeCardDetailsCell::cellHeightWithCellType(QVChangeCardCellTypeLost)
                       : 0;
        case QVChangeCardRowLostLowDetail:
            return isChosenLostCard_
                       ? QVChangeCardDetailsLowSecurityLevelCell::cellHeightWithCellType(
                             QVChangeCardCellTypeLost)
                       : 0;
        // Method two passes the real security level; any other type passes 2, which is not the
        // high level 1. The height therefore depends on transferType_, and a switch of method
        // needs a reload.
        case QVChangeCardRowTransferAll:
            if (!isChosenChangeCard_) return 0;
            // Method two with the high level shows the longer steps.
            return QVChangeCardCanTransferAllCell::cellHeightWithSecurityLevel(
                transferType_ == QVChangeCardTransferTypeMethodTwo ? securityLevel : 2);
    }
    return 0;
}

std::shared_ptr<TableViewCell> QVChangeCardViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row == 0 && !itemList().empty()) return cellForCardInfoItem(tableView);
    auto kind = rowKindAt(row);
    if (!kind) return QVTableViewController::tableView_cellForRowAtIndexPath(tableView, indexPath);
    const std::uint64_t securityLevel = accountModel_ ? accountModel_->securityLevel : 0;
    switch (*kind) {
        case QVChangeCardRowNoAssets:
            return cellForNoAssets(tableView);
        case QVChangeCardRowBottomTips:
            return cellForBottomTips(tableView);
        case QVChangeCardRowAvailable:
            return cellForAvailableOrLost(tableView, QVChangeCardCellTypeAvailable);
        case QVChangeCardRowLost:
            return cellForAvailableOrLost(tableView, QVChangeCardCellTypeLost);
        case QVChangeCardRowAvailableHighDetail:
            return cellForAvailableAndHighLevelDetail(tableView, QVChangeCardCellTypeAvailable);
        case QVChangeCardRowAvailableLowDetail:
            return cellForLowLevelDetail(tableView, QVChangeCardCellTypeAvailable);
        case QVChangeCardRowLostHighDetail:
            return cellForAvailableAndHighLevelDetail(tableView, QVChangeCardCellTypeLost);
        case QVChangeCardRowLostLowDetail:
            return cellForLowLevelDetail(tableView, QVChangeCardCellTypeLost);
        case QVChangeCardRowTransferAll:
            return cellForTransferAllDetail(tableView, securityLevel);
    }
    return QVTableViewController::tableView_cellForRowAtIndexPath(tableView, indexPath);
}

std::shared_ptr<TableViewCell> QVChangeCardViewController::cellForCardInfoItem(
    TableView& tableView) {
    auto cell = QVDequeueViewNibCell<QVChangeCardTopCell>(tableView);
    auto item = changeCardTopItem();
    QVImageLoader::setImageWithURL(cell->bankcardImageView, item->bankcardIconUrl);
    // Name and tail are both needed, giving for example "Name (5678)". The blank is set explicitly
    // because a dequeued cell can still carry the text of its last use.
    if (!item->bankcardName.empty() && item->bankcardTailNum)
        cell->bankcardLabel->setText(item->bankcardName + " (" + *item->bankcardTailNum + ")");
    else
        cell->bankcardLabel->setText("");
    cell->setAssetsStatus(accountModel_ ? accountModel_->assetsStatus : 0);
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardViewController::cellForNoAssets(TableView& tableView) {
    auto cell = QVDequeueViewNibCell<QVChangeCardNoAssetsCell>(tableView);
    auto weak = weakSelf();
    // The navigation controller and myBankCardInfo_ are looked up at the tap, not when the cell is
    // filled, so a card set in between is the one handed on.
    cell->changeCardEventBlock = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Straight to the form on the main frame's stack; the refusal tip is for the panels.
        auto main = QVAppRoutes::shared().mainViewController();
        // Without a main screen, or when it has no navigation controller, this screen's own stack
        // takes the form.
        auto nav = main ? main->navigationController() : nullptr;
        QVChangeCardPushBindViewController(*self, nav ? nav : self->navigationController(),
                                           self->myBankCardInfo_);
    };
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardViewController::cellForBottomTips(TableView& tableView) {
    auto cell = QVDequeueViewNibCell<QVChangeCardBottomCell>(tableView);
    cell->changeCardBottomCellEventBlock = [] {
        QVBuriedPointTool::card01ModuleBuriedPointEvent("card01004");
        // The two parts are joined as they are and kSafetyTipsPath has no leading slash, so any
        // separator has to come from baseH5URL().
        QVBaseUICommon::showWebViewControllerWithUrl(QVBaseLibCommon::baseH5URL() +
                                                     kSafetyTipsPath);
    };
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardViewController::cellForAvailableOrLost(
    TableView& tableView, std::uint64_t cellType) {
    // One cell class serves both options and its cells are reused, so text, line and arrow are set
    // for either type on each fill; a property set for one type only would show up on the other.
    auto cell = QVDequeueViewNibCell<QVChangeCardTypeCell>(tableView);
    cell->setCellType(cellType);
    const bool available = cellType == QVChangeCardCellTypeAvailable;
    cell->bankcardLabel->setText(available ? "银行卡可用，想换张新卡" : "银行卡丢失或已注销");
    cell->lineView->setHidden(available);
    const bool open = available ? isChosenChangeCard_ : isChosenLostCard_;
    cell->setArrowImageName(open ? KQVChangeCardUpIndex : KQVChangeCardDownIndex);
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardViewController::cellForAvailableAndHighLevelDetail(
    TableView& tableView, std::uint64_t cellType) {
    auto cell = QVDequeueViewNibCell<QVChangeCardDetailsCell>(tableView);
    cell->setCellType(cellType);
    auto weak = weakSelf();
    // Both cell types end in handleLostCardEvent. The button in the Available panel therefore also
    // leads to the new-card form or the refusal tip, not to the asset details.
    cell->changeCardEventBlock = [weak] {
        if (auto self = weak.lock()) self->handleLostCardEvent();
    };
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardViewController::cellForLowLevelDetail(
    TableView& tableView, std::uint64_t cellType) {
    auto cell = QVDequeueViewNibCell<QVChangeCardDetailsLowSecurityLevelCell>(tableView);
    cell->setCellType(cellType);
    auto weak = weakSelf();
    // As in the high-level panel, cellType changes only what the cell shows, not where its button
    // leads.
    cell->changeCardEventBlock = [weak] {
        if (auto self = weak.lock()) self->handleLostCardEvent();
    };
    return cell;
}

std::shared_ptr<TableViewCell> QVChangeCardViewController::cellForTransferAllDetail(
    TableView& tableView, std::uint64_t secrurityLevel) {
    auto cell = QVDequeueViewNibCell<QVChangeCardCanTransferAllCell>(tableView);
    cell->setSecurityLevel(secrurityLevel);
    cell->setTransferType(transferType_);
    auto weak = weakSelf();
    // The method comes from the cell with the tap: method two goes to the new-card form, any other
    // value to the asset details.
    cell->changeCardEventBlock = [weak](std::uint64_t type) {
        auto self = weak.lock();
        if (!self) return;
        if (type == QVChangeCardTransferTypeMethodTwo)
            self->handleLostCardEvent();
        else
            self->handleChangeCardEvent();
    };
    cell->changeTapEventBlock = [weak](std::uint64_t type) {
        auto self = weak.lock();
        if (!self) return;
        // Stored before the reload, since both the row height and the refilled cell read it.
        self->transferType_ = type;
        self->tableView()->reloadData();
    };
    cell->setNeedsLayout();
    return cell;
}

void QVChangeCardViewController::tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                                   const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The card row has no kind and ends here. Panel and tips rows have one but match neither
    // branch below, so a tap on them changes nothing; their buttons work through the cells'
    // blocks.
    auto kind = rowKindAt(static_cast<std::size_t>(indexPath.row));
    if (!kind) return;
    if (*kind == QVChangeCardRowAvailable) {
        // At most one option is open: opening one closes the other, and tapping the open one
        // closes it and leaves both shut.
        if (isChosenChangeCard_) {
            isChosenChangeCard_ = false;
        } else {
            isChosenChangeCard_ = true;
            isChosenLostCard_ = false;
        }
        // Sent on closing as well as on opening.
        QVBuriedPointTool::card01ModuleBuriedPointEvent("card01002");
        // The flags are final by now, as they must be: the reloaded rows take their heights and
        // arrows from them.
        handleChooseChangeCardTypeEvent(indexPath.row);
    } else if (*kind == QVChangeCardRowLost) {
        if (isChosenLostCard_) {
            isChosenLostCard_ = false;
        } else {
            isChosenLostCard_ = true;
            // The rows above the tapped one are not reloaded: turn the other arrow here.
            if (auto other = std::dynamic_pointer_cast<QVChangeCardTypeCell>(
                    tableView.cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0))))
                other->setArrowImageName(KQVChangeCardDownIndex);
            // Row 1 is the Available option whenever a Lost row exists, because both are added in
            // the same branch. If the table has no such cell at hand the cast gives null and
            // nothing is lost: cellForAvailableOrLost picks the arrow from this flag when it next
            // fills the row.
            isChosenChangeCard_ = false;
        }
        QVBuriedPointTool::card01ModuleBuriedPointEvent("card01003");
        handleChooseChangeCardTypeEvent(indexPath.row);
    }
}

void QVChangeCardViewController::handleChooseChangeCardTypeEvent(long row) {
    indexPathArray_.clear();
    const long count = static_cast<long>(itemList().size());
    // From the tapped row to the end. With six rows, a tap on Available reloads rows 1 to 5, which
    // takes in its own panel and the Lost option it may have closed; a tap on Lost reloads only 3
    // to 5.
    for (long r = row; r < count; ++r) indexPathArray_.push_back(IndexPath::indexPathForRow(r, 0));
    tableView()->reloadRowsAtIndexPaths(indexPathArray_, TableViewRowAnimation::Automatic);
}

// ---- Going on

void QVChangeCardViewController::handleChangeCardEvent() {
    // This way does not look at notChangeCardTips_; a refusal stops only handleLostCardEvent.
    QVBuriedPointTool::buriedPointEvent(std::string(kModule), std::string("card01005"));
    auto details = ViewController::make<QVChangeCardDetailsViewController>();
    details->setMyBankCardInfo(myBankCardInfo_);
    if (auto nav = navigationController()) nav->pushViewController(details, true);
}

void QVChangeCardViewController::handleLostCardEvent() {
    QVBuriedPointTool::buriedPointEvent(std::string(kModule), std::string("card01006"));
    // The event above has already gone out, so refused taps are reported too. An empty tip means
    // no refusal.
    if (!notChangeCardTips_.empty()) {
        showTextToastView(notChangeCardTips_, kTipToastDelay);
        return;
    }
    QVChangeCardPushBindViewController(*this, navigationController(), myBankCardInfo_);
}
