// The older protocol's reply path: reply bytes (plain or gzip JSON) become the reply
// dictionary, whose envelope and data the protocol's parsers then read.

#include <cstdint>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVConfigCenter/Model/QVConfigCenterParser.h"
#include "QVLaunch/Model/QVLoadRedDotStatusRequest.h"
#include "QVLayerMgr/Model/QVLayerRequests.h"
#include "QVMain/Model/QVLoadTabDataRequest.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qvfuzz::scratchHome();
    std::optional<platform::Error> error;
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(qvfuzz::bytes(data, size), &error);
    if (size == 0) QV_FUZZ_CHECK(error && error->domain == KQVResponseDataAdapterErrorDomain);
    if (!reply) return 0;
    QV_FUZZ_CHECK(!error && reply->is_object());

    // Every envelope error is broadcast once, with its code.
    int abnormal = 0;
    std::int64_t broadcastCode = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNetworkAbnormalNotification, [&](const platform::Notification& note) {
            ++abnormal;
            broadcastCode = note.userInfo.value("errorCode", std::int64_t{0});
        });
    auto parser = QVJsonParser::jsonParserWithSelfClass();
    parser->setSourceData(*reply);
    QV_FUZZ_CHECK(abnormal == (parser->error() != 0 ? 1 : 0));
    QV_FUZZ_CHECK(broadcastCode == parser->error());
    token.remove();

    // The reused parsers of the features, as their replies reach them.
    QVLoadRedDotStatusParser::jsonParserWithSelfClass()->setSourceData(*reply);
    QVLoadTabDataParser::jsonParserWithSelfClass()->setSourceData(*reply);
    QVLayerParser::jsonParserWithSelfClass()->setSourceData(*reply);
    QVConfigCenterParser::jsonParserWithSelfClass()->setSourceData(*reply);
    platform::RunLoop::main().runUntilIdle();
    return 0;
}
