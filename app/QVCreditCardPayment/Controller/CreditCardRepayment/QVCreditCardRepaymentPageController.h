#pragma once
// What the repayment and reservation pages share: a one-section table of their row records,
// the amount field's formatting and closing the keyboard, the payment-password manager, the
// card row with its paid-off mark, and the card's bill import.
//
// Main thread only. The manager's delegate and the card row's block hold the page weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTableViewController.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/ui/TextField.h"

class QVCreditCardRepaymentCardInfoCell;
class QVTextField;
class QVCreditCardBillCheckMgr;
struct QVCreditCardBillCheckModel;

class QVCreditCardRepaymentPageController : public QVTableViewController,
                                            public QVPaymentManagerDelegate,
                                            public platform::ui::TextFieldDelegate {
  public:
    // Leaving closes the keyboard.
    void viewWillDisappear(bool animated) override;
    void endEditing();
    // Made on first use, the page its delegate.
    std::shared_ptr<QVPaymentMgr> paymentMgr();
    std::int64_t paidOffStatus() const { return paidOffStatus_; }
    std::shared_ptr<QVCreditCardBillCheckMgr> billCheckMgr() const { return billCheckMgr_; }
    std::shared_ptr<QVCreditCardBillCheckModel> billCheckModel() const { return billCheckModel_; }

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    // The amount field formats what is typed.
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;
    // Each change of the amount field.
    virtual void textFieldDidChange(QVSender sender) = 0;

  protected:
    // The grey table page titled `title`, whose background tap closes the keyboard.
    void setUpRepaymentPage(const std::string& title, const std::string& tableIdentifier);
    // The card row for the record; a tap on its paid-off mark runs `onMark`.
    std::shared_ptr<QVCreditCardRepaymentCardInfoCell> cardInfoCellFor(
        platform::ui::TableView& tableView,
        const std::shared_ptr<QVCreditCardRepaymentCardInfoItem>& record,
        std::function<void()> onMark);
    // The amount field formats money, tells the page of each change and asks it about typing;
    // its number pad has a done key above it ("完成"), so the pad can always be put away,
    // however little of the page is left bare beside it.
    void wireAmountField(const std::shared_ptr<QVTextField>& field);
    static constexpr const char* kAmountDoneTitle = "完成";
    // The available assets row.
    std::shared_ptr<platform::ui::TableViewCell> currentAssetsCellFor(
        platform::ui::TableView& tableView);
    // The bill import of the page's card, its usage events those of `buriedPointType`.
    void showCheckBill(long buriedPointType);

    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> cardInfoModel_;
    std::shared_ptr<QVCreditCardRepaymentPayInfoItem> payInfoItem_;
    std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> protocolItem_;
    std::int64_t paidOffStatus_ = 0;
    std::shared_ptr<QVPaymentMgr> paymentMgr_;
    std::shared_ptr<QVCreditCardBillCheckMgr> billCheckMgr_;
    std::shared_ptr<QVCreditCardBillCheckModel> billCheckModel_;
    std::shared_ptr<QVCreditCardRepaymentCardInfoCell> cardInfoCell_;
};
