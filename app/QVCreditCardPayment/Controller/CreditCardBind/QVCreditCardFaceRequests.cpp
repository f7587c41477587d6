/*
 * Turns two steps of the face check into server requests: a card verification whose reply becomes
 * a fresh QVFaceOrder, and the adding request that follows the check. Both read their input from
 * the passby record and report through a completion that takes a failed flag, an optional error
 * and a result. The reply blocks capture the completion and not this object, so they do not depend
 * on its lifetime.
 */
#include "QVCreditCardPayment/Controller/CreditCardBind/QVCreditCardFaceRequests.h"

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBind/QVCreditCardBindRequests.h"

void QVCreditCardFaceRequests::loadFaceOrder(const QVFaceSignUpPassby& passby,
                                             OrderCompletion completion) {
    QVCreditCardVerifyRequest::initWithProjectForCreditCardBankSimpleCode(
        passby.simpleBankCode, passby.cardNo, passby.name, passby.identity)
        ->startRequestWithCompletionBlock([completion = std::move(completion)](
                                              bool failed, std::shared_ptr<QVBaseResponse> response,
                                              std::optional<QVRequestError> error) {
            if (failed) {
                // An error is filled in even when none came, so a failed completion carries one.
                completion(true, error.value_or(QVRequestError()), std::nullopt);
                return;
            }
            auto parser = QVCreditCardVerifyParser::jsonParserWithSelfClass();
            parser->setDataDictionary(response ? response->data() : std::nullopt);
            const auto& trade = *parser->tradeInfoItem();
            QVFaceOrder order;
            order.name = trade.name;
            order.identity = trade.identity;
            order.tradeNo = trade.tradeNo;
            order.appId = trade.appId;
            // From here on the values come from the parser itself, not from the trade item.
            order.encodedName = parser->encodedName();
            order.apiUserId = parser->apiUserId();
            order.apiNonce = parser->apiNonce();
            order.apiSign = parser->apiSign();
            completion(false, std::nullopt, order);
        });
}

void QVCreditCardFaceRequests::sendFaceResult(const QVFaceSignUpPassby& passby,
                                              ResultCompletion completion) {
    QVCreditCardAddRequest::initWithProjectForAdd(passby.tradeNo, passby.repaymentRemind,
                                                  passby.repaymentDate)
        ->startRequestWithCompletionBlock([completion = std::move(completion)](
                                              bool failed, std::shared_ptr<QVBaseResponse> response,
                                              std::optional<QVRequestError> error) {
            if (failed) {
                completion(true, error.value_or(QVRequestError()), 0);
                return;
            }
            // Nothing is read back from this parser: the outcome rests on the failed flag, and the
            // last argument is 0 either way.
            QVCreditCardAddParser::jsonParserWithSelfClass()->setDataDictionary(
                response ? response->data() : std::nullopt);
            completion(false, std::nullopt, 0);
        });
}
