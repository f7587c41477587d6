/*
 * Builds the total-assets table from one server reply and routes taps on its rows to other pages.
 * A request starts on appearance, on a pull or from a retry; its reply passes through the
 * connection callback, the dictionary check and the parser before any row is replaced. Accepted
 * records go into itemList(), with a parallel rowKinds_ saying how each may be read, and the
 * height and cell callbacks work from that pair. Two flags, set before the table reloads, tell the
 * buying and withdrawing rows whether they are neighbours. The header's total travels through the
 * app-wide shared data, so it must be stored there before the reload.
 */
#include "QVHome/Controller/QVHomeTotalAssetsViewController.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVListReplyChecks.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonCell/QVCommonOneLineCell.h"
#include "QVHome/Controller/QVHomeTotalAssetsCurrentViewController.h"
#include "QVHome/Controller/QVHomeWaitToBeMatchViewController.h"
#include "QVHome/View/QVHomeTotalAssetsCells.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr double kTotalAssetsLoadingDelay = 30;
constexpr double kTotalAssetsSpacerHeight = 20;
// The trade records (a neighbouring feature) are opened by name.
constexpr const char kTotalAssetsTradeRecordsName[] = "QVTradeRecordsViewController";

// Returns a reused cell when the table has one, else the last object of the nib, else a plainly
// made cell, so callers use the result without a null test. The emptiness check must come before
// back(), which is undefined on an empty vector. The optional made flag tells the caller whether
// the cell is new and still needs its one-time set-up; a reused cell keeps what was set on it
// earlier.
template <class Cell>
std::shared_ptr<Cell> totalAssetsCell(TableView& tableView, bool* made = nullptr) {
    Cell::registerNib();
    if (auto reused = std::dynamic_pointer_cast<Cell>(
            tableView.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier))) {
        if (made) *made = false;
        return reused;
    }
    if (made) *made = true;
    auto objects = QVBaseUICommon::loadNibNamed(Cell::kReuseIdentifier);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<Cell>(objects.back());
    return cell ? cell : View::make<Cell>();
}

// An asset amount: the thin digits at 21 with "元" at 15, right-aligned.
void fillTotalAssetsAmount(const std::shared_ptr<Label>& label, const std::string& amount) {
    // The plain text goes in first so the label still shows this row's amount when fillLabel
    // yields no styled text; otherwise a reused cell could keep the figure of the row it served
    // before.
    label->setText(amount);
    if (auto text = QVBaseUICommon::fillLabel(amount, QVFont::aileronThinFontSize(21),
                                              Font::systemFont(15)))
        label->setAttributedText(*text);
    label->setTextAlignment(TextAlignment::Right);
}

// The header's amounts: thin digits and "元" at the sizes given, already scaled.
void fillTotalAssetsHeader(const std::shared_ptr<Label>& label, const std::string& amount,
                           double numberSize, double yuanSize) {
    // Same fallback as for the row amounts, but alignment is left as the cell has it. Callers
    // multiply both sizes by the device scale beforehand, so nothing is scaled here.
    label->setText(amount);
    if (auto text = QVBaseUICommon::fillLabel(amount, QVFont::aileronThinFontSize(numberSize),
                                              Font::systemFont(yuanSize)))
        label->setAttributedText(*text);
}

const char* planName(QVHomeTotalAssetsItemType type) {
    return type == QVHomeTotalAssetsItemTypeAddRate ? "加息计划" : "梦想计划";
}

}  // namespace

// Withdraws the pending requests by delegate address. The cast matters because the page has two
// bases: the delegate part may lie at a different address from the page itself, and the requests
// were registered with a pointer to the delegate part. self() can't be used here, since
// shared_from_this() no longer works once the last owner is gone.
QVHomeTotalAssetsViewController::~QVHomeTotalAssetsViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

// Gives the owning pointer in this class's own type. The page must already be held by a
// shared_ptr, so don't call this from a constructor or the destructor.
std::shared_ptr<QVHomeTotalAssetsViewController> QVHomeTotalAssetsViewController::self() {
    return std::static_pointer_cast<QVHomeTotalAssetsViewController>(shared_from_this());
}

void QVHomeTotalAssetsViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVHomeTotalAssets);
    navigationBar()->setBarTitle(KQVHomeTotalAssets);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setAccessibilityIdentifier("totalAssetsTable");
    setShowPullToRefresh(true);
}

void QVHomeTotalAssetsViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    totalAssetsNetRequest();
}

void QVHomeTotalAssetsViewController::pullToRefreshAction() { totalAssetsNetRequest(); }

void QVHomeTotalAssetsViewController::totalAssetsNetRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    // The indicator toast is left out while the pull-to-refresh spinner is turning, so a pull
    // shows one sign of progress. qvConnectionItem clears both, whichever was used.
    if (!isRefreshViewAnimating())
        QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                          kTotalAssetsLoadingDelay);
    auto builder = QVHomeLoadTotalAssetsBuilder::jsonBuilderWithSelfClass();
    // Must run before postData() is read below, as it is the step that builds the body.
    builder->buildPostData();
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    item->setIsLimitTime(false);
    // handleConnectionSuccess compares this type and ignores a reply that carries another, so the
    // two places must name the same constant.
    item->setConnectionType(QVConnectionTypeLoadTotalAssets);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// Ends the progress display first, on success and failure alike, then sorts the outcome. A missing
// item counts as a failure even when no error is given. Failures found here carry no message text.
void QVHomeTotalAssetsViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    QVToastView::sharedToastView()->hide();
    if (isRefreshViewAnimating()) stopRefreshAction();
    if (!error && item) {
        handleConnectionSuccess(item);
        return;
    }
    showTotalAssetsLoadFailure(std::nullopt);
}

void QVHomeTotalAssetsViewController::showTotalAssetsLoadFailure(const OptString& message) {
    // The first argument says whether rows from an earlier success are on screen, which decides
    // how the failure is shown. The retry block leads back to totalAssetsNetRequest.
    showLoadFailure(!itemList().empty(), message, totalAssetsReload());
}

// The retry block may outlive the page, as it is handed to the failure display. It therefore holds
// the page weakly and does nothing once the page is gone.
QVBaseViewController::VoidBlock QVHomeTotalAssetsViewController::totalAssetsReload() {
    std::weak_ptr<QVHomeTotalAssetsViewController> weak = self();
    return [weak] {
        if (auto page = weak.lock()) page->totalAssetsNetRequest();
    };
}

void QVHomeTotalAssetsViewController::handleConnectionSuccess(
    const std::shared_ptr<QVConnectionItem>& item) {
    // A body that can't be read as a JSON dictionary is treated like a failed connection, with the
    // same retry, and the current rows stay untouched.
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!dictionary) {
        showTotalAssetsLoadFailure(std::nullopt);
        return;
    }
    if (item->connectionType() == QVConnectionTypeLoadTotalAssets)
        handleUpdateTotalAssets(*dictionary);
}

