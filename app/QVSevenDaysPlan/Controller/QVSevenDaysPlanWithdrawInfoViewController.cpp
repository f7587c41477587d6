/*
 * Lets the user choose an amount to exit and submits it with the payment password. Each appearance
 * loads the limits; the reply is parsed into three items, five table rows are built from them, and
 * the cached ruler and button cells are dropped so they are made afresh. The ruler's delegate
 * calls then maintain amount_, the text to submit, and the confirm button's enabled state, which
 * decides whether it can be submitted. A tap leads through the password pop-up to the submit
 * request, which ends in the success page, a message, or a fresh load when the outcome is unknown.
 */
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanWithdrawInfoViewController.h"

#include <any>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCommonUI/QVCommonCell/QVCommonTipsCell.h"
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/WithdrawInfo/QVSevenDaysPlanWithdrawRequests.h"
#include "QVSevenDaysPlan/View/DetailWithdrawView/QVSevenDaysPlanWithdrawAmountCell.h"
#include "QVSevenDaysPlan/View/QVSevenDaysPlanVernierCaliperCell.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVTradeResult/Controller/QVTradeResultSuccessViewController.h"
#include "QVWireErrorCodes.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr const char* kSevenDaysExitRowTypeKey = "QVSevenDaysPlanWithdrawInfoViewUIType";
constexpr const char* kSevenDaysExitButtonCellIdentifier = "QVSevenDaysPlanButtonCell";

// The list's entries: the three records and the two row types.
struct SevenDaysExitRulerRow {};
struct SevenDaysExitAmountRow {};
struct SevenDaysExitTipsRow {};
// Serves both rows that have no data of their own. The table methods choose a row by its number in
// rowKinds_, not by this type value: the button's type is 2 here, but its row kind is 3.
struct SevenDaysExitTypeRow {
    nlohmann::json entry;  // {"QVSevenDaysPlanWithdrawInfoViewUIType": type}
};

// None covers a row outside rowKinds_ or a number without a case; it gets height 0 and the spacer
// cell.
enum class SevenDaysExitRow { Ruler, Space, Amount, Button, Tips, None };

// Whole yuan as grouped money text.
std::string sevenDaysExitYuanText(std::int64_t yuan) {
    // QVMoney counts in fen, 100 to the yuan, so 5000 yuan goes in as 500000.
    return QVMoney::fromFen(yuan * 100).groupedText();
}

// Exact whole yuan of a ruler text ("5000"); nullopt for anything else.
std::optional<std::int64_t> sevenDaysExitWholeYuan(const std::string& text) {
    auto money = QVMoney::parse(text);
    // "5000" gives 500000 fen and returns 5000; "5000.50" gives 500050 fen, leaves 50 over and is
    // refused. Zero passes, so a caller that must not accept it has to test for it.
    if (!money || money->isNegative() || money->fen() % 100 != 0) return std::nullopt;
    return money->fen() / 100;
}

// The confirm row: one common button in style 0.
class QVSevenDaysWithdrawButtonCell : public TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void init() override {
        TableViewCell::init();
        setSelectionStyle(TableViewCellSelectionStyle::None);
        setBackgroundColor(Color::clear());
        button_ = View::make<QVCommonButton>();
        button_->setCommonButtonStyle(0);
        button_->setAccessibilityIdentifier("sevenDaysExitConfirmButton");
        contentView()->addSubview(button_);
    }
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        // The width follows the cell, so the frame is set again on each layout: a 375 wide cell
        // gives a 345 wide button with 15 on either side. In the usual 99 high row, 30 above and
        // 45 of button leave 24 below.
        button_->setFrame({{15, 30}, {bounds().size.width - 30, 45}});
    }
    std::shared_ptr<QVCommonButton> button() const { return button_; }

  private:
    std::shared_ptr<QVCommonButton> button_;
};

}  // namespace

// ---- Loading

void QVSevenDaysPlanWithdrawInfoViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setTitle(KQVSevenDaysPlanWithdrawInfo);
    navigationBar()->setBarTitle(KQVSevenDaysPlanWithdrawInfo);
    view()->setBackgroundColor(QVColor::colorWithValue(0xFFF5F5F5));
    tableView()->setBackgroundColor(Color::clear());
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView()->setAccessibilityIdentifier("sevenDaysExitTable");
    // The nibs are registered before any row is built, because cellForRowAtIndexPath asks for
    // these cells by their reuse identifiers.
    QVSevenDaysPlanVernierCaliperCell::registerNib();
    QVSevenDaysPlanWithdrawAmountCell::registerNib();
    QVCommonTipsCell::registerNib();
    paymentMgr_ = std::make_shared<QVPaymentMgr>();
    // The manager reports a confirmed password through this delegate, which is how
    // handlePasswordSuccess gets called. shared_from_this needs the page to be owned by a
    // shared_ptr already, so this cannot move into a constructor.
    paymentMgr_->setDelegate(
        std::static_pointer_cast<QVSevenDaysPlanWithdrawInfoViewController>(shared_from_this()));
}

void QVSevenDaysPlanWithdrawInfoViewController::viewWillAppear(bool animated) {
    QVTableViewController::viewWillAppear(animated);
    // This also runs on coming back from a page pushed on top, such as the success page, so the
    // limits are those after the exit. A successful reply discards the amount chosen before.
    handleWithdrawInfoRequest();
}

void QVSevenDaysPlanWithdrawInfoViewController::handleWithdrawInfoRequest() {
    showLoadingAnimation();
    std::weak_ptr<QVSevenDaysPlanWithdrawInfoViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanWithdrawInfoViewController>(shared_from_this());
    std::make_shared<QVSevenDaysPlanWithdrawInfoRequest>()->startRequestWithCompletionBlock(
        [weak](bool failed, std::shared_ptr<QVBaseResponse> response,
               std::optional<QVRequestError> error) {
            auto page = weak.lock();
            if (!page) return;
            // The animation is stopped before the branches, so every path below, including the
            // silent return, leaves it off.
            page->hiddenLoadingAnimation();
            if (!failed) {
                page->handleWithdrawInfoResponse(response ? response->data() : std::nullopt);
                return;
            }
            const QVRequestError err = error.value_or(QVRequestError());
            // The one failure that shows nothing on this page: no failure view and no retry.
            if (QVPortMgr::isKickedOffline(err.code())) return;
            // The first argument tells whether rows from an earlier load are still there; a failed
            // load leaves them, the items and amount_ untouched. The retry holds the page weakly
            // too, as it may be called long after this completion has ended.
            page->showLoadFailure(!page->itemList().empty(), err, [weak] {
                if (auto again = weak.lock()) again->handleWithdrawInfoRequest();
            });
        });
}

// Replaces the page's whole state from one reply. Absent data is handed to the parser as it is,
// and the five rows are built in either case.
void QVSevenDaysPlanWithdrawInfoViewController::handleWithdrawInfoResponse(
    const std::optional<nlohmann::json>& data) {
    hideLoadFailure();
    auto parser = QVWithdrawInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    withdrawItem_ = parser->withdrawItem();
    withdrawAmountItem_ = parser->withdrawAmountItem();
    withdrawTipsItem_ = parser->withdrawTipsItem();
    // Worked out before reloadData, because the height method only reads the stored value. The
    // slider's title is part of the calculation, so a new title can change the row's height.
    vernierCaliperHeight_ =
        ScrollSlider::heightWithWidth(QVDeviceInfo::screenWidth(), withdrawItem_.sliderTitle);
    auto& rows = itemList();
    rows.clear();
    rows.push_back(std::make_shared<SevenDaysExitRulerRow>());
    rows.push_back(std::make_shared<SevenDaysExitTypeRow>(SevenDaysExitTypeRow{
        {{kSevenDaysExitRowTypeKey, QVSevenDaysPlanWithdrawInfoViewUITypeSpace}}}));
    rows.push_back(std::make_shared<SevenDaysExitAmountRow>());
    rows.push_back(std::make_shared<SevenDaysExitTypeRow>(SevenDaysExitTypeRow{
        {{kSevenDaysExitRowTypeKey, QVSevenDaysPlanWithdrawInfoViewUITypeButton}}}));
    rows.push_back(std::make_shared<SevenDaysExitTipsRow>());
    // One number for each entry pushed above, in the same order: ruler, space, amount, button,
    // tips. Adding, removing or moving a row means changing both lists and, for a new kind,
    // sevenDaysExitRowFor and the two switches that use it.
    rowKinds_ = {0, 1, 2, 3, 4};
    // A new ruler and a disabled button: nothing chosen on the old ruler carries over.
    vernierCaliperCell_.reset();
    buttonCell_.reset();
    // Cleared along with the cells, so the amount of the previous load cannot outlive the ruler it
    // was chosen on.
    amount_.clear();
    tableView()->reloadData();
}

