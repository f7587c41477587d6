#pragma once
// One reply handed to the payload parsers of features, as their screens hand it: a
// new-protocol parser (QVBaseParser) reads the envelope's "data", an older-protocol parser
// (QVJsonParser) the whole reply. The reply_* targets list the parsers of their features.
//
// The bytes (plain or gzip JSON) pass the app's one JSON reader first, so what reaches a
// parser is never deeper than the reader allows; a target checks that as well.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

namespace qvfuzz {

struct Reply {
    nlohmann::json whole;
    std::optional<nlohmann::json> data;
};

template <class... Parsers>
void toNewProtocolParsers(const Reply& reply) {
    (QVBaseParser::jsonParserWithClass<Parsers>()->setDataDictionary(reply.data), ...);
}

template <class... Parsers>
void toOlderProtocolParsers(const Reply& reply) {
    (QVJsonParser::jsonParserWithClass<Parsers>()->setSourceData(reply.whole), ...);
}

inline std::size_t nestingDepth(const nlohmann::json& value) {
    std::size_t deepest = 0;
    if (value.is_structured())
        for (const auto& element : value) deepest = std::max(deepest, nestingDepth(element));
    return value.is_structured() ? deepest + 1 : 0;
}

// Reads the input as a reply and, when it is one, runs `parse` on it and then the main
// loop's queued work.
template <class Parse>
int replayReply(const std::uint8_t* data, std::size_t size, Parse parse) {
    scratchHome();
    auto json = QVResponseDataAdapter::jsonDictionaryWithData(bytes(data, size));
    if (!json) return 0;
    QV_FUZZ_CHECK(nestingDepth(*json) <= platform::Json::kMaxDepth);
    Reply reply;
    auto response = std::make_shared<QVBaseResponse>();
    response->setSourceData(*json);
    reply.data = response->data();
    reply.whole = std::move(*json);
    parse(reply);
    platform::RunLoop::main().runUntilIdle();
    return 0;
}

}  // namespace qvfuzz
