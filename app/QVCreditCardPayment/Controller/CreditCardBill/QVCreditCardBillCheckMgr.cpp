/*
 * Lets the user choose how to check a credit card bill and opens the chosen way. The entry method
 * stores its arguments in fields and asks the server which ways the card offers; the reply goes to
 * the caller's completion block and then becomes an action sheet. The picked index is looked up in
 * the same stored model, logged as a statistics event and turned into a text message, a mail page
 * or an e-bank page. The callbacks hold the manager weakly, so the caller must keep it in a
 * shared_ptr until the user has chosen.
 */
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillCheckMgr.h"

#include <vector>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewMgr.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillEbankVerifyViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillMailVerifyViewController.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"
#include "platform/ui/NavigationController.h"
#if __has_include("QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h")
#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"
// Set only when the card record's header is in the build; without it the two helpers below return
// empty texts, and the card is never dereferenced.
#define QV_BILL_CHECK_HAS_CARD_RECORD 1
#endif

using namespace platform::ui;

namespace {

// A null card gives an empty id, so the request and the pages can be set up without a card.
std::string billCheckCardId(const std::shared_ptr<QVCreditCardBankInfoItem>& card) {
#ifdef QV_BILL_CHECK_HAS_CARD_RECORD
    return card ? card->creditCardId : "";
#else
    (void)card;
    return "";
#endif
}

std::string billCheckBankName(const std::shared_ptr<QVCreditCardBankInfoItem>& card) {
#ifdef QV_BILL_CHECK_HAS_CARD_RECORD
    return card ? card->bankName : "";
#else
    (void)card;
    return "";
#endif
}

}  // namespace

void QVCreditCardBillCheckMgr::showCheckBillLayerInViewController(
    const std::shared_ptr<ViewController>& viewController, long buriedPointType,
    const std::shared_ptr<QVCreditCardBankInfoItem>& bankInfoItem,
    CompletionBlock completionBlock) {
    // The fields are filled before the request starts, because loadDataNetRequest reads the card
    // from them and the later steps read the rest. Each call replaces the previous values.
    completionBlock_ = std::move(completionBlock);
    containerViewController_ = viewController;
    bankInfoItem_ = bankInfoItem;
    buriedPointType_ = buriedPointType;
    loadDataNetRequest();
}

void QVCreditCardBillCheckMgr::loadDataNetRequest() {
    // When logged out, nothing is sent and the completion block is not called, so a caller must
    // not wait on it to end a loading state.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto request =
        QVCreditCardBillCheckRequest::initWithCreditCardId(billCheckCardId(bankInfoItem_));
    std::weak_ptr<QVCreditCardBillCheckMgr> weak = shared_from_this();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        if (!failed) {
            // A success without a response object is passed on as "no data", and the parser
            // decides what model that gives.
            self->handleListData(response ? response->data() : std::optional<nlohmann::json>{});
            return;
        }
        // A failure may come without an error object; a default one then supplies the code and
        // message.
        const QVRequestError err = error.value_or(QVRequestError());
        // Being kicked offline ends here without calling the completion block.
        if (QVPortMgr::isKickedOffline(err.code())) return;
        if (self->completionBlock_) self->completionBlock_(err.messageForError(), nullptr);
    });
}

void QVCreditCardBillCheckMgr::handleListData(const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardBillCheckParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto model = parser->creditCardBillCheckModel();
    // The caller hears of the result before the sheet opens: no message and the model on success,
    // a message and a null model on failure.
    if (completionBlock_) completionBlock_(std::nullopt, model);
    handleShowActionSheetView(model);
}

void QVCreditCardBillCheckMgr::handleShowActionSheetView(
    const std::shared_ptr<QVCreditCardBillCheckModel>& model) {
    // Kept because the sheet reports only an index, which handleActionSheetSelectedAction resolves
    // against this model.
    creditCardBillCheckModel_ = model;
    auto container = containerViewController_.lock();
    if (!container) return;
    std::vector<std::string> titles;
    if (model)
        for (const auto& way : model->queryMode) titles.push_back(way ? way->title : "");
    // Cancel comes last and so has the index just past the ways: with three ways they are 0 to 2
    // and cancel is 3. Without a model it is the only row.
    titles.emplace_back("取消");
    std::weak_ptr<QVCreditCardBillCheckMgr> weak = shared_from_this();
    QVActionSheetViewMgr::showActionSheetViewInViewController(
        container, QVActionSheetViewMgr::configActionSheetItemArray(titles), [weak](long index) {
            if (auto self = weak.lock()) self->handleActionSheetSelectedAction(index);
        });
}