// ---- Table

namespace {

// Gives names to the numbers stored in rowKinds_, so the height and cell methods share one reading
// of them.
SevenDaysExitRow sevenDaysExitRowFor(long kind) {
    switch (kind) {
        case 0:
            return SevenDaysExitRow::Ruler;
        case 1:
            return SevenDaysExitRow::Space;
        case 2:
            return SevenDaysExitRow::Amount;
        case 3:
            return SevenDaysExitRow::Button;
        case 4:
            return SevenDaysExitRow::Tips;
        default:
            return SevenDaysExitRow::None;
    }
}

}  // namespace

long QVSevenDaysPlanWithdrawInfoViewController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList().size());
}

double QVSevenDaysPlanWithdrawInfoViewController::tableView_heightForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The cast to an unsigned type turns a negative row into a huge one, so this single test
    // covers both ends of the range.
    if (row >= rowKinds_.size()) return 0;
    switch (sevenDaysExitRowFor(rowKinds_[row])) {
        case SevenDaysExitRow::Ruler:
            // The sum of the slider's height, which depends on the title, and the fixed height of
            // the rest of the cell.
            return vernierCaliperHeight_ + QVSevenDaysPlanVernierCaliperCell::cellHeight();
        case SevenDaysExitRow::Space:
            return 15;
        case SevenDaysExitRow::Amount:
            return QVSevenDaysPlanWithdrawAmountCell::cellHeight();
        case SevenDaysExitRow::Button:
            return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize5S
                       ? 90 * QVDeviceInfo::uiScaleForWidth()
                       : 99;
        case SevenDaysExitRow::Tips:
            return QVCommonTipsCell::cellHeight(withdrawTipsItem_.tips);
        case SevenDaysExitRow::None:
            break;
    }
    return 0;
}

