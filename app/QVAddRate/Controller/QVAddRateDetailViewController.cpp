/*
 * Turns one server reply into an ordered list of typed rows and draws a table from it. Loading the
 * view sends the request; the network layer answers through qvConnectionItem, which passes a
 * readable reply to handleUpdateList, and that refills rows_ and reloads the table. The table
 * callbacks choose height and cell from the record type held in a row, so count, height and
 * content all come from rows_. The status taken from the same reply also steers the title, the
 * agreement button and the progress colours.
 */
#include "QVAddRate/Controller/QVAddRateDetailViewController.h"

#include <cmath>
#include <utility>

#include "QVAddRate/Model/ProtocolModel/QVAddRateAssetsRequests.h"
#include "QVAddRate/View/QVAddRateDetailCells.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBaseUI/QVWebView/QVWebViewModel.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

constexpr double kAddRateDetailIPhoneXTop = 88;
constexpr double kAddRateDetailErrorDelay = 1.5;
constexpr const char kAddRateDetailDownload[] = "下载";
constexpr const char kAddRateDetailDownloadPage[] = "QVHomeDownloadProtocolViewController";
constexpr long kAddRateDetailProtocolType = 2;

}  // namespace

QVAddRateDetailViewController::~QVAddRateDetailViewController() {
    // Withdrawn by raw pointer because shared_from_this cannot be used once destruction has begun.
    // The cast selects the delegate base of the page, the same subobject that listDataNetRequest
    // registers, which matters because a class with two bases can have two addresses.
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

std::shared_ptr<QVAddRateDetailViewController> QVAddRateDetailViewController::self() {
    // Works only while a shared_ptr owns the page, so it must not be called from a constructor or
    // the destructor.
    return std::static_pointer_cast<QVAddRateDetailViewController>(shared_from_this());
}

double QVAddRateDetailViewController::tableTop() const {
    return isIPhoneX() ? kAddRateDetailIPhoneXTop : QVNavigationBar::navigationBarHeight();
}

void QVAddRateDetailViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    // An empty rows_ means that nothing has been shown yet; qvConnectionItem relies on this to
    // decide whether a network failure may cover the page.
    rows_.clear();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    navigationBar()->setLeftBarItemTarget(self(),
                                          &QVAddRateDetailViewController::handleBackButtonEvent);
    const Rect bounds = view()->bounds();
    // The top offset is also taken off the height, so the table ends at the view's bottom edge: a
    // view 812 high with a top of 88 gets a table 724 high.
    tableView()->setFrame(Rect{0, tableTop(), bounds.width(), bounds.height() - tableTop()});
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setAccessibilityIdentifier("addRateDetailTable");
    listDataNetRequest();
}

void QVAddRateDetailViewController::listDataNetRequest() {
    showLoadingAnimation();
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto builder = QVAddRateDetailBuilder::jsonBuilderWithSelfClass();
    // The id goes in before the URL and body are read from the builder, so setAddRateId has to be
    // called before the view loads.
    builder->buildPostData(addRateId_);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    // qvConnectionItem routes the reply by this type, so it is set before the item is handed to
    // the network interface.
    item->setConnectionType(QVConnectionTypeLoadAddRateDetail);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVAddRateDetailViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                     const std::optional<QVNetworkError>& error) {
    // Stopped before the early returns below, so an error or an unreadable reply also ends the
    // animation.
    hiddenLoadingAnimation();
    if (error) {
        // The retry view appears only for a network error on a page without rows. When rows are
        // already there, a failed reload leaves them as they are, and other errors end here
        // without a message.
        if (error->isNetError() && rows_.empty()) {
            // The block outlives this call, so it holds the page weakly; a retry after the page is
            // gone does nothing.
            std::weak_ptr<QVAddRateDetailViewController> weak = self();
            showNetworkBadView([weak](bool) {
                if (auto page = weak.lock()) page->listDataNetRequest();
            });
        }
        return;
    }
    if (!item) return;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!dictionary) return;
    if (item->connectionType() == QVConnectionTypeLoadAddRateDetail) handleUpdateList(*dictionary);
}

