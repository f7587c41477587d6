// The reply parsers of bank cards, withdrawals and card replacement; the buy flow and
// trade results; home, the current product, the account tab and settings; discovery and
// shake. Each input reaches every parser below (see ReplyParsers.h).

#include <cstdint>

#include "QVAccount/Model/QVAccountParsers.h"
#include "QVBindCards/Model/QVBindCardRequests.h"
#include "QVBindCards/Model/QVChangeCardFaceRequests.h"
#include "QVBindCards/Model/QVMyBankCardListRequests.h"
#include "QVBuy/Model/QVBuyParsers.h"
#include "QVChangeCard/Model/ItemModel/QVChangeCardAccountRequests.h"
#include "QVChangeCard/Model/ProtocolModel/Bind/QVChangeCardBindRequests.h"
#include "QVCurrentBaby/Model/QVCurrentBabyRequests.h"
#include "QVDiscovery/Model/MediaReports/QVMediaReportsRequests.h"
#include "QVDiscovery/Model/QVDiscoveryRequests.h"
#include "QVHome/Model/QVCurrentDayAssetsChooseRequests.h"
#include "QVHome/Model/QVHomeParser.h"
#include "QVHome/Model/QVHomeProtocolEmailRequests.h"
#include "QVHome/Model/QVHomeTotalAssetsCurrentRequests.h"
#include "QVHome/Model/QVHomeTotalAssetsRequests.h"
#include "QVHome/Model/QVHomeTotalEarningsRequests.h"
#include "QVHome/Model/QVHomeWaitToBeMatchRequests.h"
#include "QVSecondDetails/Model/QVAccumulatedModels.h"
#include "QVSecondDetails/Model/QVHistoryAnnualizedRateModels.h"
#include "QVSecondDetails/Model/QVMillionIncomeModels.h"
#include "QVSecondDetails/Model/QVRankingListModels.h"
#include "QVSecondDetails/Model/QVTodayInvestmentModels.h"
#include "QVSetting/Model/QVChangeThirdPartyBindStatus.h"
#include "QVShake/Model/QVShakeJsonRequest.h"
#include "QVTradeResult/Model/QVPaymentSmsRequests.h"
#include "QVTradeResult/Model/QVTradeResultRequests.h"
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"
#include "fuzz/ReplyParsers.h"

// The whole input is the reply: no leading byte picks a mode, so a corpus file holds just the
// reply's own bytes. The result is 0 for rejected input as well as for input that was parsed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // replayReply calls this lambda after it has set up the scratch home and checked the nesting
    // depth. What the parsers make of the reply is not compared with anything, so a failure in
    // them shows as a crash, an abort or an exception that nothing here catches.
    return qvfuzz::replayReply(data, size, [](const qvfuzz::Reply& reply) {
        // These parsers take reply.data, the part that QVBaseResponse drew from the envelope. The
        // list a name stands in decides its factory and its setter: here QVBaseParser creates the
        // parser and setDataDictionary feeds it.
        qvfuzz::toNewProtocolParsers<
            QVBankListParser, QVBindCardSmsVerifyParser, QVBindCardWithFaceOrderParser,
            QVLoadBankInfoParser, QVChangeCardFaceAuthParser, QVBankCardLoadListParser,
            QVBuyRechargeParser, QVCheckRoutingStatusParser, QVLoadBuyParser,
            QVLoadAccountAssetInfoParser, QVLoadChangeCardAccountParser, QVChangeCardBindAuthParser,
            QVChangeCardSendSmsParser, QVReserveInvestmentParser, QVCurrentDayAssetsChooseParser,
            QVCurrentDayAssetsChooseResultParser, QVHomeLoadCheckIdentifyCardParser,
            QVHomeLoadSendProtocolParser, QVHomeLoadTotalAssetsCurrentParser,
            QVHomeLoadTotalEarningsParser, QVLoadHistoryAnnualizedRateParser, QVMillionIncomeParser,
            QVLoadRankingListParser, QVShakeJasonParser, QVSevenDayPaySmsParser,
            QVRegularDisplayParser, QVSevenDaysPlanStatusParser, QVCashSubmitParser,
            QVPayActionParser>(reply);
        // These take reply.whole through setSourceData instead. When reply.data holds {"a":1}, the
        // parsers above see just that object, while these see the envelope around it. Both lists
        // finish before replayReply drains the main run loop, so work still queued by either runs
        // after the last parser has been fed.
        qvfuzz::toOlderProtocolParsers<
            QVUpdateAccountParser, QVUpdateAccountWithOutLoginParser, CmbcBindcardParser,
            QVLoadBindCardInfoParser, QVLoadMyBankCardListParser, QVCurrentBabyParser,
            QVLoadOperationPageParser, QVDiscoveryParser, QVHomeParser, QVHomeLoadTotalAssetsParser,
            QVLoadToBeMatchAssetsParser, QVLoadAccumulatedParser, QVLoadTodayInvestmentParser,
            QVChangeThirdPartyBindStatusParser, QVLoadPaySmsParser, QVSubmitSmsBuyParser,
            QVAuthenticationParser, QVPreRechargeSmsParser>(reply);
    });
}
