// The reply parsers of the plans tab, trade records, the add-rate and the seven-days plans.
// Each input reaches every parser below (see ReplyParsers.h).

#include <cstdint>

#include "QVAddRate/Model/ProtocolModel/QVAddRateAssetsRequests.h"
#include "QVAddRate/Model/ProtocolModel/QVAddRateInfoParser.h"
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInParsers.h"
#include "QVPlansList/Model/QVPlanListModels.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/Info/QVSevenDaysPlanDetailRequests.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/PurchaseInfo/QVPurchaseInfoParsers.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/TradeRecords/QVSevenDaysPlanTradeRecordsRequests.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/WithdrawInfo/QVSevenDaysPlanWithdrawRequests.h"
#include "QVTradeRecords/Model/QVTradeRecordsRequests.h"
#include "fuzz/ReplyParsers.h"

// To cover another parser, include its header above and add its name to the list that matches its
// protocol; the templates do the rest, and no corpus format changes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return qvfuzz::replayReply(data, size, [](const qvfuzz::Reply& reply) {
        // Each name becomes one jsonParserWithClass call followed by setDataDictionary. The reply
        // is const, so no parser can alter through it what the next one reads.
        qvfuzz::toNewProtocolParsers<
            QVAddRateInfoParser, QVAddRateTurnInParser, QVPlanListParser,
            QVSevenDaysPlanDetailParser, QVSevenDaysPlanReservationParser, QVPurchaseInfoParser,
            QVPurchaseSubmitParser, QVSevenDayBankCardQuickSmsValidParser, QVSevenDayPaymentParser,
            QVTradeSubmitParser, QVAddSevenDaysPlanDetailParser, QVSevenDaysPlanTradeRecordsParser,
            QVSevenDaysWithdrawSubmitParser, QVWithdrawInfoParser, QVTradeRecordDetailParser,
            QVTradeRecordGetTagCategoryParser, QVTradeRecordParser>(reply);
        // The older parsers run second and get the complete dictionary, whether or not reply.data
        // was filled. replayReply moves that dictionary into reply.whole only after the envelope
        // has been read from it.
        qvfuzz::toOlderProtocolParsers<QVAddRateAssetsParser, QVAddRateDetailParser,
                                       QVAddRateTurnInWayParser, QVOrderAddRateParser,
                                       QVTurnInAddRateParser>(reply);
    });
}