// Turns an accepted reply into rows. The order is the point: check the reply, publish the total,
// rebuild both lists, set the two neighbour flags, then reload.
void QVHomeTotalAssetsViewController::handleUpdateTotalAssets(const nlohmann::json& dictionary) {
    auto parser = QVHomeLoadTotalAssetsParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // Returning here, before anything is cleared, is what keeps the last good rows and the last
    // shared total after a refused reply.
    if (!QVListParserAccepted(*this, *parser, QVConnectionTypeLoadTotalAssets, !itemList().empty(),
                              totalAssetsReload()))
        return;
    hideLoadFailure();
    // Done before the reload because the header cell reads the total from this shared store and
    // not from its own record. The server's time is stored along with it.
    QVAppSharedDataMgr::sharedAppSharedDataMgr().updateTotalAssets(
        parser->matchStatusItem()->totalAssets, parser->hostServerTime());

    itemList().clear();
    rowKinds_.clear();
    // The one place where rows are added. It appends to both lists, so index n in rowKinds_ always
    // describes index n in itemList(). A row pushed to just one of them would shift every later
    // row onto the wrong kind, and itemAt would then read a record as the wrong type.
    auto add = [this](std::shared_ptr<void> item, RowKind kind) {
        itemList().push_back(std::move(item));
        rowKinds_.push_back(kind);
    };
    add(parser->matchStatusItem(), RowKind::MatchStatus);
    add(parser->currentAssetsItem(), RowKind::Asset);
    add(parser->addRatePlaningItem(), RowKind::Asset);
    add(parser->dreamPlanItem(), RowKind::Asset);
    for (const auto& other : parser->otherPositionItems()) add(other, RowKind::Asset);
    // An empty amount text means there is nothing under way, so the row is left out. The test is
    // on emptiness alone: a text such as "0.00" would still produce a row.
    const bool buying = !parser->buyProcessingItem()->amountText.empty();
    const bool withdrawing = !parser->withdrawalAssetsItem()->amountText.empty();
    // One spacer serves both rows and appears only if at least one follows. The long is a mere
    // placeholder to keep the lists the same length; it is not read back. Example: two other
    // positions and only a withdrawal give rows 0 header, 1 to 3 current and plans, 4 and 5 the
    // others, 6 spacer, 7 withdrawing, 8 the last asset row, nine in all.
    if (buying || withdrawing) add(std::make_shared<long>(1), RowKind::Spacer);
    if (buying) add(parser->buyProcessingItem(), RowKind::Asset);
    if (withdrawing) add(parser->withdrawalAssetsItem(), RowKind::Asset);
    add(parser->experienceGoldAssetsItem(), RowKind::Asset);
    // Set before reloadData(), because cellForAsset picks separator insets from these flags.
    hasBuyProcessingItem_ = buying;
    hasWithdrawalItem_ = withdrawing;
    tableView()->reloadData();
}

// ---- Rows

std::optional<QVHomeTotalAssetsViewController::RowKind> QVHomeTotalAssetsViewController::rowKindAt(
    std::size_t row) const {
    // An index past the end gives nullopt, which compares unequal to every RowKind. matchStatusAt
    // and assetAt rely on that to return null for a bad index without a range check of their own.
    if (row >= rowKinds_.size()) return std::nullopt;
    return rowKinds_[row];
}

std::shared_ptr<QVHomeTotalAssetsMatchStatusItem> QVHomeTotalAssetsViewController::matchStatusAt(
    std::size_t row) const {
    // The kind is tested before the record is fetched because the list stores untyped pointers:
    // nothing at run time would catch a spacer or an asset read as a header record.
    if (rowKindAt(row) != RowKind::MatchStatus) return nullptr;
    return itemAt<QVHomeTotalAssetsMatchStatusItem>(row);
}

std::shared_ptr<QVHomeTotalAssetsItem> QVHomeTotalAssetsViewController::assetAt(
    std::size_t row) const {
    if (rowKindAt(row) != RowKind::Asset) return nullptr;
    return itemAt<QVHomeTotalAssetsItem>(row);
}

long QVHomeTotalAssetsViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                      long section) {
    (void)tableView, (void)section;
    // Counts rowKinds_, which is as long as itemList() because both are cleared and filled
    // together.
    return static_cast<long>(rowKinds_.size());
}