// Hands out the cell for a row. The ruler and button cells are made once per load and kept, since
// they carry what the user has entered; the amount and tips cells are fetched and filled on each
// call. A cell that cannot be obtained ends in the spacer cell at the bottom, so the switch needs
// no error path.
std::shared_ptr<TableViewCell>
QVSevenDaysPlanWithdrawInfoViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto table = std::static_pointer_cast<TableView>(tableView.shared_from_this());
    const auto kind =
        row < rowKinds_.size() ? sevenDaysExitRowFor(rowKinds_[row]) : SevenDaysExitRow::None;
    auto self =
        std::static_pointer_cast<QVSevenDaysPlanWithdrawInfoViewController>(shared_from_this());
    switch (kind) {
        case SevenDaysExitRow::Ruler: {
            // Keeping the cell preserves the slider's position and typed text when the row scrolls
            // out of view and back. It also gives the warning methods and handleInitState a fixed
            // cell to work on.
            if (!vernierCaliperCell_) {
                auto cell = std::dynamic_pointer_cast<QVSevenDaysPlanVernierCaliperCell>(
                    QVBaseUICommon::cellFromIdentifier(
                        QVSevenDaysPlanVernierCaliperCell::kReuseIdentifier, table));
                if (!cell) break;
                cell->warningButton()->setHidden(true);
                cell->setWithdrawItem(withdrawItem_);
                // From here on the slider's input, end and scroll reports reach this page.
                cell->scrollSlider()->setDelegate(self);
                vernierCaliperCell_ = cell;
            }
            return vernierCaliperCell_;
        }
        case SevenDaysExitRow::Space:
            return cellForSpace(tableView);
        case SevenDaysExitRow::Amount:
            if (auto cell = std::dynamic_pointer_cast<QVSevenDaysPlanWithdrawAmountCell>(
                    QVBaseUICommon::cellFromIdentifier(
                        QVSevenDaysPlanWithdrawAmountCell::kReuseIdentifier, table))) {
                cell->setWithdrawAmountItem(withdrawAmountItem_);
                return cell;
            }
            break;
        case SevenDaysExitRow::Button: {
            if (!buttonCell_) {
                auto cell = View::make<QVSevenDaysWithdrawButtonCell>(
                    TableViewCellStyle::Default, std::string(kSevenDaysExitButtonCellIdentifier));
                cell->button()->setTitle(std::string(kConfirmTitle), ControlStateNormal);
                // Stays off until a ruler report finds a usable amount.
                cell->button()->setEnabled(false);
                // The page owns the cell, the cell its button, and the button this handler; a
                // strong pointer to the page would close the circle and keep the page alive for
                // good.
                std::weak_ptr<QVSevenDaysPlanWithdrawInfoViewController> weak = self;
                cell->button()->addTarget(
                    [weak](Control&) {
                        // Recorded before the page is looked up, so the tap is counted even if the
                        // page has gone.
                        QVBuriedPointTool::sevenDaysPlanWithdrawInfoModuleBuriedPointEvent(
                            "seven03001");
                        if (auto page = weak.lock()) page->showPasswordViewController();
                    },
                    ControlEventTouchUpInside);
                buttonCell_ = cell;
            }
            return buttonCell_;
        }
        case SevenDaysExitRow::Tips:
            if (auto cell =
                    std::dynamic_pointer_cast<QVCommonTipsCell>(QVBaseUICommon::cellFromIdentifier(
                        QVCommonTipsCell::kReuseIdentifier, table))) {
                cell->tipsLabel->setText(withdrawTipsItem_.tips);
                return cell;
            }
            break;
        case SevenDaysExitRow::None:
            break;
    }
    return cellForSpace(tableView);
}

void QVSevenDaysPlanWithdrawInfoViewController::tableView_didSelectRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    // A tap on any row ends typing. Before the ruler row has been made there is no field to close,
    // hence the two tests.
    if (vernierCaliperCell_ && vernierCaliperCell_->hasScrollSlider())
        endEditing(*vernierCaliperCell_->scrollSlider(), true);
}

// The cell is stored under its base type because its class is local to this source, so the cast
// happens here. Returns null until the button row has been made, and again after a reload until it
// is remade.
std::shared_ptr<QVCommonButton> QVSevenDaysPlanWithdrawInfoViewController::confirmButton() const {
    auto cell = std::dynamic_pointer_cast<QVSevenDaysWithdrawButtonCell>(buttonCell_);
    return cell ? cell->button() : nullptr;
}

void QVSevenDaysPlanWithdrawInfoViewController::setConfirmEnabled(bool enabled) {
    // Without a button the call does nothing, and nothing is lost: a new button starts disabled,
    // and the next ruler report sets its state.
    if (auto button = confirmButton()) button->setEnabled(enabled);
}

// ---- Ruler reports

