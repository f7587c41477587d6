#pragma once
// How a page takes the reply of its own old-protocol request.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

class QVBaseViewController;
class QVConnectionItem;
class QVJsonParser;
class QVNetworkError;

// The reply's dictionary, the loading toast hidden first. A network failure shows the
// network-bad view (its retry runs `retry`) with the bar kept in front; any failure or an
// unreadable reply gives nothing.
std::optional<nlohmann::json> QVListReplyDictionary(QVBaseViewController& page,
                                                    const std::shared_ptr<QVConnectionItem>& item,
                                                    const std::optional<QVNetworkError>& error,
                                                    std::function<void()> retry);

// False after a toast: the reply is of another type than `type`, or it is a refusal (its
// message; none when the session was ended elsewhere, which logs out on its own).
bool QVListParserAccepted(QVBaseViewController& page, const QVJsonParser& parser,
                          std::int64_t type);
