/*
 * Shows the user's bank cards in a table and leads on from there to adding a card, changing one or
 * seeing one under review. The list is requested again at each appearance, and a successful answer
 * goes to handleUpdateList, which rebuilds the rows. These live in two parallel sequences,
 * itemList() with type-erased objects and rowKinds_ with the kind of each, so both have to change
 * together. The table callbacks read rows through cardAt, authenticationAt and markerAt, which
 * check the kind before they cast. Blocks that outlive a call hold the screen weakly and do
 * nothing to it once it has gone.
 */
#include "QVBindCards/Controller/QVMyBankCardsViewController.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBindCards/Controller/QVBindCardStatusViewController.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBindCards/Model/QVMyBankCardListRequests.h"
#include "QVBindCards/View/QVMyBankCardsCells.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr double kMyCardsLoadingDelay = 30;
constexpr double kMyCardsToastDelay = 1.5;
constexpr std::uint32_t kMyCardsNoCardFooterColour = 0xFFF2F2F2;
// Shown when the card change is not available in this build.
constexpr char kChangeCardUnavailable[] = "暂不支持更换银行卡，请联系客服";

// Tries three sources in turn: a reusable cell from the table, the last object of the nib, then a
// cell built in code. The casts are dynamic, so an object of another type counts as missing and
// the next source is used; the caller therefore needs no null check for an empty nib.
template <class Cell>
std::shared_ptr<Cell> myCardsCell(TableView& tableView, const char* identifier,
                                  const char* nibName) {
    Cell::registerNib();
    if (auto reused = std::dynamic_pointer_cast<Cell>(
            tableView.dequeueReusableCellWithIdentifier(identifier)))
        return reused;
    auto objects = QVBaseUICommon::loadNibNamed(nibName);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<Cell>(objects.back());
    return cell ? cell : View::make<Cell>();
}

}  // namespace

void QVMyBankCardsViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVMyBankCards);
    navigationBar()->setBarTitle(KQVMyBankCards);
    auto self = std::static_pointer_cast<QVMyBankCardsViewController>(shared_from_this());
    navigationBar()->setLeftBarItemTarget(self, &QVMyBankCardsViewController::handleBackEvent);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF2F2F2));
    tableView()->setAccessibilityIdentifier("myBankCardsTable");
    // Zero-height placeholder; setupFooterView replaces it after the first successful load.
    tableView()->setTableFooterView(View::make<View>(Rect{0, 0, view()->bounds().width(), 0}));
}

void QVMyBankCardsViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // Loading here rather than in viewDidLoad also refreshes the list when the user comes back
    // from a screen pushed on top, where a card may have been added or changed.
    netLoadMyBankCardListRequest(1);
}

void QVMyBankCardsViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVMyBankCardsViewController::netLoadMyBankCardListRequest(long dataType) {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), kMyCardsLoadingDelay);
    auto request = QVBankCardLoadListRequest::initBankCardLoadListWithDataType(dataType);
    std::weak_ptr<QVMyBankCardsViewController> weak =
        std::static_pointer_cast<QVMyBankCardsViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Hidden before the result is looked at, so the indicator goes away on success, on failure
        // and on the silent return below alike.
        QVToastView::sharedToastView()->hide();
        if (!failed) {
            // A success without a response is still handled as an update, with no data for the
            // parser.
            self->handleUpdateList(response ? response->data() : std::nullopt);
            return;
        }
        // A failure that brings no error object is handled as a default-constructed error, so the
        // code below can read it without checking.
        const QVRequestError err = error.value_or(QVRequestError());
        // Being kicked offline ends here with no message from this screen. The code is only
        // compared when the error is not a network error, so a network error is shown whatever its
        // code is.
        if (!err.isNetError() && QVPortMgr::isKickedOffline(err.code())) return;
        // Cards on show stay, a toast says why; an empty page gets the network view, whose
        // reload brings the rows (the way to add a card among them).
        self->showLoadFailure(!self->rowKinds_.empty(), err, [weak] {
            if (auto again = weak.lock()) again->netLoadMyBankCardListRequest(1);
        });
    });
}

