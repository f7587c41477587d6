// The reply parsers of credit cards: the list, adding and managing a card, bill import and
// repayment.
// Each input reaches every parser below (see ReplyParsers.h).

#include <cstdint>

#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBind/QVCreditCardBindRequests.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardList/QVCreditCardListRequests.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardManage/QVCreditCardManageRequests.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/ReserveRepayment/QVCreditCardReserveRepaymentRequests.h"
#include "fuzz/ReplyParsers.h"

// The bytes go on unread because replayReply does the decoding. Input that does not decode to a
// reply dictionary returns 0 before the lambda runs, so no parser sees it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::replayReply(data, size, [](const qvfuzz::Reply& reply) {
        // The fold in toNewProtocolParsers creates and feeds these parsers in list order, each
        // from reply.data. When that optional is empty the parsers still run and receive it empty,
        // so each has to cope with a reply that carries no data. No parser here reads reply.whole.
        qvfuzz::toNewProtocolParsers<
            QVCreditCardBillCheckParser, QVCreditCardBillQueryMailListParser,
            QVCreditCardBillQueryParser, QVCreditCardBillQueryStatusParser,
            QVCreditCardBillSearchWaysParser, QVCreditCardBillVerifyParser,
            QVCreditCardAddInfoParser, QVCreditCardAddParser, QVCreditCardRecognizeBankParser,
            QVCreditCardVerifyParser, QVCreditCardListParser, QVCreditCardManageDeleteParser,
            QVCreditCardManageInfoParser, QVCreditCardManageRemindParser,
            QVCreditCardBillMarkStatusParser, QVCreditCardImmediatelyRepaymentParser,
            QVCreditCardRepaymentLoadInfoParser, QVCreditCardReserveRepaymentInfoParser,
            QVCreditCardReserveRepaymentParser>(reply);
    });
}
