/*
 * Shows the detail of one trade record as a table filled from a single reply. Each appearance puts
 * up a loading toast and sends the request; the completion hides the toast, then either rebuilds
 * rows_ and reloads the table or reports the error. rows_ holds variants in a fixed order: the
 * amount, the description lines, then the progress if the reply has one. The table methods pick
 * height and cell by the variant's index, so the order of its alternatives and both lookups must
 * change together. The record's id and type are read when the page appears and must be set by
 * then.
 */
#include "QVSevenDaysPlan/Controller/QVAddSevenDaysPlanDetailController.h"

#include <cmath>
#include <cstdlib>

#include "QVAddRate/View/QVAddRateDetailCells.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "QVBaseUI/QVToastView.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/TradeRecords/QVSevenDaysPlanTradeRecordsRequests.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

constexpr double kSevenDaysDetailLoadingDelay = 30;
constexpr double kSevenDaysDetailErrorDelay = 1.5;

// Restyles a description whose plain text, font and right alignment the caller has already set.
// Types 1 and 2 change the font and give fillLabel a unit ("天" or "%") with size 12; type 3 gives
// it two fonts. When fillLabel returns nothing the plain text stays, and an unlisted type keeps
// the caller's look.
void styleSevenDaysDescription(const std::shared_ptr<Label>& label, const std::string& content,
                               std::uint64_t articleType) {
    switch (articleType) {
        case 1: {
            label->setTextAlignment(TextAlignment::Right);
            label->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 14));
            if (auto text = QVBaseUICommon::fillLabel(content, std::string("天"), 12))
                label->setAttributedText(*text);
            break;
        }
        case 2: {
            label->setFont(QVFont::fontBiggerWithName("HelveticaNeue-Light", 18));
            if (auto text = QVBaseUICommon::fillLabel(content, std::string("%"), 12))
                label->setAttributedText(*text);
            break;
        }
        case 3: {
            if (auto text = QVBaseUICommon::fillLabel(
                    content, QVFont::fontBiggerWithName("HelveticaNeue-Light", 18),
                    Font::systemFont(12)))
                label->setAttributedText(*text);
            label->setTextAlignment(TextAlignment::Right);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void QVAddSevenDaysPlanDetailController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setAccessibilityIdentifier("sevenDaysRecordDetailTable");
    setUpSubviews();
}

void QVAddSevenDaysPlanDetailController::setUpSubviews() {
    rows_.clear();
    // An empty pageTitleStr_ falls back to the default, and the same text goes to the controller
    // and to the bar.
    const std::string title = pageTitleStr_.empty() ? KQVSevenDaysRecordDetailTitle : pageTitleStr_;
    setTitle(title);
    navigationBar()->setBarTitle(title);
    navigationBar()->setLeftBarItemTarget(
        std::static_pointer_cast<QVAddSevenDaysPlanDetailController>(shared_from_this()),
        &QVAddSevenDaysPlanDetailController::handleBackEvent);
}

void QVAddSevenDaysPlanDetailController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    handleTradeRecordDetailRequest();
}

void QVAddSevenDaysPlanDetailController::showRequestToastView() {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kSevenDaysDetailLoadingDelay);
}

void QVAddSevenDaysPlanDetailController::handleTradeRecordDetailRequest() {
    showRequestToastView();
    auto request = QVSevenDaysPlanTradeListDetailRequest::initWithProjectForTradeListDetailData(
        tradeRecordId_, static_cast<std::int32_t>(tradeType_));
    std::weak_ptr<QVAddSevenDaysPlanDetailController> weak =
        std::static_pointer_cast<QVAddSevenDaysPlanDetailController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        // A page that is gone returns before the shared toast is touched, since another screen may
        // be using it by now.
        if (!page) return;
        QVToastView::sharedToastView()->hide();
        if (!failed) {
            // A success without a response object is passed on as an empty optional, which
            // handleTradeRecordsDetail ignores.
            page->handleTradeRecordsDetail(response ? response->data() : std::nullopt);
            return;
        }
        // A failure without details gets a default error, so that a code and a message can still
        // be read. A kicked-offline code shows no toast here.
        const QVRequestError err = error.value_or(QVRequestError());
        if (!QVPortMgr::isKickedOffline(err.code()))
            QVToastView::sharedToastViewWithText(err.messageForError())
                ->showInView(page->view(), kSevenDaysDetailErrorDelay);
    });
}

void QVAddSevenDaysPlanDetailController::handleTradeRecordsDetail(
    const std::optional<nlohmann::json>& data) {
    // Nothing can be read from a reply without a dictionary: the rows shown stay.
    if (!data || !data->is_object()) return;
    auto parser = QVAddSevenDaysPlanDetailParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // Cleared only after the reply has passed the check above. Four description lines and a
    // progress record give 1 + 4 + 1 = 6 rows.
    rows_.clear();
    // The parser's records are refilled by the next reply: the page keeps copies.
    rows_.emplace_back(std::make_shared<QVAddSevenDaysPlanAmountItem>(*parser->amountItem()));
    for (const auto& line : parser->itemList())
        rows_.emplace_back(std::make_shared<QVAddSevenDaysPlanTradeDescItem>(*line));
    if (auto progress = parser->progressInfoItem())
        rows_.emplace_back(std::make_shared<QVAddSevenDaysPlanProgressInfoItem>(*progress));
    tableView()->reloadData();
}

