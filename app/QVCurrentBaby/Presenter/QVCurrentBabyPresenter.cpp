/*
 * Drives a table whose rows are typed records: the dynamic type of a record decides the row's
 * height and cell, and complianceStatus picks between two cells for two of those types. Taps in
 * cells, the footer and the top bar, as well as pull-to-refresh, all end in one method that passes
 * a code and an optional object to the page's block. The presenter must be owned by a shared_ptr
 * before set-up, since its callbacks are made from shared_from_this and weak_from_this. The info
 * record, row list and page are handed in by setters and may be null; the methods here cope with
 * that.
 */
#include "QVCurrentBaby/Presenter/QVCurrentBabyPresenter.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCurrentBaby/View/QVCurrentBabyFigureCells.h"
#include "QVCurrentBaby/View/QVCurrentBabyInfoCells.h"
#include "QVCurrentBaby/View/QVCurrentBabyRateCell.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// codeBlock compares against this name to choose the analytics call, so a block for this module
// must be given exactly this text.
constexpr const char kPresenterModuleDream02[] = "dream02";
constexpr const char kPresenterModuleDetails01[] = "details01";

// A cell of the class from the table's reuse queue or its interface file.
template <class Cell>
std::shared_ptr<Cell> presenterCell(const std::shared_ptr<TableView>& table) {
    // The cast gives null both when no cell comes back and when it is of another class; a new cell
    // is then made, so callers need no check.
    auto cell = std::dynamic_pointer_cast<Cell>(
        QVBaseUICommon::cellFromIdentifier(Cell::kReuseIdentifier, table));
    if (!cell) cell = View::make<Cell>();
    return cell;
}

// Gives null for a null record as well as for one of another type, which lets the table methods
// test one type after another without checking the record first.
template <class T>
std::shared_ptr<T> presenterRecord(const std::shared_ptr<QVCurrentBabyRecord>& record) {
    return std::dynamic_pointer_cast<T>(record);
}
}  // namespace

// ---- Footer

std::shared_ptr<QVCurrentBabyFootorView> QVCurrentBabyPresenter::currentBanyFootorView() {
    // The footer is made once and kept, so its button block is set once as well.
    if (!footorView_) {
        footorView_ = View::make<QVCurrentBabyFootorView>();
        // The presenter owns the footer and the footer owns the block; a strong pointer in it
        // would form a cycle and neither would be freed.
        std::weak_ptr<QVCurrentBabyPresenter> weak = weak_from_this();
        // The bool travels inside a std::any, so the page must read it back as exactly bool.
        footorView_->setSubmitBuyButtonClickBlock([weak](bool isTimerEnded) {
            if (auto self = weak.lock())
                self->handleCurrentBabyPresenterEventCallBackBlockEvent(
                    KQVCurrentBabyPresenterEventSubmit, isTimerEnded);
        });
    }
    // Runs on every access, also when the table asks for its footer, so a record set later through
    // setCurrentBabyInfoItem shows up at the next request.
    footorView_->setupCurrentBabyFootorViewWithCurrentBabyInfoItem(infoItem_);
    return footorView_;
}

std::shared_ptr<QVCurrentBabyFootorView> QVCurrentBabyPresenter::handleGetCurrentBabyFooterView() {
    return currentBanyFootorView();
}

// ---- Set-up

