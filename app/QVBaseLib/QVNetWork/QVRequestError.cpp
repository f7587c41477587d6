/*
 * Builds error values from a transport failure or a server-reported code, then picks the text to
 * show for them. Both factories end in the constructor, which makes sure the dictionary is a JSON
 * object. When the text is chosen, the domain is checked before the dictionary.
 */
#include "QVBaseLib/QVNetWork/QVRequestError.h"

QVRequestError::QVRequestError(std::string domain, long code, nlohmann::json userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {
    // Null, an array or a scalar becomes {}, which keeps the header's promise about userInfo().
    if (!userInfo_.is_object()) userInfo_ = nlohmann::json::object();
}

QVRequestError QVRequestError::errorWithNSError(const std::optional<platform::Error>& error) {
    if (!error) {
        return QVRequestError(KQVRequestErrorDefaultDomain, -1,
                              {{"code", "-1"}, {"msg", KQVRequestErrorNetMessage}});
    }
    nlohmann::json userInfo = nlohmann::json::object();
    // messageForError does not read this key, so a reader error in NSCocoaErrorDomain still shows
    // the fixed text.
    if (!error->message.empty()) userInfo["NSLocalizedDescription"] = error->message;
    return QVRequestError(error->domain, error->code, std::move(userInfo));
}

QVRequestError QVRequestError::errorWithCode(long code,
                                             const std::optional<std::string>& errorMessage) {
    nlohmann::json userInfo = {{"code", std::to_string(code)}};
    if (errorMessage) userInfo["msg"] = *errorMessage;
    return QVRequestError(KQVRequestErrorServerDomain, code, std::move(userInfo));
}

std::string QVRequestError::messageForError() const {
    if (domain_ == platform::kURLErrorDomain || domain_ == "NSPOSIXErrorDomain" ||
        domain_ == "kCFErrorDomainCFNetwork") {
        return KQVRequestErrorNetMessage;
    }
    auto msg = userInfo_.find("msg");
    // A "msg" that is a number would make get throw, so it falls through to the fixed text.
    if (msg != userInfo_.end() && msg->is_string()) return msg->get<std::string>();
    return KQVRequestErrorNetMessage;
}

bool QVRequestError::isNetError() const {
    return domain_ == platform::kURLErrorDomain &&
           code_ == platform::URLErrorNotConnectedToInternet;
}