// Must stay in step with tableView_cellForRowAtIndexPath: each kind and item type needs the height
// of the cell class chosen there. A new item type has to be added in both switches, else it ends
// up as a blank row of height 0.
double QVHomeTotalAssetsViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    // A negative row turns into a huge unsigned number here, so it fails the range check in
    // rowKindAt and ends as height 0.
    const auto row = static_cast<std::size_t>(indexPath.row);
    const auto kind = rowKindAt(row);
    if (kind == RowKind::MatchStatus) return QVHomeTotalAssetsInfoCell::cellHeight();
    if (kind == RowKind::Spacer) return kTotalAssetsSpacerHeight;
    auto item = assetAt(row);
    if (!item) return 0;
    switch (item->itemType) {
        case QVHomeTotalAssetsItemTypeCurrent:
            return QVHomeTotalAssetsCell::cellHeight();
        case QVHomeTotalAssetsItemTypeInvitation:
            return QVHomeTotalAssetsInvitationCell::cellHeight();
        case QVHomeTotalAssetsItemTypeWithdrawal:
            return QVHomeTotalAssetsWithdrawalCell::cellHeight();
        case QVHomeTotalAssetsItemTypeAddRate:
        case QVHomeTotalAssetsItemTypeDreamPlan:
        case QVHomeTotalAssetsItemTypeOtherPosition:
            // Same test as in cellForAsset: exactly 1 means joined, and any other value takes the
            // not-joined cell.
            return item->joinPlanType == 1 ? QVHomeTatalAssetsPlanJoinedCell::cellHeight()
                                           : QVHomeTotalAssetsPlanUnJoinCell::cellHeight();
        case QVHomeTotalAssetsItemTypeBuyProcessing:
            return QVCommonOneLineCell::cellHeight();
        default:
            return 0;
    }
}

std::shared_ptr<TableViewCell> QVHomeTotalAssetsViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    const auto kind = rowKindAt(row);
    if (kind == RowKind::MatchStatus)
        return cellForHomeTotalAssetsMatchStatusItem(tableView, *matchStatusAt(row));
    if (kind == RowKind::Spacer) {
        // The spacer has its own reuse identifier, so it doesn't mix with the asset cells. Its
        // colour equals the page background, which makes the row look like a gap.
        auto cell = tableView.dequeueReusableCellWithIdentifier(KQVPlaceholderCellTypeBlank);
        if (!cell)
            cell =
                View::make<TableViewCell>(TableViewCellStyle::Default, KQVPlaceholderCellTypeBlank);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
        cell->contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
        return cell;
    }
    if (auto item = assetAt(row)) {
        if (auto cell = cellForAsset(tableView, item)) return cell;
    }
    // Reached for an index out of range and for an item type that cellForAsset doesn't know, so
    // the table still receives a cell.
    return cellForSpace(tableView);
}