void QVCurrentBabyPresenter::handleSetupSubViewsEvent(const std::shared_ptr<TableView>& tableView,
                                                      const std::shared_ptr<QVNavigationBar>& bar) {
    // Held weakly: the presenter does not keep the table alive.
    tableView_ = tableView;
    if (tableView)
        tableView->setRefreshHeader(QVRefreshGifHeader::headerWithRefreshingTarget(
            shared_from_this(), &QVCurrentBabyPresenter::refreshControl));
    // Without a bar the refresh header is already in place, but there is no charts button and
    // navigationBar_ stays as it was.
    if (!bar) return;
    bar->setBackgroundColor(QVColor::colorWithValue(0xFFF5F4F1));
    bar->setLeftBarItemText(
        std::nullopt, std::string("currentBaby_back_default"),
        std::string("currentBaby_back_selected"),
        QVTargetAction::make(shared_from_this(), &QVCurrentBabyPresenter::handleBackButtonEvent));
    // The taller screen class needs the button lower. With a width of 375 the frame starts at x
    // 295 and ends at the right edge, spanning y 56 to 77 on that class and 32 to 53 on others.
    const double y = QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? 56 : 32;
    chartsButton_ = View::make<QVCommonButton>();
    chartsButton_->setFrame(Rect{QVDeviceInfo::screenWidth() - 80, y, 80, 21});
    chartsButton_->setTitle(std::string(kChartsButtonTitle), ControlStateNormal);
    chartsButton_->titleLabel()->setFont(QVFont::fzzhengRegularFontSize(16));
    chartsButton_->setTitleShadowColor(Color::white(), ControlStateNormal);
    chartsButton_->setTitleShadowOffset(Size{-0.5, -0.5});
    chartsButton_->setTitleColor(QVColor::colorWithValue(0xFF412F07), ControlStateNormal);
    chartsButton_->setTitleColor(Color::rgba(0, 0, 0, 0.5), ControlStateHighlighted);
    chartsButton_->setAccessibilityIdentifier("currentBabyChartsButton");
    // The button is kept by the presenter, so its tap handler must not hold the presenter
    // strongly.
    std::weak_ptr<QVCurrentBabyPresenter> weak = weak_from_this();
    chartsButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->handleChartsButtonEvent();
        },
        ControlEventTouchUpInside);
    bar->addSubview(chartsButton_);
    // Set last; updateNavigationTitleImageView does nothing until this has happened, so the page
    // has to run the set-up first.
    navigationBar_ = bar;
}

void QVCurrentBabyPresenter::updateNavigationTitleImageView(
    const std::shared_ptr<QVCurrentBabyInfoItem>& item) {
    (void)item;
    if (!navigationBar_) return;
    auto picture = Image::named("currentBaby_title");
    // The picture is passed on even when none was found, so the accessibility texts below depend
    // on whether the bar then has an image view.
    navigationBar_->setTitleImageViewWithImage(picture);
    // The picture reads as the product's name to whoever cannot see it; the name is drawn
    // as text only where no picture is shipped, never both.
    if (auto title = navigationBar_->titleImageView()) {
        title->setAccessibilityLabel("活期宝");
        title->setAccessibilityIdentifier("currentBabyTitle");
    }
    navigationBar_->setBarTitle(picture ? std::string() : std::string("活期宝"));
}

// Shows the dialog on the container page. If that page is gone, neither the dialog nor the
// analytics event happens.
void QVCurrentBabyPresenter::handleReserveInvestSuccessEvent(
    const std::shared_ptr<QVReserveInvestmentItem>& item) {
    auto page = containerViewController();
    if (!page) return;
    QVBuriedPointTool::dream02ModuleBuriedPointEvent("details02009");
    auto dialog = ViewController::make<QVDialogViewController>();
    // A null record still gives a dialog, with the title and an empty message.
    dialog->setDiaglogTitle(std::string(kReserveSuccessTitle),
                            item ? item->appointmentTips : std::string());
    dialog->setOKButtonTitle(std::string(kReserveSuccessOK), std::nullopt);
    // The dialog stores the block below, so a strong pointer to itself in it would keep the dialog
    // alive for good.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    std::weak_ptr<QVCurrentBabyPresenter> weak = weak_from_this();
    dialog->setOkButtonBlock([weakDialog, weak](QVSender) {
        auto shown = weakDialog.lock();
        auto self = weak.lock();
        if (!shown || !self) return;
        // The getter first sets the footer up from the info record, and the reserved state is
        // applied on top of that. Any later footer access runs the set-up again.
        self->handleGetCurrentBabyFooterView()->handleReserveInvestmentSuccess();
        shown->hidden();
    });
    dialog->showInViewController(page);
}

// ---- Table

long QVCurrentBabyPresenter::tableView_numberOfRowsInSection(TableView& tableView, long section) {
    (void)tableView;
    (void)section;
    return dataArray_ ? static_cast<long>(dataArray_->size()) : 0;
}

