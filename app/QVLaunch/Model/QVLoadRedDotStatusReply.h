#pragma once
// Sending the red-dot status request and reading its reply, for every manager that asks it
// (the cold start and the experience-gold tip): each keeps its own handling of the parsed
// items.
//
// Main thread only, like the network interface and the reused parser.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVLaunch/Model/QVLoadRedDotStatusRequest.h"

// Builds the request and queues it (connection type 322) with the delegate.
void QVSendLoadRedDotStatusRequest(std::weak_ptr<QVConnectionItemDelegate> delegate);
// The reply dictionary of a finished item: none on an error, a missing item, a reply that is
// not a JSON dictionary, or an item of another connection type.
std::optional<nlohmann::json> QVLoadRedDotStatusReplyOfItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error);
// The parser holding the reply, or null when the reply is not a successful red-dot status.
std::shared_ptr<QVLoadRedDotStatusParser> QVLoadRedDotStatusParserOfReply(
    const nlohmann::json& response);