// Rebuilds all rows from one answer. Each push to itemList() is paired with one to rowKinds_,
// because the accessors use the same index for both. With showAuthenticationStatus 1 and two cards
// the rows are Authentication, Marker (header), Card, Card; with another status and no cards there
// is a single Marker row for the no-card cell.
void QVMyBankCardsViewController::handleUpdateList(const std::optional<nlohmann::json>& data) {
    hideLoadFailure();
    auto parser = QVBankCardLoadListParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    itemList().clear();
    rowKinds_.clear();
    auto authentication = parser->authenticationInfo();
    // Kept in a member because the no-card cell needs it later, when the table asks for its cells
    // and the parser is gone.
    showAuthenticationStatus_ = authentication->showAuthenticationStatus;
    if (showAuthenticationStatus_ == 1) {
        itemList().push_back(authentication);
        rowKinds_.push_back(RowKind::Authentication);
    }
    const auto& cards = parser->listData();
    if (!cards.empty()) {
        itemList().push_back(std::make_shared<long>(QVMyBankCardsRowHeader));
        rowKinds_.push_back(RowKind::Marker);
        for (const auto& card : cards) {
            itemList().push_back(card);
            rowKinds_.push_back(RowKind::Card);
        }
    } else {
        itemList().push_back(std::make_shared<long>(QVMyBankCardsRowNoCard));
        rowKinds_.push_back(RowKind::Marker);
    }
    // Comes after both sequences are complete, since the table's callbacks read them for counts,
    // heights and cells.
    tableView()->reloadData();
    // The footer's hint is a paragraph to lay out: it follows in a task of its own, after the
    // rows' first frame.
    const Color footerColour =
        cards.empty() ? QVColor::colorWithValue(kMyCardsNoCardFooterColour) : Color::white();
    std::weak_ptr<QVMyBankCardsViewController> weak =
        std::static_pointer_cast<QVMyBankCardsViewController>(shared_from_this());
    // The hint and the colour are captured by value: the parser they come from is local to this
    // call and may be gone when the task runs.
    platform::RunLoop::main().post(
        [weak, hint = parser->hint(), footerColour] {
            if (auto self = weak.lock()) self->setupFooterView(hint, footerColour);
        },
        "bank cards footer");
}

void QVMyBankCardsViewController::setupFooterView(const std::string& hint, Color backgroundColor) {
    auto footer = QVMyBankCardsFooterView::loadFromNib();
    footer->setHint(hint);
    footer->setBackgroundColor(backgroundColor);
    const double width = view()->bounds().width();
    // Gives the label its wrapping width, the view's width less 30 (345 for a width of 375). It is
    // set before layoutIfNeeded so that the hint's lines are broken for this width.
    footer->descriptionLabel->setPreferredMaxLayoutWidth(width - 30);
    footer->setFrame(Rect{0, 0, width, footer->frame().height()});
    footer->layoutIfNeeded();
    tableView()->setTableFooterView(footer);
}

// Returns null for a row out of range or of another kind, and callers use that to test what a row
// is. The kind check is what makes the static cast valid, as the stored pointer carries no type. A
// negative row converted to size_t becomes huge and fails the range check.
std::shared_ptr<QVMyBankCardInfo> QVMyBankCardsViewController::cardAt(std::size_t row) const {
    if (row >= rowKinds_.size() || rowKinds_[row] != RowKind::Card) return nullptr;
    return std::static_pointer_cast<QVMyBankCardInfo>(
        const_cast<QVMyBankCardsViewController*>(this)->itemList()[row]);
}

std::shared_ptr<QVMyBankAuthenticationInfo> QVMyBankCardsViewController::authenticationAt(
    std::size_t row) const {
    if (row >= rowKinds_.size() || rowKinds_[row] != RowKind::Authentication) return nullptr;
    return std::static_pointer_cast<QVMyBankAuthenticationInfo>(
        const_cast<QVMyBankCardsViewController*>(this)->itemList()[row]);
}

// Markers are rows without data of their own: the stored number tells the header from the no-card
// row. An empty optional means the row is not a marker.
std::optional<long> QVMyBankCardsViewController::markerAt(std::size_t row) const {
    if (row >= rowKinds_.size() || rowKinds_[row] != RowKind::Marker) return std::nullopt;
    return *std::static_pointer_cast<long>(
        const_cast<QVMyBankCardsViewController*>(this)->itemList()[row]);
}

long QVMyBankCardsViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                  long section) {
    (void)tableView, (void)section;
    // Counts rowKinds_, the same bound the accessors check against.
    return static_cast<long>(rowKinds_.size());
}

// Tests the kinds just as tableView_cellForRowAtIndexPath does; a new kind of row has to be added
// to both. A card's height depends on its bind status, and a row that matches nothing gets 0.
double QVMyBankCardsViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (auto card = cardAt(row)) return QVMyBankCardsYESCell::cellHeight(card->bindStatus);
    if (authenticationAt(row)) return QVMyBankAuthenticationCell::cellHeight();
    if (auto marker = markerAt(row)) {
        if (*marker == QVMyBankCardsRowNoCard) return QVMyBankCardsNoCell::cellHeight();
        if (*marker == QVMyBankCardsRowHeader) return QVMybankHeaderCell::cellHeight();
    }
    return 0;
}