void QVCreditCardBillCheckMgr::handleActionSheetSelectedAction(long index) {
    // The sheet is dismissed for whichever row was picked, cancel included, before a page is
    // opened.
    QVActionSheetViewMgr::hiddenActionSheetViewControllerCompletion(nullptr);
    // The conditional yields a temporary copy of the list, which the reference keeps alive to the
    // end of the method, so replacing the model meanwhile does not affect it.
    const auto& ways = creditCardBillCheckModel_
                           ? creditCardBillCheckModel_->queryMode
                           : std::vector<std::shared_ptr<QVCreditCardBillCheckItem>>{};
    // This is where cancel ends: with three ways, index 3 is not below the size.
    if (index < 0 || index >= static_cast<long>(ways.size())) return;
    const auto& way = ways[static_cast<std::size_t>(index)];
    if (!way) return;
    // Logged before the switch, so the choice counts even if the page cannot be opened because the
    // container is gone.
    buriedPointBillCheckType(way->billCheckType);
    switch (way->billCheckType) {
        case 1:
            showMessageViewController();
            break;
        case 2:
            showCreditCardBillMailVerifyViewController();
            break;
        case 3:
            showCreditCardBillEbankVerifyViewController();
            break;
        default:
            break;
    }
}

void QVCreditCardBillCheckMgr::buriedPointBillCheckType(std::uint64_t billCheckType) {
    // The type is unsigned, so 0 must be turned away before the subtraction below, where it would
    // wrap to a huge index. Type 2 gives index 1: "creditcard03003" from the list,
    // "creditcard03007" from the repayment entry.
    if (billCheckType < 1 || billCheckType > 3) return;
    static constexpr const char* kListEvents[] = {"creditcard03002", "creditcard03003",
                                                  "creditcard03004"};
    static constexpr const char* kRepaymentEvents[] = {"creditcard03006", "creditcard03007",
                                                       "creditcard03008"};
    const auto i = static_cast<std::size_t>(billCheckType - 1);
    if (buriedPointType_ == QVCreditCardBillCheckBuriedPointTypeList) {
        QVBuriedPointTool::creditCardBillModuleBuriedPointEvent(kListEvents[i]);
    } else if (buriedPointType_ == QVCreditCardBillCheckBuriedPointTypeRepayment) {
        QVBuriedPointTool::creditCardBillModuleBuriedPointEvent(kRepaymentEvents[i]);
    }
}

void QVCreditCardBillCheckMgr::showMessageViewController() {
    auto container = containerViewController_.lock();
    if (!container) return;
    // Created on first use and held in a field so that it outlives this method while the user
    // writes the message; later calls reuse it.
    if (!sendMessageMgr_) sendMessageMgr_ = std::make_shared<QVSendMessageMgr>();
    std::weak_ptr<QVCreditCardBillCheckMgr> weak = shared_from_this();
    // This manager owns sendMessageMgr_, which holds the block, so a strong capture would be a
    // cycle. An empty result text shows nothing.
    sendMessageMgr_->setResultBlock([weak](const std::string& message) {
        auto self = weak.lock();
        if (!self || message.empty()) return;
        // Toasts belong to QVBaseViewController, so a container of another class, or one already
        // gone, gets none.
        if (auto page = std::dynamic_pointer_cast<QVBaseViewController>(
                self->containerViewController_.lock()))
            page->showTextToastView(message);
    });
    const auto& model = creditCardBillCheckModel_;
    sendMessageMgr_->showMessageViewController(container, model ? model->smsMessage : "",
                                               model ? model->smsNumber : "");
}

void QVCreditCardBillCheckMgr::showCreditCardBillMailVerifyViewController() {
    auto container = containerViewController_.lock();
    // The page is pushed, not presented, so a container outside a navigation controller opens
    // nothing.
    auto nav = container ? container->navigationController() : nullptr;
    if (!nav) return;
    auto page = ViewController::make<QVCreditCardBillMailVerifyViewController>();
    page->setCreditCardId(billCheckCardId(bankInfoItem_));
    page->setBankName(billCheckBankName(bankInfoItem_));
    page->setViewType(1);
    nav->pushViewController(page, true);
}

void QVCreditCardBillCheckMgr::showCreditCardBillEbankVerifyViewController() {
    auto container = containerViewController_.lock();
    auto nav = container ? container->navigationController() : nullptr;
    if (!nav) return;
    auto page = ViewController::make<QVCreditCardBillEbankVerifyViewController>();
    // The page gets its own copies of the card's id and bank name, both empty when there is no
    // card.
    page->setCreditCardId(billCheckCardId(bankInfoItem_));
    page->setBankName(billCheckBankName(bankInfoItem_));
    nav->pushViewController(page, true);
}
