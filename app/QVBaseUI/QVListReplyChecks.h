#pragma once
// How a page takes the reply of its own old-protocol request. Every failure is the page's
// load failure (QVBaseViewController::showLoadFailure): while the page shows nothing of its
// list yet the network view covers it and its reload runs `retry`; with a list on show a
// toast tells and the list stays.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

class QVBaseViewController;
class QVConnectionItem;
class QVJsonParser;
class QVNetworkError;

// The reply's dictionary, the loading toast hidden first; a failed request or an unreadable
// reply is told and gives nothing.
std::optional<nlohmann::json> QVListReplyDictionary(QVBaseViewController& page,
                                                    const std::shared_ptr<QVConnectionItem>& item,
                                                    const std::optional<QVNetworkError>& error,
                                                    bool hasContent, std::function<void()> retry);

// False after telling: the reply is of another type than `type`, or it is a refusal (its
// message; nothing when the session was ended elsewhere, which logs out on its own).
bool QVListParserAccepted(QVBaseViewController& page, const QVJsonParser& parser, std::int64_t type,
                          bool hasContent, std::function<void()> retry);