std::shared_ptr<TableViewCell> QVMyBankCardsViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    std::weak_ptr<QVMyBankCardsViewController> weak =
        std::static_pointer_cast<QVMyBankCardsViewController>(shared_from_this());
    if (auto card = cardAt(row)) {
        auto cell = myCardsCell<QVMyBankCardsYESCell>(
            tableView, QVMyBankCardsYESCell::kReuseIdentifier, QVMyBankCardsYESCell::kNibName);
        cell->setBankcardInfo(*card);
        // The block does not keep the card alive: if a reload has dropped it and nothing else owns
        // it, a tap records the event and goes no further.
        std::weak_ptr<QVMyBankCardInfo> weakCard = card;
        // Set on every pass, because a reused cell still carries the block of the card it showed
        // before.
        cell->changeCardActionBlock = [weak, weakCard] {
            QVBuriedPointTool::buriedPointEvent(std::string("card01"), std::string("card01001"));
            auto self = weak.lock();
            auto info = weakCard.lock();
            if (self && info) self->handleChangeCard(info);
        };
        return cell;
    }
    if (auto authentication = authenticationAt(row)) {
        auto cell = myCardsCell<QVMyBankAuthenticationCell>(
            tableView, QVMyBankAuthenticationCell::kReuseIdentifier,
            QVMyBankAuthenticationCell::kReuseIdentifier);
        cell->nameLabel->setText(authentication->name);
        cell->idCardLabel->setText(authentication->idCard);
        return cell;
    }
    auto marker = markerAt(row);
    if (marker && *marker == QVMyBankCardsRowHeader) {
        return myCardsCell<QVMybankHeaderCell>(tableView, QVMybankHeaderCell::kReuseIdentifier,
                                               QVMybankHeaderCell::kReuseIdentifier);
    }
    if (marker && *marker == QVMyBankCardsRowNoCard) {
        auto cell =
            myCardsCell<QVMyBankCardsNoCell>(tableView, QVMyBankCardsNoCell::kReuseIdentifier,
                                             QVMyBankCardsNoCell::kReuseIdentifier);
        // Exactly one of the two views is visible: the top tip when the authentication row is on
        // show, the safe view otherwise.
        const bool certified = showAuthenticationStatus_ == 1;
        cell->topTipLabel->setHidden(!certified);
        cell->safeView->setHidden(certified);
        cell->myBankAddBankCardButtonBlock = [weak] {
            QVBuriedPointTool::buriedPointEvent(std::string("account"), std::string("account001"));
            if (auto self = weak.lock()) self->handleAddBankCard();
        };
        return cell;
    }
    return QVTableViewController::tableView_cellForRowAtIndexPath(tableView, indexPath);
}

void QVMyBankCardsViewController::tableView_didSelectRowAtIndexPath(TableView& tableView,
                                                                    const IndexPath& indexPath) {
    // Deselects before the checks below, so rows that lead nowhere do not stay highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto card = cardAt(static_cast<std::size_t>(indexPath.row));
    // Only a card in review opens the status page; a tap on any other row ends here.
    if (!card || card->bindStatus != QVMyBankCardBindStatusInReview) return;
    auto status = ViewController::make<QVBindCardStatusViewController>();
    // An isNewCard of 2 selects the card-change variant of the status page; every other value
    // selects the binding one.
    status->setBankCardCheckingType(card->isNewCard == 2 ? QVBankCardCheckingTypeChangeCard
                                                         : QVBankCardCheckingTypeBindCard);
    if (auto nav = navigationController()) nav->pushViewController(status, true);
}

void QVMyBankCardsViewController::handleChangeCard(const std::shared_ptr<QVMyBankCardInfo>& card) {
    // The screen is made by its registered name, with the card as its parameter, so this file
    // needs no header of the card-change feature.
    auto change = QVAppRoutes::makeScreen(KQVChangeCardViewControllerName, card);
    auto nav = navigationController();
    if (!change || !nav) {
        // The card change is not part of this build: say so instead of doing nothing.
        showTextToastView(kChangeCardUnavailable, kMyCardsToastDelay);
        return;
    }
    nav->pushViewController(change, true);
}

// Prefers the navigation controller of the app's main screen and falls back to this screen's own
// when there is no main screen or it has none. With neither, the tap does nothing.
void QVMyBankCardsViewController::handleAddBankCard() {
    auto main = QVAppRoutes::shared().mainViewController();
    auto nav = main ? main->navigationController() : nullptr;
    if (!nav) nav = navigationController();
    if (!nav) return;
    nav->pushViewController(ViewController::make<QVBindCardViewController>(), true);
}