std::shared_ptr<TableViewCell>
QVHomeTotalAssetsViewController::cellForHomeTotalAssetsMatchStatusItem(
    TableView& tableView, const QVHomeTotalAssetsMatchStatusItem& item) {
    auto cell = totalAssetsCell<QVHomeTotalAssetsInfoCell>(tableView);
    cell->toBeMatchEarningRateButton->setTitle(item.waitMatchAssetsSevenDayYield,
                                               ControlStateNormal);
    cell->haveMatchEarningRateButton->setTitle(item.matchedAssetsSevenDayYield, ControlStateNormal);
    cell->experienceMoneyLabel->setText(item.experienceGoldAssets);

    const double s = QVDeviceInfo::uiScale();
    const auto screen = QVDeviceInfo::deviceScreenSizeType();
    // The three amounts and the gold labels are filled only when the shared store holds a total.
    // handleUpdateTotalAssets stores it before the rows exist.
    if (const auto& total = QVAppSharedDataMgr::sharedAppSharedDataMgr().totalAssets()) {
        fillTotalAssetsHeader(cell->totalAssetsAmountLabel, *total, 43 * s, 16 * s);
        // Base sizes for the two partial amounts, reduced on some screen types and scaled
        // afterwards. With a scale of 1.5, screen type 4 gives digits at 22 * 1.5 = 33 and the
        // unit at 14 * 1.5 = 21.
        double number = 24, yuan = 16;
        if (screen == 3 || screen == 5) {
            number = 23;
            yuan = 15;
        } else if (screen == 4) {
            number = 22;
            yuan = 14;
        }
        fillTotalAssetsHeader(cell->tobeMatchAssetsLabel, item.waitMatchAssets, number * s,
                              yuan * s);
        fillTotalAssetsHeader(cell->haveMatchAssetsLabel, item.matchedAssets, number * s, yuan * s);
        // Two description labels share the place: one for a header with experience gold, one
        // without. All three flags are set each time, since a reused cell may come from the
        // opposite case.
        const bool noGold = item.experienceGoldAssets.empty();
        cell->totalAssetsDescriptionWithoutExperienceMoneyLabel->setHidden(!noGold);
        cell->totalAssetsDescriptionLabel->setHidden(noGold);
        cell->experienceMoneyLabel->setHidden(noGold);
    }
    // Spacing follows the same screen types but groups them differently from the font sizes: types
    // 3 and 5 have smaller digits above yet take the general spacing in the last branch.
    if (screen == 1 || screen == 2) {
        cell->totalAssetsDescriptionLayoutConstraint->setConstant(2);
        cell->totalAssetsLayoutConstraint->setConstant(111);
        cell->notMatchAmountTopLayoutConstraint->setConstant(28);
        cell->haveMatchAmountTopLayoutConstraint->setConstant(28);
    } else if (screen == 4) {
        cell->experienceMoneyTopLayoutConstraint->setConstant(1);
        cell->notMatchAmountTopLayoutConstraint->setConstant(27);
        cell->haveMatchAmountTopLayoutConstraint->setConstant(27);
    } else {
        cell->experienceMoneyTopLayoutConstraint->setConstant(2);
        cell->notMatchAmountTopLayoutConstraint->setConstant(28);
        cell->haveMatchAmountTopLayoutConstraint->setConstant(28);
    }

    std::weak_ptr<QVHomeTotalAssetsViewController> weak = self();
    // The tap is recorded before the page is looked up, so the event counts even if the page or
    // its navigation controller is gone.
    cell->homeTotalAssetsJumpToNotMatchEventBlock = [weak] {
        QVBuriedPointTool::buriedPointEvent(std::string("assets"), std::string("assets01001"));
        auto page = weak.lock();
        auto nav = page ? page->navigationController() : nullptr;
        if (nav)
            nav->pushViewController(ViewController::make<QVHomeWaitToBeMatchViewController>(),
                                    true);
    };
    // Copied out because the block runs at a later tap, when the record behind the reference may
    // hold a newer reply's values or be gone.
    std::string matchedLink = item.matchedAssetsLinkUrl;
    cell->homeTotalAssetsJumpToHaveMatchEventBlock = [weak, matchedLink] {
        QVBuriedPointTool::buriedPointEvent(std::string("assets"), std::string("assets01002"));
        if (weak.lock()) QVBaseUICommon::showWebViewControllerWithUrl(matchedLink);
    };
    return cell;
}