void QVAddRateDetailViewController::handleUpdateList(const nlohmann::json& dictionary) {
    auto parser = QVAddRateDetailParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // Checked before a field is read, so a reply of another type changes neither the rows nor the
    // title.
    if (parser->type() != QVConnectionTypeLoadAddRateDetail) {
        showConnectTypeNotMatchToastView();
        return;
    }
    if (!parser->isSuccess()) {
        // Error codes that isKickedOffline recognises get no toast from this page. In both cases
        // the earlier rows stay, because rows_ has not been touched yet.
        if (!QVPortMgr::isKickedOffline(static_cast<long>(parser->error())))
            showTextToastView(parser->message().value_or(""), kAddRateDetailErrorDelay);
        return;
    }
    // The parser's records are refilled by the next reply: the page keeps copies.
    auto header = std::make_shared<QVAddRateDetailHeaderItem>(*parser->headerItem());
    // Kept in the page as well as in the header record, because the progress cell takes its
    // colours from the page's copy when it is drawn.
    addRateStatus_ = header->addRateStatus;
    // A status outside 1 to 4 leaves the title as it was.
    if (addRateStatus_ == 1) {
        setTitle(QVYAddRateTurnInDetail);
        navigationBar()->setBarTitle(QVYAddRateTurnInDetail);
    } else if (addRateStatus_ >= 2 && addRateStatus_ <= 4) {
        setTitle(KQVAddRateTurnOutDetail);
        navigationBar()->setBarTitle(KQVAddRateTurnOutDetail);
    }
    // Rows come once: a later reply (a retry) replaces them rather than adding to them.
    rows_.clear();
    // The order of insertion is the order on screen: header, information rows as the parser lists
    // them, then the progress row if there is one. Five information rows with progress make seven
    // rows.
    rows_.emplace_back(header);
    for (const auto& info : parser->infoItemList())
        rows_.emplace_back(std::make_shared<QVAddRateDetailInfoItem>(*info));
    if (parser->hasProgressInfo())
        rows_.emplace_back(std::make_shared<QVAddRateDetailProgressItem>(*parser->progressItem()));
    // Stored whether or not the button is offered; handleRightBarEvent reads it at the moment of
    // the tap.
    investProtocolUrl_ = parser->investProtocolUrl();
    if (addRateStatus_ == 1 && parser->isShowInvest() == 1) {
        navigationBar()->setRightBarItemOnlyText(
            KQVAddRateInvestProtocol,
            QVTargetAction::make(self(), &QVAddRateDetailViewController::handleRightBarEvent), 0);
    }
    // Comes after rows_ and addRateStatus_ are both set, since the callbacks read them while the
    // table redraws.
    tableView()->reloadData();
}

// Works in whole percent and rounds up: 0.123 becomes about 12.3, then 13, and returns 0.13. A
// small positive value such as 0.001 therefore still gives 0.01 and shows a sliver of bar. The
// result is not clamped, so the input is expected to lie between 0 and 1.
double QVAddRateDetailViewController::roundedProgress(float p) {
    const float percent = p * 100.0f;
    return static_cast<double>(std::ceil(percent)) / 100.0;
}

// ---- Navigation

void QVAddRateDetailViewController::handleBackButtonEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVAddRateDetailViewController::handleBackEvent(QVSender sender) {
    // The base class's back hook takes the same route as the bar's own back item, so a change to
    // leaving the page belongs in handleBackButtonEvent.
    handleBackButtonEvent(sender);
}

void QVAddRateDetailViewController::handleRightBarEvent(QVSender sender) {
    (void)sender;
    auto model = std::make_shared<QVWebViewModel>();
    model->requestUrl = investProtocolUrl_;
    auto web = QVAppRoutes::makeScreen("QVWKWebViewController", model);
    auto nav = navigationController();
    // Without a screen or a navigation controller the tap has no effect.
    if (!web || !nav) return;
    // Loaded now so that its bar exists for the download item.
    web->view();
    // A screen that is not a QVBaseViewController is still pushed, only without the download item.
    // The item's target is this page and not the web page, because this page knows the
    // investment's id.
    if (auto page = std::dynamic_pointer_cast<QVBaseViewController>(web))
        page->navigationBar()->setRightBarItemOnlyText(
            kAddRateDetailDownload,
            QVTargetAction::make(self(), &QVAddRateDetailViewController::handleDownloadEvent), 0);
    nav->pushViewController(web, true);
}

