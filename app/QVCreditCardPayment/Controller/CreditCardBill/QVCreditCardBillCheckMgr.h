#pragma once
// QVCreditCardBillCheckMgr
// Offers a credit card's bill-import ways over a calling page: loads the ways of the card's
// bank ("v1/creditCard/bill/mode/query"), shows them in the bottom action sheet with a last
// "取消" row, and starts the chosen way: the system SMS composer with the bank's number and
// text, the mailbox import page or the online-bank ways page (pushed on the caller's stack).
//
// Each calling page owns one manager: the card list (buriedPointType 1), the repayment page
// (2) and the reservation page (0); the type only chooses the usage event of a choice.
//
// Guarantees:
//  - Nothing is sent for a signed-out user, and the block then never runs.
//  - The block runs at most once per load: (none, the ways) before the sheet shows, or
//    (the error's message, none) after a failure; never for a code that logs the user out.
//  - The calling page is held weakly: once it has gone, the sheet, toasts, the composer
//    and the pushes have nowhere to go and nothing happens. Request completions and the
//    sheet's block hold the manager weakly.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVUtils/QVSendMessageMgr.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardBill/QVCreditCardBillItems.h"

namespace platform::ui {
class ViewController;
}
struct QVCreditCardBankInfoItem;

// Which page asks.
enum QVCreditCardBillCheckBuriedPointType : long {
    QVCreditCardBillCheckBuriedPointTypeReserve = 0,
    QVCreditCardBillCheckBuriedPointTypeList = 1,
    QVCreditCardBillCheckBuriedPointTypeRepayment = 2,
};

class QVCreditCardBillCheckMgr : public std::enable_shared_from_this<QVCreditCardBillCheckMgr> {
  public:
    // (message, model): (none, the ways) after a load, (the error's message, none) after a
    // failure.
    using CompletionBlock =
        std::function<void(const std::optional<std::string>& message,
                           const std::shared_ptr<QVCreditCardBillCheckModel>& model)>;

    // Stores the block, the page (weakly), the card and the type, then loads the ways.
    void showCheckBillLayerInViewController(
        const std::shared_ptr<platform::ui::ViewController>& viewController, long buriedPointType,
        const std::shared_ptr<QVCreditCardBankInfoItem>& bankInfoItem,
        CompletionBlock completionBlock);
    // Keeps the model and shows its ways without loading (a page asking again with the
    // model it kept from an earlier completion).
    void handleShowActionSheetView(const std::shared_ptr<QVCreditCardBillCheckModel>& model);

    // ---- Steps
    void loadDataNetRequest();
    void handleListData(const std::optional<nlohmann::json>& data);
    void handleActionSheetSelectedAction(long index);
    void buriedPointBillCheckType(std::uint64_t billCheckType);
    void showMessageViewController();
    void showCreditCardBillMailVerifyViewController();
    void showCreditCardBillEbankVerifyViewController();

    // ---- Properties
    const CompletionBlock& completionBlock() const { return completionBlock_; }
    std::shared_ptr<platform::ui::ViewController> containerViewController() const {
        return containerViewController_.lock();
    }
    std::shared_ptr<QVCreditCardBillCheckModel> creditCardBillCheckModel() const {
        return creditCardBillCheckModel_;
    }
    std::shared_ptr<QVCreditCardBankInfoItem> bankInfoItem() const { return bankInfoItem_; }
    // Made on the first SMS and kept.
    std::shared_ptr<QVSendMessageMgr> sendMessageMgr() const { return sendMessageMgr_; }
    long buriedPointType() const { return buriedPointType_; }

  private:
    CompletionBlock completionBlock_;
    std::weak_ptr<platform::ui::ViewController> containerViewController_;
    std::shared_ptr<QVCreditCardBillCheckModel> creditCardBillCheckModel_;
    std::shared_ptr<QVCreditCardBankInfoItem> bankInfoItem_;
    std::shared_ptr<QVSendMessageMgr> sendMessageMgr_;
    long buriedPointType_ = 0;
};