// Picks and fills the cell for one asset record. Tap blocks hold the page and the record weakly,
// so a cell that outlives either one does nothing when it needs what is gone. Apart from the
// withdrawing and buying cells, blocks are set again on each fill, because a reused cell would
// otherwise act for the previous row's record.
std::shared_ptr<TableViewCell> QVHomeTotalAssetsViewController::cellForAsset(
    TableView& tableView, const std::shared_ptr<QVHomeTotalAssetsItem>& item) {
    std::weak_ptr<QVHomeTotalAssetsViewController> weak = self();
    const auto type = item->itemType;
    switch (type) {
        case QVHomeTotalAssetsItemTypeCurrent: {
            auto cell = totalAssetsCell<QVHomeTotalAssetsCell>(tableView);
            fillTotalAssetsAmount(cell->totalAssetAmountLabel, item->amountText);
            cell->homeTotalAssetsEventBlock = [weak] {
                if (auto page = weak.lock()) page->showHomeTotalAssetsCurrentViewController();
            };
            return cell;
        }
        case QVHomeTotalAssetsItemTypeInvitation: {
            auto cell = totalAssetsCell<QVHomeTotalAssetsInvitationCell>(tableView);
            std::weak_ptr<QVHomeTotalAssetsItem> record = item;
            // Needs only the record, not the page: the web page is opened through the shared UI
            // helper. The address is read at the tap, so it is the one the record holds by then.
            cell->homeTotalAssetsInvitationBlock = [record] {
                auto held = record.lock();
                if (!held) return;
                QVBuriedPointTool::buriedPointEvent(std::string("assets"),
                                                    std::string("assets01005"));
                QVBaseUICommon::showWebViewControllerWithUrl(held->inviteUrl);
            };
            return cell;
        }
        case QVHomeTotalAssetsItemTypeOtherPosition:
        case QVHomeTotalAssetsItemTypeAddRate:
        case QVHomeTotalAssetsItemTypeDreamPlan: {
            const bool addRate = type == QVHomeTotalAssetsItemTypeAddRate;
            if (item->joinPlanType == 1) {
                auto cell = totalAssetsCell<QVHomeTatalAssetsPlanJoinedCell>(tableView);
                const bool other = type == QVHomeTotalAssetsItemTypeOtherPosition;
                // An other position brings its own title from the server, while the two plans use
                // fixed names.
                cell->planNameLabel->setText(other ? item->title : planName(type));
                cell->planButton->setAccessibilityIdentifier(other ? "otherPositionRow"
                                                                   : "planJoinedRow");
                // Written for both cases, not just for add-rate, because the plan rows share this
                // cell class and a reused cell keeps its last inset.
                cell->lineImageViewLeftConstraint->setConstant(addRate ? 19 : 0);
                fillTotalAssetsAmount(cell->planAmountLabel, item->amountText);
                std::weak_ptr<QVHomeTotalAssetsItem> record = item;
                // The joined row leaves the choice of target to
                // handleHomeTotalAssetsAddRatePlaning, which decides by the record's type at the
                // tap.
                cell->homeTotalAssetsPlanJoinedBlock = [weak, record] {
                    auto page = weak.lock();
                    auto held = record.lock();
                    if (page && held) page->handleHomeTotalAssetsAddRatePlaning(held);
                };
                return cell;
            }
            auto cell = totalAssetsCell<QVHomeTotalAssetsPlanUnJoinCell>(tableView);
            cell->planNameLabel->setText(planName(type));
            cell->lineImageViewLeftConstraint->setConstant(addRate ? 19 : 0);
            // The width goes with the title set next: 124 for the eight-character add-rate text,
            // 80 for the four-character one. Change them together.
            cell->joinButtonWidthConstraint->setConstant(addRate ? 124 : 80);
            cell->joinButton->setTitle(addRate ? "加息计划提升收益" : "加入计划",
                                       ControlStateNormal);
            std::weak_ptr<QVHomeTotalAssetsItem> record = item;
            // A plan not joined has no holdings to show, so the tap opens its introduction page.
            // addRate is captured by value and only selects which event is recorded.
            cell->homeTotalAssetsPlanUnJoinBlock = [record, addRate] {
                auto held = record.lock();
                if (!held) return;
                if (addRate)
                    QVBuriedPointTool::mineModuleBuriedPointEvent("mine01001");
                else
                    QVBuriedPointTool::assetsModuleBuriedPointEvent("assets01006");
                QVBaseUICommon::showWebViewControllerWithUrl(held->planIntroduceUrl);
            };
            return cell;
        }
        case QVHomeTotalAssetsItemTypeWithdrawal: {
            bool made = false;
            auto cell = totalAssetsCell<QVHomeTotalAssetsWithdrawalCell>(tableView, &made);
            // The block depends on the page alone and not on the record, so setting it once when
            // the cell is made is enough; reused cells keep it.
            if (made) {
                cell->homeTotalAssetsWithdrawalBlock = [weak] {
                    if (auto page = weak.lock()) page->showTradeRecordsViewController();
                };
            }
            // With a buying row directly above, the top line is inset by 20 as a divider between
            // the two. Without it the row follows the spacer, and the line starts at the left
            // edge.
            cell->topImageViewLeftCpmstraint->setConstant(hasBuyProcessingItem_ ? 20 : 0);
            fillTotalAssetsAmount(cell->totalAssetAmountLabel, item->amountText);
            return cell;
        }
        case QVHomeTotalAssetsItemTypeBuyProcessing: {
            QVCommonOneLineCell::registerNib();
            auto cell = std::dynamic_pointer_cast<QVCommonOneLineCell>(
                tableView.dequeueReusableCellWithIdentifier(QVCommonOneLineCell::kReuseIdentifier));
            // Everything in this branch is the same for each use of the cell, so it is done once
            // at creation. What varies between replies, the bottom line and the amount, is set
            // below on every pass.
            if (!cell) {
                auto objects = QVBaseUICommon::loadNibNamed("QVCommonOneLineCell");
                cell = objects.empty()
                           ? nullptr
                           : std::dynamic_pointer_cast<QVCommonOneLineCell>(objects.back());
                if (!cell) cell = View::make<QVCommonOneLineCell>();
                cell->setCommonOneLineCellStyle(1);
                cell->descriptionLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
                cell->titleLabel->setText("买入处理中");
                cell->topImageView->setHidden(false);
                cell->setCommonOneLineCellSelectedBlock([weak] {
                    if (auto page = weak.lock()) page->showTradeRecordsViewController();
                });
            }
            // When a withdrawing row follows, its own top line divides the two, so this row's
            // bottom line is hidden to avoid a double one. Otherwise this row ends the block and
            // shows the line. Both branches set the flag because the cell is reused across
            // replies.
            if (hasWithdrawalItem_) {
                cell->bottomImageView->setHidden(true);
            } else {
                cell->bottomImageView->setHidden(false);
                cell->bottomImageViewLeftConstraint->setConstant(0);
            }
            cell->descriptionLabel->setText(item->amountText);
            return cell;
        }
        // Null makes the caller fall back to the blank cell, matching the height of 0 given for
        // such types.
        default:
            return nullptr;
    }
}