// Reads the number at the start of the text and rounds it up to two decimals: "0.421" becomes
// 42.1, then 43, then 0.43. The result is not limited to the range 0 to 1: "2.5" stays 2.5.
double QVAddSevenDaysPlanDetailController::roundedProgress(const std::string& progressText) {
    char* end = nullptr;
    const float p = std::strtof(progressText.c_str(), &end);
    // strtof leaves end at the start when it finds no number, as in an empty text. It also accepts
    // "inf" and "nan" and returns infinity on overflow. All of these count as 0.
    if (end == progressText.c_str() || !std::isfinite(p)) return 0;
    return static_cast<double>(std::ceil(p * 100.0f)) / 100.0;
}

void QVAddSevenDaysPlanDetailController::handleBackEvent(QVSender sender) {
    (void)sender;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Table

long QVAddSevenDaysPlanDetailController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                         long section) {
    (void)tableView, (void)section;
    return static_cast<long>(rows_.size());
}

double QVAddSevenDaysPlanDetailController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    // A negative row becomes a very large unsigned value, so one comparison covers both ends.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= rows_.size()) return 0;
    switch (rows_[row].index()) {
        case 0:
            return QVAddRateDetailHeaderCell::cellHeight();
        case 1:
            return QVAddRateDetailInfoCell::cellHeight();
        default:
            return QVAddRateDetailProgressCell::cellHeight();
    }
}

std::shared_ptr<TableViewCell> QVAddSevenDaysPlanDetailController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= rows_.size()) return cellForSpace(tableView);
    const auto& item = rows_[row];
    // get_if returns a pointer to the stored shared_ptr, hence the two stars. After both tests
    // fail only alternative 2 is left; std::get would throw for another one.
    if (auto amount = std::get_if<0>(&item))
        return tableView_addSevenDaysPlanDetailHeaderItem(tableView, **amount);
    if (auto line = std::get_if<1>(&item))
        return tableView_addSevenDaysPlanTradeDescInfoItem(tableView, **line);
    return tableView_addSevenDaysPlanProgressInfoItem(tableView, *std::get<2>(item));
}

std::shared_ptr<QVAddRateDetailHeaderCell>
QVAddSevenDaysPlanDetailController::tableView_addSevenDaysPlanDetailHeaderItem(
    TableView& tableView, const QVAddSevenDaysPlanAmountItem& item) {
    auto cell = QVDequeueViewNibCell<QVAddRateDetailHeaderCell>(tableView);
    cell->addRateTitleImageView->setImage(Image::named("addRateComplete"));
    // The plain text goes in first because it is what shows when fillLabel returns nothing.
    cell->amountLabel->setText(item.joinInAmount);
    if (auto text = QVBaseUICommon::fillLabel(item.joinInAmount, QVFont::aileronThinFontSize(25),
                                              Font::systemFont(15)))
        cell->amountLabel->setAttributedText(*text);
    cell->statusLabel->setText(item.statusDesc);
    return cell;
}

std::shared_ptr<QVAddRateDetailInfoCell>
QVAddSevenDaysPlanDetailController::tableView_addSevenDaysPlanTradeDescInfoItem(
    TableView& tableView, const QVAddSevenDaysPlanTradeDescItem& item) {
    auto cell = QVDequeueViewNibCell<QVAddRateDetailInfoCell>(tableView);
    // A dequeued cell may have drawn another row, so whatever that row could have changed is set
    // back first. For example, a cell that drew type 2 in size 18 returns to size 15 for an
    // unlisted type.
    cell->tipImageView->setHidden(true);
    cell->bankImageView->setHidden(true);
    cell->tipLabel->setHidden(true);
    cell->setAddRateDetailInfoTipsEventBlock(nullptr);
    cell->resetTitlePosition();
    cell->titleLabel->setText(item.title);
    cell->descriptionLabel->setFont(QVFont::fontSize(15));
    cell->descriptionLabel->setTextAlignment(TextAlignment::Right);
    cell->descriptionLabel->setText(item.content);
    // Has to follow the plain settings above, which would otherwise replace the styled font and
    // text.
    styleSevenDaysDescription(cell->descriptionLabel, item.content, item.articleType);
    return cell;
}

std::shared_ptr<QVAddRateDetailProgressCell>
QVAddSevenDaysPlanDetailController::tableView_addSevenDaysPlanProgressInfoItem(
    TableView& tableView, const QVAddSevenDaysPlanProgressInfoItem& item) {
    auto cell = QVDequeueViewNibCell<QVAddRateDetailProgressCell>(tableView);
    cell->currentDateLabel->setText(item.currentDateDesc);
    cell->startDateLabel->setText(item.startDateDesc);
    cell->endDateLabel->setText(item.endDateDesc);
    cell->setProgressColor(QVColor::colorWithValue(0xFFB69751));
    cell->currentDateLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    // Rounding up keeps a small start visible: "0.001" is passed on as 0.01, not 0.
    cell->setProgress(roundedProgress(item.progress));
    return cell;
}
