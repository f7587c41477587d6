/*
 * Runs the filter page: one request fetches the category tags, and the reply becomes a fresh
 * filter record plus three table rows that show it. Taps on the rows write into that record, and
 * confirming stores the chosen days in it and passes the same object to the result page. That page
 * hands the record back through a block, which marks the page so that its next appearance reloads
 * the table. The date block is held by the page and carries the days being edited, so the record's
 * start and end are brought up to date at confirm.
 */
#include "QVHome/Controller/QVCurrentDayAssetsChooseViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseResultViewController.h"
#include "QVHome/View/QVCurrentDayAssetsChooseCells.h"
#include "platform/media/Image.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Asks the table for a reusable cell of the wanted class and falls back to a new one. Cell has to
// offer registerNib and kReuseIdentifier as statics, since both are used without an instance.
template <class Cell>
std::shared_ptr<Cell> chooseFilterCell(const std::shared_ptr<TableView>& tableView) {
    Cell::registerNib();
    auto cell = std::dynamic_pointer_cast<Cell>(
        QVBaseUICommon::cellFromIdentifier(Cell::kReuseIdentifier, tableView));
    // The cast gives null both when nothing was found and when the cell is of another class;
    // either way the caller gets a usable cell.
    return cell ? cell : View::make<Cell>();
}

}  // namespace

void QVCurrentDayAssetsChooseViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVCurrentDayAssetsChooseTitle);
    navigationBar()->setBarTitle(KQVCurrentDayAssetsChooseTitle);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setAccessibilityIdentifier("currentAssetsChooseTable");
    loadDataNetRequest();
}

void QVCurrentDayAssetsChooseViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // The flag is set by handleCallBackEvent, so the reload happens when a record came back before
    // this appearance, and a first appearance skips it.
    if (isCallBack_) tableView()->reloadData();
}

void QVCurrentDayAssetsChooseViewController::viewDidDisappear(bool animated) {
    QVTableViewController::viewDidDisappear(animated);
    // Cleared on leaving, so that one handed-back record does not cause reloads on later
    // appearances.
    isCallBack_ = false;
}

void QVCurrentDayAssetsChooseViewController::loadDataNetRequest() {
    // Returning before the loading animation starts matters: the animation is taken down in the
    // completion block, which would not run without a request.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    auto request = std::make_shared<QVAssetsCategoryTagsRequest>();
    std::weak_ptr<QVCurrentDayAssetsChooseViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        // A reply that arrives after the page is gone is dropped here. Otherwise the animation is
        // hidden first, on success and failure alike.
        auto page = weak.lock();
        if (!page) return;
        page->hiddenLoadingAnimation();
        if (failed)
            page->handleRequestError(error.value_or(QVRequestError()), response);
        else
            page->handleListData(response);
    });
}

// Turns a reply into the page's state. A null response still gives a page: an empty tag list, a
// server time of 0 and the same three rows.
void QVCurrentDayAssetsChooseViewController::handleListData(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVCurrentDayAssetsChooseParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    auto model = parser->currentDayAssetsChooseModel();
    if (!model) model = std::make_shared<QVCurrentDayAssetsChooseModel>();
    // The parser keeps its model between replies; each reply starts a fresh record.
    auto fresh = std::make_shared<QVCurrentDayAssetsChooseModel>();
    // Tags are copied one by one, so that marking the first as selected below changes the record's
    // own tags and not those the parser keeps. The id and the description are carried over; the
    // other fields start at their defaults.
    for (const auto& tag : model->categoryList) {
        auto copy = std::make_shared<QVCurrentDayAssetsChooseTagItem>();
        copy->categoryId = tag->categoryId;
        copy->setCategoryDesc(tag->categoryDesc());
        fresh->categoryList.push_back(std::move(copy));
    }
    // The server filters by days of its own calendar: the range ends on its today.
    fresh->todayDate = QVDate::deviceDateOfServerDay(response ? response->hostServerTime() : 0);

    // The order here is the order on screen: tags (1), date title (3), date block (2). It does not
    // follow the numbers of the types.
    rows_ = {
        nlohmann::json{{KQVCurrentDayAssetsChooseUIType, QVCurrentDayAssetsChooseUITypeTag}},
        nlohmann::json{{KQVCurrentDayAssetsChooseUIType, QVCurrentDayAssetsChooseUITypeDateTitle}},
        nlohmann::json{{KQVCurrentDayAssetsChooseUIType, QVCurrentDayAssetsChooseUITypeDate}}};
    if (!fresh->categoryList.empty()) {
        // The status and selectedTagItem refer to the same first tag, so confirming without a tap
        // already has a category. With no tags, selectedTagItem stays unset.
        fresh->categoryList.front()->tagStatus = QVTagStatusSelected;
        fresh->selectedTagItem = fresh->categoryList.front();
    }
    chooseModel_ = fresh;
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    const bool narrow = sizeType == 1 || sizeType == 2;
    // The height of the tag grid depends on the tag count and the screen class, so it is worked
    // out once per reply and the row height method just adds it.
    pickerViewHeight_ = QVTagView::heightForEqualTagWidthWithTagCount(
        static_cast<long>(fresh->categoryList.size()), 3, 20, 30, narrow ? 12 : 20);
    // A new record starts the date block afresh.
    dateCell_.reset();
    hideLoadFailure();
    // Comes last because the table callbacks read rows_, chooseModel_ and pickerViewHeight_, which
    // must all belong to the new reply by then.
    tableView()->reloadData();
}

