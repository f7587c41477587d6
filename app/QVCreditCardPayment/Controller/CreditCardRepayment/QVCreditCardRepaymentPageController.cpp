/*
 * Wires a table page whose rows come one to one from itemList(), with an amount field that reports
 * its changes to the page. The blocks made here hold the page weakly, so a late callback on a
 * closed page does nothing. The payment manager and the bill manager are made on first use and
 * kept in members. Because shared_from_this() needs a page owned by a shared_ptr, none of this
 * wiring can run from a constructor.
 */
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardRepaymentPageController.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillCheckMgr.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageSetUp.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCardInfoCell.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCells.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

void QVCreditCardRepaymentPageController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    endEditing();
}

void QVCreditCardRepaymentPageController::setUpRepaymentPage(const std::string& title,
                                                             const std::string& tableIdentifier) {
    QVCreditCardSetUpTablePage(*this, title, tableIdentifier);
    std::weak_ptr<QVCreditCardRepaymentPageController> weak =
        std::static_pointer_cast<QVCreditCardRepaymentPageController>(shared_from_this());
    QVCreditCardAddBackgroundTap(view(), [weak] {
        if (auto self = weak.lock()) self->endEditing();
    });
}

void QVCreditCardRepaymentPageController::endEditing() {
    // view() would load a view that does not exist yet. The qualified call picks the free
    // function, which the method of the same name hides.
    if (isViewLoaded()) platform::ui::endEditing(*view(), true);
}

std::shared_ptr<QVPaymentMgr> QVCreditCardRepaymentPageController::paymentMgr() {
    if (!paymentMgr_) {
        paymentMgr_ = std::make_shared<QVPaymentMgr>();
        paymentMgr_->setDelegate(
            std::static_pointer_cast<QVCreditCardRepaymentPageController>(shared_from_this()));
    }
    return paymentMgr_;
}

long QVCreditCardRepaymentPageController::tableView_numberOfRowsInSection(platform::ui::TableView&,
                                                                          long) {
    // The section is ignored because the table has one. A change to itemList() must be followed by
    // a reload, or the table's count and the rows drift apart.
    return static_cast<long>(itemList().size());
}

bool QVCreditCardRepaymentPageController::textField(platform::ui::TextField& textField,
                                                    platform::ui::TextRange range,
                                                    const std::string& string) {
    // A QVTextField decides the edit by its own format; another kind of field takes it unchanged.
    if (auto field = dynamic_cast<QVTextField*>(&textField))
        return field->formatTextField(textField, range, string);
    return true;
}

std::shared_ptr<QVCreditCardRepaymentCardInfoCell>
QVCreditCardRepaymentPageController::cardInfoCellFor(
    platform::ui::TableView& tableView,
    const std::shared_ptr<QVCreditCardRepaymentCardInfoItem>& record,
    std::function<void()> onMark) {
    auto cell = QVCreditCardRepaymentCardInfoCell::cellFromTableView(tableView);
    cell->setCardInfoItem(record);
    cell->setMarkStatusButtonBlock(std::move(onMark));
    cardInfoCell_ = cell;
    return cell;
}

// Run it once per field, when its cell is made, because it adds a change handler to the field.
void QVCreditCardRepaymentPageController::wireAmountField(
    const std::shared_ptr<QVTextField>& field) {
    field->setTextFieldType(9);
    auto self = std::static_pointer_cast<QVCreditCardRepaymentPageController>(shared_from_this());
    field->setDelegate(self);
    std::weak_ptr<QVCreditCardRepaymentPageController> weak = self;
    const double width = platform::ui::Screen::mainScreen().bounds().size.width;
    auto bar = platform::ui::View::make<platform::ui::View>(platform::ui::Rect{0, 0, width, 40});
    bar->setBackgroundColor(QVColor::colorWithValue(0xFFF0F1F3));
    bar->setAccessibilityIdentifier("creditCardAmountDoneBar");
    auto line = platform::ui::View::make<platform::ui::View>(platform::ui::Rect{0, 0, width, 0.5});
    line->setBackgroundColor(QVColor::colorWithValue(0xFFCCCCCC));
    bar->addSubview(line);
    auto done = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
    // Right-aligned: on a screen 375 wide the key starts at 295 and is 80 wide.
    done->setFrame({width - 80, 0, 80, 40});
    done->setTitle(kAmountDoneTitle, platform::ui::ControlStateNormal);
    done->setTitleColor(QVColor::colorWithValue(0xFFC8A556), platform::ui::ControlStateNormal);
    done->titleLabel()->setFont(QVFont::fontSize(16));
    done->setAccessibilityIdentifier("creditCardAmountDone");
    // The field hangs in a cell of the page's own table, so both the target and the block refer to
    // the page weakly to avoid a cycle.
    done->addTarget(
        std::weak_ptr<const void>(self),
        [weak](platform::ui::Control&) {
            if (auto page = weak.lock()) page->endEditing();
        },
        platform::ui::ControlEventTouchUpInside);
    bar->addSubview(done);
    field->setInputAccessoryView(bar);
    field->addTarget(
        std::weak_ptr<const void>(self),
        [weak](platform::ui::Control& sender) {
            if (auto page = weak.lock()) page->textFieldDidChange(sender.shared_from_this());
        },
        platform::ui::ControlEventEditingChanged);
}

std::shared_ptr<platform::ui::TableViewCell>
QVCreditCardRepaymentPageController::currentAssetsCellFor(platform::ui::TableView& tableView) {
    auto cell = QVCreditCardRepaymentCellFrom<QVCreditCardRepaymentCurrentAssetsCell>(tableView);
    // payInfoItem_ is null until a reply has filled it; the row is then drawn with an empty text.
    cell->setCurrentAssets(payInfoItem_ ? payInfoItem_->currentAssets : std::string());
    return cell;
}

void QVCreditCardRepaymentPageController::showCheckBill(long buriedPointType) {
    // The ways got last time show at once; else they load, and the page keeps what comes.
    if (billCheckModel_ && billCheckMgr_) {
        billCheckMgr_->handleShowActionSheetView(billCheckModel_);
        return;
    }
    // The manager outlives a load that brought no model, so the next call loads again with the
    // same one. buriedPointType is used on this path alone.
    if (!billCheckMgr_) billCheckMgr_ = std::make_shared<QVCreditCardBillCheckMgr>();
    std::weak_ptr<QVCreditCardRepaymentPageController> weak =
        std::static_pointer_cast<QVCreditCardRepaymentPageController>(shared_from_this());
    billCheckMgr_->showCheckBillLayerInViewController(
        shared_from_this(), buriedPointType,
        cardInfoModel_ ? cardInfoModel_->bankInfoItem : nullptr,
        [weak](const std::optional<std::string>& message,
               const std::shared_ptr<QVCreditCardBillCheckModel>& model) {
            auto self = weak.lock();
            if (!self) return;
            // The loading indicator shares the toast, so it is hidden before the message is shown.
            self->hiddenLoadingAnimation();
            // A null model is stored as well, which makes the next call load again.
            self->billCheckModel_ = model;
            if (message && !message->empty()) self->showTextToastView(*message);
        });
}