// Must agree with tableView_cellForRowAtIndexPath: a new record type needs a branch in both
// methods, or its row gets height 0 and an empty cell.
double QVCurrentBabyPresenter::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) {
    (void)tableView;
    // The null test comes first because the size is read from the list. With five rows, row 5 and
    // row -1 both give height 0.
    if (!dataArray_ || indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArray_->size()))
        return 0;
    const auto& record = (*dataArray_)[indexPath.row];
    if (presenterRecord<QVCurrentBabyTopItem>(record)) return QVCurrentBabyTopCell::cellHeight();
    // complianceStatus is not consulted, so either cell that can show this record gets this same
    // height.
    if (presenterRecord<QVCurrentBabyUnloginTopItem>(record))
        return QVCurrentBabyUnloginTopCell::cellHeight();
    if (presenterRecord<QVCurrentBabyUnloginEarningRateItem>(record))
        return QVCurrentBabyUnloginEarningRateCell::cellHeight();
    if (presenterRecord<QVCurrentBabyRatesItem>(record)) return QVCurrentBabyRateCell::cellHeight();
    // As with the other record that has two cells, one height serves both forms of the row.
    if (presenterRecord<QVCurrentBabyAccumulateItem>(record))
        return QVCurrentBabyComplianceBottomCell::cellHeight();
    if (presenterRecord<QVCurrentBabyBottomItem>(record))
        return QVCurrentBabyBottomCell::cellHeight();
    if (presenterRecord<QVCurrentBabyCompareItem>(record))
        return QVCurrentBabyUnLoginBottomCell::cellHeight();
    return 0;
}

std::shared_ptr<TableViewCell> QVCurrentBabyPresenter::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // The cell helpers take a shared pointer, while the table passes itself by reference, so it
    // must itself be owned by a shared_ptr.
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    // Stays null for a row out of range; every type test below then fails and the empty cell at
    // the end is returned.
    std::shared_ptr<QVCurrentBabyRecord> record;
    if (dataArray_ && indexPath.row >= 0 && indexPath.row < static_cast<long>(dataArray_->size()))
        record = (*dataArray_)[indexPath.row];
    if (auto top = presenterRecord<QVCurrentBabyTopItem>(record))
        return addCurrentBabyTopItem(table, top);
    // Only the value 1 selects the compliance cell; 0, which is also the default for a missing
    // key, and any other value select the ordinary one.
    if (auto head = presenterRecord<QVCurrentBabyUnloginTopItem>(record))
        return head->complianceStatus == 1 ? addCurrentBabyUnloginTopItemForCompliance(table, head)
                                           : addCurrentBabyUnloginTopItem(table, head);
    if (auto tip = presenterRecord<QVCurrentBabyUnloginEarningRateItem>(record))
        return addCurrentBabyUnloginEarningRateItem(table, tip);
    if (auto rates = presenterRecord<QVCurrentBabyRatesItem>(record))
        return addCurrentBabyRatesItem(table, rates);
    if (auto figures = presenterRecord<QVCurrentBabyAccumulateItem>(record))
        return figures->complianceStatus == 1
                   ? addCurrentBabyAccumulateItemForCompliance(table, figures)
                   : addCurrentBabyAccumulateItem(table, figures);
    if (auto bottom = presenterRecord<QVCurrentBabyBottomItem>(record))
        return addCurrentBabyBottomItem(table, bottom);
    if (auto compare = presenterRecord<QVCurrentBabyCompareItem>(record))
        return addCurrentBabyCompareItem(table, compare);
    // A row without a known record still gets a real cell rather than null.
    return View::make<TableViewCell>(TableViewCellStyle::Default,
                                     std::string("QVCurrentBabyEmpty"));
}

double QVCurrentBabyPresenter::tableView_heightForFooterInSection(TableView& tableView,
                                                                  long section) {
    (void)tableView;
    (void)section;
    // Asked of the class, so the height is known without creating the footer.
    return QVCurrentBabyFootorView::heightForCurrentBabyFootorView();
}