// Shows a failed load, unless the code says the session was ended elsewhere. Net errors skip that
// check, so they are shown whatever their code.
void QVCurrentDayAssetsChooseViewController::handleRequestError(
    const QVRequestError& error, const std::shared_ptr<QVBaseResponse>& response) {
    (void)response;
    // A session ended elsewhere is told by the log-in flow.
    if (!error.isNetError() && QVPortMgr::isKickedOffline(error.code())) return;
    // The tags shown stay over a failed reload; an empty page gets the network view.
    std::weak_ptr<QVCurrentDayAssetsChooseViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseViewController>(shared_from_this());
    showLoadFailure(chooseModel_ != nullptr, error, [weak] {
        if (auto page = weak.lock()) page->loadDataNetRequest();
    });
}

void QVCurrentDayAssetsChooseViewController::handleChooseTagEvent(long index) {
    // The sign is tested before the cast to an unsigned index. With 3 tags, 0 to 2 are accepted,
    // while -1 and 3 leave the selection as it was.
    if (!chooseModel_ || index < 0 || index >= static_cast<long>(chooseModel_->categoryList.size()))
        return;
    chooseModel_->selectedTagItem = chooseModel_->categoryList[static_cast<std::size_t>(index)];
}

void QVCurrentDayAssetsChooseViewController::handleTapDateTitleEvent() {
    if (!chooseModel_) return;
    chooseModel_->isShowDatePickerView = !chooseModel_->isShowDatePickerView;
    // The block may not exist before the table has asked for its row; the record keeps the state,
    // and the cell takes it from there when it is made.
    if (dateCell_) dateCell_->setIsShowDatePickerView(chooseModel_->isShowDatePickerView);
    handleChangeDateArrowStatus();
}

void QVCurrentDayAssetsChooseViewController::handleChangeDateArrowStatus() {
    // The arrow belongs to the title cell and is held weakly, so with no such cell this does
    // nothing. Building the cell calls this method again.
    auto arrow = arrowImageView_.lock();
    if (!arrow || !chooseModel_) return;
    arrow->setImage(platform::media::Image::named(chooseModel_->isShowDatePickerView
                                                      ? "currentDayAssets_arrow_up"
                                                      : "currentDayAssets_arrow_down"));
}

// Settles the range, stores it in the shared record and opens the result page. A closed date block
// leaves both days empty, which overwrites any range from an earlier confirm.
void QVCurrentDayAssetsChooseViewController::handleConfirmButtonEvent() {
    if (!chooseModel_) return;
    auto& model = *chooseModel_;
    if (model.selectedTagItem && model.selectedTagItem->categoryId.empty())
        model.selectedTagItem->categoryId = "";
    std::optional<QVDateValue> start, end;
    if (model.isShowDatePickerView && dateCell_) {
        start = dateCell_->startDate();
        // Without a chosen end the range runs to the server's today: a start on the 10th with
        // today the 15th gives 10 to 15.
        end = dateCell_->endDate() ? dateCell_->endDate() : std::optional(model.todayDate);
        // Days picked in reverse are put in order, so 20 to 5 of one month becomes 5 to 20. Both
        // must be present for the comparison.
        if (start && end && *start > *end) std::swap(start, end);
        model.isSelectedStartPart = dateCell_->isSelectedStartPart();
    } else {
        model.isSelectedStartPart = true;
    }
    auto result = ViewController::make<QVCurrentDayAssetsChooseResultViewController>();
    model.startDate = start;
    model.endDate = end;
    // The pointer is shared, not the content copied, so changes made on the result page are
    // visible in this page's record at once.
    result->setChooseModel(chooseModel_);
    std::weak_ptr<QVCurrentDayAssetsChooseViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseViewController>(shared_from_this());
    result->setChooseCallBackBlock(
        [weak](const std::shared_ptr<QVCurrentDayAssetsChooseModel>& record) {
            if (auto page = weak.lock()) page->handleCallBackEvent(record);
        });
    if (auto nav = navigationController()) nav->pushViewController(result, true);
}

