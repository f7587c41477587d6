/*
 * Turns the server's card status into one yes or no for the caller; a failed or empty answer leads
 * to an alert whose button runs the same function again with the same block.
 */
#include "QVBindCards/Controller/QVCardBoundCheck.h"

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"

void QVCheckCardBoundAfterUnknownOutcome(const std::shared_ptr<QVBaseViewController>& page,
                                         QVCardBoundBlock done) {
    if (!page) return;
    page->showLoadingAnimation();
    // Held weakly while the request runs, so a page closed meanwhile is not kept alive and done is
    // not called for it.
    std::weak_ptr<QVBaseViewController> weak = page;
    QVCheckBankStatusRequest::initWithLatitude("0", "0")->startRequestWithCompletionBlock(
        [weak, done](bool failed, std::shared_ptr<QVBaseResponse> response,
                     std::optional<QVRequestError>) {
            auto self = weak.lock();
            if (!self) return;
            self->hiddenLoadingAnimation();
            if (failed || !response) {
                QVTradeOutcomeUnknown::show(self, [weak, done] {
                    if (auto again = weak.lock()) QVCheckCardBoundAfterUnknownOutcome(again, done);
                });
                return;
            }
            auto parser = QVCheckBankStatusParser::jsonParserWithSelfClass();
            parser->setDataDictionary(response->data());
            // Status 1 alone means bound; other values report false.
            if (done) done(*self, parser->bindCardStatus() == 1);
        });
}