// ---- Targets

void QVHomeTotalAssetsViewController::showHomeTotalAssetsCurrentViewController() {
    QVBuriedPointTool::buriedPointEvent(std::string("assets"), std::string("assets01003"));
    if (auto nav = navigationController())
        nav->pushViewController(ViewController::make<QVHomeTotalAssetsCurrentViewController>(),
                                true);
}

void QVHomeTotalAssetsViewController::handleHomeTotalAssetsAddRatePlaning(
    const std::shared_ptr<QVHomeTotalAssetsItem>& item) {
    auto nav = navigationController();
    // Checked before any event is recorded, so a tap that can't lead anywhere isn't counted.
    if (!item || !nav) return;
    if (item->itemType == QVHomeTotalAssetsItemTypeAddRate) {
        QVBuriedPointTool::buriedPointEvent(std::string("mine"), std::string("mine01001"));
        if (auto page =
                QVAppRoutes::makeScreen(KQVAddRateAssetsViewControllerName, item->amountText))
            nav->pushViewController(page, true);
    } else if (item->itemType == QVHomeTotalAssetsItemTypeDreamPlan) {
        QVBuriedPointTool::planModuleBuriedPointEvent("plan01001");
        // The literal must be 0L: a plain 0 would make the pair's second member an int, not the
        // long that the dream-plan page is documented to take. The value selects index 0.
        if (auto page = QVAppRoutes::makeScreen(KQVDreamPlanAssetsViewControllerName,
                                                std::make_pair(item->amountText, 0L)))
            nav->pushViewController(page, true);
    } else if (item->itemType == QVHomeTotalAssetsItemTypeOtherPosition) {
        // Its holdings page when it has one, else the records that show its movements.
        auto page = item->pageName.empty() ? nullptr : QVAppRoutes::makeScreen(item->pageName);
        // Null covers two cases, a record without a page name and a name for which no screen was
        // made. Both lead to the trade records.
        if (page)
            nav->pushViewController(page, true);
        else
            showTradeRecordsViewController();
    }
}

// Shared target of the buying row, the withdrawing row and other positions without a page. If the
// screen can't be made or the page has no navigation controller, the tap has no effect.
void QVHomeTotalAssetsViewController::showTradeRecordsViewController() {
    auto nav = navigationController();
    auto page = QVAppRoutes::makeScreen(kTotalAssetsTradeRecordsName);
    if (nav && page) nav->pushViewController(page, true);
}