std::shared_ptr<View> QVCurrentBabyPresenter::tableView_viewForFooterInSection(TableView& tableView,
                                                                               long section) {
    (void)tableView;
    (void)section;
    // Hands out the same footer view each time, freshly set up from the current info record.
    return currentBanyFootorView();
}

// ---- Cells

std::function<void()> QVCurrentBabyPresenter::codeBlock(unsigned long code, std::any object,
                                                        const char* module, const char* eventId) {
    std::weak_ptr<QVCurrentBabyPresenter> weak = weak_from_this();
    // The object is stored when the block is made, not when it is tapped, and a shared pointer
    // inside it keeps its record alive. The two texts are kept as bare pointers, so pass literals
    // or constants that outlive the block.
    return [weak, code, object = std::move(object), module, eventId] {
        auto self = weak.lock();
        if (!self) return;
        // Both texts are needed to record anything; the compliance cells pass null for both and
        // only send their code.
        if (module && eventId) {
            // Compares the text, not the pointer. This module has its own call that takes just the
            // event id; others go through the general call, for example with "details01" and
            // "details01003".
            if (std::string(module) == kPresenterModuleDream02)
                QVBuriedPointTool::dream02ModuleBuriedPointEvent(eventId);
            else
                QVBuriedPointTool::buriedPointEvent(std::string(module), std::string(eventId));
        }
        self->handleCurrentBabyPresenterEventCallBackBlockEvent(code, object);
    };
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyTopItem(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyTopItem>& item) {
    auto cell = presenterCell<QVCurrentBabyTopCell>(table);
    // Blocks are assigned on every request because a reused cell still carries those of its
    // previous row. A left tap here records details02001 and then sends code 3 with an empty
    // object.
    cell->leftButtonClickBlock = codeBlock(KQVCurrentBabyPresenterEventHistoryYield, {},
                                           kPresenterModuleDream02, "details02001");
    cell->rightButtonClickBlock = codeBlock(KQVCurrentBabyPresenterEventMillionIncome, {},
                                            kPresenterModuleDream02, "details02002");
    cell->setCurrentBabyTopItem(item);
    return cell;
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyUnloginTopItem(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item) {
    auto cell = presenterCell<QVCurrentBabyUnloginTopCell>(table);
    // Sends the same codes 7 and 8 as the accumulate cell, but records them under the other
    // module, so analytics can tell the two rows apart.
    cell->leftButtonClickBlock = codeBlock(KQVCurrentBabyPresenterEventAllVolume, {},
                                           kPresenterModuleDetails01, "details01003");
    cell->rightButtonClickBlock = codeBlock(KQVCurrentBabyPresenterEventVestor, {},
                                            kPresenterModuleDetails01, "details01004");
    cell->setCurrentBabyUnloginTopItem(item);
    return cell;
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyUnloginTopItemForCompliance(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyUnloginTopItem>& item) {
    auto cell = presenterCell<QVCurrentBabyComplianceCell>(table);
    // The object is a shared pointer to this exact record type. The compliance form of the
    // accumulate row sends codes 10 and 11 with its own type, and std::any_cast does not convert
    // to a base, so the page must try both types.
    cell->leftButtonClickBlock =
        codeBlock(KQVCurrentBabyPresenterEventAverAmount, item, nullptr, nullptr);
    cell->rightButtonClickBlock =
        codeBlock(KQVCurrentBabyPresenterEventAverOwner, item, nullptr, nullptr);
    cell->setCurrentBabyUnloginTopItem(item);
    return cell;
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyUnloginEarningRateItem(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyUnloginEarningRateItem>& item) {
    auto cell = presenterCell<QVCurrentBabyUnloginEarningRateCell>(table);
    cell->setCurrentBabyUnloginEarningRateItem(item);
    return cell;
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyRatesItem(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyRatesItem>& item) {
    auto cell = presenterCell<QVCurrentBabyRateCell>(table);
    std::weak_ptr<QVCurrentBabyPresenter> weak = weak_from_this();
    // The info record is read at the tap, so the code carries the one shown then.
    cell->currentBabyQuestionEventBlock = [weak] {
        // If no info record is set, the std::any holds a null shared pointer and is not empty, so
        // the receiver has to check the pointer too.
        if (auto self = weak.lock())
            self->handleCurrentBabyPresenterEventCallBackBlockEvent(
                KQVCurrentBabyPresenterEventQuestion, self->infoItem_);
    };
    // Written out instead of using codeBlock, which would fix the info record at the time the cell
    // is built.
    cell->currentBabyOverallGuaranteeEventBlock = [weak] {
        auto self = weak.lock();
        if (!self) return;
        QVBuriedPointTool::dream02ModuleBuriedPointEvent("details02003");
        self->handleCurrentBabyPresenterEventCallBackBlockEvent(
            KQVCurrentBabyPresenterEventGuarantee, self->infoItem_);
    };
    // No object goes with this code, so codeBlock fits. It sends the same code 3 as the top cell's
    // left button but records a different event.
    cell->currentBabyOldUserRateViewTapEventBlock = codeBlock(
        KQVCurrentBabyPresenterEventHistoryYield, {}, kPresenterModuleDream02, "details02004");
    cell->setCurrentBabyRatesItem(item);
    return cell;
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyAccumulateItem(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyAccumulateItem>& item) {
    auto cell = presenterCell<QVCurrentBabyAccumulateCell>(table);
    // Taps record details02005 or details02006 and then send code 7 or 8 without an object.
    cell->leftButtonClickBlock = codeBlock(KQVCurrentBabyPresenterEventAllVolume, {},
                                           kPresenterModuleDream02, "details02005");
    cell->rightButtonClickBlock =
        codeBlock(KQVCurrentBabyPresenterEventVestor, {}, kPresenterModuleDream02, "details02006");
    cell->setCurrentBabyAccumulateItem(item);
    return cell;
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyAccumulateItemForCompliance(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyAccumulateItem>& item) {
    auto cell = presenterCell<QVCurrentBabyComplianceBottomCell>(table);
    // The row's record is sent along because the jump types and addresses for these two taps are
    // fields of it.
    cell->leftButtonClickBlock =
        codeBlock(KQVCurrentBabyPresenterEventAverAmount, item, nullptr, nullptr);
    cell->rightButtonClickBlock =
        codeBlock(KQVCurrentBabyPresenterEventAverOwner, item, nullptr, nullptr);
    cell->setCurrentBabyAccumulateItem(item);
    return cell;
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyBottomItem(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyBottomItem>& item) {
    auto cell = presenterCell<QVCurrentBabyBottomCell>(table);
    // The cell gets only its record; no tap in it is wired to the presenter here.
    cell->setCurrentBabyBottomItem(item);
    return cell;
}

QVCurrentBabyPresenter::CellPtr QVCurrentBabyPresenter::addCurrentBabyCompareItem(
    const TablePtr& table, const std::shared_ptr<QVCurrentBabyCompareItem>& item) {
    auto cell = presenterCell<QVCurrentBabyUnLoginBottomCell>(table);
    cell->setCurrentBabyCompareItem(item);
    return cell;
}

// ---- Actions

void QVCurrentBabyPresenter::refreshControl() {
    // Called by the refresh header that the set-up installed. It only reports code 0; the
    // presenter loads nothing itself.
    handleCurrentBabyPresenterEventCallBackBlockEvent(KQVCurrentBabyPresenterEventRefresh);
}

void QVCurrentBabyPresenter::handleBackButtonEvent(QVSender sender) {
    (void)sender;
    handleCurrentBabyPresenterEventCallBackBlockEvent(KQVCurrentBabyPresenterEventBack);
}

void QVCurrentBabyPresenter::handleChartsButtonEvent(QVSender sender) {
    (void)sender;
    handleCurrentBabyPresenterEventCallBackBlockEvent(KQVCurrentBabyPresenterEventCharts);
}

void QVCurrentBabyPresenter::handleCurrentBabyPresenterEventCallBackBlockEvent(
    unsigned long code, const std::any& object) {
    // Without a block the event is dropped silently, so the page should set its block before the
    // user can act. The object is passed by reference and may be a temporary, so a receiver that
    // needs it later must copy it.
    if (callBack_) callBack_(code, object);
}