void QVSevenDaysPlanWithdrawInfoViewController::scrollSliderDidInputValue(ScrollSlider& slider,
                                                                          double) {
    // Handles each change of the typed text. The button is judged on what the field shows after
    // this method's own edits, and amount_ takes the same text.
    auto field = slider.textField();
    if (!slider.firstInput()) {
        // Typing starts from an empty field.
        field->setText("");
        slider.setFirstInput(true);
        setConfirmEnabled(false);
        return;
    }
    const auto typed = sevenDaysExitWholeYuan(field->text());
    // Text that is no whole yuan amount, or is zero, empties the field. Deleting the 5 of "5000"
    // leaves "000", which ends here. amount_ keeps its former value on this path, so the disabled
    // button is what stops it from being submitted.
    if (!typed || *typed == 0) {
        field->setText("");
        setConfirmEnabled(false);
        return;
    }
    const std::int64_t maximum = slider.maximumValue();
    // A typed "5" becomes "5000" with the caret after the 5, so a following 2 gives "52000". A
    // single digit left over by deleting is not expanded, or the user could never delete back past
    // it.
    if (field->text().size() == 1 && !slider.isDeletion()) {
        // The first digit stands for thousands; the caret stays after it.
        field->setText(field->text() + "000");
        field->setCaretPosition(1);
        // Read again because the text has just changed: typed still holds 5 while the field shows
        // 5000. With a maximum of 4000 the button stays off.
        const auto shown = sevenDaysExitWholeYuan(field->text());
        setConfirmEnabled(shown && *shown <= maximum);
    } else {
        const std::int64_t base = withdrawItem_.baseAmount;
        // With a base of 1000 and a maximum of 20000, 6000 enables the button, 6500 leaves 500
        // over and 21000 is too much. Testing base first avoids a division by zero.
        setConfirmEnabled(base > 0 && *typed % base == 0 && *typed <= maximum);
    }
    // Follows the field even when the button was just disabled, so amount_ alone does not show
    // that an amount may be submitted.
    amount_ = field->text();
}

void QVSevenDaysPlanWithdrawInfoViewController::scrollSliderDidEndValue(ScrollSlider& slider,
                                                                        double) {
    // Whole yuan, with any remainder dropped: 500050 hundredths give 5000.
    const std::int64_t value = slider.amountInHundredths() / 100;
    if (slider.isEmptyEntry()) {
        hideWarning();
        setConfirmEnabled(false);
    } else if (value == 0) {
        setConfirmEnabled(false);
        hideWarning();
    } else {
        // Only a typed amount that the slider had to change is explained to the user; after a
        // drag, or an entry left as it was, any old warning goes away.
        if (slider.isCorrected() && !slider.isDragging()) {
            // Chooses the reason for the correction. With a maximum of 20000, an entry of 25000
            // brought down to 20000 gets the maximum text; a correction to any other value gets
            // the multiple text. isBelowMinimum keeps an entry that was too small from being
            // reported as too large when it ends up on the maximum.
            if (value == withdrawItem_.maxAssets && !slider.isBelowMinimum())
                showGreaterThanMaxAmountWarning();
            else
                showInNotThousandWarningView();
        } else {
            hideWarning();
        }
        // The value is the slider's own, after any correction, so a warning and an enabled button
        // can appear together.
        setConfirmEnabled(true);
    }
    // Must follow the tests above, which read the slider's flags for this entry.
    handleInitState();
    // Replaces the typed text with the settled value, so after a correction the password pop-up
    // and the submit use the corrected amount.
    amount_ = std::to_string(value);
}

void QVSevenDaysPlanWithdrawInfoViewController::scrollSliderDidScrollValue(ScrollSlider& slider,
                                                                           double) {
    // Scrolling the ruler while the field is being edited closes the field, so typing and dragging
    // do not compete for the value.
    if (slider.textField()->isEditing()) endEditing(slider, true);
}

void QVSevenDaysPlanWithdrawInfoViewController::handleInitState() {
    if (vernierCaliperCell_ && vernierCaliperCell_->hasScrollSlider())
        vernierCaliperCell_->scrollSlider()->clearFlags();
}

// ---- Warnings

void QVSevenDaysPlanWithdrawInfoViewController::showGreaterThanMaxAmountWarning() {
    if (!vernierCaliperCell_) return;
    const std::int64_t base = withdrawItem_.baseAmount;
    // A reply without a positive base has no grid: the maximum is shown as it is.
    const std::int64_t most =
        base > 0 ? withdrawItem_.maxAssets / base * base : withdrawItem_.maxAssets;
    vernierCaliperCell_->warningView()->setHidden(false);
    vernierCaliperCell_->setWarningString("今日最多还可退出" + sevenDaysExitYuanText(most) +
                                          "元哦~");
}