void QVCurrentDayAssetsChooseViewController::handleCallBackEvent(
    const std::shared_ptr<QVCurrentDayAssetsChooseModel>& model) {
    if (!model) return;
    chooseModel_ = model;
    // The kept date block holds its own days, so they have to be pushed into it; the table reload
    // reapplies its open state and today, but not the range.
    if (dateCell_) {
        dateCell_->setStartDate(model->startDate);
        dateCell_->setEndDate(model->endDate);
        dateCell_->setIsShowDatePickerView(model->isShowDatePickerView);
        dateCell_->changeTopViewSelectedEvent(model->isSelectedStartPart);
    }
    isCallBack_ = true;
    handleChangeDateArrowStatus();
}

// ---- Table

long QVCurrentDayAssetsChooseViewController::rowTypeAt(std::size_t i) const {
    // 0 matches no row type, so an unknown row gets height 0 and the spacer cell.
    if (i >= rows_.size()) return 0;
    auto it = rows_[i].find(KQVCurrentDayAssetsChooseUIType);
    return it != rows_[i].end() && it->is_number_integer() ? it->get<long>() : 0;
}

long QVCurrentDayAssetsChooseViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                             long section) {
    (void)tableView, (void)section;
    // Zero until the first reply, as rows_ is filled in handleListData.
    return static_cast<long>(rows_.size());
}

double QVCurrentDayAssetsChooseViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    switch (rowTypeAt(static_cast<std::size_t>(indexPath.row))) {
        case QVCurrentDayAssetsChooseUITypeTag:
            return QVCurrentDayAssetsChooseTagCell::cellHeight() + pickerViewHeight_;
        case QVCurrentDayAssetsChooseUITypeDateTitle:
            return QVCurrentDayAssetsChooseDateTitleCell::cellHeight();
        case QVCurrentDayAssetsChooseUITypeDate:
            return QVCurrentDayAssetsChooseDateCell::cellHeight();
        default:
            return 0;
    }
}

std::shared_ptr<TableViewCell>
QVCurrentDayAssetsChooseViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // The blocks below sit in cells that the page's table holds, and the page also owns the date
    // cell. A strong capture would form a cycle and keep the page alive.
    std::weak_ptr<QVCurrentDayAssetsChooseViewController> weak =
        std::static_pointer_cast<QVCurrentDayAssetsChooseViewController>(shared_from_this());
    const long type = rowTypeAt(static_cast<std::size_t>(indexPath.row));
    if (type == QVCurrentDayAssetsChooseUITypeTag && chooseModel_) {
        // The member function is named through this because the parameter tableView hides it, and
        // the helper takes the shared pointer.
        auto cell = chooseFilterCell<QVCurrentDayAssetsChooseTagCell>(this->tableView());
        cell->setTagList(chooseModel_->categoryList);
        tagListView_ = cell->tagListView;
        cell->tagListView->setTagClickBlock([weak](long index) {
            if (auto page = weak.lock()) page->handleChooseTagEvent(index);
        });
        return cell;
    }
    if (type == QVCurrentDayAssetsChooseUITypeDateTitle && chooseModel_) {
        auto cell = chooseFilterCell<QVCurrentDayAssetsChooseDateTitleCell>(this->tableView());
        arrowImageView_ = cell->arrowImageView;
        cell->chooseDateTitleBlock = [weak] {
            if (auto page = weak.lock()) page->handleTapDateTitleEvent();
        };
        // Must follow the assignment of arrowImageView_: a reused cell may still show the other
        // arrow, and the method works on the arrow stored there.
        handleChangeDateArrowStatus();
        return cell;
    }
    if (type == QVCurrentDayAssetsChooseUITypeDate && chooseModel_) {
        // The page keeps one date block: it holds the range being edited.
        if (!dateCell_)
            dateCell_ = chooseFilterCell<QVCurrentDayAssetsChooseDateCell>(this->tableView());
        dateCell_->setIsShowDatePickerView(chooseModel_->isShowDatePickerView);
        dateCell_->setTodayDate(chooseModel_->todayDate);
        dateCell_->confirmBlock = [weak] {
            if (auto page = weak.lock()) page->handleConfirmButtonEvent();
        };
        return dateCell_;
    }
    return cellForSpace(tableView);
}
