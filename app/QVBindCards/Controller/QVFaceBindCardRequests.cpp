/*
 * Serves the face check of a card binding in two steps: the first turns a card number and bank
 * code into a QVFaceOrder, the second reports the check under the order's tradeNo. The caller has
 * to store that tradeNo in the passby between the two calls. Failures pass the request's error on
 * unchanged.
 */
#include "QVBindCards/Controller/QVFaceBindCardRequests.h"

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBindCards/Model/QVBindCardRequests.h"

std::shared_ptr<QVFaceVerifyOpenerRequests> QVFaceBindCardRequests::make() {
    return std::make_shared<QVFaceBindCardRequests>();
}

void QVFaceBindCardRequests::loadFaceOrder(const QVFaceSignUpPassby& passby,
                                           OrderCompletion completion) {
    auto request =
        QVBankCardWithFaceOrderRequest::initWithCardNo(passby.cardNo, passby.simpleBankCode);
    request->startRequestWithCompletionBlock(
        [completion = std::move(completion)](bool failed, std::shared_ptr<QVBaseResponse> response,
                                             std::optional<QVRequestError> error) {
            if (!completion) return;
            if (failed) return completion(true, std::move(error), std::nullopt);
            auto parser = QVBindCardWithFaceOrderParser::jsonParserWithSelfClass();
            parser->setDataDictionary(response ? response->data() : std::nullopt);
            const auto& item = *parser->bindCardWithFaceOrderItem();
            // Filled from two places: the item gives the person and order fields, the parser
            // itself the three api values. encodedName is not set here, which is why the screen
            // keeps the opener's name for this type.
            QVFaceOrder order;
            order.name = item.name;
            order.identity = item.identity;
            order.tradeNo = item.tradeNo;
            order.appId = item.appId;
            order.apiUserId = parser->apiUserId();
            order.apiNonce = parser->apiNonce();
            order.apiSign = parser->apiSign();
            completion(false, std::nullopt, std::move(order));
        });
}

void QVFaceBindCardRequests::sendFaceResult(const QVFaceSignUpPassby& passby,
                                            ResultCompletion completion) {
    auto request = QVBindCarWithFaceAuthRequest::initWithTradeNo(passby.tradeNo);
    request->startRequestWithCompletionBlock(
        [completion = std::move(completion)](bool failed, std::shared_ptr<QVBaseResponse>,
                                             std::optional<QVRequestError> error) {
            // The answer's body is not read; the level is a fixed 0, which the binding path does
            // not use.
            if (completion) completion(failed, std::move(error), 0);
        });
}