void QVSevenDaysPlanWithdrawInfoViewController::showInNotThousandWarningView() {
    if (!vernierCaliperCell_) return;
    vernierCaliperCell_->warningView()->setHidden(false);
    vernierCaliperCell_->warningButton()->setHidden(true);
    vernierCaliperCell_->setWarningString(
        "申请退出金额须为" + sevenDaysExitYuanText(withdrawItem_.baseAmount) + "的整数倍哦~");
}

void QVSevenDaysPlanWithdrawInfoViewController::hideWarning() {
    if (vernierCaliperCell_) vernierCaliperCell_->warningView()->setHidden(true);
}

// ---- Confirmation and submit

void QVSevenDaysPlanWithdrawInfoViewController::showPasswordViewController() {
    auto item = std::make_shared<QVPaymentPasswordItem>();
    // amount_ is plain digits, as the ruler reports leave it; text that is no whole yuan amount
    // would show as 0. The submit reads amount_ again later, so the amount shown and the amount
    // sent agree as long as amount_ does not change in between.
    const auto yuan = sevenDaysExitWholeYuan(amount_).value_or(0);
    item->amount = sevenDaysExitYuanText(yuan) + "元";
    item->actionType = std::string("退出金额");
    item->notCheckBankStatus = true;
    item->checkPaymentPwdType = QVCheckPaymentPwdTypeSevenDaysExit;
    paymentMgr_->showPasswordInViewController(shared_from_this(), item);
}

void QVSevenDaysPlanWithdrawInfoViewController::handlePasswordSuccess(const std::string& password,
                                                                      std::uint64_t passwordType) {
    // The two arguments change places here: the delegate passes the password first, the request
    // method takes the type first.
    handleWithdrawSubmitRequest(passwordType, password);
}

void QVSevenDaysPlanWithdrawInfoViewController::handleWithdrawSubmitRequest(
    std::uint64_t passwordType, const std::string& password) {
    showLoadingAnimation();
    // The hash goes into the request only; nothing here keeps it.
    auto request = QVSevenDaysPlanWithdrawSubmitRequest::initWithAmount(
        amount_, password, static_cast<std::int64_t>(passwordType));
    std::weak_ptr<QVSevenDaysPlanWithdrawInfoViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanWithdrawInfoViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto page = weak.lock();
        if (!page) return;
        page->hiddenLoadingAnimation();
        if (!failed) {
            page->handleWithdrawSubmitResponse(response);
            return;
        }
        const QVRequestError err = error.value_or(QVRequestError());
        // The exit may have been made: say so, and show what the server holds before the
        // page takes another exit.
        if (!response || QVTradeOutcomeUnknown::isUnknown(err)) {
            std::weak_ptr<QVSevenDaysPlanWithdrawInfoViewController> again = page;
            QVTradeOutcomeUnknown::show(page, [again] {
                if (auto p = again.lock()) p->handleWithdrawInfoRequest();
            });
            return;
        }
        if (QVPortMgr::isKickedOffline(err.code())) return;
        if (err.code() == KQVErrorCodePayPasswordWrong) {
            // A wrong password is shown on the pop-up while it still has a parent, so the user can
            // respond there. Once it has been removed, control drops to the toast below.
            if (auto popUp = page->paymentMgr_->payPasswordViewController();
                popUp && popUp->parentViewController()) {
                popUp->showAlertView(QVPayPasswordAlertViewTypeWrong, err.messageForError());
                return;
            }
        }
        page->showTextToastView(err.messageForError());
    });
}

// The completion calls this for any request that did not fail; the content of the reply does not
// decide success here. Missing data goes to the parser as it is, and the success page opens with
// whatever business id the parser then holds.
void QVSevenDaysPlanWithdrawInfoViewController::handleWithdrawSubmitResponse(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVSevenDaysWithdrawSubmitParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    auto success = ViewController::make<QVTradeResultSuccessViewController>();
    success->setBusinessId(parser->businessId());
    success->setTradeResultType(QVTradeResultTypeSevenDaysExit);
    // Set before the push, so the swipe-back gesture is already off when the success page comes
    // in.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    if (auto nav = navigationController()) nav->pushViewController(success, true);
}
