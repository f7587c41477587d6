/*
 * Serves the face check of a card replacement: the card number alone yields the order, and the
 * order's tradeNo later yields a security level that picks the next page. The caller has to store
 * the tradeNo in the passby between the two calls.
 */
#include "QVBindCards/Controller/QVFaceChangeCardRequests.h"

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBindCards/Model/QVChangeCardFaceRequests.h"

std::shared_ptr<QVFaceVerifyOpenerRequests> QVFaceChangeCardRequests::make() {
    return std::make_shared<QVFaceChangeCardRequests>();
}

void QVFaceChangeCardRequests::loadFaceOrder(const QVFaceSignUpPassby& passby,
                                             OrderCompletion completion) {
    QVChangeCardVerifyRequest::initWithCardNo(passby.cardNo)
        ->startRequestWithCompletionBlock([completion = std::move(completion)](
                                              bool failed, std::shared_ptr<QVBaseResponse> response,
                                              std::optional<QVRequestError> error) {
            if (!completion) return;
            if (failed) return completion(true, std::move(error), std::nullopt);
            // A success without a response hands nullopt to the shared reader instead of being
            // reported as a failure here.
            completion(false, std::nullopt,
                       changeCardFaceOrderFromData(response ? response->data() : std::nullopt));
        });
}

void QVFaceChangeCardRequests::sendFaceResult(const QVFaceSignUpPassby& passby,
                                              ResultCompletion completion) {
    QVChangeCardFaceAuthRequest::initWithTradeNo(passby.tradeNo)
        ->startRequestWithCompletionBlock([completion = std::move(completion)](
                                              bool failed, std::shared_ptr<QVBaseResponse> response,
                                              std::optional<QVRequestError> error) {
            if (!completion) return;
            // The 0 only fills the argument; the screen looks at the level after a success alone.
            if (failed) return completion(true, std::move(error), 0);
            auto parser = QVChangeCardFaceAuthParser::jsonParserWithSelfClass();
            parser->setDataDictionary(response ? response->data() : std::nullopt);
            const auto item = parser->faceAuthItem();
            // A missing item counts as level 0. The screen opens the photo page for level 1 only,
            // so such an answer leads to the result page.
            completion(false, std::nullopt,
                       item ? static_cast<std::int64_t>(item->securityLevel) : 0);
        });
}
