// The new protocol's reply path: the request decodes the reply bytes into the envelope,
// then a feature hands the envelope's data to its payload parser.
//
// The first byte picks how the payload travels: 0 plain JSON; 1 Base64 of the body cipher
// ("encrypt" replies); 2 gzip. The request follows the reply's content type, which only a
// real transfer sets, so modes 1 and 2 run the same decoding steps here first.

#include <cstdint>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVWebView/QVWebviewLoadJsRequest.h"
#include "QVBaseUI/QVOperationView/QVOperationParser.h"
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"
#include "QVNotice/QVAnnouncementModel.h"
#include "QVWithdrawals/Model/QVWithdrawalsRequests.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qvfuzz::scratchHome();
    auto input = qvfuzz::splitInput(data, size, 3);
    std::optional<std::string> body = std::string(input.payload);
    if (input.mode == 1) {
        auto cipher = platform::base64Decode(*body);
        body = cipher ? QVAppSign::decryptAES128Data(*cipher) : std::nullopt;
    } else if (input.mode == 2) {
        body = QVGzipUncompress(*body);
    }
    if (!body) return 0;

    auto request = std::make_shared<QVBaseRequest>();
    request->handleRequestSuccessWithResponseData(*body);

    // What a feature's completion block does with a reply that reads as an envelope.
    auto json = platform::Json::parse(*body);
    if (json && json->is_object()) {
        auto response = std::make_shared<QVBaseResponse>();
        response->setSourceData(*json);
        const auto& payload = response->data();
        QV_FUZZ_CHECK(!payload || payload->is_object());
        QVBaseParser::jsonParserWithSelfClass()->setDataDictionary(payload);
        QVAnnouncementsJsonParser::jsonParserWithSelfClass()->setDataDictionary(payload);
        QVOperationParser::jsonParserWithSelfClass()->setDataDictionary(payload);
        QVCheckBankStatusParser::jsonParserWithSelfClass()->setDataDictionary(payload);
        QVWithdrawalsParser::jsonParserWithSelfClass()->setDataDictionary(payload);
        auto script = QVWebViewLoadJsParser::jsonParserWithSelfClass();
        script->setDataDictionary(payload);
        if (auto item = script->loadJsItem()) item->script();  // decrypts the sent script
    }
    platform::RunLoop::main().runUntilIdle();
    return 0;
}
