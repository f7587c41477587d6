/*
 * Reads the encrypted page script out of a reply, decrypts it each time script() is called, and
 * computes a script's digest.
 */
#include "QVBaseLib/QVWebView/QVWebviewLoadJsRequest.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "platform/foundation/Base64.h"

std::optional<std::string> QVWebViewLoadJsItem::script() const {
    if (encryptCode.empty()) return std::nullopt;
    return QVAppSign::decryptAES128String(encryptCode);
}

void QVWebViewLoadJsParser::parseData(const std::optional<nlohmann::json>& data) {
    // Cleared first, so a reply without an object leaves no item rather than the previous script.
    loadJsItem_.reset();
    if (!data || !data->is_object()) return;
    loadJsItem_ = std::make_shared<QVWebViewLoadJsItem>();
    loadJsItem_->encryptCode = QVSafety::stringValueForKey(*data, "encryptCode", "");
}

std::string QVWebScriptDigest(const std::string& script) {
    return QVAppSign::md5Hash(QVAppSign::appJSEncrypt(platform::base64Encode(script)));
}