void QVAddRateDetailViewController::handleDownloadEvent(QVSender sender) {
    (void)sender;
    // The download page receives the investment's id together with protocol type 2 as one pair. It
    // is pushed on this page's navigation controller, so it lands on top of the web page.
    auto page = QVAppRoutes::makeScreen(
        kAddRateDetailDownloadPage,
        std::pair<std::string, long>{addRateId_, kAddRateDetailProtocolType});
    auto nav = navigationController();
    if (page && nav) nav->pushViewController(page, true);
}

void QVAddRateDetailViewController::handleShowTurnOutServiceAmountTipsEvent(
    const std::string& text) {
    showDialogViewWithTitle(std::string("提示"), text, TextAlignment::Center,
                            std::string("我知道了"));
}

// ---- Table

long QVAddRateDetailViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                    long section) {
    (void)tableView, (void)section;
    return static_cast<long>(rows_.size());
}

double QVAddRateDetailViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The cast turns a negative row into a very large number, so this one comparison rejects both
    // ends of the range.
    if (row >= rows_.size()) return 0;
    // The record type decides the height. The information row is the one whose height depends on
    // its content, through its tip, so it has to agree with the tip line that the cell builder
    // sets up. The last branch takes the progress record, the remaining alternative of the
    // variant; a new alternative would fall into it silently.
    return std::visit(
        [](const auto& item) -> double {
            using T = std::decay_t<decltype(*item)>;
            if constexpr (std::is_same_v<T, QVAddRateDetailHeaderItem>)
                return QVAddRateDetailHeaderCell::cellHeight();
            else if constexpr (std::is_same_v<T, QVAddRateDetailInfoItem>)
                return QVAddRateDetailInfoCell::cellHeight(item->tip);
            else
                return QVAddRateDetailProgressCell::cellHeight();
        },
        rows_[row]);
}

std::shared_ptr<TableViewCell> QVAddRateDetailViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The same range check as for the height, but the table must get a cell, so a row outside the
    // list yields a spacer.
    if (row >= rows_.size()) return cellForSpace(tableView);
    // The information builder gets the shared pointer instead of a reference, because its tip
    // block may run after rows_ has been replaced and needs the record alive.
    return std::visit(
        [&](const auto& item) -> std::shared_ptr<TableViewCell> {
            using T = std::decay_t<decltype(*item)>;
            if constexpr (std::is_same_v<T, QVAddRateDetailHeaderItem>)
                return tableView_addRateDetailHeaderItem(tableView, *item);
            else if constexpr (std::is_same_v<T, QVAddRateDetailInfoItem>)
                return tableView_addRateDetailInfoItem(tableView, item);
            else
                return tableView_addRateDetailProgressItem(tableView, *item);
        },
        rows_[row]);
}

std::shared_ptr<QVAddRateDetailHeaderCell>
QVAddRateDetailViewController::tableView_addRateDetailHeaderItem(
    TableView& tableView, const QVAddRateDetailHeaderItem& item) {
    auto cell = QVDequeueViewNibCell<QVAddRateDetailHeaderCell>(tableView);
    // States 1 to 3 share the completed picture and 4 shows the one for progress. State 0 clears
    // the picture explicitly, since a reused cell may still carry one.
    switch (item.addRateStatus) {
        case 0:
            cell->addRateTitleImageView->setImage(nullptr);
            break;
        case 1:
        case 2:
        case 3:
            cell->addRateTitleImageView->setImage(Image::named("addRateComplete"));
            break;
        case 4:
            cell->addRateTitleImageView->setImage(Image::named("inProgress"));
            break;
        default:
            break;  // an unknown state keeps the picture the row had
    }
    cell->amountLabel->setText(item.amount);
    // The plain text set above stays when fillLabel returns nothing; otherwise the two-size
    // version replaces it.
    if (auto text = QVBaseUICommon::fillLabel(item.amount, QVFont::aileronThinFontSize(25),
                                              Font::systemFont(15)))
        cell->amountLabel->setAttributedText(*text);
    cell->statusLabel->setText(item.descriptions);
    return cell;
}

std::shared_ptr<QVAddRateDetailInfoCell>
QVAddRateDetailViewController::tableView_addRateDetailInfoItem(
    TableView& tableView, const std::shared_ptr<QVAddRateDetailInfoItem>& item) {
    auto cell = QVDequeueViewNibCell<QVAddRateDetailInfoCell>(tableView);
    // Both pictures start hidden and the cases below reveal the one they need, so a recycled cell
    // cannot show the icon of the row it held before.
    cell->tipImageView->setHidden(true);
    cell->bankImageView->setHidden(true);
    cell->titleLabel->setText(item->title);
    cell->descriptionLabel->setText(item->descriptions);
    cell->tipLabel->setText(item->tip);
    // Clears the block left by an earlier row, so a tap cannot open that row's dialog.
    cell->setAddRateDetailInfoTipsEventBlock(nullptr);
    // A reused row starts plain: no tip line, the default font and alignment.
    cell->setTipText("");
    cell->resetTitlePosition();
    cell->descriptionLabel->setFont(QVFont::fontSize(15));
    cell->descriptionLabel->setTextAlignment(TextAlignment::Right);
    switch (item->itemType) {
        case 2: {
            cell->descriptionLabel->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 18));
            // Sets the percent sign smaller than the figure; without a styled result the plain
            // description remains.
            if (auto text = QVBaseUICommon::fillLabel(item->descriptions, std::string("%"), 12))
                cell->descriptionLabel->setAttributedText(*text);
            break;
        }
        case 3:
        case 4: {
            if (auto text = QVBaseUICommon::fillLabel(
                    item->descriptions, QVFont::fontBiggerWithName("HelveticaNeue-Light", 18),
                    Font::systemFont(12)))
                cell->descriptionLabel->setAttributedText(*text);
            cell->descriptionLabel->setTextAlignment(TextAlignment::Right);
            // Types 3 and 4 look alike except for their tip: type 3 prints it as a line in the
            // cell, while type 4 shows an icon and opens a dialog with serviceAmoutTip on tap.
            if (item->itemType == 3) {
                cell->setTipText(item->tip);
            } else {
                cell->tipImageView->setHidden(false);
                // The block keeps the record alive by shared pointer but the page only weakly; a
                // strong capture would form a cycle from page to table to cell to block.
                std::weak_ptr<QVAddRateDetailViewController> weak = self();
                cell->setAddRateDetailInfoTipsEventBlock([weak, item] {
                    if (auto page = weak.lock())
                        page->handleShowTurnOutServiceAmountTipsEvent(item->serviceAmoutTip);
                });
            }
            break;
        }
        case 5: {
            // A bank row without an icon address keeps the picture hidden and starts no image
            // load.
            if (!item->bankIconUrl.empty()) {
                cell->bankImageView->setHidden(false);
                QVImageLoader::setImageWithURL(cell->bankImageView, item->bankIconUrl);
            }
            break;
        }
        default:
            break;
    }
    return cell;
}

std::shared_ptr<QVAddRateDetailProgressCell>
QVAddRateDetailViewController::tableView_addRateDetailProgressItem(
    TableView& tableView, const QVAddRateDetailProgressItem& item) {
    auto cell = QVDequeueViewNibCell<QVAddRateDetailProgressCell>(tableView);
    cell->currentDateLabel->setText(item.currentDate);
    cell->startDateLabel->setText(item.startDate);
    cell->endDateLabel->setText(item.endDate);
    // Read from the page's status, since the progress record is not asked for one. States 3 and 4
    // grey both the bar and the current date.
    const bool grey = addRateStatus_ == 3 || addRateStatus_ == 4;
    cell->setProgressColor(QVColor::colorWithValue(grey ? 0xFFBABABA : 0xFFB69751));
    cell->currentDateLabel->setTextColor(QVColor::colorWithValue(grey ? 0xFFCCCCCC : 0xFF999999));
    cell->setProgress(roundedProgress(item.progress));
    return cell;
}
